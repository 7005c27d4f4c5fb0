// The d3d layer on its null back end: device creation and adapter checks,
// state and the call record, resources in memory, draw checks, the lost
// device, frame reuse, and the D3DX helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

namespace {

using namespace platform::d3d;

// Window procedure of the fixture's window class. It hands each message straight to DefWindowProc,
// so the window adds no behaviour of its own to the device tests.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Fixture that owns a window, the Direct3D interface and at most one device. A test calls Create
// when it wants the usual device, or fills device_ itself. TearDown releases whatever device_
// still holds, so a test that releases the device early must also set the pointer to null.
class D3DNullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window layer, the adapter settings, the simulated loss and the back end are global,
        // so each is put into a known state before the first object is made. The back end is
        // chosen before Direct3DCreate8 because that call makes the interface the test works with.
        platform::win::SetHeadless(true);
        platform::win::ResetForTests();
        ResetNullAdapter();
        SimulateDeviceLoss(DeviceLoss::None);
        SelectBackend(Backend::Null);
        WNDCLASS wc{0, Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "D3DTest"};
        RegisterClass(&wc);
        // The size given here is what AdapterModesFormatsAndCreation later expects as the back
        // buffer size, since its parameters name none.
        hwnd_ = CreateWindowEx(0, "D3DTest", "", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation, the device before the interface that made it.
        // Only then are the back end and the window layer switched back.
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        SimulateDeviceLoss(DeviceLoss::None);
        SelectBackend(Backend::Default);
        platform::win::ResetForTests();
    }

    // Parameters for a windowed device with one back buffer and a 16-bit depth buffer. The value
    // initialisation leaves BackBufferWidth and BackBufferHeight at zero, which asks CreateDevice
    // to take the client size of the window and write it back into the structure.
    D3DPRESENT_PARAMETERS Windowed(DWORD flags = 0)
    {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = hwnd_;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        p.Flags = flags;
        return p;
    }

    // Makes the standard device and fetches its call record. A failed ASSERT here leaves this
    // helper only, not the test that called it. A test that makes a second device must call this
    // again, because record_ belongs to the device it was fetched for.
    void Create(DWORD flags = 0)
    {
        D3DPRESENT_PARAMETERS p = Windowed(flags);
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_),
                  D3D_OK);
        record_ = GetNullRecord(device_);
        ASSERT_NE(record_, nullptr);
        // Drops whatever creation itself recorded, so that counts and draw indices in a test start
        // from zero.
        record_->Clear();
    }

    HWND hwnd_;
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    NullRecord* record_ = nullptr;
};

TEST_F(D3DNullTest, AdapterModesFormatsAndCreation)
{
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
    UINT modes = d3d_->GetAdapterModeCount(0);
    ASSERT_GT(modes, 0u);
    D3DDISPLAYMODE mode;
    // Modes are numbered from 0, so an index equal to the count is the first one out of range and
    // modes - 1 is the last good one.
    EXPECT_EQ(d3d_->EnumAdapterModes(0, modes, &mode), D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d_->EnumAdapterModes(0, modes - 1, &mode), D3D_OK);

    struct FormatCase {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT result;
    };
    // Each row pairs a question with its answer on an X8R8G8B8 display. D16 passes as a depth
    // surface while R5G6B5 is refused for that usage, so the answer depends on the usage as well
    // as the format.
    const FormatCase formats[] = {{0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
                                  {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
                                  {0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, D3DERR_NOTAVAILABLE},
                                  {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
                                  {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE}};
    for (const FormatCase& f : formats)
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, f.usage, f.type, f.format), f.result)
            << f.format;
    // The two calls differ only in the last argument, which says whether the device is windowed.
    // The 16-bit format is accepted full screen, where the display mode can change, and refused in
    // a window.
    EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE);

    // Windowed: the back buffer takes the client size.
    D3DPRESENT_PARAMETERS p = Windowed();
    // CreateDevice writes the chosen size into p, so p is checked after the call and the viewport
    // is then compared with the same width.
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 640u);
    EXPECT_EQ(p.BackBufferHeight, 480u);
    D3DVIEWPORT8 vp;
    device_->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 640u);
    device_->Release();
    device_ = nullptr;

    // Full screen needs a listed mode.
    p = Windowed();
    // The same parameters with a size of their own: 1000x700 is not among the listed modes and is
    // refused, while 800x600 is accepted. Nothing else changes between the two calls.
    p.Windowed = FALSE;
    p.BackBufferWidth = 1000;
    p.BackBufferHeight = 700;
    // A local pointer that starts as null, so the check after the refused call shows that no
    // device was handed out. The later successful device is released here, as TearDown does not
    // know of it.
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    device->Release();
}

