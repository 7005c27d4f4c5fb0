// A game with the test script library: the scenario names it, the library
// folder is the test installation's, and the user folder is a fresh one.
#pragma once

#include "scenario/ScriptFixture.h"

#include <filesystem>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "scenario/cTriggerLibrary.h"

namespace scripttest
{
const char16_t* const kLibrary = u"Scenarios\\IEScripts\\IETestScript81.iel";
const char16_t* const kOldLibrary = u"Scenarios\\IEScripts\\IETestScript78.iel";

class LibraryTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char pattern[] = "/tmp/ietest-user-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_User = pattern;
        cFileSystem::SetUserFolder(m_User.string());
        cFileSystem::SetInstallFolder(GAME_BINARY_DIR "/ietest");
        // The scenario that runs names the test library.
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"IETestScript81.iel");
    }
    void TearDown() override
    {
        gScenarioTriggerLibrary[0] = 0;
        UnloadTriggerLibrary();
        ScriptTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_User, ec);
    }
    int32_t Call(const char* pName)
    {
        auto p = reinterpret_cast<int (*)()>(GetTriggerFunction(pName));
        return p ? p() : -1;
    }
    std::vector<uint8_t> SaveBlock()
    {
        cByteWriter out;
        EXPECT_TRUE(m_Interface.Save(out));
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    std::filesystem::path m_User;
};
}  // namespace scripttest
