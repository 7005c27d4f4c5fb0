// Particle effects: effect files with their defaults and value rules, the
// emission count with its carried fraction, moving, fading and dying
// particles, the fixed pool, the live list, and drawing: quad corners, the
// blend table, buffer growth and draws split at the 16-bit index limit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "render/cGrannySystem.h"
#include "render/cParticleEmitter.h"

namespace {

void Parse(cParticleEmitterData& d, const std::string& text)
{
    EXPECT_TRUE(d.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(ParticleEffectFile, OnlyATextureKeepsEveryOtherDefault)
{
    cParticleEmitterData d(1, 2, 3);
    Parse(d, "Texture\tGraphics\\Particles\\smoke.tga\r\n");
    EXPECT_EQ(d.m_Texture, "Graphics\\Particles\\smoke.tga");
    EXPECT_EQ(d.m_EmitRate.min, 1.0f);
    EXPECT_EQ(d.m_EmitRate.max, 10.0f);
    EXPECT_EQ(d.m_Lifetime.min, 20.0f);
    EXPECT_EQ(d.m_Lifetime.max, 100.0f);
    EXPECT_EQ(d.m_WidthSize.max, 100.0f);
    EXPECT_EQ(d.m_HeightSize.min, 20.0f);
    EXPECT_EQ(d.m_iDuration, 1);
    EXPECT_EQ(d.m_vSpawnDir1.x, -1.0f);
    EXPECT_EQ(d.m_vEmitRadius.z, 1.0f);
    EXPECT_EQ(d.m_StartColor2[3], 255.0f);
    EXPECT_TRUE(d.m_bAddOrBlend);
    EXPECT_TRUE(d.m_bAlwaysFaceCamera);
    EXPECT_FALSE(d.m_bUseColorForAlpha);
    EXPECT_EQ(d.m_AlphaFadeTime.min, -1.0f);
    EXPECT_EQ(d.m_fChainedEmitterStartTime, -1.0f);
    EXPECT_TRUE(d.m_ChainedEmitterName.empty());
    EXPECT_EQ(d.m_vPosition, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(d.m_vPreviousPosition, D3DXVECTOR3(1, 2, 3));
}

TEST(ParticleEffectFile, ValuesFollowThePairTripleAndFlagRules)
{
    cParticleEmitterData d(1, 2, 3);
    Parse(d, 
        "emitrate\t5\r\n"
        "Gravity\t(1,2)\r\n"
        "SpawnDir1\tv(0.5,-2,3e1)\r\n"
        "StartColor1\t(10,20\r\n"
        "EndColor2\t(1, 2, 3, 4)\r\n"
        "Lifetime\t(abc,7)\r\n"
        "Duration\t-3.9\r\n"
        "AddOrBlend\tblend\r\n"
        "UseColorForAlpha\tTRUE\r\n"
        "AlwaysFaceCamera\tyes\r\n"
        "Size\t(4,8)\r\n"
        "HeightSizeIncrement\t0.25x\r\n"
        "ChainedEmitterName\tSm\xf6ke\r\n"
        "; a comment row\r\n"
        "ChainedEmitterStartTime\t2\r\n");
    EXPECT_EQ(d.m_EmitRate.min, 5.0f);
    EXPECT_EQ(d.m_EmitRate.max, 5.0f);
    EXPECT_EQ(d.m_vGravity, D3DXVECTOR3(1, 2, 2));
    EXPECT_EQ(d.m_vSpawnDir1, D3DXVECTOR3(0.5f, -2, 30));
    const float start[4] = {10, 20, 20, 20};
    EXPECT_EQ(std::memcmp(d.m_StartColor1, start, sizeof start), 0);
    const float end[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(d.m_EndColor2, end, sizeof end), 0);
    EXPECT_EQ(d.m_Lifetime.min, 0.0f);
    EXPECT_EQ(d.m_Lifetime.max, 7.0f);
    EXPECT_EQ(d.m_iDuration, -3);
    EXPECT_FALSE(d.m_bAddOrBlend);
    EXPECT_TRUE(d.m_bUseColorForAlpha);
    EXPECT_FALSE(d.m_bAlwaysFaceCamera);
    EXPECT_EQ(d.m_WidthSize.max, 8.0f);
    EXPECT_EQ(d.m_fHeightSizeIncrement, 0.25f);
    EXPECT_EQ(d.m_ChainedEmitterName, u"Sm\u00f6ke");
    EXPECT_EQ(d.m_fChainedEmitterStartTime, 2.0f);
}

TEST(ParticleEffectFile, UnknownKeysAreIgnoredAndTextsAreBounded)
{
    const std::string longName(400, 'n');
    const std::string longComponent = "(" + std::string(300, '0') + "1,2)";
    cParticleEmitterData d(1, 2, 3);
    Parse(d, 
        "Lifetime\t(3,4)\r\n"
        "Lifeteim\t(9,9)\r\n"       // misspelt: not read into Lifetime
        "\t(8,8)\r\n"               // no key at all
        "Texture\t" + longName + "\r\n" +
        "ChainedEmitterName\t" + longName + "\r\n" +
        "EmitRate\t" + longComponent + "\r\n");
    EXPECT_EQ(d.m_Lifetime.min, 3.0f);
    EXPECT_EQ(d.m_Lifetime.max, 4.0f);
    EXPECT_EQ(d.m_Texture.size(), 259u);
    EXPECT_EQ(d.m_ChainedEmitterName.size(), 259u);
    EXPECT_EQ(d.m_EmitRate.min, 0.0f);  // the component's text was cut before its 1
    EXPECT_EQ(d.m_EmitRate.max, 2.0f);
}

TEST(ParticleEffectFile, TheGamesEffectsReadAsWritten)
{
    struct Case {
        const char* name;
        bool add;
        bool chained;
    };
    const Case cases[] = {{"Smoke", false, false}, {"Fire", true, true}, {"Dust", false, false}, {"DownArrow", false, false}};
    for (const Case& c : cases) {
        const std::string path = std::string(GAME_BINARY_DIR) + "/stage/ParticleEffects/" + c.name + ".txt";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        cParticleEmitterData d(0, 0, 0);
        Parse(d, text);
        EXPECT_EQ(d.m_iDuration, 0) << c.name;  // they emit until their owner stops them
        EXPECT_FALSE(d.m_Texture.empty()) << c.name;
        EXPECT_EQ(d.m_bAddOrBlend, c.add) << c.name;
        EXPECT_EQ(d.m_ChainedEmitterName.empty(), !c.chained) << c.name;
        EXPECT_LE(d.m_EmitRate.min, d.m_EmitRate.max) << c.name;
        EXPECT_GT(d.m_Lifetime.min, 0.0f) << c.name;
    }
}

class ParticleTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_ParticleEmitterList.Clear();
        InitParticleQuadBuffers();
        g_fFrameSeconds = 0.0f;  // submitted emitters update by the frame's length
        // The cache outlives the device: a format no test uses makes the
        // particles' own format reach this device.
        g_pRenderStateManager->SetVertexShader(D3DFVF_XYZ);
        m_pRec->Clear();
    }
    void TearDown() override
    {
        g_ParticleEmitterList.Clear();
        SceneTest::TearDown();
    }

    void WriteEffect(const std::string& name, const std::string& rows) const
    {
        const std::filesystem::path folder = m_Folder / "install" / "ParticleEffects";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".txt"), std::ios::binary) << rows;
        cFileSystem::InvalidateCache();
    }

