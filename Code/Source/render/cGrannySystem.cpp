#include "render/cGrannySystem.h"

cGrannySystem* g_pGrannySystem = nullptr;
float g_fFrameSeconds = 0.0f;

HRESULT cGrannySystem::ReleaseDeviceBuffers() { return 0; }

HRESULT cGrannySystem::RestoreDeviceBuffers() { return 0; }

void cGrannySystem::RenderFrame(float, float, const D3DXMATRIX&) { ++m_iFramesRendered; }
