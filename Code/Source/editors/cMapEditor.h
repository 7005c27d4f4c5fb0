// The map editor and the castle data it keeps for the battle map. Only the
// castle-component lookup of the mouse cursor is here so far.
#pragma once

#include <cstdint>
#include <vector>

#include "scenario/cScenarioInfo.h"   // eScenarioType_Resource, eScenarioType_Battle

class cServerBattleCastleComponent;

// The editor's name of a resource scenario.
enum : int32_t
{
    eScenarioType_Kingdom = eScenarioType_Resource,
};

class cMapEditor
{
public:
    // Mode flag: the editor places melee targets (the cursor shows the attack).
    static constexpr uint32_t kMeleeMode = 0x40000;
    // The edit mode of the castle editor.
    static constexpr int32_t kCastleEditMode = 3;

    // The battle tile of the castle's origin.
    void GetCastleOrigin(int32_t& x, int32_t& y) const
    {
        x = m_iOriginX;
        y = m_iOriginY;
    }
    // The cell index of (x, y) in a castle layout's square: while the castle
    // editor is the active editor the castle origin is taken off first; -1
    // when the cell lies off the square.
    int32_t CellIndexAt(int32_t x, int32_t y) const;
    // The component on the tile (x, y) relative to the castle origin, or null
    // (components keep their tiles relative to the origin).
    cServerBattleCastleComponent* FindCastlePieceAt(int32_t x, int32_t y) const;

    // What the scenario list learns from a scenario file's header.
    struct ScenarioHeader
    {
        int32_t m_iKind = 0;          // the battle flag: 0 resource scenario, 1 battle scenario
        int32_t m_iHumanHouses = 0;   // houses of type "HUMAN"
        uint8_t m_bMultiplayer = 0;   // "BATTLE_SCENARIO_MULTIPLAYER"
        uint8_t m_bTutorial = 0;      // "BATTLE_SCENARIO_TUTORIAL"
    };
    // Reads the header of the scenario file "Scenarios\<file>"; false when it
    // cannot be read. The scenario reader is not built yet: a file that
    // exists gives a resource scenario without human houses.
    bool LoadScenario(const char16_t* pFileName, ScenarioHeader& header);
    int32_t m_iScenarioReads = 0;  // how many scenario files were read

    uint32_t m_uModeFlags = 0;
    // The scenario header's type: 0 a kingdom scenario, anything else a battle
    // scenario (eScenarioType_Battle).
    int32_t m_iScenarioType = eScenarioType_Kingdom;
    int32_t m_iOriginX = 0, m_iOriginY = 0;
    // The player ID of the house selected in the scenario editor; -1 none.
    int32_t m_iSelectedHouse = -1;
    std::vector<cServerBattleCastleComponent*> m_Pieces;  // reached, not owned
};

cMapEditor& GetMapEditor();
