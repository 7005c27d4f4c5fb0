// The client game's notifications: what each posts to the local player's
// message log (text, category, value, place), which sounds, questions and
// message boxes it queues, and what it leaves alone for another house. A
// small world of three houses (house 1 the local one), named vassals, a
// castle, an estate and a region, and texts that show their keyword fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../houses/HousesFixture.h"
#include "TokenTexts.h"
#include "client/cClientGame.h"
#include "core/TextUtil.h"
#include "interface/PhraseKeywords.h"
#include "interface/User.h"
#include "interface/cUIMessageSystem.h"
#include "shell/GameInfo.h"
#include "shell/cGameCallbackTable.h"
#include "sound/cSoundManager.h"

namespace
{
// Calls one Notify method of the client game at a time and compares what it left in the global
// queues: posted messages, message boxes, the last sound and the keyword values. The fixture
// builds the world and clears those globals, and most tests feed tables of cases through RunCases.
// House numbers follow the order of the AddHouse calls: Thorne is 0, Harrow 1 and Oakheart 2. The
// local house is therefore not 0, and a zero passed by mistake does not look like it.
constexpr int32_t kLocal = 1, kOther = 2, kThird = 0;
// All three parcels are put into region 4, so a text with {region_id} ends in 4 whichever of them
// it is about.
constexpr int32_t kCastle = 12, kEstate = 13, kOthersParcel = 14, kRegion = 4;
constexpr int32_t kEdric = 301, kBrand = 302, kCole = 303, kPriest = 304;

// Each key's text is the key, then the keyword fields the test reads.
const std::vector<std::pair<std::u16string, std::u16string>> kFields = {
    {u"T_Cant_Place_Vassal_Here", u"{region_id}"},
    {u"T_MessageVassalLeaving", u"{vassal_name}"},
    {u"T_MessageGainedVassal", u"{vassal_name}"},
    {u"T_MessageVassalAvailable", u"{vassal_name}"},
    {u"T_MessageReleaseCapturedVassal", u"{vassal_name}"},
    {u"T_PaidRansom", u"{player_housename} {amount}"},
    {u"T_Message_CantPayRansom", u"{vassal_name}"},
    {u"T_Message_KnightExecuted", u"{player_housename} {vassal_name}"},
    {u"T_MessageUpgradeCastleDone", u"{region_id}"},
    {u"T_MessageCastleUnderAttacked", u"{region_id}"},
    {u"T_MessageOverwhelmingArmyEnterParcel", u"{region_id}"},
    {u"T_Estate_Need_Vassal", u"{region_id}"},
    {u"T_PlayerDefeated", u"{player_housename}"},
    {u"T_AgentType_SaboteurText", u"{region_id}"},
    {u"T_AgentType_AssassinText1", u"{vassal_name}"},
    {u"T_AgentType_AssassinText2", u"{vassal_name}"},
    {u"T_AgentType_FairMaidenText1", u"{vassal_name}"},
    {u"T_AgentType_FairMaidenText2", u"{vassal_name}"},
    {u"T_AgentType_FairMaidenText3", u"{vassal_name}"},
    {u"T_AgentType_ThievesText1", u"{amount}"},
    {u"T_AgentType_ThievesText2", u"{amount} {player_housename}"},
    {u"T_AgentType_CorruptCardinalTextTarget", u"{player_housename}"},
    {u"T_AgentType_CorruptCardinalTextUser1", u"{player_housename}"},
    {u"T_AgentType_CorruptCardinalTextUser2", u"{player_housename}"},
    {u"T_AgentType_DisillusionedPeasantryText", u"{region_id}"},
    {u"T_AgentType_DisillusionedPeasantryTextUser", u"{region_id}"},
    {u"T_Rating_Back_In_Fold_Other", u"{player_housename}"},
    {u"T_Rating_Heretic_Other", u"{player_housename}"},
    {u"T_Rating_Excommunicate_Other", u"{player_housename}"},
    {u"T_Message_WallsBreached_Other", u"{parcel_id} {region_id} {player_housename}"},
    {u"T_Message_CompanySurrender", u"{vassal_name}"},
    {u"T_Message_CompanyRout", u"{vassal_name}"},
    {u"T_Message_CompanyDie", u"{vassal_name}"},
    {u"T_Message_KnightDie", u"{vassal_name}"},
    {u"T_Lieutentant_Die", u"{vassal_name}"},
};
// These texts have no fields, so the posted text is the bare key and shows only which message was
// chosen.
const std::vector<std::u16string> kPlainKeys = {
    u"T_CannotAssignVassal_Razed", u"T_CantDisenfranchise_Enemy", u"T_CannotAssignVassal_EnemyOccupied",
    u"T_Cannot_Replace_Knight", u"T_MessageGainedVassals", u"T_MessageNoMoney2UpgradeCastle",
    u"T_AgentType_AssassinText3", u"T_Rating_Back_In_Fold", u"T_Rating_Heretic", u"T_Rating_Excommunicate",
    u"T_Message_WallsBreached", u"T_Message_GarrisonCompanySurrender", u"T_Message_GarrisonCompanyRout",
    u"T_Message_GarrisonCompanyDie", u"T_Message_EnemySurrender", u"T_Message_EnemyWithdraw"};

// Builds texts whose result names both the key and its values: "T_PaidRansom {player_housename}
// {amount}" is posted as "T_PaidRansom Oakheart 300". A wrong key and a wrong keyword value thus
// both show up in the comparison.
ScopedTokenTexts::Texts NotificationTexts()
{
    ScopedTokenTexts::Texts texts = ScopedTokenTexts::Identity(kPlainKeys);
    for (const auto& [key, fields] : kFields)
        texts.emplace_back(key, key + u" " + fields);
    // Mixes a keyword field with a format place: {rating_type} becomes the rating's name and %s
    // takes the text for risen or fallen, as in "Chivalry has risen".
    texts.emplace_back(u"T_PHRASE_Level_Change", u"{rating_type} has %s");
    texts.emplace_back(u"T_Rating_Increased", u"risen");
    texts.emplace_back(u"T_Rating_Decreased", u"fallen");
    texts.emplace_back(u"T_RatingType_Chivalry", u"Chivalry");
    texts.emplace_back(u"T_RatingType_Christianity", u"Christianity");
    // The first place takes the retainer in service and the second the one wanted, so swapped
    // values would read as a different question.
    texts.emplace_back(u"T_Replace_Retainer", u"Send the %s away for the %s?");
    texts.emplace_back(u"T_Alewife", u"Alewife");
    texts.emplace_back(u"T_Sword_Master", u"Sword Master");
    texts.emplace_back(u"T_Mason", u"Mason");
    return texts;
}

// Holds a client game and a world whose numbers the expected strings rely on. What it changes in
// gGame, gGameInfo and the queues outlives a test, so TearDown has to undo it.
class ClientNotifications : public HousesVassalsTest
{
protected:
    void SetUp() override
    {
        HousesVassalsTest::SetUp();
        // The order matters, as the houses get their numbers 0, 1 and 2 from it.
        AddHouse().SetName(u"Thorne");
        AddHouse().SetName(u"Harrow");
        AddHouse().SetName(u"Oakheart");
        m_iSavedUser = gGame.m_User.m_iPlayerID;
        // Decides which house the notifications treat as the player's own. The old value is kept
        // for TearDown.
        gGame.m_User.m_iPlayerID = kLocal;
        AddVassal(kEdric, VASSAL_KNIGHT, kLocal).SetName(u"Sir Edric");
        AddVassal(kBrand, VASSAL_KNIGHT, kLocal).SetName(u"Sir Brand");
        AddVassal(kCole, VASSAL_KNIGHT, kLocal).SetName(u"Sir Cole");
        AddVassal(kPriest, VASSAL_CLERGY, kLocal).SetName(u"Father Anselm");
        AddParcel(kCastle, cServerResourceParcel::KIND_CASTLE).m_iOwner = kLocal;
        AddParcel(kEstate, cServerResourceParcel::KIND_ESTATE).m_iOwner = kLocal;
        AddParcel(kOthersParcel, cServerResourceParcel::KIND_CASTLE).m_iOwner = kOther;
        for (int32_t id : {kCastle, kEstate, kOthersParcel})
            Parcels().GetParcel(id)->m_iRegionId = kRegion;
        // Gives the castle the seed tile 7, 9. CastlePlace works out the expected position from
        // the same two numbers, so change them together.
        KingdomMap()->GetParcelRegions().Get(kCastle)->m_Seed[0] = 7;
        KingdomMap()->GetParcelRegions().Get(kCastle)->m_Seed[1] = 9;
        cRegion& seat = *Regions().CreateRegion(kRegion);
        // Makes the castle the region's seat. The agent reports that carry only region 4 are
        // expected to show the castle's place.
        seat.m_iEstateParcelId = kCastle;
        // Edric is the one vassal with a parcel. The report of an assassin sent against him is
        // expected at the castle's place.
        GetVassalSystem().FindVassal(kEdric)->m_iAssignedParcel = kCastle;
        // Copied before the flags are overwritten. Setting them all to 1 keeps the results
        // independent of the settings that an earlier test left.
        m_SavedInfo = gGameInfo;
        std::fill(std::begin(gGameInfo.m_MessageFlags), std::end(gGameInfo.m_MessageFlags), uint8_t(1));
        // Comes last, so that nothing the setup itself posted or played is counted in a test.
        Clear();
    }
    void TearDown() override
    {
        Clear();
        gGameInfo = m_SavedInfo;
        gGame.m_User.m_iPlayerID = m_iSavedUser;
        // Clear does not touch the user's pending actions, so a test that left one would hand it
        // on to the next. The -1 values stand for none pending.
        gGame.m_User.SetMercenaryAction(-1, -1, -1);
        gGame.m_User.SetPendingRetainerReplacement(-1, -1, -1, -1);
        HousesVassalsTest::TearDown();
    }
    static cVassalSystem& GetVassalSystem() { return *g_pVassalSystem; }
    // Resets the four places the tests read. Keyword values become -1, so a value the notification
    // did not set shows as -1 in a text instead of one left by an earlier call.
    static void Clear()
    {
        cUIMessageSystem::Get().Clear();
        g_DialogCallQueue.Clear();
        GetSoundManager().m_LastSample.clear();
        std::fill(std::begin(gPhraseKeywordValues), std::end(gPhraseKeywordValues), -1);
    }
    // The pending messages as "text | category value", with " @x,y" for a place.
    static std::vector<std::string> Posted()
    {
        std::vector<std::string> out;
        for (const cUIMessage& m : cUIMessageSystem::Get().GetPending())
        {
            // The number after the category is the message's m_iColour. For example
            // "T_MessageVassalLeaving Sir Brand | -5 2" has category -5 and colour 2.
            std::string line = U16ToUtf8(m.m_Text) + " | " + std::to_string(m.m_iCategory) + " " +
                               std::to_string(m.m_iColour);
            // Only x is compared with the mark for no position. The conversion to int32_t cuts off
            // fractions, and CastlePlace does the same, so the two strings agree for places
            // between whole numbers too.
            if (m.m_fX != cBaseMessageSystem::kNoPosition)
                line += " @" + std::to_string(int32_t(m.m_fX)) + "," + std::to_string(int32_t(m.m_fY));
            out.push_back(line);
        }
        return out;
    }
    // The castle's seed tile on the kingdom map, as the messages give it.
    static std::string CastlePlace()
    {
        float world[3];
        // Asks the map for the position instead of writing numbers down, so the expectation
        // follows the map's tile geometry. The leading " @" matches Posted, which lets the result
        // be added straight to an expected line.
        KingdomMap()->GetTileWorldPosition(7, 9, world);
        return " @" + std::to_string(int32_t(world[0])) + "," + std::to_string(int32_t(world[1]));
    }

