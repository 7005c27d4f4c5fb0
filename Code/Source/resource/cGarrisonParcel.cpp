/*
 * Runs a parcel's garrison from its creation to saving and loading. The script functions fill the
 * settings of each kind, and ConvertRealTimeVars has to follow them, or the periods stay at 0
 * ticks. CreateGarrisonArmy builds the knight list for the parcel's level and puts it into an army
 * at once, while DoGarrisonRecruitment works tick by tick, spending points to refill that army or
 * to raise one from the same list. Both rely on the garrison army pointer, the garrison level and
 * the knight IDs agreeing with each other. After a load the army is known by its ID alone until
 * PostLoadGarrison looks it up.
 */
#include "resource/cGarrisonParcel.h"

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

// Filled by the script functions at the end of the file and reached through tKind::Settings(), so
// all parcels of one kind share one definition.
cGarrisonSettings g_CityGarrison;
cGarrisonSettings g_FiefGarrison;

// Takes the tick length as it is at the moment of the call. A frequency set afterwards has no
// effect on the garrisons until this runs again.
void cGarrisonSettings::ConvertRealTimeVars()
{
    const double secondsPerTick = gGame.m_Clock.m_dSecondsPerTick;
    m_iRecruitmentTicks = SecondsToTicks(m_fRecruitmentFrequency, secondsPerTick);
    m_iMoraleRecoveryTicks = SecondsToTicks(m_fMoraleRecoveryFrequency, secondsPerTick);
}

// The second percentage works on the result of the first, and the carry joins last so that it is
// not raised again. Base 100, armorer 10, chivalry -25 and carry 7 give 100 + 10 = 110, then 110 -
// 27 = 83 (27.5 loses its fraction), then 90.
int32_t GarrisonRecruitmentPoints(int32_t base, int32_t armorerBonus, int32_t chivalryModifier, int32_t carry)
{
    // Sixty-four bits keep the product of points and percentage from overflowing before the
    // division by 100.
    int64_t points = base;
    if (armorerBonus != 0)
        points += points * armorerBonus / 100;
    if (chivalryModifier != 0)
        points += points * chivalryModifier / 100;
    points += carry;
    return int32_t(points);
}

int32_t HouseChivalryLevel(const cPlayer* house)
{
    return house && g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(house->GetPlayerId(), 0) : 0;
}

namespace
{
// A period of 0 ticks never comes.
bool IsPeriodTick(int32_t tick, int32_t period) { return period > 0 && tick % period == 0; }

}  // namespace

// The virtual calls made here bind to this class, since any derived part is already gone by now.
template <class Base, class tKind> cGarrisonParcel<Base, tKind>::~cGarrisonParcel()
{
    if (!gbNetworkClient && this->m_pGarrisonArmy)
    {
        cServerResourceArmy* army = this->m_pGarrisonArmy;
        // Both IDs are read while the parcel still holds the army, because the message below needs
        // them after the detachment.
        const int32_t armyID = army->GetID();
        const int32_t owner = army->GetOwnerPlayerID();
        this->m_GarrisonList.Remove(army);
        if (cMessageSystem* ms = gGame.GetMessageSystem())
        {
            ArmiesLog(u"%s::~%s GameServerMessageResourceRemoveArmy iArmyID = %d\n", tKind::kClassName,
                      tKind::kClassName, armyID);
            DetachGarrisonArmy();
            ms->GameServerMessageResourceRemoveArmy(owner, armyID);
        }
        else
        {
            DetachGarrisonArmy();
            if (g_pServerArmyList)
                g_pServerArmyList->DestroyAndRemoveArmy(army);
        }
    }
    // Reached on every path, so a network client, which skips the block above, lets go of its army
    // here without removing it.
    DetachGarrisonArmy();
}

template <class Base, class tKind> bool cGarrisonParcel<Base, tKind>::RefusesForRegion() const
{
    // An occupier of -1 means that nobody holds the region. A parcel without a region does not
    // refuse.
    return tKind::kRefusesInOccupiedRegion && this->m_pRegion && this->m_pRegion->m_iOccupier != -1;
}