    std::unique_ptr<cParticleEmitter> Make(const std::string& name, const std::string& rows, bool live = false)
    {
        WriteEffect(name, rows);
        const std::u16string wide(name.begin(), name.end());
        return std::unique_ptr<cParticleEmitter>(
            g_ParticleEmitterList.AddEmitter(wide.c_str(), D3DXVECTOR3(0, 0, 0), live));
    }

    static void Spawn(cParticleEmitter& e, int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(e.SpawnParticle(0.0f));
    }
};

TEST_F(ParticleTest, EmissionCarriesItsFractionAtMostOneParticle)
{
    // Rate x dt = 3 with density 0.5: 1.5 particles a step.
    auto e = Make("carry", "EmitRate\t30\r\nDuration\t0\r\nLifetime\t100\r\nEmitRate\t30\r\n");
    e->Reset();
    const int expected[3][2] = {{1, 1}, {2, 1}, {4, 1}};  // total, and the fraction after step 2 is 1.0
    const float carried[3] = {0.5f, 1.0f, 0.5f};
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(e->Emit(0.1f, 0.5f));
        EXPECT_EQ(e->ParticleCount(), expected[step][0]) << "step " << step;
        EXPECT_NEAR(e->m_fEmitRemainder, carried[step], 1e-5) << "step " << step;
    }
    // A positive Duration stops emission after that many steps; the emitter
    // is finished only when its owner lowers the Duration below the count.
    auto once = Make("once", "EmitRate\t10\r\nLifetime\t0.05\r\nDuration\t2\r\n");
    EXPECT_EQ(once->m_iEmitCount, 1);
    EXPECT_TRUE(once->Emit(0.1f, 1.0f));
    EXPECT_FALSE(once->Emit(0.1f, 1.0f));
    EXPECT_FALSE(once->Update(0.1f, 1.0f));
    once->m_pData->SetDuration(1);
    EXPECT_TRUE(once->Update(0.1f, 1.0f));
    EXPECT_EQ(once->ParticleCount(), 0);
}

