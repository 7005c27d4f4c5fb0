// The device core both back ends share: the device state, resources in
// memory, argument checks, the lost-device switch and the call record. A back
// end supplies clearing, drawing, presenting and the back-buffer read.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DDevice.h"
#include "platform/d3d/ShaderCode.h"

namespace platform::d3d {

class DeviceBase;

template <class I>
class RefCounted : public I {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ULONG refs_ = 1;
};

// Bytes of one row (of 4x4 blocks for DXT formats) and the number of rows.
UINT FormatRowPitch(D3DFORMAT format, UINT width);
UINT FormatRowCount(D3DFORMAT format, UINT height);
bool IsTextureFormat(D3DFORMAT format);
// A digest of bytes (never 0).
uint64_t ContentDigest(const void* p, size_t n);

// What a resource shares with the device that made it. The device may go
// first: it then detaches its resources (device becomes null).
struct ResourceBase {
    ResourceBase(DeviceBase* device, D3DPOOL pool);
    virtual ~ResourceBase();
    DeviceBase* device;
    D3DPOOL pool;
    uint32_t serial;
    uint32_t backendName = 0;  // the gl back end's object
    // A texture (set by Texture): the device forgets a resource from this
    // base's destructor, where the derived type can no longer be asked.
    bool isTexture = false;
    // Counts the locks for writing: with the serial it names the content.
    uint32_t generation = 0;
};

struct Level {
    UINT width, height, pitch;
    std::vector<uint8_t> bits;
    bool dirty = true;
};

class Texture;

class Surface final : public IDirect3DSurface8 {
public:
    // A level of a texture (counted with the texture), or the back buffer.
    Surface(Texture* owner, UINT level) : owner_(owner), level_(level) {}
    explicit Surface(DeviceBase* device);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

private:
    Texture* owner_ = nullptr;
    UINT level_ = 0;
    DeviceBase* device_ = nullptr;  // back buffer only
    ULONG refs_ = 1;
    std::vector<uint8_t> pixels_;
    UINT width_ = 0, height_ = 0;
    bool locked_ = false;
};

class Texture final : public RefCounted<IDirect3DTexture8>, public ResourceBase {
public:
    Texture(DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override { return lod_; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT format;
    DWORD usage;
    std::vector<Level> levels;
    bool dirty = true;  // some level changed since the back end last looked
    bool backendAllocated = false;
    // Sampler values last given to the back-end object.
    DWORD samplerKey[6] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

private:
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<bool> locked_;
    DWORD lod_ = 0;
    // The level locked for writing, its content's digest before (0: none
    // taken) and its dirty marks before.
    int writeLevel_ = -1;
    uint64_t writeDigest_ = 0;
    bool wasDirty_[2] = {};
};

struct BufferData : ResourceBase {
    BufferData(DeviceBase* device, UINT length, DWORD usage, D3DPOOL pool)
        : ResourceBase(device, pool), bytes(length), usage(usage) {}
    HRESULT LockBytes(const char* kind, UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT UnlockBytes(const char* kind);

    std::vector<uint8_t> bytes;
    DWORD usage;
    DWORD fvf = 0;
    D3DFORMAT format = D3DFMT_VERTEXDATA;
    bool locked = false;
    // A lock for writing: the range it may write, the range's digest before
    // (0: none taken), and the dirty range and index range state before.
    bool writing = false;
    UINT lockBegin = 0, lockEnd = 0;
    uint64_t writeDigest = 0;
    UINT wasDirty[2] = {};
    bool wasIndexRangeKnown = false;
    // Byte range changed since the back end last uploaded; empty when begin >= end.
    UINT dirtyBegin = 0, dirtyEnd = 0;
    // Of an index buffer: the smallest and greatest index it holds, worked out
    // at the first indexed draw after a lock for writing.
    bool indexRangeKnown = false;
    uint32_t lowestIndex = 0, highestIndex = 0;
};

template <class I>
class Buffer final : public RefCounted<I>, public BufferData {
public:
    static constexpr bool kVertex = std::is_same_v<I, IDirect3DVertexBuffer8>;
    using BufferData::BufferData;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return kVertex ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override
    {
        return LockBytes(kVertex ? "VB" : "IB", offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockBytes(kVertex ? "VB" : "IB"); }
    HRESULT GetDesc(std::conditional_t<kVertex, D3DVERTEXBUFFER_DESC, D3DINDEXBUFFER_DESC>* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        desc->Format = format;
        desc->Type = GetType();
        desc->Usage = usage;
        desc->Pool = pool;
        desc->Size = static_cast<UINT>(bytes.size());
        if constexpr (kVertex)
            desc->FVF = fvf;
        return D3D_OK;
    }
};
using VertexBuffer = Buffer<IDirect3DVertexBuffer8>;
using IndexBuffer = Buffer<IDirect3DIndexBuffer8>;

// One draw as the back end sees it. Vertex i (as the indices number them) is
// at vertices + i * stride; with a buffer, vertices lies in its bytes at
// vertexOffset.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT elementCount;  // vertices (or indices) the primitives take
    DWORD fvf;
    UINT stride;
    const uint8_t* vertices;
    const BufferData* vertexBuffer;  // null for the UP draws
    size_t vertexOffset;
    UINT firstVertex;  // first vertex used (minimum index when indexed)
    UINT vertexCount;  // vertices used from firstVertex on
    const uint8_t* indices;  // null when not indexed
    const BufferData* indexBuffer;
    size_t indexOffset;
    UINT indexSize;  // 2 or 4
};

UINT ElementCount(D3DPRIMITIVETYPE type, UINT primitiveCount);
// Index i of a 16- or 32-bit index array.
uint32_t IndexAt(const uint8_t* indices, UINT indexSize, UINT i);
UINT FvfStride(DWORD fvf);

constexpr DWORD kVertexShaderConstants = 96;
constexpr DWORD kPixelShaderConstants = 8;

// The state the device keeps (what the Get* calls return).
struct DeviceState {
    DWORD renderState[D3D_RENDERSTATE_COUNT]{};
    DWORD stageState[D3D_MAX_TEXTURE_STAGES][D3D_STAGESTATE_COUNT]{};
    IDirect3DBaseTexture8* textures[D3D_MAX_TEXTURE_STAGES]{};
    D3DMATRIX transforms[11]{};  // world, view, projection, texture 0 ... 7
    std::vector<D3DLIGHT8> lights;
    std::vector<BOOL> lightEnabled;
    D3DMATERIAL8 material{};
    D3DVIEWPORT8 viewport{};
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT streamStride = 0;
    IDirect3DIndexBuffer8* indices = nullptr;
    UINT baseVertexIndex = 0;
    D3DGAMMARAMP gamma{};
    float vertexConstants[kVertexShaderConstants][4]{};
    float pixelConstants[kPixelShaderConstants][4]{};
};

// A shader the device created: its program and, for vertex shaders, the
// declaration of its stream.
struct DeviceShader {
    bool used = false;
    ShaderProgram program;
    VertexDeclaration declaration;
    uint32_t backendName = 0;  // the gl back end's shader object
};

// Index into DeviceState::transforms, -1 for kinds the device does not keep.
int TransformSlot(D3DTRANSFORMSTATETYPE kind);

class Direct3D;

class DeviceBase : public RefCounted<IDirect3DDevice8> {
public:
    // Groups of state the back end reapplies when marked.
    enum Dirty : uint32_t {
        kDirtyRender = 1,
        kDirtyWorld = 2,
        kDirtyView = 4,
        kDirtyProjection = 8,
        kDirtyLights = 16,
        kDirtyMaterial = 32,
        kDirtyViewport = 64,
        kDirtyAll = ~0u,
    };

    DeviceBase(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
               const D3DPRESENT_PARAMETERS& params, NullRecord* record);
    ~DeviceBase() override;
    // Starts the back end; a failure ends the device's creation.
    virtual HRESULT Start() = 0;

    HRESULT TestCooperativeLevel() final;
    UINT GetAvailableTextureMem() final;
    HRESULT ResourceManagerDiscardBytes(DWORD bytes) final;
    HRESULT GetDirect3D(IDirect3D8** d3d) final;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) final;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) final;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) final;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) final;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) final;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) final;
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) final;
    void GetGammaRamp(D3DGAMMARAMP* ramp) final;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) final;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) final;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) final;
    HRESULT BeginScene() final;
    HRESULT EndScene() final;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) final;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* matrix) final;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE kind, D3DMATRIX* matrix) final;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) final;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) final;
    HRESULT SetMaterial(const D3DMATERIAL8* material) final;
    HRESULT GetMaterial(D3DMATERIAL8* material) final;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) final;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) final;
    HRESULT LightEnable(DWORD index, BOOL enable) final;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) final;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) final;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) final;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) final;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) final;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) final;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) final;
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) final;
    HRESULT SetVertexShader(DWORD handle) final;
    HRESULT GetVertexShader(DWORD* handle) final;
    HRESULT DeleteVertexShader(DWORD handle) final;
    HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) final;
    HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) final;
    HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) final;
    HRESULT SetPixelShader(DWORD handle) final;
    HRESULT GetPixelShader(DWORD* handle) final;
    HRESULT DeletePixelShader(DWORD handle) final;
    HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) final;
    HRESULT GetPixelShaderConstant(DWORD reg, void* data, DWORD count) final;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) final;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) final;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) final;
    HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) final;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) final;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) final;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) final;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) final;

    // Appends a line to the record (null back end only).
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    NullRecord* record() const { return record_; }

    void Track(ResourceBase* resource);
    void Forget(ResourceBase* resource);
    // The back buffer as rows of 32-bit X8R8G8B8 pixels, top row first.
    virtual bool ReadBackBuffer(std::vector<uint8_t>& pixels, UINT& width, UINT& height) = 0;
    // See PresentPacingMicros.
    virtual uint32_t PacingMicros() const { return 0; }
    const D3DPRESENT_PARAMETERS& presentParams() const { return params_; }

    // Frame reuse (see SetFrameReuse): while on, a frame whose calls, state
    // and resource contents match the frame on screen is not drawn again.
    void SetFrameReuse(bool on);
    // Whether the last Present found a held-back frame changed (it was not
    // drawn and showed nothing); asking clears the answer.
    bool TakeFrameNotShown();
    // Whether the last Present kept the frame on screen without showing.
    bool LastPresentHeld() const { return lastHeld_; }
    // Presents that drew a frame (not held back, not dropped) since the device was made.
    int64_t DrawnFrameCount() const { return drawnFrames_; }
    bool FrameReuseOn() const { return reuse_; }
    // False while frames are held back and the one being made differs from
    // the picture the back buffer holds.
    bool BackBufferCurrent() const;