TEST_F(D3DNullTest, ConfiguredAdapterIsReported)
{
    // NullAdapterConfig gives access to the shared settings, so these assignments reach beyond
    // this test. The ResetNullAdapter call in SetUp keeps them out of the next one.
    NullAdapterConfig().desktop.Format = D3DFMT_P8;
    NullAdapterConfig().caps.MaxSimultaneousTextures = 2;
    // A second interface is created after the settings are changed, and the questions below go to
    // it instead of to d3d_. It is released at the end of the test.
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DDISPLAYMODE mode;
    d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Format, D3DFMT_P8);
    D3DCAPS8 caps;
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 2u);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_P8, D3DFMT_P8, TRUE), D3DERR_NOTAVAILABLE);
    // Windowed asks for an X8R8G8B8 back buffer while the desktop is now palettised, so creation
    // has to fail. No device comes out and there is nothing to release.
    D3DPRESENT_PARAMETERS p = Windowed();
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_INVALIDCALL);
    d3d->Release();
}

TEST_F(D3DNullTest, NewDeviceHasTheDocumentedDefaults)
{
    Create();
    struct RenderCase {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // Float states travel as the bits of the float inside a DWORD, so the fog end of 1.0f is
    // compared as 0x3F800000 and not as the integer 1.
    const RenderCase states[] = {{D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_CULLMODE, D3DCULL_CCW},
                                 {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                 {D3DRS_LIGHTING, TRUE},               {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
                                 {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},     {D3DRS_COLORWRITEENABLE, 0xF},
                                 {D3DRS_FOGEND, 0x3F800000},           {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}};
    for (const RenderCase& c : states) {
        DWORD v = 0;
        ASSERT_EQ(device_->GetRenderState(c.state, &v), D3D_OK);
        EXPECT_EQ(v, c.value) << c.state;
    }
    DWORD v;
    // By default stage 0 modulates and stage 1 is disabled, which ends the chain after the first
    // texture. Each stage takes the coordinate set with its own number, hence 3 for stage 3.
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    device_->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 3u);
    D3DXMATRIX m, identity;
    device_->GetTransform(D3DTS_TEXTURE1, &m);
    EXPECT_EQ(m, *D3DXMatrixIdentity(&identity));
    // D3DTS_WORLDMATRIX(0) is the same as D3DTS_WORLD. The next matrix, which is used for vertex
    // blending, is refused.
    EXPECT_EQ(device_->GetTransform(D3DTS_WORLDMATRIX(1), &m), D3DERR_INVALIDCALL);
}

TEST_F(D3DNullTest, RecordsEveryCallAndKeepsTheState)
{
    Create();
    EXPECT_EQ(device_->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    EXPECT_EQ(device_->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);  // the device does not filter
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    // Texture stages run from 0 to 7, so 8 is the first invalid one.
    EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3DERR_INVALIDCALL);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    device_->SetTransform(D3DTS_WORLD, &world);
    // The members are filled in declaration order: type, diffuse, specular, ambient, position,
    // then direction. The light shines along -y, and the remaining range, attenuation and cone
    // values are zero.
    D3DLIGHT8 light{D3DLIGHT_DIRECTIONAL, {1, 0.5f, 0, 1}, {}, {}, {}, {0, -1, 0}, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(device_->SetLight(5, &light), D3D_OK);
    device_->LightEnable(5, TRUE);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);

    // Count matches on the method name, Contains on the whole text of a call. Both identical
    // SetRenderState calls are counted, so the record also shows redundant calls.
    EXPECT_EQ(record_->Count("SetRenderState"), 2u);
    // States appear under their numeric values: D3DRS_ZENABLE is 7, D3DTSS_COLOROP is 1,
    // D3DTOP_SELECTARG2 is 3 and D3DTS_WORLD is 256. A transform is recorded without its matrix,
    // so the matrix has to be checked through GetTransform.
    EXPECT_TRUE(record_->Contains("SetRenderState(7,0)"));
    EXPECT_TRUE(record_->Contains("SetTextureStageState(0,1,3)"));
    EXPECT_TRUE(record_->Contains("SetTransform(256)"));
    EXPECT_TRUE(record_->Contains("LightEnable(5,1)"));
    // Flags and colours are written as eight hex digits. D3DCLEAR_TARGET (1) and D3DCLEAR_ZBUFFER
    // (2) combine to 0x00000003.
    EXPECT_TRUE(record_->Contains("Clear(0,0x00000003,0xff000000,1,0)"));

    DWORD v;
    device_->GetRenderState(D3DRS_ZENABLE, &v);
    EXPECT_EQ(v, 0u);
    D3DXMATRIX back;
    device_->GetTransform(D3DTS_WORLD, &back);
    EXPECT_EQ(back, world);
    D3DLIGHT8 got;
    ASSERT_EQ(device_->GetLight(5, &got), D3D_OK);
    // A byte comparison is valid here because the structure consists of four-byte members and has
    // no padding.
    EXPECT_EQ(std::memcmp(&got, &light, sizeof light), 0);
    BOOL on = FALSE;
    device_->GetLightEnable(5, &on);
    EXPECT_TRUE(on);
    // Light 6 was not set by anyone, and reading it fails instead of returning a default light.
    EXPECT_EQ(device_->GetLight(6, &got), D3DERR_INVALIDCALL);
}

TEST_F(D3DNullTest, TexturesKeepTheirLevelsInMemory)
{
    Create();
    IDirect3DTexture8* tex = nullptr;
    // A level count of 0 asks for the full chain. Each level halves both sides but not below 1:
    // 64x32, 32x16, 16x8, 8x4, 4x2, 2x1, 1x1, which makes seven, with level 6 the last.
    ASSERT_EQ(device_->CreateTexture(64, 32, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 7u);  // 64x32 down to 1x1
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(6, &desc);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(1, &lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(lr.Pitch, 64);  // 32 pixels x 2 bytes
    // Marks texel 5 of the first row of level 1, which the surface lock below has to find again.
    static_cast<uint16_t*>(lr.pBits)[5] = 0xF00F;
    EXPECT_EQ(tex->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    tex->UnlockRect(1);
    // The surface of the level shares the memory; a rectangle lock starts inside it.
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(1, &surface), D3D_OK);
    // The rectangle starts at x = 5, so pBits must point 10 bytes into the row, at the marked
    // texel. Reading it at index 0 checks both the offset and the shared memory.
    RECT r{5, 0, 8, 1};
    ASSERT_EQ(surface->LockRect(&lr, &r, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint16_t*>(lr.pBits), 0xF00F);
    surface->UnlockRect();
    // Level 1 is 32 texels wide, so a right edge of 33 is one too far.
    RECT outside{0, 0, 33, 1};
    EXPECT_EQ(surface->LockRect(&lr, &outside, 0), D3DERR_INVALIDCALL);
    surface->Release();

    IDirect3DTexture8* dxt = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt), D3D_OK);
    ASSERT_EQ(dxt->LockRect(0, &lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(lr.Pitch, 32);  // four 8-byte blocks per row of blocks
    dxt->UnlockRect(0);
    // The refused call is given the address of dxt while it still points to the live texture. The
    // Release that follows relies on a failed creation leaving that pointer as it was.
    EXPECT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &dxt), D3DERR_INVALIDCALL);
    dxt->Release();

    device_->SetTexture(0, tex);
    // Release returns the references that remain. The test's own is given up, and the one left is
    // that of the device, which keeps tex usable for the checks below.
    EXPECT_EQ(tex->Release(), 1u);  // the device holds the bound texture
    IDirect3DBaseTexture8* bound = nullptr;
    // GetTexture adds a reference of its own, so the returned pointer needs a Release even though
    // it equals tex.
    device_->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex);
    bound->Release();
    EXPECT_TRUE(record_->Contains("SetTexture(0,#" + std::to_string(ResourceSerial(tex)) + ")"));
    // Unbinding gives up the last reference, so tex must not be used after this line.
    device_->SetTexture(0, nullptr);
}

TEST_F(D3DNullTest, BufferLocksCheckTheirRangeAndAreRecorded)
{
    Create();
    IDirect3DVertexBuffer8* vb = nullptr;
    // The buffer is 81 * 44 = 3564 bytes long, so its last byte is at 3563. The range checks below
    // work at exactly that edge.
    ASSERT_EQ(device_->CreateVertexBuffer(81 * 44, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x292, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc;
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.FVF, 0x292u);
    EXPECT_EQ(desc.Size, 81u * 44);
    BYTE* data = nullptr;
    // An offset and size of 0 lock the whole buffer, which is why the last byte may be written
    // through this pointer.
    ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
    data[81 * 44 - 1] = 0x5A;
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    vb->Unlock();
    // A second Unlock has no lock to end and is refused.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    // Offset 3560 plus 8 bytes ends at 3568, four past the end. The next lock takes 4 bytes from
    // the same offset, ends exactly at 3564 and is allowed, and its data[3] is the byte marked
    // above.
    EXPECT_EQ(vb->Lock(81 * 44 - 4, 8, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(81 * 44 - 4, 4, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(data[3], 0x5A);
    vb->Unlock();
    std::string serial = std::to_string(ResourceSerial(vb));
    // D3DLOCK_DISCARD (0x2000) and D3DLOCK_NOSYSLOCK (0x800) combine to 0x2800.
    EXPECT_TRUE(record_->Contains("Lock(VB#" + serial + ",0,0,0x00002800)"));
    // Three calls were made and one of them failed, so a refused Unlock is recorded like a
    // successful one.
    EXPECT_EQ(record_->Count("Unlock"), 3u);
    vb->Release();
}

// The members follow the order that the vertex format below prescribes: position, diffuse,
// specular, one pair of texture coordinates. That makes 12 + 4 + 4 + 8 = 28 bytes, and sizeof is
// passed as the stride, so a member added here must also appear in the format.
struct LVertex {
    float x, y, z;
    D3DCOLOR diffuse, specular;
    float u, v;
};
// The flags add up to 2 + 64 + 128 + 256 = 450, the number the draw test expects in the record.
constexpr DWORD kLVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

TEST_F(D3DNullTest, DrawsAreCheckedAndRecordedWithTheirVertices)
{
    Create();
    LVertex line[2] = {{0, 0, 0, 0xFFFF7F00, 0xFF000000, 0, 0}, {80, 0, 0, 0xFFFF7F00, 0xFF000000, 0, 0}};
    device_->SetVertexShader(kLVertexFvf);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(LVertex)), D3DERR_INVALIDCALL);  // no scene
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(LVertex)), D3D_OK);
    // Two draws were called but one is listed: the draw refused outside a scene leaves nothing in
    // draws.
    ASSERT_EQ(record_->draws.size(), 1u);
    // This refers to an element of a vector that later draws append to, so it may be used only
    // until the next draw.
    const NullDraw& d = record_->draws[0];
    EXPECT_EQ(d.fvf, 450u);
    EXPECT_TRUE(d.userPointer);
    // The copied vertices are kept as bytes, so the size is 2 * 28 = 56 and not 2.
    ASSERT_EQ(d.vertices.size(), sizeof line);
    EXPECT_EQ(std::memcmp(d.vertices.data(), line, sizeof line), 0);

    // Buffers: the draw reads within them and every index within the named range.
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    // Room for four vertices and six 16-bit indices. The vertices are not written, because the
    // draws below are judged by their ranges and by the index values.
    device_->CreateVertexBuffer(4 * sizeof(LVertex), D3DUSAGE_WRITEONLY, kLVertexFvf, D3DPOOL_MANAGED, &vb);
    device_->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    BYTE* p;
    ib->Lock(0, 0, &p, 0);
    // Two triangles, 0 1 2 and 2 1 3. Index 3 occurs only in the second one, which the range
    // checks below make use of.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    device_->SetStreamSource(0, vb, sizeof(LVertex));
    device_->SetIndices(ib, 0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // A strip of two triangles reads four vertices. From vertex 1 that would be 1 to 4, and the
    // buffer ends at 3.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // past the end
    // The numbers are the lowest index, the count of vertices in the range, the first index to
    // read and the count of triangles. Here the range covers vertices 0 to 3 and all six indices
    // are read.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 2), D3DERR_INVALIDCALL);  // index 3
    // Two triangles need six indices, and starting at index 1 that would take seven out of a
    // buffer of six.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 1, 2), D3DERR_INVALIDCALL);  // 7 indices
    // The three are the user pointer draw, the strip and the indexed list. The refused draws in
    // between added none, so the indexed draw is at position 2.
    ASSERT_EQ(record_->draws.size(), 3u);
    EXPECT_EQ(record_->draws[2].indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_FALSE(record_->draws[2].userPointer);
    // Part of a buffer whose other indices lie outside the named range still
    // draws; a buffer written again is checked against its new indices.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
    // Replaces the second index, two bytes into the buffer, so that it reads 0 5 2 2 1 3. The draw
    // of both triangles then fails, while the one starting at index 3 reads 2 1 3 and still
    // succeeds.
    const uint16_t far = 5;
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p + 2, &far, 2);
    ib->Unlock();
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);  // index 5
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 1), D3D_OK);
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();

    // A UP draw leaves no stream source.
    device_->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 2, 1, indices, D3DFMT_INDEX16, line, sizeof(LVertex));
    // Both variables start with values other than the expected ones, so the checks can pass only
    // if GetStreamSource writes them. The pointer is a plain copy of vb and holds no reference.
    IDirect3DVertexBuffer8* stream = vb;
    UINT stride = 1;
    device_->GetStreamSource(0, &stream, &stride);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stride, 0u);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(record_->presents, 1u);
    vb->Release();
    ib->Release();
}