TEST_F(ParticleTest, ParticlesMoveGrowTurnFadeAndDie)
{
    auto e = Make("fade",
                  "EmitRate\t0\r\nDuration\t0\r\nEmitRadius\t0\r\nLifetime\t2\r\nSize\t10\r\nHeightSize\t20\r\n"
                  "SpawnDir1\t(1,0,2)\r\nSpawnDir2\t(1,0,2)\r\nGravity\t(0,0,-1)\r\nSizeIncrement\t0.5\r\n"
                  "RotateIncrement\t90\r\nStartColor1\t(255,255,255,255)\r\nEndColor1\t(0,0,0,0)\r\n"
                  "EndColor2\t(0,0,0,0)\r\nAlphaFadeTime\t(0.5,1)\r\nAlphaReverseFadeTime\t(1,0.5)\r\n");
    Spawn(*e, 1);
    cParticle& p = *e->m_pParticles;
    EXPECT_EQ(p.fadeOutRate, 255.0f);  // 255 over the last second
    EXPECT_EQ(p.fadeInRate, 0.0f);     // start after end: no reverse fade
    const float alphas[] = {255, 255, 255, 255, 255 - 255 * 0.25f};
    for (int step = 1; step <= 4; ++step) {
        e->UpdateParticles(0.25f, 1.0f);
        EXPECT_EQ(p.alpha, alphas[step]) << "step " << step;
    }
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.position.z, 2.0f - 0.25f * (0 + 0.25f + 0.5f + 0.75f));  // gravity after each move
    EXPECT_FLOAT_EQ(p.width, 10.0f * std::pow(1.125f, 4.0f));
    EXPECT_FLOAT_EQ(p.rotation, 90.0f);
    for (int step = 0; step < 3; ++step)
        e->UpdateParticles(0.25f, 1.0f);
    EXPECT_EQ(e->ParticleCount(), 1);
    e->UpdateParticles(0.25f, 1.0f);  // age 2: dead
    EXPECT_EQ(e->ParticleCount(), 0);
    EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), 0);

    // Lifetime 1, dt 1: dead in the first step, not moved.
    auto brief = Make("brief", "EmitRate\t0\r\nLifetime\t1\r\nSpawnDir1\t5\r\nSpawnDir2\t5\r\n");
    Spawn(*brief, 1);
    const D3DXVECTOR3 at = brief->m_pParticles->position;
    cParticle copy = *brief->m_pParticles;
    EXPECT_FALSE(copy.Step(1.0f));
    EXPECT_EQ(copy.position, at);
}