    // One row of a table. An empty posted list demands that no message appears, and leaving out
    // the sound demands silence, so neither has to be spelled out.
    struct Case
    {
        const char* what;
        // Takes the client as an argument because the tables are built apart from the fixture's
        // member. RunCases passes m_Client in.
        std::function<void(cClientGame&)> call;
        std::vector<std::string> posted;
        const char* sound = "";  // the last sound file played, "" none
    };
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
        {
            // Each case starts with empty queues, but all of them share one client game and one
            // world. A case that changed the world would therefore affect those after it.
            Clear();
            c.call(m_Client);
            EXPECT_EQ(Posted(), c.posted) << c.what;
            // Only the last file played is kept, so a second sound before it would go unnoticed.
            EXPECT_EQ(U16ToUtf8(GetSoundManager().m_LastSample), c.sound) << c.what;
        }
    }

    // As a member it is made before SetUp and destroyed after TearDown, so the texts are in place
    // whenever a message is built. It is declared before the client and so also outlives it.
    ScopedTokenTexts m_Texts{NotificationTexts()};
    cClientFullGame m_Client;
    GameInfo m_SavedInfo;
    int32_t m_iSavedUser = -1;
};

// Passed together with a count. With a count of 1 only the first entry, Edric, may be named,
// although the array holds three.
const int32_t kThreeVassals[] = {kEdric, kBrand, kCole};
const char* const kAssign = "Audio\\Res - Interface\\RLFXAssign.wav";
const char* const kRansom = "Audio\\Res - Interface\\RLFXRansom.wav";
const char* const kExecute = "Audio\\Res - Interface\\RLFXExecute.wav";
}  // namespace

