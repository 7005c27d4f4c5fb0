// The army AI living off the land: pillaging, razing and foraging.
//
// A Pillaging order takes the cultivated tiles of its parcel pass by pass, one
// pass every 5 seconds: as many tiles as the army has knights (more under the
// house's Raider bonus), with a morale change per tile and, for a field army,
// food and crowns by the land usage of the parcel. The loot factor is
// 0.07 x (the house's chivalry level + 1) + the army's loot multiplier, times
// the multiplier of the army's supply stage; the fractions of tiles, food and
// crowns carry over to the next pass. Food goes to a manor house of the army's
// house (its supply parcel, else the one nearest the army), never beyond the
// manor's storage; crowns to the house's treasury. Razing gives a one-time
// loot by the same factor without the supply stage.
#include "ai/cServerResourceArmyAI.h"

#include "ai/ArmyAIShared.h"

#include <algorithm>
#include <cmath>

#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

using namespace army_ai;

namespace
{
// The phrase keywords of an event line.
constexpr int32_t kHouseKeyword = 2;
constexpr int32_t kRegionKeyword = 5;
constexpr int32_t kParcelKeyword = 7;
// The loot factor grows by this much for each chivalry level.
constexpr float kLootPerChivalryLevel = 0.07f;
// A pillaging army's own supply lasts at most this long (seconds).
constexpr float kMaxPillageSupplySeconds = 300.0f;

// 0.07 x (chivalry level + 1) + the army's loot multiplier; the level counts
// 0 without a rating system.
float LootFactor(const cServerResourceArmyData& d)
{
    const int32_t level =
        g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(d.m_iOwnerPlayerId, RATING_CHIVALRY) + 1 : 0;
    return kLootPerChivalryLevel * float(level) + d.GetLootMultiplier();
}

// The whole part of the value; the fraction stays in it.
int32_t TakeWholePart(float& value)
{
    const float whole = std::trunc(value);
    value -= whole;
    return int32_t(whole);
}

// Food for the army's house: into its supply parcel when that is a manor
// house of the house, else into the house's manor house nearest the army;
// lost without one.
void DeliverLootFood(const cServerResourceArmyData& d, int32_t food)
{
    if (food <= 0)
        return;
    cServerResourceParcel* manor = ArmyAIParcel(d.m_iValueA);  // the supply parcel the house's food distribution set
    if (!manor || manor->GetKind() != cServerResourceParcel::KIND_MANOR ||
        manor->GetOwnerPlayerID() != d.m_iOwnerPlayerId)
    {
        const cPlayer* house = gGame.GetPlayer(d.m_iOwnerPlayerId);
        int32_t x = 0, y = 0;
        d.GetTilePosition(x, y);
        manor = house ? house->FindNearestOwnedParcel(cServerResourceParcel::KIND_MANOR, x, y) : nullptr;
    }
    if (manor)
        manor->StoreFood(food);
}

void PayLootCrowns(const cServerResourceArmyData& d, int32_t crowns)
{
    if (cPlayer* house = crowns > 0 ? gGame.GetPlayer(d.m_iOwnerPlayerId) : nullptr)
        house->AddTreasury(crowns);
}

cHouseRatings* RatingsOf(int32_t player) { return g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(player) : nullptr; }

// An event line for one house with the house, region and parcel keywords (-1: left out).
void PostParcelEvent(int32_t type, int32_t recipient, int32_t house, int32_t region, int32_t parcel,
                     const float position[3])
{
    cMessageSystem* messages = gGame.GetMessageSystem();
    if (!messages || recipient < 0)
        return;
    cUIMessageEvent event(type);
    event.AddRecipient(recipient);
    event.AddKeywordValue(kHouseKeyword, house);
    event.AddKeywordValue(kRegionKeyword, region);
    if (parcel != -1)
        event.AddKeywordValue(kParcelKeyword, parcel);
    event.SetPosition(position[0], position[1]);
    messages->GameServerMessageEvent(event);
}
}  // namespace