template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::GetSeedPosition(float out[3]) const
{
    // Without a kingdom map, or with a seed tile outside it, the column and row themselves serve
    // as the position, so the caller gets defined coordinates in either case.
    int32_t x = -1, y = -1;
    this->GetSeedColRow(x, y);
    out[0] = float(x), out[1] = float(y), out[2] = 0.0f;
    if (const cBaseMap* map = gGame.GetKingdomMap(); map && map->IsValidTile(x, y))
        map->GetTileWorldPosition(x, y, out);
}

template <class Base, class tKind>
bool cGarrisonParcel<Base, tKind>::CanMergeKeptArmiesWith(const cServerResourceArmy* army) const
{
    // The cheap tests on the parcel come first; the field armies are asked only when neither the
    // region nor a fight at the parcel forbids merging.
    return !RefusesForRegion() && !(this->m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_COMBAT) &&
           this->FieldArmiesCanMergeWith(army);
}

template <class Base, class tKind>
void cGarrisonParcel<Base, tKind>::AddKingdomArmyToBuilding(cServerResourceArmy* army)
{
    if (!army)
        return;
    // RaiseGarrisonArmy comes through here too, so a new garrison army gets the same treatment as
    // a lord's army that enters.
    cArmyKeepingParcel<Base>::AddKingdomArmyToBuilding(army);
    gGame.m_User.RemoveSelectedArmy(army->GetOwnerPlayerID(), army->GetID());
}

// The result is true even when a fighting army stays behind, so it does not tell the caller that
// the army is gone.
template <class Base, class tKind> bool cGarrisonParcel<Base, tKind>::DestroyGarrisonArmy()
{
    cServerResourceArmy* army = this->m_pGarrisonArmy;
    if (army && !army->GetArmyData().IsInCombat())
    {
        const int32_t armyID = army->GetID();
        const int32_t owner = army->GetOwnerPlayerID();
        this->m_GarrisonList.Remove(army);
        ArmiesLog(u"%s::DestroyGarrisonArmy GameServerMessageResourceRemoveArmy iArmyID = %d\n", tKind::kClassName,
                  armyID);
        DetachGarrisonArmy();
        if (cMessageSystem* ms = gGame.GetMessageSystem())
            ms->GameServerMessageResourceRemoveArmy(owner, armyID);
    }
    this->ReleaseGarrisonKnights();
    return true;
}

template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::DetachGarrisonArmy()
{
    cArmyKeepingParcel<Base>::DetachGarrisonArmy();
    // Level -1 has no entries in the settings, so the level has to be set again before a knight
    // list can be built.
    m_iGarrisonLevel = -1;
}

template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::PrepareForReplacement()
{
    // The order matters to the garrison list: the lords' armies leave the building before the
    // garrison army is taken out.
    this->m_Fief.DoDisenfeoffment();
    this->MoveAllKingdomArmiesOutOfBuilding();
    DestroyGarrisonArmy();
    this->ReleaseGarrisonKnights();
}

// Reads m_iGarrisonLevel, not the parcel's level, so the caller sets it first. The old knights are
// released before anything else, which leaves the list empty when the level has no entries. An
// entry for which no knight is found is passed over.
template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::BuildGarrisonKnightList()
{
    this->ReleaseGarrisonKnights();
    const std::vector<cGarrisonEntry>* entries = tKind::Settings().GetLevel(m_iGarrisonLevel);
    if (!entries)
        return;
    for (const cGarrisonEntry& entry : *entries)
        if (const cKnight* knight = tKind::GetGarrisonKnight(entry.m_UnitType.c_str(), entry.m_iMen))
            this->m_GarrisonKnightIDs.push_back(knight->GetID());
}