TEST_F(ParticleTest, AFullPoolStopsSpawningQuietlyAndFreedRecordsReturn)
{
    auto e = Make("pool", "EmitRate\t0\r\nDuration\t0\r\nLifetime\t(10,10)\r\n");
    for (int i = 0; i < kParticlePoolSize; ++i)
        ASSERT_TRUE(e->SpawnParticle(0.0f)) << i;
    EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), kParticlePoolSize);
    EXPECT_FALSE(e->SpawnParticle(0.0f));
    auto other = Make("pool2", "EmitRate\t100\r\nDuration\t0\r\n");  // its first update finds no room
    EXPECT_EQ(other->ParticleCount(), 0);
    // One particle dies: its record is used again at once.
    e->m_pParticles->age = 100;
    e->UpdateParticles(0.0f, 1.0f);
    EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), kParticlePoolSize - 1);
    EXPECT_TRUE(other->SpawnParticle(0.0f));
    EXPECT_FALSE(other->SpawnParticle(0.0f));
    // Records that are not the pool's are ignored.
    cParticle stray;
    g_ParticleEmitterList.m_Pool.Delete(&stray);
    EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), kParticlePoolSize);
}

TEST_F(ParticleTest, UpdateAllTakesOutFinishedEmittersAndDeletedOnesLeaveTheLists)
{
    // No rate and a negative Duration: finished as soon as there are no particles.
    auto a = Make("done", "EmitRate\t0\r\nDuration\t-1\r\n", true);
    auto b = Make("done", "EmitRate\t0\r\nDuration\t-1\r\n", true);
    auto c = Make("running", "EmitRate\t10\r\nDuration\t0\r\n", true);
    ASSERT_EQ(g_ParticleEmitterList.m_LiveEmitters.Count(), 3);
    g_ParticleEmitterList.UpdateAll(0.1f, 1.0f);
    ASSERT_EQ(g_ParticleEmitterList.m_LiveEmitters.Count(), 1);
    EXPECT_EQ(g_ParticleEmitterList.m_LiveEmitters[0], c.get());
    g_ParticleEmitterList.SubmitEmitter(a.get());
    g_ParticleEmitterList.SubmitEmitter(a.get());
    EXPECT_EQ(g_ParticleEmitterList.m_DrawList.Count(), 1);
    a.reset();
    c.reset();
    EXPECT_EQ(g_ParticleEmitterList.m_LiveEmitters.Count(), 0);
    EXPECT_EQ(g_ParticleEmitterList.m_DrawList.Count(), 0);
}

TEST_F(ParticleTest, ChainedEmittersStartAtTheirStepAndFollowTheParent)
{
    WriteEffect("spark", "EmitRate\t10\r\nDuration\t0\r\nLifetime\t5\r\n");
    auto e = Make("parent", "EmitRate\t0\r\nDuration\t0\r\nChainedEmitterName\tspark\r\n"
                            "ChainedEmitterStartTime\t0\r\n");
    ASSERT_NE(e->m_pChained, nullptr);
    e->m_pData->SetPosition(D3DXVECTOR3(7, 8, 9));
    e->Emit(1.0f, 1.0f);
    EXPECT_EQ(e->m_pChained->m_pData->m_vPosition, D3DXVECTOR3(7, 8, 9));
    EXPECT_GT(e->m_pChained->ParticleCount(), 0);
    EXPECT_FALSE(e->IsFinished());
    e->Reset();
    EXPECT_EQ(e->m_pChained, nullptr);
    EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), 0);
}

