/*
 * Keeps the part of a Direct3D 8 device that does not depend on how pictures are drawn: resources
 * held in system memory, device state, argument checks and the comparison of frames. Set calls
 * store state, many raising dirty bits; Clear and Draw check their arguments and go on to DoClear
 * and DoDraw. Locks hand out a resource's own bytes, and changed content raises its generation.
 * With frame reuse on, clears and draws are chained into a digest, by which Present decides to
 * draw on, hold the picture or ask for a redraw. Resources register with the device, which clears
 * their pointer to it when it goes.
 */
#include "platform/d3d/DeviceBase.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

// One loss state for the whole process, not one per device. TestCooperativeLevel, Present, Reset,
// Clear and Draw read it, and a successful Reset sets it back to None.
DeviceLoss gLoss = DeviceLoss::None;
// Starts at 1 because serial 0 stands for "no resource" in traces and state digests.
uint32_t gNextSerial = 1;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Render states are DWORDs, so float states are stored as their bit pattern: 1.0f becomes
// 0x3F800000. The memcpy avoids reading a float through a DWORD pointer, which the language does
// not allow.
DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Chains one value into a running digest. The old h takes part in the sum, so the same values in
// another order give another digest. The arithmetic wraps at 64 bits on purpose.
uint64_t FrameDigestMix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

// Digests n bytes in 8-byte words and then the 0 to 7 bytes left over. With 12 bytes, one word is
// mixed and then a tail of 4 bytes. The memcpy lets p have any alignment.
uint64_t FrameDigestBytes(uint64_t h, const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (; n >= 8; b += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, b, 8);
        h = FrameDigestMix(h, w);
    }
    // The tail fills at most 7 bytes, so its top byte is free for the number of bytes left.
    // Without that number, a tail of "01" and one of "01 00" would digest alike.
    uint64_t tail = 0;
    std::memcpy(&tail, b, n);
    return FrameDigestMix(h, tail ^ (uint64_t(n) << 56));
}

}  // namespace

// Never 0 (0 means no digest taken).
uint64_t ContentDigest(const void* p, size_t n) { return FrameDigestBytes(0xC0DE, p, n) | 1; }