TEST_F(D3DNullTest, LostDeviceSwitchDrivesTheRecoveryPath)
{
    Create();
    IDirect3DVertexBuffer8* dynamic = nullptr;
    // A buffer in D3DPOOL_DEFAULT does not survive a reset. It is created here to block the first
    // Reset below.
    device_->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &dynamic);
    // A value other than the default, so that a state kept across the reset would show at the end.
    device_->SetRenderState(D3DRS_AMBIENT, 0x00404040);
    D3DPRESENT_PARAMETERS p = Windowed();
    p.BackBufferWidth = 640;
    p.BackBufferHeight = 480;

    SimulateDeviceLoss(DeviceLoss::Lost);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While the device is still lost a reset is refused whatever the parameters. It becomes
    // possible in the NotReset state.
    EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
    device_->BeginScene();  // drawing while lost succeeds and draws nothing
    LVertex v[3]{};
    device_->SetVertexShader(kLVertexFvf);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(LVertex)), D3D_OK);
    device_->EndScene();
    // The draw above answered D3D_OK, so success alone does not mean anything was drawn while the
    // device is lost.
    EXPECT_TRUE(record_->draws.empty());

    SimulateDeviceLoss(DeviceLoss::NotReset);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);  // a D3DPOOL_DEFAULT buffer is alive
    dynamic->Release();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    // The successful Reset ended the simulated loss by itself, without another call to
    // SimulateDeviceLoss.
    EXPECT_EQ(SimulatedDeviceLoss(), DeviceLoss::None);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    DWORD ambient = 1;
    device_->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0u);  // a reset device has its defaults again
}

