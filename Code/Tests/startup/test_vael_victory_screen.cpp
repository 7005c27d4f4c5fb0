// Vael played to its victory as a player plays it, from a fresh user folder
// and a copy of the installation whose win goal for Aldwyn is still holding
// Eastmarch (Vael's own goal is Brenmoor, whose castle falls by siege), and
// whose player's knight starts in the land of house C, his ally, south of the
// river and west of Eastmarch: New Game, the row "Vael" and Go; while the
// computer houses act, the knight is chosen in the armies strip and sent with
// a right click on the estate of Eastmarch, which house B holds with no one in
// it at the start; he takes the region, as he arrives or by the combat there when B has put a
// vassal on it meanwhile, and Eastmarch is occupied. Q saves the game, Esc,
// Back and Quit end the program (exit code 0); this first run plays in a
// process of its own. The game is started again: Load Game and Load bring the
// occupied Eastmarch back; a serf dragged from the vassals strip onto its
// estate makes the region the player's (its borders take his colour), which
// meets the scenario's win goal: "EndGamePopUp" opens, its OK brings
// "ScoringScreen_Dlg", whose button leads to the player setup; Back and Quit
// end the program with exit code 0. The kingdom, the pop-up and the scoring
// screen are shot along the way (the dialogs compared with reference pictures;
// full shots of each step are left in startup_runs/ to look at). Without a
// display the scene is played headless and everything but the shots is
// checked.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "VaelTownInstall.h"
#include "XShot.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "interface/User.h"
#include "interface/cResourceLevelInterface.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgListbox.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"

