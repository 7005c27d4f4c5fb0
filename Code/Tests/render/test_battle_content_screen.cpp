// The battle's own content on the gl back end (a display, or a virtual one
// started here, on Mesa's software renderer), from the staged installation
// folder: a line of soldiers in two house colours with their weapons and
// shields (a footman, a bowman, a mounted knight with his lance, an
// engineer), and a siege scene (a catapult with its boulder in the bucket, a
// stone tower with its cap and hanging flag, a wall, a gatehouse with its
// drawbridge). Each picture is compared with its reference image
// (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "LitModelScene.h"
#include "client/cClientGraphic.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"

namespace {

using namespace gl_screen;

// The window and the read-back share this edge length in pixels. Changing it changes the size of
// the pictures, so the reference images would have to be written anew.
constexpr int kShotSize = 160;

// The scene owns its instances but only borrows the two managers. It must therefore end before
// granny is shut down, which the inner blocks of the test see to.
struct ContentScene {
    cGrannySystem& granny;
    cMaterialManager& materials;
    std::vector<cModelInstance*> instances;

    // Attached items are created after their parents, so deleting from the back removes a weapon
    // before the figure whose bone it hangs on.
    ~ContentScene()
    {
        for (auto it = instances.rbegin(); it != instances.rend(); ++it)
            delete *it;
    }

    // An instance of the staged file at battle position (x, y, height).
    cModelInstance* Place(const std::string& file, float x, float y, float z, float facing = 0)
    {
        cModel* model = cClientModel::LoadModelFile(Utf8ToU16(file).c_str());
        cModelInstance* instance = model ? granny.CreateModelInstance(model) : nullptr;
        // A file that does not load gives null and adds nothing to the list, so the drawing and
        // deleting loops meet only real instances.
        if (!instance)
            return nullptr;
        instance->SetPosition(x, y, z);
        instance->SetFacing(facing);
        // From here on the scene deletes the instance; the caller's pointer is only for attaching
        // and tinting.
        instances.push_back(instance);
        return instance;
    }

    // The file attached to the bone of the parent.
    cModelInstance* Attach(const std::string& file, cModelInstance* parent, const char* bone)
    {
        // The item starts at the origin because the bone decides its place once it is attached.
        // Without a parent it stays at the origin.
        cModelInstance* item = Place(file, 0, 0, 0);
        if (item && parent)
            item->AttachToBone(parent, parent->m_pModel->FindBone(bone));
        return item;
    }