TEST_F(D3DNullTest, LockableBackBufferReturnsTheClearedPixels)
{
    Create();
    IDirect3DSurface8* bb = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);  // not lockable
    // The surface is released before its device, and device_ is cleared so that Create can fill it
    // with the lockable one.
    bb->Release();
    device_->Release();
    device_ = nullptr;

    Create(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    // Origin 10,20 and size 30x40, so the viewport covers x from 10 to 39 and y from 20 to 59. The
    // pixels read below are its first and last corners and their neighbours just outside.
    D3DVIEWPORT8 vp{10, 20, 30, 40, 0, 1};
    ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);  // clears the viewport only
    ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The pitch counts bytes and a pixel has four, so the row offset is divided by 4 before x is
    // added. The lambda refers to lr and is valid only while the surface is locked.
    auto pixel = [&](int x, int y) { return static_cast<const uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x]; };
    EXPECT_EQ(pixel(10, 20), 0xFF336699u);
    EXPECT_EQ(pixel(39, 59), 0xFF336699u);
    EXPECT_EQ(pixel(9, 20), 0u);
    EXPECT_EQ(pixel(40, 59), 0u);
    bb->UnlockRect();
    bb->Release();
}

// Vertex with a ready screen position: with rhw present it bypasses the world, view and projection
// transforms. Its 20 bytes match kReuseFvf and are the stride of the draws.
struct ReuseVertex {
    float x, y, z, rhw;
    DWORD colour;
};
constexpr DWORD kReuseFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr D3DMATRIX kIdentityMatrix = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Frame reuse: frames that match the one on screen are compared, not drawn;
// a frame that differs is reported not shown and drawn when the caller draws
// it again. What counts as the same frame: the same clears and draws from the
// same state, with vertices and resource contents alike (a dynamic buffer's
// vertices wherever they lie in it).
class FrameReuseTest : public D3DNullTest {
public:  // the cases below change the fixture from lambdas
    // Reuse is switched on last, after the resources exist and the texture is filled. The back
    // buffer is made lockable for BackBufferReadsAndSwitchingOff, and the ring has room for 64
    // vertices, or 16 slots of four.
    void SetUp() override
    {
        D3DNullTest::SetUp();
        Create(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
        ASSERT_EQ(device_->CreateVertexBuffer(64 * sizeof(ReuseVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                              kReuseFvf, D3DPOOL_DEFAULT, &ring_),
                  D3D_OK);
        ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_), D3D_OK);
        FillTexture(0xFF808080u);
        SetFrameReuse(device_, true);
    }
    // The resources must go before the base class releases the device.
    void TearDown() override
    {
        if (texture_)
            texture_->Release();
        if (ring_)
            ring_->Release();
        D3DNullTest::TearDown();
    }
    // ShiftTexture0 and the lambdas in the case table are not members of the fixture, so they
    // reach the protected device_ through this.
    IDirect3DDevice8* Device() const { return device_; }

