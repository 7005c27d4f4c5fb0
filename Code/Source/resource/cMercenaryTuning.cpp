// The script commands that fill the mercenary tables and set the tuning
// values of mercenaries, agents and retainers.
#include <string>

#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/TextUtil.h"
#include "core/TuningCommands.h"
#include "resource/cMercenarySystem.h"

namespace
{
// Returned by reference, so the commands below write straight into the process-wide tuning record.
cMercenaryTuning& MercT() { return g_MercenaryTuning; }

// A unit type name as 8-bit text of at most 259 characters; a missing name or
// another type reports "Invalid Operand Type" and stores an empty name.
std::string MtPopUnitTypeName(GSInterpreter* p)
{
    const GSObject o = p->PopObject();
    const char16_t* text = p->GetString(o);
    // On a wrong operand the object is already off the stack, so the calling command goes on to
    // pop its remaining operands in step.
    if (!text)
    {
        p->RaiseErrorCode(14);
        return {};
    }
    std::string name = NarrowToBytes(text);
    if (name.size() > 259)
        name.resize(259);
    return name;
}

int32_t MtPopNumber(GSInterpreter* p)
{
    // The result of the pop is ignored; starting at 0 gives a row a defined number when the pop
    // leaves v untouched.
    int32_t v = 0;
    p->PopInteger(v);
    return v;
}

// Operands come off the stack last one first, so a script pushes percentage, unit type, companies,
// men per company, grade. Rows keep the order of the calls, and since percentages are cumulative
// and the first row reaching the roll wins, scripts must add them in ascending order: with rows
// 30, 70 and 100, a roll of 50 takes the second.
int32_t SF_AddTroopTableEntry(GSInterpreter* p)
{
    int32_t grade = -1;
    const bool bGrade = p->PopInteger(grade);
    auto e = std::make_unique<cMercTroopEntry>();
    e->m_iMenPerCompany = MtPopNumber(p);
    e->m_iCompanies = MtPopNumber(p);
    e->m_UnitType = MtPopUnitTypeName(p);
    e->m_iPercentage = MtPopNumber(p);
    // Tested only after every operand has been popped, so a bad grade leaves nothing behind on the
    // stack. The row is then freed with e; the range 0..3 guards the array index.
    if (bGrade && grade >= 0 && grade < cMercenaryTuning::kGrades)
        MercT().m_Troops[grade].push_back(std::move(e));
    return 0;
}

int32_t SF_AddSiegeTableEntry(GSInterpreter* p)
{
    int32_t grade = -1;
    const bool bGrade = p->PopInteger(grade);
    auto e = std::make_unique<cMercSiegeEntry>();
    // Counts i through 2, 1, 0, because the third pair was pushed last, and within a pair the
    // count lies above its name. The script's order is thus percentage, three pairs of name and
    // count, grade: eight operands.
    for (int32_t i = 3; i-- > 0;)
    {
        e->m_iCount[i] = MtPopNumber(p);
        e->m_UnitType[i] = MtPopUnitTypeName(p);
    }
    e->m_iPercentage = MtPopNumber(p);
    if (bGrade && grade >= 0 && grade < cMercenaryTuning::kGrades)
        MercT().m_Siege[grade].push_back(std::move(e));
    return 0;
}

// Fills the defaults, not the values in force; those change when cMercenarySystem next copies the
// defaults over them.
int32_t SF_SetMercenaryAgentPercentages(GSInterpreter* p)
{
    PopSettings(p, cMercenarySystem::s_DefaultAgentValues, cMercenarySystem::kAgentValues);
    return 0;
}
int32_t SF_SetMercenaryRetainerPercentages(GSInterpreter* p)
{
    PopSettings(p, cMercenarySystem::s_DefaultRetainerValues, cMercenarySystem::kRetainerValues);
    return 0;
}

template <int32_t I> int32_t SF_AgentCost(GSInterpreter* p) { return PopIntegerSetting(p, MercT().m_AgentHireCost[I]); }
template <int32_t I> int32_t SF_RetainerCost(GSInterpreter* p) { return PopIntegerSetting(p, MercT().m_RetainerHireCost[I]); }
template <int32_t I> int32_t SF_MercOtherCost(GSInterpreter* p) { return PopIntegerSetting(p, MercT().m_OtherHireCost[I]); }
template <int32_t I> int32_t SF_MercTypeWeight(GSInterpreter* p) { return PopRealSetting(p, MercT().m_TypeWeights[I]); }
template <int32_t I> int32_t SF_MercGradeWeight(GSInterpreter* p) { return PopRealSetting(p, MercT().m_GradeWeights[I]); }
// The count is popped before the percentage, so the script pushes the percentage first: 25 then 3
// for level 1 means that at most 25 percent filled places 3.
template <int32_t I> int32_t SF_MercLevelRule(GSInterpreter* p)
{
    PopIntegerSetting(p, MercT().m_LevelCount[I]);
    PopIntegerSetting(p, MercT().m_LevelPercentage[I]);
    return 0;
}
// The field itself is the template argument. Its type selects the real or the integer version, and
// a field of the wrong type does not compile.
template <float cMercenaryTuning::*V> int32_t SF_MercReal(GSInterpreter* p) { return PopRealSetting(p, MercT().*V); }
template <int32_t cMercenaryTuning::*V> int32_t SF_MercInteger(GSInterpreter* p) { return PopIntegerSetting(p, MercT().*V); }
}  // namespace