// Needs g_pServerArmyList; both callers test it beforehand. The clients are not told here: the
// callers fill the army first and then use SendCreateArmy.
template <class Base, class tKind>
cServerResourceArmy* cGarrisonParcel<Base, tKind>::RaiseGarrisonArmy(const float position[3])
{
    cServerResourceArmy* army = g_pServerArmyList->ServerCreateArmy(position);
    this->m_pGarrisonArmy = army;
    // The flag and the pointer are set before the army enters the building, so the code run by
    // that call already finds it marked as the garrison.
    army->GetArmyData().m_uFlags |= tKind::kArmyFlag;
    AddKingdomArmyToBuilding(army);
    return army;
}

template <class Base, class tKind>
void cGarrisonParcel<Base, tKind>::SendCreateArmy(const cServerResourceArmy& army, const float position[3]) const
{
    if (cMessageSystem* ms = gGame.GetMessageSystem())
        ms->GameServerMessageCreateArmy(army.GetID(), this->GetOwnerPlayerID(), position);
}

// Can be called repeatedly: a garrison that already has the parcel's level is left as it is, and
// one of another level is replaced by a new army.
template <class Base, class tKind> bool cGarrisonParcel<Base, tKind>::CreateGarrisonArmy()
{
    if (RefusesForRegion() || (this->m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_COMBAT))
        return false;
    const int32_t level = this->m_pParcelData->m_iLevel;
    if (cServerResourceArmy* garrison = this->m_pGarrisonArmy)
    {
        // An army in combat is kept even if the parcel's level has changed; the new level is taken
        // up by a later call.
        if (garrison->GetArmyData().IsInCombat() || level == m_iGarrisonLevel)
            return true;
        DestroyGarrisonArmy();
    }
    // Has to come after DestroyGarrisonArmy, whose detachment resets the level to -1, and before
    // the list is built from it.
    m_iGarrisonLevel = level;
    BuildGarrisonKnightList();
    // On these refusals the knight list stays built, which lets DoGarrisonRecruitment raise the
    // army later from its points.
    if (this->m_GarrisonKnightIDs.empty() || this->HasCombatAtParcel() || !g_pServerArmyList)
        return false;
    float position[3];
    GetSeedPosition(position);
    ArmiesLog(u"Tick = %d %s::CreateGarrisonArmy iParcelID = %d\n", GetServerGame().m_iTick, tKind::kClassName,
              this->GetId());
    cServerResourceArmy* army = RaiseGarrisonArmy(position);
    // Each listed knight joins once; the list was just built from the knight list.
    for (size_t n = this->m_GarrisonKnightIDs.size(); n > 0; --n)
    {
        const int32_t id = this->GetNextGarrisonKnightID();
        if (id == -1)
            break;
        // The flag is true here, whereas recruitment passes false and then buys the men with
        // points.
        this->AddKnightToGarrisonArmy(GetKnightList().FindKnight(id), true);
    }
    if (const cPlayer* owner = this->GetOwnerPlayer(); owner && owner->HasVassalWithExtraUnits())
    {
        owner->AddAbilityCompaniesToGarrisons(this);
        // The pointer is tested again because the call before it was handed the whole parcel.
        if (this->m_pGarrisonArmy)
            owner->AddAbilityCompaniesToArmies(this->m_pGarrisonArmy);
    }
    ArmiesLog(u"%s::CreateGarrisonArmy - Server sends message to create an army iParcelID = %d \n", tKind::kClassName,
              this->GetId());
    // Sent last, when the knights and the ability companies have already joined.
    SendCreateArmy(*army, position);
    return true;
}