protected:
    virtual void DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual void DoDraw(const DrawCall& draw) = 0;
    // Shows the back buffer; it then starts the next frame black, or with
    // keep holds its picture (for frames that are not drawn again).
    virtual HRESULT DoPresent(bool keep) = 0;
    // The back buffer that was kept: shown once more when the window needs it
    // (exposed, resized); dropped (to black) when a frame is drawn again.
    virtual HRESULT DoShowKept() { return D3D_OK; }
    virtual bool KeptNeedsShowing() { return false; }
    // Whether Present can keep the back buffer's picture for frames that are
    // not drawn again.
    virtual bool CanKeepFrames() const { return true; }
    virtual void DoDropKept() {}
    virtual HRESULT DoReset() = 0;
    virtual void DoSetGammaRamp() {}
    virtual void DeleteBackendObject(ResourceBase&) {}
    // A shader is going (its handle may be reused afterwards).
    virtual void DeleteBackendShader(DeviceShader&, bool /*pixel*/) {}
    // The created vertex shader of a handle with bit 0 set, else null; the
    // pixel shader of a handle, null for 0 and unknown handles.
    DeviceShader* VertexShaderOf(DWORD handle);
    DeviceShader* PixelShaderOf(DWORD handle);

    std::vector<DeviceShader> vertexShaders_;
    std::vector<DeviceShader> pixelShaders_;

    DeviceState state_;
    uint32_t dirty_ = kDirtyAll;
    uint32_t dirtyStages_ = 0xFF;
    D3DPRESENT_PARAMETERS params_;
    Direct3D* d3d_;