    // Gives all 16 texels one value. Rows are found through the pitch, since it may be larger than
    // the 16 bytes a row needs.
    void FillTexture(uint32_t texel)
    {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(texture_->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &texel, 4);
        texture_->UnlockRect(0);
    }

    // A frame as the game makes one: a clear, then a textured quad of the
    // given colour from the caller's memory and, when ringSlot >= 0, the same
    // quad appended to the dynamic buffer at that slot of four vertices.
    // Answers whether the frame's draws reached the back end and whether the
    // device reported it not shown.
    struct FrameOutcome {
        // drawn comes from the growth of the record, notShown from FrameNotShown. Both false means
        // the frame matched the picture on screen and was held back.
        bool drawn, notShown;
    };
    FrameOutcome Frame(DWORD colour, int ringSlot = -1, float left = 0)
    {
        // Draws that are only compared do not reach the record, so comparing its size before and
        // after the frame tells whether the back end saw them.
        const size_t drawsBefore = record_->draws.size();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        device_->SetVertexShader(kReuseFvf);
        device_->SetTexture(0, texture_);
        ReuseVertex quad[4] = {{left, 0, 0, 1, colour}, {left + 16, 0, 0, 1, colour}, {left, 16, 0, 1, colour},
                               {left + 16, 16, 0, 1, colour}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ReuseVertex));
        if (ringSlot >= 0) {
            BYTE* data = nullptr;
            // A slot is four vertices or 80 bytes, so slot 5 starts at byte 400 and is drawn from
            // vertex 20.
            const UINT offset = UINT(ringSlot) * sizeof quad;
            EXPECT_EQ(ring_->Lock(offset, sizeof quad, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
            std::memcpy(data, quad, sizeof quad);
            ring_->Unlock();
            // The stream source has to be set for each frame because the user pointer draw just
            // before it clears the binding.
            device_->SetStreamSource(0, ring_, sizeof(ReuseVertex));
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, UINT(ringSlot) * 4, 2);
        }
        device_->EndScene();
        EXPECT_EQ(device_->Present(nullptr, nullptr, HWND(), nullptr), D3D_OK);
        // Read after Present, which decides the fate of the frame. The question also clears the
        // answer, so a caller must use the returned notShown and cannot ask the device again.
        return {record_->draws.size() > drawsBefore, FrameNotShown(device_)};
    }