TEST_F(ClientNotifications, VassalNewsReachesOnlyTheLocalHouse)
{
    // The header line appears for three vassals but not for one. The two knight calls take their
    // houses in different order: the house that gets a reparented knight comes first, while for a
    // knight returning home the house he belongs to comes second. Parcel 600 does not exist and
    // must be passed over quietly.
    RunCases({
        {"gained one vassal", [](cClientGame& c) { c.NotifyGainedVassals(kLocal, kThreeVassals, 1); },
         {"T_MessageGainedVassal Sir Edric | -2 0"}},
        // three gained vassals: the header, then one message naming each
        {"gained three vassals", [](cClientGame& c) { c.NotifyGainedVassals(kLocal, kThreeVassals, 3); },
         {"T_MessageGainedVassals | -2 0", "T_MessageGainedVassal Sir Edric | -2 0",
          "T_MessageGainedVassal Sir Brand | -2 0", "T_MessageGainedVassal Sir Cole | -2 0"}},
        {"another house gained vassals", [](cClientGame& c) { c.NotifyGainedVassals(kOther, kThreeVassals, 3); }, {}},
        {"vassal leaving", [](cClientGame& c) { c.NotifyVassalLeaving(kLocal, kBrand); },
         {"T_MessageVassalLeaving Sir Brand | -5 2"}},
        {"vassal available", [](cClientGame& c) { c.NotifyVassalAvailable(kLocal, kCole); },
         {"T_MessageVassalAvailable Sir Cole | -2 0"}},
        {"captured vassal released", [](cClientGame& c) { c.NotifyReleaseCapturedVassal(kLocal, kEdric); },
         {"T_MessageReleaseCapturedVassal Sir Edric | -2 0"}},
        {"another's vassal released", [](cClientGame& c) { c.NotifyReleaseCapturedVassal(kOther, kEdric); }, {}},
        // a knight reparented from another house is available; from the local one he was already
        {"knight reparented", [](cClientGame& c) { c.NotifyKnightReparented(kLocal, kOther, kBrand); },
         {"T_MessageVassalAvailable Sir Brand | -2 0"}},
        {"knight reparented within the house", [](cClientGame& c) { c.NotifyKnightReparented(kLocal, kLocal, kBrand); },
         {}},
        {"knight returned home", [](cClientGame& c) { c.NotifyKnightReturnedHome(kOther, kLocal, kCole); },
         {"T_MessageVassalAvailable Sir Cole | -2 0"}},
        {"another's knight returned home", [](cClientGame& c) { c.NotifyKnightReturnedHome(kLocal, kOther, kCole); },
         {}},
        {"estate without a vassal", [](cClientGame& c) { c.NotifyEstateNeedsVassal(kEstate); },
         {"T_Estate_Need_Vassal 4 | -2 0"}},
        {"another house's estate", [](cClientGame& c) { c.NotifyEstateNeedsVassal(kOthersParcel); }, {}},
        {"no such parcel", [](cClientGame& c) { c.NotifyEstateNeedsVassal(600); }, {}},
    });
    // An estate that has its vassal wants none.
    Parcels().GetParcel(kEstate)->GetParcelData().m_iVassalID = kBrand;
    // Run as a second table because the one above needs the estate without a vassal, and the
    // lambdas all work on the same parcel.
    RunCases({{"estate with its vassal", [](cClientGame& c) { c.NotifyEstateNeedsVassal(kEstate); }, {}}});
}