// Recruitment runs first and morale recovery second, so an army raised in this tick also recovers
// if both periods fall together. Each period is tested against the same counter.
template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::DoGarrisonRecruitment()
{
    const cServerResourceParcelData& data = *this->m_pParcelData;
    // The occupied flag stops both kinds, including the fief, which RefusesForRegion lets pass.
    if (RefusesForRegion() ||
        (data.m_uFlags & (cServerResourceParcelData::FLAG_COMBAT | cServerResourceParcelData::FLAG_OCCUPIED)))
        return;
    const cVassal* vassal = data.GetVassal();
    // Without a vassal the counter stands still, so the time until the next period is not used up.
    if (!vassal)
        return;
    // The counter runs over from the largest value to the smallest.
    const int32_t tick = this->m_iGarrisonRecruitTick = int32_t(uint32_t(this->m_iGarrisonRecruitTick) + 1u);
    // Tested after the counter has moved on: combat or an empty list does not shift the schedule,
    // but a period that falls in that time is missed.
    if (this->m_GarrisonKnightIDs.empty() || this->HasCombatAtParcel())
        return;
    const cGarrisonSettings& settings = tKind::Settings();
    const int32_t level = data.m_iLevel;
    // Keeps the level within the revenue and morale arrays indexed below.
    if (level < 0 || level >= cGarrisonSettings::kLevels)
        return;
    const cPlayer* house = vassal->GetPlayer();
    // The house's chivalry changes the points and the morale (nothing without a house).
    const int32_t recruitModifier = house ? GetChivalryRecruitmentModifier(HouseChivalryLevel(house)) : 0;
    const int32_t moraleModifier = house ? GetChivalryGarrisonModifier(HouseChivalryLevel(house)) : 0;
    const cKnight* lastKnight = nullptr;  // the last knight the recruitment looked at
    // Remembers an army raised in this tick, so that its message can wait until the end.
    cServerResourceArmy* raised = nullptr;
    float position[3] = {0, 0, 0};

    if (IsPeriodTick(tick, settings.m_iRecruitmentTicks))
    {
        int32_t points = GarrisonRecruitmentPoints(settings.m_BaseRecruitmentRevenue[level],
                                                   house ? house->GetArmorerBonus(this->GetId(), nullptr) : 0,
                                                   recruitModifier, m_iGarrisonRecruitCarry);
        // The carry is already part of points. Clearing it now keeps it from being counted again
        // next period.
        m_iGarrisonRecruitCarry = 0;
        if (points > 0)
        {
            bool full = true;
            // The next garrison knight; null at the end of the list.
            const auto nextKnight = [this]() -> cKnight* {
                const int32_t id = this->GetNextGarrisonKnightID();
                return id == -1 ? nullptr : GetKnightList().FindKnight(id);
            };
            // The knight joins first and is then filled up, and points shrinks by what his men
            // cost.
            const auto join = [&](cKnight* knight) {
                this->AddKnightToGarrisonArmy(knight, false);
                points = knight->ReinforceTroopCompanies(points, full);
            };
            bool further = false;
            // Knights already serving are refilled before a new one is called.
            if (cServerResourceArmy* garrison = this->m_pGarrisonArmy)
            {
                const cServerResourceArmyData& army = garrison->GetArmyData();
                for (int32_t i = 0; i < army.GetKnightCount(); ++i)
                {
                    cKnight* knight = army.GetKnight(i);
                    lastKnight = knight;
                    points = knight->ReinforceTroopCompanies(points, full);
                }
                // Each reinforcement sets full anew, so here it speaks for the last knight of the
                // army.
                further = points > 0 && full;
            }
            else if (cKnight* knight = nextKnight())
            {
                lastKnight = knight;
                // No army is raised unless the points pay for at least one man of the knight's
                // first company. This avoids an army whose only knight has no men.
                if (knight->GetCompanyUnitCost(0) <= float(points) && g_pServerArmyList)
                {
                    ArmiesLog(u"Tick = %d %s::DoGarrisonRecruitment iParcelID = %d\n", GetServerGame().m_iTick,
                              tKind::kClassName, this->GetId());
                    GetSeedPosition(position);
                    raised = RaiseGarrisonArmy(position);
                    join(knight);
                    further = points > 0 && full;
                }
            }
            // Calls one knight after another while the last one is full and points remain. With
            // 100 points, a knight lacking 2 men at 30 each takes 60; if the next one costs 50 a
            // man, the remaining 40 are too few and are carried.
            while (further)
            {
                cKnight* knight = nextKnight();
                if (!knight)
                    break;
                lastKnight = knight;
                if (knight->GetCompanyUnitCost(0) > float(points))
                {
                    // The one place that saves points for the next period: 40 carried and 100
                    // fresh ones make 140 then.
                    m_iGarrisonRecruitCarry = points;
                    break;
                }
                join(knight);
                further = points > 0 && full;
            }
        }
    }

    if (IsPeriodTick(tick, settings.m_iMoraleRecoveryTicks) && this->m_pGarrisonArmy)
    {
        float morale = float(settings.m_BaseMoraleRecovery[level]);
        // The loyalty bonus is asked for with the last knight looked at, which is null when no
        // recruitment took place in this tick.
        if (const int32_t loyalty = house ? house->GetLoyaltyBonus(this->GetId(), lastKnight) : 0; loyalty != 0)
            morale = (float(loyalty) * 0.01f + 1.0f) * morale;
        // The percentages multiply: a base of 10 with loyalty 20 and chivalry 50 gives 12 and then
        // 18.
        if (moraleModifier != 0)
            morale = (float(moraleModifier) * 0.01f + 1.0f) * morale;
        const cServerResourceArmyData& army = this->m_pGarrisonArmy->GetArmyData();
        for (int32_t i = 0; i < army.GetKnightCount(); ++i)
            army.GetKnight(i)->GetData().RecoverMorale(morale);
    }

    // By now the men are bought and morale is settled; position still holds the seed position the
    // army was raised at.
    if (raised)
    {
        if (tKind::kLogsRecruitedArmy)
            ArmiesLog(u"%s::DoGarrisonRecruitment - Server sends message to create an army iParcelID = %d \n",
                      tKind::kClassName, this->GetId());
        SendCreateArmy(*raised, position);
    }
}