    IDirect3DVertexBuffer8* ring_ = nullptr;
    IDirect3DTexture8* texture_ = nullptr;
};

TEST_F(FrameReuseTest, FramesLikeTheOneOnScreenAreNotDrawnAgain)
{
    // Two in a row alike are drawn (the second shows they repeat), the
    // following ones are only compared.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Frame(0xFFFF0000u).drawn) << i;
    for (int i = 0; i < 3; ++i) {
        FrameOutcome f = Frame(0xFFFF0000u);
        EXPECT_FALSE(f.drawn) << i;
        EXPECT_FALSE(f.notShown) << i;
    }
    // A changed frame was not drawn: the caller is told, and the same frame
    // drawn again at once reaches the back end.
    FrameOutcome changed = Frame(0xFF00FF00u);
    EXPECT_FALSE(changed.drawn);
    EXPECT_TRUE(changed.notShown);
    FrameOutcome again = Frame(0xFF00FF00u);
    EXPECT_TRUE(again.drawn);
    EXPECT_FALSE(again.notShown);
    // A change soon after a repeated picture is mostly one step (a game
    // tick): the frame drawn for it is held on at once, with no second
    // drawing; on a slow machine a tick comes every other frame or so.
    EXPECT_FALSE(Frame(0xFF00FF00u).drawn);
    EXPECT_TRUE(Frame(0xFF0000FFu).notShown);
    EXPECT_TRUE(Frame(0xFF0000FFu).drawn);
    EXPECT_TRUE(Frame(0xFFFF0000u).notShown);
    EXPECT_TRUE(Frame(0xFFFF0000u).drawn);
    // A picture that goes on changing is compared for two frames drawn since
    // it last repeated, then drawn until it repeats, and the first frame like
    // the one before shows that it does.
    EXPECT_TRUE(Frame(0xFF00FF00u).notShown);
    EXPECT_TRUE(Frame(0xFF00FF00u).drawn);
    // Blue, red and green have each been drawn since a picture was last held, which is past the
    // two that are still compared. Blue therefore goes straight to the back end, its second frame
    // shows the repeat, and the third is held.
    EXPECT_TRUE(Frame(0xFF0000FFu).drawn);
    EXPECT_TRUE(Frame(0xFF0000FFu).drawn);
    EXPECT_FALSE(Frame(0xFF0000FFu).drawn);
    // Asking clears the answer.
    EXPECT_FALSE(FrameNotShown(device_));
}

// Stage 0's texture matrix moves the coordinates by a quarter (where the
// stage's transform is on).
void ShiftTexture0(FrameReuseTest& t)
{
    D3DMATRIX m = kIdentityMatrix;
    // Two texture coordinates are extended to (u, v, 1), so the third row of the matrix is what
    // shifts them: u becomes u + 0.25.
    m.m[2][0] = 0.25f;
    t.Device()->SetTransform(D3DTS_TEXTURE0, &m);
}

