/*
 * Keeps the map editor's tool state, loads, checks and saves scenarios, and places castle pieces
 * in the editor's layout. A load passes from LoadScenario to ReadScenario, which empties the world
 * before cScenarioLoad fills it again; the outcome lies in the gScenario globals and the game's
 * lists, the reason for a failure in m_pLoadFailure. Saving turns the world back into text through
 * BuildScenarioText. The script functions wrap these calls or work on the scenario globals
 * directly.
 */
#include "editors/cMapEditor.h"
#include "editors/cRiverEditor.h"
#include "editors/cScenarioEditor.h"

#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObject.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cFileLoader.h"
#include "core/cLogFile.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayerList.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioLoad.h"
#include "shell/util_Game.h"
#include "terrain/ter_WaterTweakValues.h"

#include <cstring>
#include <string>

namespace
{
// The data archive a scenario file is read from when no loose file has it.
constexpr int32_t kDataArchive = 1;
}

// The undo stack and the river editor must exist before Reset runs, since Reset hands the one to
// the other without a null check.
cMapEditor::cMapEditor() : m_pUndo(std::make_unique<cUndo>()), m_pRiverEditor(std::make_unique<cRiverEditor>())
{
    Reset();
}

cMapEditor::~cMapEditor()
{
    if (m_pUndo)
        m_pUndo->Release();
    m_LevelFill.Free();
}

// m_cEditMode, m_Selection, m_Pieces, m_pBattle and m_Rotation are not assigned here.
void cMapEditor::Reset()
{
    m_iEditActions = 0;
    m_cBrushSize = 0;
    m_iBrushShape = BRUSH_SQUARE;
    m_iEditCastleComponent = -1;
    m_iEditCastleComponentRotation = 0;
    m_iCursorX = m_iCursorY = -1;
    m_fPlacementOffset[0] = m_fPlacementOffset[1] = m_fPlacementOffset[2] = 0.0f;
    m_iSpriteTypeID = -1;
    m_fEditorElevation = 0.0f;
    m_iEditorDensity = 0;
    m_bPlacementValid = 0;
    ClearEditName();
    m_bRegionLevel = 1;
    m_iKnightVassalID = -1;
    m_bLayoutDirty = 0;
    m_pCurrentRiver = nullptr;
    m_pParcelRecord = nullptr;
    m_pRiverEditor->Init(m_pUndo.get());
    if (m_pCastleLayout)
        m_pCastleLayout->Reset();
}

// The name is copied, so the caller keeps its own buffer. The old copy is freed first, so pName
// must not be the pointer that GetEditName returned. Null leaves no name.
void cMapEditor::SetEditName(const char* pName)
{
    ClearEditName();
    if (!pName)
        return;
    const size_t n = std::strlen(pName);
    m_pszEditName = std::make_unique<char[]>(n + 1);
    std::memcpy(m_pszEditName.get(), pName, n + 1);
}
// Defaulted here and not in the header, where cRiverEditor and cEditorCastleLayout are only
// declared: destroying their unique_ptr members needs the complete types.
cMapEditor::cMapEditor(cMapEditor&&) noexcept = default;
cMapEditor& cMapEditor::operator=(cMapEditor&&) noexcept = default;

cServerBattleCastleComponent* cMapEditor::FindCastlePieceAt(int32_t x, int32_t y) const
{
    for (cServerBattleCastleComponent* piece : m_Pieces)
        if (piece->m_iTileX == x && piece->m_iTileY == y)
            return piece;
    return nullptr;
}

void cMapEditor::GetCastleOrigin(int32_t position, int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    constexpr int32_t kSide = 64;
    x = y = 0;
    // On a map of 192 tiles a row and 128 rows, position 0 gives (32, 64), 2 gives (64, 0), 3
    // gives (0, 128) and 4 gives (64, 128). Position 1 needs no case, as its corner is the (0, 0)
    // set above.
    switch (position)
    {
    case 0: x = (height - kSide) / 2; y = (width - kSide) / 2; break;
    case 2: x = height - kSide; break;
    case 3: y = width - kSide; break;
    case 4: x = height - kSide; y = width - kSide; break;
    default: break;
    }
}

