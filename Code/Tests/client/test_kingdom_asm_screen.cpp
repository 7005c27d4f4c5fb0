// The army figure on the gl back end (a display, or a virtual one started
// here, on Mesa's software renderer): the knight of the staged installation
// folder in its house colour with pennant and pole, standing, and in a combat
// once it has planted its banner and swings its sword. Each frame is compared
// with its reference image (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "GlScreen.h"
#include "LitModelScene.h"
#include "client/cClientObjectAccess.h"
#include "client/cKingdomASM.h"
#include "client/cKingdomGraphics.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "test_client_graphics_fixture.h"

namespace {

using namespace gl_screen;

// Draws the army figure through a Direct3D device into a small window and keeps two pictures, one
// standing and one fighting. The test builds the army, the figure and its machine, sets the combat
// flag and runs frames until the attack begins; DrawFrame renders a frame and reads it back. The
// Granny clock is moved by hand, so the poses do not depend on how fast the test runs. The
// pictures outlive the device and are compared after it has been torn down.
constexpr int kShotSize = 96;

void DrawFrame(IDirect3DDevice8* dev, cGrannySystem& granny, cClientResourceArmyGraphic& figure, Image* frame)
{
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(70, 110, 60), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    // Looking at the knight from the front right and above, as the kingdom map does.
    D3DXMATRIX view;
    SetLitModelScene(D3DXVECTOR3(14.0f, 12.0f, 10.0f), D3DXVECTOR3(0.0f, 3.0f, 0.0f), 100.0f, 80, view);
    // Draw only queues the figure's pieces; RenderFrame then draws them with the view that
    // SetLitModelScene filled in.
    figure.Draw();
    granny.RenderFrame(0.0f, 0.0f, view);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    // Read before Present, because the contents of a back buffer are not guaranteed afterwards.
    ASSERT_TRUE(ReadBackBuffer(dev, kShotSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(ArmyFigureScreenTest, TheKnightStandsWithItsPennantAndFightsBesideItsPlantedBanner)
{
    GlWindow window;
    if (!window.Open(kShotSize, kShotSize, "ArmyFigureScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array.
    char folder[] = "/tmp/army_screen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(folder);
    sClientObjectReaders readers;
    // The owner in this test is a FakeClientObject, which makes the casts valid. The readers are
    // global and are therefore set back to empty at the end.
    readers.serverObject = [](const cClientGameObject* o) { return static_cast<const FakeClientObject*>(o)->server; };
    readers.graphic = [](const cClientGameObject* o) { return static_cast<const FakeClientObject*>(o)->graphic; };
    SetClientObjectReaders(readers);
    Image standing, fighting;
    {
        DirectXInfo info;
        info.m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(info.m_pD3D, nullptr);
        ASSERT_EQ(CreateLockableDevice(info.m_pD3D, window.hwnd, &info.m_pDevice), D3D_OK);
        *g_pRenderStateManager = cRenderStateManager();
        // The state manager is global, so it starts from a fresh value before it gets this device
        // and keeps no state from an earlier one.
        g_pRenderStateManager->SetDevice(info.m_pDevice);
        {
            cMaterialManager materials;
            // From here time moves only through AdvanceManualClock, which gives the same pose at
            // the same frame in each run.
            platform::granny::UseManualClock(true);
            cGrannySystem granny;
            ASSERT_TRUE(granny.Init(0.0f, 0.0f, nullptr, 2));
            cServerArmyList armies;
            const float origin[3] = {0, 0, 0};
            std::unique_ptr<cServerResourceArmy> army(armies.CreateArmy(3, origin));
            army->GetArmyData().SetHeading(200);
            FakeClientObject owner;
            owner.server = army.get();
            auto figure = std::make_unique<cClientResourceArmyGraphic>(&owner);
            owner.graphic = figure.get();
            cModel* knight = cClientModel::LoadModelFile(
                u"Graphics\\Battle Level\\Soldiers\\Meshes\\High\\Knight_WLDR.gr2");
            ASSERT_NE(knight, nullptr);
            ASSERT_TRUE(figure->SetModel(knight));
            figure->BuildPennant(0);
            // The material goes onto the instance, so this has to follow SetModel.
            cClientModel::ApplyMaterial(
                figure->m_pInstance,
                materials.GetTintedMaterial(u"Graphics\\Battle Level\\Soldiers\\Meshes\\Textures\\Knight.gr2", 200,
                                            60, 40, false));
            cArmyAnimationTable table;
            ASSERT_EQ(table.Load(granny), 6);
            cClientArmyASM machine(&owner, &table);
            machine.Reset(0);
            // An instance given an animation counts as posed in that frame:
            // the pieces follow the hand from the next one.
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            platform::granny::AdvanceManualClock(0.1);
            granny.RenderFrame(0.0f, 0.0f, identity);
            DrawFrame(info.m_pDevice, granny, *figure, &standing);
            army->GetArmyData().m_uFlags = cClientArmyASM::ARMY_IN_COMBAT;
            float time = 0;
            // Gives up after 40 frames of 0.1 s, 4 s in all; the assertion below then reports that
            // the attack was not reached. The order of drawing first and updating afterwards is
            // that of the figure's frame in the other test.
            for (int i = 0; i < 40 && machine.m_iCurrent != 2; ++i) {
                platform::granny::AdvanceManualClock(0.1);
                Image ignored;
                DrawFrame(info.m_pDevice, granny, *figure, &ignored);
                machine.Update(time += 0.1f);
            }
            ASSERT_EQ(machine.m_iCurrent, 2);
            // Goes 0.3 s into the attack, so the sword is caught in its swing. The extra
            // RenderFrame poses the hand first, and the pieces follow it in the picture taken
            // next.
            platform::granny::AdvanceManualClock(0.3);
            granny.RenderFrame(0.0f, 0.0f, identity);
            DrawFrame(info.m_pDevice, granny, *figure, &fighting);
            // The figure's instances belong to the Granny system, so the figure goes before
            // Shutdown. The clock setting is global and is put back as well.
            figure.reset();
            granny.Shutdown();
            platform::granny::UseManualClock(false);
        }
    }
    SetClientObjectReaders({});
    std::filesystem::remove_all(folder);

    // Of the 9216 pixels more than 30 must differ, so two pictures of the same pose cannot pass,
    // even when the references have just been written anew.
    EXPECT_GT(DifferingPixels(standing, fighting), 30) << "the banner is planted and the sword drawn";
    ExpectLikeReference(standing, "client_army_standing.bmp");
    ExpectLikeReference(fighting, "client_army_fighting.bmp");
}

}  // namespace
