// Vertex buffers and their pools on the null device: creation flags, locks,
// indexed drawing through the cache, lending and eviction by age, and the
// release and re-creation around a lost device.
#include <filesystem>
#include <string>

#include "NullDevice.h"
#include "core/FileSystem.h"
#include "render/cBillboardSprite.h"
#include "render/cDXVertexBuffer.h"
#include "render/cParticleEmitter.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "shell/BaseConfig.h"

namespace
{
using platform::d3d::DeviceLoss;
using platform::d3d::SimulateDeviceLoss;

constexpr DWORD kTerrainFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX2;  // 0x292

class VertexBufferPoolTest : public NullDeviceTest
{
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        m_UserDir = std::filesystem::temp_directory_path() / ("render_vb_" + std::to_string(::getpid()));
        cFileSystem::SetUserFolder(m_UserDir.string());
        GetBaseConfig() = BaseConfig();
        m_hWnd = MakeWindow(800, 600);
        ASSERT_TRUE(m_Graphics.initialize(HINSTANCE(), m_hWnd, nullptr, true, true, true));
        FreshRenderStateCache(Device());
        Record().Clear();
    }

    void TearDown() override
    {
        m_Graphics.shutdown();
        std::filesystem::remove_all(m_UserDir);
        NullDeviceTest::TearDown();
    }

    IDirect3DDevice8* Device() { return m_Graphics.GetDirectXInfo()->TheD3DDevice(); }
    platform::d3d::NullRecord& Record() { return *platform::d3d::GetNullRecord(Device()); }

    // Borrows for the variable *pVariable; returns the evicted borrower's token.
    VertexBufferToken Borrow(cDXVertexBufferPool& pool, cDXVertexBuffer** pVariable)
    {
        VertexBufferToken token = pVariable;
        *pVariable = pool.Allocate(&token);
        return token;
    }

    std::filesystem::path m_UserDir;
    Graphics m_Graphics;
};

TEST_F(VertexBufferPoolTest, CreationFlagsLocksAndIndexedDrawing)
{
    const struct
    {
        bool hardware, dynamic, writeOnly;
        const char* line;
    } cases[] = {
        {true, true, true, "CreateVertexBuffer(440,0x00000208,0x00000292,0)"},
        {false, false, true, "CreateVertexBuffer(440,0x00000018,0x00000292,1)"},
        {true, false, false, "CreateVertexBuffer(440,0x00000000,0x00000292,1)"},
    };
    for (const auto& c : cases)
    {
        cDXVertexBuffer vb;
        EXPECT_EQ(vb.initialize(10, false, kTerrainFVF, 44, c.hardware, c.dynamic, c.writeOnly, nullptr), D3D_OK);
        EXPECT_TRUE(Record().Contains(c.line)) << c.line;
    }
    cDXVertexBuffer shaderFed;
    ASSERT_EQ(shaderFed.initialize(10, true, kTerrainFVF, 44, true, false, true, nullptr), D3D_OK);
    EXPECT_TRUE(Record().Contains("CreateVertexBuffer(440,0x00000008,0x00000000,1)"));

    cDXVertexBuffer vb;
    BYTE* data = nullptr;
    EXPECT_EQ(vb.lock(&data, 0), E_FAIL);
    EXPECT_EQ(vb.renderIndexed(D3DPT_TRIANGLESTRIP, nullptr, 0, 1), D3D_OK);  // nothing to draw
    ASSERT_EQ(vb.initialize(81, false, kTerrainFVF, 44, true, true, true, nullptr), D3D_OK);
    EXPECT_FALSE(vb.IsIndexPreloadPending());
    Record().Clear();
    ASSERT_EQ(vb.lock(&data, D3DLOCK_DISCARD), D3D_OK);
    vb.unlock();
    const std::string serial = std::to_string(platform::d3d::ResourceSerial(vb.GetBuffer()));
    EXPECT_TRUE(Record().Contains("Lock(VB#" + serial + ",0,0,0x00002800)"));

    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(Device()->CreateIndexBuffer(64 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* indices = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &indices, 0), D3D_OK);
    for (int i = 0; i < 64; ++i)
        reinterpret_cast<uint16_t*>(indices)[i] = uint16_t(i);
    ib->Unlock();
    ASSERT_EQ(vb.Recreate(), D3D_OK);
    EXPECT_TRUE(vb.IsIndexPreloadPending());
    Record().Clear();
    ASSERT_EQ(Device()->BeginScene(), D3D_OK);
    EXPECT_EQ(vb.renderIndexed(D3DPT_TRIANGLESTRIP, ib, 18, 16), D3D_OK);
    EXPECT_FALSE(vb.IsIndexPreloadPending());
    EXPECT_EQ(vb.renderIndexed(D3DPT_TRIANGLESTRIP, ib, 36, 16), D3D_OK);
    Device()->EndScene();
    EXPECT_EQ(Record().Count("SetStreamSource"), 2u);
    EXPECT_EQ(Record().Count("SetIndices"), 2u);
    EXPECT_EQ(Record().Count("SetVertexShader"), 1u);  // the cache keeps the FVF
    EXPECT_TRUE(Record().Contains("SetVertexShader(0x00000292)"));
    EXPECT_TRUE(Record().Contains("DrawIndexedPrimitive(5,0,81,18,16)"));
    EXPECT_TRUE(Record().Contains("DrawIndexedPrimitive(5,0,81,36,16)"));
    ib->Release();
}

