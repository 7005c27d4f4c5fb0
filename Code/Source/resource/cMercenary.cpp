#include "resource/cMercenary.h"

#include <algorithm>
#include <iterator>

#include "core/WideFormat.h"
#include "houses/cVassal.h"

#include "net/cMessageSystem.h"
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
