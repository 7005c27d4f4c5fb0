// The null back end: draws nothing, records every call and draw. Clearing
// the target fills an in-memory back buffer, which a lockable back buffer
// returns.
#include <algorithm>

#include "platform/d3d/DeviceBase.h"

namespace platform::d3d {

namespace {

// A device whose only picture is an array of 32-bit colours: DoClear writes it, ReadBackBuffer
// copies it out, and Start and DoReset size it. DoDraw puts no pixel there; it appends a
// self-contained NullDraw to record_, which GetNullRecord exposes.
class NullDevice final : public DeviceBase {
public:
    // The base is built before record_, so it is handed only an address here and must not use the
    // record inside its own constructor.
    NullDevice(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
               const D3DPRESENT_PARAMETERS& params)
        : DeviceBase(d3d, adapter, type, focus, behavior, params, &record_)
    {
    }

    HRESULT Start() override
    {
        Trace("CreateDevice(%ux%u,%u,%d)", params_.BackBufferWidth, params_.BackBufferHeight,
              params_.BackBufferFormat, params_.Windowed);
        // Widening to size_t before the multiply keeps the product from wrapping at 32 bits.
        // DoClear indexes this array unchecked, so it must match params_ before the first clear.
        backBuffer_.assign(size_t(params_.BackBufferWidth) * params_.BackBufferHeight, 0);
        return D3D_OK;
    }

    bool ReadBackBuffer(std::vector<uint8_t>& pixels, UINT& width, UINT& height) override
    {
        width = params_.BackBufferWidth;
        height = params_.BackBufferHeight;
        // Four bytes per texel whatever BackBufferFormat says; 800x600 gives 1,920,000 bytes.
        pixels.resize(backBuffer_.size() * 4);
        std::copy_n(reinterpret_cast<const uint8_t*>(backBuffer_.data()), pixels.size(), pixels.data());
        return true;
    }

protected:
    void DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) override
    {
        if (!(flags & D3DCLEAR_TARGET))
            return;
        const LONG w = LONG(params_.BackBufferWidth), h = LONG(params_.BackBufferHeight);
        const D3DVIEWPORT8& vp = state_.viewport;
        D3DRECT full{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
        // A count of zero still makes one pass, which uses the viewport rectangle instead of
        // reading rects. Right and bottom edges are exclusive, and clipping to the back buffer
        // keeps the index in range.
        for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
            D3DRECT r = count ? rects[i] : full;
            for (LONG y = std::max(0L, long(r.y1)); y < std::min(h, r.y2); ++y)
                for (LONG x = std::max(0L, long(r.x1)); x < std::min(w, r.x2); ++x)
                    backBuffer_[size_t(y) * size_t(w) + size_t(x)] = color;
        }
    }

    void DoDraw(const DrawCall& d) override
    {
        NullDraw draw;
        draw.type = d.type;
        draw.primitiveCount = d.primitiveCount;
        draw.fvf = d.fvf;
        draw.stride = d.stride;
        draw.indexed = d.indices != nullptr;
        draw.userPointer = d.vertexBuffer == nullptr;
        // Only the vertices the draw covers are copied, so the record doesn't depend on the
        // caller's buffer afterwards.
        const uint8_t* first = d.vertices + size_t(d.firstVertex) * d.stride;
        draw.vertices.assign(first, first + size_t(d.vertexCount) * d.stride);
        if (d.indices) {
            draw.indices.resize(d.elementCount);
            // Indices are rebased to that copied slice: with firstVertex 100, index 103 is
            // recorded as 3.
            for (UINT i = 0; i < d.elementCount; ++i)
                draw.indices[i] = IndexAt(d.indices, d.indexSize, i) - d.firstVertex;
        }
        for (DWORD s = 0; s < D3D_MAX_TEXTURE_STAGES; ++s)
            draw.textures[s] = state_.textures[s];
        record_.draws.push_back(std::move(draw));
    }

    HRESULT DoPresent(bool) override { return D3D_OK; }

    HRESULT DoReset() override
    {
        backBuffer_.assign(size_t(params_.BackBufferWidth) * params_.BackBufferHeight, 0);
        return D3D_OK;
    }

private:
    NullRecord record_;
    std::vector<D3DCOLOR> backBuffer_;
};

}  // namespace

// The caller owns the result, whose back buffer is empty until Start runs.
DeviceBase* CreateNullDevice(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                             const D3DPRESENT_PARAMETERS& params)
{
    return new NullDevice(d3d, adapter, type, focus, behavior, params);
}

uint32_t PresentPacingMicros(IDirect3DDevice8* device)
{
    // The cast gives null for a null pointer or a foreign device, which then reports 0.
    auto* base = dynamic_cast<DeviceBase*>(device);
    return base ? base->PacingMicros() : 0;
}

void SetFrameReuse(IDirect3DDevice8* device, bool on)
{
    if (auto* base = dynamic_cast<DeviceBase*>(device))
        base->SetFrameReuse(on);
}

bool FrameNotShown(IDirect3DDevice8* device)
{
    auto* base = dynamic_cast<DeviceBase*>(device);
    return base && base->TakeFrameNotShown();
}

NullRecord* GetNullRecord(IDirect3DDevice8* device)
{
    auto* base = dynamic_cast<DeviceBase*>(device);
    return base ? base->record() : nullptr;
}

}  // namespace platform::d3d
