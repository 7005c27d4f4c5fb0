// A scenario made in the scenario editor and then played, in this process
// with real input: the user's castle "MyKeep" (saved by the castle editor's
// layout code before the game starts) waits in "User Defined Castles\". Editor
// on the main menu, the scenario editor, Vael loaded; Brenmoor chosen from the
// regions and looked at with a right click; Castles, a click on Brenmoor's
// castle parcel (the first takes its castle away, the second opens the castle
// list), the row "MyKeep.cas" and Attach; a river added with the river tools;
// the name made "VaelEdit" and saved, which the validation box reports. Exit,
// New Game, the row "VaelEdit" and Go: the player's knight besieges Brenmoor,
// and a double click on his army enters the siege, whose castle is "MyKeep"
// with every piece built. The installation is a copy whose campaign list has
// the row "VaelEdit" and in whose Vael house B's knight starts away from his
// castle (so that the armies do not meet on the way). The castle list and
// the validation box are compared with their references (the map behind them
// is not); the siege is checked by its state, its view kept as a shot. The
// steps' shots are kept under startup_runs/ for a look.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "GlScreen.h"
#include "MyKeepCastle.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelCombatRun.h"
#include "VaelInProcess.h"
#include "VaelTownInstall.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientBattle.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientObjectList.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "dialog/DlgListbox.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "render/cModelInstance.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioInfo.h"
#include "shell/ScenarioList.h"
#include "terrain/ter_River.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace scenario_edit_play
{
using namespace startup_run;

constexpr const char16_t* kMyKeep = u"MyKeep.cas";
constexpr int32_t kBesiegingVassal = 3, kHouseB = 1;

// "MyKeep" as the castle editor's screen scene builds and saves it: a wooden
// keep and a garrison barracks inside four towers joined by walls, the
// gatehouse in the south wall. The component table is the installation's;
// the layout is written into the user folder by the layout's own Save. Its
// piece count; 0 when it failed.
int32_t SaveMyKeep(const fs::path& install, const fs::path& user)
{
    cFileSystem::SetInstallFolder(install.string());
    cFileSystem::SetUserFolder(user.string());
    cCastleComponentDatabase types;
    if (!types.Load(cCastleComponentDatabase::kFileName))
        return 0;
    cEditorCastleLayout layout;
    int32_t pieces = 0;
    for (const my_keep::Piece& p : my_keep::kPieces)
    {
        const cCastleComponentType* type = types.FindComponent(p.name);
        const int32_t cell = cCastleLayout::CellIndex(my_keep::kLeft + p.x, my_keep::kTop + p.y);
        if (!type || cell < 0)
            return 0;
        layout.SetPiece(cell, type->m_iKind, 0, cFixed::FromRaw(my_keep::Rotation(p.turns)), type, 0, 0);
        layout.MarkFootprint(cell);
        ++pieces;
    }
    return layout.Save(u"User Defined Castles\\MyKeep.cas") ? pieces : 0;
}

// The staged installation with the row "VaelEdit" first in the campaign
// "Vael" and house B's knight starting at P8.
fs::path StageForVaelEdit()
{
    const fs::path install = StageVaelEdited("stage_scenario_edit_play", [](std::string text) {
        const std::string from = "\t6\t26\t20\t", to = "\t6\t26\t32\t";
        if (const size_t at = text.find(from); at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    });
    std::ifstream in(install / "Campaigns.txt", std::ios::binary);
    std::stringstream campaigns;
    campaigns << in.rdbuf();
    in.close();
    std::string text = campaigns.str();
    const std::string vaelRow = "\nVael\t0\t";
    if (const size_t at = text.find(vaelRow); at != std::string::npos)
        text.insert(at + 1, "VaelEdit\t0\t1\t1\t1\t1\t1\t1\t1\t1\r\n");
    std::ofstream(install / "Campaigns.txt", std::ios::binary) << text;
    return install;
}

cRegion* RegionNamed(const char16_t* pName)
{
    for (int32_t id = 1; id < 100; ++id)
        if (cRegion* r = gGame.GetRegion(id); r && r->GetName() == std::u16string(pName))
            return r;
    return nullptr;
}

int32_t RiverCount(cBaseMap& map)
{
    int32_t rivers = 0;
    for (int32_t i = 0; i < 4; ++i)
        rivers += map.GetTerrainPatchGrid().GetRiver(i) != nullptr;
    return rivers;
}

std::u16string ItemText(const char16_t* pItem)
{
    DlgItem* p = FindItemNamed(pItem);
    const char16_t* pText = p ? p->GetText() : nullptr;
    return pText ? pText : u"";
}

// The row of a list box, clicked until done() holds.
template <class Done>
bool ClickRow(const char16_t* pList, int32_t row, Done done)
{
    const auto* list = dynamic_cast<DlgListbox*>(FindItemNamed(pList));
    if (!list || row < 0)
        return false;
    const RECT& r = list->GetRect();
    return ClickUntil({r.left + 40, r.top + list->GetLineHeight() * row + list->GetLineHeight() / 2}, done);
}

// The setup's row of the scenario (a scenario without a name text shows an
// empty row; its data names it); -1 without one.
int32_t ScenarioRow(const char16_t* pName)
{
    const FrontEndList list(u"Player_Setup_CampaignSubListbox");
    for (int32_t i = 0; i < list.Count(); ++i)
        if (const char16_t* p = GetScenarioNameTable().NameOfRow(list.Data(i)); p && std::u16string(p) == pName)
            return i;
    return -1;
}

struct EditSeen
{
    bool bMapEditor = false, bScenarioEditor = false, bLoaded = false, bLookedAt = false;
    bool bListed = false, bStarterRemoved = false, bListOpen = false, bAttached = false;
    std::u16string castleRows;
    int32_t riversBefore = -1, riversAfter = -1, segments = -1;
    std::u16string name, box;
    bool bSaved = false, bBoxClosed = false, bMenu = false;
    // The castle list with its rows and the validation box (quarter size).
    bool bListShot = false, bBoxShot = false;
    gl_screen::Image list, boxShot;
};

struct PlaySeen
{
    bool bSetup = false, bChosen = false, bMap = false, bArmy = false, bCastle = false, bMyKeepAtStart = false;
    int32_t castleKind = -1, armies = -1, clientPieces = -1;
    float keepAt[2] = {0, 0};
    std::u16string scenario;
    bool bOrdered = false, bBattle = false, bEntered = false;
    std::u16string siegeLayout;
    int32_t layoutPieces = -1, components = -1, keeps = -1, castleOwner = -2;
};

// The scenario editor's way from the main menu to the saved "VaelEdit".
void EditVael(EditSeen& s)
{
    s.bMapEditor = ClickUntil(ItemMiddle(u"Start_Editor_Button"), [] {
        return DialogOpen(u"Map_Editor_dlg") && gGame.GetCurrentMap() && !gpCurrentProgressBar;
    });
    if (!s.bMapEditor)
        return;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    s.bScenarioEditor =
        ClickUntil(ItemMiddle(u"Map_Editor_Scenario_Button"), [] { return DialogOpen(u"Scenario_Editor_dlg"); });
    // The map has its regions of its own: the load is seen by the count of reads.
    const int32_t reads = GetMapEditor().m_iScenarioReads;
    s.bLoaded = s.bScenarioEditor && ClickUntil(ItemMiddle(u"Scenario_Editor_Load"), [&] {
                    return GetMapEditor().m_iScenarioReads > reads && RegionNamed(u"Brenmoor") != nullptr;
                });
    if (!s.bLoaded)
        return;
    cBaseMap& map = *gGame.GetCurrentMap();
    const cRegion* brenmoor = RegionNamed(u"Brenmoor");
    cParcelRegion* estate = gGame.GetParcelRegionList()->Get(brenmoor->m_iEstateParcelId);
    std::array<int32_t, 2> centre{-1, -1};
    estate->GetCenterTile(centre[0], centre[1]);

    // Brenmoor chosen from the regions, then looked at (a right click on the list).
    const FrontEndList containers(u"Scenario_ContainerListbox");
    ClickUntil(ItemMiddle(u"Scenario_Editor_Regions"), [&] { return containers.Count() > 0; });
    ClickRow(u"Scenario_ContainerListbox", containers.Find(u"Brenmoor"),
             [&] { return GetMapEditor().m_iSelectedRegion == brenmoor->m_iId; });
    PressAt(ItemMiddle(u"Scenario_ContainerListbox"), VK_RBUTTON);
    const int32_t viewW = 800, viewH = 600;
    s.bLookedAt = test_time::WaitUntil(
        [&] {
            const DesignPoint at = TileOnScreen(map, centre);
            return at.x > 300 && at.x < viewW - 100 && at.y > 100 && at.y < viewH - 250;
        },
        15);
    Settled([&] { return ScreenPoint(TileOnScreen(map, centre)); });

    // Castles: the game's layouts and the user's are listed.
    ClickUntil(ItemMiddle(u"Scenario_Editor_Castles"),
               [] { return GetMapEditor().m_iEditActions == EDIT_ACTION_CASTLE_PLACEMENT; });
    const FrontEndList castles(u"SEICastleListbox");
    for (int32_t i = 0; i < castles.Count(); ++i)
        s.castleRows += std::u16string(castles.Text(i)) + u";";
    s.bListed = castles.Find(kMyKeep) >= 0 && castles.Find(u"Castle_Starter.cas") >= 0;
    // The first click takes the starter castle away, the next opens the list.
    for (int attempt = 0; attempt < 6 && !s.bListOpen; ++attempt)
    {
        PressAt(TileOnScreen(map, centre), VK_LBUTTON);
        test_time::WaitUntil(
            [&] {
                return DialogOpen(u"ScenarioEditor_CastleList_dlg") ||
                       (!s.bStarterRemoved && !estate->m_bHasCastleLayout);
            },
            3);
        s.bStarterRemoved = s.bStarterRemoved || !estate->m_bHasCastleLayout;
        s.bListOpen = DialogOpen(u"ScenarioEditor_CastleList_dlg");
    }
    if (!s.bListOpen)
    {
        KeepShot("scenario_edit_no_castle_list");
        // What the tool said instead.
        s.castleRows += u" box: " + ItemText(u"Gen_Dlg_Ok_Text");
        return;
    }
    ClickRow(u"SEICastleListbox", castles.Find(kMyKeep), [&] { return castles.Selected() >= 0; });
    WaitForFrames(5);
    KeepShot("scenario_edit_castle_list");
    s.bListShot = GrabDesignArea(220, 380, 420, 220, "scenario_edit_castle_list_area", &s.list);
    s.bAttached = ClickUntil(ItemMiddle(u"SEI_Castle_Attach"), [&] {
        return estate->m_bHasCastleLayout && estate->GetCastleName() &&
               std::u16string(estate->GetCastleName()) == kMyKeep;
    });

    // A river: the river tools, New, a click on the map, Done.
    s.riversBefore = RiverCount(map);
    ClickUntil(ItemMiddle(u"Scenario_Editor_Rivers"), [] { return DialogOpen(u"Map_Editor_River_dlg"); });
    ClickUntil(ItemMiddle(u"Map_Editor_River_New"), [&] { return RiverCount(map) > s.riversBefore; });
    s.riversAfter = RiverCount(map);
    cRiver* river = map.GetTerrainPatchGrid().GetRiver(s.riversAfter - 1);
    ClickUntil({520, 260}, [&] { return river && river->GetSegmentCount() > 0; });
    s.segments = river ? river->GetSegmentCount() : -1;
    WaitForFrames(5);
    KeepShot("scenario_edit_river");
    ClickUntil(ItemMiddle(u"Map_Editor_River_Done"), [] { return !DialogOpen(u"Map_Editor_River_dlg"); });

    // The name "VaelEdit" (the box holds "Vael"), then Save.
    ClickUntil(ItemMiddle(u"Scenario_Editor_NameEdit"), [] {
        DlgItem* p = FindItemNamed(u"Scenario_Editor_NameEdit");
        return p && g_pDlgSys->GetFocus() == p;
    });
    platform::win::PushKeyEvent(VK_END, true);
    platform::win::PushKeyEvent(VK_END, false);
    platform::win::PushTextInputEvent("Edit");
    test_time::WaitUntil([] { return ItemText(u"Scenario_Editor_NameEdit") == u"VaelEdit"; }, 10);
    s.name = ItemText(u"Scenario_Editor_NameEdit");
    if (s.name != u"VaelEdit")
        return;
    const fs::path saved = fs::path(cFileSystem::UserFolder()) / "Scenarios" / "VaelEdit.txt";
    s.bSaved = ClickUntil(ItemMiddle(u"Scenario_Editor_Save"),
                          [&] {
                              return fs::exists(saved) && DialogOpen(u"Gen_Ok_Dlg") &&
                                     !ItemText(u"Gen_Dlg_Ok_Text").empty();
                          });
    s.box = ItemText(u"Gen_Dlg_Ok_Text");
    WaitForFrames(5);
    KeepShot("scenario_edit_validated");
    s.bBoxShot = GrabDesignArea(240, 180, 320, 108, "scenario_edit_validated_area", &s.boxShot);
    s.bBoxClosed = ClickUntil(ItemMiddle(u"Gen_Dlg_Ok_Button"), [] { return !DialogOpen(u"Gen_Ok_Dlg"); });
    s.bMenu = ClickUntil(ItemMiddle(u"Scenario_Editor_Exit"), [] { return DialogOpen(u"Start_Dlg"); });
}

// New Game with "VaelEdit", the siege of Brenmoor and the player in it.
void PlayVaelEdit(PlaySeen& s)
{
    s.bSetup = ClickUntil(kNewGameButton, [] { return ScenarioRow(u"VaelEdit") >= 0; });
    s.bChosen = s.bSetup && ClickRow(u"Player_Setup_CampaignSubListbox", ScenarioRow(u"VaelEdit"), [] {
                    return FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() == ScenarioRow(u"VaelEdit");
                });
    // The editor's map was the kingdom map until now: the game's is known by
    // its scenario and its armies.
    s.bMap = s.bChosen && ClickUntil(kGoButton, [] {
                 return KingdomMapShown() && std::u16string(gScenarioFileName) == u"VaelEdit" && g_pServerArmyList &&
                        g_pServerArmyList->GetArmyCount() > 0;
             });
    if (!s.bMap)
        return;
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* a = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kBesiegingVassal) : nullptr;
    const cRegion* region = RegionNamed(u"Brenmoor");
    const cServerResourceParcel* castle = region ? region->m_pEstateParcel : nullptr;
    s.bArmy = a != nullptr;
    s.armies = g_pServerArmyList ? g_pServerArmyList->GetArmyCount() : -1;
    s.scenario = gScenarioFileName;
    KeepShot("scenario_edit_kingdom");
    s.castleKind = castle ? castle->GetKind() : -2;
    s.bCastle = a && castle && castle->GetKind() == cServerResourceParcel::KIND_CASTLE && g_pResourceBattleSystem;
    if (!s.bCastle)
        return;
    const cCastleLayoutEntry& myKeep = cCastleLayoutList::Get().FindByName(kMyKeep);
    s.bMyKeepAtStart = myKeep.m_pLayout && castle->GetCastleLayout() == myKeep.m_pLayout.get();
    std::array<int32_t, 2> castleTile{-1, -1};
    castle->GetSeedColRow(castleTile[0], castleTile[1]);
    castleTile[0] += 2;
    castleTile[1] += 2;

    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    const bool bInView = BringCloserUntil(map, ArmyTile(map, *a), castleTile, [&] {
        const DesignPoint atA = TileOnScreen(map, ArmyTile(map, *a)), atC = TileOnScreen(map, castleTile);
        return map.IsInView(atA.x, atA.y) && map.IsInView(atC.x, atC.y);
    });
    MovePointer(kPointerAside);
    s.bOrdered = bInView && OrderOnTile(map, *a, castleTile, 3).bOrdered;
    if (!s.bOrdered)
        return;
    cServerResourceBattleData* siege = nullptr;
    cServerBattle* battle = nullptr;
    s.bBattle = test_time::WaitUntil(
        [&] {
            siege = g_pResourceBattleSystem->GetCombatAtParcel(castle->GetId());
            battle = siege ? siege->GetTacticalBattle() : nullptr;
            return battle && GetServerGame().m_iTick >= battle->GetStartTick();
        },
        150, std::chrono::milliseconds(5));
    if (!s.bBattle)
        return;
    const cCastleLayoutEntry* entry = cCastleLayoutList::Get().FindByLayout(siege->GetCastleLayout());
    s.siegeLayout = entry ? entry->GetDisplayName() : u"";
    s.layoutPieces = entry && entry->m_pLayout ? entry->m_pLayout->GetPieceCount() : -1;
    s.castleOwner = battle->m_iCastleOwner;
    s.bEntered = EnterBattleOf(map, *a, *battle);
    if (!s.bEntered)
        return;
    s.components = s.keeps = 0;
    cVector2f keep;
    for (const cServerBattleCastleComponent* c = battle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        if (++s.components; c->m_iComponentKind == cServerBattleCastleComponent::kKeep)
            ++s.keeps, keep = c->GetPosition();
    test_time::WaitUntil([] { return !gpCurrentProgressBar && gGraphics.GetFadeLevel() == 0; }, 30);
    WaitForFrames(10);
    // The castle's pieces on the client, each where its server component stands.
    const cClientResourceBattleInfo* info = g_pClientBattleList ? g_pClientBattleList->m_pCurrentInfo : nullptr;
    s.clientPieces = 0;
    for (int32_t i = 0; info && i < info->m_Statics.Count(); ++i)
        if (const cClientGameObject* o = info->m_Statics.GetAt(i))
            if (const auto* g = dynamic_cast<const cClientCastleComponentGraphic*>(o->m_pGraphic))
            {
                const auto* c = dynamic_cast<const cServerBattleCastleComponent*>(o->m_pServerBattleObject);
                const cModelInstance* main = g->GetModelInstance();
                float at[3] = {0, 0, 0};
                if (main)
                    main->GetPosition(at);
                s.clientPieces += c && main && std::fabs(at[0] - c->m_Position[0]) < 0.5f &&
                                  std::fabs(at[1] - c->m_Position[1]) < 0.5f;
            }
    s.keepAt[0] = keep.x, s.keepAt[1] = keep.y;
    // The view opens on the player's companies; the castle is then looked at.
    KeepShot("scenario_edit_siege_opening");
    if (cBaseMap* combat = gGame.GetCombatMap(); combat && s.keeps == 1)
        combat->CenterViewOn(keep.x, keep.y);
    WaitForFrames(20);
    KeepShot("scenario_edit_siege");
}

class ScenarioEditPlay : public testing::Test
{
protected:
    static inline int32_t s_MyKeepPieces = 0;
    static inline EditSeen s_Edit;
    static inline PlaySeen s_Play;
    static inline GameRun s_Run;
    static inline std::string s_Saved;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_scenario_edit_play");
        const fs::path install = StageForVaelEdit();
        s_MyKeepPieces = SaveMyKeep(install, user);
        if (!s_MyKeepPieces)
            return;
        s_Run = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
            if (!bMenu)
                return false;
            EditVael(s_Edit);
            if (s_Edit.bMenu)
                PlayVaelEdit(s_Play);
            return false;
        }, install);
        std::ifstream in(user / "Scenarios" / "VaelEdit.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        s_Saved = text.str();
    }
};

