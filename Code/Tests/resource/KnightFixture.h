// Knights for one test: a small unit type table with classes, morale classes
// and strengths, a fresh vassal system and rating system, an empty knight
// registry, default knight and army tuning, and a game interpreter whose error
// lines are kept. Tear-down puts the game's own tables back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

// Swaps the globals that knight code reads for objects the test owns, and swaps them back
// afterwards. SetUp writes a tab-separated unit table and loads it through the real parser, so
// Type, TypeID, Vassal and KnightWith look names up just as the game does and work only between
// SetUp and TearDown. Run and PopResult share one interpreter: Run clears the kept errors and
// executes, and what the text leaves on the stack waits for PopResult. The player list and the
// knight registry are not saved, just emptied at both ends.
class KnightTest : public ::testing::Test
{
protected:
    struct sUnitRow
    {
        const char* name;
        const char* basicType;
        int32_t moraleClass;
        float strength;
        // Bowmen are the one row that gives a range (200); the other rows fall back to 0.
        int32_t range = 0;
    };

    void SetUp() override
    {
        static const sUnitRow kRows[] = {
            {"Footmen", "HeavyInfantry", 3, 1.0f},      {"Light Cavalry", "LightCavalry", 4, 2.0f},
            {"Catapult", "Catapult", 0, 0.0f},          {"Veterans", "HeavyInfantry", 9, 1.0f},
            {"Peasants", "LightInfantry", 0, 0.5f},     {"Kingdom Knight", "HeavyInfantry", 5, 8.0f},
            {"Kingdom Mounted Knight", "HeavyCavalry", 5, 12.0f}, {"Knight", "HeavyInfantry", 5, 3.0f},
            {"MountedKnight", "HeavyCavalry", 5, 5.0f}, {"Bowmen", "Missile", 2, 1.0f, 200},
        };
        std::string table;
        for (const sUnitRow& r : kRows)
        {
            // Each row gets the full column count, because the cells are found by position. The
            // five filled below carry values and the rest stay empty strings.
            std::vector<std::string> cells(cUnitTypeDatabase::kColumns);
            cells[0] = r.name;
            cells[4] = r.basicType;
            cells[15] = std::to_string(r.range);
            cells[26] = std::to_string(r.moraleClass);
            cells[39] = std::to_string(r.strength);
            // Tabs go between cells and a line end after the last one, so a row has kColumns cells
            // and no trailing tab.
            for (size_t i = 0; i < cells.size(); ++i)
                table += cells[i] + (i + 1 < cells.size() ? "\t" : "\r\n");
        }
        auto types = std::make_unique<cUnitTypeDatabase>();
        types->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size());
        // The swap parks the game's table in the member and leaves null in gGame until the next
        // line installs the test table.
        std::swap(m_pSavedUnitTypes, gGame.m_pUnitTypes);
        gGame.m_pUnitTypes = std::move(types);
        // Saved before the resolve below overwrites it with types looked up in the test table.
        m_SavedKnightTypes = gKnightUnitTypes;
        ResolveKnightUnitTypes(*gGame.m_pUnitTypes);
        m_pSavedVassals = g_pVassalSystem;
        m_pSavedRatings = g_pRatingSystem;
        m_Vassals = std::make_unique<cVassalSystem>();
        g_pVassalSystem = m_Vassals.get();
        g_pRatingSystem = &m_Ratings;
        gGame.m_PlayerList.Clear();
        g_KnightTuning = cKnightTuning();
        g_ArmyTuning = cArmyTuning();
        GetKnightList().DeleteAll();
        m_pInterp = CreateGameInterpreter();
        // The hook captures this, which is sound because the interpreter is a member and dies with
        // the fixture.
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* pText) {
            m_Errors.push_back(U16ToUtf8(pText));
            return 1;
        };
    }

    void TearDown() override
    {
        // Knights go first, while the unit types their companies point at and the test's vassal
        // system are still installed.
        GetKnightList().DeleteAll();
        gGame.m_PlayerList.Clear();
        g_pVassalSystem = m_pSavedVassals;
        g_pRatingSystem = m_pSavedRatings;
        // Reset only after the global points elsewhere, so g_pVassalSystem is not left pointing at
        // a destroyed system.
        m_Vassals.reset();
        gKnightUnitTypes = m_SavedKnightTypes;
        std::swap(m_pSavedUnitTypes, gGame.m_pUnitTypes);
        g_KnightTuning = cKnightTuning();
        g_ArmyTuning = cArmyTuning();
    }

    static const cUnitType* Type(const char* name) { return gGame.m_pUnitTypes->FindUnitType(name); }
    // The name must be one of the rows in SetUp, since the result of the lookup is used without a
    // null check.
    static int32_t TypeID(const char* name) { return Type(name)->m_iID; }

    // A vassal registered under id, of the type and power level, whose knight's
    // own company is of the troop type.
    cVassal* Vassal(int32_t id, int32_t type, int32_t power, const char* troop = "Footmen")
    {
        auto v = std::make_unique<cVassal>(u"Sir Test", type, power, -1, nullptr, 30, 10);
        v->m_iTroopUnitType = TypeID(troop);
        // Taken before the move empties v. The vassal database owns the object, so the pointer
        // holds until TearDown resets m_Vassals.
        cVassal* p = v.get();
        m_Vassals->GetDB().RegisterVassal(std::move(v), id);
        return p;
    }

    // A knight whose companies are of the types and men (current = full).
    static cKnight* KnightWith(const std::vector<std::pair<const char*, int32_t>>& companies, int32_t vassal = -1)
    {
        cKnight* k = GetKnightList().CreateKnight(0, vassal);
        cKnightData& d = k->GetData();
        // Drops whatever companies the new knight came with, so company i is entry i of the
        // argument.
        d.DeleteCompanies();
        for (const auto& [name, men] : companies)
        {
            cKnightCompany* c = d.AddCompany();
            c->m_pUnitType = Type(name);
            c->m_iUnitTypeID = c->m_pUnitType->m_iID;
            c->m_iFullMen = c->m_iCurrentMen = men;
        }
        return k;
    }

    // Runs the text; the errors it reported are in m_Errors.
    void Run(const char16_t* text)
    {
        m_Errors.clear();
        m_pInterp->ExecuteString(text);
    }
    int32_t PopResult()
    {
        // A pop that writes nothing returns this value, which shows up in a failed comparison as
        // no result rather than as 0.
        int32_t v = -12345;
        m_pInterp->PopInteger(v);
        return v;
    }

    std::unique_ptr<cVassalSystem> m_Vassals;
    cRatingSystem m_Ratings;
    std::unique_ptr<GSInterpreter> m_pInterp;
    std::vector<std::string> m_Errors;

private:
    cVassalSystem* m_pSavedVassals = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
    std::unique_ptr<cUnitTypeDatabase> m_pSavedUnitTypes;
    cKnightUnitTypes m_SavedKnightTypes;
};