// Overwrites the army pointer without removing an army, so it suits a parcel that has no living
// garrison.
template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::InitGarrison()
{
    this->m_GarrisonList.Clear();
    this->m_GarrisonKnightIDs.clear();
    this->m_iGarrisonRecruitTick = 0;
    this->m_iKeptArmyCountMirror = 0;
    this->m_pGarrisonArmy = nullptr;
    m_iGarrisonLevel = -1;
    m_iGarrisonRecruitCarry = 0;
}

// The order of the writes is the file format, and LoadGarrison must read the same fields in the
// same order. The army goes out as its ID, since a pointer means nothing in a later run.
template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::SaveGarrison(cByteWriter& out) const
{
    out.WriteS32(m_iGarrisonLevel);
    out.WriteS32(this->m_pGarrisonArmy ? this->m_pGarrisonArmy->GetID() : -1);
    out.WriteS32(this->m_iGarrisonRecruitTick);
    out.WriteS32(int32_t(this->m_GarrisonKnightIDs.size()));
    for (const int32_t id : this->m_GarrisonKnightIDs)
        out.WriteS32(id);
    this->m_Fief.Save(out);
    this->m_GarrisonList.Save(out);
}

template <class Base, class tKind> bool cGarrisonParcel<Base, tKind>::LoadGarrison(cByteReader& in)
{
    in.ReadS32(m_iGarrisonLevel);
    in.ReadS32(m_iGarrisonArmyID);
    // Cleared before the version test, so a save older than version 7 leaves an empty list instead
    // of the previous knights.
    this->m_GarrisonKnightIDs.clear();
    if (g_iParcelSaveVersion >= 7)
    {
        if (!in.ReadS32(this->m_iGarrisonRecruitTick) ||
            !ReadIdList(in, this->m_GarrisonKnightIDs, 0, INT32_MAX, size_t(kMaxLoadedKnights)))
            return false;
    }
    // The fief member gets its parcel before its own load, and so also before PostLoad.
    this->m_Fief.m_pParcel = this;
    // The final test also covers the first two reads, whose results are not looked at.
    return this->m_Fief.Load(in) && this->m_GarrisonList.Load(in) && !in.Failed();
}

// Has to wait until the army list is loaded, because the saved ID is looked up there. An ID of -1
// or a missing list gives no garrison army.
template <class Base, class tKind> void cGarrisonParcel<Base, tKind>::PostLoadGarrison()
{
    this->m_pGarrisonArmy =
        m_iGarrisonArmyID == -1 || !g_pServerArmyList ? nullptr : g_pServerArmyList->GetArmy(m_iGarrisonArmyID);
    this->m_Fief.PostLoad();
    this->m_GarrisonList.ResolveAfterLoad();
}

