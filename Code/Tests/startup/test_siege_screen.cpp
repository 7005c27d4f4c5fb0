// The siege scene as a player watches it: New Game, the setup's Battles tab,
// the row "Siege Test" and Go, with a variant of the scenario
// (fixtures/SiegeAssault.txt, staged in SiegeTest's place beside its script
// library SiegeAssault.iel). A second into the battle the library sends house
// 0's battering ram at the castle's gatehouse and its siege tower at the
// south wall. The battle view opens on the user's companies; the castle is
// then looked at: its pieces stand where the server's components are, drawn
// from the ground patches in view, its flags in house 1's heraldry, its
// garrison up on the walls, while the engines roll toward it. The views are
// shot (full shots are left in startup_runs/ to look at); without a display
// the scene is played headless and everything but the pictures is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BattleListRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientObjectList.h"
#include "client/cClientSoldierASM.h"
#include "houses/cHeraldrySystem.h"
#include "maps/cBaseMap.h"
#include "render/cCamera.h"
#include "render/cModelInstance.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"

namespace siege_screen
{
using namespace startup_run;

// The library's engines (battle IDs) and where it sends them (tiles of 6).
constexpr int32_t kRam = 4, kTower = 5;
constexpr float kTile = 6.0f;
constexpr float kGate[2] = {61.5f * kTile, 82.5f * kTile}, kWall[2] = {55.5f * kTile, 81.5f * kTile};
constexpr int kPhaseOrdered = 2;

struct SiegeScene
{
    bool bRowChosen = false, bBattleShown = false, bLibraryLoaded = false, bOrdered = false;
    std::u16string library;
    int orders = -1;
    // The camera target at the opening (map x, y) and the user's first company.
    // Where the view opened, and where the user's first company led from
    // when the view came up and when it was looked at.
    float openedAt[2] = {0, 0}, userCompanyFrom[2] = {0, 0}, userCompanyAt[2] = {0, 0};
    int32_t user = -2;
    // The castle on the client: its components' objects, those placed where
    // their server component stands, those with a flag cloth and those whose
    // cloths all carry house 1's heraldry.
    int32_t componentObjects = 0, placedAtServer = 0, withFlags = 0, flagsInHouseOne = 0;
    // The garrison's lead units standing above the ground around them.
    int32_t garrisonUp = 0, garrison = 0;
    std::string ramType, towerType;
    float ramBefore = -1, ramAfter = -1, towerBefore = -1, towerAfter = -1;
    bool bShots = false;
    gl_screen::Image opening, castle;
    GameRun game;
};

int CallLibrary(const char* name)
{
    auto p = reinterpret_cast<int (*)()>(GetTriggerFunction(name));
    return p ? p() : -1;
}

float DistanceTo(const cServerBattle& b, int32_t id, const float to[2])
{
    const cServerBattleCompany* c = b.FindCompany(id);
    const cServerBattleGameObject* u = c ? c->GetLeadUnit() : nullptr;
    return u ? std::hypot(u->m_Position[0] - to[0], u->m_Position[1] - to[1]) : -1.0f;
}

std::string TypeOf(const cServerBattle& b, int32_t id)
{
    const cServerBattleCompany* c = b.FindCompany(id);
    return c && c->m_pUnitType ? c->m_pUnitType->m_Name : "";
}

// The flag cloths a castle piece's graphic holds.
int32_t FlagCloths(const cClientGameObject& o, const cMaterial* pHeraldry, int32_t& inHeraldry)
{
    int32_t cloths = 0;
    inHeraldry = 0;
    auto count = [&](const cModelInstance* p) {
        if (!p)
            return;
        ++cloths;
        inHeraldry += pHeraldry && p->m_pOverrideMaterial == pHeraldry;
    };
    if (const auto* tower = dynamic_cast<const cClientTowerCastleComponentGraphic*>(o.m_pGraphic))
        std::for_each(std::begin(tower->m_pFlagCloths), std::end(tower->m_pFlagCloths), count);
    if (const auto* keep = dynamic_cast<const cClientKeepCastleComponentGraphic*>(o.m_pGraphic))
        count(keep->m_pHangingCloth), count(keep->m_pKeepCloth);
    if (const auto* gate = dynamic_cast<const cClientGateCastleComponentGraphic*>(o.m_pGraphic))
        count(gate->m_pHangingClothB);
    return cloths;
}

void LookAtTheCastle(SiegeScene& s, const cServerBattle& b)
{
    const cClientResourceBattleInfo* info = g_pClientBattleList ? g_pClientBattleList->m_pCurrentInfo : nullptr;
    const cHouseHeraldry* heraldry = GetHeraldrySystem().GetHouseHeraldry(1);
    const cMaterial* pHeraldry = heraldry ? heraldry->m_pHouseSymbol : nullptr;
    for (int32_t i = 0; info && i < info->m_Statics.Count(); ++i)
    {
        const cClientGameObject* o = info->m_Statics.GetAt(i);
        const auto* component = o ? dynamic_cast<const cServerBattleCastleComponent*>(o->m_pServerBattleObject) : nullptr;
        const auto* graphic = component ? dynamic_cast<const cClientCastleComponentGraphic*>(o->m_pGraphic) : nullptr;
        if (!graphic)
            continue;
        ++s.componentObjects;
        const cModelInstance* main = graphic->GetModelInstance();
        float at[3] = {0, 0, 0};
        if (main)
            main->GetPosition(at);
        s.placedAtServer += main && std::fabs(at[0] - component->m_Position[0]) < 0.5f &&
                            std::fabs(at[1] - component->m_Position[1]) < 0.5f;
        int32_t inHeraldry = 0;
        const int32_t cloths = FlagCloths(*o, pHeraldry, inHeraldry);
        s.withFlags += cloths > 0;
        s.flagsInHouseOne += cloths > 0 && inHeraldry == cloths;
    }
    const cBaseMap* map = gGame.GetCombatMap();
    for (const auto& c : b.GetCompanies())
        if (c->m_iPlayerID == 1 && c->GetContainer() && c->m_pUnitType &&
            c->m_pUnitType->m_Stats.m_iBasicType < BASIC_CAULDRON)
        {
            ++s.garrison;
            const cServerBattleGameObject* lead = c->GetLeadUnit();
            const cClientGameObject* shown = lead ? lead->m_pClientObject : nullptr;
            const cModelInstance* model = shown && shown->m_pGraphic ? shown->m_pGraphic->GetModelInstance() : nullptr;
            float at[3] = {0, 0, 0};
            if (model)
                model->GetPosition(at);
            s.garrisonUp += model && map && at[2] > map->GetElevationAtPoint(at[0], at[1]) + 3.0f;
        }
}

// The lead unit of the player's first company, on the battle's map.
void LeadOfFirstCompany(int32_t player, float at[2])
{
    if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
        for (const auto& c : b->GetCompanies())
            if (c->m_iPlayerID == player && c->GetLeadUnit())
            {
                at[0] = c->GetLeadUnit()->m_Position[0], at[1] = c->GetLeadUnit()->m_Position[1];
                return;
            }
}

// How far a point lies from the straight way between two others: a company
// rolling on after the view opened goes about that way.
float DistanceToPath(const float p[2], const float from[2], const float to[2])
{
    const float dx = to[0] - from[0], dy = to[1] - from[1], len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((p[0] - from[0]) * dx + (p[1] - from[1]) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p[0] - (from[0] + t * dx), p[1] - (from[1] + t * dy));
}

SiegeScene PlaySiegeScene(const fs::path& user, bool bOnScreen, const fs::path& install)
{
    SiegeScene s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(2))
            return false;
        s.bRowChosen = ChooseBattleRow(u"Siege Test") >= 0;
        if (!s.bRowChosen)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        s.library = gScenarioTriggerLibrary;
        s.user = gGame.m_User.m_iPlayerID;
        LeadOfFirstCompany(s.user, s.userCompanyFrom);
        MovePointer({780, 40});
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil([firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; },
                             30);
        WaitForFrames(20);
        const cServerBattle* b = GetServerGame().GetServerBattle(0);
        cBaseMap* map = gGame.GetCombatMap();
        Scene* scene = gGraphics.getCurrentScene();
        if (!b || !map || !scene || !scene->GetCamera())
            return false;
        const D3DXVECTOR3 target = scene->GetCamera()->GetTarget();
        s.openedAt[0] = target.z, s.openedAt[1] = target.x;
        LeadOfFirstCompany(s.user, s.userCompanyAt);
        s.bShots = bOnScreen && ShootClient(&s.opening);
        KeepShot("siege_scene_opening");
        s.ramType = TypeOf(*b, kRam), s.towerType = TypeOf(*b, kTower);
        s.ramBefore = DistanceTo(*b, kRam, kGate), s.towerBefore = DistanceTo(*b, kTower, kWall);

