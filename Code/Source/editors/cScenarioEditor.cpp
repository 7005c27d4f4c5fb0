/*
 * Backs the scenario editor's pages and part of the player setup screen with functions that game
 * scripts call by name through the table at the end. A script function pops its operands, looks up
 * dialog items by name, changes a game object or refreshes a page, and hands results back by
 * pushing them on the interpreter. What a "container" is depends on the map editor's edit action
 * bits: region, kingdom and house are tested in that order. The selected ids live in the map
 * editor, so setcurrentcontainer has to run before the calls that work on the selection. Render
 * type, destructive terrain mode and castle file list sit in one shared state object.
 */
#include "editors/cScenarioEditor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cLogFile.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/EditorUnitTypes.h"
#include "editors/cMapEditor.h"
#include "editors/cUndo.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileMap.h"
#include "maps/cTileRenderMap.h"
#include "resource/cMercenarySystem.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/PlayerSetup.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kContainerList = u"Scenario_ContainerListbox";
constexpr const char16_t* kAssignVassals = u"Scenario_Editor_Assign_Vassals";
constexpr const char16_t* kEditVassals = u"NobleHouse_EditVassals";
constexpr const char16_t* kCultureList = u"SEIHouseCultureListbox";
constexpr const char16_t* kAbilityList = u"SEIHouseSpecAbilitiesListbox";
constexpr const char16_t* kLevelList = u"SEIHouseSpecAbilitiesLevelListbox";
constexpr const char16_t* kFromList = u"SEIHousePoliticsFromListbox";
constexpr const char16_t* kToList = u"SEIHousePoliticsToListbox";
constexpr const char16_t* kStateList = u"SEIHousePoliticsStateListbox";
constexpr const char16_t* kAttitudeList = u"SEIHousePoliticsAttitudeListbox";
constexpr const char16_t* kFriendEdit = u"SEI_PoliticsFriendValueEdit";
constexpr const char16_t* kMercTypeList = u"SEI_MercTypeListbox";
constexpr const char16_t* kMercPercentEdit = u"SEI_MercPercentEditbox";
constexpr const char16_t* kLocationCombo = u"LocationModifiersCombobox";
constexpr const char16_t* kVariableEdit = u"VariableEditbox";
constexpr const char16_t* kCastleList = u"SEICastleListbox";
constexpr const char16_t* kNoHouseSelected = u"You need to select a house from the listbox first!";
constexpr int32_t kRemoveContainerCall = CB_SCENARIOEDITOR_REMOVE_CONTAINER;
// Stored in m_iRenderType when no render type is chosen. Scripts see this as -1:
// setcurrentrendertype turns -1 into 16 and getcurrentrendertype turns 16 back into -1.
constexpr int32_t kNoRenderType = 16;

// One row of a fixed list box. The text is only shown; the data is what SeSelectedData returns and
// the setters use, so texts may change freely but data values may not.
struct SesRow
{
    const char16_t* text;
    int32_t data;
};

// The data goes unchanged into the house's m_iNationality and is matched against it when a house
// is shown.
constexpr SesRow kCultures[] = {{u"English", 0}, {u"Scottish", 1}, {u"Irish", 2},    {u"French", 3},
                              {u"Flemish", 4}, {u"Swiss", 5},    {u"Teutonic", 6}, {u"Italian", 7}};
// The row order matters as well as the data here: SF_SEIUpdatePoliticalRelationships selects a row
// of this list by its position, not by its data.
constexpr SesRow kStates[] = {{u"At War", 1}, {u"At Peace", 2}, {u"Allies", 3}};
// The data 0..2 is stored in m_FightingModes of the From house; the setter refuses values outside
// this range.
constexpr SesRow kAttitudes[] = {{u"No Quarter", 0}, {u"Honorable Fighting", 1}, {u"Neutral", 2}};
// The data chooses where a percentage is kept: 0 the retainer values, 1 the agent values, 2 a unit
// type's m_iEngineerPercent, 3 its m_iCaptainPercent.
constexpr SesRow kMercTypes[] = {{u"Retainer", 0}, {u"Agent", 1}, {u"Siege Engineer", 2}, {u"Mercenary Captain", 3}};
// The data is the index passed to SetMercenaryRetainerValue and GetMercenaryRetainerValue. A new
// row needs cMercenarySystem::kRetainerValues to cover it, or the setter ignores it.
constexpr SesRow kRetainers[] = {{u"Merchant", 0}, {u"Alewife", 1},       {u"Sword Master", 2}, {u"Artists", 3},
                               {u"Holy Scholars", 4}, {u"Mason", 5}, {u"Mediator", 6}};
// The data is the index of the agent value, limited in the setter by
// cMercenarySystem::kAgentValues.
constexpr SesRow kAgents[] = {{u"Spy", 0},
                            {u"Saboteur", 1},
                            {u"Assassin", 2},
                            {u"Fair Maiden", 3},
                            {u"Minstrels", 4},
                            {u"Destitute Monks", 5},
                            {u"Traveling Troupe", 6},
                            {u"Thieves", 7},
                            {u"Corrupt Cardinal", 8},
                            {u"Disillusioned Peasantry", 9}};
// The data is the ability number given to the house's SetSpecialAbility and GetSpecialAbility.
constexpr SesRow kAbilities[] = {{u"Castle Construction Cost", 0},
                               {u"Recruitment Cost", 1},
                               {u"Mercenary Cost", 2},
                               {u"Morale Recovery Rate", 3},
                               {u"Movement Rate", 4},
                               {u"Food Production", 5},
                               {u"Money Production", 6},
                               {u"Church Productivity Bonus", 7},
                               {u"Construction Point Production", 8},
                               {u"Loot", 9},
                               {u"Foraging Penalty", 10},
                               {u"Food Consumption", 11},
                               {u"Parcel Growth", 12},
                               {u"Pillage Speed", 13}};
// The data is the level stored for an ability. It isn't a plain scale of strength: 6 follows level
// 5 but stands for a penalty.
constexpr SesRow kLevels[] = {{u"No Ability", 0}, {u"Level 1", 1}, {u"Level 2", 2}, {u"Level 3", 3},
                            {u"Level 4", 4},    {u"Level 5", 5}, {u"Penalty", 6}};
// The position of a name is the index of the region's location variable, so the order must match
// the one used by GetLocationVariable and SetLocationVariable.
constexpr const char16_t* kLocationNames[] = {u"Revolt", u"Famine", u"Disease", u"Weather", u"Vendetta"};
// Indexed by m_iDestructiveTerrain, which the toggle keeps in 0..2.
constexpr const char16_t* kDestructiveMarks[3] = {u"N", u"D", u"U"};

cMapEditor& SeEditor() { return GetMapEditor(); }
// Null without a dialog system, for a null name or when no item is found, so the helpers below can
// be called while their dialog is absent.
DlgItem* SeFindItem(const char16_t* pName) { return g_pDlgSys && pName ? g_pDlgSys->FindItem(pName, false) : nullptr; }
// An item of another kind also gives null, because the cast is checked at run time; a cast of null
// is null too.
DlgListbox* SeFindList(const char16_t* pName) { return dynamic_cast<DlgListbox*>(SeFindItem(pName)); }

void SeMessage(const char16_t* pText) { QueueMessageBoxCall(pText, false, false, nullptr, false); }

// Used for literal text, hence the first false; captions given as a T_ key pass true to SetText
// instead.
void SeSetItemText(const char16_t* pName, const std::u16string& text)
{
    if (DlgItem* pItem = SeFindItem(pName))
        pItem->SetText(text.c_str(), false, true);
}

// The item's text narrowed to code page 1252 so that atoi and atof can read it. A missing item or
// a null text gives an empty string.
std::string SeItemText8(const char16_t* pName)
{
    const DlgItem* pItem = SeFindItem(pName);
    const char16_t* pText = pItem ? pItem->GetText() : nullptr;
    return pText ? U16ToCp1252(pText) : std::string();
}

// atoi stops at the first character that is not part of the number: "12abc" gives 12, while an
// empty box, a missing item and plain words give 0. Callers can't tell these from a typed 0.
int32_t SeItemInt(const char16_t* pName) { return std::atoi(SeItemText8(pName).c_str()); }

void SeShowItem(const char16_t* pName, bool bShow)
{
    if (DlgItem* pItem = SeFindItem(pName))
        pItem->SetVisible(bShow);
}

// The row data of the list's selected row; false when none is selected.
bool SeSelectedData(const char16_t* pName, int32_t& out)
{
    const DlgListbox* pList = SeFindList(pName);
    const int32_t row = pList ? pList->GetSelectedIndex() : -1;
    // On failure out keeps the caller's value. The upper bound guards against a selected index
    // beyond the rows the list holds.
    if (!pList || row < 0 || row >= pList->GetItemCount())
        return false;
    out = pList->GetItemData(row);
    return true;
}