    void Tint(cModelInstance* instance, const std::string& texture, int r, int g, int b)
    {
        cClientModel::ApplyMaterial(instance, materials.GetTintedMaterial(Utf8ToU16(texture).c_str(), r, g, b, false));
    }
};

// Draws every instance from the eye towards the point (render space, y up).
void DrawFrame(IDirect3DDevice8* dev, ContentScene& scene, const D3DXVECTOR3& eye, const D3DXVECTOR3& at, Image* frame)
{
    // A failed ASSERT leaves only this function, not the test. The caller goes on, and the missing
    // picture shows up in the comparison at the end.
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(70, 110, 60), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    D3DXMATRIX view;
    // This call fills in view, so it has to come before RenderFrame, which draws with it.
    SetLitModelScene(eye, at, 400.0f, 90, view);
    // The instances are queued for this one frame, and RenderFrame then draws what was queued.
    for (cModelInstance* instance : scene.instances)
        scene.granny.QueueForRender(instance, 4);
    scene.granny.RenderFrame(0.0f, 0.0f, view);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    // The picture is taken before Present, since the back buffer's content need not survive it.
    ASSERT_TRUE(ReadBackBuffer(dev, kShotSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(BattleContentScreenTest, SoldiersInTheirHouseColoursAndASiegeScene)
{
    GlWindow window;
    if (!window.Open(kShotSize, kShotSize, "BattleContentScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the six
    // X characters.
    char folder[] = "/tmp/battle_content_screen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    // An empty temporary folder for the user's files keeps a player's own settings from changing
    // the pictures.
    cFileSystem::SetUserFolder(folder);
    const std::string high = "Graphics\\Battle Level\\Soldiers\\Meshes\\High\\";
    const std::string textures = "Graphics\\Battle Level\\Soldiers\\Meshes\\Textures\\";
    const std::string medium = "Graphics\\Battle Level\\Soldiers\\Meshes\\Medium\\";
    const std::string siege = "Graphics\\Castles\\BL SIEGE WEAPONS\\";
    // The images are declared outside the device's block so that they can be compared after
    // everything has been torn down.
    Image soldiers, castle;
    {
        DirectXInfo info;
        info.m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(info.m_pD3D, nullptr);
        ASSERT_EQ(CreateLockableDevice(info.m_pD3D, window.hwnd, &info.m_pDevice), D3D_OK);
        *g_pRenderStateManager = cRenderStateManager();
        // The manager has just been replaced by a new one, which drops states remembered from an
        // earlier device. The device must be set after that, or the assignment would wipe it out.
        g_pRenderStateManager->SetDevice(info.m_pDevice);
        {
            // The materials are declared before granny and so are destroyed after it.
            cMaterialManager materials;
            // With the manual clock, time moves only when the test advances it, so the poses are
            // the same on every run however slow the renderer is.
            platform::granny::UseManualClock(true);
            cGrannySystem granny;
            ASSERT_TRUE(granny.Init(0.0f, 0.0f, "Graphics\\ModelDB.txt", 2));
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            {
                ContentScene scene{granny, materials, {}};
                // Along the battle's x axis, facing the camera on +y.
                cModelInstance* footman = scene.Place(high + "footmen.gr2", -6, 0, 0, 0.25f * 6.2831853f);
                ASSERT_NE(footman, nullptr);
                scene.Tint(footman, textures + "footmen.dds", 200, 30, 30);
                scene.Attach(medium + "weapon_footmen.gr2", footman, "Bip01 R Hand");
                scene.Attach(medium + "shield_footmen.gr2", footman, "Bip01 L Hand");
                // The facing is in radians: 0.25 * 6.2831853 is about 1.571, a quarter turn, which
                // brings the figures round to the camera.
                cModelInstance* bowman = scene.Place(high + "bowmen.gr2", -2, 0, 0, 0.25f * 6.2831853f);
                scene.Tint(bowman, textures + "bowmen.dds", 30, 60, 200);
                scene.Attach(medium + "weapon_bowmen.gr2", bowman, "Bip01 R Hand");
                scene.Attach(medium + "Arrow_Loading_M.gr2", bowman, "Bip01 L Hand");
                cModelInstance* knight = scene.Place(high + "mountedknight.gr2", 3, 0, 0, 0.25f * 6.2831853f);
                scene.Tint(knight, textures + "mountedknight.dds", 200, 30, 30);
                scene.Attach(medium + "Lance_M.gr2", knight, "Bip01 R Hand");
                cModelInstance* engineer = scene.Place(high + "Engineer_WLDR.gr2", 8, 0, 0, 0.25f * 6.2831853f);
                scene.Tint(engineer, textures + "Engineer_Texture.gr2", 30, 60, 200);
                scene.Attach(siege + "Cauldron_Small.gr2", engineer, "Bip01 R Hand");
                // Time is moved before the frame is run, so the poses drawn belong to 0.1 seconds
                // and not to the start.
                platform::granny::AdvanceManualClock(0.1);
                // A frame with nothing queued yet and a plain identity view. The picture itself
                // comes from DrawFrame, which queues the instances.
                granny.RenderFrame(0.0f, 0.0f, identity);
                // Render z runs along the battle's x axis here. The line stands from -6 to 8,
                // whose middle is 1, so the eye and its target both have z = 1 and the row is
                // centred.
                DrawFrame(info.m_pDevice, scene, D3DXVECTOR3(24, 7, 1), D3DXVECTOR3(0, 3.5f, 1), &soldiers);
            }
            {
                // The soldiers were deleted when their block closed, so this scene starts empty on
                // the same device, managers and clock.
                ContentScene scene{granny, materials, {}};
                cModelInstance* catapult = scene.Place(siege + "catapult_unit.gr2", 6, 16, 0, 0.25f * 6.2831853f);
                ASSERT_NE(catapult, nullptr);
                scene.Attach(medium + "BL_projectile_Boulder.gr2", catapult, "projectile");
                cModelInstance* tower = scene.Place("CastleModels\\Tower_Stone.GR2", 30, -10, 0);
                ASSERT_NE(tower, nullptr);
                // The cap is placed at the tower's own position and not on a bone: its model
                // already carries the height it sits at. The three wall pieces below share one
                // position in the same way.
                scene.Place("CastleModels\\Tower_Stone_Cap.GR2", 30, -10, 0);
                scene.Attach("CastleModels\\CastleHangingFlag.GR2", tower, "HangingFlag_Attachment_Node_E01");
                scene.Attach("CastleModels\\CastleHangingFlagPole.GR2", tower, "HangingFlag_Attachment_Node_E01");
                scene.Place("CastleModels\\Wall_StoneTop.GR2", 0, -10, 0);
                scene.Place("CastleModels\\Wall_StoneInner.GR2", 0, -10, 0);
                scene.Place("CastleModels\\Wall_StoneOuter.GR2", 0, -10, 0);
                cModelInstance* gate = scene.Place("CastleModels\\Gatehouse_Stone.GR2", -36, -10, 0);
                ASSERT_NE(gate, nullptr);
                // The opened door hangs on the gatehouse's bone, so moving the gatehouse would
                // take it along.
                scene.Attach("CastleModels\\StoneGatehouse_Door_Opened.GR2", gate, "Drawbridge_Attachment_Node");
                scene.Place(siege + "siege_tower_unit.gr2", -14, 14, 0, 0.25f * 6.2831853f);
                platform::granny::AdvanceManualClock(0.1);
                granny.RenderFrame(0.0f, 0.0f, identity);
                DrawFrame(info.m_pDevice, scene, D3DXVECTOR3(105, 75, 80), D3DXVECTOR3(-3, 6, 0), &castle);
            }
            // Both scenes have ended by now, so no instance is left when the system shuts down.
            granny.Shutdown();
            // The clock switch is not part of the granny object, so it is put back for whatever
            // test runs next in this program.
            platform::granny::UseManualClock(false);
        }
    }
    std::filesystem::remove_all(folder);
    // The comparisons come last, after the device is gone and the folder removed, so a picture
    // that differs leaves nothing behind.
    ExpectLikeReference(soldiers, "battle_content_soldiers.bmp");
    ExpectLikeReference(castle, "battle_content_siege.bmp");
}

}  // namespace