// An effect that chains back to itself or into a cycle, or a chain of ever
// new effects, once recursed until the stack ran out: the chain is cut.
TEST_F(ParticleTest, ChainsThatComeBackOrGrowTooLongAreRefused)
{
    const std::string chainAtOnce = "EmitRate\t1\r\nDuration\t0\r\nChainedEmitterStartTime\t0\r\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> effects;  // name, chained name
        int32_t emitters;                                          // in the chain that stays
    };
    std::vector<std::pair<std::string, std::string>> deep;
    for (int i = 0; i < 20; ++i)
        deep.push_back({"deep" + std::to_string(i), "deep" + std::to_string(i + 1)});
    const Case cases[] = {
        {"itself", {{"self", "SELF"}}, 1},  // names are found without case
        {"a cycle", {{"ring_a", "ring_b"}, {"ring_b", "ring_c"}, {"ring_c", "ring_a"}}, 3},
        {"a deep chain", deep, kMaxParticleChainDepth},
    };
    for (const Case& c : cases) {
        for (const auto& [name, chained] : c.effects)
            WriteEffect(name, chainAtOnce + "ChainedEmitterName\t" + chained + "\r\n");
        const std::u16string first(c.effects[0].first.begin(), c.effects[0].first.end());
        std::unique_ptr<cParticleEmitter> e(g_ParticleEmitterList.AddEmitter(first.c_str(), {0, 0, 0}, true));
        ASSERT_NE(e, nullptr) << c.what;
        int32_t n = 1;
        const cParticleEmitter* last = e.get();
        for (; last->m_pChained; last = last->m_pChained.get())
            ++n;
        EXPECT_EQ(n, c.emitters) << c.what;
        EXPECT_TRUE(last->m_bChainRefused) << c.what;
        EXPECT_EQ(last->ChainDepth(), c.emitters - 1) << c.what;
        // The emitters go on; the refused chain is not tried again.
        for (int frame = 0; frame < 5; ++frame)
            g_ParticleEmitterList.UpdateAll(0.5f, 1.0f);
        g_ParticleEmitterList.RenderAll(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
        n = 1;
        for (const cParticleEmitter* x = e.get(); x->m_pChained; x = x->m_pChained.get())
            ++n;
        EXPECT_EQ(n, c.emitters) << c.what;
        EXPECT_GT(e->ParticleCount(), 0) << c.what;
        e.reset();
        EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), 0) << c.what;
    }
}

// A rate far beyond the pool, or no number at all, spawns what the pool
// holds or nothing, and never a count that overflows.
TEST_F(ParticleTest, HugeAndInvalidRatesStayWithinThePool)
{
    // A draw between inf and inf is no number.
    const char* rates[] = {"1e30", "-1e30", "nan", "inf"};
    const int32_t spawned[] = {kParticlePoolSize, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        auto e = Make("rate" + std::to_string(i),
                      std::string("EmitRate\t") + rates[i] + "\r\nDuration\t0\r\nLifetime\t100\r\n");
        EXPECT_TRUE(e->Emit(1.0f, 1.0f)) << rates[i];
        EXPECT_EQ(e->ParticleCount(), spawned[i]) << rates[i];
        EXPECT_GE(e->m_fEmitRemainder, 0.0f) << rates[i];
        EXPECT_LE(e->m_fEmitRemainder, 1.0f) << rates[i];
        e.reset();
        EXPECT_EQ(g_ParticleEmitterList.m_Pool.UsedCount(), 0) << rates[i];
    }
}

class ParticleDrawTest : public ParticleTest
{
protected:
    // A view whose right axis is world x, up world z, forward world y.
    static D3DXMATRIX FacingView()
    {
        return D3DXMATRIX(0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    }

    void RenderFrame()
    {
        m_pDev->BeginScene();
        g_ParticleEmitterList.RenderAll(FacingView());
        m_pDev->EndScene();
    }

    struct Vertex {
        float x, y, z;
        DWORD color;
        float u, v;
    };
    std::vector<Vertex> Drawn(size_t draw) const
    {
        const auto& bytes = m_pRec->draws.at(draw).vertices;
        std::vector<Vertex> v(bytes.size() / sizeof(Vertex));
        std::memcpy(v.data(), bytes.data(), v.size() * sizeof(Vertex));
        return v;
    }
};

TEST_F(ParticleDrawTest, CameraFacingAndFlatQuadsSpanTheirSize)
{
    const std::string one = "EmitRate\t0\r\nDuration\t0\r\nEmitRadius\t0\r\nSize\t2\r\nHeightSize\t4\r\n"
                            "StartColor1\t(10,20,30,40)\r\nStartColor2\t(10,20,30,40)\r\n";
    auto facing = Make("facing", one);
    Spawn(*facing, 1);
    g_ParticleEmitterList.SubmitEmitter(facing.get());
    RenderFrame();
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,0,4,0,2)"));
    std::vector<Vertex> v = Drawn(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, -1);
    EXPECT_FLOAT_EQ(v[0].z, -2);
    EXPECT_FLOAT_EQ(v[2].x, 1);
    EXPECT_FLOAT_EQ(v[2].z, 2);
    EXPECT_FLOAT_EQ(v[2].y, 0);
    EXPECT_EQ(v[0].color, 0x280A141Eu);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_EQ(m_pRec->draws[0].fvf, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    // The world transform maps world (x, y, z) to render (y, z, x).
    const D3DXMATRIX world = CachedTransform(D3DTS_WORLD);
    EXPECT_EQ(world._13, 1.0f);  // world x to render z
    EXPECT_EQ(world._21, 1.0f);  // world y to render x
    EXPECT_EQ(world._32, 1.0f);  // world z to render y
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), DWORD(FALSE));
    EXPECT_EQ(RenderState(D3DRS_COLORVERTEX), DWORD(FALSE));  // put back after the particles

    // Flat, facing 90 degrees: the width runs along world x, in the ground plane.
    m_pRec->Clear();
    auto flat = Make("flat", one + "AlwaysFaceCamera\tfalse\r\nInitialFacing\t90\r\n");
    Spawn(*flat, 1);
    g_ParticleEmitterList.SubmitEmitter(flat.get());
    RenderFrame();
    v = Drawn(0);
    EXPECT_NEAR(v[0].x, -1, 1e-6);
    EXPECT_NEAR(v[1].x, 1, 1e-6);
    EXPECT_NEAR(v[0].y, -2, 1e-6);
    EXPECT_NEAR(v[2].y, 2, 1e-6);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[2].z, 0.0f);
    // The second emitter's quads follow the first one's in the ring.
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,4,4,6,2)"));
}