// Selects the row whose data is value (no row when none has it).
void SeSelectData(const char16_t* pName, int32_t value)
{
    DlgListbox* pList = SeFindList(pName);
    if (!pList)
        return;
    // The first row with the value wins when several rows carry it.
    for (int32_t i = 0; i < pList->GetItemCount(); ++i)
        if (pList->GetItemData(i) == value)
        {
            // A row that is already selected is left alone, so refreshing a page doesn't select it
            // a second time.
            if (pList->GetSelectedIndex() != i)
                pList->SelectItem(i);
            return;
        }
    pList->ClearSelection();
}

// The array length N is deduced, so a table can grow without a count to keep in step. With
// bEmptyFirst false the rows are added to whatever the list already holds.
template <size_t N>
void SeFillList(const char16_t* pName, const SesRow (&rows)[N], bool bEmptyFirst)
{
    DlgListbox* pList = SeFindList(pName);
    if (!pList)
        return;
    if (bEmptyFirst)
        pList->RemoveAllItems();
    for (const SesRow& r : rows)
        pList->AddItem(r.text, r.data, true);
}

// The row data is the player id, which the readers hand to GetPlayer, not the position in the
// player list. Null entries are skipped, a house without a name gets an empty text, and the list
// is not emptied first.
void SeFillHouseList(DlgListbox& list)
{
    const cPlayerList& houses = gGame.m_PlayerList;
    for (int32_t i = 0; i < houses.GetCount(); ++i)
        if (const cPlayer* p = houses.GetPlayer(i))
        {
            const char16_t* pName = cPlayer::GetDisplayName(p);
            list.AddItem(pName ? pName : u"", p->GetPlayerId(), true);
        }
}

// A number operand (integer, 8.8 fixed or float truncated); a wrong type is
// error 14, a missing one error 6.
bool SePopNumber(GSInterpreter* p, int32_t& out)
{
    // The count is tested before popping, so an empty stack raises the error here and PopObject
    // isn't reached.
    if (p->OperandCount() <= 0)
    {
        p->RaiseErrorCode(6);
        return false;
    }
    // The operand leaves the stack even when its type turns out to be wrong.
    const GSObject o = p->PopObject();
    int32_t i = 0, fixed = 0;
    float f = 0.0f;
    if (!GSObject::ToNumbers(o, i, fixed, f))
    {
        p->RaiseErrorCode(14);
        return false;
    }
    // The cast cuts a real towards zero: 2.9 gives 2 and -2.9 gives -2. Other numbers use the
    // integer that ToNumbers worked out.
    out = o.Code() == GS_REAL ? int32_t(f) : i;
    return true;
}

// Makes the same checks with the same error codes as SePopNumber but keeps the fraction, since
// ToNumbers writes the float straight into out.
bool SePopReal(GSInterpreter* p, float& out)
{
    if (p->OperandCount() <= 0)
    {
        p->RaiseErrorCode(6);
        return false;
    }
    const GSObject o = p->PopObject();
    int32_t i = 0, fixed = 0;
    if (!GSObject::ToNumbers(o, i, fixed, out))
    {
        p->RaiseErrorCode(14);
        return false;
    }
    return true;
}

// A text operand (a wrong type is error 14).
const char16_t* SePopText(GSInterpreter* p) { return p->PopString(); }

// The edit actions are bits, so each of these three tests asks whether one of its bits is set.
// Callers chain them with else, and the first match decides the kind of container.
bool SeRegionMode(int32_t a) { return (a & (EDIT_ACTION_CREATE_REGIONS | EDIT_ACTION_CREATE_ESTATES)) != 0; }
bool SeKingdomMode(int32_t a) { return (a & EDIT_ACTION_CREATE_KINGDOMS) != 0; }
bool SeHouseMode(int32_t a) { return (a & (EDIT_ACTION_CREATE_HOUSES | EDIT_ACTION_SCENARIO_VASSAL)) != 0; }

// The id may be -1 or belong to a region since removed; callers test the result for null.
cRegion* SeCurrentRegion() { return gGame.GetRegion(SeEditor().m_iSelectedRegion); }
cKingdom* SeCurrentKingdom()
{
    cKingdom* pKingdom = gGame.GetKingdom(SeEditor().m_iSelectedKingdom);
    // A kingdom record can exist without being defined; such a record counts as no selection.
    return pKingdom && pKingdom->IsDefined() ? pKingdom : nullptr;
}
cPlayer* SeCurrentHouse() { return gGame.GetPlayer(SeEditor().m_iSelectedHouse); }

// The overview belongs to the kingdom map, not to the current map, so it is redrawn from there
// whichever map is being edited. Without a kingdom map or overview nothing happens.
void SeRedrawOverview()
{
    if (cBaseMap* pMap = gGame.GetKingdomMap())
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->Rebuild();
}

// Null without a rating system or without ratings for the house; the house page then shows the
// lowest rating.
cHouseRatings* SeRatingsOf(const cPlayer& house)
{
    return g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(house.GetPlayerId()) : nullptr;
}

// Takes a region off both the home and the owned list of a house. A negative owner means no house.
// The region's own m_iOwner isn't changed here; that is left to the caller.
void SeDropRegionFromHouse(int32_t owner, int32_t region)
{
    if (owner < 0)
        return;
    if (cPlayer* pHouse = gGame.GetPlayer(owner))
    {
        pHouse->RemoveHomeRegion(region);
        // std::erase removes every entry equal to the region, so a repeated entry goes too.
        std::erase(pHouse->m_OwnedRegions, region);
    }
}

// The current map's tiles matched again, its render map reset (level rows /
// 8) and the overview redrawn.
void SeAfterTerrainChange(cBaseMap& map)
{
    map.MatchTiles();
    // For a map 256 tiles high the render map is reset with 32. Without a render map only the
    // tiles and the overview are refreshed.
    if (cTileRenderMap* pRender = map.GetOwnRenderMap())
        pRender->Reset(map.GetHeightInTiles() / 8);
    SeRedrawOverview();
}
}  // namespace

// The single state object, built on the first call and kept until the program ends, so every
// script function sees the same render type, terrain mode and castle list.
cScenarioEditorState& GetScenarioEditorState()
{
    static cScenarioEditorState s_State;
    return s_State;
}

// ---------------------------------------------------------------------------
// Containers

void RemoveScenarioContainer(int32_t id)
{
    // The edit mode decides whether id names a region, a kingdom or a house. Each branch undoes
    // links to the container first, then removes it, and then drops the editor's selection if that
    // was the removed one. In any other mode the function returns before the map is touched.
    cMapEditor& editor = SeEditor();
    const int32_t a = editor.m_iEditActions;
    if (SeRegionMode(a))
    {
        // Contains is asked first, so an id that isn't in the region list ends as a null region
        // and nothing but the button changes.
        cRegionList* pRegions = gGame.GetRegionList();
        cRegion* pRegion = pRegions && pRegions->Contains(id) ? pRegions->GetRegion(id) : nullptr;
        SeShowItem(kAssignVassals, false);
        if (!pRegion)
            return;
        // Every kingdom that lists the region lets it go, whatever kingdom
        // the region names.
        if (cKingdomList* pKingdoms = gGame.GetKingdomList())
            for (int32_t k : pKingdoms->GetDefined())
                if (cKingdom* pKingdom = pKingdoms->GetKingdom(k))
                    pKingdom->RemoveRegion(id);
        // The steps from here to Reset read the region's m_iOwner and m_Parcels, so they have to
        // stay ahead of Reset and Initialize.
        pRegion->SetKingdomID(-1);
        pRegion->ClearRegionVassals();
        // House 0 is a house: every owner of 0 or above gives the region up.
        SeDropRegionFromHouse(pRegion->m_iOwner, id);
        // The parcels outlive the region. Both of their bytes are set to the "no region" mark, so
        // none goes on naming the removed region or its kingdom.
        if (cParcelRegionlist* pParcels = gGame.GetParcelRegionList())
            for (int32_t p : pRegion->m_Parcels)
                if (cParcelRegion* r = pParcels->Get(p))
                    r->m_uRegionID = r->m_uKingdomID = kNoRegionByte;
        pRegion->Reset();
        pRegion->Initialize();
        pRegions->RemoveRegion(id);
        if (editor.m_iSelectedRegion == id)
            editor.m_iSelectedRegion = -1;
    }
    else if (SeKingdomMode(a))
    {
        cKingdomList* pKingdoms = gGame.GetKingdomList();
        cKingdom* pKingdom = pKingdoms ? pKingdoms->GetKingdom(id) : nullptr;
        SeShowItem(kAssignVassals, false);
        if (!pKingdom || !pKingdom->IsDefined())
            return;
        pKingdom->ClearKingdomVassals();
        // The regions stay when their kingdom goes. Each loses its owner, its occupying player and
        // its kingdom, and the owning house gives it up before m_iOwner is overwritten with -1.
        for (int32_t r : pKingdom->m_Regions)
            if (cRegion* pRegion = gGame.GetRegion(r))
            {
                SeDropRegionFromHouse(pRegion->m_iOwner, r);
                pRegion->m_iOwner = -1;
                pRegion->SetOccupyingPlayer(-1);
                pRegion->SetKingdomID(-1);
            }
        // The owner is read before Clear below, and house 0 counts as an owner. The kingdom leaves
        // both lists of that house.
        if (pKingdom->m_iOwner >= 0)
            if (cPlayer* pHouse = gGame.GetPlayer(pKingdom->m_iOwner))
            {
                std::erase(pHouse->m_OwnedKingdoms, id);
                std::erase(pHouse->m_HomeKingdoms, id);
            }
        // Both steps are needed: SeCurrentKingdom asks the record whether it is defined, while the
        // list box filler walks the ids that GetDefined returns.
        pKingdom->Clear();
        pKingdoms->RemoveDefined(id);
        if (editor.m_iSelectedKingdom == id)
            editor.m_iSelectedKingdom = -1;
    }
    else if (SeHouseMode(a))
    {
        cPlayer* pHouse = gGame.GetPlayer(id);
        SeShowItem(kEditVassals, false);
        if (!pHouse)
            return;
        pHouse->m_HomeRegions.clear();
        pHouse->m_OwnedRegions.clear();
        // After the removal only the id is used, no longer pHouse.
        gGame.m_PlayerList.Remove(id);
        if (editor.m_iSelectedHouse == id)
            editor.m_iSelectedHouse = -1;
    }
    else
        return;
    // Reached from all three branches once something was removed. The borders are rebuilt before
    // the overview is redrawn.
    if (cBaseMap* pMap = gGame.GetKingdomMap())
        pMap->RebuildBorders();
    SeRedrawOverview();
}

