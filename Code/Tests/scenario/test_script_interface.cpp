// The script interface's binary order and the operations' least answers.
#include "scenario/ScriptFixture.h"
#include "scenario/VirtualSlot.h"

#include <cstring>

#include "houses/cRegion.h"
#include "interface/User.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/util_Game.h"
#include "TokenTexts.h"

using namespace scripttest;

namespace
{
// The position of a virtual operation in the class's table.
template <class M>
int32_t SlotOf(M pOperation)
{
    // Deducing M from the argument lets operations of any signature share this helper, so their
    // positions can stand in one int32_t column.
    return VirtualSlotOf(pOperation);
}
}  // namespace

// A library built against the interface calls an operation by its position in the table.
// Inserting, removing or moving a virtual shifts those after it, and an already built library
// would then call the wrong one.
TEST(ScriptInterfaceOrder, OperationsSitAtTheirNumbers)
{
    // The rows are samples spread over the table. An operation inserted between two of them shows
    // as a mismatch at the rows below it, which narrows down where the order changed.
    const struct
    {
        int32_t iSlot;
        // Positions count from zero: Save is 0, so the contract's last operation sits at the count
        // minus one and RegisterScriptBuilder at the count itself.
        int32_t iExpected;
    } cases[] = {
        {SlotOf(&cScriptInterface::Save), 0},
        {SlotOf(&cScriptInterface::IsScriptGoalFailed), 5},
        {SlotOf(&cScriptInterface::IsTroopMovementDisabled), 9},
        {SlotOf(&cScriptInterface::SetRightDragFlag), 23},
        {SlotOf(&cScriptInterface::OnMapClick), 32},
        {SlotOf(&cScriptInterface::Reset), 33},
        {SlotOf(&cScriptInterface::SaveInt), 53},
        {SlotOf(&cScriptInterface::Nop), 57},
        {SlotOf(&cScriptInterface::GetParcelVassalID), 58},
        {SlotOf(&cScriptInterface::Wait), 94},
        {SlotOf(&cScriptInterface::CenterCameraOnCombat), 110},
        {SlotOf(&cScriptInterface::IsWithinRadius), 157},
        {SlotOf(&cScriptInterface::ClearTileMarkers), kScriptInterfaceOperationCount - 1},
        {SlotOf(&cScriptInterface::RegisterScriptBuilder), kScriptInterfaceOperationCount},
        // The implementation adds its own after the contract's.
        {SlotOf(&cScriptImplementation::IsSimulationPaused), 22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.iSlot, c.iExpected);
}

// --- restrictions ----------------------------------------------------------

TEST_F(ScriptTest, EachEnablingOperationStoresItsBlockNegated)
{
    // All eight pairs share these two signatures, so member pointers let one loop check them.
    typedef bool (cScriptImplementation::*Setter)(bool);
    typedef bool (cScriptImplementation::*Query)() const;
    const struct
    {
        const char* pName;
        Setter set;
        Query query;
    } cases[] = {
        {"troop movement", &cScriptImplementation::EnableTroopMovement, &cScriptImplementation::IsTroopMovementDisabled},
        {"mini-map", &cScriptImplementation::EnableMiniMapMovement, &cScriptImplementation::IsMiniMapMovementDisabled},
        {"facing", &cScriptImplementation::EnableFacing, &cScriptImplementation::IsFacingDisabled},
        {"battle view", &cScriptImplementation::EnableBattleView, &cScriptImplementation::IsBattleViewDisabled},
        {"vassal drag", &cScriptImplementation::EnableVassalDrag, &cScriptImplementation::IsVassalDragDisabled},
        {"tab key", &cScriptImplementation::EnableTabKey, &cScriptImplementation::IsTabKeyDisabled},
        {"keyboard", &cScriptImplementation::EnableKeyboard, &cScriptImplementation::IsKeyboardRestricted},
        {"reserved", &cScriptImplementation::SetReservedFlag, &cScriptImplementation::IsReservedFlagSet},
    };
    for (const auto& c : cases)
    {
        // The argument means "enable" but the answer is the stored block: false goes in, true
        // comes out, and the query reads the same true.
        EXPECT_TRUE((m_Interface.*c.set)(false)) << c.pName;
        EXPECT_TRUE((m_Interface.*c.query)()) << c.pName;
        // Enabling again also leaves nothing blocked for the next row. That matters because the
        // rows share one interface and blocking troop movement blocks the mini-map too.
        EXPECT_FALSE((m_Interface.*c.set)(true)) << c.pName;
        EXPECT_FALSE((m_Interface.*c.query)()) << c.pName;
    }
}

TEST_F(ScriptTest, TroopMovementCarriesTheMiniMapBlockButNotTheOtherWayRound)
{
    // The first half shows the one-way link: a mini-map block alone leaves troop movement free.
    m_Interface.EnableMiniMapMovement(false);
    EXPECT_FALSE(m_Interface.IsTroopMovementDisabled());
    m_Interface.EnableTroopMovement(false);
    // Troop movement writes its own value into the mini-map block both ways. Enabling it therefore
    // also lifts the mini-map block that was set separately at the start.
    m_Interface.EnableTroopMovement(true);
    EXPECT_FALSE(m_Interface.IsMiniMapMovementDisabled());
}

TEST_F(ScriptTest, AnExceptionIsAddedOnlyWhenItsArgumentEqualsTheBlock)
{
    // The flag is compared with the current selection block. Here the block is false and the flag
    // true, so they differ and the call takes 7 out of lists that do not hold it.
    m_Interface.SetArmyException(7, true);
    EXPECT_TRUE(m_Interface.m_ArmyListOne.empty()) << "selection allowed: the call removes";
    m_Interface.EnableArmySelection(false);
    m_Interface.SetArmyException(7, true);
    // Adding does not look for an existing entry, so the same id called twice is stored twice, in
    // both lists.
    m_Interface.SetArmyException(7, true);
    EXPECT_EQ(m_Interface.m_ArmyListOne, (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(m_Interface.m_ArmyListZero, (std::vector<int32_t>{7, 7}));
    // Selection is still blocked, so false differs from the block and this is a removal. One call
    // clears both copies of 7.
    m_Interface.SetArmyException(7, false);
    EXPECT_TRUE(m_Interface.m_ArmyListZero.empty()) << "every occurrence goes";

    // Companies have their own block and lists. The operation for list one leaves list zero alone,
    // whereas the army operation fills both.
    m_Interface.EnableCompanySelection(false);
    m_Interface.SetCompanyListOneException(3, true);
    EXPECT_EQ(m_Interface.m_CompanyListOne, (std::vector<int32_t>{3}));
    EXPECT_TRUE(m_Interface.m_CompanyListZero.empty());
    // Army selection is still blocked, so 8 is really added. The emptiness checked below is then
    // the work of the deselection switch and not left over from the removal of 7.
    m_Interface.SetArmyException(8, true);
    m_Interface.EnableArmyDeselection(true);
    EXPECT_TRUE(m_Interface.m_ArmyListOne.empty()) << "a selection switch empties both lists";
}

TEST_F(ScriptTest, ArmySelectionIsBlockedOnlyWhileDisabled)
{
    // Without a block the answer is false before exceptions matter, even for a null army. Once
    // blocked, a null army has no knight that could be excepted, so it stays blocked.
    EXPECT_FALSE(m_Interface.IsArmySelectionBlocked(nullptr, true));
    m_Interface.EnableArmySelection(false);
    EXPECT_TRUE(m_Interface.IsArmySelectionBlocked(nullptr, true)) << "no army, no knight in a list";
}

TEST_F(ScriptTest, ARightDragIsNotRecordedWhileFacingOrMovementIsBlocked)
{
    // Starting from a known false makes the later checks meaningful: a refused true leaves the
    // flag as it was.
    m_Interface.SetRightDragFlag(false);
    EXPECT_FALSE(m_Interface.GetRightDragFlag());
    m_Interface.EnableFacing(false);
    m_Interface.SetRightDragFlag(true);
    EXPECT_FALSE(m_Interface.GetRightDragFlag());
    // Facing is allowed again first, so that the movement block alone accounts for the second
    // refusal.
    m_Interface.EnableFacing(true);
    m_Interface.EnableTroopMovement(false);
    m_Interface.SetRightDragFlag(true);
    EXPECT_FALSE(m_Interface.GetRightDragFlag());
}

// --- markers, narration, the camera ------------------------------------------

TEST_F(ScriptTest, OnlyMapDrawnMarkersAreIterated)
{
    const cTilePos a{1, 2}, b{3, 4}, c{5, 6};
    // The data pointer is handed back as it was given, so small integers serve as tags that show
    // which marker came out.
    m_Interface.ShowTileMarker(&a, true, reinterpret_cast<void*>(11));
    m_Interface.ShowTileMarker(&b, false, nullptr);
    // The answer counts the markers held, including those not drawn on the map: a, b and c make 3.
    // The null tile in the next call adds nothing, so it stays 3.
    EXPECT_EQ(m_Interface.ShowTileMarker(&c, true, reinterpret_cast<void*>(13)), 3);
    EXPECT_EQ(m_Interface.ShowTileMarker(nullptr, true, nullptr), 3) << "no tile, no marker";

    std::vector<std::pair<int32_t, intptr_t>> seen;
    cTilePos at;
    void* pData = nullptr;
    // The interface keeps the iteration's place itself, so each pass has to begin with this call.
    m_Interface.BeginTileMarkerIteration();
    while (m_Interface.GetNextTileMarker(&at, &pData))
        seen.emplace_back(at.x * 10 + at.y, reinterpret_cast<intptr_t>(pData));
    // Each tile is folded into x * 10 + y: a gives 12 and c gives 56. Tile b would give 34 and is
    // left out because it was shown with false.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, intptr_t>>{{12, 11}, {56, 13}}));
    m_Interface.ClearTileMarkers();
    m_Interface.BeginTileMarkerIteration();
    EXPECT_FALSE(m_Interface.GetNextTileMarker(&at, &pData));
}

TEST_F(ScriptTest, NarrationWithoutSoundReleasesItsScriptInTheNextWorldTick)
{
    cIEScript* p = World().CreateScript("Script_Voice");
    m_Interface.PlayNarrationAndWait("voice.wav", 1, p);
    // The call itself puts the wait on the script, even though no sound will play, so the script
    // cannot run on before the next update.
    EXPECT_EQ(p->GetWaitCount(), 1);
    m_Interface.Update(1.0f / 15.0f);
    EXPECT_EQ(p->GetWaitCount(), 0);
    // The pointer is dropped together with the wait; if it stayed, a later update could release
    // the same script a second time.
    EXPECT_EQ(m_Interface.m_pNarrationScript, nullptr);
}

TEST_F(ScriptTest, CameraRequestsNeitherAnimateNorHoldTheirScript)
{
    cIEScript* p = World().CreateScript("Script_Camera");
    const cTilePos tile{4, 4};
    // This test sets no current scene, whereas the lesson tests do and see their camera turn. Each
    // request is given the script it might hold, and holding it here would leave it waiting for an
    // animation that never runs.
    m_Interface.RotateCameraTo(0.5f, 2.0f, false, p);
    m_Interface.PanCameraToTile(&tile, 1.0f, p);
    m_Interface.ZoomCameraTo(10.0f, 1.0f, p);
    m_Interface.TiltCameraTo(0.3f, 1.0f, p);
    EXPECT_EQ(p->GetWaitCount(), 0);
    EXPECT_FALSE(m_Interface.IsCameraYawAnimating() || m_Interface.IsCameraPanAnimating() ||
                 m_Interface.IsCameraZoomAnimating() || m_Interface.IsCameraPitchAnimating());
}

// --- what a library hands in -------------------------------------------------

TEST_F(ScriptTest, IdsThatNameNothingGetTheNeutralAnswer)
{
    // A non-zero start makes it visible that the site query below overwrites the tile with zeros.
    cTilePos out{9, 9};
    EXPECT_EQ(m_Interface.GetParcelVassalID(-1), -1);
    EXPECT_EQ(m_Interface.GetParcelVassalID(500), -1);
    EXPECT_EQ(m_Interface.GetVassalKnightID(-5), -1);
    EXPECT_EQ(m_Interface.GetKnightArmyID(123456), -1);
    EXPECT_FALSE(m_Interface.IsObjectAlive(123456));
    EXPECT_FALSE(m_Interface.IsArmyNear(123456, &out, 100));
    EXPECT_EQ(m_Interface.GetRegionOwnerByName(nullptr), -1);
    EXPECT_EQ(m_Interface.GetParcelAtTile(nullptr), -1);
    // The position queries answer with the pointer they were given, so a null target comes back as
    // null, while a valid target with an unknown parcel comes back zeroed.
    EXPECT_EQ(m_Interface.GetArmyPosition(nullptr, 1), nullptr);
    EXPECT_EQ(m_Interface.GetParcelSitePosition(&out, 600), &out);
    EXPECT_EQ(out.x + out.y, 0);
    EXPECT_FALSE(m_Interface.IsWithinRadius(nullptr, &out, 5));
    EXPECT_EQ(m_Interface.GetCompanyButtonName(1), nullptr);
    EXPECT_STREQ(m_Interface.GetFormationButtonName(1, 2), "");
    EXPECT_EQ(m_Interface.HighlightDialogButton(nullptr), 0);
    EXPECT_EQ(m_Interface.BlinkArmy(123456, true), 0) << "a knight without an army blinks nothing";
}

TEST_F(ScriptTest, ASquaredDistanceOnTheBorderIsWithin)
{
    // For o and p the squared distance is 9 + 16 = 25, within 5 * 5 = 25 but beyond 4 * 4 = 16.
    // For the far tile it is 4e18 + 4e18 = 8e18, which fits a signed 64-bit integer but not a
    // 32-bit one; 65535 squared does not fit a signed 32-bit integer either.
    const cTilePos o{0, 0}, p{3, 4}, far{2000000000, -2000000000};
    EXPECT_TRUE(m_Interface.IsWithinRadius(&o, &p, 5));
    EXPECT_FALSE(m_Interface.IsWithinRadius(&o, &p, 4));
    EXPECT_FALSE(m_Interface.IsWithinRadius(&o, &far, 65535)) << "no overflow";
}

TEST_F(ScriptTest, AllowingAFormationWithoutItsCompanyForgetsEveryEqualPair)
{
    // The list is filled directly because the operation will not add a pair whose company does not
    // exist. The repeated pair is there to show that removal does not stop at the first match.
    m_Interface.m_DisabledFormations = {{1, 2}, {1, 3}, {1, 2}};
    // The answer is the number of pairs left in the list. The refused addition leaves 3; the
    // removal takes both {1, 2} entries and leaves only {1, 3}.
    EXPECT_EQ(m_Interface.SetFormationDisabled(1, 2, true), 3) << "forbidding needs the company";
    EXPECT_EQ(m_Interface.SetFormationDisabled(1, 2, false), 1);
}

TEST_F(ScriptTest, AMapClickCallbackTheLibraryDoesNotExportConsumesNothing)
{
    // The name is accepted here although nothing exports it. The failure shows at the click, which
    // answers false so that the click is not swallowed.
    m_Interface.SetMapClickCallback("NoSuchExport");
    EXPECT_FALSE(m_Interface.OnMapClick(1, 1, true));
    // A null name clears the callback and leaves an empty string behind.
    m_Interface.SetMapClickCallback(nullptr);
    EXPECT_TRUE(m_Interface.m_MapClickCallback.m_Name.empty());
}

// --- armies by knight ----------------------------------------------------------

namespace
{
// Puts real knights into one army held by value, so that queries starting from a knight's id have
// an army to find. Knight and army refer to each other, and both links must be undone before the
// knights are deleted.
class ScriptArmyTest : public ScriptTest
{
protected:
    // Every call adds one more knight to the same m_Army, and the id passed last becomes the
    // army's id.
    cKnight* Join(int32_t iArmyId)
    {
        cKnight* k = GetKnightList().CreateKnight(0, -1);
        m_Knights.push_back(k);
        m_Army.GetArmyData().m_iObjectId = iArmyId;
        m_Army.GetArmyData().AddKnight(k);
        // AddKnight is paired with this link back, so the army lists the knight and the knight
        // points to its army.
        k->GetData().SetArmy(&m_Army.GetArmyData());
        return k;
    }
    void TearDown() override
    {
        // The army lets go of its knights before they are deleted, otherwise it would hold
        // pointers to freed objects.
        m_Army.GetArmyData().ReleaseAllKnights();
        for (cKnight* k : m_Knights)
            GetKnightList().DeleteKnight(k);
        ScriptTest::TearDown();
    }
    cServerResourceArmy m_Army;
    // The global knight list creates and deletes the knights; these pointers only remember which
    // ones to delete.
    std::vector<cKnight*> m_Knights;
};
}  // namespace

TEST_F(ScriptArmyTest, AKnightNamesTheArmyThatHoldsHim)
{
    cKnight* pLeader = Join(41);
    cKnight* pSecond = Join(41);
    m_Army.GetArmyData().m_iTileX = 12;
    m_Army.GetArmyData().m_iTileY = 30;

    EXPECT_EQ(m_Interface.GetKnightArmyID(pSecond->GetID()), 41);
    cTilePos at;
    EXPECT_EQ(m_Interface.GetArmyPosition(&at, pSecond->GetID()), &at);
    // Both coordinates are checked in one number: 12 * 100 + 30 = 1230.
    EXPECT_EQ(at.x * 100 + at.y, 1230);
    // The tile lies 3 and 4 away from (12, 30), a distance of exactly 5, so radius 5 includes it
    // and radius 4 does not.
    const cTilePos near{15, 34};
    EXPECT_TRUE(m_Interface.IsArmyNear(pLeader->GetID(), &near, 5));
    EXPECT_FALSE(m_Interface.IsArmyNear(pLeader->GetID(), &near, 4));
    EXPECT_TRUE(m_Interface.IsObjectAlive(pLeader->GetID()));
    EXPECT_EQ(m_Interface.BlinkArmy(pLeader->GetID(), false), 1);

    // Selection: blocked unless a knight of the army is in the chosen list.
    m_Interface.EnableArmySelection(false);
    // Exceptions are stored by knight id, not by the army's 41, and the second knight is enough to
    // free the whole army.
    m_Interface.SetArmyException(pSecond->GetID(), true);
    // The exception went into both lists. With list zero emptied, the second argument decides:
    // true looks in list one and finds the knight, false looks in list zero and does not.
    m_Interface.m_ArmyListZero.clear();
    EXPECT_FALSE(m_Interface.IsArmySelectionBlocked(&m_Army, true));
    EXPECT_TRUE(m_Interface.IsArmySelectionBlocked(&m_Army, false));
}

// --- the player's interface ------------------------------------------------------

TEST_F(ScriptTest, TheResourceListAndSelectionFollowTheScriptUnlessLocked)
{
    // The global user is moved aside and replaced, so selections made here do not reach other
    // tests.
    User saved = std::move(gGame.m_User);
    gGame.m_User = User();
    // The reference belongs to the temporary user and must not be used after the saved one is
    // moved back.
    cResourceLevelInterface& ui = *gGame.m_User.m_pResourceInterface;
    ui = cResourceLevelInterface();
    const struct
    {
        void (cScriptImplementation::*show)();
        int32_t iType;
    } cases[] = {
        {&cScriptImplementation::SetShowTypeNone, -1}, {&cScriptImplementation::SetShowTypeVassal, 0},
        {&cScriptImplementation::SetShowTypeArmies, 1}, {&cScriptImplementation::SetShowTypeMercs, 2},
        {&cScriptImplementation::SetShowTypeThree, 3},
    };
    for (const auto& c : cases)
    {
        (m_Interface.*c.show)();
        EXPECT_EQ(ui.m_iShowType, c.iType);
    }
    ui.SelectArmy(17);
    EXPECT_EQ(m_Interface.GetSelectedArmyID(), 17);
    // A selected army is also the selected object, so both queries give 17.
    EXPECT_EQ(m_Interface.GetSelectedObjectID(), 17);

    m_Interface.SetResourceInterfaceLocked(true);
    // The loop ended on type 3. The locked interface ignores the request for type 2, so 3 remains.
    m_Interface.SetShowTypeMercs();
    EXPECT_EQ(ui.m_iShowType, 3);
    // Refusal is reported as false and the selection is kept; after unlocking, the same call
    // succeeds and the object id becomes -1.
    EXPECT_FALSE(m_Interface.ClearResourceSelection());
    EXPECT_EQ(m_Interface.GetSelectedArmyID(), 17);
    m_Interface.SetResourceInterfaceLocked(false);
    EXPECT_TRUE(m_Interface.ClearResourceSelection());
    EXPECT_EQ(m_Interface.GetSelectedObjectID(), -1);
    EXPECT_FALSE(m_Interface.SelectParcel(-3)) << "no such parcel";
    // The checks above are EXPECTs, which carry on after a failure, so this restore is still
    // reached. An ASSERT placed before it could skip it.
    gGame.m_User = std::move(saved);
}

TEST_F(ScriptTest, AMessageTextIsPostedWidened)
{
    cUIMessageSystem& messages = cUIMessageSystem::Get();
    // The message queue is shared by the whole program, so it is emptied before and after to keep
    // other tests' messages apart.
    messages.Clear();
    m_Interface.PostUIMessage("Hold the bridge");
    // A null text posts nothing, which is why exactly one message is expected.
    m_Interface.PostUIMessage(nullptr);
    EXPECT_EQ(PendingUIMessages(), std::vector<std::u16string>{u"Hold the bridge"});
    messages.Clear();
}

TEST_F(ScriptTest, ARegionIsFoundByItsExactName)
{
    // The test removes its map at the end by setting null, so it may only run when there was none
    // to lose.
    ASSERT_EQ(gGame.GetKingdomMap(), nullptr);
    auto map = std::make_unique<cKingdomMap>();
    // The plain pointer is taken before the move, since the map list owns the map afterwards.
    cKingdomMap* pMap = map.get();
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    cRegion* pRegion = pMap->GetRegionList().CreateRegion(7);
    ASSERT_NE(pRegion, nullptr);
    pRegion->SetName(u"Eastmarch");
    // Owner and occupier differ so that the two queries cannot be confused: the controller query
    // answers with the occupier.
    pRegion->m_iOwner = 2;
    pRegion->m_iOccupier = 5;
    EXPECT_EQ(m_Interface.GetRegionOwnerByName("Eastmarch"), 2);
    EXPECT_EQ(m_Interface.GetRegionControllerByName("Eastmarch"), 5);
    EXPECT_EQ(m_Interface.GetRegionOwnerByName("eastmarch"), -1) << "case counts";
    // A name of 300 characters must simply find no region.
    EXPECT_EQ(m_Interface.GetRegionOwnerByName(std::string(300, 'E').c_str()), -1);
    gGame.GetMapList().SetMap(KINGDOM, nullptr);
}