        s.bOrdered = test_time::WaitUntil([] { return CallLibrary("AssaultPhase") >= kPhaseOrdered; }, 30);
        s.orders = CallLibrary("AssaultOrders");
        s.bLibraryLoaded = IsTriggerLibraryLoaded();
        if (!s.bOrdered)
            return false;
        // Six seconds of rolling; then the castle and the engines before its
        // south wall are looked at.
        const int32_t orderedTick = GetServerGame().m_iTick;
        test_time::WaitUntil([orderedTick] { return GetServerGame().m_iTick > orderedTick + 6 * 15; }, 60);
        // The battle holds there while the view moves and settles: on a
        // loaded machine the frames below took long enough for the fight to
        // go on until house 1 had lost a company of its garrison.
        gGame.m_Clock.m_dSpeedFactor = 0.0;
        map->CenterViewOn(61.5f * kTile, 84.0f * kTile);
        WaitForFrames(20);
        LookAtTheCastle(s, *b);
        s.ramAfter = DistanceTo(*b, kRam, kGate), s.towerAfter = DistanceTo(*b, kTower, kWall);
        s.bShots = s.bShots && ShootClient(&s.castle);
        KeepShot("siege_scene_castle");
        return false;
    }, install);
    return s;
}

TEST(SiegeScreen, TheCastleStandsInHouseOnesColoursWithItsGarrisonUpWhileTheEnginesRollAtIt)
{
    const fs::path install = StageBattleFixture("stage_siege_scene", "SiegeAssault", "SiegeTest", "SiegeAssault.iel");
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SiegeScene s = PlaySiegeScene(FreshFolder("user_siege_scene"), bOnScreen, install);
    ASSERT_TRUE(s.bRowChosen) << "the row \"Siege Test\" was not chosen\n" << s.game.output.substr(0, 2000);
    ASSERT_TRUE(s.bBattleShown) << "Go did not bring up the battle view";
    EXPECT_EQ(s.library, u"SiegeAssault.iel");
    ASSERT_TRUE(s.bLibraryLoaded) << "the scenario's script library is not loaded";
    ASSERT_TRUE(s.bOrdered) << "the library never sent the engines off";
    EXPECT_EQ(s.orders, 2);
    EXPECT_EQ(s.user, 0) << "the user plays the scenario's human house";
    // The battle view opened on the user's first company (which may have
    // rolled on a little since).
    EXPECT_LT(DistanceToPath(s.openedAt, s.userCompanyFrom, s.userCompanyAt), kTile)
        << "the view opened at " << s.openedAt[0] << "," << s.openedAt[1] << "; the company led from "
        << s.userCompanyFrom[0] << "," << s.userCompanyFrom[1] << " to " << s.userCompanyAt[0] << ","
        << s.userCompanyAt[1];
    EXPECT_EQ(s.ramType, "BATTERING_RAM_UNIT");
    EXPECT_EQ(s.towerType, "SIEGE_TOWER_UNIT");
    EXPECT_LT(s.ramAfter, s.ramBefore - 6.0f) << "the ram did not roll toward the gatehouse";
    EXPECT_LT(s.towerAfter, s.towerBefore - 6.0f) << "the siege tower did not roll toward the wall";
    // Four towers, fifteen walls, the gatehouse, the keep and six houses.
    EXPECT_EQ(s.componentObjects, 27);
    EXPECT_EQ(s.placedAtServer, s.componentObjects) << "every castle piece stands where its component is";
    EXPECT_GE(s.withFlags, 2) << "the gatehouse and the keep fly flags";
    EXPECT_EQ(s.flagsInHouseOne, s.withFlags) << "every flag carries house 1's heraldry";
    EXPECT_EQ(s.garrison, 4);
    EXPECT_EQ(s.garrisonUp, s.garrison) << "the garrison stands up on the walls and in the towers";
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the siege was played headless, without shots";
    // Soldiers step and engines roll while the views are shot.
    gl_screen::ExpectLikeReference(s.opening, "startup_siege_opening.bmp", 10);
    gl_screen::ExpectLikeReference(s.castle, "startup_siege_castle.bmp", 10);
}
// The fixture scene: SiegeTest held still (no battle ticks run, the frames
// and the soldiers' machines go on) with the state a fight gives its units
// set by hand at the castle's south wall: two footmen of house 0 in melee
// with each other below it, a soldier of the garrison killed on the wall, the
// wall he stands on burning with half its hit points, and an arrow half way
// from a crossbowman on the wall to one of the pair.
struct FightScene
{
    bool bBattleShown = false, bSet = false;
    int32_t meleeRoles[2] = {-2, -2};
    float fallerBefore = 0.0f, fallerAfter = 0.0f, fallerGround = 0.0f;
    bool bFallerHidden = false;
    // The crossbowman's arrow: readied, let go and where it flies half way
    // through its flight, beside where the arc puts it.
    bool bReadied = false, bLetGo = false, bInFlight = false;
    float launchAt[3] = {0, 0, 0}, launchGround = 0.0f, arrowAt[3] = {0, 0, 0}, arcAt[3] = {0, 0, 0};
    bool bShots = false;
    gl_screen::Image shot, arrowShot;
    GameRun game;
};