// Reads the four boxes, checks them all and only then writes, so a bad value leaves the house as
// it was. Returns false with a message when no house is selected or a value is out of range, and
// false without one when the selected id has no house.
bool SetHouseVariablesFromBoxes()
{
    // The house comes from the selected row of the container list, not from the editor's
    // m_iSelectedHouse.
    int32_t id = -1;
    if (!SeSelectedData(kContainerList, id))
    {
        SeMessage(kNoHouseSelected);
        return false;
    }
    cPlayer* pHouse = gGame.GetPlayer(id);
    if (!pHouse)
        return false;
    const int32_t gold = SeItemInt(u"SEIHouseStartingGoldEditbox");
    // The boxes show ratings as 1..7 and the ratings are kept as 0..6: a typed 7 becomes 6. An
    // empty box reads as 0, becomes -1 and is refused below, whereas an empty gold box is a valid
    // 0.
    const int32_t christianity = SeItemInt(u"SEIHouseStartingChristianityEditbox") - 1;
    const int32_t chivalry = SeItemInt(u"SEIHouseStartingChivalryEditbox") - 1;
    const int32_t honor = SeItemInt(u"SEIHouseStartingHonorEditbox") - 1;
    // All conditions are worked out when the table is built; the loop reports only the first bad
    // one, in the order gold, Christianity, chivalry, honor.
    const struct
    {
        bool bad;
        const char16_t* text;
    } checks[] = {
        {gold < 0 || gold > 99999, u"Gold starting amount must be between 0 and 99999!"},
        {christianity < 0 || christianity > 6, u"Christianity rating must be between 1 and 7!"},
        {chivalry < 0 || chivalry > 6, u"Chivalry rating must be between 1 and 7!"},
        {honor < 0 || honor > 6, u"Honor rating must be between 1 and 7!"},
    };
    for (const auto& c : checks)
        if (c.bad)
        {
            SeMessage(c.text);
            return false;
        }
    // The rating types are 1 for Christianity, 0 for chivalry and 2 for honor; SeShowHouseValues
    // reads them with the same numbers. Without ratings this part is skipped, but culture and gold
    // are still stored.
    if (cHouseRatings* pRatings = SeRatingsOf(*pHouse))
    {
        pRatings->SetRatingLevel(1, christianity, false);
        pRatings->SetRatingLevel(0, chivalry, false);
        pRatings->SetRatingLevel(2, honor, false);
    }
    // With no culture selected the house keeps the one it has.
    int32_t culture = -1;
    if (SeSelectedData(kCultureList, culture))
        pHouse->m_iNationality = culture;
    pHouse->m_iStartingTreasury = gold;
    return true;
}

