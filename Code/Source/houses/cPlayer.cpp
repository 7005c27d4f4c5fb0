/*
 * Holds the state of one noble house and applies the changes to it: controller, treasury,
 * statistics, holdings, end of play and the saved record. Treasury and statistic changes pass
 * through IsFrozen, so they stop once the game has a winner or the house is out. Parcel counts are
 * not stored but worked out from the owned region IDs on each call, and the treasury share and the
 * score build on them. Save and Load must keep the same field order, with Load skipping what older
 * versions lack. After a load, the heraldry and the vassal pools still wait for their own later
 * steps, because both are first kept as plain numbers.
 */
#include "houses/cPlayer.h"

#include <algorithm>

#include "ai/cAIPlayer.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "interface/cPoliticalLevelInterface.h"
#include "resource/cMercenary.h"
#include "resource/cMercenarySystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "shell/NobleProfiles.h"
#include "shell/util_Game.h"

// Read when a house is constructed, so a later change reaches only the houses built after it.
float g_fPoliticalDispositionDefaultValue = 0.0f;

namespace
{
// The personality name comes from a scenario or a saved game: only a plain file
// name of the personality folder is taken; one with a folder or drive part
// becomes the default, which picks at random.
void KeepPlainPersonalityName(std::u16string& name)
{
    // The colon catches a drive prefix that has no slash behind it, such as "C:name".
    if (name.find_first_of(u"/\\:") != std::u16string::npos)
        name = cPlayer::kDefaultAIFile;
}

// Keeps the order of arrival and lets an ID in once; RemoveHomeRegion relies on this, as it takes
// out a single entry.
void AppendOnce(std::vector<int32_t>& list, int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

// The parcel kinds whose estates share the treasury.
bool IsTreasuryEstate(int32_t kind)
{
    // GetTreasuryShare adds up the same four kinds for its divisor, so a change here must be made
    // there too.
    return kind == cServerResourceParcel::KIND_CASTLE || kind == cServerResourceParcel::KIND_MANOR ||
           kind == cServerResourceParcel::KIND_CITY || kind == cServerResourceParcel::KIND_CATHEDRAL;
}

void WriteIds(cByteWriter& out, const std::vector<int32_t>& ids)
{
    // The count goes first because ReadIdList needs it to know where the list ends.
    out.WriteU32(uint32_t(ids.size()));
    for (int32_t id : ids)
        out.WriteS32(id);
}

// A pool's vassal IDs in pool order, then the saved IDs not yet resolved (a house
// read and saved again before its pools were relinked keeps them).
void WritePoolIds(cByteWriter& out, const std::vector<cVassal*>& pool, const std::vector<int32_t>& pending)
{
    // One count covers both parts, so the reader sees a single list: 3 resolved vassals and 2
    // pending IDs are written as 5 followed by five IDs.
    out.WriteU32(uint32_t(pool.size() + pending.size()));
    for (const cVassal* v : pool)
        out.WriteS32(v->m_iVassalID);
    for (int32_t id : pending)
        out.WriteS32(id);
}

}  // namespace

cPlayer::cPlayer(int32_t iPlayerId) : m_iPlayerId(iPlayerId)
{
    // These arrays have no initialisers in the class, so each entry must be filled here before
    // anything reads it.
    for (int32_t i = 0; i < kHouses; ++i)
    {
        m_Dispositions[i] = m_DispositionsAtWar[i] = g_fPoliticalDispositionDefaultValue;
        // -1 marks a stamp that was never set; tick 0 would be a real time.
        for (auto& stamps : m_TickStamps)
            stamps[i] = -1;
        m_FightingModes[i] = kFightingNeutral;
    }
    ResetHeraldry();
}

// Defined here, where cAIPlayer is a complete type, because the unique_ptr member needs that to
// delete the controller.
cPlayer::~cPlayer() = default;

void cPlayer::ApplyLoadedHeraldry()
{
    // The indexes follow the order in which Load reads the heraldry record: colour, trim, pattern.
    SetColorIndex(m_LoadedHeraldry[0]);
    SetHeraldryTrim(m_LoadedHeraldry[1]);
    SetHeraldryPattern(m_LoadedHeraldry[2]);
}

void cPlayer::SetPlayerID(int32_t id)
{
    m_iPlayerId = id;
    // The controller got its own copy of the ID when it was built, so it has to be told as well.
    if (m_pAI)
        m_pAI->SetPlayerID(id);
}

// The caller does not own the text. The pointer may lead into the house's own name, so it should
// not be kept across a rename.
const char16_t* cPlayer::GetDisplayName(const cPlayer* pHouse)
{
    if (!pHouse)
        return nullptr;
    // Session and profile names apply only while a game runs; otherwise, or when no such name is
    // found, the stored house name is used.
    if (gGame.IsRunningUnpaused())
    {
        if (gGame.IsMultiplayer())
        {
            for (const NetPlayerSlot& slot : gGame.m_NetSession.m_aSlots)
                if (slot.HasName() && slot.m_iPlayerID == pHouse->m_iPlayerId)
                    return slot.GetName();
        }
        else if (pHouse->m_iPlayerId == gGame.m_User.m_iPlayerID)
        {
            if (const cNobleInfo* pNoble = gNobleList.GetCurrent(); pNoble && !pNoble->m_Name.empty())
                return pNoble->m_Name.c_str();
        }
    }
    return pHouse->GetName();
}

// Turns the personality name into a controller. "Random" is first resolved to one file of the
// personality folder; another name is used as it stands, without its extension.
void cPlayer::CreateAIController()
{
    if (!IsComputerControlled())
        return;
    // SetAIFileName takes text unchecked, so the name is reduced to a plain file name here before
    // use.
    KeepPlainPersonalityName(m_AIFile);
    std::string name = U16ToCp1252(m_AIFile);
    // Cuts at the first dot, so "Random.aip" becomes "Random". Without a dot, find gives npos and
    // substr keeps the whole name.
    name = name.substr(0, name.find('.'));
    if (WStrICmp(Cp1252ToU16(name), u"RANDOM") == 0)
    {
        // The personality folder is listed where it lies; the working folder stays.
        std::vector<cDirEntry> entries;
        std::vector<std::u16string> names;
        const std::u16string pattern = u"*.aip";
        // Leaving out the house's own file name keeps "Random.aip" from being drawn as a
        // personality.
        if (cFileSystem::ListDirectory(kPersonalityFolder, entries))
            for (const cDirEntry& e : entries)
                if (!e.isDirectory && cFileSystem::MatchWildcard(pattern, e.name) && WStrICmp(e.name, m_AIFile) != 0)
                    names.push_back(e.name);
        // With no file to choose from, the name stays "Random" and goes to the controller like
        // that.
        if (!names.empty())
        {
            // The pick counts from 1 and the list from 0, so a pick of 3 takes names[2].
            const int32_t pick = g_randomGenerator.Range(1, int32_t(names.size()));
            name = U16ToCp1252(names[size_t(pick - 1)]);
            name = name.substr(0, name.find('.'));
        }
    }
    // Storing the resolved name makes the draw last: a saved game then holds the chosen
    // personality, and a second call does not draw again.
    m_AIFile = Cp1252ToU16(name);
    m_pAI = std::make_unique<cAIPlayer>(m_iPlayerId, name);
}

void cPlayer::UpdateAI(const cGameClock& clock)
{
    if (m_pAI)
        m_pAI->Update(clock);
}

bool cPlayer::HandOverToComputer()
{
    if (m_uFlags & (FLAG_COMPUTER | FLAG_OUT_OF_GAME))
        return false;
    // The flag has to come first, since CreateAIController returns at once for a house without it.
    SetComputerControlled();
    CreateAIController();
    return true;
}

void cPlayer::RefreshLocalInterface() const
{
    // The local user's panels follow with the interface (the political screen,
    // the fog of war display and the victory dialog).
    PLIOnHouseLeftGame(m_iPlayerId);
}

void cPlayer::SetVictorious()
{
    // The first call fixes the end time; a repeated one would move it to a later tick.
    if (m_uFlags & FLAG_VICTORIOUS)
        return;
    m_uFlags |= FLAG_VICTORIOUS;
    // Ticks become seconds of game time: 1200 ticks of 0.5 seconds give 600.0. The cast comes
    // first so that the product is formed in double.
    m_dEndTime = double(GetServerGame().m_iTick) * gGame.m_Clock.m_dSecondsPerTick;
    RefreshLocalInterface();
}

void cPlayer::SetDefeated()
{
    if (m_uFlags & FLAG_OUT_OF_GAME)
        return;
    // From here on IsFrozen holds for the house, so its treasury and statistics no longer move,
    // even through what the peace below sets off.
    m_uFlags |= FLAG_OUT_OF_GAME;
    m_dEndTime = double(GetServerGame().m_iTick) * gGame.m_Clock.m_dSecondsPerTick;
    GetPoliticalRelationships().MakePeaceWithAll(m_iPlayerId);
    RefreshLocalInterface();
}

// Takes the house out as SetDefeated does but leaves m_dEndTime alone. Both test the same flag, so
// whichever runs first turns the other into a no-op.
void cPlayer::MarkOutOfGame()
{
    if (m_uFlags & FLAG_OUT_OF_GAME)
        return;
    m_uFlags |= FLAG_OUT_OF_GAME;
    GetPoliticalRelationships().MakePeaceWithAll(m_iPlayerId);
    RefreshLocalInterface();
}

bool cPlayer::IsFrozen() const
{
    // A winner of -1 means the game is still undecided. A winner freezes every house, not only the
    // losers.
    return GetServerGame().m_iWinner != -1 || !IsInGame();
}

void cPlayer::AddTreasury(int32_t crowns)
{
    if (IsFrozen())
        return;
    m_iTreasury += crowns;
    PLIOnTreasuryChanged(m_iPlayerId);
}

// Pays in part when the treasury is short: asked for 80 with 50 there, it takes and returns 50.
// Callers that need the full sum must compare the result.
int32_t cPlayer::SpendTreasury(int32_t crowns)
{
    if (IsFrozen())
        return 0;
    const int32_t taken = std::min(crowns, m_iTreasury);
    m_iTreasury -= taken;
    PLIOnTreasuryChanged(m_iPlayerId);
    return taken;
}

// All estates together carry half the treasury, split evenly. With 600 crowns, two castles and a
// manor, each gives 600 / (2 * 3) = 100.
int32_t cPlayer::GetTreasuryShare(int32_t kind) const
{
    if (!IsInGame() || !IsTreasuryEstate(kind))
        return 0;
    int32_t counts[kParcelKinds] = {};
    CountEstateKinds(counts);
    // Besides answering for a kind the house lacks, this guarantees at least one estate below, so
    // the divisor cannot be 0.
    if (counts[kind] == 0)
        return 0;
    const int32_t estates = counts[cServerResourceParcel::KIND_CASTLE] + counts[cServerResourceParcel::KIND_MANOR] +
                            counts[cServerResourceParcel::KIND_CITY] + counts[cServerResourceParcel::KIND_CATHEDRAL];
    return m_iTreasury / (2 * estates);
}

void cPlayer::HireMercenary(const cMercenary& mercenary)
{
    // The result is not looked at: a house with less than the price pays what it has and the
    // hiring goes on, so affordability is the caller's to check.
    SpendTreasury(mercenary.m_iPrice);
    cHouseRatings* ratings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(m_iPlayerId) : nullptr;
    if (ratings && mercenary.m_pVassal)
        ratings->HireMercenary(*mercenary.m_pVassal);
    AskForMercenaryTarget(m_iPlayerId, mercenary);
}

// Must run while the region is still in m_OwnedRegions and its occupier is set: the share is
// counted from the owned regions, and the occupier is the one who receives it.
void cPlayer::YieldTreasuryShare(const cServerResourceParcel& parcel)
{
    if (IsFrozen())
        return;
    const int32_t share = std::min(GetTreasuryShare(parcel.m_iKind), m_iTreasury);
    if (share <= 0)
        return;
    // Deducted before the occupier is looked up, so with no occupier the crowns are simply gone.
    // An occupier out of the game gets nothing either, as AddTreasury ignores it.
    m_iTreasury -= share;
    const cRegion* pRegion = gGame.GetRegion(parcel.m_iRegionId);
    if (cPlayer* pOccupier = pRegion ? gGame.GetPlayer(pRegion->m_iOccupier) : nullptr)
        pOccupier->AddTreasury(share);
}

void cPlayer::AddStatistic(int32_t i, int32_t amount)
{
    if (i >= 0 && i < kStatisticCount && !IsFrozen())
        m_Statistics[i] += amount;
}

void cPlayer::CountRazedParcel(int32_t kind)
{
    // Each minor kind shares a counter with its greater one. The count goes through AddStatistic,
    // so razing after the end of play adds nothing.
    switch (kind)
    {
    case cServerResourceParcel::KIND_FIEF:
    case cServerResourceParcel::KIND_CASTLE: AddStatistic(13, 1); return;
    case cServerResourceParcel::KIND_CHURCH:
    case cServerResourceParcel::KIND_CATHEDRAL: AddStatistic(11, 1); return;
    case cServerResourceParcel::KIND_TOWN:
    case cServerResourceParcel::KIND_CITY: AddStatistic(12, 1); return;
    case cServerResourceParcel::KIND_FARM:
    case cServerResourceParcel::KIND_MANOR: AddStatistic(14, 1); return;
    default: return;
    }
}

void cPlayer::AddBattleStat(int32_t i, int32_t amount)
{
    if (i >= 0 && i < kBattleStatCount && !IsFrozen())
        m_BattleStats[i] += amount;
}

void cPlayer::ClearBattleStats() { std::fill(std::begin(m_BattleStats), std::end(m_BattleStats), 0); }

// Overwrites without the IsFrozen test, so a client can still take the server's values after the
// game is decided. The array must hold kBattleStatCount entries.
void cPlayer::SetBattleStats(const int32_t stats[kBattleStatCount])
{
    std::copy(stats, stats + kBattleStatCount, m_BattleStats);
}

void cPlayer::SetSpecialAbility(int32_t i, int32_t value)
{
    if (i >= 0 && i < kSpecialAbilityCount)
        m_SpecialAbilities[i] = value;
}

void cPlayer::AddHomeRegion(int32_t id) { AppendOnce(m_HomeRegions, id); }

// Removes without shifting the rest, at the cost of the order: taking 4 from {4, 7, 9} leaves {9,
// 7}. An unknown ID changes nothing.
void cPlayer::RemoveHomeRegion(int32_t id)
{
    auto it = std::find(m_HomeRegions.begin(), m_HomeRegions.end(), id);
    if (it == m_HomeRegions.end())
        return;
    *it = m_HomeRegions.back();
    m_HomeRegions.pop_back();
}

void cPlayer::AddRegionID(int32_t id) { AppendOnce(m_OwnedRegions, id); }

// The owner is set even when the ID was already listed. The previous holder's list is not touched,
// so taking the kingdom off it is up to the caller.
void cPlayer::AddKingdomID(int32_t id)
{
    AppendOnce(m_OwnedKingdoms, id);
    if (cKingdom* kingdom = gGame.GetKingdom(id))
        kingdom->m_iOwner = m_iPlayerId;
}

int32_t cPlayer::CountParcelsByKind(int32_t counts[kParcelKinds]) const
{
    std::fill(counts, counts + kParcelKinds, 0);
    int32_t total = 0;
    for (int32_t id : m_OwnedRegions)
        if (const cRegion* r = gGame.GetRegion(id))
            for (const cServerResourceParcel* p : r->GetParcelObjects())
                if (p->m_iKind >= 0 && p->m_iKind < kParcelKinds)
                {
                    ++counts[p->m_iKind];
                    ++total;
                }
    return total;
}

// The result also counts regions without an estate parcel, so it can exceed the sum of the counts.
int32_t cPlayer::CountEstateKinds(int32_t counts[kParcelKinds]) const
{
    std::fill(counts, counts + kParcelKinds, 0);
    for (int32_t id : m_OwnedRegions)
        if (const cRegion* r = gGame.GetRegion(id); r && r->m_pEstateParcel)
            if (const int32_t kind = r->m_pEstateParcel->m_iKind; kind >= 0 && kind < kParcelKinds)
                ++counts[kind];
    return int32_t(m_OwnedRegions.size());
}

int32_t cPlayer::CountRegionParcels() const
{
    int32_t total = 0;
    for (int32_t id : m_OwnedRegions)
        if (const cRegion* r = gGame.GetRegion(id))
            total += r->GetParcelCount();
    return total;
}

// Kingdoms weigh in by the square: with 2 kingdoms, no bonus and 30 parcels, k is 3 and the score
// 9 - 1 + 30 = 38. Without kingdoms only the parcels count.
float cPlayer::GetScore() const
{
    const float k = float(int32_t(m_OwnedKingdoms.size()) + GetScoreKingdomBonus() + 1);
    const float score = k * k - 1.0f + float(CountRegionParcels());
    // Reached when an override returns a negative bonus: with -1, no kingdoms and no parcels, k is
    // 0 and the sum -1.
    return score < 0.0f ? 0.0f : score;
}

cServerResourceParcel* cPlayer::FindNearestOwnedParcel(int32_t kind, int32_t x, int32_t y) const
{
    cServerResourceParcel* pBest = nullptr;
    int64_t bestDistance = INT64_MAX;
    for (int32_t id : m_OwnedRegions)
        if (const cRegion* r = gGame.GetRegion(id))
            for (cServerResourceParcel* p : r->GetParcelObjects())
            {
                if (p->m_iKind != kind)
                    continue;
                int32_t sx = 0, sy = 0;
                p->GetSeedColRow(sx, sy);
                // Squared distances order the same way as real ones, so no root is needed. They
                // are 64 bits wide because the square of a difference above 46340 overflows 32
                // bits.
                const int64_t dx = int64_t(sx) - x, dy = int64_t(sy) - y;
                // The strict comparison keeps the first parcel found when two are equally near, so
                // the order of the owned regions decides ties.
                if (dx * dx + dy * dy < bestDistance)
                {
                    bestDistance = dx * dx + dy * dy;
                    pBest = p;
                }
            }
    return pBest && pBest->m_iKind == kind ? pBest : nullptr;
}

// Goes through the declaring methods instead of writing m_FightingModes directly, as Load does.
void cPlayer::SetFightingModes(const int32_t modes[kHouses])
{
    for (int32_t i = 0; i < kHouses; ++i)
        switch (modes[i])
        {
        case 0:
            DeclareNoQuarter(i);
            break;
        case 1:
            DeclareFightHonorably(i);
            break;
        case 2:
            SetFightingModeNeutral(i);
            break;
        default:
            break;
        }
}

bool cPlayer::ClientApplyStatus(const uint8_t* record, size_t size)
{
    // Everything is read into locals first, so a record shorter than its 85 bytes leaves the house
    // unchanged. The order of the reads is the record's layout.
    cByteReader in(record, size);
    int32_t treasury = 0;
    int8_t conqueredBy = 0;
    int16_t first[2] = {};
    int32_t stats[8] = {}, battle[kBattleStatCount] = {};
    double endTime = 0.0;
    in.ReadS32(treasury);
    in.ReadS8(conqueredBy);
    for (int16_t& v : first)
        in.ReadS16(v);
    for (int32_t& v : stats)
        in.ReadS32(v);
    in.ReadF64(endTime);
    for (int32_t& v : battle)
        in.ReadS32(v);
    if (in.Failed())
        return false;
    m_iTreasury = treasury;
    m_iConqueredBy = conqueredBy;
    m_Statistics[0] = first[0], m_Statistics[1] = first[1];
    // The eight values land in statistics 2..9.
    std::copy(std::begin(stats), std::end(stats), m_Statistics + 2);
    m_dEndTime = endTime;
    SetBattleStats(battle);
    return true;
}

bool cPlayer::ClientApplyStatusExtra(const uint8_t* record, size_t size)
{
    cByteReader in(record, size);
    int16_t first[2] = {};
    int32_t stats[7] = {};
    for (int16_t& v : first)
        in.ReadS16(v);
    for (int32_t& v : stats)
        in.ReadS32(v);
    if (in.Failed())
        return false;
    m_Statistics[0] = first[0], m_Statistics[1] = first[1];
    // Six values go to statistics 2..7 and the seventh to 9. Statistic 8 is not in this record and
    // keeps its value.
    std::copy(stats, stats + 6, m_Statistics + 2);
    m_Statistics[9] = stats[6];
    return true;
}

// ---- the house record ----------------------------------------------------------

void cPlayer::Save(cByteWriter& out, int32_t iHouses) const
{
    // Each house takes 24 bytes here: the disposition, its four stamps, then the disposition at
    // war. Load reads them interleaved in the same way.
    for (int32_t k = 0; k < iHouses && k < kHouses; ++k)
    {
        out.WriteF32(m_Dispositions[k]);
        for (const auto& stamps : m_TickStamps)
            out.WriteS32(stamps[k]);
        out.WriteF32(m_DispositionsAtWar[k]);
    }
    // From here the layout is the one Load expects for version 10 and up. The second name,
    // starting treasury, special abilities and battle statistics are not part of it.
    out.WriteU8(m_uFlags);
    out.WriteS32(m_iPlayerId);
    for (int32_t i = 0; i < 3; ++i)
        out.WriteTextOrNone(m_ReservedTexts[i]);
    out.WriteTextOrNone(m_Name);
    for (int32_t i = 3; i < kReservedTexts; ++i)
        out.WriteTextOrNone(m_ReservedTexts[i]);
    // The player ID stands in the record twice; Load keeps the first and drops this one.
    out.WriteS32(m_iPlayerId);
    // The heraldry record: colour, trim, pattern.
    out.WriteS32(GetColorIndex());
    out.WriteS32(GetHeraldryTrim());
    out.WriteS32(GetHeraldryPattern());
    out.WriteS32(m_iReserved);
    out.WriteS32(m_iNationality);
    out.WriteS32(m_iConqueredBy);
    WriteIds(out, m_HomeKingdoms);
    WriteIds(out, m_OwnedKingdoms);
    WriteIds(out, m_HomeRegions);
    WriteIds(out, m_OwnedRegions);
    out.WriteS32(m_iTreasury);
    out.WriteS32(m_Statistics[0]);
    out.WriteS32(m_Statistics[1]);
    for (int32_t i = 2; i <= 8; ++i)
        out.WriteS32(m_Statistics[i]);
    out.WriteS32(m_Statistics[9]);
    out.WriteF64(m_dEndTime);
    for (int32_t i = 10; i < kStatisticCount; ++i)
        out.WriteS32(m_Statistics[i]);
    out.WriteS32(m_iFoodPeriod);
    out.WriteS32(m_iArrivalPhase);
    out.WriteS32(m_iLeavingPhase);
    WritePoolIds(out, m_AssignedVassals, m_AssignedVassalIds);
    WritePoolIds(out, m_UnassignedVassals, m_UnassignedVassalIds);
    out.WriteTextOrNone(m_AIFile);
    // This byte tells Load whether a controller record follows; it accepts only 0 or 1.
    out.WriteU8(m_pAI ? 1 : 0);
    if (m_pAI)
        m_pAI->Save(out);
    for (int32_t mode : m_FightingModes)
        out.WriteS32(mode);
}

// Expects a newly built house: the holdings are added to the lists, not put in their place, and
// fields an old version lacks keep their constructor values. After a false result the house is
// partly filled and should be discarded.
bool cPlayer::Load(cByteReader& in, int32_t version, int32_t iHouses)
{
    const int32_t V = version;
    for (int32_t k = 0; k < iHouses; ++k)
    {
        float disposition = 0.0f, atWar = 0.0f;
        int32_t stamps[kTickStamps] = {-1, -1, -1, -1};
        if (V >= 1)
            in.ReadF32(disposition);
        if (V >= 2)
            for (int32_t& s : stamps)
                in.ReadS32(s);
        if (V >= 4)
            in.ReadF32(atWar);
        // Entries past the sixteenth are read but not kept; skipping the reads would shift
        // everything behind them. With 20 houses, entries 16..19 are dropped here.
        if (k >= kHouses)
            continue;
        if (V >= 1)
            m_Dispositions[k] = disposition;
        if (V >= 2)
            for (int32_t j = 0; j < kTickStamps; ++j)
                m_TickStamps[j][k] = stamps[j];
        if (V >= 4)
            m_DispositionsAtWar[k] = atWar;
    }
    int32_t dropped = 0;
    in.ReadU8(m_uFlags);
    in.ReadS32(m_iPlayerId);
    for (int32_t i = 0; i < 3; ++i)
        in.ReadText(m_ReservedTexts[i]);
    in.ReadText(m_Name);
    for (int32_t i = 3; i < kReservedTexts; ++i)
        in.ReadText(m_ReservedTexts[i]);
    in.ReadS32(dropped);
    // The heraldry record (colour, trim, pattern) reaches the heraldry system
    // once the whole list has loaded (ApplyLoadedHeraldry).
    for (int32_t& value : m_LoadedHeraldry)
        in.ReadS32(value);
    in.ReadS32(m_iReserved);
    in.ReadS32(m_iNationality);
    in.ReadS32(m_iConqueredBy);
    std::vector<int32_t> ids;
    ids.reserve(size_t(kRegionCount));
    constexpr int32_t kLastKingdom = kKingdomCount - 1, kLastRegion = kRegionCount - 1;
    if (!ReadIdList(in, ids, 0, kLastKingdom, size_t(kKingdomCount)))
        return false;
    m_HomeKingdoms.reserve(ids.size());
    m_OwnedKingdoms.reserve(ids.size());
    // Home kingdoms are entered as owned too. The owned list that follows may repeat them: home
    // {2} and owned {2, 5} end as owned {2, 5}.
    for (int32_t id : ids)
        if (std::find(m_HomeKingdoms.begin(), m_HomeKingdoms.end(), id) == m_HomeKingdoms.end())
        {
            m_HomeKingdoms.push_back(id);
            AddKingdomID(id);
        }
    if (!ReadIdList(in, ids, 0, kLastKingdom, size_t(kKingdomCount)))
        return false;
    m_OwnedKingdoms.reserve(m_OwnedKingdoms.size() + ids.size());
    for (int32_t id : ids)
        AddKingdomID(id);
    // Region IDs start at 1, unlike kingdom IDs, so there can be at most kRegionCount - 1 of them.
    if (!ReadIdList(in, ids, 1, kLastRegion, size_t(kLastRegion)))
        return false;
    m_HomeRegions.reserve(ids.size());
    for (int32_t id : ids)
        AppendOnce(m_HomeRegions, id);
    if (!ReadIdList(in, ids, 1, kLastRegion, size_t(kLastRegion)))
        return false;
    m_OwnedRegions.reserve(ids.size());
    for (int32_t id : ids)
        AddRegionID(id);
    // Versions up to 2 hold one more list of 4-byte entries, which is passed over.
    if (V <= 2)
    {
        uint32_t count = 0;
        // Dividing the bytes left avoids the overflow that multiplying the count could bring:
        // 0x40000000 entries times 4 is 0 in 32 bits.
        if (!in.ReadU32(count) || count > in.Remaining() / 4)
            return false;
        in.Skip(size_t(count) * 4);
    }
    in.ReadS32(m_iTreasury);
    in.ReadS32(m_Statistics[0]);
    in.ReadS32(m_Statistics[1]);
    // The version blocks follow the order of the record, not of the versions, so the one for 8
    // stands before the one for 7 and they must not be sorted.
    if (V >= 6)
        for (int32_t i = 2; i <= 8; ++i)
            in.ReadS32(m_Statistics[i]);
    if (V >= 8)
    {
        in.ReadS32(m_Statistics[9]);
        in.ReadF64(m_dEndTime);
        for (int32_t i = 10; i < kStatisticCount; ++i)
            in.ReadS32(m_Statistics[i]);
    }
    if (V >= 7)
        in.ReadS32(m_iFoodPeriod);
    if (V >= 9)
    {
        in.ReadS32(m_iArrivalPhase);
        in.ReadS32(m_iLeavingPhase);
    }
    // Vassal IDs have no fixed range, so the only bound is how many 4-byte values the rest of the
    // record can hold.
    const size_t vassalLimit = in.Remaining() / 4;
    if (!ReadIdList(in, m_AssignedVassalIds, INT32_MIN, INT32_MAX, vassalLimit) ||
        !ReadIdList(in, m_UnassignedVassalIds, INT32_MIN, INT32_MAX, vassalLimit))
        return false;
    in.ReadText(m_AIFile);
    // Needed here as well, because the controller below is built straight from this name without
    // CreateAIController.
    KeepPlainPersonalityName(m_AIFile);
    uint8_t hasAI = 0;
    if (!in.ReadU8(hasAI) || hasAI > 1)
        return false;
    m_pAI.reset();
    if (hasAI)
    {
        // The saved byte decides, not FLAG_COMPUTER. The controller must exist before its own
        // record can be read into it.
        m_pAI = std::make_unique<cAIPlayer>(m_iPlayerId, U16ToCp1252(m_AIFile));
        if (!m_pAI->Load(in))
            return false;
    }
    if (V >= 10)
        for (int32_t& mode : m_FightingModes)
            in.ReadS32(mode);
    // Most reads above go unchecked; this one test answers for them.
    return !in.Failed();
}
