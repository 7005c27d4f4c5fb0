// The interface the scenario's script library and the game answer through, and
// the state the library builds up in it while it runs.
//
// The game asks it whether the script restricts the player, runs its Update in
// every world tick, writes and reads its state in the chunk
// "GameIEScriptState" and resets it when the library is unloaded. A library
// creates its hot variables, finds the entity "WORLD" and saves its own data
// through it.
//
// Chunk "GameIEScriptState" (little-endian; a wide text is ByteStream's text
// form, a narrow text 8-bit with its NUL, "NULL" for none, read back like a
// script reference; a list an int32 count and int32 elements):
//   int32 81; the library path as wide text, "NULL" when no library is loaded,
//   which ends the block. Otherwise: the entity registry's block, the
//   library's own data (its "save" export), the timed waits, the dialog
//   bindings, the three dialog callback names, the dialog button's and the
//   item click's scripts, the restriction flags and exception lists, the
//   saved camera speeds while camera control is disabled, the four camera
//   animations with their scripts, blinking armies (by leading knight) and
//   companies, tile markers, flashing buttons, blinking parcels, parcels and
//   regions with blinking borders, disabled dialog items, the narration's
//   script, the map click callback, the tutorial dialogs' flags and texts, the
//   resource interface flag, disabled formations, the goal complete byte and
//   the goal failed byte (read only when the chunk holds it).
// The version is not checked. A library path is accepted only as the bare
// name of a library in "Scenarios\IEScripts\"; a library that cannot be
// loaded fails the load (its data has no length of its own). Counts are
// checked against the bytes the chunk holds; names too long to read back fail
// the save.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class cByteReader;
class cByteWriter;
class cDirtyInt;
class cEntity;
class cHotFloat;
class cHotInt;
class cHotType;
class cIEScript;
class cPeriodicInt;
class cServerResourceArmy;
class cTimerInt;

struct cTilePos
{
    int32_t x = 0;
    int32_t y = 0;
};

// The version of the interface the program and its libraries are built against.
constexpr int32_t kScriptInterfaceVersion = 81;
// The folder the libraries are loaded from.
constexpr const char16_t* kTriggerLibraryFolder = u"Scenarios\\IEScripts\\";

class cScriptInterface
{
public:
    virtual ~cScriptInterface() = default;

    // The chunk "GameIEScriptState"; Save is false when a name is too long to
    // be read back (nothing is written then), Load false for a block that
    // fails to read or names a library that cannot be loaded.
    virtual bool Save(cByteWriter& out);
    virtual bool Load(cByteReader& in);
    // After every chunk of a saved game was read.
    virtual void RestoreAfterLoad();
    // Step 3 of the world tick: the timed waits and the dialogs re-shown after
    // a load.
    virtual void Update(float fSeconds);
    virtual bool IsScriptGoalComplete() const { return m_bScriptGoalComplete; }
    virtual bool IsScriptGoalFailed() const { return m_bScriptGoalFailed; }

    virtual bool IsTroopMovementDisabled() const { return m_bTroopMovementDisabled; }
    // The script's first look at a map click; true when it consumed the click.
    virtual bool OnMapClick(int32_t /*x*/, int32_t /*y*/, bool /*bLeft*/) { return false; }
    virtual bool IsArmySelectionBlocked(const cServerResourceArmy*, int32_t) const { return false; }
    virtual bool IsBattleViewDisabled() const { return m_bBattleViewDisabled; }
    // The scenario script blocks facing orders (the right-button drag).
    bool IsFacingDisabled() const { return m_bFacingDisabled; }
    // The scenario script holds the simulation: the server tick runs the world
    // tick and nothing of the simulation.
    virtual bool IsSimulationPaused() const { return m_bSimulationPaused; }
    // Clears the state the library built up and deletes the scripts of
    // "WORLD"; the timed waits of those scripts go with them.
    virtual void Reset();

    // The save helpers of a library's "load" and "save" exports: exactly the
    // bytes named, little-endian. A load that does not fit reads nothing.
    virtual void LoadTilePos(cTilePos* pPos, cByteReader* pIn);
    virtual void LoadDirtyInt(cDirtyInt* pValue, cByteReader* pIn);
    virtual void LoadHotFloat(cHotFloat* pValue, cByteReader* pIn);
    virtual void LoadTimerInt(cTimerInt* pValue, cByteReader* pIn);
    virtual void LoadPeriodicInt(cPeriodicInt* pValue, cByteReader* pIn);
    virtual void LoadHotInt(cHotInt* pValue, cByteReader* pIn);
    virtual void LoadBool(bool* pValue, cByteReader* pIn);
    virtual void LoadDouble(double* pValue, cByteReader* pIn);
    virtual void LoadUInt(unsigned* pValue, cByteReader* pIn);
    virtual void LoadInt(int* pValue, cByteReader* pIn);
    virtual void SaveTilePos(const cTilePos* pPos, cByteWriter* pOut);
    virtual void SaveDirtyInt(const cDirtyInt* pValue, cByteWriter* pOut);
    virtual void SaveHotFloat(const cHotFloat* pValue, cByteWriter* pOut);
    virtual void SaveTimerInt(const cTimerInt* pValue, cByteWriter* pOut);
    virtual void SavePeriodicInt(const cPeriodicInt* pValue, cByteWriter* pOut);
    virtual void SaveHotInt(const cHotInt* pValue, cByteWriter* pOut);
    virtual void SaveBool(const bool* pValue, cByteWriter* pOut);
    virtual void SaveDouble(const double* pValue, cByteWriter* pOut);
    virtual void SaveUInt(const unsigned* pValue, cByteWriter* pOut);
    virtual void SaveInt(const int* pValue, cByteWriter* pOut);
    // A variable of the kind named "cHotInt", "cHotFloat", "cDirtyInt",
    // "cTimerInt" or "cPeriodicInt"; null for any other name.
    virtual cHotType* CreateHotVariable(const char* pName, const char* pTypeName);
    // Drops the variable from the changed set and deletes it; nothing for a
    // type name that is none of the five.
    virtual void DeleteHotVariable(const char* pTypeName, cHotType* pValue);
    // The entity of that name ("WORLD" only); null otherwise.
    virtual cEntity* GetEntity(const char* pName);
    // Has no effect.
    virtual void Nop() {}
    // The script waits fSeconds (0 or less: until the next world tick); the
    // number of timed waits.
    virtual int32_t Wait(float fSeconds, cIEScript* pScript);
    virtual void CompleteScriptGoal() { m_bScriptGoalComplete = true; }
    virtual bool FailScriptGoal();
    // The library names the export that builds the script of that name again
    // when a saved game is loaded; a saved script whose name no library
    // registered is not built again (no other export is ever called for it).
    virtual void RegisterScriptBuilder(const char* pName);