namespace {

bool IsDxt(D3DFORMAT f)
{
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// Bytes of one texel or index. DXT formats and unknown ones give 0, which IsTextureFormat takes as
// "no plain texel format"; a format added here therefore also passes that test.
UINT BytesPerPixel(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16: case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8:
    case D3DFMT_L6V5U5: case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

// Bytes from one stored row to the next, without padding. A DXT row is a row of 4 x 4 blocks of 8
// bytes (DXT1) or 16: width 5 in DXT1 is (5 + 3) / 4 = 2 blocks, 16 bytes. In D3DFMT_R5G6B5 width
// 5 is 10 bytes.
UINT FormatRowPitch(D3DFORMAT format, UINT width)
{
    if (IsDxt(format))
        return std::max(1u, (width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    return width * BytesPerPixel(format);
}

// Stored rows, to be multiplied by FormatRowPitch for the bytes of a level. DXT height 5 gives 2
// rows of blocks, and heights 1 and 2 still take one whole row.
UINT FormatRowCount(D3DFORMAT format, UINT height) { return IsDxt(format) ? std::max(1u, (height + 3) / 4) : height; }

// Index formats have a byte size but are no texels, so they are taken out by name. This is only
// the first test: CreateTexture also asks CheckDeviceFormat.
bool IsTextureFormat(D3DFORMAT format)
{
    return IsDxt(format) || (BytesPerPixel(format) != 0 && format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32);
}

// Vertices or indices that n primitives read: 10 triangles take 30 as a list but 12 as a strip or
// fan. An unknown type gives 0, which Draw refuses.
UINT ElementCount(D3DPRIMITIVETYPE type, UINT n)
{
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
    }
}

// Bytes of one vertex of an FVF code, summed part by part. Position XYZ (12), a normal (12) and
// one set of two texture coordinates (8) give 32. CreateVertexBuffer uses it to refuse a buffer
// too short for one vertex.
UINT FvfStride(DWORD fvf)
{
    static constexpr UINT kPosition[8] = {0, 12, 16, 16, 20, 24, 28, 32};  // by (fvf & 0xE) >> 1
    UINT size = kPosition[(fvf & D3DFVF_POSITION_MASK) >> 1];
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Each set has a 2-bit code from bit 16 up. The count field can name more than 8 sets, so the
    // loop stops at 8, which also keeps the shift at 30 or less.
    for (UINT i = 0; i < sets && i < 8; ++i) {
        static constexpr UINT kCoords[4] = {2, 3, 4, 1};  // by the TEXTUREFORMAT code
        size += 4 * kCoords[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

// Maps a transform kind to its place in state_.transforms: world 0, view 1, projection 2, texture
// stages 3 to 10. SetTransform and StateDigest count on this order. Other kinds give -1, which
// SetTransform and GetTransform refuse.
int TransformSlot(D3DTRANSFORMSTATETYPE kind)
{
    if (kind == D3DTS_WORLD) return 0;
    if (kind == D3DTS_VIEW) return 1;
    if (kind == D3DTS_PROJECTION) return 2;
    if (kind >= D3DTS_TEXTURE0 && kind <= D3DTS_TEXTURE7) return 3 + (kind - D3DTS_TEXTURE0);
    return -1;
}

void SimulateDeviceLoss(DeviceLoss loss) { gLoss = loss; }
DeviceLoss SimulatedDeviceLoss() { return gLoss; }

// Counts recorded calls of one name. The name must be followed by "(", so "DrawPrimitive" does not
// count the lines of "DrawPrimitiveUP(". The size test comes first so that the character after the
// name exists.
size_t NullRecord::Count(std::string_view name) const
{
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [name](const std::string& c) {
        return c.size() > name.size() && c.compare(0, name.size(), name) == 0 && c[name.size()] == '(';
    }));
}

// Compares whole lines, arguments included, unlike Count, which looks at the name alone.
bool NullRecord::Contains(std::string_view line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }

void NullRecord::Clear()
{
    calls.clear();
    draws.clear();
    presents = 0;
}

// Finds the serial by trying each resource class in turn. Null and objects of other classes give
// 0. The casts cost time, so SetTexture and SetStreamSource call it only when a trace is recorded.
uint32_t ResourceSerial(IUnknown* resource)
{
    if (auto* t = dynamic_cast<Texture*>(resource)) return t->serial;
    if (auto* v = dynamic_cast<VertexBuffer*>(resource)) return v->serial;
    if (auto* i = dynamic_cast<IndexBuffer*>(resource)) return i->serial;
    return 0;
}

static uint32_t SerialOf(IUnknown* resource) { return resource ? ResourceSerial(resource) : 0; }

// ---------------------------------------------------------------------------
// Resources

ResourceBase::ResourceBase(DeviceBase* device, D3DPOOL pool) : device(device), pool(pool), serial(gNextSerial++)
{
    // The device keeps a plain pointer to the resource, and the resource takes no reference on the
    // device here. The two ends are kept right by Forget and by the device's destructor.
    device->Track(this);
}

ResourceBase::~ResourceBase()
{
    // The pointer is null when the device went first; there is then nothing to unregister from.
    if (device)
        device->Forget(this);
}

// Allocates the levels in system memory, zero-filled and marked dirty. A levelCount of 0, or one
// beyond the full chain, means the full chain down to 1 x 1.
Texture::Texture(DeviceBase* device, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : ResourceBase(device, pool), format(format), usage(usage)
{
    isTexture = true;
    UINT maxLevels = 1;
    // Halves both sides until both are 1. 256 x 64 takes 8 halvings of the longer side, so the
    // full chain has 9 levels.
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++maxLevels;
    if (levelCount == 0 || levelCount > maxLevels)
        levelCount = maxLevels;
    for (UINT i = 0; i < levelCount; ++i) {
        // A side that has reached 1 stays 1: level 7 of 256 x 64 is 2 x 1, as 64 >> 7 would be 0.
        UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        UINT pitch = FormatRowPitch(format, w);
        levels.push_back({w, h, pitch, std::vector<uint8_t>(size_t(pitch) * FormatRowCount(format, h)), true});
    }
    // The Surface objects are made on demand by GetSurfaceLevel; here they only get their places.
    surfaces_.resize(levels.size());
    locked_.resize(levels.size());
}

// The caller gets a reference of its own and must release it. Once the device is gone this fails,
// as its destructor has cleared the pointer.
HRESULT Texture::GetDevice(IDirect3DDevice8** out)
{
    if (!out || !device)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// Takes effect on managed textures only and is clamped to the last level: with 5 levels, a lod of
// 9 becomes 4. A change raises generation, as the same texture now draws differently and a frame
// using it must not pass for the one before. Returns the old value.
DWORD Texture::SetLOD(DWORD lod)
{
    DWORD old = lod_;
    if (pool == D3DPOOL_MANAGED)
        lod_ = std::min<DWORD>(lod, static_cast<DWORD>(levels.size() - 1));
    if (lod_ != old)
        ++generation;
    return old;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    const Level& l = levels[level];
    *desc = {format, D3DRTYPE_SURFACE, usage, pool, static_cast<UINT>(l.bits.size()), D3DMULTISAMPLE_NONE,
             l.width, l.height};
    return D3D_OK;
}

// The surface belongs to the texture and is made once, so repeated calls give the same pointer.
// Surface::AddRef forwards to its owner, so the reference handed out is counted on the texture,
// which thereby outlives the surface's users.
HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (level >= levels.size() || !surface)
        return D3DERR_INVALIDCALL;
    if (!surfaces_[level])
        surfaces_[level] = std::make_unique<Surface>(this, level);
    AddRef();
    *surface = surfaces_[level].get();
    return D3D_OK;
}

// Hands out a pointer straight into the level's bytes; no copy is made. A level takes one lock at
// a time, but different levels may be locked together. A write lock records what UnlockRect needs
// to find out whether anything changed.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (device)
        device->Trace("LockRect(#%u,%u,0x%08x)", serial, level, flags);
    if (level >= levels.size() || !locked || locked_[level])
        return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    size_t offset = 0;
    if (rect) {
        // An empty or reversed rectangle is refused as well as one outside the level. The checks
        // come before locked_ is set, so a refused call leaves no lock behind.
        if (rect->left < 0 || rect->top < 0 || rect->right > LONG(l.width) || rect->bottom > LONG(l.height) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        // A stored DXT row covers four lines of texels, so a top of 8 is row 2 of the blocks.
        UINT row = IsDxt(format) ? rect->top / 4 : rect->top;
        offset = size_t(row) * l.pitch + FormatRowPitch(format, rect->left) ;
    }
    locked_[level] = true;
    locked->Pitch = static_cast<INT>(l.pitch);
    locked->pBits = l.bits.data() + offset;
    if (!(flags & D3DLOCK_READONLY)) {
        // While frames are compared, a write that leaves the level as it was
        // changes nothing (no new content, no upload).
        // (With another level still locked for writing, that one's content
        // counts as new.)
        if (writeLevel_ >= 0)
            ++generation;
        // Only the level locked last for writing is watched for unchanged content. Locking another
        // one moves the watch on, which is why generation was raised just above for the earlier
        // one.
        writeLevel_ = int(level);
        // The flags as they were before this lock, for UnlockRect to put back when the bytes turn
        // out the same. They must be saved before both are set below.
        wasDirty_[0] = l.dirty, wasDirty_[1] = dirty;
        // With frame reuse off the digest is skipped and stays 0, and UnlockRect then takes the
        // write as new content. ContentDigest itself does not give 0, so the two cases cannot be
        // mixed up.
        writeDigest_ = device && device->FrameReuseOn() ? ContentDigest(l.bits.data(), l.bits.size()) : 0;
        l.dirty = true;
        dirty = true;
    }
    return D3D_OK;
}

// Ends the lock and settles whether the write counted. A read-only lock leaves writeLevel_ alone,
// so unlocking it changes neither generation nor the dirty flags.
HRESULT Texture::UnlockRect(UINT level)
{
    if (device)
        device->Trace("UnlockRect(#%u,%u)", serial, level);
    if (level >= levels.size() || !locked_[level])
        return D3DERR_INVALIDCALL;
    locked_[level] = false;
    if (writeLevel_ == int(level)) {
        writeLevel_ = -1;
        Level& l = levels[level];
        // Same bytes as at the lock: the earlier dirty flags come back, so a level still waiting
        // from an earlier write stays dirty. Otherwise the flags stay up and generation names the
        // new content.
        if (writeDigest_ && ContentDigest(l.bits.data(), l.bits.size()) == writeDigest_)
            l.dirty = wasDirty_[0], dirty = wasDirty_[1];
        else
            ++generation;
    }
    return D3D_OK;
}

// This form is for the back buffer: it has no owning texture, counts its own references and keeps
// the device alive until its last one goes.
Surface::Surface(DeviceBase* device) : device_(device)
{
    device_->AddRef();
}

// A texture's level shares the count of the texture; only a back buffer surface uses refs_.
ULONG Surface::AddRef() { return owner_ ? owner_->AddRef() : ++refs_; }

ULONG Surface::Release()
{
    if (owner_)
        return owner_->Release();
    // The count is copied to a local because the object, and refs_ with it, is gone by the return.
    // The device reference is given back before the delete, while device_ can still be read.
    ULONG left = --refs_;
    if (left == 0) {
        device_->Release();
        delete this;
    }
    return left;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** out)
{
    if (owner_)
        return owner_->GetDevice(out);
    if (!out)
        return D3DERR_INVALIDCALL;
    device_->AddRef();
    *out = device_;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (owner_)
        return owner_->GetLevelDesc(level_, desc);
    if (!desc)
        return D3DERR_INVALIDCALL;
    // The size counts 4 bytes a pixel whatever the back buffer's format, matching the 32-bit
    // pixels LockRect gives: 800 x 600 is 1,920,000 bytes.
    const D3DPRESENT_PARAMETERS& p = device_->presentParams();
    *desc = {p.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
             p.BackBufferWidth * p.BackBufferHeight * 4, D3DMULTISAMPLE_NONE, p.BackBufferWidth, p.BackBufferHeight};
    return D3D_OK;
}

// The back buffer locks as 32-bit pixels read from the back end; writes to it
// are not sent back.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (owner_)
        return owner_->LockRect(level_, locked, rect, flags);
    device_->Trace("LockRect(backbuffer,0x%08x)", flags);
    // As in Direct3D, the back buffer locks only if the device was made or reset with the lockable
    // flag.
    if (!locked || locked_ || !(device_->presentParams().Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
        return D3DERR_INVALIDCALL;
    // While a frame is held, its calls are compared but not drawn, so the buffer shows the earlier
    // picture. BackBufferCurrent lets the read through only if that picture is also what this
    // frame has drawn so far. The read also sets width_ and height_, on which the rectangle check
    // below depends.
    if (!device_->BackBufferCurrent() || !device_->ReadBackBuffer(pixels_, width_, height_))
        return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > LONG(width_) || rect->bottom > LONG(height_) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        // Pixels are packed without row padding: left 10, top 2 at a width of 640 is (1280 + 10) *
        // 4 = byte 5160.
        offset = (size_t(rect->top) * width_ + rect->left) * 4;
    }
    locked_ = true;
    locked->Pitch = static_cast<INT>(width_ * 4);
    locked->pBits = pixels_.data() + offset;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (owner_)
        return owner_->UnlockRect(level_);
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

// Common lock of vertex and index buffers; kind is only text for the trace. One lock at a time is
// allowed, and the pointer handed out goes straight into bytes.
HRESULT BufferData::LockBytes(const char* kind, UINT offset, UINT size, BYTE** data, DWORD flags)
{
    if (device)
        device->Trace("Lock(%s#%u,%u,%u,0x%08x)", kind, serial, offset, size, flags);
    if (!data || locked || offset > bytes.size())
        return D3DERR_INVALIDCALL;
    // Size 0 means the rest of the buffer: offset 40 in 100 bytes locks 60. The offset was checked
    // first, so the subtraction cannot go below zero.
    if (size == 0)
        size = static_cast<UINT>(bytes.size()) - offset;
    // Written as a subtraction because offset + size could wrap around and pass the check.
    if (size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    locked = true;
    *data = bytes.data() + offset;
    writing = !(flags & D3DLOCK_READONLY);
    if (writing) {
        // A discarding lock counts the whole buffer as rewritten, though the pointer handed out
        // still starts at offset.
        bool discard = (flags & D3DLOCK_DISCARD) != 0;
        UINT begin = discard ? 0 : offset, end = discard ? static_cast<UINT>(bytes.size()) : offset + size;
        // While frames are compared, a write that leaves the bytes as they
        // were changes nothing (no new content, no upload).
        lockBegin = begin, lockEnd = end;
        // The dirty range and the index range mark are saved before they are changed, so that
        // UnlockBytes can undo both if the bytes stay as they were.
        wasDirty[0] = dirtyBegin, wasDirty[1] = dirtyEnd;
        wasIndexRangeKnown = indexRangeKnown;
        writeDigest = device && device->FrameReuseOn() ? ContentDigest(bytes.data() + begin, end - begin) : 0;
        // New bytes may hold other indices, so DrawIndexedPrimitive has to scan them again.
        indexRangeKnown = false;
        // begin >= end stands for "nothing dirty", in which case the new range replaces it.
        // Otherwise one range must cover both: 0 to 16 and 64 to 80 become 0 to 80, including the
        // untouched bytes between.
        if (dirtyBegin >= dirtyEnd) {
            dirtyBegin = begin;
            dirtyEnd = end;
        } else {
            dirtyBegin = std::min(dirtyBegin, begin);
            dirtyEnd = std::max(dirtyEnd, end);
        }
    }
    return D3D_OK;
}

// Ends the lock; after a read-only one nothing else happens. After a write the content is compared
// with the digest taken at the lock, and generation goes up unless it is known to be the same.
HRESULT BufferData::UnlockBytes(const char* kind)
{
    if (device)
        device->Trace("Unlock(%s#%u)", kind, serial);
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    if (writing) {
        writing = false;
        // A digest of 0 means none was taken at the lock, so the write counts as a change without
        // reading the bytes again.
        if (writeDigest && ContentDigest(bytes.data() + lockBegin, lockEnd - lockBegin) == writeDigest) {
            dirtyBegin = wasDirty[0], dirtyEnd = wasDirty[1];
            indexRangeKnown = wasIndexRangeKnown;
        } else {
            ++generation;
        }
    }
    return D3D_OK;
}

// The same rule as for textures: the caller receives a counted reference, and a buffer that
// outlived its device has none to give.
template <class I>
HRESULT Buffer<I>::GetDevice(IDirect3DDevice8** out)
{
    if (!out || !device)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// The members of Buffer defined here are a template's, so both buffer kinds must be instantiated
// here for other source files to link against them.
template class Buffer<IDirect3DVertexBuffer8>;
template class Buffer<IDirect3DIndexBuffer8>;

// ---------------------------------------------------------------------------
// Device

DeviceBase::DeviceBase(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                       const D3DPRESENT_PARAMETERS& params, NullRecord* record)
    : params_(params), d3d_(d3d), adapter_(adapter), type_(type), focus_(focus), behavior_(behavior), record_(record)
{
    // Holds the Direct3D object for the device's whole life; the destructor gives it back last.
    d3d_->AddRef();
    // A straight gamma ramp over the full 16 bits: 0 stays 0, 128 becomes 32896 and 255 * 257 is
    // exactly 65535.
    for (int i = 0; i < 256; ++i)
        state_.gamma.red[i] = state_.gamma.green[i] = state_.gamma.blue[i] = static_cast<WORD>(i * 257);
    SetDefaults();
}

// Gives up the references the device holds on bound objects, then cuts the link from the resources
// the program still holds. The walk comes second because a resource destroyed by a release takes
// itself out of resources_.
DeviceBase::~DeviceBase()
{
    for (IDirect3DBaseTexture8*& t : state_.textures)
        if (t) {
            t->Release();
            t = nullptr;
        }
    if (state_.stream)
        state_.stream->Release();
    if (state_.indices)
        state_.indices->Release();
    for (ResourceBase* r : resources_)
        r->device = nullptr;
    d3d_->Release();
}

// The set holds plain pointers and no references; being registered does not keep a resource alive.
void DeviceBase::Track(ResourceBase* resource) { resources_.insert(resource); }

// Called from ~ResourceBase, when the texture or buffer part of the object is already destroyed.
// The back end may therefore use only the ResourceBase part here.
void DeviceBase::Forget(ResourceBase* resource)
{
    DeleteBackendObject(*resource);
    resources_.erase(resource);
}

// The documented defaults of a new or reset device.
void DeviceBase::SetDefaults()
{
    // Bound textures and buffers are not touched in this method, as they carry references; Reset
    // releases them before calling it. params_ must already hold the new values, since the depth
    // test and the viewport come from it.
    D3DDefaultRenderStates(state_.renderState, params_.EnableAutoDepthStencil != FALSE);
    for (DWORD s = 0; s < D3D_MAX_TEXTURE_STAGES; ++s) {
        DWORD* ts = state_.stageState[s];
        std::fill(ts, ts + D3D_STAGESTATE_COUNT, 0u);
        // Only stage 0 is on: it multiplies the texture with the current colour and takes its
        // alpha from the texture. The other stages start disabled.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Stage s reads coordinate set s until told otherwise.
        ts[D3DTSS_TEXCOORDINDEX] = s;
        ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
    }
    for (D3DMATRIX& m : state_.transforms)
        std::memcpy(&m, kIdentity, sizeof m);
    state_.lights.clear();
    state_.lightEnabled.clear();
    state_.material = {};
    state_.viewport = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    state_.vertexShader = state_.pixelShader = 0;
    // Everything counts as changed, so nothing set up from the state before is taken as still
    // valid.
    dirty_ = kDirtyAll;
    dirtyStages_ = 0xFF;
}

// Appends one line to the record. Without a record it returns before any formatting, so calls may
// trace freely; arguments that are costly to work out still need their own test of record_.
void DeviceBase::Trace(const char* format, ...)
{
    if (!record_)
        return;
    va_list args;
    va_start(args, format);
    record_->calls.push_back(Format(format, args));
    va_end(args);
}

std::string DeviceBase::Format(const char* format, va_list args)
{
    char buffer[256];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf returns the length the full text would have, which can exceed the buffer. A text
    // of 300 characters is cut to 255, and an error (negative) gives an empty string.
    return std::string(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buffer - 1));
}

HRESULT DeviceBase::TestCooperativeLevel()
{
    Trace("TestCooperativeLevel()");
    if (gLoss == DeviceLoss::Lost)
        return D3DERR_DEVICELOST;
    if (gLoss == DeviceLoss::NotReset)
        return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

UINT DeviceBase::GetAvailableTextureMem() { return d3d_->adapter().textureMemory; }

HRESULT DeviceBase::ResourceManagerDiscardBytes(DWORD bytes)
{
    Trace("ResourceManagerDiscardBytes(%u)", bytes);
    return D3D_OK;
}

HRESULT DeviceBase::GetDirect3D(IDirect3D8** d3d)
{
    if (!d3d)
        return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *d3d = d3d_;
    return D3D_OK;
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS8* caps) { return d3d_->GetDeviceCaps(adapter_, type_, caps); }

HRESULT DeviceBase::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    // In a window the mode is the desktop's, asked of the adapter; in full screen it is what the
    // device itself was set to.
    if (params_.Windowed)
        return d3d_->GetAdapterDisplayMode(adapter_, mode);
    *mode = {params_.BackBufferWidth, params_.BackBufferHeight, params_.FullScreen_RefreshRateInHz,
             params_.BackBufferFormat};
    return D3D_OK;
}

HRESULT DeviceBase::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    *params = {adapter_, type_, focus_, behavior_};
    return D3D_OK;
}

// Sets the device up again with new parameters and default state. It is refused while the device
// is still lost, and it is the step that ends the NotReset state. Managed and system memory
// resources live on, but are no longer bound.
HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* params)
{
    Trace("Reset(%ux%u,%d)", params ? params->BackBufferWidth : 0, params ? params->BackBufferHeight : 0,
          params ? params->Windowed : 0);
    if (!params)
        return D3DERR_INVALIDCALL;
    if (gLoss == DeviceLoss::Lost)
        return D3DERR_DEVICELOST;
    // As in Direct3D, the program must first release its default-pool resources. One that is still
    // bound stays alive through the device's own reference, so it has to be unbound as well.
    for (ResourceBase* r : resources_)
        if (r->pool == D3DPOOL_DEFAULT)
            return D3DERR_INVALIDCALL;
    if (holding_)
        DoDropKept();
    // DoReset works from params_, so the new values go in before it and the old ones are put back
    // if it fails. Bindings and state are changed only after it has succeeded.
    D3DPRESENT_PARAMETERS old = params_;
    params_ = *params;
    // A windowed reset with a zero width or height keeps the former size, both sides of it.
    if (params_.Windowed && (params_.BackBufferWidth == 0 || params_.BackBufferHeight == 0)) {
        params_.BackBufferWidth = old.BackBufferWidth;
        params_.BackBufferHeight = old.BackBufferHeight;
    }
    HRESULT hr = DoReset();
    if (FAILED(hr)) {
        params_ = old;
        return hr;
    }
    for (IDirect3DBaseTexture8*& t : state_.textures)
        if (t) {
            t->Release();
            t = nullptr;
        }
    // The texture, stream and index references must go before SetDefaults, which does not touch
    // them.
    ClearSources(true);
    SetDefaults();
    inScene_ = false;
    gLoss = DeviceLoss::None;
    // A reset device starts from a picture of its own.
    holding_ = lastHeld_ = shownKnown_ = holdAfterRedraw_ = false;
    matchedFrames_ = 0;
    // A full count means "no picture repeated lately", so the first change after a reset is not
    // held on at once.
    sinceRepeat_ = kHoldWindow;
    StartFrameDigest();
    return D3D_OK;
}

// Ends a frame. With reuse on, take frames A, A, A, B: the first two are drawn, and after the
// second the picture is kept if the back end can. The third is only compared and held. B differs,
// so nothing of it is shown and TakeFrameNotShown reports it. The program draws B again, and if
// kept frames are possible that redraw is held on straight away.
HRESULT DeviceBase::Present(const RECT*, const RECT*, HWND, const void*)
{
    Trace("Present()");
    if (gLoss == DeviceLoss::Lost)
        return D3DERR_DEVICELOST;
    if (gLoss == DeviceLoss::NotReset)
        return D3DERR_DEVICENOTRESET;
    if (inScene_)
        return D3DERR_INVALIDCALL;
    // Counted before the reuse decision, so held frames count as presents too.
    if (record_)
        ++record_->presents;
    if (!reuse_) {
        ++drawnFrames_;
        return DoPresent(false);
    }
    // The trail lengths are compared because a frame that stops early matches step by step:
    // against a shown trail of a, b, c a frame of a, b does not set differs_, yet it is another
    // picture.
    const bool same = shownKnown_ && !differs_ && trail_.size() == shownTrail_.size() &&
                      frameDigest_ == shownDigest_;
    HRESULT hr = D3D_OK;
    lastHeld_ = false;
    if (holding_ && same) {
        // The screen shows this frame already.
        lastHeld_ = true;
        sinceRepeat_ = 0;
        // The kept picture is put up again only if the back end says the screen needs it.
        if (KeptNeedsShowing())
            hr = DoShowKept();
    } else if (holding_) {
        // Nothing of this frame was drawn: it is to be drawn again, from black.
        holding_ = false;
        // The call still returns success; this flag is the only sign that the frame must be drawn
        // again.
        notShown_ = true;
        matchedFrames_ = 0;
        shownKnown_ = false;
        // A change soon after a picture repeated is mostly one step (a game
        // tick; a slow machine draws one every other frame or so): the frame
        // drawn for it is held on at once. A picture that goes on changing
        // is compared no longer once kHoldWindow frames have been drawn
        // since it last repeated, but drawn until it repeats.
        holdAfterRedraw_ = sinceRepeat_ < kHoldWindow;
        DoDropKept();
    } else {
        // Counts drawn frames in a row that equal the one before; a single different one starts it
        // from 0.
        matchedFrames_ = same ? matchedFrames_ + 1 : 0;
        // Capped at kHoldWindow, as beyond that the exact number makes no difference and the count
        // cannot overflow.
        sinceRepeat_ = same ? 0 : std::min(sinceRepeat_ + 1, kHoldWindow);
        // Two frames in a row alike (or a redrawn change soon after a
        // repeated picture): the next ones are only compared, and the back
        // buffer keeps this one's picture for them.
        holding_ = (matchedFrames_ >= 1 || holdAfterRedraw_) && CanKeepFrames();
        holdAfterRedraw_ = false;
        ++drawnFrames_;
        hr = DoPresent(holding_);
        // The frame just drawn becomes the one the next is measured against. The swap avoids
        // copying the trail; the old one left in trail_ is emptied by StartFrameDigest.
        shownDigest_ = frameDigest_;
        shownTrail_.swap(trail_);
        // After a failed present it is not known what the screen shows, so no later frame may
        // count as equal to it, nor may this one be held.
        shownKnown_ = SUCCEEDED(hr);
        if (!shownKnown_)
            holding_ = false;
    }
    StartFrameDigest();
    return hr;
}

// Switching either way gives up the kept picture and forgets the comparison, so the next frame is
// drawn. reuse_ must be set before StartFrameDigest, which does nothing while it is off.
void DeviceBase::SetFrameReuse(bool on)
{
    if (on == reuse_)
        return;
    if (holding_)
        DoDropKept();
    reuse_ = on;
    holding_ = lastHeld_ = notShown_ = shownKnown_ = holdAfterRedraw_ = false;
    matchedFrames_ = 0;
    sinceRepeat_ = kHoldWindow;
    StartFrameDigest();
}

// Reading the flag clears it, so one skipped frame is reported once.
bool DeviceBase::TakeFrameNotShown()
{
    const bool b = notShown_;
    notShown_ = false;
    return b;
}

// Without holding, frames are drawn as they come and the buffer is up to date. While holding, the
// digest must equal that of the complete shown frame, so in the middle of a frame this is normally
// false.
bool DeviceBase::BackBufferCurrent() const { return !holding_ || (!differs_ && frameDigest_ == shownDigest_); }

// After each clear and draw: where the frame first parts from the one on
// screen it differs for sure. A held frame's calls are then no longer
// digested (it is drawn again anyway, and a scene that moves costs a part of
// a frame's calls, not all); a frame being drawn is digested whole, so that
// it is the measure of the next one (after a change, the first frame alike
// is known as such).
void DeviceBase::NoteStep()
{
    // Each digest includes the steps before it, so comparing one entry at the same place compares
    // the frame up to there. With a shown trail a, b, c, a frame of a, x parts at its second step,
    // and differs_ then stays set until the next frame.
    const size_t i = trail_.size();
    trail_.push_back(frameDigest_);
    if (shownKnown_ && (i >= shownTrail_.size() || shownTrail_[i] != frameDigest_))
        differs_ = true;
}

// The state a frame starts from: what a frame draws is the same when this
// and its calls are.
void DeviceBase::StartFrameDigest()
{
    if (!reuse_)
        return;
    // The buffer size seeds the digest, so the same calls on a buffer of another size are another
    // frame.
    uint64_t h = FrameDigestBytes(0x5eed, &params_.BackBufferWidth, sizeof params_.BackBufferWidth);
    h = FrameDigestBytes(h, &params_.BackBufferHeight, sizeof params_.BackBufferHeight);
    frameDigest_ = h;
    // 0 marks "no state digested yet"; StateDigest sets the lowest bit of its results, so they are
    // not 0.
    lastStateDigest_ = 0;
    lastState_.clear();
    trail_.clear();
    differs_ = false;
}

// The device state a draw or clear reads, digested; the same state as at the
// call before gives the same digest without digesting it again.
uint64_t DeviceBase::StateDigest()
{
    // Lays the state out as one run of bytes, to be compared as a whole with the last one. It is a
    // member so that its memory is used again from draw to draw.
    scratchState_.clear();
    auto put = [this](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        scratchState_.insert(scratchState_.end(), b, b + n);
    };
    // Without a pixel shader, what the fixed stages do not read leaves the
    // picture as it is: the stages after the first disabled one, the
    // arguments an operation does not take, the texture factor no stage takes.
    DWORD stages[D3D_MAX_TEXTURE_STAGES][D3D_STAGESTATE_COUNT];
    // Works on a copy, because the trimming below clears values that GetTextureStageState must
    // still return.
    std::memcpy(stages, state_.stageState, sizeof stages);
    // With a pixel shader the stages are not examined, so the texture factor is taken as used and
    // no stage is trimmed.
    bool factorUsed = state_.pixelShader != 0;
    DWORD active = D3D_MAX_TEXTURE_STAGES;
    if (!state_.pixelShader) {
        // Clears the arguments an operation ignores and notes whether one of the rest takes the
        // texture factor. The clearing must come first: a cleared argument selects 0, which is not
        // D3DTA_TFACTOR, so an ignored argument cannot make the factor count.
        auto trim = [&factorUsed](DWORD* ss, DWORD op, DWORD arg0, DWORD arg1, DWORD arg2) {
            if (op == D3DTOP_SELECTARG1)
                ss[arg2] = 0;
            if (op == D3DTOP_SELECTARG2)
                ss[arg1] = 0;
            if (op != D3DTOP_MULTIPLYADD && op != D3DTOP_LERP)
                ss[arg0] = 0;
            for (DWORD arg : {arg0, arg1, arg2})
                factorUsed = factorUsed || (ss[arg] & D3DTA_SELECTMASK) == D3DTA_TFACTOR;
        };
        for (DWORD st = 0; st < D3D_MAX_TEXTURE_STAGES; ++st) {
            DWORD* ss = stages[st];
            // The first stage with its colour operation disabled ends the chain. With stage 0
            // modulating and stage 1 disabled, active becomes 1 and stages 1 to 7 count as zeros,
            // whatever was left in them.
            if (active == D3D_MAX_TEXTURE_STAGES && ss[D3DTSS_COLOROP] == D3DTOP_DISABLE)
                active = st;
            if (st >= active) {
                std::fill(ss, ss + D3D_STAGESTATE_COUNT, 0u);
                continue;
            }
            trim(ss, ss[D3DTSS_COLOROP], D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2);
            trim(ss, ss[D3DTSS_ALPHAOP], D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2);
        }
    }
    const DWORD factor = factorUsed ? state_.renderState[D3DRS_TEXTUREFACTOR] : 0;
    // The render states go in as two runs around the texture factor, whose place is taken by
    // factor. That is 0 when no stage reads it, so changing an unused factor does not make another
    // frame.
    put(state_.renderState, D3DRS_TEXTUREFACTOR * sizeof(DWORD));
    put(&factor, sizeof factor);
    put(state_.renderState + D3DRS_TEXTUREFACTOR + 1,
        (D3D_RENDERSTATE_COUNT - D3DRS_TEXTUREFACTOR - 1) * sizeof(DWORD));
    put(stages, sizeof stages);
    // A texture matrix counts on a stage that transforms its coordinates (one
    // a frame set before and left, with the stage's transform switched off,
    // changes nothing).
    put(state_.transforms, 3 * sizeof(D3DMATRIX));
    // Stands in for a matrix that is not read, so the layout keeps its length. Stages past active
    // were cleared to 0, the value of D3DTTFF_DISABLE, and so fall under it too.
    static const D3DMATRIX kUnread{};
    for (DWORD st = 0; st < D3D_MAX_TEXTURE_STAGES; ++st) {
        const bool read = stages[st][D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE;
        put(read ? &state_.transforms[3 + st] : &kUnread, sizeof(D3DMATRIX));
    }
    put(&state_.material, sizeof state_.material);
    put(&state_.viewport, sizeof state_.viewport);
    put(&state_.vertexShader, sizeof state_.vertexShader);
    put(&state_.pixelShader, sizeof state_.pixelShader);
    put(&state_.streamStride, sizeof state_.streamStride);
    put(&state_.baseVertexIndex, sizeof state_.baseVertexIndex);
    // Shader slots are used again after a delete, so an old handle can name a new program. The
    // epoch goes up with each shader created and keeps the two apart.
    put(&shaderEpoch_, sizeof shaderEpoch_);
    if (!state_.lights.empty())
        put(state_.lights.data(), state_.lights.size() * sizeof(D3DLIGHT8));
    for (BOOL on : state_.lightEnabled)
        put(&on, sizeof on);
    // Shader constants count only while a created shader is set; otherwise loading them does not
    // change the picture.
    if (VertexShaderOf(state_.vertexShader))
        put(state_.vertexConstants, sizeof state_.vertexConstants);
    if (state_.pixelShader)
        put(state_.pixelConstants, sizeof state_.pixelConstants);
    // A texture counts by serial and generation, so rewriting its content shows here without
    // reading its texels. Stages past active count as empty.
    for (DWORD st = 0; st < D3D_MAX_TEXTURE_STAGES; ++st) {
        const auto* r = st < active ? dynamic_cast<const ResourceBase*>(state_.textures[st]) : nullptr;
        const uint32_t content[2] = {r ? r->serial : 0u, r ? r->generation : 0u};
        put(content, sizeof content);
    }
    // The bytes themselves are compared, not just digests. Many draws share one state, and this
    // spares them the digest; otherwise the new bytes become the measure by a swap without a copy.
    if (lastStateDigest_ && scratchState_ == lastState_)
        return lastStateDigest_;
    lastState_.swap(scratchState_);
    lastStateDigest_ = FrameDigestBytes(0x57a7e, lastState_.data(), lastState_.size()) | 1;
    return lastStateDigest_;
}

void DeviceBase::NoteClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (differs_ && holding_)
        return;
    // A clear reads the viewport and nothing else of the device state: the
    // state a frame starts from (what the frame before left, lights the scene
    // commits after its clear) does not make its clear another.
    uint64_t h = FrameDigestBytes(frameDigest_, &state_.viewport, sizeof state_.viewport);
    // The depth goes in by its bits, so that all five values form one plain array without gaps.
    const uint32_t args[5] = {count, flags, color, FloatBits(z), stencil};
    h = FrameDigestBytes(h, args, sizeof args);
    // Clear has already refused a count without rectangles, so rects can be read here.
    if (count)
        h = FrameDigestBytes(h, rects, count * sizeof(D3DRECT));
    frameDigest_ = h;
    NoteStep();
}

// Adds one draw to the frame's digest: the state it reads, its shape and its vertices and indices.
// Runs before DoDraw and also for held frames, which are not drawn at all.
void DeviceBase::NoteDraw(const DrawCall& d)
{
    if (differs_ && holding_)
        return;
    uint64_t h = FrameDigestMix(frameDigest_, StateDigest());
    // Packs two 32-bit values into each word, the first in the upper half, so neither can run into
    // the other.
    const uint64_t shape[3] = {uint64_t(d.type) << 32 | d.primitiveCount, uint64_t(d.elementCount) << 32 | d.fvf,
                               uint64_t(d.stride) << 32 | d.indexSize};
    h = FrameDigestBytes(h, shape, sizeof shape);
    // Draws from the caller's memory have no buffer object and so no generation to go by; they are
    // treated like dynamic buffers.
    const bool dynamicVertices = !d.vertexBuffer || (d.vertexBuffer->usage & D3DUSAGE_DYNAMIC);
    const bool dynamicIndices = d.indices && (!d.indexBuffer || (d.indexBuffer->usage & D3DUSAGE_DYNAMIC));
    // Cheap path: nothing of the buffers is read, as serial and generation together name their
    // content. Offsets count here, since another place in the same buffer is other data.
    if (!dynamicVertices && !dynamicIndices) {
        // A buffer that is written now and then counts by its content's name.
        const uint64_t where[5] = {uint64_t(d.firstVertex) << 32 | d.vertexCount, d.vertexOffset, d.indexOffset,
                                   uint64_t(d.vertexBuffer->serial) << 32 | d.vertexBuffer->generation,
                                   d.indexBuffer ? uint64_t(d.indexBuffer->serial) << 32 | d.indexBuffer->generation
                                                 : 0};
        h = FrameDigestBytes(h, where, sizeof where);
    } else {
        // Vertices the caller holds, and those of buffers rewritten every
        // frame (at whatever place), count by content: the vertices used
        // and the indices as they number them.
        h = FrameDigestMix(h, d.vertexCount);
        h = FrameDigestBytes(h, d.vertices + size_t(d.firstVertex) * d.stride, size_t(d.vertexCount) * d.stride);
        // Indices count relative to the first vertex. The same quad written at vertex 100 in one
        // frame and 200 in the next gives 0, 1, 2 and so on both times, so its place in a dynamic
        // buffer does not matter.
        for (UINT i = 0; d.indices && i < d.elementCount; ++i)
            h = FrameDigestMix(h, IndexAt(d.indices, d.indexSize, i) - d.firstVertex);
    }
    frameDigest_ = h;
    NoteStep();
}

HRESULT DeviceBase::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    Trace("GetBackBuffer(%u,%u)", index, type);
    // A BackBufferCount of 0 is treated as one buffer, so index 0 is valid either way. Each
    // successful call makes a new Surface object.
    if (!surface || index >= std::max(1u, params_.BackBufferCount) || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    *surface = new Surface(this);
    return D3D_OK;
}

void DeviceBase::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp)
{
    Trace("SetGammaRamp(%u)", flags);
    if (!ramp)
        return;
    // Stored before the back end is told, and without a result: a null ramp is simply ignored.
    state_.gamma = *ramp;
    DoSetGammaRamp();
}

void DeviceBase::GetGammaRamp(D3DGAMMARAMP* ramp)
{
    if (ramp)
        *ramp = state_.gamma;
}

HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture)
{
    Trace("CreateTexture(%u,%u,%u,0x%08x,%u,%u)", width, height, levels, usage, format, pool);
    // Sides run from 1 to 4096 and need not be powers of two here. The format must have a known
    // size, on which the Texture's row pitch depends, and must then be one the adapter reports for
    // textures.
    if (!texture || width == 0 || height == 0 || width > 4096 || height > 4096 || !IsTextureFormat(format) ||
        pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (d3d_->CheckDeviceFormat(adapter_, type_, params_.BackBufferFormat, 0, D3DRTYPE_TEXTURE, format) != D3D_OK)
        return D3DERR_INVALIDCALL;
    *texture = new Texture(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer)
{
    Trace("CreateVertexBuffer(%u,0x%08x,0x%08x,%u)", length, usage, fvf, pool);
    // With an FVF given, the buffer must hold at least one vertex of it; an fvf of 0 leaves the
    // layout open and skips that test.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM || (fvf && length < FvfStride(fvf)))
        return D3DERR_INVALIDCALL;
    auto* vb = new VertexBuffer(this, length, usage, pool);
    vb->fvf = fvf;
    *buffer = vb;
    return D3D_OK;
}

HRESULT DeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer)
{
    Trace("CreateIndexBuffer(%u,0x%08x,%u,%u)", length, usage, format, pool);
    // The format is limited to the two index sizes, which lets DrawIndexedPrimitive treat
    // everything but D3DFMT_INDEX32 as 2 bytes.
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    auto* ib = new IndexBuffer(this, length, usage, pool);
    ib->format = format;
    *buffer = ib;
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene fails. Draw works only between this and EndScene, and
// Present only outside.
HRESULT DeviceBase::BeginScene()
{
    Trace("BeginScene()");
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene()
{
    Trace("EndScene()");
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // With one rectangle the line ends with it: ",{x1,y1,x2,y2}".
    if (count == 1 && rects)
        Trace("Clear(%u,0x%08x,0x%08x,%g,%u,{%d,%d,%d,%d})", count, flags, color, z, stencil, rects->x1, rects->y1,
              rects->x2, rects->y2);
    else
        Trace("Clear(%u,0x%08x,0x%08x,%g,%u)", count, flags, color, z, stencil);
    // A count without rectangles is refused, and so are flags that name none of colour, depth and
    // stencil.
    if ((count && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    // On a lost device the call succeeds without doing anything; the program learns of the loss
    // from Present or TestCooperativeLevel. The clear is noted even when a held frame keeps it
    // from being drawn, as the comparison needs it.
    if (gLoss == DeviceLoss::None) {
        if (reuse_)
            NoteClear(count, rects, flags, color, z, stencil);
        if (!holding_)
            DoClear(count, rects, flags, color, z, stencil);
    }
    return D3D_OK;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* matrix)
{
    Trace("SetTransform(%u)", kind);
    int slot = TransformSlot(kind);
    if (slot < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    state_.transforms[slot] = *matrix;
    static constexpr uint32_t kGroup[3] = {kDirtyWorld, kDirtyView, kDirtyProjection};
    if (slot < 3)
        dirty_ |= kGroup[slot];
    // Texture matrices are tracked by stage: D3DTS_TEXTURE2 is slot 5 and sets bit 2.
    if (slot >= 3)
        dirtyStages_ |= 1u << (slot - 3);
    return D3D_OK;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE kind, D3DMATRIX* matrix)
{
    int slot = TransformSlot(kind);
    if (slot < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = state_.transforms[slot];
    return D3D_OK;
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT8* vp)
{
    if (!vp)
        return D3DERR_INVALIDCALL;
    Trace("SetViewport(%u,%u,%u,%u,%g,%g)", vp->X, vp->Y, vp->Width, vp->Height, vp->MinZ, vp->MaxZ);
    // The viewport must be non-empty and lie inside the back buffer. The sums are made in 64 bits,
    // as a large X plus Width could wrap around in 32 and pass.
    if (vp->Width == 0 || vp->Height == 0 || uint64_t(vp->X) + vp->Width > params_.BackBufferWidth ||
        uint64_t(vp->Y) + vp->Height > params_.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    state_.viewport = *vp;
    dirty_ |= kDirtyViewport;
    return D3D_OK;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT DeviceBase::SetMaterial(const D3DMATERIAL8* material)
{
    Trace("SetMaterial()");
    if (!material)
        return D3DERR_INVALIDCALL;
    state_.material = *material;
    dirty_ |= kDirtyMaterial;
    return D3D_OK;
}

HRESULT DeviceBase::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = state_.material;
    return D3D_OK;
}

// The light table grows to the highest index used, so this limit also bounds its memory and the
// bytes StateDigest goes through per draw.
static constexpr DWORD kMaxLightIndex = 1024;

HRESULT DeviceBase::SetLight(DWORD index, const D3DLIGHT8* light)
{
    Trace("SetLight(%u,%u)", index, light ? DWORD(light->Type) : 0u);
    if (!light || index >= kMaxLightIndex || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // lights and lightEnabled grow together and must keep the same length. Setting light 5 when
    // two exist gives six entries, of which 2 to 4 are default directional lights, switched off.
    if (index >= state_.lights.size()) {
        state_.lights.resize(index + 1, D3DLIGHT8{D3DLIGHT_DIRECTIONAL, {1, 1, 1, 0}, {}, {}, {}, {0, 0, 1},
                                                  0, 0, 0, 0, 0, 0, 0});
        state_.lightEnabled.resize(index + 1, FALSE);
    }
    state_.lights[index] = *light;
    dirty_ |= kDirtyLights;
    return D3D_OK;
}

HRESULT DeviceBase::GetLight(DWORD index, D3DLIGHT8* light)
{
    if (!light || index >= state_.lights.size())
        return D3DERR_INVALIDCALL;
    *light = state_.lights[index];
    return D3D_OK;
}

HRESULT DeviceBase::LightEnable(DWORD index, BOOL enable)
{
    Trace("LightEnable(%u,%d)", index, enable ? 1 : 0);
    if (index >= kMaxLightIndex)
        return D3DERR_INVALIDCALL;
    // This applies to switching off as well. It goes through SetLight, so the record gets a
    // SetLight line after the LightEnable one, and both tables are long enough afterwards.
    if (index >= state_.lights.size()) {
        // Enabling a light that was never set gives the default light.
        D3DLIGHT8 light{D3DLIGHT_DIRECTIONAL, {1, 1, 1, 0}, {}, {}, {}, {0, 0, 1}, 0, 0, 0, 0, 0, 0, 0};
        SetLight(index, &light);
    }
    // Any non-zero value becomes TRUE, so that equal settings give equal bytes in the state
    // digest.
    state_.lightEnabled[index] = enable ? TRUE : FALSE;
    dirty_ |= kDirtyLights;
    return D3D_OK;
}

HRESULT DeviceBase::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= state_.lights.size())
        return D3DERR_INVALIDCALL;
    *enable = state_.lightEnabled[index];
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Trace("SetRenderState(%u,%u)", state, value);
    if (state >= D3D_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    state_.renderState[state] = value;
    dirty_ |= kDirtyRender;
    // The texture factor is a render state that any stage may take as an argument, so all eight
    // stages count as changed.
    if (state == D3DRS_TEXTUREFACTOR)
        dirtyStages_ = 0xFF;
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= D3D_RENDERSTATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.renderState[state];
    return D3D_OK;
}

// Holds a reference to value in slot; setting the held object again changes
// no count.
template <class T>
static void Hold(T*& slot, T* value)
{
    if (value == slot)
        return;
    // The new object gets its reference before the old one is released, since that release may
    // destroy the old object and what it holds. Null is allowed and just empties the slot.
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (record_)  // the serial costs a type lookup: only for a recorded trace
        Trace("SetTexture(%u,#%u)", stage, SerialOf(texture));
    if (stage >= D3D_MAX_TEXTURE_STAGES)
        return D3DERR_INVALIDCALL;
    Hold(state_.textures[stage], texture);
    dirtyStages_ |= 1u << stage;
    return D3D_OK;
}

HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (stage >= D3D_MAX_TEXTURE_STAGES || !texture)
        return D3DERR_INVALIDCALL;
    *texture = state_.textures[stage];
    // The caller gets its own reference to release; an empty stage gives null and success.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    Trace("SetTextureStageState(%u,%u,%u)", stage, type, value);
    if (stage >= D3D_MAX_TEXTURE_STAGES || type >= D3D_STAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    state_.stageState[stage][type] = value;
    dirtyStages_ |= 1u << stage;
    return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= D3D_MAX_TEXTURE_STAGES || type >= D3D_STAGESTATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = state_.stageState[stage][type];
    return D3D_OK;
}

// Vertex shader handles are the slot shifted left by one with bit 0 set: slot 2 is handle 5. A
// code with bit 0 clear is an FVF and gives null, as does a slot that is deleted or does not
// exist.
DeviceShader* DeviceBase::VertexShaderOf(DWORD handle)
{
    if (!(handle & D3DFVF_RESERVED0))
        return nullptr;
    size_t slot = handle >> 1;
    return slot < vertexShaders_.size() && vertexShaders_[slot].used ? &vertexShaders_[slot] : nullptr;
}

// Pixel shader handles are the slot plus one, so that 0 can mean "no shader": handle 1 is slot 0.
DeviceShader* DeviceBase::PixelShaderOf(DWORD handle)
{
    if (handle == 0 || handle > pixelShaders_.size())
        return nullptr;
    return pixelShaders_[handle - 1].used ? &pixelShaders_[handle - 1] : nullptr;
}

namespace {

// A free slot of a shader table (reused after a delete).
size_t FreeSlot(std::vector<DeviceShader>& table)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].used)
            return i;
    // Growing the table can move its entries, so a DeviceShader pointer taken before a create must
    // not be used after it.
    table.emplace_back();
    return table.size() - 1;
}

}  // namespace

// Reads declaration and program into a local shader first; a slot is taken only when everything
// has passed, so a failed call changes no table. The tests stop at the first failure, and the
// trace carries the reader's message if there is one. A pixel program is refused.
HRESULT DeviceBase::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage)
{
    DeviceShader shader;
    std::string error;
    bool ok = handle && function && (usage & ~DWORD(D3DUSAGE_SOFTWAREPROCESSING)) == 0 &&
              ReadVertexDeclaration(declaration, kMaxDeclarationTokens, shader.declaration, error) &&
              ReadShaderTokens(function, kMaxShaderTokens, shader.program, error) && !shader.program.pixel;
    if (!ok) {
        Trace("CreateVertexShader() failed: %s", error.c_str());
        return D3DERR_INVALIDCALL;
    }
    size_t slot = FreeSlot(vertexShaders_);
    shader.used = true;
    // The new shader may get the handle of a deleted one; raising the epoch keeps frames using
    // either from digesting alike.
    ++shaderEpoch_;
    vertexShaders_[slot] = std::move(shader);
    *handle = DWORD(slot << 1) | D3DFVF_RESERVED0;
    Trace("CreateVertexShader(0x%08x)", *handle);
    return D3D_OK;
}

HRESULT DeviceBase::SetVertexShader(DWORD handle)
{
    Trace("SetVertexShader(0x%08x)", handle);
    // FVF codes, or handles of created shaders (bit 0 set).
    if ((handle & D3DFVF_RESERVED0) && !VertexShaderOf(handle))
        return D3DERR_INVALIDCALL;
    state_.vertexShader = handle;
    return D3D_OK;
}

HRESULT DeviceBase::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = state_.vertexShader;
    return D3D_OK;
}

HRESULT DeviceBase::DeleteVertexShader(DWORD handle)
{
    Trace("DeleteVertexShader(0x%08x)", handle);
    DeviceShader* shader = VertexShaderOf(handle);
    if (!shader)
        return D3DERR_INVALIDCALL;
    // The back end drops its object while the entry still describes it; only then is the slot
    // cleared for the next create.
    DeleteBackendShader(*shader, false);
    *shader = {};
    // If the shader was in use, the handle becomes 0. That is an FVF without a position, so Draw
    // refuses until another shader or FVF is set.
    if (state_.vertexShader == handle)
        state_.vertexShader = 0;
    return D3D_OK;
}

namespace {

// Copies whole registers of four floats, 16 bytes each, in either direction. The range test
// subtracts so that reg + count cannot wrap: with 96 registers, reg 90 takes a count of 6 but not
// 7.
HRESULT CopyConstants(float (*table)[4], DWORD size, DWORD reg, const void* data, DWORD count, bool set)
{
    if (!data || reg >= size || count > size - reg)
        return D3DERR_INVALIDCALL;
    if (set)
        std::memcpy(table[reg], data, size_t(count) * 16);
    else
        std::memcpy(const_cast<void*>(data), table[reg], size_t(count) * 16);
    return D3D_OK;
}

}  // namespace

HRESULT DeviceBase::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count)
{
    Trace("SetVertexShaderConstant(%u,%u)", reg, count);
    return CopyConstants(state_.vertexConstants, kVertexShaderConstants, reg, data, count, true);
}

HRESULT DeviceBase::GetVertexShaderConstant(DWORD reg, void* data, DWORD count)
{
    return CopyConstants(state_.vertexConstants, kVertexShaderConstants, reg, data, count, false);
}

// Works like CreateVertexShader but has no declaration, and takes only programs marked as pixel
// shaders. On failure neither the table nor *handle is changed.
HRESULT DeviceBase::CreatePixelShader(const DWORD* function, DWORD* handle)
{
    DeviceShader shader;
    std::string error;
    if (!handle || !ReadShaderTokens(function, kMaxShaderTokens, shader.program, error) || !shader.program.pixel) {
        Trace("CreatePixelShader() failed: %s", error.c_str());
        return D3DERR_INVALIDCALL;
    }
    size_t slot = FreeSlot(pixelShaders_);
    shader.used = true;
    ++shaderEpoch_;
    pixelShaders_[slot] = std::move(shader);
    *handle = DWORD(slot + 1);
    Trace("CreatePixelShader(%u)", *handle);
    return D3D_OK;
}

HRESULT DeviceBase::SetPixelShader(DWORD handle)
{
    Trace("SetPixelShader(%u)", handle);
    // 0 is accepted without a lookup and returns to the fixed texture stages.
    if (handle != 0 && !PixelShaderOf(handle))
        return D3DERR_INVALIDCALL;
    state_.pixelShader = handle;
    return D3D_OK;
}

HRESULT DeviceBase::GetPixelShader(DWORD* handle)
{
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = state_.pixelShader;
    return D3D_OK;
}

HRESULT DeviceBase::DeletePixelShader(DWORD handle)
{
    Trace("DeletePixelShader(%u)", handle);
    DeviceShader* shader = PixelShaderOf(handle);
    if (!shader)
        return D3DERR_INVALIDCALL;
    DeleteBackendShader(*shader, true);
    *shader = {};
    // Deleting the shader in use falls back to 0, so later draws use the fixed texture stages.
    if (state_.pixelShader == handle)
        state_.pixelShader = 0;
    return D3D_OK;
}

HRESULT DeviceBase::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count)
{
    Trace("SetPixelShaderConstant(%u,%u)", reg, count);
    return CopyConstants(state_.pixelConstants, kPixelShaderConstants, reg, data, count, true);
}

HRESULT DeviceBase::GetPixelShaderConstant(DWORD reg, void* data, DWORD count)
{
    return CopyConstants(state_.pixelConstants, kPixelShaderConstants, reg, data, count, false);
}

HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    if (record_)
        Trace("SetStreamSource(%u,#%u,%u)", stream, SerialOf(buffer), stride);
    // Only stream 0 exists. A null buffer is accepted here and refused at the draw, as is a stride
    // of 0.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    Hold(state_.stream, buffer);
    state_.streamStride = stride;
    return D3D_OK;
}

HRESULT DeviceBase::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride)
{
    if (stream != 0 || !buffer || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = state_.stream;
    if (*buffer)
        (*buffer)->AddRef();
    *stride = state_.streamStride;
    return D3D_OK;
}

HRESULT DeviceBase::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    if (record_)
        Trace("SetIndices(#%u,%u)", SerialOf(buffer), baseVertexIndex);
    Hold(state_.indices, buffer);
    // Kept as a number of vertices; DrawIndexedPrimitive turns it into a byte offset with the
    // stride set at that time.
    state_.baseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

HRESULT DeviceBase::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex)
{
    if (!buffer || !baseVertexIndex)
        return D3DERR_INVALIDCALL;
    *buffer = state_.indices;
    if (*buffer)
        (*buffer)->AddRef();
    *baseVertexIndex = state_.baseVertexIndex;
    return D3D_OK;
}

// Unbinds the vertex stream and, if asked, the indices, giving back their references. UP draws use
// it as well as Reset, so after a UP draw the program must set its stream again.
void DeviceBase::ClearSources(bool indices)
{
    if (state_.stream)
        state_.stream->Release();
    state_.stream = nullptr;
    state_.streamStride = 0;
    if (indices && state_.indices) {
        state_.indices->Release();
        state_.indices = nullptr;
        state_.baseVertexIndex = 0;
    }
}

// Checks that apply to every draw; a lost device draws nothing but succeeds.
HRESULT DeviceBase::Draw(const DrawCall& draw)
{
    // A created shader brings its own vertex declaration, so only an FVF is checked for a
    // position.
    const bool shader = VertexShaderOf(state_.vertexShader) != nullptr;
    if (!inScene_ || draw.elementCount == 0 || draw.stride == 0 ||
        (!shader && (state_.vertexShader & D3DFVF_POSITION_MASK) == 0))
        return D3DERR_INVALIDCALL;
    if (gLoss == DeviceLoss::None) {
        // Noted before the decision to draw, as a held frame must still be compared. holding_ does
        // not change in mid-frame; Present settles it.
        if (reuse_)
            NoteDraw(draw);
        if (!holding_)
            DoDraw(draw);
    }
    return D3D_OK;
}

// Copies the bytes out because the index pointer may have any alignment. A size other than 2 is
// read as 4 bytes.
uint32_t IndexAt(const uint8_t* indices, UINT indexSize, UINT i)
{
    uint32_t index;
    if (indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, indices + size_t(i) * 2, 2);
        index = v;
    } else {
        std::memcpy(&index, indices + size_t(i) * 4, 4);
    }
    return index;
}

// Every index must lie in the range the caller named.
static bool IndicesInRange(const uint8_t* indices, UINT indexSize, UINT count, UINT minIndex, UINT numVertices)
{
    for (UINT i = 0; i < count; ++i) {
        uint32_t index = IndexAt(indices, indexSize, i);
        // The lower bound is tested first, so the subtraction cannot wrap, and minIndex +
        // numVertices, which could, is not formed. With minIndex 10 and 5 vertices, 10 to 14 pass.
        if (index < minIndex || index - minIndex >= numVertices)
            return false;
    }
    return true;
}

// These casts are unchecked: a buffer set on the device must be one that this code's own create
// methods made.
static VertexBuffer* AsVertexBuffer(IDirect3DVertexBuffer8* b) { return static_cast<VertexBuffer*>(b); }
static IndexBuffer* AsIndexBuffer(IDirect3DIndexBuffer8* b) { return static_cast<IndexBuffer*>(b); }

HRESULT DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    Trace("DrawPrimitive(%u,%u,%u)", type, startVertex, primitiveCount);
    VertexBuffer* vb = AsVertexBuffer(state_.stream);
    UINT count = ElementCount(type, primitiveCount);
    // The sum is made in 64 bits so that a huge startVertex cannot wrap. From vertex 10, a strip
    // of 2 triangles reads 4 vertices and at a stride of 32 needs 14 * 32 = 448 bytes.
    if (!vb || vb->locked || state_.streamStride == 0 ||
        (uint64_t(startVertex) + count) * state_.streamStride > vb->bytes.size())
        return D3DERR_INVALIDCALL;
    return Draw({type, primitiveCount, count, state_.vertexShader, state_.streamStride, vb->bytes.data(), vb, 0,
                 startVertex, count, nullptr, nullptr, 0, 0});
}

// Checks the indexed draw completely before passing it on: both buffers unlocked, the index bytes
// and the named vertex range inside them, and the indices inside that range.
HRESULT DeviceBase::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount)
{
    Trace("DrawIndexedPrimitive(%u,%u,%u,%u,%u)", type, minIndex, numVertices, startIndex, primitiveCount);
    VertexBuffer* vb = AsVertexBuffer(state_.stream);
    IndexBuffer* ib = AsIndexBuffer(state_.indices);
    UINT count = ElementCount(type, primitiveCount);
    if (!vb || !ib || vb->locked || ib->locked || state_.streamStride == 0)
        return D3DERR_INVALIDCALL;
    UINT indexSize = ib->format == D3DFMT_INDEX32 ? 4 : 2;
    // Indices count from the base vertex, so the vertex data handed to Draw starts there: base 100
    // at a stride of 32 is byte 3200. minIndex is relative to it.
    size_t vertexOffset = size_t(state_.baseVertexIndex) * state_.streamStride;
    if ((uint64_t(startIndex) + count) * indexSize > ib->bytes.size() ||
        vertexOffset + (uint64_t(minIndex) + numVertices) * state_.streamStride > vb->bytes.size())
        return D3DERR_INVALIDCALL;
    const uint8_t* indices = ib->bytes.data() + size_t(startIndex) * indexSize;
    // Scans the whole buffer once after a change and keeps its lowest and highest index. A buffer
    // drawn many times then needs two comparisons a draw instead of a walk over its indices.
    // LockBytes clears the mark.
    if (!ib->indexRangeKnown) {
        const UINT all = UINT(ib->bytes.size() / indexSize);
        uint32_t lowest = ~0u, highest = 0;
        for (UINT i = 0; i < all; ++i) {
            const uint32_t index = IndexAt(ib->bytes.data(), indexSize, i);
            lowest = std::min(lowest, index);
            highest = std::max(highest, index);
        }
        ib->lowestIndex = lowest, ib->highestIndex = highest;
        ib->indexRangeKnown = true;
    }
    // When every index of the buffer lies in the named range, so do the
    // draw's; otherwise its own indices are checked.
    const bool wholeBufferInRange = ib->lowestIndex >= minIndex && ib->highestIndex - minIndex < numVertices;
    // The cached range can only confirm. If another part of the buffer reaches outside the named
    // range, this draw may still be valid, so its own indices decide.
    if (!wholeBufferInRange && !IndicesInRange(indices, indexSize, count, minIndex, numVertices))
        return D3DERR_INVALIDCALL;
    return Draw({type, primitiveCount, count, state_.vertexShader, state_.streamStride,
                 vb->bytes.data() + vertexOffset, vb, vertexOffset, minIndex, numVertices, indices, ib,
                 size_t(startIndex) * indexSize, indexSize});
}