int32_t cMapEditor::CellIndexAt(int32_t x, int32_t y) const
{
    // The mode is read from the global editor, not from this object. In the castle editor x and y
    // are map tiles; in other modes they are taken as layout cells already.
    if (GetMapEditor().m_cEditMode == kCastleEditMode)
    {
        int32_t originX = 0, originY = 0;
        GetCastleOrigin(originX, originY);
        x -= originX;
        y -= originY;
    }
    return cCastleLayout::CellIndex(x, y);
}

cMapEditor& GetMapEditor()
{
    // Built at the first call. The constructor must not reach this function, since re-entering the
    // initialisation of a local static is undefined.
    static cMapEditor s_Editor;
    return s_Editor;
}

namespace
{
// The name cut at its first '.'.
std::u16string ScenarioStem(const char16_t* pName)
{
    // "Coast.v2.txt" gives "Coast", and a name that starts with a dot gives an empty string.
    std::u16string name(pName);
    if (const size_t dot = name.find(u'.'); dot != std::u16string::npos)
        name.resize(dot);
    return name;
}

// Steps 2 to 8 of a load: nothing of the last scenario stays.
void EmptyScenarioWorld(const std::u16string& stem)
{
    if (cRegionList* pRegions = gGame.GetRegionList())
        pRegions->ClearRegionTypes();
    // The parcels leave their regions and kingdoms with the records, so that
    // the next REGION rows take them in again.
    if (cParcelRegionlist* pParcels = gGame.GetParcelRegionList())
        pParcels->ForEach([](cParcelRegion& r) {
            r.m_uRegionID = kNoRegionByte;
            r.m_uKingdomID = kNoRegionByte;
            r.m_uFlags &= uint8_t(~PARCEL_REGION_ESTATE);
            return true;
        });
    if (cKingdomList* pKingdoms = gGame.GetKingdomList())
        pKingdoms->ClearKingdomTypes();
    gGame.m_PlayerList.Clear();
    GetScenarioGoalList().Clear();
    cMercenarySystem::Reset();
    if (g_pVassalSystem)
        g_pVassalSystem->ClearScenarioBindings();
    gScenarioCastleName[0] = 0;
    gScenarioTriggerLibrary[0] = 0;
    gScenarioType = eScenarioType_Resource;
    gScenarioAIHouseCount = gScenarioHumanHouseCount = 0;
    gScenarioDefaultHouse = -1;
    gScenarioCastleOwner = -1;
    WStrCopy(gScenarioFileName, kScenarioInfoChars, std::u16string_view(stem).substr(0, kScenarioInfoChars - 1));
    GetBattleScenarioCompanyManager().ClearList();
}
}  // namespace

bool cMapEditor::LoadScenario(const char16_t* pFileName)
{
    // A refused name returns before the counter moves or anything is emptied, so the scenario
    // already loaded stays as it was.
    if (!pFileName || !IsPlainScenarioName(pFileName))
    {
        LogPrintf(kMessagesLog, u"a", u"cMapEditor::LoadScenario - \"%s\" is not a plain name\n",
                  pFileName ? pFileName : u"");
        m_pLoadFailure = kScenarioBadName;
        return false;
    }
    ++m_iScenarioReads;
    const std::u16string stem = ScenarioStem(pFileName);
    const std::u16string path = WFormat(kScenarioFileFormat, stem.c_str());
    cFileLoader file;
    file.Open(path.c_str(), FILELOADER_LOAD, nullptr, 0, kDataArchive);
    if (file.Status() != FILELOADER_LOADED)
    {
        LogPrintf(kMessagesLog, u"a", u"cMapEditor::LoadScenario - cannot read %s\n", path.c_str());
        // The null text still empties the world and sets the failure to kScenarioNotFound, so a
        // missing file does not leave the previous scenario standing.
        ReadScenario(stem.c_str(), nullptr, 0);
        return false;
    }
    // A negative size becomes 0, as the cast alone would turn it into a huge length.
    return ReadScenario(stem.c_str(), file.Data(), file.Size() > 0 ? size_t(file.Size()) : 0);
}