    // Forgets every reference the state holds to a script being deleted.
    void ForgetScript(const cIEScript* pScript);

    // --- the state the library builds up -----------------------------------
    struct sCameraAnimation
    {
        bool bRunning = false;
        float fRate = 0.0f;       // turn, zoom, tilt
        float afVelocity[3] = {};  // pan
        float afStart[3] = {};     // pan: the start point; others: [0] the start value
        float fStartTime = 0.0f;
        float fDuration = 0.0f;
        cIEScript* pScript = nullptr;
    };
    struct sBlinkingArmy
    {
        int32_t iKnightId = 0;    // the army's leading knight
        bool bSteady = false;
    };
    struct sBlinkingCompany
    {
        int32_t iCompanyId = 0;
        bool bLeaderOnly = false;
        bool bSteady = false;
    };
    struct sTileMarker
    {
        int32_t x = 0, y = 0;
        bool bMapDrawn = false;
        int32_t iData = 0;
    };
    struct sDisabledFormation
    {
        int32_t iCompanyId = 0;
        int32_t iFormation = 0;
    };

    // Callback names: the one-button dialog's and the OK/Cancel dialog's.
    std::string m_DialogCallback, m_OkCallback, m_CancelCallback;
    std::string m_MapClickCallback;
    cIEScript* m_pDialogButtonScript = nullptr;
    cIEScript* m_pItemClickScript = nullptr;
    cIEScript* m_pNarrationScript = nullptr;

    bool m_bTroopMovementDisabled = false;
    bool m_bMiniMapMovementDisabled = false;
    bool m_bFacingDisabled = false;
    bool m_bCompanySelectionDisabled = false;
    bool m_bArmySelectionDisabled = false;
    bool m_bCompanyDeselectionDisabled = false;
    bool m_bArmyDeselectionDisabled = false;
    bool m_bCameraControlDisabled = false;
    bool m_bBattleViewDisabled = false;
    bool m_bVassalDragDisabled = false;
    bool m_bTabKeyDisabled = false;
    bool m_bKeyboardRestricted = false;
    bool m_bSimulationPaused = false;
    bool m_bReservedFlag = true;
    bool m_bRightDragFlag = true;
    bool m_bTutorialDialogsLeft = true;
    bool m_bResourceInterfaceUpdate = true;

    std::vector<int32_t> m_CompanyListOne, m_CompanyListZero;   // company IDs
    std::vector<int32_t> m_ArmyListOne, m_ArmyListZero;         // knight IDs
    // Rotation, scroll and zoom speed while camera control is disabled.
    float m_afSavedCameraSpeeds[3] = {};
    sCameraAnimation m_Turn, m_Pan, m_Zoom, m_Tilt;

    std::vector<sBlinkingArmy> m_BlinkingArmies;
    std::vector<sBlinkingCompany> m_BlinkingCompanies;
    std::vector<sTileMarker> m_TileMarkers;
    std::vector<std::u16string> m_FlashingButtons;   // item names
    std::vector<int32_t> m_BlinkingParcels;          // parcel indexes
    std::set<int32_t> m_BorderParcels, m_BorderRegions;
    std::vector<std::u16string> m_DisabledItems;     // item names
    std::vector<sDisabledFormation> m_DisabledFormations;

    bool m_bNoButtonDialogShown = false;
    bool m_bOneButtonDialogShown = false;
    std::u16string m_NoButtonText, m_OneButtonText, m_OneButtonOkText;

    bool m_bScriptGoalComplete = false;
    bool m_bScriptGoalFailed = false;
    bool m_bLibraryRestored = false;
    bool m_bReshowDialogs = false;
};

// The current interface object; never null. Set replaces it (null: the game's own).
cScriptInterface& GetScriptInterface();
void SetScriptInterface(cScriptInterface* p);

// The bare library name of a saved library path: the path must be the library
// folder followed by a plain file name (no separators, no ".."); empty
// otherwise.
std::u16string GetTriggerLibraryName(const std::u16string& path);