// Draws from the caller's memory, with no buffer objects in the DrawCall. NoteDraw therefore
// digests the vertices themselves.
HRESULT DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    Trace("DrawPrimitiveUP(%u,%u,%u)", type, primitiveCount, stride);
    if (!vertices)
        return D3DERR_INVALIDCALL;
    UINT count = ElementCount(type, primitiveCount);
    // Like Direct3D, a UP draw leaves no stream source set.
    ClearSources(false);
    return Draw({type, primitiveCount, count, state_.vertexShader, stride, static_cast<const uint8_t*>(vertices),
                 nullptr, 0, 0, count, nullptr, nullptr, 0, 0});
}

HRESULT DeviceBase::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride)
{
    Trace("DrawIndexedPrimitiveUP(%u,%u,%u,%u,%u,%u)", type, minIndex, numVertices, primitiveCount, indexFormat,
          stride);
    if (!vertices || !indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    UINT count = ElementCount(type, primitiveCount);
    UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // Checked before ClearSources, so a draw refused for its indices leaves the bound buffers in
    // place. The vertex memory has no known length; numVertices is taken on the caller's word.
    if (!IndicesInRange(static_cast<const uint8_t*>(indices), indexSize, count, minIndex, numVertices))
        return D3DERR_INVALIDCALL;
    ClearSources(true);
    return Draw({type, primitiveCount, count, state_.vertexShader, stride, static_cast<const uint8_t*>(vertices),
                 nullptr, 0, minIndex, numVertices, static_cast<const uint8_t*>(indices), nullptr, 0, indexSize});
}

}  // namespace platform::d3d

// Fills a whole table of D3D_RENDERSTATE_COUNT entries, which rs must have room for. The device
// uses it when created and when reset.
void D3DDefaultRenderStates(DWORD* rs, bool depthBuffer)
{
    using platform::d3d::FloatBits;
    // Zero first: the states not named below, such as alpha blending and fog, thereby start
    // switched off.
    std::fill(rs, rs + D3D_RENDERSTATE_COUNT, 0u);
    // The depth test starts on only if the device was asked for an automatic depth buffer.
    rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // These states are floats held in DWORDs; a plain 1 here would be read as a tiny number
    // instead of 1.0.
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    // One bit for each of red, green, blue and alpha, so all four are written.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = 1;
    rs[D3DRS_NORMALORDER] = 1;
}
