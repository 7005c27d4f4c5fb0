// The kingdom map's boats as the installation holds them (made by mkunits):
// a ship takes the texture its model's material names, tinted with its
// owner's colour. That name must be a file with a texture, or the ship stands
// in the dummy texture's magenta at its port.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModelFixture.h"
#include "core/FileSystem.h"
#include "render/cMaterialManager.h"
#include "render/cNamedCache.h"
#include "render/cTextureManager.h"

namespace
{
TEST_F(ModelTest, TheKingdomMapsBoatsNameTheFileOfTheTextureTheirOwnersColourTints)
{
    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    ASSERT_TRUE(std::filesystem::exists(stage / "Map" / "Resource" / "Vael.qxm"));
    cFileSystem::SetInstallFolder(stage.string());
    Start();
    ASSERT_NE(g_pMaterialManager, nullptr);
    for (const char16_t* pFile : {u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Stand.gr2",
                                  u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Forward.gr2"})
    {
        SCOPED_TRACE(U16ToUtf8(pFile));
        cModel* pModel = Load(pFile);
        ASSERT_NE(pModel, m_pSystem->GetDummyModel());
        ASSERT_FALSE(pModel->m_MaterialName.empty());
        const std::u16string texture = WidenBytes(pModel->m_MaterialName);
        EXPECT_TRUE(AssetFileExists(texture.c_str())) << pModel->m_MaterialName;
        cMaterial* pTinted = g_pMaterialManager->GetTintedMaterial(texture.c_str(), 178, 34, 34, false);
        ASSERT_NE(pTinted, nullptr);
        ASSERT_NE(pTinted, g_pMaterialManager->GetDummy());
        const cTexture* pTexture = pTinted->GetTexture(0);
        EXPECT_TRUE(pTexture && pTexture != g_pTextureManager->GetDummy())
            << "the ship would stand in the dummy's magenta";
        pTinted->Release();
    }
}
}  // namespace
