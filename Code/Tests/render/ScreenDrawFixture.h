// Drawing in screen pixels on the null device inside a scene (BeginScene
// done), with the render-state cache started afresh and the interface scale
// at 1.0; afterwards the program-wide cache goes back to its first values for
// the tests that follow.
#pragma once

#include <cstring>

#include "SceneFixture.h"
#include "render/cBillboardSprite.h"

class ScreenDrawTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        FreshRenderStateCache(m_pDev);
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        m_pRec->Clear();
    }
    void TearDown() override
    {
        if (m_pDev)
            m_pDev->EndScene();
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        SceneTest::TearDown();
        *g_pRenderStateManager = cRenderStateManager();
    }

    // Vertex i of a recorded draw.
    static cScreenVertex Vertex(const platform::d3d::NullDraw& draw, size_t i)
    {
        cScreenVertex v;
        std::memcpy(&v, draw.vertices.data() + i * sizeof v, sizeof v);
        return v;
    }

    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        DWORD value = 0xDEADDEAD;
        m_pDev->GetTextureStageState(stage, type, &value);
        return value;
    }
};