namespace
{
// ---- list fillers and selection

int32_t SF_addcontainertolist(GSInterpreter* p)
{
    // The operand names the list box to fill. The return value is 0 on every path, as in all
    // script functions here; it carries no result.
    DlgListbox* pList = SeFindList(SePopText(p));
    if (!pList)
        return 0;
    const int32_t a = SeEditor().m_iEditActions;
    // The row data is the container's id, the number that setcurrentcontainer and
    // RemoveScenarioContainer take. Single bits are tested here rather than SeRegionMode and
    // SeHouseMode, so the estate and vassal actions add no rows.
    if (a & EDIT_ACTION_CREATE_REGIONS)
    {
        if (cRegionList* pRegions = gGame.GetRegionList())
            for (int32_t id : pRegions->GetDefined())
                if (const cRegion* r = pRegions->GetRegion(id))
                    pList->AddItem(r->GetName(), id, true);
        SeRedrawOverview();
    }
    else if (a & EDIT_ACTION_CREATE_KINGDOMS)
    {
        if (cKingdomList* pKingdoms = gGame.GetKingdomList())
            for (int32_t id : pKingdoms->GetDefined())
                if (const cKingdom* k = pKingdoms->GetKingdom(id))
                    pList->AddItem(k->GetName(), id, true);
        SeRedrawOverview();
    }
    else if (a & EDIT_ACTION_CREATE_HOUSES)
        SeFillHouseList(*pList);
    return 0;
}

int32_t SF_showhouselist(GSInterpreter* p)
{
    // Fills the named list with houses whatever the edit mode is, unlike addcontainertolist.
    if (DlgListbox* pList = SeFindList(SePopText(p)))
        SeFillHouseList(*pList);
    return 0;
}

// The reverse of SetHouseVariablesFromBoxes: it puts a house's stored values into the boxes and
// lists that function reads. The two must agree on item names, rating types and the offset of 1.
void SeShowHouseValues(const cPlayer& house)
{
    if (DlgItem* pButton = SeFindItem(house.IsComputerControlled() ? u"NobleHouse_CreationAIButton"
                                                                  : u"NobleHouse_CreationHumanButton"))
        if (auto* pRadio = dynamic_cast<DlgButton*>(pButton))
            pRadio->DepressAsRadioButton();
    // A house without an AI file is shown as NULLAI instead of an empty box.
    SeSetItemText(u"Scenario_Editor_PersonalityEditBox", house.m_AIFile.empty() ? u"NULLAI" : house.m_AIFile);
    SeSetItemText(u"SEIHouseStartingGoldEditbox", WFormat(u"%d", house.m_iStartingTreasury));
    const cHouseRatings* pRatings = SeRatingsOf(house);
    const std::pair<const char16_t*, int32_t> ratings[] = {{u"SEIHouseStartingChristianityEditbox", 1},
                                                           {u"SEIHouseStartingChivalryEditbox", 0},
                                                           {u"SEIHouseStartingHonorEditbox", 2}};
    // Stored level 0 is shown as 1 and 6 as 7. Without ratings the level counts as 0, so the box
    // shows 1.
    for (const auto& [name, type] : ratings)
        SeSetItemText(name, WFormat(u"%d", (pRatings ? pRatings->GetLevel(type) : 0) + 1));
    SeSelectData(kCultureList, house.m_iNationality);
    // The level list depends on which ability is selected; with none selected it stays as it is.
    int32_t ability = -1;
    if (SeSelectedData(kAbilityList, ability))
        SeSelectData(kLevelList, house.GetSpecialAbility(ability));
}

int32_t SF_setcurrentcontainer(GSInterpreter* p)
{
    int32_t id = 0;
    if (!SePopNumber(p, id))
        return 0;
    // The id is stored without a check; the SeCurrent helpers return null for one that names
    // nothing. The two variable modes only move the selection, while the other modes also show
    // their vassal button.
    cMapEditor& editor = SeEditor();
    const int32_t a = editor.m_iEditActions;
    if (SeRegionMode(a))
    {
        editor.m_iSelectedRegion = id;
        SeShowItem(kAssignVassals, SeFindItem(kAssignVassals) != nullptr);
    }
    else if (SeKingdomMode(a))
    {
        editor.m_iSelectedKingdom = id;
        SeShowItem(kAssignVassals, SeFindItem(kAssignVassals) != nullptr);
    }
    else if (SeHouseMode(a))
    {
        editor.m_iSelectedHouse = id;
        SeShowItem(kEditVassals, true);
        // A house selection fills the house page at once, so the boxes match the new house before
        // they are read back.
        if (const cPlayer* pHouse = gGame.GetPlayer(id))
            SeShowHouseValues(*pHouse);
    }
    else if (a & EDIT_ACTION_KINGDOM_VARIABLES)
        editor.m_iSelectedKingdom = id;
    else if (a & EDIT_ACTION_REGION_VARIABLES)
        editor.m_iSelectedRegion = id;
    return 0;
}

int32_t SF_RemoveScenarioContainer(GSInterpreter* p)
{
    int32_t id = 0;
    if (SePopNumber(p, id))
        RemoveScenarioContainer(id);
    return 0;
}

int32_t SF_ScenarioEditorRightClickLookAtContainer(GSInterpreter*)
{
    // Moves the view to the selected region by way of its estate parcel's centre tile. It works
    // only while regions are being created and a current map exists.
    const cRegion* pRegion = SeCurrentRegion();
    cBaseMap* pMap = gGame.GetCurrentMap();
    if (!(SeEditor().m_iEditActions & EDIT_ACTION_CREATE_REGIONS) || !pRegion || !pMap)
        return 0;
    const cParcelRegionlist* pParcels = gGame.GetParcelRegionList();
    if (const cParcelRegion* r = pParcels ? pParcels->Get(pRegion->m_iEstateParcelId) : nullptr)
    {
        // Both start at -1, so if no centre tile is filled in the view stays where it is.
        int32_t x = -1, y = -1;
        r->GetCenterTile(x, y);
        if (x >= 0 && y >= 0)
            pMap->LookAtTile(x, y);
    }
    return 0;
}

int32_t SF_addselectedparceltoregion(GSInterpreter* p)
{
    int32_t parcel = 0;
    if (!SePopNumber(p, parcel))
        return 0;
    // HasParcel keeps a parcel from being listed twice in the region. The overview is redrawn
    // below even when nothing was added.
    if (cRegion* pRegion = SeCurrentRegion(); pRegion && !pRegion->HasParcel(parcel))
        pRegion->AddParcel(parcel);
    SeRedrawOverview();
    return 0;
}

// ---- names and titles

enum eTitle
{
    TITLE_MALE,
    TITLE_FEMALE,
};

// One body serves both titles; tTitle is fixed at compile time and the table registers an instance
// for each. The text is popped before the mode is looked at, so the operand is used up even where
// nothing is set.
template <eTitle tTitle>
int32_t SF_SetContainerTitle(GSInterpreter* p)
{
    const char16_t* pText = SePopText(p);
    if (!pText)
        return 0;
    const int32_t a = SeEditor().m_iEditActions;
    if (SeRegionMode(a))
    {
        if (cRegion* r = SeCurrentRegion())
            tTitle == TITLE_MALE ? r->SetMaleTitle(pText) : r->SetFemaleTitle(pText);
    }
    else if (SeKingdomMode(a))
        if (cKingdom* k = SeCurrentKingdom())
            tTitle == TITLE_MALE ? k->SetMaleTitle(pText) : k->SetFemaleTitle(pText);
    return 0;
}

// In region or kingdom mode a string is pushed in every case: the title, or a single space when
// nothing is selected. In any other mode the function returns without pushing.
template <eTitle tTitle>
int32_t SF_GetContainerTitle(GSInterpreter* p)
{
    const int32_t a = SeEditor().m_iEditActions;
    const std::u16string* pTitle = nullptr;
    if (SeRegionMode(a))
    {
        if (const cRegion* r = SeCurrentRegion())
            pTitle = tTitle == TITLE_MALE ? &r->m_MaleTitle : &r->m_FemaleTitle;
    }
    else if (SeKingdomMode(a))
    {
        if (const cKingdom* k = SeCurrentKingdom())
            pTitle = tTitle == TITLE_MALE ? &k->m_MaleTitle : &k->m_FemaleTitle;
    }
    else
        return 0;
    p->PushString(pTitle ? pTitle->c_str() : u" ");
    return 0;
}

// Takes its text from the title type edit box rather than from an operand.
int32_t SF_SEISetContainerTitleType(GSInterpreter*)
{
    const DlgItem* pEdit = SeFindItem(u"Scenario_TitleTypeEdit");
    const char16_t* pText = pEdit ? pEdit->GetText() : nullptr;
    if (!pText)
        return 0;
    const int32_t a = SeEditor().m_iEditActions;
    if (SeRegionMode(a))
    {
        if (cRegion* r = SeCurrentRegion())
            r->SetTitleType(pText);
    }
    else if (SeKingdomMode(a))
        if (cKingdom* k = SeCurrentKingdom())
            k->SetTitleType(pText);
    return 0;
}

// Shows the type in the same edit box the setter reads. With nothing selected, or in another mode,
// a single space replaces the old text, so the box doesn't keep the type of an earlier selection.
int32_t SF_SEIGetContainerTitleType(GSInterpreter*)
{
    const int32_t a = SeEditor().m_iEditActions;
    const std::u16string* pType = nullptr;
    if (SeRegionMode(a))
    {
        if (const cRegion* r = SeCurrentRegion())
            pType = &r->m_TitleType;
    }
    else if (SeKingdomMode(a))
        if (const cKingdom* k = SeCurrentKingdom())
            pType = &k->m_TitleType;
    SeSetItemText(u"Scenario_TitleTypeEdit", pType ? *pType : std::u16string(u" "));
    return 0;
}

int32_t SF_toggle_region_or_kingdom(GSInterpreter*)
{
    cMapEditor& editor = SeEditor();
    // The caption follows the new level, and the first true marks the text as a T_ key rather than
    // literal text.
    editor.m_bRegionLevel = editor.m_bRegionLevel ? 0 : 1;
    if (DlgItem* pButton = SeFindItem(u"NobleHouse_Toggle_Regions"))
        pButton->SetText(editor.m_bRegionLevel ? u"T_Region" : u"T_Kingdom", true, true);
    return 0;
}

int32_t SF_toggle_grid(GSInterpreter*)
{
    CycleTileGridMode();
    return 0;
}

int32_t SF_getscenariotype(GSInterpreter* p)
{
    p->PushInteger(gScenarioType);
    return 0;
}

int32_t SF_setscenariotype(GSInterpreter* p)
{
    int32_t type = 0;
    // The global and the map editor's own copy are set together so that both hold the same type.
    if (SePopNumber(p, type))
        gScenarioType = SeEditor().m_iScenarioType = type;
    return 0;
}

int32_t SF_getscenariomapfilename(GSInterpreter* p)
{
    p->PushString(gScenarioMapName);
    return 0;
}

// ---- parcel values

template <int32_t cParcelRegion::*tField>
int32_t SF_SetParcelValue(GSInterpreter* p)
{
    // tField chooses the parcel field at compile time, so the table can register this body once
    // for each value. Only 0..100 is stored: "150" is dropped without a message, and text that is
    // no number reads as 0 and is stored. Without a current parcel record nothing changes.
    const char16_t* pText = SePopText(p);
    cParcelRegion* pRecord = SeEditor().m_pParcelRecord;
    if (!pText || !pRecord)
        return 0;
    const int32_t v = std::atoi(U16ToCp1252(pText).c_str());
    if (v >= 0 && v <= 100)
        pRecord->*tField = v;
    return 0;
}

// Sets who controls the house and also makes it the selected house. An id without a house leaves
// the control and the selection alone.
template <bool tHuman>
int32_t SF_SetPlayerControl(GSInterpreter* p)
{
    int32_t id = 0;
    if (!SePopNumber(p, id))
        return 0;
    cPlayer* pHouse = gGame.GetPlayer(id);
    if (!pHouse)
        return 0;
    SeEditor().m_iSelectedHouse = id;
    tHuman ? pHouse->SetHumanControlled() : pHouse->SetComputerControlled();
    return 0;
}

// ---- location variables

int32_t SF_populate_location_variable_combo(GSInterpreter*)
{
    // The item may be a combo box or a list box, so both casts are tried. The names go in by
    // index, which matters because SeSelectedVariable returns the row position and uses it as the
    // variable's index.
    DlgItem* pItem = SeFindItem(kLocationCombo);
    auto* pCombo = dynamic_cast<DlgCombobox*>(pItem);
    auto* pList = pCombo ? nullptr : dynamic_cast<DlgListbox*>(pItem);
    for (int32_t i = 0; i < int32_t(std::size(kLocationNames)); ++i)
    {
        if (pCombo)
            pCombo->AddItem(kLocationNames[i], i, true);
        else if (pList)
            pList->AddItem(kLocationNames[i], i, true);
    }
    return 0;
}

// The row of the location variable combo (-1 none).
int32_t SeSelectedVariable()
{
    DlgItem* pItem = SeFindItem(kLocationCombo);
    if (auto* pCombo = dynamic_cast<DlgCombobox*>(pItem))
        return pCombo->GetSelectedItem();
    if (auto* pList = dynamic_cast<DlgListbox*>(pItem))
        return pList->GetSelectedIndex();
    return -1;
}

int32_t SF_set_location_variables(GSInterpreter*)
{
    const int32_t v = SeItemInt(kVariableEdit);
    const int32_t k = SeSelectedVariable();
    if (k < 0 || k >= cRegion::kLocationVariables)
        return 0;
    cMapEditor& editor = SeEditor();
    // Values 0..200 are accepted. For any other the box is set back to the selected region's
    // stored value, and no region changes.
    if (v < 0 || v > 200)
    {
        if (const cRegion* r = SeCurrentRegion())
            SeSetItemText(kVariableEdit, WFormat(u"%d", r->GetLocationVariable(k)));
        return 0;
    }
    if (editor.m_iEditActions & EDIT_ACTION_KINGDOM_VARIABLES)
    {
        // In kingdom mode one value is written to every region of the selected kingdom; the
        // kingdom itself holds no copy.
        if (const cKingdom* pKingdom = SeCurrentKingdom())
            for (int32_t id : pKingdom->m_Regions)
                if (cRegion* r = gGame.GetRegion(id))
                    r->SetLocationVariable(k, v);
    }
    else if (editor.m_iEditActions & EDIT_ACTION_REGION_VARIABLES)
        if (cRegion* r = SeCurrentRegion())
            r->SetLocationVariable(k, v);
    return 0;
}

int32_t SF_updatelocationvariables(GSInterpreter*)
{
    const int32_t k = SeSelectedVariable();
    if (k < 0 || k >= cRegion::kLocationVariables)
        return 0;
    const cRegion* pRegion = nullptr;
    const int32_t a = SeEditor().m_iEditActions;
    // A kingdom is shown by the value of its first region. The other regions may differ if they
    // were set one by one. A kingdom without regions leaves the box unchanged.
    if (a & EDIT_ACTION_KINGDOM_VARIABLES)
    {
        if (const cKingdom* pKingdom = SeCurrentKingdom(); pKingdom && !pKingdom->m_Regions.empty())
            pRegion = gGame.GetRegion(pKingdom->m_Regions.front());
    }
    else if (a & EDIT_ACTION_REGION_VARIABLES)
        pRegion = SeCurrentRegion();
    if (pRegion)
        SeSetItemText(kVariableEdit, WFormat(u"%d", pRegion->GetLocationVariable(k)));
    return 0;
}

// ---- terrain helpers

int32_t SF_lowerelevationrange(GSInterpreter* p)
{
    // The operands come off the stack last one first, so a script gives low, high, factor. With
    // 10, 50 and 0.5 a tile at 40 goes to 20 and one at 60 stays. Both ends of the range are
    // included. A missing or wrong operand ends the call before the map is touched.
    float factor = 0.0f, high = 0.0f, low = 0.0f;
    if (!SePopReal(p, factor) || !SePopReal(p, high) || !SePopReal(p, low))
        return 0;
    cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pMap)
        return 0;
    cUndo* pUndo = SeEditor().m_pUndo.get();
    for (int32_t y = 0; y < pMap->GetHeightInTiles(); ++y)
        for (int32_t x = 0; x < pMap->GetWidthInTiles(); ++x)
        {
            const float e = pMap->GetTileElevation(x, y);
            if (e < low || e > high)
                continue;
            // The undo stack gets the elevation from before the change. Without an undo stack the
            // change is made all the same.
            if (pUndo)
                pUndo->AddElevation(x, y, e);
            pMap->SetTileElevation(x, y, e * factor);
        }
    SeAfterTerrainChange(*pMap);
    return 0;
}

