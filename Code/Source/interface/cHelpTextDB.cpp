/*
 * Leads from a dialog item's name to the help shown for it. The name, cut to key length, finds a
 * row; ResolveToken then swaps the row's text for that of other rows as long as it is a marker and
 * the new key exists; the dialog system turns the final token into text. RedirectKey works from
 * the selection it is handed, while VassalTypeKey also asks the global vassal, knight and unit
 * type systems. GetHelpText supplies the current selection, and ShowHelpMessage puts its result
 * into a message box.
 */
#include "interface/cHelpTextDB.h"

#include <iterator>

#include "battle/cUnitTypeDatabase.h"
#include "core/NameHash.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

cHelpTextDB gHelpTextDB;

namespace
{
// Indexed by an agent's subtype, 0 spy to 9 peasantry. The strings are lookup keys, so their
// spelling has to agree with the rows' keys.
const char16_t* const kAgentKeys[] = {
    u"RLI_VASSALTYPE_SPY",          u"RLI_VASSALTYPE_SABOTEUR",         u"RLI_VASSALTYPE_ASSASSIN",
    u"RLI_VASSALTYPE_FAIR MAIDEN",  u"RLI_VASSALTYPE_MINSTREL",         u"RLI_VASSALTYPE_DESTITUTE MONK",
    u"RLI_VASSALTYPE_TRAVELING TROUPE", u"RLI_VASSALTYPE_THIEVES",      u"RLI_VASSALTYPE_CORRUPT CARDINAL",
    u"RLI_VASSALTYPE_DISSILLUSIONED PEASANTRY",
};
// Indexed by a retainer's subtype, 0 merchant to 6 mediator.
const char16_t* const kRetainerKeys[] = {
    u"RLI_VASSALTYPE_MERCHANT", u"RLI_VASSALTYPE_ALEWIFE",      u"RLI_VASSALTYPE_SWORD MASTER",
    u"RLI_VASSALTYPE_ARTIST",   u"RLI_VASSALTYPE_HOLY SCHOLAR", u"RLI_VASSALTYPE_MASON",
    u"RLI_VASSALTYPE_MEDIATOR",
};
// Indexed by the vassal type itself; HelpVassalKey sends agents and retainers to their own tables
// before it gets here.
const char16_t* const kVassalTypeKeys[] = {
    u"RLI_VASSALTYPE_KNIGHT", u"RLI_VASSALTYPE_CLERGY",             u"RLI_VASSALTYPE_BURGHER",
    u"RLI_VASSALTYPE_SERF",   u"RLI_VASSALTYPE_MERCENARY CAPTAIN", u"RLI_VASSALTYPE_SIEGE ENGINEER",
};

// N comes from the array, so the bound follows when a key is added. An index outside gives null,
// which the callers take as no key.
template <size_t N>
const char16_t* HelpKeyOf(const char16_t* const (&keys)[N], int32_t i)
{
    return i >= 0 && size_t(i) < N ? keys[i] : nullptr;
}

bool IsMarker(const std::u16string& text, const char16_t* pMarker) { return NameEqualsNoCase(text.c_str(), pMarker); }

// The item's name as a key: at most the table's key length.
std::u16string HelpKey(const char16_t* pItemName)
{
    // The name must not be null here; both callers test it first. A name of 300 characters is
    // looked up by its first 255, as longer keys cannot be in the table.
    std::u16string name = pItemName;
    if (name.size() > cHelpTextDB::kMaxKey)
        name.resize(cHelpTextDB::kMaxKey);
    return name;
}

const cVassal* HelpVassal(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

// The vassal's key by agent kind, retainer kind or vassal type.
const char16_t* HelpVassalKey(const cVassal& v)
{
    if (v.m_iType == VASSAL_AGENT)
        return HelpKeyOf(kAgentKeys, v.m_uSubType);
    if (v.m_iType == VASSAL_RETAINER)
        return HelpKeyOf(kRetainerKeys, v.m_uSubType);
    return HelpKeyOf(kVassalTypeKeys, v.m_iType);
}

// The unit type of company (index) of the vassal's knight; for a knight,
// captain or engineer without a knight, his own unit type.
const cUnitType* HelpCompanyUnitType(int32_t vassalID, int32_t index)
{
    const cVassal* v = HelpVassal(vassalID);
    if (!v)
        return nullptr;
    // A knight that is found settles the answer, whatever his company's unit type turns out to be;
    // the vassal's own type is used only without one.
    if (cKnight* knight = GetKnightList().FindKnight(v->m_iKnightID))
        return knight->GetData().GetCompanyUnitType(index);
    const bool bOwnType =
        v->m_iType == VASSAL_KNIGHT || v->m_iType == VASSAL_MERCENARY_CAPTAIN || v->m_iType == VASSAL_SIEGE_ENGINEER;
    return bOwnType && gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitTypeByID(v->m_iTroopUnitType) : nullptr;
}

// The parcel's key suffix for HELP_INFO_4, 9 and 12, null for another kind.
const char16_t* ParcelKindSuffix(int32_t kind)
{
    // A plain kind shares the suffix of its upgraded form. The normal and estate kinds have none,
    // so the caller keeps the suffix it had.
    switch (kind)
    {
    case cServerResourceParcel::KIND_FIEF:
    case cServerResourceParcel::KIND_CASTLE: return u"_castle";
    case cServerResourceParcel::KIND_TOWN:
    case cServerResourceParcel::KIND_CITY: return u"_city";
    case cServerResourceParcel::KIND_CHURCH:
    case cServerResourceParcel::KIND_CATHEDRAL: return u"_church";
    case cServerResourceParcel::KIND_FARM:
    case cServerResourceParcel::KIND_MANOR: return u"_farm";
    default: return nullptr;
    }
}

// No selected vassal gives "_vassal" as well.
const char16_t* VassalSuffix(const sHelpSelection& s)
{
    return s.pVassal && s.pVassal->IsSpecial() ? u"_mercenary" : u"_vassal";
}

// The new key of a selection marker, empty when it builds none.
std::u16string RedirectKey(const std::u16string& marker, const std::u16string& name, const sHelpSelection& s)
{
    // Kind 0 is a real parcel kind, so the test is for not negative.
    const bool bParcel = s.iParcelKind >= 0;
    std::u16string suffix;
    if (IsMarker(marker, u"K_M_A"))
    {
        // These tests are not exclusive and the last match wins: a parcel beats a vassal, and a
        // vassal beats an army. With both an army and a parcel selected the suffix is "_parcel".
        if (s.bArmy)
            suffix = u"_army";
        if (s.pVassal)
            suffix = VassalSuffix(s);
        if (bParcel)
            suffix = u"_parcel";
    }
    else if (IsMarker(marker, u"HELP_INFO_1") || IsMarker(marker, u"HELP_INFO_2"))
        suffix = VassalSuffix(s);
    else if (IsMarker(marker, u"HELP_INFO_3") || IsMarker(marker, u"HELP_INFO_8"))
    {
        if (s.bArmy || s.pVassal)
            suffix = u"_vassal";
        if (bParcel)
            suffix = u"_parcel";
    }
    else if (IsMarker(marker, u"HELP_INFO_4") || IsMarker(marker, u"HELP_INFO_9") || IsMarker(marker, u"HELP_INFO_12"))
    {
        if (s.bArmy)
            suffix = u"_vassal";
        if (s.pVassal)
        {
            const int32_t type = s.pVassal->m_iType;
            suffix = type == VASSAL_KNIGHT    ? u"_vassal_knight"
                     : type == VASSAL_CLERGY  ? u"_vassal_clergy"
                     : type == VASSAL_BURGHER ? u"_vassal_burgher"
                                              : u"_vassal";
        }
        // A parcel kind with a suffix overrides what army or vassal chose; one without leaves that
        // choice standing.
        if (const char16_t* pKind = bParcel ? ParcelKindSuffix(s.iParcelKind) : nullptr)
            suffix = pKind;
    }
    else if (IsMarker(marker, u"HELP_INFO_10"))
        suffix = bParcel ? u"_parcel" : u"_army";
    else if (IsMarker(marker, u"RLI_SORT"))
        suffix = s.iShowType == 3 ? u"_army" : s.iShowType == 0 ? u"_vassal" : u"";
    // The suffix is added to the item's name, not to the marker: an item "X" with "_army" gives
    // the key "X_army".
    return suffix.empty() ? std::u16string() : name + suffix;
}

// The new key of "RLI_VASSALType", empty when it builds none.
std::u16string VassalTypeKey(const sHelpSelection& s)
{
    if (s.iShowType == 1)
        return u"RLI_VASSALTYPE_ARMY";
    if (s.iShowType == 3)
    {
        // For companies the item value packs two numbers: 1282 is 5 * 256 + 2, so vassal 5 and his
        // company 2.
        const cUnitType* type = HelpCompanyUnitType(s.iItemValue / 256, s.iItemValue % 256);
        return type ? u"RLI_VASSALType_" + Cp1252ToU16(type->m_Name) : std::u16string();
    }
    if (s.iShowType == 0 || s.iShowType == 2)
    {
        // Here the item value is the plain vassal ID, with no company index packed in.
        const cVassal* v = HelpVassal(s.iItemValue);
        const char16_t* pKey = v ? HelpVassalKey(*v) : nullptr;
        return pKey ? pKey : std::u16string();
    }
    return {};
}
}  // namespace

std::u16string cHelpTextDB::ResolveToken(const char16_t* pItemName, const sHelpSelection& selection) const
{
    if (!pItemName)
        return {};
    const std::u16string name = HelpKey(pItemName);
    const char16_t* pRow = FindToken(name.c_str());
    if (!pRow)
        return {};
    std::u16string text = pRow;
    // A redirect whose key has a row takes that row's text.
    const auto follow = [&](const std::u16string& key) {
        // An empty key or one without a row leaves the text alone, so the marker itself can be the
        // final result.
        if (!key.empty())
            if (const char16_t* pNew = FindToken(key.c_str()))
                text = pNew;
    };
    // The two unit type markers come before the step table, so a row they lead to may itself hold
    // one of the markers below.
    if (IsMarker(text, u"BLI_UnitType") && selection.pCompanyUnitType)
        follow(u"BLI_UnitType_" + Cp1252ToU16(selection.pCompanyUnitType));
    if (IsMarker(text, u"RLI_VASSALType"))
        follow(VassalTypeKey(selection));
    // The order of the steps matters: text taken in one step is tested by the later steps but
    // never by an earlier one, so rows that point at each other cannot loop. A K_M_A row may lead
    // on to HELP_INFO_4, but not back. Shorter steps are padded with null, hence the test of
    // pMarker.
    static const char16_t* const kMarkerSteps[][3] = {
        {u"K_M_A"},
        {u"HELP_INFO_1", u"HELP_INFO_2"},
        {u"HELP_INFO_3", u"HELP_INFO_8"},
        {u"HELP_INFO_4", u"HELP_INFO_9", u"HELP_INFO_12"},
        {u"HELP_INFO_10"},
        {u"RLI_SORT"},
    };
    for (const auto& step : kMarkerSteps)
        for (const char16_t* pMarker : step)
            if (pMarker && IsMarker(text, pMarker))
            {
                follow(RedirectKey(text, name, selection));
                // At most one marker is followed in each step, even if the new text is another
                // marker of the same step.
                break;
            }
    return text;
}

const char16_t* cHelpTextDB::GetHelpText(const char16_t* pItemName) const
{
    if (!pItemName)
        return nullptr;
    // The selection is read only for an item that has a row.
    if (!FindToken(HelpKey(pItemName).c_str()))
        return nullptr;
    const std::u16string token = ResolveToken(pItemName, CurrentHelpSelection(pItemName));
    return token.empty() ? nullptr : DlgSys::GetTokenText(token.c_str());
}

bool cHelpTextDB::ShowHelpMessage(const char16_t* pItemName) const
{
    if (IsDialogOpen(u"Gen_OK_Dlg"))
        return false;
    const char16_t* pText = GetHelpText(pItemName);
    if (!pText)
        return false;
    QueueMessageBoxCall(pText, false, false, nullptr, false);
    return true;
}

sHelpSelection CurrentHelpSelection(const char16_t* pItemName)
{
    sHelpSelection s;
    const DlgItem* pItem = pItemName ? FindFrontEndItem(pItemName) : nullptr;
    // An item that cannot be found counts as value 0.
    s.iItemValue = pItem ? pItem->GetUserValue() : 0;
    // Without a user the defaults stand: no army, no parcel, show type 0.
    if (!g_pUser)
        return s;
    const cResourceLevelInterface& rli = *g_pUser->m_pResourceInterface;
    s.iShowType = rli.m_iShowType;
    // The army number alone is not enough; it must still lead to an army in the resource level.
    s.bArmy = rli.m_iSelectedArmy >= 0 && GetServerGame().GetResourceLevel().m_Armies.GetArmy(rli.m_iSelectedArmy);
    if (const cServerResourceParcel* parcel = rli.GetSelectedParcel())
        s.iParcelKind = parcel->GetKind();
    return s;
}
