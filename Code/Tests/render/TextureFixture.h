// The texture and material caches on a graphics object started on the null
// back end, with the dummy texture installed and helpers that put image files
// into the installation folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/ImageFiles.h"
#include "render/cMaterialManager.h"
#include "render/cTextureManager.h"

// Puts the global texture and material counters, the render state cache and the call record into a
// known state before each test. A test typically makes PNG bytes with Picture or Solid, stores
// them with Install, and reads back what the device has bound with StageState and StageTexture.
// The base SetUp has to run first, because the steps after it use the inherited device and
// recorder.
class TextureTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The accessors below dereference this pointer unchecked, so a null one stops the test
        // before its body runs.
        ASSERT_NE(g_pTextureManager, nullptr);
        ASSERT_NE(g_pTextureManager->GetDummy(), nullptr) << "the build makes the dummy texture";
        g_iTextureClass = 0;
        g_uUnnamedTextureCounter = 0;
        g_uUnnamedMaterialCounter = 0;
        FreshRenderStateCache(m_pDev);
        DeactivateShaders();
        // Last, so that calls made during the setup don't count in a test's record.
        m_pRec->Clear();
    }

    void TearDown() override
    {
        g_iTextureClass = 0;
        SceneTest::TearDown();
    }

    // Writes a file below the installation folder ("/"-separated name).
    void Install(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path path = m_Folder / "install" / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the cache is invalidated.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        cFileSystem::InvalidateCache();
    }

    // A PNG of w x h texels, texel (x, y) = colour(x, y).
    template <class Colour>
    static std::vector<uint8_t> Picture(uint32_t w, uint32_t h, Colour colour)
    {
        // Row by row: in a picture 4 wide, texel (1, 2) is element 2 * 4 + 1 = 9.
        std::vector<uint32_t> argb(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                argb[size_t(y) * w + x] = colour(x, y);
        return image_files::Png(w, h, argb);
    }

    static std::vector<uint8_t> Solid(uint32_t w, uint32_t h, uint32_t argb)
    {
        return Picture(w, h, [argb](uint32_t, uint32_t) { return argb; });
    }

    std::string UserText(const std::string& name) const
    {
        // A file that can't be opened reads as an empty string.
        std::ifstream in(UserFile(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        // The call's result is ignored; if it writes nothing, this marker is returned.
        DWORD value = 0xDEADDEAD;
        m_pDev->GetTextureStageState(stage, type, &value);
        return value;
    }

    IDirect3DBaseTexture8* StageTexture(DWORD stage) const
    {
        IDirect3DBaseTexture8* texture = nullptr;
        m_pDev->GetTexture(stage, &texture);
        // GetTexture adds a reference. Giving it back here leaves the caller a borrowed pointer,
        // good only while the stage or another owner holds the texture.
        if (texture)
            texture->Release();
        return texture;
    }

    cTextureManager& Textures() const { return *g_pTextureManager; }
    cMaterialManager& Materials() const { return *g_pMaterialManager; }
    cTexture* Dummy() const { return g_pTextureManager->GetDummy(); }
};
