/*
 * Draws a few coloured lines straight from vertex arrays held in the objects, without vertex
 * buffers. cBGPrimitive keeps its type, count, colour and transform between calls: Begin sets the
 * device states and the transform, the Set methods fill the vertices, and Draw checks the count
 * and submits them. cBGAxes builds its vertices once in the constructor and needs only a draw
 * call. State changes go through the shared render state manager and are not put back here, so
 * later drawing has to set what it needs.
 */
#include "render/gfx_BGUtils.h"

#include "render/DirectXInfo.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/ter_BaseScene.h"

cBGPrimitive gBGPrimitive;

namespace
{
const D3DMATRIX kBGIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Red, green and blue are zero, so the specular term adds nothing to the line colour.
constexpr D3DCOLOR kSpecular = 0xFF000000;

// Clipping and lighting off for the line vertices (the scene's lighting mode).
void SetLineLightingMode()
{
    if (BaseScene* pScene = GetCurrentBaseScene())
        pScene->SetLightingMode(0x89);
}

// Vertices that count primitives of the type read; -1 for an unknown type.
int64_t VerticesOf(D3DPRIMITIVETYPE type, int64_t count)
{
    // One line of a list reads 2 vertices, a strip of 4 lines reads 5. The 64-bit arithmetic keeps
    // count * 3 from overflowing for a large 32-bit count.
    switch (type)
    {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    }
    return -1;
}

// Truncates, so 0.5 gives 127 and 1.0 gives 255. Inputs belong in 0 to 1: the mask wraps larger
// ones, as 2.0 gives 510 and then 254.
DWORD ColorByte(float f) { return static_cast<DWORD>(static_cast<int32_t>(f * 255.0f)) & 0xFF; }

// Leaves specular and the texture coordinates alone; Begin, or the cBGAxes constructor, has to
// fill in the specular value.
void SetVertex(D3DLVERTEX& v, const D3DVECTOR& p, D3DCOLOR color)
{
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.color = color;
}
}  // namespace

cBGPrimitive::cBGPrimitive() : m_vert{}, m_localCoordinate(kBGIdentity) {}

bool cBGPrimitive::Begin(D3DPRIMITIVETYPE type, int32_t count, bool bPlain, bool bColorFromDiffuse)
{
    for (D3DLVERTEX& v : m_vert)
    {
        v.specular = kSpecular;
        v.tu = v.tv = 0.0f;
    }
    m_ptype = type;
    m_numIndex = count;
    if (bPlain || bColorFromDiffuse)
        m_bStatesChanged = true;
    if (bColorFromDiffuse)
    {
        // Selecting argument 2, the vertex colour, keeps a texture still bound to stage 0 from
        // tinting the lines.
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2));
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE));
        DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE));
    }
    // The transform is handed over here, so m_localCoordinate has to be set before Begin. Only a
    // failure of this call makes Begin return false.
    if (FAILED(DXCALL_TEXT(g_pRenderStateManager->SetTransform(D3DTS_WORLD, &m_localCoordinate),
                           "g_pRenderStateManager->SetTransform(D3DTS_WORLD,&m_localCoordinate.matrix)")))
        return false;
    if (bPlain)
    {
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE));
        DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
    }
    return true;
}

void cBGPrimitive::SetLine(const D3DVECTOR& from, const D3DVECTOR& to)
{
    // Replaces whatever type and count Begin was given.
    m_ptype = D3DPT_LINELIST;
    m_numIndex = 1;
    // Alpha is fixed at 255; the default colour 1, 0, 0 packs to 0xFFFF0000.
    const D3DCOLOR color = 0xFF000000 | (ColorByte(m_fRed) << 16) | (ColorByte(m_fGreen) << 8) | ColorByte(m_fBlue);
    SetVertex(m_vert[0], from, color);
    SetVertex(m_vert[1], to, color);
}

void cBGPrimitive::SetRectOutline(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c, const D3DVECTOR& d,
                                  D3DCOLOR color)
{
    // The first corner is repeated to close the outline. Type and count are not set here, so Begin
    // must have been given a line strip of 4, which reads exactly these 5 vertices.
    const D3DVECTOR* corners[5] = {&a, &b, &c, &d, &a};
    for (int i = 0; i < 5; ++i)
        SetVertex(m_vert[i], *corners[i], color);
}