const cClientSoldierASM* SoldierMachine(const cServerBattleUnit* u)
{
    const cClientGameObject* o = u ? u->m_pClientObject : nullptr;
    return o ? dynamic_cast<const cClientSoldierASM*>(o->m_pASM) : nullptr;
}

float ModelHeight(const cServerBattleUnit* u)
{
    const cClientGameObject* o = u ? u->m_pClientObject : nullptr;
    const cModelInstance* m = o && o->m_pGraphic ? o->m_pGraphic->GetModelInstance() : nullptr;
    float at[3] = {0, 0, 0};
    if (m)
        m->GetPosition(at);
    return at[2];
}

void StandAt(cServerBattleUnit* u, float x, float y)
{
    u->m_Position[0] = x, u->m_Position[1] = y;
    if (cServerBattleUnitData* d = u->GetUnitData())
        d->m_Position[0] = x, d->m_Position[1] = y;
}

cClientAnimatedModel* SoldierGraphic(const cServerBattleUnit* u)
{
    const cClientGameObject* o = u ? u->m_pClientObject : nullptr;
    return o ? dynamic_cast<cClientAnimatedModel*>(o->m_pGraphic) : nullptr;
}

// The fight's state on the units; false when the battle lacks one of them.
bool SetTheFight(cServerBattle& b, FightScene& s, cServerBattleUnit*& pFaller, cServerBattleUnit* (&pair)[2],
                 cServerBattleUnit*& pShooter)
{
    // House 1's footmen on the south wall (battle ID 7) and its crossbowmen
    // there (6), house 0's footmen (2).
    cServerBattleCompany* garrison = b.FindCompany(7);
    cServerBattleCompany* crossbowmen = b.FindCompany(6);
    cServerBattleCompany* footmen = b.FindCompany(2);
    if (!garrison || !crossbowmen || !footmen || !garrison->GetContainer())
        return false;
    pShooter = crossbowmen->GetLeadUnit();
    cServerBattleGameObject* owner = garrison->GetContainer()->GetOwner();
    cServerBattleCastleComponent* wall = owner ? owner->AsCastleComponent() : nullptr;
    pFaller = garrison->GetLeadUnit();
    pair[0] = footmen->GetFirstUnit();
    pair[1] = pair[0] ? pair[0]->m_pNextInCompany : nullptr;
    if (!wall || !pFaller || !pair[0] || !pair[1] || !pShooter || !SoldierGraphic(pShooter))
        return false;
    cServerBattleGameObjectData* w = wall->GetData();
    w->SetHitPoints(cFixed::FromFloat(w->m_MaxHitPoints.ToFloat() * 0.5f));
    wall->m_iBurnLevel = 50;
    StandAt(pair[0], 400.0f, 500.0f);
    StandAt(pair[1], 403.0f, 500.0f);
    pair[0]->GetUnitData()->m_pMeleeTarget = pair[1];
    pair[1]->GetUnitData()->m_pMeleeTarget = pair[0];
    s.fallerBefore = ModelHeight(pFaller);
    pFaller->GetUnitData()->m_HitPoints = cFixed::FromInt(0);
    // The crossbowman aims at the first of the pair, his reload running and
    // nothing of his in flight.
    cServerBattleUnitData* d = pShooter->GetUnitData();
    d->ClearHits();
    d->m_pRangedTarget = pair[0];
    d->m_iFlameValue = 0;
    d->m_iReloadCountdown = 10;
    return true;
}