// Each template index must match the slot order of the arrays in cMercenaryTuning:
// SetHireAssassinCost uses 2, the slot whose default is 4000. The header declares the array
// without a size, so the closing null row is what marks its end; new commands go above it.
const GSOperatorEntry g_MercenaryFunctions[] = {
    {"AddTroopTableEntry", SF_AddTroopTableEntry},
    {"AddSiegeTableEntry", SF_AddSiegeTableEntry},
    {"SetMercenaryAgentPercentages", SF_SetMercenaryAgentPercentages},
    {"SetMercenaryRetainerPercentages", SF_SetMercenaryRetainerPercentages},
    {"SetHireSpyCost", SF_AgentCost<0>},
    {"SetHireSaboteurCost", SF_AgentCost<1>},
    {"SetHireAssassinCost", SF_AgentCost<2>},
    {"SetHireFairMaidenCost", SF_AgentCost<3>},
    {"SetHireMinstrelsCost", SF_AgentCost<4>},
    {"SetHireDestituteMonksCost", SF_AgentCost<5>},
    {"SetHireTravelingTroupeCost", SF_AgentCost<6>},
    {"SetHireThievesCost", SF_AgentCost<7>},
    {"SetHireCorruptCardinalCost", SF_AgentCost<8>},
    {"SetHireDisillusionedPeasantryCost", SF_AgentCost<9>},
    {"SetHireMerchantCost", SF_RetainerCost<0>},
    {"SetHireAlewifeCost", SF_RetainerCost<1>},
    {"SetHireSwordMasterCost", SF_RetainerCost<2>},
    {"SetHireArtistsCost", SF_RetainerCost<3>},
    {"SetHireHolyScholarsCost", SF_RetainerCost<4>},
    {"SetHireMasonCost", SF_RetainerCost<5>},
    {"SetHireMediatorCost", SF_RetainerCost<6>},
    {"SetHireBrigandCost", SF_MercOtherCost<0>},
    {"SetHireScoutCost", SF_MercOtherCost<1>},
    {"SetHireBattlefieldFriarCost", SF_MercOtherCost<2>},
    {"SetHireMilitiaBandCost", SF_MercOtherCost<3>},
    {"SetTimeToCreateNewMercenary", SF_MercReal<&cMercenaryTuning::m_fTimeToCreateNewMercenary>},
    {"SetDefaultNumMercToPlace", SF_MercInteger<&cMercenaryTuning::m_iDefaultNumToPlace>},
    {"SetLevel1NumMercToPlace", SF_MercLevelRule<0>},
    {"SetLevel2NumMercToPlace", SF_MercLevelRule<1>},
    {"SetLevel3NumMercToPlace", SF_MercLevelRule<2>},
    {"SetMercData_TroopTypePercent", SF_MercTypeWeight<0>},
    {"SetMercData_SiegeTypePercent", SF_MercTypeWeight<1>},
    {"SetMercData_AgentTypePercent", SF_MercTypeWeight<2>},
    {"SetMercData_RetainerTypePercent", SF_MercTypeWeight<3>},
    {"SetMercData_CommonLevelPercent", SF_MercGradeWeight<0>},
    {"SetMercData_RegularLevelPercent", SF_MercGradeWeight<1>},
    {"SetMercData_VeteranLevelPercent", SF_MercGradeWeight<2>},
    {"SetMercData_EliteLevelPercent", SF_MercGradeWeight<3>},
    {"SetMercCaptainCostMultiplier", SF_MercReal<&cMercenaryTuning::m_fCaptainCostMultiplier>},
    {"SetMercCaptainCost", SF_MercReal<&cMercenaryTuning::m_fCaptainCost>},
    {"SetMercSiegeWeaponCostMultiplier", SF_MercReal<&cMercenaryTuning::m_fSiegeWeaponCostMultiplier>},
    {"SetMercSiegeWeaponLevelModifier", SF_MercReal<&cMercenaryTuning::m_fSiegeWeaponLevelModifier>},
    {"SetThieve_BaseAmount", SF_MercInteger<&cMercenaryTuning::m_iThievesBaseAmount>},
    {"SetThieve_MaxAmount", SF_MercInteger<&cMercenaryTuning::m_iThievesMaxAmount>},
    {"SetThieve_AmountModifier", SF_MercInteger<&cMercenaryTuning::m_iThievesAmountModifier>},
    {"SetThieve_AmountDivider", SF_MercInteger<&cMercenaryTuning::m_iThievesAmountDivider>},
    {nullptr, nullptr},
};
