/*
 * Sets Direct3D render and texture stage states so that water can be drawn with up to two texture
 * layers on the fixed pipeline, moved by texture matrices computed from the time t. Each Set
 * function applies the optional material first, then its own states, and stops early when
 * statesOnly is set. The matching Reset function belongs after the drawing, since it turns off the
 * texture transforms and the extra stages. Only the ocean carries values between frames, in the
 * caller's sOceanPulseState.
 */
#include "terrain/ter_WaterStates.h"

#include <cmath>

#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"

namespace
{
// A 2D texture translation (the third row of the texture matrix).
void Translate(IRenderStateManager& rs, DWORD stage, float u, float v)
{
    // For two-component coordinates Direct3D supplies 1 as the third one, so the offset goes in
    // the third row, not the fourth as in a 3D translation.
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    m.m[2][0] = u;
    m.m[2][1] = v;
    rs.SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &m);
    rs.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

// There is no second alpha argument: callers pass only SELECTARG1 or DISABLE as alphaOp. An
// operation with two inputs would read whatever ALPHAARG2 was left in the stage.
void Stage(IRenderStateManager& rs, DWORD stage, DWORD colorOp, DWORD c1, DWORD c2, DWORD alphaOp, DWORD a1)
{
    rs.SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    if (colorOp != D3DTOP_DISABLE)
    {
        rs.SetTextureStageState(stage, D3DTSS_COLORARG1, c1);
        rs.SetTextureStageState(stage, D3DTSS_COLORARG2, c2);
    }
    rs.SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    if (alphaOp != D3DTOP_DISABLE)
        rs.SetTextureStageState(stage, D3DTSS_ALPHAARG1, a1);
}

void Off(IRenderStateManager& rs, DWORD stage)
{
    rs.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rs.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void AlphaBlend(IRenderStateManager& rs)
{
    rs.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    rs.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rs.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void TransformsOff(IRenderStateManager& rs)
{
    rs.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    rs.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
}
}  // namespace

float OceanPulse(float t)
{
    // 1.785 * 3.52 is about 2 pi, so the wrap of t falls on a whole sine period and causes no
    // jump. The result stays within 0..1: 0.5 at t = 0, 1 near t = 0.88 and 0 near t = 2.64.
    return (std::sin(1.785f * std::fmod(t, 3.52f)) + 1.0f) / 2.0f;
}

void SetShallowWaterFixedStates(IRenderStateManager& rs, float t, bool statesOnly, cMaterial* material)
{
    if (material)
        material->Apply(t, false);
    rs.SetRenderState(D3DRS_FOGENABLE, 0);
    rs.SetRenderState(D3DRS_ZBIAS, 1);
    AlphaBlend(rs);
    rs.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    if (statesOnly)
        return;
    // Sine and cosine keep the offset within -1..1, so this layer drifts round instead of
    // scrolling away.
    Translate(rs, 1, std::cos(0.157f * t), std::sin(0.175f * t));
    Stage(rs, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage(rs, 1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT);
}

void ResetShallowWaterStates(IRenderStateManager& rs)
{
    TransformsOff(rs);
    Off(rs, 1);
    rs.SetRenderState(D3DRS_ZBIAS, 0);
}

void SetOceanFixedStates(IRenderStateManager& rs, sOceanPulseState& st, float t, bool statesOnly, cMaterial* material,
                         bool blendFactorAlpha)
{
    if (material)
        material->Apply(t, false);
    rs.SetRenderState(D3DRS_ZBIAS, 0);
    rs.SetRenderState(D3DRS_FOGENABLE, 0);
    AlphaBlend(rs);
    // Leaves before the pulse is computed, so st advances only on full calls.
    if (statesOnly)
        return;
    const float s1 = 0.0105f * t, s2 = 0.0056f * t;
    const float p = OceanPulse(t);
    st.accumulated += p;
    int32_t level = 0, phase = 0;
    // The second layer shows only in the trough of the pulse: p = 0 gives level 48, p = 0.125
    // gives 24, and from 0.25 upward the level is 0.
    if (p > 0.25f)
        phase = 1;
    else
        level = int32_t((1.0f - 4.0f * p) * 48.0f);
    // The jump in the second layer's offset is made on the call where its level has become 0, so
    // it can't be seen. A fresh state at t = 0 has p = 0.5 and takes this branch at once.
    if (phase == 1 && st.phase == 0)
        st.phaseSum += p;
    st.phase = phase;
    st.lastLevel = level;
    st.lastPulse = p;
    // Dropping whole turns is invisible because both stages wrap their textures. The second layer
    // runs the opposite way with the two speeds swapped between u and v.
    Translate(rs, 0, std::fmod(s2, 1.0f), std::fmod(s1, 1.0f));
    if (blendFactorAlpha)
        Translate(rs, 1, -std::fmod(0.0105f * 0.0003f * st.accumulated + st.phaseSum + s1, 1.0f),
                  -std::fmod(0.0056f * 0.0003f * st.accumulated + s2, 1.0f));
    // The level fills all four bytes, 48 giving 0x30303030; BLENDFACTORALPHA reads the alpha byte,
    // so the second layer's share is at most 48/255.
    const DWORD l = DWORD(level) & 0xFF;
    rs.SetRenderState(D3DRS_TEXTUREFACTOR, l << 24 | l << 16 | l << 8 | l);
    rs.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    for (DWORD s = 0; s < 2; ++s)
    {
        rs.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        rs.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    }
    Stage(rs, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    if (blendFactorAlpha)
        Stage(rs, 1, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT);
    else
        Off(rs, 1);
    Off(rs, 2);
}

void SetRiverFixedStates(IRenderStateManager& rs, float t, bool statesOnly, cMaterial* material)
{
    if (material)
        material->Apply(t, false);
    rs.SetRenderState(D3DRS_ZBIAS, 0);
    rs.SetRenderState(D3DRS_FOGENABLE, 0);
    // Unlike the ocean, this returns before blending is set, so a statesOnly caller keeps its own
    // blend states.
    if (statesOnly)
        return;
    AlphaBlend(rs);
    rs.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    Stage(rs, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Stage(rs, 1, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT);
    Off(rs, 2);
}

void RiverSegmentCallback(IRenderStateManager& rs, float t, float firstSpeed, float secondSpeed, bool shadersExist)
{
    if (shadersExist)
        return;
    // Called after the states are set, as each segment has its own speeds: t = 3 at speed 0.5
    // gives 1.5, which wraps to 0.5.
    Translate(rs, 0, 0.0f, std::fmod(t * firstSpeed, 1.0f));
    Translate(rs, 1, 0.0f, std::fmod(t * secondSpeed, 1.0f));
}

void ResetDeepWaterStates(IRenderStateManager& rs)
{
    TransformsOff(rs);
    for (DWORD s = 1; s < 4; ++s)
        Off(rs, s);
    rs.SetRenderState(D3DRS_ZBIAS, 0);
}