// A server tick's worth of the shot's countdowns, then frames to show it.
void CountDown(cServerBattleUnitData& d, int32_t reload, int32_t flight, int frames)
{
    d.m_iReloadCountdown = reload;
    d.m_iFlightCountdown = flight;
    WaitForFrames(frames);
}

// The crossbowman readies his arrow, lets it go at the first of the pair and
// it flies half its way; 10 frames.
void ShootTheArrow(FightScene& s, cServerBattleUnit& shooter, cServerBattleUnit& victim)
{
    cServerBattleUnitData& d = *shooter.GetUnitData();
    const cClientSoldierASM* m = SoldierMachine(&shooter);
    cClientAnimatedModel* graphic = SoldierGraphic(&shooter);
    WaitForFrames(2);
    CountDown(d, 9, 0, 2);
    s.bReadied = m && m->m_iCurrentSlot == cClientSoldierASM::kSlotReady && graphic->m_pCurrentProjectile &&
                 graphic->m_pCurrentProjectile->IsAttached();
    d.QueueHit(&victim, cFixed());
    CountDown(d, 20, 20, 2);  // let go: 20 ticks to the victim
    s.bLetGo = m && m->m_iCurrentSlot >= 0 && m->m_iCurrentSlot <= 4;
    CountDown(d, 10, 10, 4);  // half way
    const cModelInstance* arrow = graphic->m_pCurrentProjectile;
    s.bInFlight = m && m->m_bProjectileActive && arrow == graphic->m_pProjectiles[1] && !arrow->IsAttached();
    if (!m || !arrow)
        return;
    arrow->GetPosition(s.arrowAt);
    std::copy(std::begin(m->m_LaunchPoint), std::end(m->m_LaunchPoint), s.launchAt);
    s.launchGround = cClientASM::GetGroundElevation(&shooter, s.launchAt[0], s.launchAt[1]);
    const float* to = victim.GetData()->m_Position;
    const float toHeight = cClientASM::GetGroundElevation(&shooter, to[0], to[1]) + 6.0f;
    s.arcAt[0] = (s.launchAt[0] + to[0]) / 2, s.arcAt[1] = (s.launchAt[1] + to[1]) / 2;
    s.arcAt[2] = (s.launchAt[2] + toHeight) / 2 + cClientSoldierASM::kArcHeight;
}

