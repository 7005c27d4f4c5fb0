// The camera and light of the model screen tests: a perspective view from the
// eye to the point, one white directional light from above and a grey ambient,
// a white material and point-sampled textures.
#pragma once

#include "platform/d3d/D3DXMath.h"
#include "render/cRenderStateManager.h"

// Sets the view and projection (far plane as given) and the light; the view
// matrix is left in view for the model renderer.
inline void SetLitModelScene(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, float farPlane, int ambient,
                             D3DXMATRIX& view)
{
    D3DXMATRIX proj;
    D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 1.0f, 1.0f, farPlane);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 0.9f, 1.0f};
    light.Direction = {-0.5f, -0.7f, -0.3f};
    g_pRenderStateManager->SetLight(0, &light);
    g_pRenderStateManager->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    g_pRenderStateManager->SetMaterial(&material);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(ambient, ambient, ambient));
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
}