TEST_F(ClientNotifications, AVassalAssignmentSaysWhyItWasRefusedOrSoundsItsSuccess)
{
    // The fourth argument is the result: 0 plays the assign sound, 1 to 5 each post a reason, and
    // 6 is not known and does nothing. The last argument marks a removal. It silences a success
    // and picks another text for result 3, an enemy-occupied parcel. The refusals expect no sound.
    RunCases({
        {"assigned", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 0, false); }, {}, kAssign},
        // the assign sound plays even without the vassal; a removal is silent
        {"assigned, vassal unknown", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, 999, 0, false); }, {},
         kAssign},
        {"removed", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kPriest, 0, true); }, {}},
        {"not here", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 1, false); },
         {"T_Cant_Place_Vassal_Here 4 | -2 2"}},
        {"razed", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 2, false); },
         {"T_CannotAssignVassal_Razed | -2 2"}},
        {"enemy occupied", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 3, false); },
         {"T_CannotAssignVassal_EnemyOccupied | -2 2"}},
        {"enemy occupied, removal", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 3, true); },
         {"T_CantDisenfranchise_Enemy | -2 2"}},
        {"knight not replaced", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 4, false); },
         {"T_Cannot_Replace_Knight | -2 2"}},
        {"vassal leaving", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kCole, 5, false); },
         {"T_MessageVassalLeaving Sir Cole | -5 2"}},
        {"unknown code", [](cClientGame& c) { c.NotifyVassalAction(kLocal, kCastle, kEdric, 6, false); }, {}},
        {"another house", [](cClientGame& c) { c.NotifyVassalAction(kOther, kCastle, kEdric, 1, false); }, {}},
    });
}

TEST_F(ClientNotifications, RansomExecutionAndCastleNews)
{
    // The first house of a ransom is the payer and the text names the other, so the local payer
    // reads "Oakheart 300". A payment to oneself keeps the sound but posts nothing. For an
    // execution the message goes to the second house, whose knight it was, and names the first. An
    // attack on the local estate is not reported, as it is no castle. Parcel 500 does not exist.
    RunCases({
        // the ransom sound plays on every machine, the message only for the payer
        {"paid ransom", [](cClientGame& c) { c.NotifyPaidRansom(kLocal, kOther, 300, nullptr, 0); },
         {"T_PaidRansom Oakheart 300 | -9 0"}, kRansom},
        {"another paid ransom", [](cClientGame& c) { c.NotifyPaidRansom(kOther, kLocal, 300, nullptr, 0); }, {},
         kRansom},
        {"paid itself", [](cClientGame& c) { c.NotifyPaidRansom(kLocal, kLocal, 300, nullptr, 0); }, {}, kRansom},
        {"can't pay", [](cClientGame& c) { c.NotifyCantPayRansom(kLocal, kBrand); },
         {"T_Message_CantPayRansom Sir Brand | -9 0"}},
        {"knight executed", [](cClientGame& c) { c.NotifyKnightExecuted(kOther, kLocal, kEdric); },
         {"T_Message_KnightExecuted Oakheart Sir Edric | -9 0"}, kExecute},
        {"another's knight executed", [](cClientGame& c) { c.NotifyKnightExecuted(kLocal, kOther, kEdric); }, {},
         kExecute},
        {"no money", [](cClientGame& c) { c.NotifyNoMoneyToUpgradeCastle(kLocal, kCastle); },
         {"T_MessageNoMoney2UpgradeCastle | -2 2"}},
        {"upgrade done", [](cClientGame& c) { c.NotifyUpgradeCastleDone(kLocal, kCastle); },
         {"T_MessageUpgradeCastleDone 4 | -2 2" + CastlePlace()}},
        {"another's upgrade", [](cClientGame& c) { c.NotifyUpgradeCastleDone(kOther, kOthersParcel); }, {}},
        {"castle attacked", [](cClientGame& c) { c.NotifyCastleUnderAttack(kLocal, kCastle); },
         {"T_MessageCastleUnderAttacked 4 | -2 0"}},
        {"estate attacked", [](cClientGame& c) { c.NotifyCastleUnderAttack(kLocal, kEstate); }, {}},
        {"another's castle attacked", [](cClientGame& c) { c.NotifyCastleUnderAttack(kOther, kOthersParcel); }, {}},
        {"overwhelming army", [](cClientGame& c) { c.NotifyOverwhelmingArmy(5, kCastle, kLocal); },
         {"T_MessageOverwhelmingArmyEnterParcel 4 | -2 0"}},
        {"overwhelming army, no parcel", [](cClientGame& c) { c.NotifyOverwhelmingArmy(5, 500, kLocal); }, {}},
    });
}