int32_t SF_setcurrentrendertype(GSInterpreter* p)
{
    int32_t type = 0;
    if (!SePopNumber(p, type))
        return 0;
    cBaseMap* pMap = gGame.GetCurrentMap();
    // -1 switches back to no render type, which also resets the render map with 0. Any other
    // number is only stored. The tiles are matched again in both cases.
    if (type == -1)
    {
        GetScenarioEditorState().m_iRenderType = kNoRenderType;
        if (pMap)
            if (cTileRenderMap* pRender = pMap->GetOwnRenderMap())
                pRender->Reset(0);
    }
    else
        GetScenarioEditorState().m_iRenderType = type;
    if (pMap)
        pMap->MatchTiles();
    return 0;
}

int32_t SF_getcurrentrendertype(GSInterpreter* p)
{
    // Outside the map editor the answer is -1, even if a render type is still stored from earlier.
    const int32_t type = gGame.IsMapEditorActive() ? GetScenarioEditorState().m_iRenderType : kNoRenderType;
    p->PushInteger(type == kNoRenderType ? -1 : type);
    return 0;
}

int32_t SF_toggledestructiveterrain(GSInterpreter* p)
{
    const char16_t* pName = SePopText(p);
    if (!pName)
        return 0;
    // The reference writes straight into the shared state. The mode runs 0, 1, 2 and back to 0,
    // which shows N, D, U and N again on the item the script named.
    int32_t& mode = GetScenarioEditorState().m_iDestructiveTerrain;
    mode = (mode + 1) % 3;
    SeSetItemText(pName, kDestructiveMarks[mode]);
    return 0;
}

int32_t SF_resetdestructiveterrain(GSInterpreter*)
{
    // Unlike the toggle, this writes the mark to a fixed item, as it takes no operand.
    GetScenarioEditorState().m_iDestructiveTerrain = 0;
    SeSetItemText(u"Map_Editor_Terrain_Destruct", kDestructiveMarks[0]);
    return 0;
}

int32_t SF_destroyunderwater(GSInterpreter*)
{
    cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pMap)
        return 0;
    cTileMap& tiles = pMap->GetTileMap();
    for (int32_t y = 0; y < pMap->GetHeightInTiles(); ++y)
        for (int32_t x = 0; x < pMap->GetWidthInTiles(); ++x)
        {
            const int32_t i = pMap->GetTileIndex(x, y);
            // A negative index means there is no tile at this position.
            if (i < 0)
                continue;
            const uint16_t mask = tiles.GetUsedLayerMask(i);
            // A tile with layer 7 or 8 in use loses layers 0 to 6 and keeps the rest. For example
            // 0xC3 has bits 0, 1, 6 and 7 set and becomes 0x80, while 0x43 has neither bit 7 nor 8
            // and stays. The cast brings the int result back to the mask's 16 bits.
            if (mask & ((1u << 7) | (1u << 8)))
                tiles.SetUsedLayerMask(i, uint16_t(mask & ~0x7Fu));
        }
    SeAfterTerrainChange(*pMap);
    return 0;
}

int32_t SF_ValidateScenario(GSInterpreter*)
{
    // The returned log path isn't needed, because the function shows the outcome itself.
    ValidateScenarioToLog(gScenarioFileName);
    return 0;
}

int32_t SF_ScenarioEditor_DblClickRemoveContainer(GSInterpreter*)
{
    // The container isn't removed here: the removal is queued as a dialog callback, and no id goes
    // with it.
    QueueDialogCallback(kRemoveContainerCall, nullptr, nullptr, 0, false);
    return 0;
}

// ---- houses

int32_t SF_SEISetHouseVariablesButtonClicked(GSInterpreter*)
{
    // The result can be dropped, since the function has already shown a message for bad input.
    SetHouseVariablesFromBoxes();
    return 0;
}

int32_t SF_SEIPopulateSEIHouseCultureListbox(GSInterpreter*)
{
    SeFillList(kCultureList, kCultures, true);
    return 0;
}

int32_t SF_SEIPopulateHousePoliticsListboxes(GSInterpreter*)
{
    // Both lists get the same houses with the player id as row data, which SePoliticsPair reads
    // back. The rows are added without emptying the lists.
    for (const char16_t* pName : {kFromList, kToList})
        if (DlgListbox* pList = SeFindList(pName))
            SeFillHouseList(*pList);
    return 0;
}

int32_t SF_SEIPopulateHousePoliticsStateListbox(GSInterpreter*)
{
    SeFillList(kStateList, kStates, false);
    return 0;
}

int32_t SF_SEIPopulateHousePoliticsAttitudeListbox(GSInterpreter*)
{
    SeFillList(kAttitudeList, kAttitudes, false);
    return 0;
}

// The From and To houses of the politics page; false unless both exist.
bool SePoliticsPair(cPlayer*& pFrom, int32_t& to)
{
    int32_t from = -1;
    if (!SeSelectedData(kFromList, from) || !SeSelectedData(kToList, to))
        return false;
    pFrom = gGame.GetPlayer(from);
    // The range of to is checked because callers use it as an index into the From house's
    // m_FightingModes and m_Dispositions. pFrom may be null when this returns false.
    return pFrom && gGame.GetPlayer(to) && to >= 0 && to < cPoliticalRelationships::kHouses;
}

