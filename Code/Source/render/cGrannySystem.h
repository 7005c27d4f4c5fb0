// The Granny system: the one owner of models, animations and their render
// lists. Only what the frame, the scene and the lost-device recovery call is
// here so far; the models come with it later.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DTypes.h"
#include "platform/d3d/D3DXMath.h"

class cGrannySystem
{
public:
    virtual ~cGrannySystem() = default;

    // Around a device reset: the dynamic mesh buffers of the default pool.
    HRESULT ReleaseDeviceBuffers();
    HRESULT RestoreDeviceBuffers();
    // Draws and empties the render lists; advances the model clock.
    void RenderFrame(float pitchDegrees, float yawDegrees, const D3DXMATRIX& view);
    // The per-frame statistics the frame clears and the debug overlay shows.
    void ClearFrameStatistics() { m_iVertexShaderCalls = 0; }

    int32_t m_iSubmitted = 0;
    int32_t m_iRendered = 0;
    int32_t m_iVertexShaderCalls = 0;
    int32_t m_iFramesRendered = 0;
};

// The game's Granny system; null until the game shell creates it.
extern cGrannySystem* g_pGrannySystem;
// The length of the last frame in seconds, for animation and camera timing.
extern float g_fFrameSeconds;