TEST_F(ClientNotifications, AnAgentsReportGoesToItsOwnerOrItsTarget)
{
    // Returns a ready call for the table. The inner lambda copies the five numbers, because they
    // are gone by the time RunCases calls it.
    const auto report = [](int32_t owner, int32_t kind, int32_t agent, int32_t target, int32_t value) {
        return [=](cClientGame& c) { c.NotifyAgentReport(owner, kind, agent, target, value); };
    };
    // Worked out once, as the castle's seed does not change during the table.
    const std::string place = CastlePlace();
    // What the last value means depends on the agent: a region for 1 and 9, a vassal for 2 and 3,
    // an amount for 7, and for 8 whether it succeeded. A target of -1 means there was none, which
    // has its own texts for agents 2 and 3. Where owner and target are both local, agent 1 gives
    // the target's text, 7 the owner's and 3 nothing.
    RunCases({
        {"saboteur, target", report(kOther, 6, 1, kLocal, kRegion), {"T_AgentType_SaboteurText 4 | -2 2" + place}},
        {"saboteur, owner", report(kLocal, 6, 1, kOther, kRegion), {}},
        {"assassin, target", report(kOther, 6, 2, kLocal, kEdric), {"T_AgentType_AssassinText1 Sir Edric | -2 2" + place}},
        {"assassin, owner", report(kLocal, 6, 2, kOther, kBrand), {"T_AgentType_AssassinText2 Sir Brand | -2 2"}},
        {"assassin, owner, no target", report(kLocal, 6, 2, -1, kBrand), {"T_AgentType_AssassinText3 | -2 2"}},
        {"fair maiden, target", report(kOther, 6, 3, kLocal, kCole), {"T_AgentType_FairMaidenText1 Sir Cole | -2 2"}},
        {"fair maiden, owner", report(kLocal, 6, 3, kOther, kCole), {"T_AgentType_FairMaidenText2 Sir Cole | -2 2"}},
        {"fair maiden, no target", report(kLocal, 6, 3, -1, kCole), {"T_AgentType_FairMaidenText3 Sir Cole | -2 2"}},
        {"thieves, target", report(kOther, 6, 7, kLocal, 250), {"T_AgentType_ThievesText1 250 | -2 2"}},
        {"thieves, owner", report(kLocal, 6, 7, kOther, 250), {"T_AgentType_ThievesText2 250 Oakheart | -2 2"}},
        {"cardinal, target", report(kOther, 6, 8, kLocal, 1), {"T_AgentType_CorruptCardinalTextTarget Oakheart | -2 2"}},
        {"cardinal, owner, done", report(kLocal, 6, 8, kOther, 1), {"T_AgentType_CorruptCardinalTextUser1 Oakheart | -2 2"}},
        {"cardinal, owner, failed", report(kLocal, 6, 8, kOther, 0),
         {"T_AgentType_CorruptCardinalTextUser2 Oakheart | -2 2"}},
        {"peasantry, target", report(kOther, 6, 9, kLocal, kRegion),
         {"T_AgentType_DisillusionedPeasantryText 4 | -2 2" + place}},
        {"peasantry, owner", report(kLocal, 6, 9, kOther, kRegion),
         {"T_AgentType_DisillusionedPeasantryTextUser 4 | -2 2" + place}},
        // against itself: the target's text, the owner's, or nothing
        {"saboteur, itself", report(kLocal, 6, 1, kLocal, kRegion), {"T_AgentType_SaboteurText 4 | -2 2" + place}},
        {"thieves, itself", report(kLocal, 6, 7, kLocal, 250), {"T_AgentType_ThievesText2 250 Harrow | -2 2"}},
        {"fair maiden, itself", report(kLocal, 6, 3, kLocal, kCole), {}},
        {"another report kind", report(kOther, 5, 1, kLocal, kRegion), {}},
        {"other houses only", report(kOther, 6, 7, kThird, 250), {}},
        {"unknown agent", report(kOther, 6, 4, kLocal, 250), {}},
    });
}