TEST_F(VertexBufferPoolTest, LendsFreeSlotsThenEvictsTheOldestBorrower)
{
    cDXVertexBufferPool pool;
    ASSERT_TRUE(pool.Create(2, 81, false, kTerrainFVF, 44, true, false));
    EXPECT_EQ(pool.GetAge(0), 0xB4B4B4B4u);
    cDXVertexBuffer *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    EXPECT_EQ(Borrow(pool, &a), nullptr);
    EXPECT_EQ(Borrow(pool, &b), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, pool.GetBuffer(0));
    EXPECT_EQ(b, pool.GetBuffer(1));
    EXPECT_EQ(pool.GetToken(1), &b);
    EXPECT_EQ(b->GetOwnerToken(), &b);
    EXPECT_EQ(pool.GetHint(), 0u);

    // Both taken: the greater age goes.
    pool.SetAge(0, 5);
    pool.SetAge(1, 9);
    EXPECT_EQ(Borrow(pool, &c), &b);
    EXPECT_EQ(c, pool.GetBuffer(1));
    EXPECT_EQ(pool.GetAge(1), 0u);
    // Equal ages: the first met in the scan from the hint (slot 0 is the hint,
    // the scan starts after it).
    pool.SetAge(0, 7);
    pool.SetAge(1, 7);
    EXPECT_EQ(Borrow(pool, &d), &c);
    EXPECT_EQ(d, pool.GetBuffer(1));

    // A stale token frees nothing; the borrower's own token frees its slot.
    EXPECT_EQ(pool.Free(d, &c), 1u);
    EXPECT_EQ(pool.GetToken(1), &d);
    EXPECT_EQ(d->ReturnToPool(&d), 1u);
    EXPECT_EQ(pool.GetToken(1), nullptr);
    EXPECT_EQ(pool.GetAge(1), cDXVertexBufferPool::kFreeAge);
    EXPECT_TRUE(pool.GetBuffer(1)->IsIndexPreloadPending());
    // A free slot is taken before any old one.
    pool.SetAge(0, 1000);
    cDXVertexBuffer* e = nullptr;
    EXPECT_EQ(Borrow(pool, &e), nullptr);
    EXPECT_EQ(e, pool.GetBuffer(1));

    // Aging: every slot grows by one; the hint is the last slot not at 0.
    pool.SetAge(0, 3);
    pool.SetAge(1, 0xFFFFFFFFu);
    pool.Age();
    EXPECT_EQ(pool.GetAge(0), 4u);
    EXPECT_EQ(pool.GetAge(1), 0u);
    EXPECT_EQ(pool.GetHint(), 0u);
    pool.Touch(e);
    EXPECT_EQ(pool.GetAge(1), 0u);

    // Without a current context, a context changes nothing.
    int context = 0;
    EXPECT_EQ(pool.SetOwnerContext(&context), nullptr);
    EXPECT_EQ(pool.GetOwnerContext(), nullptr);
    EXPECT_EQ(pool.GetToken(0), &a);

    cDXVertexBufferPool empty;
    ASSERT_TRUE(empty.Create(0, 81, false, kTerrainFVF, 44, true, false));
    VertexBufferToken token = &e;
    EXPECT_EQ(empty.Allocate(&token), nullptr);
    EXPECT_EQ(token, &e);
}