TEST_F(FrameReuseTest, WhatMakesAFrameDifferent)
{
    // One difference to try: change runs between the settled frames and the compared one, while
    // ringSlot and left alter the compared frame itself. The settled frames use slot 0 and left 0,
    // so a row with 0, 0 tests change alone.
    struct Case {
        const char* what;
        std::function<void(FrameReuseTest&)> change;  // between the frames
        int ringSlot;                                 // of the compared frame
        float left;                                   // of the compared frame
        bool different;
    };
    // Several rows come in pairs, first a state that cannot reach the picture and then the same
    // state once a stage uses it. The alpha argument is ignored since the default alpha operation
    // of stage 0 selects the first argument only.
    const Case cases[] = {
        {"nothing", [](FrameReuseTest&) {}, 0, 0, false},
        {"the same vertices further on in a dynamic buffer", [](FrameReuseTest&) {}, 5, 0, false},
        {"a texture rewritten with its own texels", [](FrameReuseTest& t) { t.FillTexture(0xFF808080u); }, 0, 0,
         false},
        {"a texture with new texels", [](FrameReuseTest& t) { t.FillTexture(0xFF8080FFu); }, 0, 0, true},
        {"a moved quad", [](FrameReuseTest&) {}, 0, 1, true},
        {"state that the clear does not read and the draw sets again",
         [](FrameReuseTest& t) {
             // Frame clears before it sets the texture and the shader, so the clear runs with
             // these values in place. The draw gets the usual ones again, and the frame must still
             // count as the same.
             t.Device()->SetTexture(0, nullptr);
             t.Device()->SetVertexShader(D3DFVF_XYZ);
         },
         0, 0, false},
        {"the texture factor, which no stage takes",
         [](FrameReuseTest& t) { t.Device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u); }, 0, 0, false},
        {"an argument the operation does not take",
         [](FrameReuseTest& t) { t.Device()->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR); }, 0, 0,
         false},
        {"the texture factor once a stage takes it",
         [](FrameReuseTest& t) {
             // The colour operation is modulate, which takes both arguments, so the factor now
             // reaches the picture.
             t.Device()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
             t.Device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u);
         },
         0, 0, true},
        {"a texture matrix on a stage that does not transform its coordinates", ShiftTexture0, 0, 0, false},
        {"a texture matrix on a stage that transforms them",
         [](FrameReuseTest& t) {
             ShiftTexture0(t);
             // The matrix is the same as in the row before. Only this flag makes the stage apply
             // it, and so makes the frame different.
             t.Device()->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
         },
         0, 0, true},
        {"a render state",
         [](FrameReuseTest& t) { t.Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE); }, 0, 0, true},
        {"a texture stage state",
         [](FrameReuseTest& t) { t.Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); }, 0, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Off and on again, so a case does not start from the picture and the repeats of the one
        // before it.
        SetFrameReuse(device_, false);
        SetFrameReuse(device_, true);
        // From here on everything a case may have changed is put back, as the device is shared by
        // all rows. A new row that touches another state needs a line here too, unless Frame sets
        // that state itself, as it does the texture and the shader.
        FillTexture(0xFF808080u);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
        device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device_->SetTransform(D3DTS_TEXTURE0, &kIdentityMatrix);
        // The first two frames are drawn and the next two held, so the frame after the change is
        // certain to be compared.
        for (int i = 0; i < 4; ++i)
            Frame(0xFFFF0000u, 0);
        c.change(*this);
        FrameOutcome f = Frame(0xFFFF0000u, c.ringSlot, c.left);
        // Not drawn is expected in both outcomes: a frame that matches is held back, and one that
        // differs is only reported. The notShown flag is what tells them apart.
        EXPECT_FALSE(f.drawn);
        EXPECT_EQ(f.notShown, c.different);
    }
}

TEST_F(FrameReuseTest, BackBufferReadsAndSwitchingOff)
{
    // Enough frames for the picture to repeat and be held, the state in which reads of the back
    // buffer are restricted.
    for (int i = 0; i < 4; ++i)
        Frame(0xFFFF0000u);
    // While frames are held back, the back buffer holds the shown picture:
    // readable for a frame that matches it, refused for one that does not.
    IDirect3DSurface8* bb = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DLOCKED_RECT lr;
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // So far the frame consists of its clear and lacks the quad, so it does not match the shown
    // picture and the lock is refused. Presented like that, it is reported not shown.
    EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    device_->Present(nullptr, nullptr, HWND(), nullptr);
    EXPECT_TRUE(FrameNotShown(device_));
    // Whole frames again, so that the red quad is the repeated picture before the next read.
    Frame(0xFFFF0000u);
    Frame(0xFFFF0000u);
    Frame(0xFFFF0000u);
    // The same calls as in Frame, written out so that the lock can come between EndScene and
    // Present. The quad and the state must stay equal to those in Frame, or the frame would not
    // match and the lock would fail.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexShader(kReuseFvf);
    device_->SetTexture(0, texture_);
    ReuseVertex quad[4] = {{0, 0, 0, 1, 0xFFFF0000u}, {16, 0, 0, 1, 0xFFFF0000u}, {0, 16, 0, 1, 0xFFFF0000u},
                           {16, 16, 0, 1, 0xFFFF0000u}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ReuseVertex));
    device_->EndScene();
    EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    bb->UnlockRect();
    bb->Release();
    device_->Present(nullptr, nullptr, HWND(), nullptr);
    // Switched off, every frame is drawn.
    SetFrameReuse(device_, false);
    // Three frames are needed, since with reuse on the first two would be drawn as well and only
    // the third held.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Frame(0xFFFF0000u).drawn) << i;
}