TEST_F(ClientNotifications, RatingChangesAndTheChurchsJudgement)
{
    // The arguments are house, rating type, change and the church's verdict, with type 0 for
    // chivalry and 1 for Christianity.
    const auto rating = [](int32_t player, int32_t type, int32_t change, int32_t church) {
        return [=](cClientGame& c) { c.NotifyRatingChanged(player, type, change, church); };
    };
    // Only a change above 0 counts as risen. Verdict 1 is heretic, 2 excommunicated and 3 back in
    // the fold. The rating message comes before the verdict. For the local house verdict 3 is
    // posted only when the rating rose, while for another house it is posted even with a change of
    // 0, and that house's rating message is left out.
    RunCases({
        {"chivalry risen", rating(kLocal, 0, 2, 0), {"Chivalry has risen | -4 1"}},
        {"chivalry fallen", rating(kLocal, 0, -1, 0), {"Chivalry has fallen | -4 1"}},
        {"no change counts as fallen", rating(kLocal, 0, 0, 0), {"Chivalry has fallen | -4 1"}},
        {"another's chivalry", rating(kOther, 0, 2, 0), {}},
        {"back in the fold", rating(kLocal, 1, 1, 3), {"Christianity has risen | -4 1", "T_Rating_Back_In_Fold | -6 1"}},
        {"heretic", rating(kLocal, 1, -1, 1), {"Christianity has fallen | -4 1", "T_Rating_Heretic | -6 1"}},
        {"excommunicated", rating(kLocal, 1, -1, 2), {"Christianity has fallen | -4 1", "T_Rating_Excommunicate | -6 1"}},
        {"christianity fallen, in the fold", rating(kLocal, 1, -1, 3), {"Christianity has fallen | -4 1"}},
        // the church's judgement of another house is news for everybody
        {"another back in the fold", rating(kOther, 1, 0, 3), {"T_Rating_Back_In_Fold_Other Oakheart | -6 1"}},
        {"another heretic", rating(kOther, 1, -2, 1), {"T_Rating_Heretic_Other Oakheart | -6 1"}},
        {"another excommunicated", rating(kOther, 1, -2, 2), {"T_Rating_Excommunicate_Other Oakheart | -6 1"}},
    });
}

TEST_F(ClientNotifications, BattleNewsOfCompaniesAndWalls)
{
    // Passed as the first argument and expected back as the category, which is the -3 in the lines
    // below.
    constexpr int32_t kBattleNews = -3;
    // A vassal of -1 stands for a garrison and selects the text without a name. The last two
    // numbers are the place, so 60 and 90 come back as "@60,90". In the breached walls text the
    // parcel and region read -1 because that call sets neither, and Clear had put them to -1.
    RunCases({
        {"company surrenders", [](cClientGame& c) { c.NotifyCompanySurrender(kBattleNews, kEdric, 3, 60, 90); },
         {"T_Message_CompanySurrender Sir Edric | -3 0 @60,90"}},
        {"garrison company surrenders", [](cClientGame& c) { c.NotifyCompanySurrender(kBattleNews, -1, 3, 60, 90); },
         {"T_Message_GarrisonCompanySurrender | -3 0 @60,90"}},
        {"company routs", [](cClientGame& c) { c.NotifyCompanyRout(kBattleNews, kBrand, 3, 6, 9); },
         {"T_Message_CompanyRout Sir Brand | -3 0 @6,9"}},
        {"garrison company routs", [](cClientGame& c) { c.NotifyCompanyRout(kBattleNews, -1, 3, 6, 9); },
         {"T_Message_GarrisonCompanyRout | -3 0 @6,9"}},
        {"company dies", [](cClientGame& c) { c.NotifyCompanyDied(kBattleNews, kCole, 3, 6, 9); },
         {"T_Message_CompanyDie Sir Cole | -3 0 @6,9"}},
        {"garrison company dies", [](cClientGame& c) { c.NotifyCompanyDied(kBattleNews, -1, 3, 6, 9); },
         {"T_Message_GarrisonCompanyDie | -3 0 @6,9"}},
        {"knight dies", [](cClientGame& c) { c.NotifyKnightDied(kBattleNews, kEdric, 3, true, 6, 9); },
         {"T_Message_KnightDie Sir Edric | -3 0 @6,9"}},
        {"lieutenant dies", [](cClientGame& c) { c.NotifyKnightDied(kBattleNews, kEdric, 3, false, 6, 9); },
         {"T_Lieutentant_Die Sir Edric | -3 0 @6,9"}},
        // a garrison's captain is named by a unit type of the table only
        {"garrison captain of no known type", [](cClientGame& c) { c.NotifyKnightDied(kBattleNews, -1, 999, true, 6, 9); },
         {}},
        {"enemy surrenders", [](cClientGame& c) { c.NotifyEnemyWithdraw(kBattleNews, true); },
         {"T_Message_EnemySurrender | -3 0"}},
        {"enemy withdraws", [](cClientGame& c) { c.NotifyEnemyWithdraw(kBattleNews, false); },
         {"T_Message_EnemyWithdraw | -3 0"}},
        // walls of a combat that is no tactical battle: the siege message
        {"walls breached elsewhere", [](cClientGame& c) { c.NotifyWallsBreached(40, kLocal, 7, kOther); },
         {"T_Message_WallsBreached_Other -1 -1 Oakheart | -7 0"}},
    });
    // The keyword of the unit type is set for the message.
    m_Client.NotifyCompanyRout(kBattleNews, kBrand, 3, 6, 9);
    // Keyword 34 holds the unit type, the 3 passed to NotifyCompanyRout. The call is made outside
    // RunCases and read directly, with no Clear in between.
    EXPECT_EQ(GetKeywordValue(34), 3);
}

