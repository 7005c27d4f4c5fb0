// Fixed-function states of the water passes, recorded through a state manager
// that keeps every call in order.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "render/cRenderStateManager.h"
#include "terrain/ter_WaterStates.h"

namespace
{
// Stands in for the render state manager, so the state setup of the water passes can be checked
// without a Direct3D device. The setup functions write render states, texture stage states and
// transforms into it, and the tests then read them back. Render states are kept both as a list in
// call order and as the last value of each, while stage states and transforms keep only the last
// value. The remaining calls return 0 and leave no trace. Each recorder keeps what it has seen, so
// a test takes a fresh one when earlier calls must not show.
class cRecordingStates final : public IRenderStateManager
{
public:
    // Keeps repeated settings too, so comparing the list checks order and number of calls as well
    // as values.
    std::vector<std::pair<DWORD, DWORD>> renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> stage;  // (stage, type) -> last value
    std::map<DWORD, D3DMATRIX> transforms;
    std::map<DWORD, DWORD> rs;

    HRESULT SetDevice(IDirect3DDevice8*) override { return 0; }
    HRESULT ApplyAll() override { return 0; }
    HRESULT ClearChangedFlags() override { return 0; }
    HRESULT RestoreDefaults(bool) override { return 0; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override
    {
        renderStates.push_back({DWORD(s), v});
        rs[DWORD(s)] = v;
        return 0;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return 0; }
    HRESULT SetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v) override
    {
        stage[{s, DWORD(t)}] = v;
        return 0;
    }
    HRESULT SetMaterial(const D3DMATERIAL8*) override { return 0; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return 0; }
    HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return 0; }
    HRESULT LightEnable(DWORD, BOOL) override { return 0; }
    HRESULT SetDefaultRenderState(D3DRENDERSTATETYPE, DWORD) override { return 0; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE k, const D3DMATRIX* m) override
    {
        // Copies the matrix, because the pointer may not outlive the call; it must not be null.
        transforms[DWORD(k)] = *m;
        return 0;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return 0; }
    HRESULT SetViewport(const D3DVIEWPORT8*) override { return 0; }
    HRESULT GetViewport(D3DVIEWPORT8*) override { return 0; }
    HRESULT SetVertexShader(DWORD) override { return 0; }
    HRESULT SetPixelShader(DWORD) override { return 0; }
    HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return 0; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return 0; }
    HRESULT GetMaterial(D3DMATERIAL8*) override { return 0; }

    DWORD Stage(DWORD s, DWORD type) const
    {
        auto it = stage.find({s, type});
        // A state that was never set gives 0xDEAD, so it cannot pass for one that was set to 0.
        return it == stage.end() ? 0xDEADu : it->second;
    }
    // Two-component texture coordinates enter the matrix as (u, v, 1), so the third row holds the
    // shift. Without a recorded transform for the stage, at() throws.
    float U(DWORD s) const { return transforms.at(D3DTS_TEXTURE0 + s).m[2][0]; }
    float V(DWORD s) const { return transforms.at(D3DTS_TEXTURE0 + s).m[2][1]; }
};
}  // namespace