namespace vael_victory
{
using namespace startup_run;

constexpr int32_t kHouseA = 0, kHouseB = 1;
// The player's knight on his fief, and the region he marches on.
constexpr int32_t kMarchingVassal = 3;
constexpr const char16_t* kEastmarch = u"Eastmarch";

// The kingdom screen's strip: its Vassals and Armies buttons and the button
// of the lesser vassals.
constexpr DesignPoint kVassalsButton{44, 547}, kArmiesButton{44, 567}, kLesserButton{122, 587};

// The client area, where the kingdom is shot.
constexpr int kClientWidth = 800, kClientHeight = 600;

cKingdomMap& Map() { return *static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }

cRegion* Eastmarch()
{
    for (int32_t id = 1; id < 100; ++id)
        if (cRegion* r = gGame.GetRegion(id); r && r->GetName() == std::u16string(kEastmarch))
            return r;
    return nullptr;
}

// The middle of the estate's building square (its seed tile is the square's corner).
std::array<int32_t, 2> EstateTile(const cServerResourceParcel& estate)
{
    std::array<int32_t, 2> t{-1, -1};
    estate.GetSeedColRow(t[0], t[1]);
    return {t[0] + 2, t[1] + 2};
}

// The strip's shown panel that stands for an army or a vassal (its user
// value); null when none does.
DlgItem* StripPanelOf(int32_t value)
{
    for (int32_t i = 0; i < cResourceLevelInterface::kPanelCount; ++i)
        if (DlgItem* p = FindItemNamed(u"rli_multi_" + WidenBytes(std::to_string(i))))
            if (p->IsVisible() && p->GetUserValue() == value)
                return p;
    return nullptr;
}

// The whole client area at half size.
bool ShootKingdom(gl_screen::Image* shot)
{
    gl_screen::Image whole;
    if (!x_shot::ShootRoot(32, 32, kClientWidth, kClientHeight, &whole))
        return false;
    *shot = x_shot::ScaleArea(whole, kClientWidth / 2, kClientHeight / 2);
    return true;
}

// A dialog item's rectangle at full size.
bool ShootItem(const char16_t* pItem, gl_screen::Image* shot)
{
    DlgItem* p = FindItemNamed(pItem);
    if (!p)
        return false;
    const RECT& r = p->GetRect();
    return x_shot::ShootRoot(32 + r.left, 32 + r.top, r.right - r.left, r.bottom - r.top, shot);
}

// The view looks at a tile: a click on its point of the overview.
bool LookAt(std::array<int32_t, 2> tile)
{
    cKingdomMap& map = Map();
    const cOverviewMap* overview = map.GetOverviewMap();
    DesignPoint at{};
    if (!overview || !OverviewPointOf(*overview, tile, at))
        return false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    map.GetViewRect(left, top, right, bottom);
    const DesignPoint middle{(left + right) / 2, (top + bottom) / 2};
    auto looking = [&] {
        const DesignPoint h = TileOnScreen(map, tile);
        return std::abs(h.x - middle.x) <= 8 && std::abs(h.y - middle.y) <= 8;
    };
    for (int attempt = 0; attempt < 5 && !looking(); ++attempt)
    {
        PressAt(at, VK_LBUTTON);
        test_time::WaitUntil(looking, 5);
    }
    Settled([&] { return ScreenPoint(TileOnScreen(map, tile)); });
    MovePointer(kPointerAside);
    return looking();
}

// A key pressed and let go; a letter's key types the letter as well.
void PressKey(int vk)
{
    platform::win::PushKeyEvent(vk, true);
    if (vk >= 'A' && vk <= 'Z')
    {
        const char letter[2] = {char(vk - 'A' + 'a'), 0};
        platform::win::PushTextInputEvent(letter);
    }
    platform::win::PushKeyEvent(vk, false);
    WaitForFrames(2);
}

// Out of the kingdom map: Esc and the disk panel to the player setup, its
// Back to the main menu and its Quit; true once Quit was pressed on the menu.
bool QuitThroughTheMenu(bool bFromMap)
{
    if (bFromMap && !LeaveMapThroughDiskPanel())
        return false;
    if (!ClickUntil(kSetupBack, [] { return DialogOpen(u"Start_Dlg"); }))
        return false;
    const DesignPoint quit = ItemMiddle(u"Start_Quit_Button");
    return quit.x >= 0 && PressAt(quit, VK_LBUTTON);
}

// What the first run saw: the march on Eastmarch, its combat and occupation,
// and the save. The first run plays alone in a process of its own, which
// hands this back as "name value" lines.
struct FirstRun
{
    bool bSetupShown = false, bVaelChosen = false, bMapShown = false;
    bool bRegion = false, bArmy = false, bArmySelected = false, bOrdered = false;
    int32_t estate = -1, ownerAtStart = -1, occupierAtStart = -2;
    std::array<int32_t, 2> estateTile{-1, -1};
    int32_t orderTick = -1, occupiedTick = -1;
    int32_t sends = 0, combatsOnTheWay = 0, lastCombatOnTheWay = -1;
    bool bCombatAtEstate = false, bOccupied = false;
    int32_t ownerOccupied = -1, occupierOccupied = -1;
    bool bSaved = false, bQuitPressed = false;
    bool bShots = false;
    // The pixels that differ between the shot at the start and the one of
    // the occupied estate, and the pixels of a shot.
    int32_t viewChange = 0, shotPixels = 0;
    bool bQuitByPlayer = false;
    int32_t exitCode = -1;
    gl_screen::Image start, occupied;