int32_t SF_SEISetPoliticalRelationship(GSInterpreter*)
{
    cPlayer* pFrom = nullptr;
    int32_t to = -1, state = -1;
    if (!SePoliticsPair(pFrom, to) || !SeSelectedData(kStateList, state))
        return 0;
    // Only relations refuse a house paired with itself; the pair helper lets it through.
    if (pFrom->GetPlayerId() == to)
    {
        SeMessage(u"A house cannot have relations with itself...");
        return 0;
    }
    GetPoliticalRelationships().SetRelation(pFrom->GetPlayerId(), to, state);
    return 0;
}

int32_t SF_SEISetPoliticalAttitude(GSInterpreter*)
{
    cPlayer* pFrom = nullptr;
    int32_t to = -1, attitude = -1;
    // The conditions run from left to right, so to and attitude are used only after both were
    // filled in.
    if (SePoliticsPair(pFrom, to) && SeSelectedData(kAttitudeList, attitude) && attitude >= 0 && attitude <= 2)
        pFrom->m_FightingModes[to] = attitude;
    return 0;
}

int32_t SF_SEIPoliticsSetFriendValue(GSInterpreter*)
{
    cPlayer* pFrom = nullptr;
    int32_t to = -1;
    // 1.5 and 7.5 themselves are allowed. The number is checked before the houses, so a bad one is
    // reported even with no pair selected; an empty box reads as 0 and is reported too.
    const float v = float(std::atof(SeItemText8(kFriendEdit).c_str()));
    if (v < 1.5f || v > 7.5f)
    {
        SeMessage(u"The value must be between 1.50 and 7.50!");
        return 0;
    }
    if (SePoliticsPair(pFrom, to))
        pFrom->m_Dispositions[to] = v;
    return 0;
}

int32_t SF_SEIUpdatePoliticalRelationships(GSInterpreter*)
{
    cPlayer* pFrom = nullptr;
    int32_t d = -1;
    if (!SePoliticsPair(pFrom, d))
        return 0;
    const int32_t b = pFrom->GetPlayerId();
    // A house paired with itself keeps the state list as it is, but its attitude and friend value
    // are still shown.
    if (b != d)
    {
        const int32_t r = GetPoliticalRelationships().GetRelation(b, d);
        if (DlgListbox* pStates = SeFindList(kStateList))
        {
            // A relation of 2 or more selects row r - 2, so 3 gives row 1, "At Peace". Values 0
            // and 1 depend on which id is larger: with b = 2 and d = 5, 1 gives row 0, "At War",
            // while 0 gives no row. With the ids swapped it is the other way round. Without a
            // fitting row the selection is cleared.
            int32_t row = -1;
            if (r >= 2)
                row = r - 2;
            else if ((r == 1 && d > b) || (r == 0 && b > d))
                row = 0;
            if (row >= 0 && row < pStates->GetItemCount())
                pStates->SelectItem(row);
            else
                pStates->ClearSelection();
        }
    }
    // A stored attitude outside 0..2 leaves the list's selection alone instead of clearing it.
    if (const int32_t attitude = pFrom->m_FightingModes[d]; attitude >= 0 && attitude <= 2)
        SeSelectData(kAttitudeList, attitude);
    // Two decimals are shown, so 4.5 appears as 4.50.
    SeSetItemText(kFriendEdit, WFormat(u"%.2f", double(pFrom->m_Dispositions[d])));
    return 0;
}

// ---- mercenaries

int32_t SF_SEIPopulateMercTypeListbox(GSInterpreter*)
{
    SeFillList(kMercTypeList, kMercTypes, false);
    return 0;
}

int32_t SF_SEIPopulateMercSubTypeListbox(GSInterpreter*)
{
    DlgListbox* pList = SeFindList(kMercSubTypeListbox);
    if (!pList)
        return 0;
    // The list is emptied before the type is read, so with no type selected it stays empty and
    // keeps no kinds of an earlier type. The fills below therefore don't need to empty it again.
    pList->RemoveAllItems();
    int32_t type = -1;
    if (!SeSelectedData(kMercTypeList, type))
        return 0;
    if (type == 0)
        SeFillList(kMercSubTypeListbox, kRetainers, false);
    else if (type == 1)
        SeFillList(kMercSubTypeListbox, kAgents, false);
    else if ((type == 2 || type == 3) && gGame.m_pUnitTypes)
        FillUnitTypeListbox(*pList, *gGame.m_pUnitTypes);
    return 0;
}

// The unit type of ID k (null when none has it).
cUnitType* SeUnitTypeOf(int32_t k)
{
    // The lookup returns a const unit type, but the percentage setter writes to it, hence the
    // cast.
    return gGame.m_pUnitTypes ? const_cast<cUnitType*>(gGame.m_pUnitTypes->FindUnitTypeByID(k)) : nullptr;
}

int32_t SF_SEISetMercSubTypePercent(GSInterpreter* p)
{
    // A non-zero operand applies the percentage to every kind of the selected type; 0 applies it
    // only to the selected kind.
    int32_t all = 0;
    if (!SePopNumber(p, all))
        return 0;
    int32_t type = -1, kind = -1;
    if (!SeSelectedData(kMercTypeList, type))
        return 0;
    // An empty box reads as 0, so pressing the button then stores 0.
    const int32_t v = SeItemInt(kMercPercentEdit);
    if (all != 0)
    {
        if (type == 0)
            for (int32_t k = 0; k < cMercenarySystem::kRetainerValues; ++k)
                SetMercenaryRetainerValue(k, v);
        else if (type == 1)
            for (int32_t k = 0; k < cMercenarySystem::kAgentValues; ++k)
                SetMercenaryAgentValue(k, v);
        else if ((type == 2 || type == 3) && gGame.m_pUnitTypes)
            gGame.m_pUnitTypes->SetSetupPercent(type, v);
        return 0;
    }
    // The kind is asked for only here because the "all" case above doesn't need a selected row.
    if (!SeSelectedData(kMercSubTypeListbox, kind))
        return 0;
    // A kind outside its table changes nothing.
    if (type == 0 && kind >= 0 && kind < cMercenarySystem::kRetainerValues)
        SetMercenaryRetainerValue(kind, v);
    else if (type == 1 && kind >= 0 && kind < cMercenarySystem::kAgentValues)
        SetMercenaryAgentValue(kind, v);
    else if (type == 2 || type == 3)
        if (cUnitType* pType = SeUnitTypeOf(kind))
            (type == 2 ? pType->m_iEngineerPercent : pType->m_iCaptainPercent) = v;
    return 0;
}

int32_t SF_SEIGetMercSubTypePercent(GSInterpreter*)
{
    int32_t type = -1, kind = -1;
    if (!SeSelectedData(kMercTypeList, type) || !SeSelectedData(kMercSubTypeListbox, kind))
        return 0;
    // Each type reads from the place the setter writes to. For types 2 and 3 a kind that matches
    // no unit type returns without changing the box.
    int32_t v = 0;
    if (type == 0)
        v = GetMercenaryRetainerValue(kind);
    else if (type == 1)
        v = GetMercenaryAgentValue(kind);
    else if (const cUnitType* pType = (type == 2 || type == 3) ? SeUnitTypeOf(kind) : nullptr)
        v = type == 2 ? pType->m_iEngineerPercent : pType->m_iCaptainPercent;
    else
        return 0;
    SeSetItemText(kMercPercentEdit, WFormat(u"%d", v));
    return 0;
}

int32_t SF_SEISetMercSubTypeAllPercent(GSInterpreter*) { return 0; }

// The caption names what the next press will do, so it reads "Enable Mercs" while they are
// disabled.
void SeShowMercsToggle()
{
    if (DlgItem* pButton = SeFindItem(u"DisableMercs_Toggle"))
        pButton->SetText(cMercenarySystem::s_bDisabledInGame ? u"Enable Mercs" : u"Disable Mercs", false, true);
}

int32_t SF_SEISetDisableMercsInScenario(GSInterpreter*)
{
    cMercenarySystem::s_bDisabledInGame = !cMercenarySystem::s_bDisabledInGame;
    SeShowMercsToggle();
    return 0;
}

int32_t SF_SEIGetDisableMercsInScenario(GSInterpreter*)
{
    SeShowMercsToggle();
    return 0;
}

// ---- special abilities

int32_t SF_SEIPopulateSEIHouseSpecAbilitiesListbox(GSInterpreter*)
{
    SeFillList(kAbilityList, kAbilities, false);
    return 0;
}

int32_t SF_SEIPopulateSEIHouseSpecAbilitiesLevelListbox(GSInterpreter*)
{
    SeFillList(kLevelList, kLevels, true);
    return 0;
}

int32_t SF_SEISetHouseSpecAbilityButtonPressed(GSInterpreter*)
{
    // Ability, level and house must all be selected before anything is stored. The message tells
    // whether the ability or level is missing or the house is. The house comes from the container
    // list.
    int32_t ability = -1, level = -1, house = -1;
    if (!SeSelectedData(kAbilityList, ability) || !SeSelectedData(kLevelList, level))
    {
        SeMessage(u"You need to make valid selections from the listboxes first!");
        return 0;
    }
    if (!SeSelectedData(kContainerList, house))
    {
        SeMessage(kNoHouseSelected);
        return 0;
    }
    if (cPlayer* pHouse = gGame.GetPlayer(house))
        pHouse->SetSpecialAbility(ability, level);
    return 0;
}

