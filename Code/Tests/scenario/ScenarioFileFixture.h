// A kingdom map with empty region and kingdom tables, no houses, a vassal and
// a rating system of the test's own and a user folder of its own, for the
// scenario file tests. Scenario texts are written into the user folder's
// "Scenarios" and read back through the map editor as the game reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/FileSystem.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayerList.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioLoad.h"
#include "shell/util_Game.h"

namespace scenario_file
{
namespace fs = std::filesystem;

// Each test gets its own vassal and rating systems by pointing the game's globals at members of
// the fixture, and TearDown puts the saved pointers back. The houses, the map's region and kingdom
// tables, the goals and the relationships stay the game's and outlive a test, so Clean empties
// them both before and after it. A scenario goes by WriteScenario to disk and by Load through the
// map editor into those tables, which the accessors then read. A deriving fixture runs this SetUp
// before it changes the folders or the map.
class ScenarioFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gGame.m_MapList.GetMap(KINGDOM))
        {
            ASSERT_TRUE(gGame.m_MapList.initialize());
        }
        ASSERT_NE(KingdomMap(), nullptr);
        m_User = fs::temp_directory_path() /
                 ("scenario_file_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that had the same process id and test name would otherwise be read as
        // this test's scenarios.
        fs::remove_all(m_User);
        fs::create_directories(m_User / "Scenarios");
        cFileSystem::SetUserFolder(m_User.string());
        // Nothing here creates "install", so it holds no files unless a test makes some.
        cFileSystem::SetInstallFolder((m_User / "install").string());
        cFileSystem::InvalidateCache();
        m_pSavedVassals = g_pVassalSystem;
        g_pVassalSystem = &m_Vassals;
        m_pSavedRatings = g_pRatingSystem;
        g_pRatingSystem = &m_Ratings;
        // Clean runs Init on each parcel region, so the parcels are marked only afterwards.
        Clean();
        // The parcels 1..15 lie on the map.
        for (int32_t id = 1; id <= kParcels; ++id)
            MarkParcel(id);
    }
    void TearDown() override
    {
        Clean();
        g_pVassalSystem = m_pSavedVassals;
        g_pRatingSystem = m_pSavedRatings;
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(m_User, ec);
    }

    static constexpr int32_t kParcels = 15;

    // Null when there is no kingdom map or it has another type; the accessors below dereference it
    // unchecked and rely on the assertion in SetUp.
    static cKingdomMap* KingdomMap() { return dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
    static cRegionList& Regions() { return KingdomMap()->GetRegionList(); }
    static cKingdomList& Kingdoms() { return KingdomMap()->GetKingdomList(); }
    static cParcelRegionlist& ParcelRegions() { return KingdomMap()->GetParcelRegions(); }
    static cPlayerList& Houses() { return gGame.m_PlayerList; }
    static cPlayer* House(const char16_t* name) { return Houses().FindPlayerByName(name); }
    static int32_t HouseId(const char16_t* name)
    {
        const cPlayer* p = House(name);
        // -1 stands for a house that is not in the list.
        return p ? p->GetPlayerId() : -1;
    }
    static cRegion* Region(const char16_t* name) { return Regions().FindRegionByName(name); }
    static void MarkParcel(int32_t id)
    {
        // The id is both the index and the number stored: MarkParcel(3) writes 3 into entry 3.
        cParcelRegion* r = ParcelRegions().Get(id);
        r->m_iParcelId = id;
        r->m_uFlags |= PARCEL_REGION_ON_MAP;
    }

    // Writes the rows (each given without its line end) as "Scenarios\<name>.txt"
    // with CR LF line ends.
    void WriteScenario(const std::string& name, std::initializer_list<std::string> rows) const
    {
        std::string text;
        // The last row gets a line end too: "A", "B" becomes "A\r\nB\r\n", and no rows give an
        // empty file.
        for (const std::string& r : rows)
            text += r + "\r\n";
        WriteScenarioText(name, text);
    }
    void WriteScenarioText(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps the line ends as given. The temporary stream closes at the end of this
        // statement, so the file is complete before the cache is dropped.
        std::ofstream(m_User / "Scenarios" / (name + ".txt"), std::ios::binary) << text;
        cFileSystem::InvalidateCache();
    }
    std::string ReadScenarioText(const std::string& name) const
    {
        std::ifstream in(m_User / "Scenarios" / (name + ".txt"), std::ios::binary);
        // A file that cannot be opened reads as an empty text.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes the rows and loads them as the scenario "Test".
    bool Load(std::initializer_list<std::string> rows)
    {
        WriteScenario("Test", rows);
        return GetMapEditor().LoadScenario(u"Test");
    }

    cVassal& AddVassal(int32_t id)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = id;
        // Taken before the move empties v; the reference holds only as long as the database keeps
        // the vassal.
        cVassal& ref = *v;
        m_Vassals.GetDB().AddVassal(std::move(v));
        return ref;
    }

    fs::path m_User;
    cVassalSystem m_Vassals;
    cRatingSystem m_Ratings;

private:
    void Clean()
    {
        Houses().Clear();
        Regions().ClearRegionTypes();
        Kingdoms().ClearKingdomTypes();
        ParcelRegions().Reset();
        for (int32_t i = 0; i < kParcelRegionCount; ++i)
            ParcelRegions().Get(i)->Init();
        GetScenarioGoalList().Clear();
        GetPoliticalRelationships().Reset();
        gGame.m_uFlags &= ~GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
    }
    cVassalSystem* m_pSavedVassals = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
};
}  // namespace scenario_file