private:
    void SetDefaults();
    void ClearSources(bool indices);
    HRESULT Draw(const DrawCall& draw);
    static std::string Format(const char* format, va_list args);

    UINT adapter_;
    D3DDEVTYPE type_;
    HWND focus_;
    DWORD behavior_;
    NullRecord* record_;
    bool inScene_ = false;
    std::unordered_set<ResourceBase*> resources_;

    // Frame reuse: the digest of the frame being made (the state it started
    // from, then every clear and draw with what it reads) and of the frame
    // on screen; frames in a row that matched it; whether clears and draws
    // are held back because the back buffer already holds the picture.
    void NoteClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void NoteDraw(const DrawCall& draw);
    void StartFrameDigest();
    uint64_t StateDigest();
    std::vector<uint8_t> lastState_, scratchState_;
    uint64_t lastStateDigest_ = 0;
    bool reuse_ = false;
    bool holding_ = false;
    bool lastHeld_ = false;
    bool notShown_ = false;
    bool shownKnown_ = false;
    int matchedFrames_ = 0;
    // Frames drawn since one repeated the picture on screen (held, or drawn
    // alike), up to kHoldWindow.
    static constexpr int kHoldWindow = 2;
    int sinceRepeat_ = kHoldWindow;
    int64_t drawnFrames_ = 0;
    bool holdAfterRedraw_ = false;  // the frame drawn after a failed hold is held on
    uint64_t frameDigest_ = 0;
    uint64_t shownDigest_ = 0;
    // The digest after each clear and draw, of this frame and of the frame on
    // screen; whether this frame is known to differ.
    void NoteStep();
    std::vector<uint64_t> trail_, shownTrail_;
    bool differs_ = false;
    uint32_t shaderEpoch_ = 0;  // counts shader creations and deletions
};

// The Direct3D object: adapter queries for both back ends.
class Direct3D final : public RefCounted<IDirect3D8> {
public:
    explicit Direct3D(Backend backend);
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

    Backend backend() const { return backend_; }
    const NullAdapter& adapter() const { return adapter_; }

private:
    Backend backend_;
    NullAdapter adapter_;  // the null configuration, or what the gl back end found
};

// The gl back end: its adapter (modes from SDL) and its device.
void DescribeGlAdapter(NullAdapter& adapter);
// The sizes every adapter lists, 640 x 480 to 1600 x 1200, in 16 and 32 bits.
std::vector<D3DDISPLAYMODE> DefaultModes();
DeviceBase* CreateGlDevice(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                           const D3DPRESENT_PARAMETERS& params);
DeviceBase* CreateNullDevice(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                             const D3DPRESENT_PARAMETERS& params);

}  // namespace platform::d3d