FightScene PlayFightScene(const fs::path& user, bool bOnScreen)
{
    FightScene s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(2) || ChooseBattleRow(u"Siege Test") < 0)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        MovePointer({780, 40});
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil([firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; },
                             30);
        cServerBattle* b = GetServerGame().GetServerBattle(0);
        cBaseMap* map = gGame.GetCombatMap();
        if (!b || !map)
            return false;
        // No more battle ticks: what is set below stays as set.
        gGame.m_Clock.m_dSpeedFactor = 0.0;
        WaitForFrames(5);
        map->SetViewPreset(1, true);
        map->CenterViewOn(380.0f, 485.0f);
        cServerBattleUnit* faller = nullptr;
        cServerBattleUnit* pair[2] = {nullptr, nullptr};
        cServerBattleUnit* shooter = nullptr;
        s.bSet = SetTheFight(*b, s, faller, pair, shooter);
        if (!s.bSet)
            return false;
        // A few frames: the pair takes its roles, the soldier falls from the
        // wall, the arrow flies.
        ShootTheArrow(s, *shooter, *pair[0]);
        WaitForFrames(2);
        for (int i = 0; i < 2; ++i)
            if (const cClientSoldierASM* m = SoldierMachine(pair[i]))
                s.meleeRoles[i] = m->m_iMeleeRole;
        s.fallerAfter = ModelHeight(faller);
        s.fallerGround = map->GetElevationAtPoint(faller->m_Position[0], faller->m_Position[1]);
        s.bFallerHidden = faller->m_pClientObject && faller->m_pClientObject->IsHidden();
        s.bShots = bOnScreen && ShootClient(&s.shot);
        KeepShot("siege_fight_scene");
        // Close by and from the side, the arrow where its frozen flight holds
        // it, between the wall and the pair.
        Scene* scene = gGraphics.getCurrentScene();
        if (cCamera* camera = scene ? scene->GetCamera() : nullptr; camera && s.bShots && s.bInFlight)
        {
            camera->SetTarget(s.arrowAt[1], s.arrowAt[2], s.arrowAt[0]);
            camera->SetOrbit(camera->GetYaw() + 90.0f, camera->GetPitch(), 6.0f);
            WaitForFrames(3);
            s.bShots = ShootClient(&s.arrowShot);
            KeepShot("siege_fight_arrow");
        }
        return false;
    });
    return s;
}