int32_t SF_SEIUpdateHouseSpecAbilityLevel(GSInterpreter*)
{
    int32_t ability = -1;
    // Uses the editor's selected house, whereas the setter reads the container list. The two agree
    // as long as setcurrentcontainer runs when a row is selected.
    if (const cPlayer* pHouse = SeCurrentHouse(); pHouse && SeSelectedData(kAbilityList, ability))
        SeSelectData(kLevelList, pHouse->GetSpecialAbility(ability));
    return 0;
}

// ---- castles

int32_t SF_SEISetCastlePlacementMode(GSInterpreter*)
{
    // This is an assignment, not an added bit, so the region, kingdom and house modes end here.
    SeEditor().m_iEditActions = EDIT_ACTION_CASTLE_PLACEMENT;
    return 0;
}

// The layouts of a folder, by listing it (the working folder is not changed).
void SeListCastleFolder(const char16_t* pPattern, DlgListbox* pList, std::vector<std::u16string>& files)
{
    OsFindData found;
    const intptr_t handle = OsFindFirst(pPattern, &found);
    // With -1 there is no search to close, so a missing folder or one without matches simply adds
    // nothing.
    if (handle == -1)
        return;
    // OsFindFirst has already delivered an entry, so the body runs before the next one is fetched.
    // A continue jumps to the loop condition, so skipped entries still move the search on.
    do
    {
        const std::u16string name(found.name);
        if ((found.attrib & OS_A_SUBDIR) || name == u"." || name == u"..")
            continue;
        // The size before push_back is the index this name is about to get, and it becomes the row
        // data. The row must therefore be added before the name is pushed. Without a list box the
        // names are still collected.
        if (pList)
            pList->AddItem(name.c_str(), int32_t(files.size()), true);
        files.push_back(name);
    } while (OsFindNext(handle, &found) == 0);
    OsFindClose(handle);
}

int32_t SF_SEIPopulateScenarioCastleList(GSInterpreter*)
{
    cScenarioEditorState& state = GetScenarioEditorState();
    // The names and the rows are emptied together because the row data indexes m_CastleFiles.
    state.m_CastleFiles.clear();
    DlgListbox* pList = SeFindList(kCastleList);
    if (pList)
        pList->RemoveAllItems();
    // The game's own layouts, then those of the castle editor.
    SeListCastleFolder(u"Castles\\*.cas", pList, state.m_CastleFiles);
    // The numbering carries on from the first folder: after three files there, the first one here
    // gets index 3.
    SeListCastleFolder(u"User Defined Castles\\*.cas", pList, state.m_CastleFiles);
    return 0;
}

int32_t SF_SEIAttachCastleButtonPressed(GSInterpreter*)
{
    cScenarioEditorState& state = GetScenarioEditorState();
    int32_t index = -1;
    cParcelRegion* pRecord = SeEditor().m_pParcelRecord;
    // The index is checked against m_CastleFiles because the rows belong to the list box and could
    // come from an earlier fill.
    if (!SeSelectedData(kCastleList, index) || index < 0 || size_t(index) >= state.m_CastleFiles.size() || !pRecord)
        return 0;
    state.m_CurrentCastleFile = state.m_CastleFiles[size_t(index)];
    pRecord->SetCastleName(state.m_CurrentCastleFile.c_str());
    // The name and this flag are set together, so a parcel given a castle name is also marked as
    // having a layout.
    pRecord->m_bHasCastleLayout = 1;
    return 0;
}

// ---- player setup

void SeShowIntroText(const char16_t* pScenario)
{
    DlgItem* pText = SeFindItem(u"Player_Setup_Scenario_Text");
    if (!pText)
        return;
    // A scenario with an intro shows it as literal text. Otherwise a T_ key is shown, hence the
    // true in that call.
    const char16_t* pIntro = GetScenarioTextDB().GetText(pScenario, eScenarioTextTypes_Intro, false);
    if (pIntro)
        pText->SetText(pIntro, false, true);
    else
        pText->SetText(u"T_Missing_Scenario_Text", true, true);
}

// Closes the victory conditions if they are open and tells whether it did. SeFindItem returned an
// item, so g_pDlgSys can't be null after the first test.
bool SeCloseVictoryConditions()
{
    DlgItem* pVictory = SeFindItem(u"Player_Setup_Victory_Conditions");
    if (!pVictory || !pVictory->IsOpen())
        return false;
    // This is read before the dialog is closed, since closing it may change what the dialog system
    // calls current.
    const bool wasCurrent = g_pDlgSys->GetCurrentDialog() == pVictory || g_pDlgSys->GetFullScreenDialog() == pVictory;
    g_pDlgSys->CloseDialog(pVictory, true);
    if (wasCurrent)
        g_pDlgSys->UpdateFullScreenDialog();
    return true;
}

int32_t SF_select_scenario_gs(GSInterpreter* p)
{
    DlgListbox* pList = SeFindList(SePopText(p));
    if (!pList || pList->GetSelectedIndex() < 0)
        return 0;
    const DlgListboxItem* pRow = pList->GetRow(pList->GetSelectedIndex());
    const char16_t* pName = pRow ? pRow->GetText(0) : nullptr;
    // A row without text can't name a scenario, so the first row is selected instead and the
    // victory conditions are closed.
    if (!pName || !*pName)
    {
        pList->SelectItem(0);
        pRow = pList->GetRow(0);
        pName = pRow ? pRow->GetText(0) : nullptr;
        SeCloseVictoryConditions();
    }
    // Selecting the scenario that is already the current one does nothing, so it isn't loaded
    // again.
    if (!pName || std::u16string_view(pName) == std::u16string_view(gScenarioFileName))
        return 0;
    // A copy is kept because pName points at text owned by the list row, and the name is needed
    // until after the load.
    const std::u16string name(pName);
    if (g_pUser)
        g_pUser->SetPlayerID(0);
    // The name is cut to one character less than the buffer, which leaves room for the closing
    // zero.
    WStrCopy(gScenarioFileName, kScenarioInfoChars, std::u16string_view(name).substr(0, kScenarioInfoChars - 1));
    // The flag must be set before LoadScenario and is taken off again only after the kingdom map
    // has been refreshed. Left on, it would mark later loads as information only too.
    gGame.m_uFlags |= GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
    // The goals and the scenario state are cleared before the load, so those of the scenario
    // chosen before don't mix with the new ones.
    GetScenarioGoalList().Clear();
    gGame.ClearScenarioState();
    SeEditor().LoadScenario(name.c_str());
    gGame.RefreshKingdomMapAfterLoad();
    gGame.m_uFlags &= ~GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
    GetPlayerSetup().ChoosePosition(-1);
    SeShowIntroText(name.c_str());
    if (DlgItem* pText = SeFindItem(u"Player_Setup_Scenario_Text"))
    {
        // The text dialog is opened only when it's closed, but it is made the current dialog in
        // either case.
        if (!pText->IsOpen())
            g_pDlgSys->OpenDialog(pText);
        g_pDlgSys->SetCurrentDialog(pText);
        g_pDlgSys->UpdateFullScreenDialog();
    }
    SeCloseVictoryConditions();
    ResetPlayerSetupSelection();
    return 0;
}

int32_t SF_reset_scenario(GSInterpreter*)
{
    gGame.ClearScenarioState();
    return 0;
}

int32_t SF_CleanUpGoalSystem(GSInterpreter*)
{
    GetScenarioGoalList().Clear();
    return 0;
}

int32_t SF_show_scenario_text(GSInterpreter*)
{
    SeCloseVictoryConditions();
    // The campaign list is asked first. The battle list takes over when the campaign list is
    // missing or has no selected row; with no selection in either, nothing is shown.
    DlgListbox* pList = SeFindList(u"Player_Setup_CampaignSubListbox");
    if (!pList || pList->GetSelectedIndex() < 0)
        pList = SeFindList(u"Player_setup_BattleMainListbox");
    if (!pList || pList->GetSelectedIndex() < 0)
        return 0;
    const DlgListboxItem* pRow = pList->GetRow(pList->GetSelectedIndex());
    if (!pRow || !pRow->GetText(0))
        return 0;
    if (DlgItem* pText = SeFindItem(u"Player_Setup_Scenario_Text"))
        pText->SetVisible(true);
    SeShowIntroText(pRow->GetText(0));
    return 0;
}

