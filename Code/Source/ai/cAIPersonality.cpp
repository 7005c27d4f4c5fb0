/*
 * Fills a record of planning weights from a parsed declaration file and answers distance factors
 * from a table precomputed from one of those weights. Load checks the name, opens the file and
 * hands the parser to ReadFrom, which walks key tables for the plain numbers and uses separate
 * readers for the ratio and similarity arrays. The factor table depends on
 * fDistanceScalingExponent, so it has to be rebuilt whenever that field changes; the constructor
 * and ReadFrom both do so. A record can be loaded again in place, and a load that fails before
 * ReadFrom leaves the earlier contents standing.
 */
#include "ai/cAIPersonality.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "core/IParse.h"

namespace
{
// Pairs a file key with a pointer to member, so that one loop can fill fields of any record. A key
// listed in a table needs no code of its own in ReadFrom.
struct sFloatKey
{
    const char* name;
    float cAIPersonality::*field;
    // Used when the file lacks the key. It repeats the member's initialiser in the class, so
    // change both together; otherwise a fresh record and one loaded from a file without the key
    // would differ.
    float defaultValue;
};
struct sIntKey
{
    const char* name;
    int32_t cAIPersonality::*field;
    int32_t defaultValue;
};

// The stringised field name is also the key looked up in the file, so renaming a member changes
// the key that is read and existing files would fall back to the default.
#define AIP_F(key, value) {#key, &cAIPersonality::key, value}

const sFloatKey kPurchasingKeys[] = {
    AIP_F(fChanceOfChoosingCastleUnderrepresentedBy25Percent, 50.0f),
    AIP_F(fRatioOfMercenariesToKnights, 1.0f),
    AIP_F(fRatioOfMercenariesToRegions, 1.0f),
    AIP_F(fCastleUpgradeNeedWeight, 1.0f),
    AIP_F(fMercenaryNeedWeight, 1.0f),
    AIP_F(fAgentHiringPriority, 0.5f),
    AIP_F(fMaintainSavingsNeedWeight, 0.5f),
    AIP_F(fPayOffRansomNeedWeight, 0.5f),
    AIP_F(fPurchasingRandomness, 0.1f),
};

const sFloatKey kPoliticalKeys[] = {
    AIP_F(fPoliticalStateArmyTaskPriorityMultiplierCrusade, 2.0f),
    AIP_F(fPoliticalStateArmyTaskPriorityMultiplierWar, 1.0f),
    AIP_F(fPoliticalStateArmyTaskPriorityMultiplierPeace, 0.5f),
    AIP_F(fPoliticalStateArmyTaskPriorityMultiplierAlly, 0.25f),
    AIP_F(fHonorRPRatio, 1.0f),
    AIP_F(fArmyWarDeclarationBrashnessFactor, 1.0f),
    AIP_F(fCurrentAdversarialStrengthRatioAtWhichToOfferPeace, 1.25f),
    AIP_F(fGiveGiftBaseAsFractionOfTotalCrowns, 0.1f),
    AIP_F(fGiveGiftVarianceAsFractionOfTotalCrowns, 0.05f),
};

const sFloatKey kArmyTaskKeys[] = {
    AIP_F(fAttackEstateTaskBasePriority, 1.0f),
    AIP_F(fDefendEstateParcelTaskPriority, 1.0f),
    AIP_F(fDefendNormalParcelTaskPriority, 0.1f),
    AIP_F(fRazeParcelTaskBasePriority, 1.0f),
    AIP_F(fAttackArmyOnOwnLandPriority, 3.0f),
    AIP_F(fAttackArmyOnMyLandPriority, 0.3f),
    AIP_F(fAttackArmyOnMyEstateParcelPriority, 1.0f),
    AIP_F(fAttackArmyOnNeutralLandPriority, 0.0f),
    AIP_F(fPreferredStrengthToAttackArmy, 1.3f),
    AIP_F(fMinimumStrengthToAttackArmy, 0.65f),
    AIP_F(fAttackArmyOnMyLandAtMinStrengthPriority, 0.8f),
    AIP_F(fAttackArmyOnMyEstateParcelAtMinStrengthPriority, 1.0f),
    AIP_F(fAttackArmyOnOwnLandAtMinStrengthPriority, 0.0f),
    AIP_F(fAttackArmyOnNeutralLandAtMinStrengthPriority, 0.0f),
    AIP_F(fReinforceBattleOnEnemyLandPriority, 1.0f),
    AIP_F(fReinforceBattleOnMyLandPriority, 1.0f),
    AIP_F(fReinforceBattleOnMyEstateParcelPriority, 1.0f),
    AIP_F(fReinforceBattleOnNeutralLandPriority, 1.0f),
    AIP_F(fPreferredStrengthToReinforceBattle, 1.0f),
    AIP_F(fMinimumStrengthToReinforceBattle, 1.0f),
    AIP_F(fReinforceBattleOnMyLandAtMinStrengthPriority, 1.0f),
    AIP_F(fReinforceBattleOnMyEstateParcelAtMinStrengthPriority, 1.0f),
    AIP_F(fReinforceBattleOnEnemyLandAtMinStrengthPriority, 1.0f),
    AIP_F(fReinforceBattleOnNeutralLandAtMinStrengthPriority, 1.0f),
    AIP_F(fAttackEnemysOnlyEstatePriority, 1.2f),
    AIP_F(fAttackEstatePriorityIncreasePerExtraRegion, 0.05f),
    AIP_F(fAttackEstatePriorityDecreaseWithEnemyStrength, 0.05f),
    AIP_F(fPreferredStrengthToAttackEstate, 1.0f),
    AIP_F(fAttackEstateSiegeStrengthToDefendingMeleeStrengthRatio, 0.1f),
    AIP_F(fMinimumStrengthToAttackEstate, 0.8f),
    AIP_F(fAttackEstateAtMinStrengthPriority, 0.0f),
    AIP_F(fPillageParcelTaskBasePriority, 0.1f),
    AIP_F(fPillagePriorityIncreasePerUnitProductivity, 0.03f),
    AIP_F(fPreferredStrengthToPillageParcel, 1.0f),
    AIP_F(fMinimumStrengthToPillageParcel, 0.0f),
    AIP_F(fPillageParcelAtMinStrengthPriority, 0.0f),
    AIP_F(fRazePriorityIncreasePerUnitProductivity, 0.03f),
    AIP_F(fRazeParcelAtMinStrengthPriority, 0.0f),
    AIP_F(fPreferredStrengthToRazeParcel, 1.0f),
    AIP_F(fMinimumStrengthToRazeParcel, 0.0f),
    AIP_F(fPreferredStrengthToDefendEstate, 1.0f),
    AIP_F(fMinimumStrengthToDefendEstate, 0.8f),
    AIP_F(fDefendEstateAtMinStrengthPriority, 0.0f),
    AIP_F(fPreferredStrengthToDefendNormalParcel, 1.0f),
    AIP_F(fMinimumStrengthToDefendNormalParcel, 0.9f),
    AIP_F(fDefendNormalParcelAtMinStrengthPriority, 0.0f),
    AIP_F(fDefendParcelAlreadyDefendedPriorityModifier, 0.0f),
    AIP_F(fDefendParcelNotYetDefendedPriorityModifier, 1.0f),
};
#undef AIP_F

const sIntKey kIntKeys[] = {
    {"iCrownsToKeepOnHand", &cAIPersonality::iCrownsToKeepOnHand, 100},
    {"iCheckForAdjacencyBeforeDeclaringWarOutOfAnimosity",
     &cAIPersonality::iCheckForAdjacencyBeforeDeclaringWarOutOfAnimosity, 1},
    {"iGiveGiftMaximum", &cAIPersonality::iGiveGiftMaximum, 500},
    {"iGiveGiftMinimum", &cAIPersonality::iGiveGiftMinimum, 50},
    {"iMinimumParcelProductivityToPillage", &cAIPersonality::iMinimumParcelProductivityToPillage, 10},
    {"iMinimumParcelProductivityToRaze", &cAIPersonality::iMinimumParcelProductivityToRaze, 10},
};

// These seven fill one array field by index, One at 0 up to Seven at 6, which is why they cannot
// go through the member pointer tables.
const char* const kDispositionKeys[7] = {
    "fPoliticalDispositionArmyAttackPriorityMultiplierOne",   "fPoliticalDispositionArmyAttackPriorityMultiplierTwo",
    "fPoliticalDispositionArmyAttackPriorityMultiplierThree", "fPoliticalDispositionArmyAttackPriorityMultiplierFour",
    "fPoliticalDispositionArmyAttackPriorityMultiplierFive",  "fPoliticalDispositionArmyAttackPriorityMultiplierSix",
    "fPoliticalDispositionArmyAttackPriorityMultiplierSeven",
};
constexpr float kDispositionDefaults[7] = {2.0f, 1.43f, 1.14f, 1.0f, 0.93f, 0.79f, 0.5f};

float Float(IParse& parse, const char* key, float defaultValue)
{
    // The parser takes the status by reference and may overwrite it, so each lookup starts with a
    // fresh one. The result is dropped here: callers cannot tell a missing key from one that holds
    // the default.
    int32_t status = IPARSE_SILENT;
    return parse.GetFloat(std::string_view(key), defaultValue, status);
}

int32_t Int(IParse& parse, const char* key, int32_t defaultValue)
{
    int32_t status = IPARSE_SILENT;
    return parse.GetInt(std::string_view(key), defaultValue, status);
}

void ReadFloats(IParse& parse, cAIPersonality& p, const sFloatKey* keys, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        p.*keys[i].field = Float(parse, keys[i].name, keys[i].defaultValue);
}

// A ratio array: exactly its declared records, each an int and n floats read
// from the array's bytes (what the file does not declare reads as 0).
template <class tRecord>
void ReadRatios(IParse& parse, const char* key, std::vector<tRecord>& out)
{
    // The size of a record in the file: one 4-byte threshold and kKinds 4-byte shares, so 48 bytes
    // for a castle record and 20 for a parcel record.
    constexpr int32_t kBytes = 4 * (1 + tRecord::kKinds);
    int32_t status = IPARSE_SILENT;
    int32_t count = parse.GetCount(std::string_view(key), status);
    // Cleared before the first exit, so a reload never keeps ratios of the previous file.
    out.clear();
    if (status != IPARSE_FOUND || count <= 0)
        return;
    // Caps the count to what fits in the parser's largest buffer; further records are dropped.
    // This also bounds the allocation below.
    if (count > int32_t(IParse::kMaxBufferBytes / kBytes))
        count = int32_t(IParse::kMaxBufferBytes / kBytes);
    std::vector<uint8_t> bytes(size_t(count) * kBytes);
    // Copied into a byte buffer first: the list is resized only after success, so a failed copy
    // leaves it empty rather than full of zero records.
    if (parse.CopyArray(bytes.data(), key, kBytes, count) != 0)
        return;
    out.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Fields are copied by offset, so the layout of the record type need not match the file.
        // Castle record 1 has its threshold at byte 48 and its shares from byte 52.
        const uint8_t* p = bytes.data() + size_t(i) * kBytes;
        std::memcpy(&out[size_t(i)].m_iThreshold, p, 4);
        std::memcpy(out[size_t(i)].m_Shares, p + 4, 4 * tRecord::kKinds);
    }
}