    template <class F>
    void Each(F f)
    {
        f("setup", bSetupShown), f("vael", bVaelChosen), f("map", bMapShown), f("region", bRegion);
        f("army", bArmy), f("selected", bArmySelected), f("ordered", bOrdered), f("estate", estate);
        f("owner", ownerAtStart), f("occupier", occupierAtStart), f("estateX", estateTile[0]);
        f("estateY", estateTile[1]), f("orderTick", orderTick), f("occupiedTick", occupiedTick), f("sends", sends);
        f("combatsOnTheWay", combatsOnTheWay);
        f("combatAtEstate", bCombatAtEstate), f("occupied", bOccupied);
        f("ownerOccupied", ownerOccupied), f("occupierOccupied", occupierOccupied), f("saved", bSaved);
        f("quitPressed", bQuitPressed), f("shots", bShots), f("viewChange", viewChange);
        f("shotPixels", shotPixels), f("quitByPlayer", bQuitByPlayer), f("exitCode", exitCode);
    }
    bool Write(const fs::path& file)
    {
        std::ofstream out(file);
        Each([&](const char* name, auto& v) { out << name << ' ' << int32_t(v) << '\n'; });
        return bool(out);
    }
    // True when every field was there.
    bool Read(const fs::path& file)
    {
        std::map<std::string, int32_t> values;
        std::ifstream in(file);
        std::string name;
        int32_t v = 0;
        while (in >> name >> v)
            values[name] = v;
        bool bAll = true;
        Each([&](const char* key, auto& field) {
            const auto it = values.find(key);
            bAll = bAll && it != values.end();
            if (it != values.end())
                field = static_cast<std::remove_reference_t<decltype(field)>>(it->second);
        });
        return bAll;
    }
};

// What the second run saw: the load, the serf's drop, the end of the game.
struct SecondRun
{
    bool bSavedListed = false, bLoaded = false;
    int32_t ownerLoaded = -1, occupierLoaded = -2;
    int32_t serf = -1;
    bool bSerfPanel = false, bLookedAtEstate = false;
    int32_t ownerAfterDrop = -1, occupierAfterDrop = -2, estateVassal = -1;
    int32_t treasuryBefore = -1, treasuryAfter = -1;
    bool bPopUp = false, bPopUpText = false, bScoring = false, bPopUpClosed = false, bSetup = false;
    bool bQuitPressed = false;
    bool bShots = false;
    // The conquest scoring screen's filled rows and the game's houses.
    int32_t scoringRows = -1, houses = -1;
    gl_screen::Image beforeDrop, afterDrop, popUp, scoring;
};

// The armies chosen in the armies strip (the first clicked, the others added
// with Shift held), the view taken to the tile and a right click there; true
// once the first army has an order.
bool SendToAttack(const std::vector<cServerResourceArmy*>& armies, std::array<int32_t, 2> tile)
{
    User& me = gGame.m_User;
    if (armies.empty())
        return false;
    ClickUntil(kArmiesButton, [&] { return StripPanelOf(armies[0]->GetID()) != nullptr; });
    for (size_t i = 0; i < armies.size(); ++i)
    {
        const int32_t id = armies[i]->GetID();
        DlgItem* panel = StripPanelOf(id);
        if (!panel)
            return false;
        const RECT& r = panel->GetRect();
        if (i > 0)
            platform::win::PushKeyEvent(VK_SHIFT, true);
        ClickUntil({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, [&] { return me.IsArmySelected(id); });
        if (i > 0)
            platform::win::PushKeyEvent(VK_SHIFT, false);
    }
    for (const cServerResourceArmy* a : armies)
        if (!me.IsArmySelected(a->GetID()))
            return false;
    if (!LookAt(tile))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        PressAt(TileOnScreen(Map(), tile), VK_RBUTTON);
        MovePointer(kPointerAside);
        if (test_time::WaitUntil([&] { return armies[0]->GetArmyData().GetOrderCount() > 0; }, 10))
            return true;
    }
    return false;
}

// The house's field armies; those of them that can take orders now.
std::vector<cServerResourceArmy*> FieldArmiesOf(int32_t house)
{
    std::vector<cServerResourceArmy*> armies;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
        if (!node->item->GetArmyData().IsGarrison() && node->item->GetArmyData().m_iOwnerPlayerId == house)
            armies.push_back(node->item);
    return armies;
}

std::vector<cServerResourceArmy*> ReadyArmiesOf(int32_t house)
{
    std::vector<cServerResourceArmy*> armies;
    for (cServerResourceArmy* a : FieldArmiesOf(house))
        if (a->GetArmyData().IsCommandable() && a->GetArmyData().m_iCombatID == -1)
            armies.push_back(a);
    return armies;
}

void MarchOnEastmarch(const fs::path& user, bool bOnScreen, FirstRun& s)
{
    cRegion* region = Eastmarch();
    cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kMarchingVassal) : nullptr;
    s.bRegion = region && region->m_pEstateParcel;
    s.bArmy = army != nullptr;
    if (!s.bRegion || !s.bArmy)
        return;
    cServerResourceParcel& estate = *region->m_pEstateParcel;
    s.estate = estate.GetId();
    s.estateTile = EstateTile(estate);
    s.ownerAtStart = region->m_iOwner;
    s.occupierAtStart = region->m_iOccupier;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    MovePointer(kPointerAside);
    s.bShots = bOnScreen && ShootKingdom(&s.start);
    KeepShot("victory_start");