TEST_F(ParticleDrawTest, BlendStatesFollowTheEffectsFlags)
{
    struct Case {
        const char* rows;
        DWORD src, dst, alphaOp;
    };
    const Case cases[] = {
        {"AddOrBlend\tadd\r\n", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_MODULATE},
        {"AddOrBlend\tblend\r\n", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE},
        {"AddOrBlend\tadd\r\nUseColorForAlpha\ttrue\r\n", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DTOP_MODULATE},
        {"AddOrBlend\tblend\r\nUseColorForAlpha\ttrue\r\n", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
         D3DTOP_SELECTARG2},
    };
    for (const Case& c : cases) {
        auto e = Make("blend", std::string("EmitRate\t0\r\nDuration\t0\r\n") + c.rows);
        Spawn(*e, 1);
        g_ParticleEmitterList.SubmitEmitter(e.get());
        g_pRenderStateManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        g_pRenderStateManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        m_pRec->Clear();
        RenderFrame();
        const std::string src = "SetRenderState(" + std::to_string(D3DRS_SRCBLEND) + "," + std::to_string(c.src) + ")";
        const std::string dst =
            "SetRenderState(" + std::to_string(D3DRS_DESTBLEND) + "," + std::to_string(c.dst) + ")";
        EXPECT_TRUE(m_pRec->Contains(src)) << c.rows;
        EXPECT_TRUE(m_pRec->Contains(dst)) << c.rows;
        DWORD op = 0;
        m_pDev->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
        EXPECT_EQ(op, c.alphaOp) << c.rows;
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    }
}

TEST_F(ParticleDrawTest, BuffersGrowByStepsAndDrawsSplitAtTheIndexLimit)
{
    EXPECT_EQ(ParticleQuadCapacity(), 4096u);
    auto e = Make("many", "EmitRate\t0\r\nDuration\t0\r\nLifetime\t50\r\n");
    Spawn(*e, 5000);
    g_ParticleEmitterList.SubmitEmitter(e.get());
    RenderFrame();
    EXPECT_EQ(ParticleQuadCapacity(), 5120u);
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,0,20000,0,10000)"));

    Spawn(*e, 20000 - 5000);
    m_pRec->Clear();
    g_ParticleEmitterList.SubmitEmitter(e.get());
    RenderFrame();
    EXPECT_EQ(ParticleQuadCapacity(), kMaxParticleQuadsPerDraw);
    ASSERT_EQ(m_pRec->draws.size(), 2u);
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,0,65536,0,32768)"));
    // The rest wraps to the start of the ring with a discard.
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,0,14464,0,7232)"));
    for (const auto& draw : m_pRec->draws)
        for (uint32_t index : draw.indices)
            ASSERT_LT(index, 65536u);

    // Clearing releases the buffers; the next draw makes them again.
    g_ParticleEmitterList.Clear();
    EXPECT_EQ(ParticleQuadCapacity(), 0u);
}

}  // namespace