TEST(WaterStates, OceanAtTimeZeroPulsesAtOneHalf)
{
    EXPECT_FLOAT_EQ(OceanPulse(0.0f), 0.5f);
    EXPECT_NEAR(OceanPulse(0.88f), 1.0f, 1e-3f);

    for (bool blend : {true, false})
    {
        cRecordingStates r;
        sOceanPulseState s;
        SetOceanFixedStates(r, s, 0.0f, false, nullptr, blend);
        const std::vector<std::pair<DWORD, DWORD>> head = {{D3DRS_ZBIAS, 0},
                                                           {D3DRS_FOGENABLE, 0},
                                                           {D3DRS_ALPHABLENDENABLE, 1},
                                                           {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                           {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                           {D3DRS_TEXTUREFACTOR, 0},
                                                           {D3DRS_ALPHATESTENABLE, 0}};
        // One extra, missing or reordered call makes this fail. The list is the same with and
        // without blending, which changes only the second texture stage.
        EXPECT_EQ(r.renderStates, head);
        EXPECT_EQ(s.phase, 1);
        EXPECT_FLOAT_EQ(s.phaseSum, 0.5f);  // the first change of phase adds the pulse
        EXPECT_FLOAT_EQ(r.U(0), 0.0f);
        EXPECT_EQ(r.Stage(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
        // The opacity comes from the vertices, not from the texture.
        EXPECT_EQ(r.Stage(0, D3DTSS_ALPHAARG1), D3DTA_DIFFUSE);
        EXPECT_EQ(r.Stage(2, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(r.Stage(1, D3DTSS_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
        if (blend)
        {
            EXPECT_NEAR(r.U(1), -0.5f, 1e-5f);
            EXPECT_EQ(r.Stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_BLENDFACTORALPHA));
        }
        else
        {
            // Counted directly, since U(1) would throw when no transform was set.
            EXPECT_EQ(r.transforms.count(D3DTS_TEXTURE0 + 1), 0u);
            EXPECT_EQ(r.Stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
        }
    }
    // A low pulse sets a texture factor level in all four bytes.
    cRecordingStates r;
    sOceanPulseState s;
    const float t = 2.7f;  // pulse about 0.0
    SetOceanFixedStates(r, s, t, false, nullptr, true);
    // The level falls as the pulse rises: a pulse of 0 gives 48 and one of 0.25 gives 0. At time
    // zero the pulse of 0.5 would give -48, and the factor recorded above is 0.
    const DWORD l = DWORD(int32_t((1.0f - 4.0f * OceanPulse(t)) * 48.0f));
    EXPECT_GT(l, 40u);
    EXPECT_EQ(r.rs.at(D3DRS_TEXTUREFACTOR), l << 24 | l << 16 | l << 8 | l);
    EXPECT_EQ(s.phase, 0);
}

TEST(WaterStates, ShallowRiverCallbackAndResets)
{
    cRecordingStates shallow;
    SetShallowWaterFixedStates(shallow, 0.0f, false, nullptr);
    EXPECT_EQ(shallow.rs.at(D3DRS_ZBIAS), 1u);
    EXPECT_EQ(shallow.rs.at(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_FLOAT_EQ(shallow.U(1), 1.0f);  // cos 0
    EXPECT_EQ(shallow.Stage(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(shallow.Stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
    // Run on the same recorder, so the values below replace those of the shallow pass. Left in
    // place, they would carry over into whatever is drawn next.
    ResetShallowWaterStates(shallow);
    EXPECT_EQ(shallow.rs.at(D3DRS_ZBIAS), 0u);
    EXPECT_EQ(shallow.Stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    // Zero turns the texture transform off, so the stage uses its coordinates unchanged again.
    EXPECT_EQ(shallow.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), 0u);

    cRecordingStates statesOnly;
    // With true as the third argument the blend states are left alone, so the recorder must have
    // no entry for them.
    SetRiverFixedStates(statesOnly, 0.0f, true, nullptr);
    EXPECT_EQ(statesOnly.rs.count(D3DRS_ALPHABLENDENABLE), 0u);

    cRecordingStates river;
    SetRiverFixedStates(river, 0.0f, false, nullptr);
    EXPECT_EQ(river.Stage(1, D3DTSS_COLOROP), DWORD(D3DTOP_BLENDTEXTUREALPHA));
    RiverSegmentCallback(river, 2.5f, 0.5f, 0.3f, false);
    // The shifts match products cut to their fraction: 2.5 x 0.5 = 1.25 gives 0.25, and 2.5 x 0.3
    // = 0.75 stays.
    EXPECT_FLOAT_EQ(river.V(0), 0.25f);
    EXPECT_NEAR(river.V(1), 0.75f, 1e-5f);
    cRecordingStates shaders;
    // With true as the last argument the callback sets no texture matrix at all.
    RiverSegmentCallback(shaders, 2.5f, 0.5f, 0.3f, true);
    EXPECT_TRUE(shaders.transforms.empty());
    ResetDeepWaterStates(river);
    // Stages 2 and 3 count as well: an untouched stage would read 0xDEAD, so the reset has to
    // disable each of them itself.
    for (DWORD s = 1; s < 4; ++s)
        EXPECT_EQ(river.Stage(s, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE)) << s;
}
