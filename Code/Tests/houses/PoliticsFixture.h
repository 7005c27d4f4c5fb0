// A game of a few houses at peace with a fresh agreement system, a rating
// system that names a chosen crusader, the politics tuning of the game's
// script (7 levels of 100 points, multipliers 1.0) and a message system that
// notes what the server tells.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPoliticsTuning.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"

namespace politicstest
{
// What the server told, one line each.
class NotingMessages : public cMessageSystemSinglePlayer
{
public:
    // Keeps only the pointer, so the vector must outlive this object. PoliticsTest::TearDown
    // destroys the object while m_Told still exists.
    explicit NotingMessages(std::vector<std::string>* pLines) : m_pLines(pLines) {}
    void GameServerMessageCreateAgreement(int32_t id, int32_t type, int32_t from, int32_t to, int32_t, int32_t,
                                          int32_t, int32_t, int32_t code) override
    {
        // The tests compare whole lines, so wording and spacing count. An alliance offer from
        // house 0 to house 1 reads "create 0 type 4 0->1 code 0". The unnamed parameters are left
        // out of the line.
        Note("create " + std::to_string(id) + " type " + std::to_string(type) + " " + std::to_string(from) + "->" +
             std::to_string(to) + " code " + std::to_string(code));
    }
    void GameServerMessageRemoveAgreement(int32_t id) override { Note("remove " + std::to_string(id)); }
    void GameServerMessageAgreementRefused(int32_t from, int32_t to, int32_t code) override
    {
        Note("refused " + std::to_string(from) + "->" + std::to_string(to) + " code " + std::to_string(code));
    }
    void GameServerMessageAgreementNews(int32_t player, int32_t type, int32_t phase, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t) override
    {
        // Only the house addressed, the type and the phase are noted; a test cannot see the other
        // values from the line.
        Note("news " + std::to_string(player) + " type " + std::to_string(type) + " phase " + std::to_string(phase));
    }
    void GameServerMessageRelationshipChanged(int32_t from, int32_t to, int32_t code) override
    {
        Note("relation " + std::to_string(from) + "," + std::to_string(to) + " = " + std::to_string(code));
    }
    void Note(std::string line) { m_pLines->push_back(std::move(line)); }
    std::vector<std::string>* m_pLines;
};

// Names one house crusader against everyone (-1 none).
class CrusaderRatings : public cRatingSystem
{
public:
    int32_t GetCrusadingHouse(int32_t a, int32_t b, bool) const override
    {
        // The order of the two houses does not matter: with iCrusader 2, both (2, 0) and (0, 2)
        // give 2, while (0, 1) gives -1.
        return a == iCrusader || b == iCrusader ? iCrusader : -1;
    }
    int32_t iCrusader = -1;
};
}  // namespace politicstest

// The politics tuning of the game's script: 7 levels of 100 points, a new
// level starting at 50, multipliers 1.0.
inline void UseScriptPoliticsTuning()
{
    cPoliticsTuning& t = g_PoliticsTuning;
    // Starts from the defaults so that fields not set below keep nothing from an earlier test.
    t = cPoliticsTuning();
    t.iNumLevels = 7, t.iPointsPerLevel = 100, t.iLevelIncreasePoint = 100, t.iLevelDecreasePoint = 0;
    t.iNewLevelStartingPoint = 50;
    // One multiplier for each of the 7 levels; the size has to follow iNumLevels.
    t.PositiveMultipliers.assign(7, 1.0f);
    t.NegativeMultipliers.assign(7, 1.0f);
}

class PoliticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every global replaced below is saved first, and TearDown puts each one back.
        m_SavedTuning = g_PoliticsTuning;
        m_fSavedDefault = g_fPoliticalDispositionDefaultValue;
        m_pSavedAgreements = g_pAgreementSystem;
        m_pSavedRatings = g_pRatingSystem;
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        // The move above left the game without a message system, so the noting one goes in before
        // the lists are cleared.
        gGame.m_pMessageSystem = std::make_unique<politicstest::NotingMessages>(&m_Told);
        // The globals point into the fixture itself and must be put back before it is destroyed.
        g_pAgreementSystem = &m_Agreements;
        g_pRatingSystem = &m_Ratings;
        gGame.m_PlayerList.Clear();
        gGame.m_Clock.m_iTickCount = 0;
        gGame.m_User.m_iPlayerID = -1;
        GetPoliticalRelationships().Reset();
        cUIMessageSystem::Get().Clear();

        UseScriptPoliticsTuning();
        // This default is a global outside g_PoliticsTuning, so it is set, saved and restored
        // separately.
        g_fPoliticalDispositionDefaultValue = 4.5f;
    }
    void TearDown() override
    {
        gGame.m_PlayerList.Clear();
        gGame.m_Clock.m_iTickCount = 0;
        gGame.m_User.m_iPlayerID = -1;
        GetPoliticalRelationships().Reset();
        cUIMessageSystem::Get().Clear();
        // The region list is null as long as no test has loaded the kingdom map. Regions defined
        // by HoldRegion are dropped here so that their owners do not reach the next test.
        if (cRegionList* regions = gGame.GetRegionList())
            regions->ClearRegionTypes();
        // The assignment destroys the noting system. It comes after the clearing above, so nothing
        // told during that clearing reaches the saved system.
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        g_pAgreementSystem = m_pSavedAgreements;
        g_pRatingSystem = m_pSavedRatings;
        g_PoliticsTuning = m_SavedTuning;
        g_fPoliticalDispositionDefaultValue = m_fSavedDefault;
    }

    void AddHouses(int32_t n)
    {
        // SetUp emptied the player list, so the tests address the new houses as 0 to n - 1.
        for (int32_t i = 0; i < n; ++i)
            gGame.m_PlayerList.Add();
    }
    // No null check: i must be a house that was added.
    static cPlayer& House(int32_t i) { return *gGame.GetPlayer(i); }
    // Sets the relation directly, without an agreement, so a test can start from a war or an
    // alliance.
    static void SetRelation(int32_t a, int32_t b, int32_t code) { GetPoliticalRelationships().ClientSetRelation(a, b, code); }
    static int32_t Relation(int32_t a, int32_t b) { return GetPoliticalRelationships().GetRelation(a, b); }
    // A defined region of the kingdom map held by the house.
    static void HoldRegion(int32_t id, int32_t owner)
    {
        // The maps are loaded once, by the first test that needs them, and stay loaded. A failed
        // ASSERT here leaves only this helper, not the calling test.
        if (!gGame.m_MapList.GetMap(KINGDOM))
        {
            ASSERT_TRUE(gGame.m_MapList.initialize());
        }
        cRegion* r = gGame.GetRegionList() ? gGame.GetRegionList()->CreateRegion(id) : nullptr;
        ASSERT_NE(r, nullptr);
        // Only the region's side is written; the house's m_OwnedRegions does not list it, unlike
        // with VassalTest::HeldRegion.
        r->m_iOwner = owner;
    }

    std::vector<std::string> m_Told;
    cAgreementSystem m_Agreements;
    politicstest::CrusaderRatings m_Ratings;

private:
    cPoliticsTuning m_SavedTuning;
    float m_fSavedDefault = 0.0f;
    cAgreementSystem* m_pSavedAgreements = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
};