// The relations are set up whether or not the read succeeded. With the info-only flag the world is
// emptied all the same; what this method leaves out is the water values and the overview colours.
bool cMapEditor::ReadScenario(const char16_t* pName, const uint8_t* pText, size_t size)
{
    const bool quick = (gGame.m_uFlags & GAME_FLAG_LOAD_SCENARIO_INFO_ONLY) != 0;
    EmptyScenarioWorld(pName ? pName : u"");
    bool ok = false;
    m_pLoadFailure = kScenarioNotFound;
    if (pText)
    {
        cScenarioLoad reader;  // clears the validation, relations and battle flags
        // A refusal makes the load fail even when ReadText returns true, and is reported as a bad
        // file name ahead of damage.
        ok = reader.ReadText(pText, size) && !reader.WasRefused();
        m_pLoadFailure = ok ? nullptr : reader.WasRefused() ? kScenarioBadName : kScenarioDamaged;
    }
    else
    {
        // No file: the reader's flags are cleared all the same.
        cScenarioLoad reader;
    }
    SetUpScenarioRelations();
    if (!quick)
    {
        cWaterTweakValues::Instance().Load(cWaterTweakValues::kFileName);
        if (cBaseMap* pMap = gGame.GetKingdomMap())
            if (cOverviewMap* pOverview = pMap->GetOverviewMap())
                pOverview->UpdateColours();
    }
    m_iScenarioType = gScenarioType;
    return ok;
}

// This runs the ordinary LoadScenario, so asking for the header of a plain name discards the
// scenario in memory. On failure the header holds its defaults.
bool cMapEditor::LoadScenario(const char16_t* pFileName, ScenarioHeader& header)
{
    header = ScenarioHeader();
    const uint32_t saved = gGame.m_uFlags;
    gGame.m_uFlags |= GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
    const bool ok = LoadScenario(pFileName);
    // Only the info-only bit goes back to its former value; other flags changed during the load
    // keep their new state. A caller that had the bit set finds it still set.
    gGame.m_uFlags = (gGame.m_uFlags & ~GAME_FLAG_LOAD_SCENARIO_INFO_ONLY) | (saved & GAME_FLAG_LOAD_SCENARIO_INFO_ONLY);
    if (!ok)
        return false;
    header.m_iKind = gScenarioType;
    header.m_iHumanHouses = gScenarioHumanHouseCount;
    header.m_bMultiplayer = gbBattleMultiplayer;
    header.m_bTutorial = gbBattleTutorial;
    return true;
}

bool ValidateScenario(std::u16string& report)
{
    report.clear();
    bool ok = true;
    // Each check stands before "&& ok", so it runs even after an earlier one failed and can add to
    // the report; "ok && check" would stop at the first failure. A list that does not exist counts
    // as valid.
    if (const cParcelRegionlist* pParcels = gGame.GetParcelRegionList())
        ok = pParcels->ValidateScenario(report) && ok;
    if (const cRegionList* pRegions = gGame.GetRegionList())
        ok = pRegions->Validate(report) && ok;
    if (const cKingdomList* pKingdoms = gGame.GetKingdomList())
        ok = pKingdoms->Validate(report) && ok;
    ok = gGame.m_PlayerList.ValidateHouses(report) && ok;
    if (g_pVassalSystem)
        ok = g_pVassalSystem->ValidateScenarioVassals(report) && ok;
    // The flag is only raised here; a validation without faults does not clear it.
    if (!ok)
        gbScenarioInvalid = 1;
    return ok;
}

// Validation comes after the write and does not affect the result, so a scenario with faults is
// still saved and gives true. The preview needs the kingdom map's overview map, and its outcome is
// not returned either.
bool SaveScenarioFile(const char16_t* pName)
{
    if (!pName || !IsPlainScenarioName(pName))
        return false;
    const std::u16string stem = ScenarioStem(pName);
    if (stem.empty())
        return false;
    const std::string text = BuildScenarioText();
    if (!cFileSystem::WriteWholeFile(WFormat(kScenarioFileFormat, stem.c_str()), text.data(), text.size()))
        return false;
    ValidateScenarioToLog(stem.c_str());
    if (cBaseMap* pMap = gGame.GetKingdomMap())
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->SavePreviewImage(WFormat(kScenarioPreviewFormat, stem.c_str()).c_str(), false);
    return true;
}