TEST(SiegeFightScene, AMeleePairAFallFromTheWallAndTheWallBurningAtHalf)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const FightScene s = PlayFightScene(FreshFolder("user_siege_fight"), bOnScreen);
    ASSERT_TRUE(s.bBattleShown) << "Go did not bring up the battle view\n" << s.game.output.substr(0, 2000);
    ASSERT_TRUE(s.bSet) << "the battle lacks the garrison's wall or house 0's footmen and bowmen";
    EXPECT_NE(s.meleeRoles[0], cClientSoldierASM::ROLE_NONE);
    EXPECT_EQ(s.meleeRoles[0], 1 - s.meleeRoles[1]) << "one attacks, the other defends";
    EXPECT_LT(s.fallerAfter, s.fallerBefore) << "the soldier killed on the wall did not fall";
    EXPECT_FALSE(s.bFallerHidden) << "he vanished before reaching 10 below the ground";
    EXPECT_TRUE(s.bReadied) << "the crossbowman took no arrow in hand";
    EXPECT_TRUE(s.bLetGo) << "the crossbowman did not shoot";
    ASSERT_TRUE(s.bInFlight) << "no arrow in flight";
    EXPECT_GT(s.launchAt[2], s.launchGround + 3.0f) << "the arrow left from the wall's height";
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s.arrowAt[i], s.arcAt[i], 0.01f) << "half way along the line and 10 above it, axis " << i;
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the scene was played headless, without its shot";
    // Soldiers swing and fall, the fire flickers while the scene is shot.
    gl_screen::ExpectLikeReference(s.shot, "startup_siege_fight.bmp", 10);
    // The arrow close by, in the middle of its shot (the burning wall beside
    // it flickers).
    const gl_screen::Image& a = s.arrowShot;
    gl_screen::ExpectLikeReference(gl_screen::Crop(a, a.width / 4, a.height / 4, a.width / 2, a.height / 2),
                                   "startup_siege_fight_arrow.bmp", 10);
}
}  // namespace siege_screen