TEST_F(ClientNotifications, DefeatsQueueTheirMessageBoxOrTellTheOthers)
{
    // The second argument says whether it is a network game. For another house's defeat it makes
    // no difference: both give the same message.
    RunCases({{"another house defeated", [](cClientGame& c) { c.NotifyPlayerDefeated(kOther, 1, 0); },
               {"T_PlayerDefeated Oakheart | -2 0"}},
              {"another house defeated, single player", [](cClientGame& c) { c.NotifyPlayerDefeated(kOther, 0, 0); },
               {"T_PlayerDefeated Oakheart | -2 0"}}});
    // The local house defeated in a network game on the host (the single-player
    // message system answers that it is the server).
    Clear();
    // The local house gets a message box in place of a log entry, which is why the posted list has
    // to stay empty.
    m_Client.NotifyPlayerDefeated(kLocal, 1, 0);
    // Asserted, because the next lines read entry 0 and an empty queue has none.
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_OK_DIALOG);
    // NotificationTexts has no entry for this key, so the bare key is what the argument holds.
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_Args[0].m_Text, u"T_HostDefeated");
    EXPECT_TRUE(Posted().empty());

    // The last human house is asked whether it claims victory; another is not.
    Clear();
    // The other house is tried first, while the queue is still empty, so a question wrongly asked
    // for it would show at once.
    m_Client.NotifyGameCallback53(kOther);
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    m_Client.NotifyGameCallback53(kLocal);
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    // The question is queued as a call to event 53 without arguments, so its text is not part of
    // the record.
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, 53);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iArgCount, 0);
}

// The arguments are the house, the kind, the wanted retainer, the vassal, the retainer in service
// and the target. A 0 for the one in service means none, and this decides between acting at once
// and asking.
TEST_F(ClientNotifications, ARetainerReplacementAsksFirstWhenOneIsInService)
{
    User& user = gGame.m_User;
    // Another house's, nothing.
    m_Client.NotifyReplaceRetainer(kOther, 7, 2, kCole, 3, 40);
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    // Checks the user's state besides the queue, since an action set without a question would
    // leave the queue empty too.
    EXPECT_FALSE(user.HasPendingMercenaryAction());

    // No retainer in service: the action is set at once.
    m_Client.NotifyReplaceRetainer(kLocal, 7, 2, kCole, 0, 40);
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    // With nobody to send away the values go straight into the mercenary action: kind 7, sub type
    // 2 and vassal Cole.
    EXPECT_EQ(user.m_iMercenaryKind, 7);
    EXPECT_EQ(user.m_iMercenarySubType, 2);
    EXPECT_EQ(user.m_iMercenaryVassalID, kCole);
    // Takes the action back, or the check below that none is pending after the question would
    // fail.
    user.SetMercenaryAction(-1, -1, -1);

    // A sword master in service and an alewife wanted (kind 1, named as kind
    // 2): the replacement waits and the question goes first in the queue.
    QueueMessageBoxCall(u"T_Earlier", true, false, nullptr, false);
    // Puts a keyword value in force before the question is queued. The last check of the test then
    // shows that it was not stored along with the question.
    SetKeywordValue(5, 77);
    m_Client.NotifyReplaceRetainer(kLocal, 7, 1, kCole, 3, 40);
    // While the question is open, the request is kept in the separate retainer fields and not as a
    // mercenary action, so nothing happens before the answer.
    EXPECT_FALSE(user.HasPendingMercenaryAction());
    EXPECT_EQ(user.m_iRetainerKind, 7);
    EXPECT_EQ(user.m_iRetainerSubType, 1);
    EXPECT_EQ(user.m_iRetainerVassalID, kCole);
    EXPECT_EQ(user.m_iRetainerTarget, 40);
    // Two entries: the earlier message box and the question. Entry 0 is the question, so it was
    // put in front and not added at the end.
    ASSERT_EQ(g_DialogCallQueue.Count(), 2u);
    const DialogCallRecord& question = *g_DialogCallQueue.At(0);
    EXPECT_EQ(question.m_iEvent, 62);
    ASSERT_EQ(question.m_iArgCount, 1);
    EXPECT_EQ(question.m_Args[0].m_uType, kDialogArgText);
    // The retainer in service is named by its own number, 3 for the sword master, but the wanted
    // one by its number plus 1, so 1 gives name 2, the alewife.
    EXPECT_EQ(question.m_Args[0].m_Text, u"Send the Sword Master away for the Alewife?");
    // Queued without a block of values, it runs with the values in force then.
    EXPECT_FALSE(question.m_bHasKeywords);
}

TEST_F(ClientNotifications, ATextUsedAsAFormatTakesExactlyTheValuesItIsGiven)
{
    // Hides the fixture's Case inside this test, as a row here needs only a format and the
    // resulting question.
    struct Case
    {
        const char16_t* format;
        const char* question;
    };
    // A text of the file that asks for more values, or for a number or a
    // pointer, is not applied: it stands as it is.
    const Case cases[] = {
        {u"Send the %s away for the %s?", "Send the Sword Master away for the Mason?"},
        {u"100%% sure: %ls for %ws", "100% sure: Sword Master for Mason"},
        {u"Only the %s?", "Only the %s?"},
        {u"The %s, the %s and the %s?", "The %s, the %s and the %s?"},
        {u"The %s for %d crowns and %s?", "The %s for %d crowns and %s?"},
        {u"%n%s%s", "%n%s%s"},
        {u"Ends in %", "Ends in %"},
    };
    for (const Case& c : cases)
    {
        // Lives for one pass of the loop, so every format is tried with just these three texts and
        // the next pass can set its own.
        const ScopedTokenTexts texts({{u"T_Replace_Retainer", c.format},
                                      {u"T_Sword_Master", u"Sword Master"},
                                      {u"T_Mason", u"Mason"}});
        // Without this the question of the pass before would still be queued, and the count of 1
        // would fail.
        g_DialogCallQueue.Clear();
        // Wanted retainer 5 is named by number 6, the mason, and 3 in service is the sword master.
        // That order gives "Send the Sword Master away for the Mason?".
        m_Client.NotifyReplaceRetainer(kLocal, 7, 5, kCole, 3, 40);
        ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
        // The format is printed on failure, because all rows share the same call.
        EXPECT_EQ(U16ToUtf8(g_DialogCallQueue.At(0)->m_Args[0].m_Text), c.question) << U16ToUtf8(c.format);
    }
    // A retainer kind outside the names is an empty name.
    const ScopedTokenTexts texts({{u"T_Replace_Retainer", u"[%s] [%s]"}, {u"T_Mason", u"Mason"}});
    g_DialogCallQueue.Clear();
    // Wanted number 40 looks for name 41, which does not exist, and must give an empty text
    // instead of reading past the names. The brackets make the empty name visible. The one in
    // service is 6, the mason.
    m_Client.NotifyReplaceRetainer(kLocal, 7, 40, kCole, 6, 40);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_Args[0].m_Text, u"[Mason] []");
}

