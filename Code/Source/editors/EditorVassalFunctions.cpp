#include "editors/EditorVassalFunctions.h"

#include <string>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/TuningCommands.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "shell/cMissionGoalUI.h"
#include "shell/util_Game.h"

int32_t g_KnightPowerLevelModifiers[4] = {};
int32_t g_KnightValues[4] = {};

namespace
{
// The longest unit type name the troop type setter passes on.
constexpr size_t kMaxTroopNameChars = 259;

DlgItem* FindEditorItem(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }
DlgListbox* FindListBox(const char16_t* pName) { return dynamic_cast<DlgListbox*>(FindEditorItem(pName)); }

cRegion* SelectedRegion() { return gGame.GetRegion(GetMapEditor().m_iSelectedRegion); }
cKingdom* SelectedKingdom() { return gGame.GetKingdom(GetMapEditor().m_iSelectedKingdom); }
cPlayer* SelectedHouse() { return gGame.GetPlayer(GetMapEditor().m_iSelectedHouse); }

const char16_t* NameOf(const cVassal& v) { return v.GetName() ? v.GetName() : u""; }

// Columns 1..3 of a vassal's row: type, power level, troop type.
void SetVassalColumns(DlgListbox& list, int32_t row, const cVassal& v, bool redraw)
{
    list.SetItemText(row, v.GetTypeText().c_str(), 1, redraw);
    list.SetItemText(row, v.GetPowerLevelText().c_str(), 2, redraw);
    list.SetItemText(row, v.GetTroopTypeDisplayName().c_str(), 3, redraw);
}

void SetVassalIDColumn(DlgListbox& list, int32_t row, const cVassal& v, bool redraw)
{
    list.SetItemText(row, WidenBytes(std::to_string(v.m_iVassalID)).c_str(), 4, redraw);
}

// ---- list fillers

// The pool vassals without placement whose power level is low..high, one row
// each (name, vassal ID) in its sorted place, with columns 1..3 when the list
// has more than one column.
template <int32_t tLow, int32_t tHigh>
int32_t SF_AddUnplacedPoolVassals(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    DlgListbox* pList = pName && g_pVassalSystem ? FindListBox(pName) : nullptr;
    if (!pList)
        return 0;
    for (const cVassal* v : g_pVassalSystem->GetAvailablePool())
    {
        if (v->m_iPlacement != -1 || v->m_iPowerLevel < tLow || v->m_iPowerLevel > tHigh)
            continue;
        const int32_t row = pList->AddItem(NameOf(*v), v->m_iVassalID, true);
        if (pList->GetColumnCount() > 1)
            SetVassalColumns(*pList, row, *v, true);
    }
    return 0;
}

// addvassalstoload (list box): every vassal of the table of all vassals, in
// table order, with the vassal ID in column 4; sorted once at the end.
int32_t SF_addvassalstoload(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (!pName || !g_pVassalSystem)
        return 0;
    DlgListbox* pList = FindListBox(pName);
    if (!pList)
        return 0;
    g_pVassalSystem->GetDB().ForEachVassal([&](const cVassal& v) {
        const int32_t row = pList->AddItem(NameOf(v), v.m_iVassalID, false);
        if (pList->GetColumnCount() > 1)
        {
            SetVassalColumns(*pList, row, v, false);
            SetVassalIDColumn(*pList, row, v, false);
        }
    });
    if (pList->GetColumnSortOrder(pList->GetActiveColumn()) != DLG_LIST_SORT_NONE)
        pList->Sort();
    // The rows were added without updating the drawn columns.
    pList->OnChange();
    return 0;
}

// (list box or combo box): the editor shows the list kind; a row (name,
// vassal ID) for every pool vassal of the power level, from the first line.
template <int32_t tListKind, int32_t tPowerLevel>
int32_t SF_AddPoolVassalsOfLevel(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (!pName)
        return 0;
    GetMapEditor().m_iVassalListKind = tListKind;
    DlgItem* pItem = FindEditorItem(pName);
    auto* pList = dynamic_cast<DlgListbox*>(pItem);
    auto* pCombo = pList ? nullptr : dynamic_cast<DlgCombobox*>(pItem);
    if ((!pList && !pCombo) || !g_pVassalSystem)
        return 0;
    pItem->SetTextLine(0);
    for (const cVassal* v : g_pVassalSystem->GetAvailablePool())
    {
        if (v->m_iPowerLevel != tPowerLevel)
            continue;
        if (pList)
            pList->AddItem(NameOf(*v), v->m_iVassalID, true);
        else
            pCombo->AddItem(NameOf(*v), v->m_iVassalID, true);
    }
    return 0;
}

// (list box, list kind)
int32_t SF_UpdateVassalListbox(GSInterpreter* p)
{
    int32_t kind = 0;
    const bool bKind = p->PopInteger(kind);
    const char16_t* pName = p->PopString();
    if (bKind && pName)
        FillScenarioVassalListbox(kind, pName);
    return 0;
}

// ---- placement

// Pops (vassal ID, container kind): the vassal of that ID, null after an
// operand error or when no vassal has it.
cVassal* PopVassalAndKind(GSInterpreter* p, int32_t& kind)
{
    int32_t id = -1;
    const bool bKind = p->PopInteger(kind);
    const bool bId = p->PopInteger(id);
    return bKind && bId && g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr;
}

// He leaves his placement, his category and his home.
void Unplace(cVassal& v)
{
    v.m_iPlacement = -1;
    v.SetFlags(cVassal::FLAGS_CATEGORY, false);
    v.m_iHomeID = -1;
}

int32_t SF_AddVassalToContainer(GSInterpreter* p)
{
    int32_t kind = -1;
    cVassal* v = PopVassalAndKind(p, kind);
    if (!v)
        return 0;
    switch (kind)
    {
    case EDITOR_VASSALS_REGION:
        if (cRegion* r = SelectedRegion(); r && v->m_iPlacement == -1)
        {
            r->AddRegionVassal(v);
            v->MakeRegionVassal(r->m_iId);
        }
        break;
    case EDITOR_VASSALS_KINGDOM:
        if (cKingdom* k = SelectedKingdom(); k && v->m_iPlacement == -1)
        {
            k->AddKingdomVassal(v);
            v->MakeKingdomVassal(k->m_iId);
        }
        break;
    case EDITOR_VASSALS_HOUSE:
        // He joins no house pool: the scenario records list him among the
        // house's vassals while he is in the scenario vassal pool.
        if (cPlayer* h = SelectedHouse(); h && v->m_iPlacement == -1)
        {
            v->MakeHouseVassal(h->GetPlayerId());
            v->m_iPlacement = h->GetPlayerId();
        }
        break;
    case EDITOR_VASSALS_POOL:
        GetMapEditor().m_iVassalListKind = EDITOR_VASSALS_POOL;
        if (!g_pVassalSystem->TakeAvailableVassalByID(v->m_iVassalID, false))
            g_pVassalSystem->AddAvailableVassal(v);
        break;
    default: break;
    }
    return 0;
}

int32_t SF_RemoveVassalFromScenarioPool(GSInterpreter* p)
{
    int32_t kind = -1;
    cVassal* v = PopVassalAndKind(p, kind);
    if (!v)
        return 0;
    const int32_t id = v->m_iVassalID;
    switch (kind)
    {
    // The container drops him; he leaves his placement, category and home.
    case EDITOR_VASSALS_REGION:
        if (cRegion* r = SelectedRegion())
        {
            r->FindRegionVassal(id, true);
            Unplace(*v);
        }
        break;
    case EDITOR_VASSALS_KINGDOM:
        if (cKingdom* k = SelectedKingdom())
        {
            k->FindKingdomVassal(id, true);
            Unplace(*v);
        }
        break;
    case EDITOR_VASSALS_HOUSE:
        if (cPlayer* h = SelectedHouse())
        {
            h->RemoveUnassignedVassal(id);
            Unplace(*v);
        }
        break;
    case EDITOR_VASSALS_POOL:
        if (v->m_iPlacement != -1)
        {
            if (cRegion* r = gGame.GetRegion(v->m_iPlacement))
                r->FindRegionVassal(id, true);
            v->m_iPlacement = -1;
        }
        g_pVassalSystem->TakeAvailableVassalByID(id, true);
        break;
    default: break;
    }
    return 0;
}

int32_t SF_InitScenarioVassalPool(GSInterpreter*)
{
    if (!g_pVassalSystem)
        return 0;
    g_pVassalSystem->ResetAvailablePool();
    g_pVassalSystem->ClearInGameList();
    g_pVassalSystem->ClearDeadList();
    g_pVassalSystem->ClearHomelessPool();
    g_pVassalSystem->ClearCapturedPool();
    g_pVassalSystem->ClearScenarioBindings();
    return 0;
}

// ---- the scratch vassal

cVassal* ScratchVassal(GSInterpreter* p)
{
    cVassal* v = g_pVassalSystem ? g_pVassalSystem->GetScratchVassal() : nullptr;
    if (!v)
        p->ReportError(u"No scratch vassal");
    return v;
}

template <int32_t cVassal::*tField>
int32_t SF_GetScratchNumber(GSInterpreter* p)
{
    if (const cVassal* v = ScratchVassal(p))
        p->PushInteger(v->*tField);
    return 0;
}

template <int32_t cVassal::*tField>
void AssignField(cVassal& v, int32_t value)
{
    v.*tField = value;
}

void AssignType(cVassal& v, int32_t type) { v.SetType(type); }

// The operand is checked first, then the scratch vassal.
template <void (*tSet)(cVassal&, int32_t)>
int32_t SF_SetScratchNumber(GSInterpreter* p)
{
    int32_t value = 0;
    if (!p->PopInteger(value))
        return 0;
    if (cVassal* v = ScratchVassal(p))
        tSet(*v, value);
    return 0;
}

// The decimal number a text starts with (after blanks, with its sign); 0
// when it starts with none, clamped to the int32 range.
int32_t LeadingDecimal(const char16_t* pText)
{
    while (*pText == u' ' || *pText == u'\t' || *pText == u'\r' || *pText == u'\n')
        ++pText;
    const bool negative = *pText == u'-';
    if (*pText == u'-' || *pText == u'+')
        ++pText;
    int64_t value = 0;
    for (; *pText >= u'0' && *pText <= u'9'; ++pText)
        value = std::min<int64_t>(value * 10 + (*pText - u'0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return int32_t(value);
}

// A number given as a text.
template <int32_t cVassal::*tField>
int32_t SF_SetScratchDecimalText(GSInterpreter* p)
{
    const char16_t* pText = p->PopString();
    if (!pText)
        return 0;
    if (cVassal* v = ScratchVassal(p))
        v->*tField = LeadingDecimal(pText);
    return 0;
}

int32_t SF_getscratchvassalname(GSInterpreter* p)
{
    if (const cVassal* v = ScratchVassal(p))
        p->PushString(NameOf(*v));
    return 0;
}

int32_t SF_setscratchvassalname(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (!pName)
        return 0;
    if (cVassal* v = ScratchVassal(p))
        v->SetName(pName);
    return 0;
}

// The row of a list box (or of a combo box's drop-down list) whose text is
// the text: -1 when no row has it, 0 for a combo box without a list or an
// item that is neither.
int32_t FindRowByText(const char16_t* pItemName, const char16_t* pText)
{
    DlgItem* pItem = FindEditorItem(pItemName);
    if (auto* pList = dynamic_cast<DlgListbox*>(pItem))
        return pList->FindItem(pText);
    if (auto* pCombo = dynamic_cast<DlgCombobox*>(pItem))
        return pCombo->GetList() ? pCombo->FindItem(pText) : 0;
    return 0;
}

// The text of that row; null for a bad row or a missing item.
const char16_t* RowText(const char16_t* pItemName, int32_t row)
{
    DlgItem* pItem = FindEditorItem(pItemName);
    if (auto* pList = dynamic_cast<DlgListbox*>(pItem))
        return pList->GetItemText(row);
    if (auto* pCombo = dynamic_cast<DlgCombobox*>(pItem))
        return pCombo->GetItemText(row);
    return nullptr;
}

constexpr const char16_t* kTitleCombo = u"Vassal_TitleCombo";
constexpr const char16_t* kTroopTypesCombo = u"Vassal_TroopTypesCombo";

int32_t SF_getscratchvassaltitle(GSInterpreter* p)
{
    if (const cVassal* v = ScratchVassal(p))
        p->PushInteger(FindRowByText(kTitleCombo, v->m_TitleText.c_str()));
    return 0;
}

void AssignTitleRow(cVassal& v, int32_t row)
{
    if (const char16_t* pText = RowText(kTitleCombo, row))
        v.SetTitleText(pText);
}

int32_t SF_getscratchvassaltrooptypes(GSInterpreter* p)
{
    if (const cVassal* v = ScratchVassal(p))
        p->PushInteger(FindRowByText(kTroopTypesCombo, v->GetTroopTypeDisplayName().c_str()));
    return 0;
}

// A row that names no row leaves the troop type as it was.
void AssignTroopTypeRow(cVassal& v, int32_t row)
{
    const char16_t* pText = RowText(kTroopTypesCombo, row);
    if (!pText)
        return;
    std::string name = U16ToCp1252(pText);
    if (name.size() > kMaxTroopNameChars)
        name.resize(kMaxTroopNameChars);
    v.SetTroopType(name.c_str());
}

int32_t SF_setscratchvassalstartinglevel(GSInterpreter* p)
{
    int32_t ignored = 0;
    p->PopInteger(ignored);
    return 0;
}

// (step, small)
int32_t SF_switchportraitvariant(GSInterpreter* p)
{
    int32_t small = 0, step = 0;
    const bool bSmall = p->PopInteger(small);
    const bool bStep = p->PopInteger(step);
    if (!bSmall || !bStep)
        return 0;
    if (cVassal* v = ScratchVassal(p))
        v->SwitchPortraitVariant(small != 0, step);
    return 0;
}

// (index 0..3, value): another index is refused with error 18.
template <int32_t* tTable>
int32_t SF_SetKnightTableValue(GSInterpreter* p)
{
    int32_t values[2] = {};
    if (PopIndexed<4>(p, values, 2))
        tTable[values[0]] = values[1];
    return 0;
}

int32_t SF_NoEffect(GSInterpreter*) { return 0; }
}  // namespace

const GSOperatorEntry g_EditorVassalFunctions[] = {
    // the vassal list boxes
    {"addvassalstoload", SF_addvassalstoload},
    {"addhousevassalstodlg", SF_AddUnplacedPoolVassals<POWER_LESSER, POWER_COMMON>},
    {"addregionvassalstodlg", SF_AddUnplacedPoolVassals<POWER_REGIONAL, POWER_REGIONAL>},
    {"addkingdomvassalstodlg", SF_AddUnplacedPoolVassals<POWER_KINGDOM, POWER_KINGDOM>},
    {"AddVassalsToRegionListBox", SF_AddPoolVassalsOfLevel<EDITOR_VASSALS_REGION, POWER_REGIONAL>},
    {"AddVassalsToKingdomListBox", SF_AddPoolVassalsOfLevel<EDITOR_VASSALS_KINGDOM, POWER_KINGDOM>},
    {"UpdateVassalListbox", SF_UpdateVassalListbox},
    // placing vassals
    {"AddVassalToContainer", SF_AddVassalToContainer},
    {"RemoveVassalFromScenarioPool", SF_RemoveVassalFromScenarioPool},
    {"InitScenarioVassalPool", SF_InitScenarioVassalPool},
    // the scratch vassal
    {"getscratchvassaltype", SF_GetScratchNumber<&cVassal::m_iType>},
    {"setscratchvassaltype", SF_SetScratchNumber<AssignType>},
    {"getscratchvassalpowerlevel", SF_GetScratchNumber<&cVassal::m_iPowerLevel>},
    {"setscratchvassalpowerlevel", SF_SetScratchNumber<AssignField<&cVassal::m_iPowerLevel>>},
    {"getscratchvassalnationality", SF_GetScratchNumber<&cVassal::m_iNationality>},
    {"setscratchvassalnationality", SF_SetScratchNumber<AssignField<&cVassal::m_iNationality>>},
    {"getscratchvassaltitle", SF_getscratchvassaltitle},
    {"setscratchvassaltitle", SF_SetScratchNumber<AssignTitleRow>},
    {"getscratchvassalorder", SF_GetScratchNumber<&cVassal::m_iOrder>},
    {"setscratchvassalorder", SF_SetScratchNumber<AssignField<&cVassal::m_iOrder>>},
    {"getscratchvassaltrooptypes", SF_getscratchvassaltrooptypes},
    {"setscratchvassaltrooptypes", SF_SetScratchNumber<AssignTroopTypeRow>},
    {"getscratchvassalname", SF_getscratchvassalname},
    {"setscratchvassalname", SF_setscratchvassalname},
    {"getscratchvassalweight", SF_GetScratchNumber<&cVassal::m_iWeight>},
    {"setscratchvassalweight", SF_SetScratchDecimalText<&cVassal::m_iWeight>},
    {"getscratchvassaltotaltroops", SF_GetScratchNumber<&cVassal::m_iFullMen>},
    {"setscratchvassaltotaltroops", SF_SetScratchDecimalText<&cVassal::m_iFullMen>},
    {"setscratchvassalstartinglevel", SF_setscratchvassalstartinglevel},
    {"getscratchvassalchivalry", SF_GetScratchNumber<&cVassal::m_iChivalry>},
    {"setscratchvassalchivalry", SF_SetScratchNumber<AssignField<&cVassal::m_iChivalry>>},
    {"getscratchvassalchristianity", SF_GetScratchNumber<&cVassal::m_iChristianity>},
    {"setscratchvassalchristianity", SF_SetScratchNumber<AssignField<&cVassal::m_iChristianity>>},
    {"getscratchvassalrepute", SF_GetScratchNumber<&cVassal::m_iRepute>},
    {"setscratchvassalrepute", SF_SetScratchNumber<AssignField<&cVassal::m_iRepute>>},
    {"getscratchvassalhonor", SF_GetScratchNumber<&cVassal::m_iHonor>},
    {"setscratchvassalhonor", SF_SetScratchNumber<AssignField<&cVassal::m_iHonor>>},
    {"switchportraitvariant", SF_switchportraitvariant},
    // knight tuning
    {"SetKnightPowerLevelModifier", SF_SetKnightTableValue<g_KnightPowerLevelModifiers>},
    {"SetKnightValue", SF_SetKnightTableValue<g_KnightValues>},
    // kept for old scripts: no effect
    {"LoadVassalDB", SF_NoEffect},
    {"createvassal", SF_NoEffect},
    {nullptr, nullptr},
};