void ReadScores(IParse& parse, const char* key, std::array<float, cAIPersonality::kSimilarityScores>& scores)
{
    // The local array keeps a failed copy from touching the scores already in the record.
    float values[cAIPersonality::kSimilarityScores];
    if (parse.CopyArray(values, key, 4, cAIPersonality::kSimilarityScores) == 0)
        std::memcpy(scores.data(), values, sizeof values);
}
}  // namespace

bool IsPlainPersonalityName(const char* name)
{
    if (!name || !*name)
        return false;
    const std::string_view s(name);
    // Only the whole names "." and ".." are refused; dots inside a name are fine, so "a..b" passes
    // while "a/b" and "c:a" do not.
    return s.find_first_of("/\\:") == std::string_view::npos && s != "." && s != "..";
}

cAIPersonality::cAIPersonality()
{
    RebuildFalloff();
}

// Delegates first, so the defaults and the distance table are in place even when the load fails.
cAIPersonality::cAIPersonality(const char* name) : cAIPersonality()
{
    Load(name);
}

std::string cAIPersonality::FileNameFor(const char* name)
{
    // A null name gives just ".aip", and "x.aip.old" stays as it is because the extension is
    // searched for anywhere.
    std::string file = name ? name : "";
    if (file.find(".aip") == std::string::npos)
        file += ".aip";
    return file;
}