TEST_F(ClientNotifications, ABattleEndRecordsTheOutcomeForTheLocalHouse)
{
    struct Case
    {
        const char* what;
        int32_t winner, multiplayer;
        int32_t state;
    };
    // A victory of another house ends the game for the local one only in a network game. In single
    // player the state stays as it was.
    const Case cases[] = {
        {"won, single player", kLocal, 0, GAME_WON},
        {"another won, single player", kOther, 0, GAME_CONTINUE},
        {"won, network game", kLocal, 1, GAME_WON},
        {"another won, network game", kOther, 1, GAME_LOSE},
    };
    for (const Case& c : cases)
    {
        // The state is global and keeps the last outcome. Without the reset, GAME_WON from the
        // first case would still stand in the second, which expects GAME_CONTINUE.
        gGame.m_iGameOverState = GAME_CONTINUE;
        m_Client.NotifyBattleEnd(c.winner, c.multiplayer, 0);
        EXPECT_EQ(gGame.m_iGameOverState, c.state) << c.what;
    }
    // Leaves the game running for the tests that follow, as TearDown does not reset this state.
    gGame.m_iGameOverState = GAME_CONTINUE;
}

TEST_F(ClientNotifications, AKingdomChangesHandsBetweenItsOwnersLists)
{
    cKingdom& kingdom = *Kingdoms().GetKingdom(2);
    // The kingdom is defined by hand and given to house 0. Its owner field and the owner's list
    // are separate records, so the test fills both before the change.
    kingdom.m_uFlags |= cKingdom::FLAG_DEFINED;
    kingdom.m_iOwner = kThird;
    cPlayer& former = *gGame.GetPlayer(kThird);
    // The lost kingdom is put first of three, so that the order afterwards shows how it was taken
    // out.
    former.AddKingdomID(2);
    former.AddKingdomID(5);
    former.AddKingdomID(7);

    // The former owner's last kingdom moves into the place of the one it lost.
    m_Client.NotifyKingdomOwner(2, kOther, kThird);
    EXPECT_EQ(kingdom.m_iOwner, kOther);
    // The list 2, 5, 7 loses its first entry: 7 moves into that place and the list gets shorter,
    // which gives 7, 5. The order of a house's kingdoms is therefore not kept.
    EXPECT_EQ(former.GetOwnedKingdoms(), (std::vector<int32_t>{7, 5}));
    EXPECT_EQ(gGame.GetPlayer(kOther)->GetOwnedKingdoms(), std::vector<int32_t>{2});
    // The same owner again changes no list; an unknown kingdom nothing.
    m_Client.NotifyKingdomOwner(2, kOther, kThird);
    // Still a single entry, so repeating the notification does not add kingdom 2 a second time.
    EXPECT_EQ(gGame.GetPlayer(kOther)->GetOwnedKingdoms(), std::vector<int32_t>{2});
    // Number 99 is no kingdom. The local house is named as its new owner, so an entry made without
    // looking the kingdom up would appear in its list.
    m_Client.NotifyKingdomOwner(99, kLocal, kOther);
    EXPECT_EQ(gGame.GetPlayer(kLocal)->GetOwnedKingdoms(), std::vector<int32_t>{});
}

// The call takes two pairs of house and parcel, and only the second pair decides. If its house is
// the local one and its parcel exists, keyword 5 is set to that parcel's region.
TEST_F(ClientNotifications, TheMercenaryButtonSetsTheRegionOfTheLocalHousesParcelOnly)
{
    m_Client.NotifyMercenaryButton(kOther, kOthersParcel, kLocal, kCastle);
    // The castle lies in region 4, so keyword 5 becomes 4. The value is only prepared, and no
    // message is posted with it.
    EXPECT_EQ(GetKeywordValue(5), kRegion);
    EXPECT_TRUE(Posted().empty());
    // Puts keyword 5 back to -1, so that the 4 from the first call cannot pass for a result of the
    // next two.
    Clear();
    // Here the local house is in the first pair only, which does not count. In the call after it
    // the local house is in the second pair, but parcel 500 does not exist.
    m_Client.NotifyMercenaryButton(kLocal, kCastle, kOther, kOthersParcel);
    m_Client.NotifyMercenaryButton(kOther, kOthersParcel, kLocal, 500);
    // Checked once for both calls, so either of them setting a region would show here.
    EXPECT_EQ(GetKeywordValue(5), -1);
}