TEST(D3DXMathTest, MatricesFollowRowVectorLeftHandedConventions)
{
    // Compares with a tolerance because D3DX_PI / 2 is rounded, so the cosine of a quarter turn
    // comes out near zero but not exactly zero.
    auto near = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
    };
    D3DXMATRIX m;
    D3DXVECTOR3 out, x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct RotationCase {
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
        D3DXVECTOR3 in, expected;  // after a quarter turn
    };
    // A quarter turn takes y to z about X, x to -z about Y and x to y about Z. A transposed matrix
    // would give the opposite signs.
    const RotationCase rotations[] = {{D3DXMatrixRotationX, y, z}, {D3DXMatrixRotationY, x, -z},
                                      {D3DXMatrixRotationZ, x, y}};
    for (const RotationCase& c : rotations) {
        c.rotate(&m, D3DX_PI / 2);
        EXPECT_TRUE(near(*D3DXVec3TransformNormal(&out, &c.in, &m), c.expected));
    }
    D3DXMATRIX axis;
    // The axis has length 2 on purpose: the result equals a plain rotation about Y only if the
    // function normalises the axis first.
    D3DXVECTOR3 up(0, 2, 0);
    D3DXMatrixRotationAxis(&axis, &up, 0.7f);
    D3DXMatrixRotationY(&m, 0.7f);
    // Steps through the sixteen consecutive floats of both matrices, starting at _11.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&axis._11)[i], (&m._11)[i], 1e-6f);

    // Translation sits in the fourth row and applies after rotation: v * R * T.
    D3DXMATRIX r, t;
    D3DXMatrixRotationZ(&r, D3DX_PI / 2);
    D3DXMatrixTranslation(&t, 10, 0, 0);
    D3DXMatrixMultiply(&m, &r, &t);
    // The rotation takes (1, 0, 0) to (0, 1, 0) and the translation then adds 10 to x, giving (10,
    // 1, 0). In the opposite order it would be (0, 11, 0). The normal transform below leaves out
    // the fourth row and stays at (0, 1, 0).
    EXPECT_TRUE(near(*D3DXVec3TransformCoord(&out, &x, &m), D3DXVECTOR3(10, 1, 0)));
    EXPECT_TRUE(near(*D3DXVec3TransformNormal(&out, &x, &m), D3DXVECTOR3(0, 1, 0)));

    D3DXMATRIX inverse, product, identity;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &m), nullptr);
    // A rotation has determinant 1 and a translation does not change it.
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    D3DXMatrixMultiply(&product, &m, &inverse);
    D3DXMatrixIdentity(&identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&product._11)[i], (&identity._11)[i], 1e-5f);
    D3DXMATRIX singular;
    // Scaling y by 0 makes the determinant 0, so there is no inverse and the function answers
    // null. The determinant pointer is optional and is left out here.
    D3DXMatrixScaling(&singular, 1, 0, 1);
    EXPECT_EQ(D3DXMatrixInverse(&inverse, nullptr, &singular), nullptr);
    D3DXMatrixTranspose(&t, &m);
    EXPECT_EQ(t._14, m._41);

    // The camera looks along +z: the target lands in the centre at depth between 0 and 1;
    // near and far planes map to 0 and 1.
    D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), right(1, 0, 0);
    D3DXMATRIX view, proj, viewProj;
    // From the eye at z = -10 the target is 10 units ahead. With planes at 1 and 100 its depth is
    // 100/99 * (1 - 1/10), about 0.909, so it lies well behind the middle of the range.
    D3DXMatrixLookAtLH(&view, &eye, &at, &y);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 4.0f / 3.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&viewProj, &view, &proj);
    D3DXVec3TransformCoord(&out, &at, &viewProj);
    EXPECT_NEAR(out.x, 0, 1e-6f);
    EXPECT_NEAR(out.y, 0, 1e-6f);
    EXPECT_GT(out.z, 0);
    EXPECT_LT(out.z, 1);
    // Seen from the eye at z = -10 these points are 1 and 100 units away, exactly on the near and
    // far planes.
    D3DXVECTOR3 nearPoint(0, 0, -9), farPoint(0, 0, 90);
    EXPECT_NEAR(D3DXVec3TransformCoord(&out, &nearPoint, &viewProj)->z, 0.0f, 1e-5f);
    EXPECT_NEAR(D3DXVec3TransformCoord(&out, &farPoint, &viewProj)->z, 1.0f, 1e-5f);
    EXPECT_GT(D3DXVec3TransformCoord(&out, &right, &viewProj)->x, 0);  // +x is to the right
    // The volume is 200 wide and 100 high around the axis, so (100, 50, 50) is half the width,
    // half the height and the far plane, which maps to (1, 1, 1).
    D3DXMatrixOrthoLH(&proj, 200, 100, 0, 50);
    D3DXVECTOR3 corner(100, 50, 50);
    EXPECT_TRUE(near(*D3DXVec3TransformCoord(&out, &corner, &proj), D3DXVECTOR3(1, 1, 1)));

    D3DXVECTOR3 zero(0, 0, 0);
    // A zero vector has no direction. It comes back as zero, so callers get no division by its
    // length.
    EXPECT_TRUE(near(*D3DXVec3Normalize(&out, &zero), zero));
    EXPECT_TRUE(near(*D3DXVec3Cross(&out, &x, &y), z));
}

}  // namespace