    // The knight chosen in the armies strip, the view taken to the
    // estate's building and a right click on it: he marches to attack it. Armies of B
    // met on the way fight him; when he stands idle again without having
    // taken Eastmarch, he is sent once more, as a player would.
    const int32_t estateID = s.estate;
    int32_t looks = 0;
    // The march has five minutes of the suite's time (the second run needs
    // under one): B's armies may meet and beat him more than once.
    const auto marchEnd = std::chrono::steady_clock::now() + test_time::Limit(300);
    for (int send = 0; send < 12 && !s.bOccupied && std::chrono::steady_clock::now() < marchEnd; ++send)
    {
        // Sent once every knight of the house stands ready.
        std::vector<cServerResourceArmy*> armies;
        test_time::WaitUntil(
            [&] {
                armies = ReadyArmiesOf(kHouseA);
                const cServerResourceArmy* lead = g_pServerArmyList->GetArmyOfVassal(kMarchingVassal);
                return lead && std::find(armies.begin(), armies.end(), lead) != armies.end();
            },
            60);
        // He leads (his army first).
        std::stable_partition(armies.begin(), armies.end(), [](const cServerResourceArmy* a) {
            return a == g_pServerArmyList->GetArmyOfVassal(kMarchingVassal);
        });
        for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
            if (!node->item->GetArmyData().IsGarrison())
            {
                int32_t x = -1, y = -1;
                node->item->GetTilePosition(x, y);
                std::fprintf(stderr, "army %d of %d at (%d,%d) strength %g\n", node->item->GetID(),
                             node->item->GetArmyData().m_iOwnerPlayerId, x, y, node->item->GetArmyData().GetStrength());
            }
        if (!SendToAttack(armies, s.estateTile))
            break;
        if (const cServerArmyOrder* order = armies[0]->GetArmyData().GetCurrentOrder())
        {
            const auto* attack = order->GetKind() == cServerArmyOrder::KIND_ATTACK_PARCEL
                                     ? static_cast<const cServerArmyOrderAttackParcel*>(order)
                                     : nullptr;
            std::fprintf(stderr, "order kind %d parcel %d to (%d,%d)\n", order->GetKind(),
                         attack ? attack->m_iParcelID : -1, attack ? attack->m_iTargetColumn : -1,
                         attack ? attack->m_iTargetRow : -1);
        }
        s.bArmySelected = s.bOrdered = true;
        ++s.sends;
        if (s.orderTick == -1)
            s.orderTick = GetServerGame().m_iTick;
        KeepShot("victory_ordered");
        // The combats he meets, until Eastmarch is occupied or he stands idle
        // for a moment.
        int32_t idle = 0;
        test_time::WaitUntil(
            [&] {
                cServerResourceArmy* a = g_pServerArmyList->GetArmyOfVassal(kMarchingVassal);
                s.bOccupied = region->m_iOccupier == kHouseA;
                if (!a || s.bOccupied)
                    return true;
                const cServerResourceArmyData& d = a->GetArmyData();
                if (++looks % 100 == 0)
                {
                    int32_t x = -1, y = -1;
                    a->GetTilePosition(x, y);
                    std::fprintf(stderr, "tick %d: army at (%d,%d) orders %d combat %d occupier %d\n",
                                 GetServerGame().m_iTick, x, y, d.GetOrderCount(), d.m_iCombatID, region->m_iOccupier);
                }
                if (const cServerResourceBattleData* c =
                        d.m_iCombatID != -1 ? g_pResourceBattleSystem->GetCombat(d.m_iCombatID) : nullptr)
                {
                    const bool bAtEstate = c->IsAtParcel() && c->GetParcelID() == estateID;
                    s.bCombatAtEstate = s.bCombatAtEstate || bAtEstate;
                    if (c->GetID() != s.lastCombatOnTheWay)
                    {
                        s.lastCombatOnTheWay = c->GetID();
                        s.combatsOnTheWay += bAtEstate ? 0 : 1;
                        std::fprintf(stderr, "combat %d at parcel %d:", c->GetID(), c->GetParcelID());
                        for (int32_t i = 0; i < int32_t(c->m_Armies.size()); ++i)
                            if (const cServerResourceArmyData* ad = c->GetArmy(i))
                                std::fprintf(stderr, " [house %d strength %g]", ad->m_iOwnerPlayerId, ad->GetStrength());
                        std::fprintf(stderr, "\n");
                    }
                }
                idle = d.GetOrderCount() == 0 && d.m_iCombatID == -1 ? idle + 1 : 0;
                return idle > 40;
            },
            240, std::chrono::milliseconds(50));
        if (cServerResourceArmy* a = g_pServerArmyList->GetArmyOfVassal(kMarchingVassal))
        {
            int32_t x = -1, y = -1;
            a->GetTilePosition(x, y);
            std::fprintf(stderr,
                         "send %d ends at tick %d: army at (%d,%d) orders %d combat %d, combat at estate %d, "
                         "relation %d, estate flags %x vassal %d controller %d\n",
                         send, GetServerGame().m_iTick, x, y, a->GetArmyData().GetOrderCount(),
                         a->GetArmyData().m_iCombatID, s.bCombatAtEstate,
                         GetPoliticalRelationships().GetRelation(kHouseA, kHouseB),
                         region->m_pEstateParcel->GetParcelData().m_uFlags, region->m_pEstateParcel->GetVassal(),
                         region->m_pEstateParcel->GetControllingPlayerID());
        }
        else
            std::fprintf(stderr, "send %d: the army is gone\n", send);
    }
    s.occupiedTick = GetServerGame().m_iTick;
    s.ownerOccupied = region->m_iOwner;
    s.occupierOccupied = region->m_iOccupier;
    if (!s.bOccupied)
        return;
    LookAt(s.estateTile);
    WaitForFrames(5);
    s.bShots = s.bShots && ShootKingdom(&s.occupied);
    KeepShot("victory_occupied");
    if (s.bShots)
    {
        s.viewChange = int32_t(gl_screen::DifferingPixels(s.occupied, s.start));
        s.shotPixels = s.start.width * s.start.height;
    }