void cAIPersonality::Load(const char* name)
{
    if (!IsPlainPersonalityName(name))
        return;
    IParse parse;
    parse.SetLogMissing(0);
    const std::string path = std::string(kFolder) + "\\" + FileNameFor(name);
    if (parse.OpenParseFile(path.c_str(), true) != IPARSE_OK)
        return;
    ReadFrom(parse);
    // Set last, so m_Name names the file whose values the record really holds.
    m_Name = name;
}

void cAIPersonality::ReadFrom(IParse& parse)
{
    ReadRatios(parse, "castleRatios", castleRatios);
    ReadFloats(parse, *this, kPurchasingKeys, std::size(kPurchasingKeys));
    ReadRatios(parse, "parcelRatios", parcelRatios);
    fChanceOfChoosingParcelUnderrepresentedBy25Percent =
        Float(parse, "fChanceOfChoosingParcelUnderrepresentedBy25Percent", 50.0f);
    ReadRatios(parse, "estateParcelRatios", estateParcelRatios);
    fChanceOfChoosingEstateParcelUnderrepresentedBy25Percent =
        Float(parse, "fChanceOfChoosingEstateParcelUnderrepresentedBy25Percent", 50.0f);
    fDesiredRatioOfSiegeToNormalTotalStrength = Float(parse, "fDesiredRatioOfSiegeToNormalTotalStrength", 0.25f);
    for (int32_t i = 0; i < 7; ++i)
        fPoliticalDispositionArmyAttackPriorityMultiplier[i] =
            Float(parse, kDispositionKeys[i], kDispositionDefaults[i]);
    ReadFloats(parse, *this, kPoliticalKeys, std::size(kPoliticalKeys));
    for (const sIntKey& k : kIntKeys)
        this->*k.field = Int(parse, k.name, k.defaultValue);
    fDistanceScalingExponent = Float(parse, "fDistanceScalingExponent", 1.0f);
    // Must follow the read of the exponent, or the table would still reflect the previous file.
    RebuildFalloff();
    fFullThreatDistance = Float(parse, "fFullThreatDistance", 30.0f);
    fNoThreatDistance = Float(parse, "fNoThreatDistance", 10.0f);
    ReadScores(parse, "afPoliticalDispositionHonorSimilarityScores", afPoliticalDispositionHonorSimilarityScores);
    ReadScores(parse, "afPoliticalDispositionChristianitySimilarityScores",
               afPoliticalDispositionChristianitySimilarityScores);
    ReadScores(parse, "afPoliticalDispositionChivalrySimilarityScores", afPoliticalDispositionChivalrySimilarityScores);
    ReadFloats(parse, *this, kArmyTaskKeys, std::size(kArmyTaskKeys));
}

void cAIPersonality::RebuildFalloff()
{
    // Entry i stands for a distance of 3 * i tiles, hence the factor 3. With exponent 1, entry 0
    // is 1, entry 1 is exp(-3), about 0.05, and entry 2 is exp(-6), about 0.0025.
    for (int32_t i = 0; i < kFalloffEntries; ++i)
        m_Falloff[i] = std::exp(-3.0f * fDistanceScalingExponent * float(i));
}

float cAIPersonality::GetDistanceFalloff(float distance) const
{
    // Turns tiles into table steps: 7 tiles give about 2.33, which rounds to entry 2.
    const float scaled = distance * 0.33333334f;
    // Written as a negated comparison so that NaN also takes the last entry. It must come before
    // the rounding, since a huge value would not fit in a long.
    if (!(scaled < 255.5f))
        return m_Falloff[kFalloffEntries - 1];
    const long index = std::lrintf(scaled);  // halves to even
    if (index < 0)
        return m_Falloff[0];
    return m_Falloff[index > 255 ? 255 : index];
}