TEST_F(ScenarioEditPlay, MyKeepIsPutOnBrenmoorAndStandsInTheSiegeOfVaelEdit)
{
    ASSERT_GT(s_MyKeepPieces, 0) << "MyKeep.cas was not saved";
    ASSERT_TRUE(s_Run.bMenu) << s_Run.output;
    const EditSeen& e = s_Edit;
    ASSERT_TRUE(e.bMapEditor) << "Editor did not open the map editor";
    ASSERT_TRUE(e.bScenarioEditor);
    ASSERT_TRUE(e.bLoaded) << "Load did not read Vael";
    EXPECT_TRUE(e.bLookedAt) << "the right click on Brenmoor did not bring its estate into view";
    EXPECT_TRUE(e.bListed) << "castle list: " << U16ToUtf8(e.castleRows);
    EXPECT_TRUE(e.bStarterRemoved) << "the first click keeps the starter castle";
    ASSERT_TRUE(e.bListOpen) << "no castle list for Brenmoor's estate; " << U16ToUtf8(e.castleRows);
    if (e.bListShot)
        gl_screen::ExpectLikeReference(e.list, "scenario_edit_castle_list.bmp");
    ASSERT_TRUE(e.bAttached) << "MyKeep.cas not attached";
    EXPECT_EQ(e.riversAfter, e.riversBefore + 1);
    EXPECT_GT(e.segments, 0) << "the click on the map added no segment";
    ASSERT_EQ(U16ToUtf8(e.name), "VaelEdit");
    ASSERT_TRUE(e.bSaved) << "no VaelEdit.txt, or no validation box";
    EXPECT_EQ(U16ToUtf8(e.box).rfind("Scenario Validation Complete, ", 0), 0u) << U16ToUtf8(e.box);
    if (e.bBoxShot)
        gl_screen::ExpectLikeReference(e.boxShot, "scenario_edit_validated.bmp");
    EXPECT_NE(s_Saved.find("MyKeep.cas"), std::string::npos) << "the saved scenario names no MyKeep.cas";
    ASSERT_TRUE(e.bMenu) << "Exit did not return to the main menu";

    const PlaySeen& p = s_Play;
    ASSERT_TRUE(p.bSetup) << "New Game lists no VaelEdit";
    ASSERT_TRUE(p.bChosen);
    ASSERT_TRUE(p.bMap) << "Go did not bring up the kingdom map of VaelEdit";
    ASSERT_TRUE(p.bArmy) << "no army of vassal " << kBesiegingVassal << " among " << p.armies << " in "
                         << U16ToUtf8(p.scenario);
    ASSERT_TRUE(p.bCastle) << "Brenmoor's estate is of kind " << p.castleKind << ", not a castle";
    EXPECT_TRUE(p.bMyKeepAtStart) << "Brenmoor's castle does not stand in MyKeep";
    ASSERT_TRUE(p.bOrdered) << "the march on Brenmoor was not ordered";
    ASSERT_TRUE(p.bBattle) << "no siege battle opened";
    EXPECT_EQ(U16ToUtf8(p.siegeLayout), "MyKeep");
    EXPECT_EQ(p.castleOwner, kHouseB);
    ASSERT_TRUE(p.bEntered) << "the double click on the army did not enter the siege";
    EXPECT_EQ(p.layoutPieces, s_MyKeepPieces);
    EXPECT_GE(p.components, s_MyKeepPieces) << "every piece of MyKeep stands in the battle";
    EXPECT_EQ(p.keeps, 1);
    EXPECT_GE(p.clientPieces, s_MyKeepPieces) << "the client's pieces of the castle, its keep at " << p.keepAt[0]
                                               << ", " << p.keepAt[1];
}
}  // namespace scenario_edit_play