int32_t SF_SetFocusToFileDlg_Edit(GSInterpreter*)
{
    if (DlgItem* pEdit = SeFindItem(u"FileDlg_Edit"))
    {
        // g_pDlgSys needs no test of its own, because SeFindItem finds nothing without it.
        g_pDlgSys->SetFocus(pEdit);
        pEdit->SetFocus(true);
    }
    return 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Validation

std::u16string ValidationLogPath(const char16_t* pScenarioName)
{
    // Cuts the name after its last separator or colon: "Maps\Foo" gives
    // Scenarios\ValidationLogs\Foo_ValidationLog.txt. A null name counts as empty.
    std::u16string name = pScenarioName ? pScenarioName : u"";
    // Only a plain file name goes into the log folder.
    if (const size_t cut = name.find_last_of(u"\\/:"); cut != std::u16string::npos)
        name.erase(0, cut + 1);
    std::erase(name, u'\0');
    // What is left may be nothing, as with "Maps\", or only dots; a fixed name then stands in so
    // that the log gets a usable file name.
    if (name.empty() || name == u"." || name == u"..")
        name = u"Scenario";
    return WFormat(u"Scenarios\\ValidationLogs\\%s", (name + u"_ValidationLog.txt").c_str());
}

// Collects the problems as text, appends them to the scenario's log, shows a message and returns
// the log's path. The path is returned even when there were no problems and nothing was written.
std::u16string ValidateScenarioToLog(const char16_t* pScenarioName)
{
    const std::u16string path = ValidationLogPath(pScenarioName);
    // A run reports its own problems only.
    gbScenarioInvalid = 0;
    std::u16string report;
    ValidateScenario(report);
    const cScenarioGoalList& goals = GetScenarioGoalList();
    // A scenario without a goal for winning, or without one for losing, counts as a problem too.
    // These lines begin with a line end because the loop below splits the report there.
    if (goals.GetGoalCount(true) == 0)
        report += u"\nScenario has zero win goals specified!";
    if (goals.GetGoalCount(false) == 0)
        report += u"\nScenario has zero lose goals specified!";
    // The flag is only raised here and not set back to 0, so a 1 set during ValidateScenario would
    // also lead to the message about problems.
    if (!report.empty())
        gbScenarioInvalid = 1;
    // Each problem begins with its line end: one appended line each.
    for (size_t start = 0; start < report.size();)
    {
        // The search starts one past start, or it would find this line's own line end. With
        // "\nA\nB" the first pass finds 2 and logs "\nA"; the second finds no further line end and
        // logs "\nB".
        const size_t next = report.find(u'\n', start + 1);
        const std::u16string line = report.substr(start, next == std::u16string::npos ? next : next - start);
        // The file is opened for appending, so the lines of earlier runs stay. The text goes
        // through "%s", which keeps a percent sign in a problem from being read as a format.
        LogPrintf(path.c_str(), u"a", u"%s", line.c_str());
        start = next == std::u16string::npos ? report.size() : next;
    }
    if (gbScenarioInvalid)
        SeMessage(WFormat(u"Scenario Validation Complete, problems were found! \n\nPlease see error log: %s", path.c_str())
                    .c_str());
    else
        SeMessage(u"Scenario Validation Complete, there were no problems found!");
    return path;
}

// The names are the ones scripts call, so renaming an entry breaks the scripts that use it.
// Template functions appear once for each title, parcel field or kind of control. The null pair
// marks the end and has to stay last.
const GSOperatorEntry g_ScenarioEditorFunctions[] = {
    {"addcontainertolist", SF_addcontainertolist},
    {"showhouselist", SF_showhouselist},
    {"setcurrentcontainer", SF_setcurrentcontainer},
    {"RemoveScenarioContainer", SF_RemoveScenarioContainer},
    {"ScenarioEditorRightClickLookAtContainer", SF_ScenarioEditorRightClickLookAtContainer},
    {"addselectedparceltoregion", SF_addselectedparceltoregion},
    {"setcontainermalename", SF_SetContainerTitle<TITLE_MALE>},
    {"getcontainermalename", SF_GetContainerTitle<TITLE_MALE>},
    {"setcontainerfemalename", SF_SetContainerTitle<TITLE_FEMALE>},
    {"getcontainerfemalename", SF_GetContainerTitle<TITLE_FEMALE>},
    {"SEISetContainerTitleType", SF_SEISetContainerTitleType},
    {"SEIGetContainerTitleType", SF_SEIGetContainerTitleType},
    {"toggle_region_or_kingdom", SF_toggle_region_or_kingdom},
    {"toggle_grid", SF_toggle_grid},
    {"getscenariotype", SF_getscenariotype},
    {"setscenariotype", SF_setscenariotype},
    {"getscenariomapfilename", SF_getscenariomapfilename},
    {"setparceldevvalue", SF_SetParcelValue<&cParcelRegion::m_iDevelopment>},
    {"setparcelfoodvalue", SF_SetParcelValue<&cParcelRegion::m_iFood>},
    {"setparcelcastleconstructionvalue", SF_SetParcelValue<&cParcelRegion::m_iCastleConstruction>},
    {"setmilitaryparcelvalue", SF_SetParcelValue<&cParcelRegion::m_iMilitary>},
    {"seteconomicparcelvalue", SF_SetParcelValue<&cParcelRegion::m_iEconomic>},
    {"setsocialparcelvalue", SF_SetParcelValue<&cParcelRegion::m_iSocial>},
    {"setfarmparcelvalue", SF_SetParcelValue<&cParcelRegion::m_iFarm>},
    {"player_is_human", SF_SetPlayerControl<true>},
    {"player_is_ai", SF_SetPlayerControl<false>},
    {"populate_location_variable_combo", SF_populate_location_variable_combo},
    {"set_location_variables", SF_set_location_variables},
    {"updatelocationvariables", SF_updatelocationvariables},
    {"lowerelevationrange", SF_lowerelevationrange},
    {"setcurrentrendertype", SF_setcurrentrendertype},
    {"getcurrentrendertype", SF_getcurrentrendertype},
    {"toggledestructiveterrain", SF_toggledestructiveterrain},
    {"resetdestructiveterrain", SF_resetdestructiveterrain},
    {"destroyunderwater", SF_destroyunderwater},
    {"ValidateScenario", SF_ValidateScenario},
    {"ScenarioEditor_DblClickRemoveContainer", SF_ScenarioEditor_DblClickRemoveContainer},
    {"SEISetHouseVariablesButtonClicked", SF_SEISetHouseVariablesButtonClicked},
    {"SEIPopulateSEIHouseCultureListbox", SF_SEIPopulateSEIHouseCultureListbox},
    {"SEIPopulateHousePoliticsListboxes", SF_SEIPopulateHousePoliticsListboxes},
    {"SEIPopulateHousePoliticsStateListbox", SF_SEIPopulateHousePoliticsStateListbox},
    {"SEIPopulateHousePoliticsAttitudeListbox", SF_SEIPopulateHousePoliticsAttitudeListbox},
    {"SEISetPoliticalRelationship", SF_SEISetPoliticalRelationship},
    {"SEISetPoliticalAttitude", SF_SEISetPoliticalAttitude},
    {"SEIPoliticsSetFriendValue", SF_SEIPoliticsSetFriendValue},
    {"SEIUpdatePoliticalRelationships", SF_SEIUpdatePoliticalRelationships},
    {"SEIPopulateMercTypeListbox", SF_SEIPopulateMercTypeListbox},
    {"SEIPopulateMercSubTypeListbox", SF_SEIPopulateMercSubTypeListbox},
    {"SEISetMercSubTypePercent", SF_SEISetMercSubTypePercent},
    {"SEIGetMercSubTypePercent", SF_SEIGetMercSubTypePercent},
    {"SEISetMercSubTypeAllPercent", SF_SEISetMercSubTypeAllPercent},
    {"SEISetDisableMercsInScenario", SF_SEISetDisableMercsInScenario},
    {"SEIGetDisableMercsInScenario", SF_SEIGetDisableMercsInScenario},
    {"SEIPopulateSEIHouseSpecAbilitiesListbox", SF_SEIPopulateSEIHouseSpecAbilitiesListbox},
    {"SEIPopulateSEIHouseSpecAbilitiesLevelListbox", SF_SEIPopulateSEIHouseSpecAbilitiesLevelListbox},
    {"SEISetHouseSpecAbilityButtonPressed", SF_SEISetHouseSpecAbilityButtonPressed},
    {"SEIUpdateHouseSpecAbilityLevel", SF_SEIUpdateHouseSpecAbilityLevel},
    {"SEISetCastlePlacementMode", SF_SEISetCastlePlacementMode},
    {"SEIPopulateScenarioCastleList", SF_SEIPopulateScenarioCastleList},
    {"SEIAttachCastleButtonPressed", SF_SEIAttachCastleButtonPressed},
    {"select_scenario_gs", SF_select_scenario_gs},
    {"reset_scenario", SF_reset_scenario},
    {"CleanUpGoalSystem", SF_CleanUpGoalSystem},
    {"show_scenario_text", SF_show_scenario_text},
    {"SetFocusToFileDlg_Edit", SF_SetFocusToFileDlg_Edit},
    {nullptr, nullptr},
};