bool cBGPrimitive::Draw()
{
    const int64_t vertices = VerticesOf(m_ptype, m_numIndex);
    // Guards the array m_vert: a line strip of 4 passes with 5 vertices, a line list of 3 would
    // read 6 and is refused. The negative test also protects the UINT cast below.
    if (m_numIndex < 0 || vertices < 0 || vertices > 5)
        return false;
    DirectXInfo* pDXInfo = GetDirectXInfo();
    if (!pDXInfo)
        return false;
    SetLineLightingMode();
    if (FAILED(DXCALL(g_pRenderStateManager->SetVertexShader(kLVertexFVF))))
        return false;
    return SUCCEEDED(DXCALL_TEXT(pDXInfo->DrawPrimitiveUP(m_ptype, UINT(m_numIndex), m_vert, sizeof(D3DLVERTEX)),
                                 "pDXInfo->DrawPrimitiveUP( m_ptype, m_numIndex, m_vert, sizeof( D3DLVERTEX ) )"));
}

void cBGPrimitive::ResetTransform() { m_localCoordinate = kBGIdentity; }

void cBGPrimitive::SetColor(float r, float g, float b)
{
    m_fRed = r;
    m_fGreen = g;
    m_fBlue = b;
}

bool cBGPrimitive::SetColorOp(DWORD arg1, DWORD op, DWORD arg2)
{
    // The && chain stops at the first failure, and arguments already set by then stay set. Note
    // that the parameters come as arg1, op, arg2.
    return SUCCEEDED(DXCALL_TEXT(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG1, arg1),
                                 "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_COLORARG1,arg1)")) &&
           SUCCEEDED(DXCALL_TEXT(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, arg2),
                                 "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_COLORARG2,arg2)")) &&
           SUCCEEDED(DXCALL_TEXT(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, op),
                                 "g_pRenderStateManager->SetTextureStageState(0,D3DTSS_COLOROP,op)"));
}

cBGAxes::cBGAxes() : m_vert{}, m_index{0, 1, 2, 3, 4, 5}
{
    const D3DVECTOR origin{0, 0, 0};
    const D3DVECTOR ends[3] = {{80, 0, 0}, {0, 80, 0}, {0, 0, 80}};
    const D3DCOLOR colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Each axis owns a pair of vertices, 0-1, 2-3 and 4-5, so the line list in m_index can
        // simply run from 0 to 5.
        SetVertex(m_vert[axis * 2], origin, colors[axis]);
        SetVertex(m_vert[axis * 2 + 1], ends[axis], colors[axis]);
    }
    for (D3DLVERTEX& v : m_vert)
        v.specular = kSpecular;
}

bool cBGAxes::DrawAxes() { return DrawAxesAt(kBGIdentity); }

bool cBGAxes::DrawAxesAt(const D3DMATRIX& worldXform)
{
    DirectXInfo* pDXInfo = GetDirectXInfo();
    // SELECTARG2 takes the vertex colour, so the texture argument has no effect on the result.
    if (!pDXInfo || !cBGPrimitive::SetColorOp(D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE))
        return false;
    if (FAILED(DXCALL_TEXT(g_pRenderStateManager->SetTransform(D3DTS_WORLD, &worldXform),
                           "g_pRenderStateManager->SetTransform(D3DTS_WORLD,&WorldXform.matrix)")))
        return false;
    SetLineLightingMode();
    if (FAILED(DXCALL(g_pRenderStateManager->SetVertexShader(kLVertexFVF))))
        return false;
    // Lowest vertex index 0, 6 vertices, 3 lines; D3DFMT_INDEX16 has to match the uint16_t
    // elements of m_index.
    return SUCCEEDED(DXCALL_TEXT(pDXInfo->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 6, 3, m_index, D3DFMT_INDEX16,
                                                                 m_vert, sizeof(D3DLVERTEX)),
                                 "pDXInfo->DrawIndexedPrimitiveUP( D3DPT_LINELIST, 0, 6, 3, m_index, "
                                 "D3DFMT_INDEX16, m_vert, sizeof( D3DLVERTEX ) )"));
}