// More borrowers than slots over many frames (the terrain when more patches
// are visible than the cache holds), with a return and a touch now and then:
// every loan goes to the slot a plain reading of the rule names - the hint
// when free, else the first free slot after it, else the first slot of the
// greatest age after it, wrapping round.
TEST_F(VertexBufferPoolTest, CrowdedPoolFollowsTheLendingRuleFrameAfterFrame)
{
    constexpr uint32_t kSlots = 5;
    cDXVertexBufferPool pool;
    ASSERT_TRUE(pool.Create(kSlots, 81, false, kTerrainFVF, 44, true, false));
    cDXVertexBuffer* borrowers[13] = {};
    auto expected = [&]() -> uint32_t {
        const uint32_t h = pool.GetHint() < kSlots ? pool.GetHint() : 0;
        if (!pool.GetToken(h))
            return h;
        for (uint32_t k = 1; k <= kSlots; ++k)
            if (!pool.GetToken((h + k) % kSlots))
                return (h + k) % kSlots;
        uint32_t best = (h + 1) % kSlots;
        for (uint32_t k = 1; k <= kSlots; ++k)
            if (pool.GetAge((h + k) % kSlots) > pool.GetAge(best))
                best = (h + k) % kSlots;
        return best;
    };
    for (int frame = 0; frame < 30; ++frame)
    {
        pool.Age();
        // Some frames see only a few borrowers, so ages differ from slot to slot.
        const int seen = frame % 3 == 0 ? 3 + frame % 4 : 13;
        for (int i = 0; i < seen; ++i)
        {
            if ((frame + i) % 7 == 0 && borrowers[i])
                borrowers[i]->ReturnToPool(&borrowers[i]);
            if ((frame * 13 + i) % 5 == 0 && borrowers[i])
                pool.Touch(borrowers[i]);
            if (borrowers[i] && borrowers[i]->GetOwnerToken() == &borrowers[i])
                continue;
            const uint32_t slot = expected();
            Borrow(pool, &borrowers[i]);
            ASSERT_EQ(borrowers[i], pool.GetBuffer(slot)) << "frame " << frame << ", borrower " << i;
            EXPECT_EQ(pool.GetAge(slot), 0u);
        }
    }
}

TEST_F(VertexBufferPoolTest, LostDeviceReleasesAndRecreatesEveryPool)
{
    cDXVertexBufferPool terrain, other;
    ASSERT_TRUE(terrain.Create(3, 81, false, kTerrainFVF, 44, true, true));
    ASSERT_TRUE(other.Create(1, 4, false, D3DFVF_XYZ, 12, true, true));
    cDXVertexBuffer *patch = nullptr, *kept = nullptr;
    Borrow(terrain, &patch);
    Borrow(terrain, &kept);
    kept = nullptr;  // the borrower forgot the buffer; its token still stands
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    g_pRenderStateManager->SetLight(0, &light);

    SimulateDeviceLoss(DeviceLoss::NotReset);
    DirectXInfo& dx = *m_Graphics.GetDirectXInfo();
    ASSERT_EQ(Device()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(dx.ResetDevice(), D3DERR_INVALIDCALL);  // dynamic buffers still alive

    cDXVertexBufferPool::ReleaseAllPools();
    ReleaseParticleQuadBuffers();  // the other default-pool buffers, as the recovery releases them
    EXPECT_EQ(patch, nullptr);
    EXPECT_TRUE(terrain.IsInvalidated());
    EXPECT_TRUE(other.IsInvalidated());
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(terrain.GetBuffer(i)->GetBuffer(), nullptr);
        EXPECT_EQ(terrain.GetToken(i), nullptr);
        EXPECT_EQ(terrain.GetAge(i), cDXVertexBufferPool::kFreeAge);
    }
    EXPECT_EQ(dx.FreeManagedResources(), D3D_OK);
    ReleaseQuadBuffers();  // the sprite batch's buffers lie in the default pool too
    ASSERT_EQ(dx.ResetDevice(), D3D_OK);
    Record().Clear();
    ASSERT_EQ(g_pRenderStateManager->RestoreDefaults(true), D3D_OK);
    EXPECT_TRUE(Record().Contains("SetLight(0,3)"));
    ASSERT_EQ(cDXVertexBufferPool::RecreateAllPools(), D3D_OK);
    EXPECT_EQ(Record().Count("CreateVertexBuffer"), 4u);
    EXPECT_EQ(Record().calls.back(), "CreateVertexBuffer(3564,0x00000208,0x00000292,0)");  // listed first, made last
    ASSERT_EQ(dx.SetDefaultViewport(), D3D_OK);
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3D_OK);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(terrain.GetBuffer(i)->GetBuffer(), nullptr);
        EXPECT_TRUE(terrain.GetBuffer(i)->IsIndexPreloadPending());
    }
    // The borrower finds its variable null and borrows again.
    Borrow(terrain, &patch);
    EXPECT_NE(patch, nullptr);

    other.Destroy();
    Record().Clear();
    cDXVertexBufferPool::ReleaseAllPools();
    EXPECT_TRUE(other.IsInvalidated());  // no longer listed: left as it was
    EXPECT_EQ(patch, nullptr);
}

}  // namespace