namespace
{
int32_t SF_savescenario(GSInterpreter* p)
{
    if (const char16_t* pName = p->PopString())
        SaveScenarioFile(pName);
    return 0;
}

// The script gets 0 whether or not the load worked; the reason for a failure stays in
// GetLoadFailure.
int32_t SF_loadscenario(GSInterpreter* p)
{
    if (const char16_t* pName = p->PopString())
        GetMapEditor().LoadScenario(pName);
    return 0;
}

// Sets gScenarioMapName, not the gScenarioFileName that a load fills. A name that is not plain
// leaves the old value, and a long one is cut to leave room for the terminator.
int32_t SF_setscenariofilename(GSInterpreter* p)
{
    if (const char16_t* pName = p->PopString(); pName && IsPlainScenarioName(pName))
        WStrCopy(gScenarioMapName, kScenarioInfoChars, std::u16string_view(pName).substr(0, kScenarioInfoChars - 1));
    return 0;
}

int32_t SF_setscenariotriggerfilename(GSInterpreter* p)
{
    if (const char16_t* pName = p->PopString(); pName && IsPlainScenarioName(pName))
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars,
                 std::u16string_view(pName).substr(0, kScenarioTriggerLibraryChars - 1));
    return 0;
}

// Stores the text "NULL", which differs from the empty string that a load starts from.
int32_t SF_setnulltrigger(GSInterpreter*)
{
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"NULL");
    return 0;
}

// The name goes into the dialog's edit box, not back to the script as a value; without that item,
// or if it is of another kind, nothing happens.
int32_t SF_getscenariotriggerfilename(GSInterpreter*)
{
    if (DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(u"Scenario_Editor_TriggerEditBox", false) : nullptr)
        if (pItem->GetItemType() == DLG_KIND_EDITBOX)
            pItem->SetText(gScenarioTriggerLibrary, false, true);
    return 0;
}
}  // namespace

// The pair of nulls ends the table, so a new function goes before it.
const GSOperatorEntry g_ScenarioFileFunctions[] = {
    {"savescenario", SF_savescenario},
    {"loadscenario", SF_loadscenario},
    {"setscenariofilename", SF_setscenariofilename},
    {"setscenariotriggerfilename", SF_setscenariotriggerfilename},
    {"setnulltrigger", SF_setnulltrigger},
    {"getscenariotriggerfilename", SF_getscenariotriggerfilename},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// Castle pieces of the editor's layout (the castle editor's placement rules
// and its client pieces come with the castle editor).

bool cMapEditor::PlaceCastlePiece(const char* pName, int32_t x, int32_t y, int32_t kind, cFixed rotation, uint8_t byte)
{
    if (kind < 0 || kind > 8 || !pName)
        return false;
    if (!m_pCastleLayout)
        m_pCastleLayout = std::make_unique<cEditorCastleLayout>();
    const int32_t index = CellIndexAt(x, y);
    if (index < 0)
        return false;
    m_bLayoutDirty = 1;
    const cCastleComponentType* pType =
        gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(pName) : nullptr;
    // The cell must be filled before CreateComponent, which takes only the index and reads the
    // piece back from the layout.
    m_pCastleLayout->SetPiece(index, kind, 0, rotation, pType, 0, 0);
    float position[3] = {0.0f, 0.0f, 0.0f};
    if (const cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->GetTileWorldPosition(x, y, position);
    // 16 is the bit that CreateComponent tests in createFlags, and byte arrives as its clientFlag.
    // The result is not checked, so true from this method means that the cell was set, not that an
    // object was made.
    m_pCastleLayout->CreateComponent(index, position, 16, byte);
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->RedrawRegion(-1, -1, -1, -1);
    RefreshCastlePieces(true, true);
    return true;
}

void cMapEditor::GetCastlePieceCell(const cClientGameObject*, int32_t& x, int32_t& y) const
{
    x = y = -1;
}

void cMapEditor::UndoCastlePiece(cClientGameObject* pObject)
{
    int32_t x, y;
    GetCastlePieceCell(pObject, x, y);
    if (x < 0 || !m_pCastleLayout)
        return;
    m_Selection.clear();
    SelectObjectsAtTile(x, y);
    m_pCastleLayout->ClearPieceAt(CellIndexAt(x, y));
    DeleteSelected(false);
}