    // Q saves the kingdom under "quicksave"; Esc, Back and Quit end the game.
    const fs::path save = user / "Nobles" / "Aldric" / "quicksave.qxg";
    PressKey('Q');
    s.bSaved = WaitForSave(save, fs::file_time_type::min(), 60);
}

void LoadAndWin(bool bOnScreen, SecondRun& s)
{
    // Load Game, then Load takes the saved game the list selects.
    s.bSavedListed = ClickUntil(kLoadGameButton, [] {
        FrontEndList list(u"Player_setup_SaveGameListbox");
        return list.Exists() && list.Count() > 0;
    });
    if (!s.bSavedListed)
        return;
    s.bLoaded = ClickUntil(kLoadButton, KingdomMapShown);
    cRegion* region = s.bLoaded ? Eastmarch() : nullptr;
    if (!region || !region->m_pEstateParcel)
        return;
    s.ownerLoaded = region->m_iOwner;
    s.occupierLoaded = region->m_iOccupier;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);

    // A spare serf of the house, in the strip of the lesser vassals.
    const cPlayer* me = gGame.GetPlayer(kHouseA);
    if (!me)
        return;
    for (const cVassal* v : me->m_UnassignedVassals)
        if (v && v->m_iType == VASSAL_SERF)
        {
            s.serf = v->m_iVassalID;
            break;
        }
    if (s.serf == -1)
        return;
    PressAt(kVassalsButton, VK_LBUTTON);
    WaitForFrames(5);
    s.bSerfPanel = ClickUntil(kLesserButton, [&] { return StripPanelOf(s.serf) != nullptr; });
    const std::array<int32_t, 2> tile = EstateTile(*region->m_pEstateParcel);
    s.bLookedAtEstate = LookAt(tile);
    if (!s.bSerfPanel || !s.bLookedAtEstate)
        return;
    WaitForFrames(5);
    s.bShots = bOnScreen && ShootKingdom(&s.beforeDrop);
    KeepShot("victory_loaded");

    // The serf dragged onto the estate.
    s.treasuryBefore = me->GetTreasury();
    const RECT r = StripPanelOf(s.serf)->GetRect();
    DragPointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, TileOnScreen(Map(), tile));
    MovePointer(kPointerAside);
    test_time::WaitUntil([&] { return region->m_iOwner == kHouseA; }, 30);
    s.ownerAfterDrop = region->m_iOwner;
    s.occupierAfterDrop = region->m_iOccupier;
    s.estateVassal = region->m_pEstateParcel ? region->m_pEstateParcel->GetVassal() : -1;
    s.treasuryAfter = me->GetTreasury();

    // The win goal ends the game.
    s.bPopUp = test_time::WaitUntil([] { return DialogOpen(u"EndGamePopUp"); }, 30);
    WaitForFrames(10);
    s.bShots = s.bShots && ShootKingdom(&s.afterDrop);
    KeepShot("victory_popup");
    if (!s.bPopUp)
        return;
    if (DlgItem* text = FindItemNamed(u"PopUpWinLoseTextbox"))
        s.bPopUpText = text->GetText() && *text->GetText();
    s.bShots = s.bShots && ShootItem(u"EndGamePopUp", &s.popUp);
    s.bScoring = ClickUntil(ItemMiddle(u"EndGamePopUp_Ok_Button"), [] { return DialogOpen(u"ScoringScreen_Dlg"); });
    s.bPopUpClosed = !DialogOpen(u"EndGamePopUp");
    if (!s.bScoring)
        return;
    MovePointer(kPointerAside);
    WaitForFrames(10);
    s.houses = gGame.GetPlayerCount();
    s.scoringRows = 0;
    for (int32_t r = 0; r < 8; ++r)
        if (const auto* list = dynamic_cast<const DlgListbox*>(FindItemNamed(WFormat(u"SS_StatsListbox%d", r).c_str())))
            s.scoringRows += list->GetItemCount() > 0;
    s.bShots = s.bShots && ShootKingdom(&s.scoring);
    KeepShot("victory_scoring");

    // Its button leads to the player setup.
    s.bSetup = ClickUntil(ItemMiddle(u"SS_MainMenu_Button"), [] { return DialogOpen(u"Player_setup_dlg"); });
    KeepShot("victory_setup");
    if (s.bSetup)
        s.bQuitPressed = QuitThroughTheMenu(false);
}