// ---------------------------------------------------------------------------
// pillaging

void cServerResourceArmyAI::DoOrderPillaging()
{
    cServerResourceArmyData& d = Data();
    auto& order = static_cast<cServerArmyOrderPillaging&>(*d.GetCurrentOrder());
    const int32_t parcelID = order.m_iParcelID;
    cParcelCultivation* land =
        parcelID != -1 && g_pCultivationSystem ? g_pCultivationSystem->GetParcelCultivation(parcelID) : nullptr;
    if (!land)
    {
        FinishOrder();
        return;
    }
    const cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    if (order.m_iTickCounter == 0 && parcel)
        PostParcelEvent(kEventParcelPillaged, parcel->GetOwnerPlayerID(), d.m_iOwnerPlayerId, parcel->m_iRegionId, -1,
                        d.m_Position);
    const int32_t period = gGame.m_Clock.ToTicks(kPillagePassSeconds);
    if (order.m_iTickCounter > 0 && period > 0 && order.m_iTickCounter % period == 0)
    {
        const cArmyTuning& tuning = g_ArmyTuning;
        const int32_t radius = tuning.m_iPillagingRadius;
        int32_t ax = 0, ay = 0;
        d.GetTilePosition(ax, ay);
        int32_t x = ax, y = ay;
        if (!land->FindNearestCultivatedTile(x, y, radius))
        {
            x = ax, y = ay;
            if (!land->FindNearestCultivatedTile(x, y, kPillageSearchRings))
            {
                FinishOrder();
                return;
            }
            // Toward the nearest cultivated land first.
            FindMoveTo(x, y);
            ++order.m_iTickCounter;
            return;
        }

        // The tiles to take: one for each knight, under the house's Raider bonus.
        const cPlayer* house = gGame.GetPlayer(d.m_iOwnerPlayerId);
        float tiles = float(d.GetKnightCount()) + order.m_fRaiderRemainder;
        if (const int32_t raider = house ? house->GetRaiderBonus(&d) : 0)
            tiles += tiles * float(raider) * 0.01f;
        tiles = std::max(tiles, 1.0f);
        const int32_t wanted = TakeWholePart(tiles);
        order.m_fRaiderRemainder = tiles;
        const int32_t taken = land->Pillage(x, y, wanted, radius);
        order.m_iTickCounter = 1;
        order.m_iTotalPillaged += taken;

        d.ChangeMorale(float(taken) * tuning.m_fMoraleBonusPerTilePillaged);
        if (d.IsFieldArmy())
        {
            const int32_t category = land->GetKindCategory();
            // A kind without land usage gives no loot.
            const bool looted = category >= 0 && category < cArmyTuning::kLootCategories;
            const float food = looted ? float(taken) * tuning.m_LootFoodPerTile[category] : 0.0f;
            const float crowns = looted ? float(taken) * tuning.m_LootCrownsPerTile[category] : 0.0f;
            const float factor = LootFactor(d) * GetSupplyStageModifier(d.m_iSupplyStage);
            order.m_fCrownsRemainder += crowns * factor;
            PayLootCrowns(d, TakeWholePart(order.m_fCrownsRemainder));
            order.m_fFoodRemainder += food * factor;
            DeliverLootFood(d, TakeWholePart(order.m_fFoodRemainder));
        }
        if (cHouseRatings* ratings = RatingsOf(d.m_iOwnerPlayerId))
            ratings->Pillage(parcelID, taken);
        // The army lives on what it took for a while.
        const int32_t men = d.GetTotalMen();
        const float seconds = men > 0 ? std::min(kMaxPillageSupplySeconds,
                                                 25.0f / float(men) * float(order.m_iTotalPillaged) * 6.0f)
                                      : kMaxPillageSupplySeconds;
        d.m_iOwnSupply = gGame.m_Clock.ToTicks(seconds);
    }
    ++order.m_iTickCounter;
}