// The member bodies stand in this file, so another pair of base and kind needs its own line here,
// or its users fail to link.
template class cGarrisonParcel<cServerResourceManorHouse, sCityGarrisonKind>;
template class cGarrisonParcel<cServerResourceParcel, sFiefGarrisonKind>;

// ---- script functions ------------------------------------------------------------------------

namespace
{
// level, number, unit type name, men: one entry appended to the level's list.
// A missing or mistyped operand (the name must be a text) or a level outside
// 0..4 stores nothing.
template <cGarrisonSettings* tSettings>
int32_t SF_SetGarrison(GSInterpreter* p)
{
    // The operands come off the stack in reverse, men first and level last. All four are popped
    // before any is judged, so a bad one does not leave the others on the stack.
    int32_t men = 0, number = 0, level = 0;
    const bool okMen = p->PopInteger(men);
    const char16_t* name = p->PopString();
    std::u16string unitType = name ? name : u"";  // the next pop may free the text
    const bool okNumber = p->PopInteger(number);
    const bool okLevel = p->PopInteger(level);
    if (okMen && name && okNumber && okLevel && level >= 0 && level < cGarrisonSettings::kLevels)
        tSettings->m_Levels[level].push_back({number, std::move(unitType), men});
    return 0;
}

template <cGarrisonSettings* tSettings>
int32_t SF_SetRecruitmentFrequency(GSInterpreter* p)
{
    // Only the value in seconds changes here; the ticks follow with ConvertRealTimeVars.
    return PopRealSetting(p, tSettings->m_fRecruitmentFrequency);
}

template <cGarrisonSettings* tSettings>
int32_t SF_SetMoraleRecoveryFrequency(GSInterpreter* p)
{
    return PopRealSetting(p, tSettings->m_fMoraleRecoveryFrequency);
}

template <cGarrisonSettings* tSettings>
int32_t SF_SetBaseRecruitmentRevenue(GSInterpreter* p)
{
    PopSettings(p, tSettings->m_BaseRecruitmentRevenue, cGarrisonSettings::kLevels);
    return 0;
}

template <cGarrisonSettings* tSettings>
int32_t SF_SetBaseMoraleRecovery(GSInterpreter* p)
{
    PopSettings(p, tSettings->m_BaseMoraleRecovery, cGarrisonSettings::kLevels);
    return 0;
}
}  // namespace

// The settings object is a template argument, so each entry is a plain function bound to the city
// or the fief. The null pair marks the end of the table and must stay last.
const GSOperatorEntry g_GarrisonFunctions[] = {
    {"SetCityGarrison", SF_SetGarrison<&g_CityGarrison>},
    {"SetCityGarrisonRecruitmentFrequency", SF_SetRecruitmentFrequency<&g_CityGarrison>},
    {"SetCityGarrisonBaseRecruitmentRevenue", SF_SetBaseRecruitmentRevenue<&g_CityGarrison>},
    {"SetCityGarrisonMoraleRecoveryFrequency", SF_SetMoraleRecoveryFrequency<&g_CityGarrison>},
    {"SetCityGarrisonBaseMoraleRecovery", SF_SetBaseMoraleRecovery<&g_CityGarrison>},
    {"SetFiefGarrison", SF_SetGarrison<&g_FiefGarrison>},
    {"SetFiefGarrisonRecruitmentFrequency", SF_SetRecruitmentFrequency<&g_FiefGarrison>},
    {"SetFiefGarrisonBaseRecruitmentRevenue", SF_SetBaseRecruitmentRevenue<&g_FiefGarrison>},
    {"SetFiefGarrisonMoraleRecoveryFrequency", SF_SetMoraleRecoveryFrequency<&g_FiefGarrison>},
    {"SetFiefGarrisonBaseMoraleRecovery", SF_SetBaseMoraleRecovery<&g_FiefGarrison>},
    {nullptr, nullptr},
};