// The first run plays alone in a child process (the program itself, with
// only that test): a game runs once in a process, as the game program does.
constexpr const char* kResultsVariable = "VAEL_VICTORY_RESULTS";
constexpr const char* kUserVariable = "VAEL_VICTORY_USER";

// Vael wins on holding Brenmoor, taken by siege; this scene plays the end
// through an estate taken by occupation, so it runs on a copy of the
// installation whose win goal for Aldwyn is still holding Eastmarch.
fs::path EastmarchGoalInstall() { return fs::path(GAME_BINARY_DIR) / "startup_runs" / "install_vael_victory"; }

// The knight starts in Dunmere, his ally's land south of the river, west of
// Eastmarch: from his fief in the north his way leads past Brennar's armies,
// which may beat him on the way, and the scene is about the occupation.
bool StageEastmarchGoal()
{
    const std::pair<std::string, std::string> edits[] = {
        {"SCENARIO_GOAL\t1\tWIN\t3\t0\tBrenmoor\tAldwyn", "SCENARIO_GOAL\t1\tWIN\t3\t0\tEastmarch\tAldwyn"},
        {"KNIGHT_STARTS\t2\t9\t8\t3\t27\t8\t", "KNIGHT_STARTS\t2\t9\t8\t3\t9\t56\t"},
    };
    int32_t found = 0;
    StageVaelEdited(EastmarchGoalInstall().filename().string(), [&](std::string s) {
        for (const auto& [from, to] : edits)
            if (const size_t at = s.find(from); at != std::string::npos)
                s.replace(at, from.size(), to), ++found;
        return s;
    });
    return found == 2;
}

bool PlayFirstRunInChild(const fs::path& user, const fs::path& results, std::string& failure)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // What the system libraries leave at exit is not the game's to answer for.
    if (!std::getenv("ASAN_OPTIONS"))
        env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back(std::string(kResultsVariable) + "=" + results.string());
    env.push_back(std::string(kUserVariable) + "=" + user.string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=DISABLED_VaelVictoryFirstRun.*";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0 || waitpid(pid, &status, 0) != pid)
    {
        failure = "the first run's process did not start";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failure = "the first run's process failed (status " + std::to_string(status) + ")";
    return true;
}

class VaelVictory : public testing::Test
{
protected:
    static inline GameRun s_Second;
    static inline FirstRun s_Seen1;
    static inline SecondRun s_Seen2;
    static inline bool s_bFirstRead = false;
    static inline std::string s_FirstFailure;

    static void SetUpTestSuite()
    {
        const fs::path user = FreshFolder("user_vael_victory");
        const fs::path results = user / "first_run.txt";
        if (!StageEastmarchGoal())
        {
            s_FirstFailure = "the staged Vael has no win goal on Brenmoor or no knight start to change";
            return;
        }
        if (!PlayFirstRunInChild(user, results, s_FirstFailure))
            return;
        s_bFirstRead = s_Seen1.Read(results);
        if (!s_Seen1.bSaved)
            return;
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        s_Second = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
            if (bMenu)
                LoadAndWin(bOnScreen, s_Seen2);
            return s_Seen2.bQuitPressed;
        }, EastmarchGoalInstall());
    }
};

