// Immediate drawing of small line primitives from vertices held in memory:
// one line or one closed four-corner outline (cBGPrimitive), and the three
// coordinate axes (cBGAxes). Vertices are D3DLVERTEX records drawn with the
// FVF D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1.
//
// A caller's sequence: ResetTransform (or set m_localCoordinate), Begin, fill
// the vertices with SetLine or SetRectOutline, Draw, End. SetLine sets the
// primitive type and count itself.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DDevice.h"

struct D3DLVERTEX
{
    float x, y, z;
    D3DCOLOR color;
    D3DCOLOR specular;
    float tu, tv;
};
static_assert(sizeof(D3DLVERTEX) == 28);

constexpr DWORD kLVertexFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 450

class cBGPrimitive
{
public:
    cBGPrimitive();

    // plain: depth test and blending off; colourFromDiffuse: stage 0 takes
    // the vertex colour. False when the world transform cannot be set.
    bool Begin(D3DPRIMITIVETYPE type, int32_t count, bool bPlain, bool bColorFromDiffuse);
    void SetLine(const D3DVECTOR& from, const D3DVECTOR& to);
    void SetRectOutline(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c, const D3DVECTOR& d,
                        D3DCOLOR color);
    // False when a device call fails, or when the primitives would need more
    // vertices than the five held.
    bool Draw();
    void End() { m_bStatesChanged = false; }
    void ResetTransform();
    // The colour SetLine gives its two vertices.
    void SetColor(float r, float g, float b);

    // Stage 0 COLORARG1, COLORARG2 and COLOROP through the cache; false at
    // the first failure.
    static bool SetColorOp(DWORD arg1, DWORD op, DWORD arg2);

    D3DLVERTEX m_vert[5];
    D3DMATRIX m_localCoordinate;
    int32_t m_numIndex = 0;
    D3DPRIMITIVETYPE m_ptype = D3DPT_LINELIST;
    float m_fRed = 1.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    bool m_bStatesChanged = false;
};

// The three axes, 80 units long from the origin: x red, y green, z blue.
class cBGAxes
{
public:
    cBGAxes();
    bool DrawAxes();
    bool DrawAxesAt(const D3DMATRIX& worldXform);

    D3DLVERTEX m_vert[6];
    uint16_t m_index[6];
};

// The program-wide primitive (selection rectangles, grid lines, the look-at
// marker, debug lines).
extern cBGPrimitive gBGPrimitive;
