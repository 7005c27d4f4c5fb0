#include "resource/cMercenary.h"

#include <algorithm>
#include <iterator>

#include "core/WideFormat.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"

#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

void cMercenary::HireBy(int32_t playerID)
{
    m_iHiredBy = playerID;
    cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(m_iParcelID) : nullptr;
    if (cServerResourceParcelMercenaryData* offered = parcel ? parcel->GetMercenaryData() : nullptr)
    {
        offered->RemoveMercenary(this, false);
        offered->AddMercenary(this, true);
    }
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageMercenaryHiredByPlayer(m_iID, playerID);
}

int32_t cMercenarySystem::GetMercenaryID(const cMercenary* m) { return m ? m->m_iID : -1; }

void cMercenarySystem::Reset()
{
    std::copy(std::begin(s_DefaultAgentValues), std::end(s_DefaultAgentValues), s_AgentValues);
    std::copy(std::begin(s_DefaultRetainerValues), std::end(s_DefaultRetainerValues), s_RetainerValues);
    s_bDisabledInGame = false;
}

void cMercenarySystem::WriteScenarioRecords(std::u16string& out)
{
    if (s_bDisabledInGame)
        out += u"DISABLE_IN_GAME_MERCENARIES\n";
    out += u"MERC_RETAINER_VALUES\t";
    for (int32_t v : s_RetainerValues)
        out += WFormat(u"%d\t", v);
    out += u"\nMERC_AGENT_VALUES\t";
    for (int32_t v : s_AgentValues)
        out += WFormat(u"%d\t", v);
    out += u"\n";
}

void SetMercenaryAgentValue(int32_t index, int32_t value)
{
    if (index >= 0 && index < cMercenarySystem::kAgentValues)
        cMercenarySystem::s_AgentValues[index] = value;
}

void SetMercenaryRetainerValue(int32_t index, int32_t value)
{
    if (index >= 0 && index < cMercenarySystem::kRetainerValues)
        cMercenarySystem::s_RetainerValues[index] = value;
}

int32_t GetMercenaryAgentValue(int32_t index)
{
    return index >= 0 && index < cMercenarySystem::kAgentValues ? cMercenarySystem::s_AgentValues[index] : 0;
}

int32_t GetMercenaryRetainerValue(int32_t index)
{
    return index >= 0 && index < cMercenarySystem::kRetainerValues ? cMercenarySystem::s_RetainerValues[index] : 0;
}

const char16_t* GetMercenarySubtypeName(int32_t vassalType, int32_t subType)
{
    static constexpr const char16_t* kAgentNames[cMercenarySystem::kAgentValues] = {
        u"T_AgentType_Spy",          u"T_AgentType_Saboteur",          u"T_AgentType_Assassin",
        u"T_AgentType_FairMaiden",   u"T_AgentType_Minstrel",          u"T_AgentType_DestituteMonks",
        u"T_Agent_Type_Travelling_Troupe", u"T_AgentType_Thieves",     u"T_AgentType_CorruptCardinal",
        u"T_AgentType_DisillusionedPeasantry"};
    static constexpr const char16_t* kRetainerNames[cMercenarySystem::kRetainerValues] = {
        u"T_RetainerType_Merchant", u"T_RetainerType_Alewife",      u"T_RetainerType_SwordMaster",
        u"T_RetainerType_Artists",  u"T_RetainerType_HolyScholars", u"T_RetainerType_Mason",
        u"T_RetainerType_Mediator"};
    if (vassalType == VASSAL_AGENT && subType >= 0 && subType < cMercenarySystem::kAgentValues)
        return kAgentNames[subType];
    if (vassalType == VASSAL_RETAINER && subType >= 0 && subType < cMercenarySystem::kRetainerValues)
        return kRetainerNames[subType];
    return nullptr;
}

namespace
{
// The retainers' target parcel kinds (two per sub-type, -1 none) and flags.
struct sRetainerTarget
{
    int32_t kinds[2];
    bool bOnEstateParcel;   // the flag goes to the region's estate parcel
};
constexpr sRetainerTarget kRetainerTargets[cMercenarySystem::kRetainerValues] = {
    {{cServerResourceParcel::KIND_CITY, cServerResourceParcel::KIND_TOWN}, true},
    {{cServerResourceParcel::KIND_MANOR, cServerResourceParcel::KIND_FARM}, true},
    {{cServerResourceParcel::KIND_CASTLE, cServerResourceParcel::KIND_FIEF}, true},
    {{cServerResourceParcel::KIND_CATHEDRAL, cServerResourceParcel::KIND_CHURCH}, true},
    {{cServerResourceParcel::KIND_CATHEDRAL, -1}, false},
    {{cServerResourceParcel::KIND_CASTLE, -1}, false},
    {{cServerResourceParcel::KIND_CASTLE, -1}, false},
};
constexpr uint32_t kRetainerFlags = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
constexpr int32_t kFairMaiden = 3;

bool HasForeignArmyOutside(int32_t player)
{
    if (!g_pServerArmyList)
        return false;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        if (d.m_iOwnerPlayerId != player &&
            !(d.m_uFlags & (cServerResourceArmyData::FLAG_BESIEGING | cServerResourceArmyData::FLAG_ON_SHIP)))
            return true;
    }
    return false;
}

bool HasRetainerParcel(const cPlayer& house, int32_t subType)
{
    const sRetainerTarget& t = kRetainerTargets[subType];
    for (int32_t id : house.GetOwnedRegions())
    {
        const cRegion* pRegion = gGame.GetRegion(id);
        const cServerResourceParcel* pEstate = pRegion ? pRegion->m_pEstateParcel : nullptr;
        if (!pRegion || !pEstate || (pEstate->GetParcelData().m_uFlags & kRetainerFlags))
            continue;
        if (t.bOnEstateParcel && !(pEstate->m_iKind == cServerResourceParcel::KIND_CASTLE ||
                                   pEstate->m_iKind == cServerResourceParcel::KIND_CITY ||
                                   pEstate->m_iKind == cServerResourceParcel::KIND_CATHEDRAL))
            continue;
        for (const cServerResourceParcel* p : pRegion->GetParcelObjects())
            if (p->m_iKind == t.kinds[0] || p->m_iKind == t.kinds[1])
                return true;
    }
    return false;
}
}  // namespace

bool MercenaryHasTarget(int32_t player, const cMercenary* pMercenary)
{
    const cPlayer* pHouse = gGame.GetPlayer(player);
    if (GetServerGame().IsDecided() || !pHouse || !pHouse->IsInGame())
        return false;
    const cVassal* pVassal = pMercenary ? pMercenary->m_pVassal : nullptr;
    if (!pVassal)
        return true;
    const int32_t subType = pVassal->m_uSubType;
    if (pVassal->m_iType == VASSAL_AGENT)
        return subType != kFairMaiden || HasForeignArmyOutside(player);
    if (pVassal->m_iType == VASSAL_RETAINER && subType < cMercenarySystem::kRetainerValues)
        return HasRetainerParcel(*pHouse, subType);
    return true;
}