// The first run, alone in its process: New Game, "Vael", Go, the march, the
// save and the quit; what it saw goes to the file the parent names.
TEST(DISABLED_VaelVictoryFirstRun, MarchesOnEastmarchSavesAndQuits)
{
    const char* results = std::getenv(kResultsVariable);
    const char* user = std::getenv(kUserVariable);
    ASSERT_TRUE(results && user) << "run by VaelVictory only";
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    FirstRun s;
    const GameRun run = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        s.bSetupShown = bMenu && ClickUntil(kNewGameButton, [] {
            FrontEndList sub(u"Player_Setup_CampaignSubListbox");
            return sub.Exists() && sub.Count() > 0 && sub.Text(0) == std::u16string(u"Vael");
        });
        s.bVaelChosen = s.bSetupShown && ClickUntil(kVaelRow, [] {
            return FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() == 0;
        });
        s.bMapShown = s.bVaelChosen && ClickUntil(kGoButton, KingdomMapShown);
        if (!s.bMapShown)
            return false;
        MarchOnEastmarch(user, bOnScreen, s);
        s.bQuitPressed = s.bSaved && QuitThroughTheMenu(true);
        return s.bQuitPressed;
    }, EastmarchGoalInstall());
    s.bQuitByPlayer = run.bQuitByPlayer;
    s.exitCode = run.exitCode;
    EXPECT_TRUE(s.Write(results));
}


TEST_F(VaelVictory, TheKnightSentOnEastmarchsEstateOccupiesIt)
{
    ASSERT_TRUE(s_FirstFailure.empty()) << s_FirstFailure;
    ASSERT_TRUE(s_bFirstRead) << "the first run handed back no results";
    ASSERT_VAEL_SHOWN(s_Seen1);
    const FirstRun& s = s_Seen1;
    ASSERT_TRUE(s.bRegion) << "no region Eastmarch with an estate parcel";
    ASSERT_TRUE(s.bArmy) << "no army holds vassal " << kMarchingVassal;
    EXPECT_EQ(s.ownerAtStart, kHouseB);
    EXPECT_EQ(s.occupierAtStart, -1);
    ASSERT_TRUE(s.bArmySelected) << "the armies strip did not select the knight";
    ASSERT_TRUE(s.bOrdered) << "the right click on the estate at (" << s.estateTile[0] << ","
                            << s.estateTile[1] << ") gave no order";
    ASSERT_TRUE(s.bOccupied) << "Eastmarch was not occupied, " << s.occupiedTick - s.orderTick
                             << " ticks after the order";
    // Battles are fought out: a third house may have taken Eastmarch from B
    // before the knight came, and the scene's estate is then not B's.
    if (s.ownerOccupied != kHouseB && s.ownerOccupied != kHouseA)
        GTEST_SKIP() << "Eastmarch passed to house " << s.ownerOccupied << " before the knight came";
    EXPECT_EQ(s.ownerOccupied, kHouseB) << "occupied, the region stays its owner's";
    EXPECT_EQ(s.occupierOccupied, kHouseA);
    // Whether house B put a vassal on the estate before he came and a combat
    // there ended by its rule for parcels nobody defends, or the knight took
    // the empty estate as he arrived, depends on the computer house.
    std::printf("Eastmarch occupied %d ticks after the first order, sent %d times, %d combats on the way, "
                "%s at the estate\n",
                s.occupiedTick - s.orderTick, s.sends, s.combatsOnTheWay,
                s.bCombatAtEstate ? "a combat" : "no combat");
    if (!s.bShots)
        GTEST_SKIP() << "no display: the march was checked headless, without shots";
    // The view moved from the player's land to Eastmarch.
    EXPECT_GT(s.viewChange, s.shotPixels / 10);
}