// ---------------------------------------------------------------------------
// razing

int32_t cServerResourceArmyAI::mRazeBuilding(int32_t parcelID)
{
    cServerResourceArmyData& d = Data();
    cServerResourceParcel* parcel = ArmyAIParcel(parcelID);
    if (!parcel || parcel->IsNormalOrEstate())
        return 0;
    const int32_t razer = d.m_iOwnerPlayerId;
    if (g_pServerArmyList && g_pServerArmyList->IsEnemyArmyOnParcel(parcelID, razer))
        return 0;
    const int32_t owner = parcel->GetOwnerPlayerID();
    if (cHouseRatings* ratings = RatingsOf(razer))
        ratings->Raze(parcelID);
    if (cPlayer* house = gGame.GetPlayer(razer))
        house->CountRazedParcel(parcel->GetKind());
    if (owner != razer)
        GetPoliticalRelationships().DeclareWarIfNotAtWar(razer, owner);
    int32_t food = 0, crowns = 0;
    parcel->GetRazeLoot(food, crowns);

    float at[3] = {0.0f, 0.0f, 0.0f};
    int32_t sx = -1, sy = -1;
    parcel->GetSeedColRow(sx, sy);
    if (const cBaseMap* map = gGame.GetKingdomMap())
        map->GetTileWorldPosition(sx, sy, at);
    at[2] += 0.1f;
    PostParcelEvent(kEventParcelRazed, owner, razer, parcel->m_iRegionId, parcelID, at);

    // The parcel becomes a plain one of its region, razed.
    cServerResourceParcel*& slot = g_pServerParcelTable->Slot(parcelID);
    cServerResourceParcel::UnassignVassal(slot);
    parcel = slot;
    parcel->GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_RAZED;
    VassalLog("cServerResourceArmyAI::mRazeBuilding - Server sends message RemovedFromParcel ParcelID = %d\n", parcelID);
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageUnlinkVassalFromParcel(parcelID, 0);
    parcel->RecomputeOccupation();
    if (parcel->m_pRegion)
        parcel->m_pRegion->UpdateParcelStatistics();
    if (cParcelKindEntry* entry = g_pCultivationSystem ? g_pCultivationSystem->FindParcelEntry(parcelID) : nullptr)
        entry->m_uRazed = 1;

    const float factor = LootFactor(d);
    DeliverLootFood(d, int32_t(float(food) * factor));
    PayLootCrowns(d, int32_t(float(crowns) * factor));
    return 1;
}

// ---------------------------------------------------------------------------
// foraging

bool cServerResourceArmyAI::DoForaging()
{
    cServerResourceArmyData& d = Data();
    d.SupplyMoraleTick();
    if (d.m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED)
    {
        RemoveArmy(u"cServerResourceArmyAI::DoForaging GameServerMessageResourceRemoveArmy iArmyID = %d \n");
        return true;
    }
    // An army merged into one at home skips the rest of this tick.
    if (d.m_uFlags & cServerResourceArmyData::FLAG_MERGED_AT_HOME)
    {
        d.m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_MERGED_AT_HOME);
        return true;
    }
    // The foraging counter runs from 1 while the army forages (the record's
    // foraging mark: 1 when foraging starts, 0 when it stops).
    int32_t& counter = d.m_iForagingAnnounced;
    if (d.m_iSupplyState == 0 || counter <= 0)
        return false;
    ++counter;
    const int32_t interval = g_ArmyTuning.m_iForagingTicks;  // 0: never
    if (interval <= 0 || counter <= interval)
        return false;
    const int32_t parcelID = d.GetParcelID();
    if (parcelID > 0)
        if (const int32_t demand = d.ForagingFoodDue(); demand > 0 && g_pCultivationSystem)
        {
            int32_t x = 0, y = 0;
            d.GetTilePosition(x, y);
            g_pCultivationSystem->Forage(parcelID, x, y, demand);
        }
    counter = 1;
    return false;
}