// The menu's Quit was pressed and ended the run with exit code 0.
void ExpectQuitWithExitCodeZero(bool bQuitPressed, const GameRun& run)
{
    EXPECT_TRUE(bQuitPressed) << "Back did not lead to the main menu's Quit";
    EXPECT_TRUE(run.bQuitByPlayer) << "the game did not end on Quit";
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(VaelVictory, QSavesAndQuitOnTheMenuEndsTheFirstRunWithExitCodeZero)
{
    ASSERT_TRUE(s_Seen1.bOccupied) << "see the march";
    ASSERT_TRUE(s_Seen1.bSaved) << "Q wrote no saved game";
    GameRun first;
    first.bQuitByPlayer = s_Seen1.bQuitByPlayer, first.exitCode = s_Seen1.exitCode;
    ExpectQuitWithExitCodeZero(s_Seen1.bQuitPressed, first);
}

TEST_F(VaelVictory, TheLoadedGameKeepsTheOccupationAndASerfOnTheEstateWinsEastmarchAndTheGame)
{
    const SecondRun& s = s_Seen2;
    ASSERT_TRUE(s_Seen1.bSaved) << "see the first run";
    if (s_Seen1.ownerOccupied != kHouseB && s_Seen1.ownerOccupied != kHouseA)
        GTEST_SKIP() << "Eastmarch was another house's when it was occupied (see the march)";
    ASSERT_TRUE(s_Second.bMenu) << "the second run did not reach its main menu";
    ASSERT_TRUE(s.bSavedListed) << "Load Game listed no saved game";
    ASSERT_TRUE(s.bLoaded) << "Load did not bring up the kingdom map";
    EXPECT_EQ(s.ownerLoaded, kHouseB);
    EXPECT_EQ(s.occupierLoaded, kHouseA) << "the load lost the occupation";
    ASSERT_NE(s.serf, -1) << "house A has no spare serf";
    ASSERT_TRUE(s.bSerfPanel) << "the lesser vassals strip did not show serf " << s.serf;
    ASSERT_TRUE(s.bLookedAtEstate) << "the overview did not take the view to the manor house";
    EXPECT_EQ(s.estateVassal, s.serf) << "the drop did not give the manor house the serf";
    EXPECT_EQ(s.ownerAfterDrop, kHouseA) << "the region did not pass to the player";
    EXPECT_EQ(s.occupierAfterDrop, -1);
    ASSERT_TRUE(s.bPopUp) << "the win goal did not open \"EndGamePopUp\"";
    EXPECT_TRUE(s.bPopUpText) << "the pop-up has no text";
    ASSERT_TRUE(s.bScoring) << "OK did not open \"ScoringScreen_Dlg\"";
    EXPECT_EQ(s.scoringRows, std::min(s.houses, 8)) << "every house has its row on the scoring screen";
    EXPECT_TRUE(s.bPopUpClosed);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the end was checked headless, without shots";
    // The region's borders take the player's colour.
    EXPECT_GT(gl_screen::DifferingPixels(s.afterDrop, s.beforeDrop), 50);
    gl_screen::ExpectLikeReference(s.popUp, "startup_vael_victory_popup.bmp");
    gl_screen::ExpectLikeReference(s.scoring, "startup_vael_victory_scoring.bmp");
}

TEST_F(VaelVictory, TheScoringScreenLeadsThroughThePlayerSetupToQuitWithExitCodeZero)
{
    if (s_Seen1.ownerOccupied != kHouseB && s_Seen1.ownerOccupied != kHouseA)
        GTEST_SKIP() << "Eastmarch was another house's when it was occupied (see the march)";
    ASSERT_TRUE(s_Seen2.bScoring) << "see the end of the game";
    ASSERT_TRUE(s_Seen2.bSetup) << "the scoring screen's button did not lead to the player setup";
    ExpectQuitWithExitCodeZero(s_Seen2.bQuitPressed, s_Second);
}

}  // namespace vael_victory

namespace vael_victory
{
// Two games in one process, one after the other, each from its main menu to
// the close of its window, headless: the second comes up and both end
// cleanly (what the first leaves behind is not used by the second).
TEST(GamesInOneProcess, ASecondGameAfterTheFirstComesUpAndEndsCleanly)
{
    const fs::path user = FreshFolder("user_two_games");
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        const GameRun game = RunGameFromMenu(user, false, [](bool) { return false; });
        EXPECT_TRUE(game.bMenu) << game.output.substr(0, 2000);
        EXPECT_EQ(game.exitCode, 0);
    }
}
}  // namespace vael_victory
