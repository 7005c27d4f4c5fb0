// The client game's presentation of the server's notifications: what the
// local player reads in the message log, hears, is asked or is shown. The
// client objects of armies and ships and the combat steps are reached from
// here too, and the battle scoring screen of a battle-only game.
#include "battle/cServerBattle.h"
#include "client/cClientGame.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/cUnitTypeDatabase.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceArmyData.h"
#include "render/gfx_Scene.h"
#include "render/BaseMouseCursor.h"
#include "client/cClientBattle.h"
#include "battle/cAutoDeploymentManager.h"
#include "battle/cServerBattleGameObject.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/cScoringScreen.h"
#include "interface/User.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cBaseMap.h"
#include "net/cChatDialogSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
// Message categories the player's message options filter.
enum : int32_t
{
    // The fixed categories are negative numbers, while NotifyWallsBreached passes a battle's ID in
    // the same argument, so a new one must not be able to meet an ID.
    CATEGORY_WORLD = -2,
    CATEGORY_RATING = -4,
    CATEGORY_VASSAL = -5,
    CATEGORY_CHURCH = -6,
    CATEGORY_SIEGE = -7,
    CATEGORY_OTHER = -9,
};

// Keyword value slots the notifications fill.
enum : int32_t
{
    // The slots are shared by the notifications: a handler fills the ones its text uses before it
    // posts, and a slot it does not fill is left as it was.
    KEYWORD_AMOUNT = 0,
    KEYWORD_PLAYER = 2,
    KEYWORD_REGION = 5,
    KEYWORD_PARCEL = 7,
    KEYWORD_VASSAL = 15,
    KEYWORD_RATING_TYPE = 17,
    KEYWORD_UNIT_TYPE = 34,
};

constexpr int32_t kRealmSoundVolume = 80;
// The one report code NotifyAgentReport reacts to; it drops a report with another code.
constexpr int32_t kAgentReportDone = 6;
// The value (line style) of an agent's report.
constexpr int32_t kAgentReportValue = 2;
constexpr int32_t kReplaceRetainerQuestion = 62;
constexpr int32_t kLastHumanQuestion = 53;
constexpr int32_t kPhraseChars = 512;

const char16_t* const kAssignSound = u"Audio\\Res - Interface\\RLFXAssign.wav";
const char16_t* const kRansomSound = u"Audio\\Res - Interface\\RLFXRansom.wav";
const char16_t* const kExecuteSound = u"Audio\\Res - Interface\\RLFXExecute.wav";

// The retainer kinds 1..7 by name.
const char16_t* const kRetainerNames[] = {nullptr,       u"T_Merchant",      u"T_Alewife", u"T_Sword_Master",
                                          u"T_Artists",  u"T_Holy_Scholars", u"T_Mason",   u"T_Mediator"};

// The lower bound keeps -1, used here for no house, from matching a local player ID that is itself
// -1.
bool IsLocal(int32_t player) { return player >= 0 && player == gGame.m_User.m_iPlayerID; }

// The tactical battle the battle system shows.
cServerBattle* CurrentTacticalBattle()
{
    // Null without a battle system or a battle on show; callers test the result before they
    // compare battle IDs.
    return g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr;
}

void Post(const char16_t* pKey, int32_t category, int32_t value, const float* pPosition = nullptr)
{
    // The second argument tells a text key (true here) from finished text (false in PostText). A
    // position is two floats, x and y, or null for news tied to no place.
    cUIMessageSystem::Get().PostUIMessage(pKey, true, category, pPosition, nullptr, value, -1);
}

void PostText(const std::u16string& text, int32_t category, int32_t value)
{
    cUIMessageSystem::Get().PostUIMessage(text.c_str(), false, category, nullptr, nullptr, value, -1);
}

cServerResourceParcel* FindParcel(int32_t id)
{
    // The range test runs before the table lookup, so callers may pass -1 or an unchecked ID and
    // get null.
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

// Sets the region keyword to the parcel's region; false without the parcel.
bool SetParcelRegion(int32_t parcel)
{
    const cServerResourceParcel* p = FindParcel(parcel);
    // Without the parcel the region slot keeps what it held. NotifyOverwhelmingArmy alone tests
    // the result and stays silent then; the other callers go on.
    if (p)
        SetKeywordValue(KEYWORD_REGION, p->m_iRegionId);
    return p != nullptr;
}

// The world position (x, y) of the parcel's seed tile on the kingdom map;
// false without the parcel or the map.
bool SeedPosition(int32_t parcel, float out[2])
{
    const cServerResourceParcel* p = FindParcel(parcel);
    const cBaseMap* pMap = gGame.GetKingdomMap();
    if (!p || !pMap)
        return false;
    int32_t x = -1, y = -1;
    p->GetSeedPoint(x, y);
    // The map writes three components, so the buffer must hold three although only x and y are
    // passed on.
    float world[3];
    pMap->GetTileWorldPosition(x, y, world);
    out[0] = world[0], out[1] = world[1];
    return true;
}

// The estate parcel of the region, -1 when none.
int32_t RegionSeat(int32_t region)
{
    const cRegionList* pRegions = gGame.GetRegionList();
    const cRegion* p = pRegions ? pRegions->GetRegion(region) : nullptr;
    // The -1 for a missing list, region or estate can go straight to PostAtParcel, which then
    // posts without a position.
    return p ? p->m_iEstateParcelId : -1;
}

int32_t VassalParcel(int32_t vassal)
{
    const cVassal* p = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassal) : nullptr;
    // An unknown vassal gives -1, which PostAtParcel turns into news without a position.
    return p ? p->m_iAssignedParcel : -1;
}

// Posts the key at the seed tile of the parcel, or without a position when
// the parcel has none.
void PostAtParcel(const char16_t* pKey, int32_t category, int32_t value, int32_t parcel)
{
    // Left unset on purpose: SeedPosition fills it only when it returns true, and only then is its
    // address handed to Post.
    float position[2];
    Post(pKey, category, value, SeedPosition(parcel, position) ? position : nullptr);
}

void PlayRealmSound(const char16_t* pFile) { GetSoundManager().PlayRealmSoundFile(pFile, kRealmSoundVolume); }

// One voice of the voice set for the event. The resource level's voices are
// not played yet: this is where they start.
void PlayVassalVoice(const char* /*pVoiceSet*/, int32_t /*event*/) {}

std::u16string TokenText(const char16_t* pKey)
{
    const char16_t* pText = DlgSys::GetTokenText(pKey);
    // A key without text becomes an empty string, since a string must not be built from a null
    // pointer.
    return pText ? pText : u"";
}

std::u16string PhraseText(const char16_t* pKey)
{
    // Zeroed first, so the buffer reads as an empty string if the lookup writes nothing.
    char16_t buffer[kPhraseChars] = {};
    GetPhraseText(pKey, buffer, kPhraseChars);
    return buffer;
}

// A text of the text table used as a format of texts: each "%s" (also "%ls",
// "%ws") takes the next of the values and "%%" is a per cent sign. A format
// that asks for another conversion, or for more or fewer texts than given,
// is not applied: the text stands as it is, so a text from the file never
// reads a value that was not passed.
std::u16string FormatWithTexts(const std::u16string& format, const std::vector<std::u16string>& values)
{
    // The result grows here and is given up whenever the format does not fit the values. "%s: 5%%"
    // with {"Ale"} gives "Ale: 5%"; "%d" with {"Ale"} comes back as "%d", and so does "%s" when
    // two values are given.
    std::u16string out;
    size_t used = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != u'%')
        {
            out += format[i];
            continue;
        }
        // j looks ahead while i stays on the per cent sign; once a conversion is accepted, i moves
        // to its last character and the loop steps past it.
        size_t j = i + 1;
        if (j < format.size() && format[j] == u'%')
        {
            out += u'%';
            i = j;
            continue;
        }
        // One length letter at most is skipped: in "%ls" j goes from 1 to 2 and finds the "s",
        // while "%lls" fails the next test.
        if (j < format.size() && (format[j] == u'l' || format[j] == u'w'))
            ++j;
        // The length test comes first, so a per cent sign at the very end is refused without
        // reading past the text. It also stops a "%s" that has no value left.
        if (j >= format.size() || format[j] != u's' || used == values.size())
            return format;
        out += values[used++];
        i = j;
    }
    // Values left over mean that the format asked for too few, so the unformatted text is returned
    // rather than a partial one.
    return used == values.size() ? out : format;
}

std::u16string RetainerName(int32_t kind)
{
    // The table has eight entries and entry 0 is null, so 1 to 7 are the kinds looked up; any
    // other gives an empty name.
    return kind >= 1 && kind < int32_t(std::size(kRetainerNames)) ? TokenText(kRetainerNames[kind]) : u"";
}

// The news of a company: a garrison company (no vassal) by its unit type
// alone, another by its knight's vassal too.
void PostCompanyNews(int32_t category, int32_t vassal, int32_t unitType, float x, float y,
                     const char16_t* pGarrisonKey, const char16_t* pCompanyKey)
{
    // The unit type is set in both cases, the vassal slot only for a real vassal; -1 marks a
    // garrison company and also picks the garrison key below.
    SetKeywordValue(KEYWORD_UNIT_TYPE, unitType);
    if (vassal != -1)
        SetKeywordValue(KEYWORD_VASSAL, vassal);
    const float position[2] = {x, y};
    Post(vassal == -1 ? pGarrisonKey : pCompanyKey, category, 0, position);
}

bool IsGrandParcel(int32_t parcel)
{
    const cServerResourceParcel* p = FindParcel(parcel);
    if (!p)
        return false;
    // Estates, castles, cities and cathedrals count as grand; an unknown parcel does not.
    // NotifyVassalAction uses this to choose the voice event.
    const int32_t kind = p->GetKind();
    return kind == cServerResourceParcel::KIND_ESTATE || kind == cServerResourceParcel::KIND_CASTLE ||
           kind == cServerResourceParcel::KIND_CITY || kind == cServerResourceParcel::KIND_CATHEDRAL;
}
}  // namespace

// The negotiation key, the captor and the house whose knights are held.
void cClientGame::NotifyRansomCaptor(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                     int32_t count)
{
    // The IDs and their count go through unchanged. With no user object the offer is dropped.
    if (g_pUser)
        g_pUser->m_pResourceInterface->AddRansomCaptorOffer(negotiation, captor, captive, knights, count);
}
void cClientGame::NotifyRansomCaptive(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                      int32_t count)
{
    if (g_pUser)
        g_pUser->m_pResourceInterface->AddRansomCaptiveOffer(negotiation, captor, captive, knights, count);
}

// The result code steers the answer: 0 is success, 1 to 4 are refusals with a text each, 5 tells
// that the vassal is leaving, and another value is ignored. Houses other than the local one get
// nothing.
void cClientGame::NotifyVassalAction(int32_t player, int32_t parcel, int32_t vassal, int32_t result, bool removal)
{
    if (!IsLocal(player))
        return;
    switch (result)
    {
    case 0:
        if (const cVassal* p = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassal) : nullptr)
        {
            const bool knight = p->m_iType == VASSAL_KNIGHT;
            // Assignments use 10 and 11, removals 12 and 13; the lower of each pair is for a
            // knight on a parcel that is not grand. A knight removed from a castle gives 13, from
            // an ordinary parcel 12.
            const int32_t event = removal ? (knight && !IsGrandParcel(parcel) ? 12 : 13)
                                          : (knight && !IsGrandParcel(parcel) ? 10 : 11);
            // Indexed by the vassal type itself, so the order must follow the type values. A
            // knight takes the name of his troop type instead, and a type outside the range gets
            // no set.
            const char* const kSets[] = {nullptr, "Clergy", "Burgher", "Serf"};
            const char* pSet = knight                                              ? p->GetTroopTypeName()
                               : p->m_iType > VASSAL_KNIGHT && p->m_iType <= VASSAL_SERF ? kSets[p->m_iType]
                                                                                          : nullptr;
            if (pSet)
                PlayVassalVoice(pSet, event);
        }
        // Outside the lookup above, so a successful assignment is heard even when the vassal is
        // not found on this side.
        if (!removal)
            PlayRealmSound(kAssignSound);
        return;
    case 1:
        // The region has to be in its slot before the text that names it is posted.
        SetParcelRegion(parcel);
        Post(u"T_Cant_Place_Vassal_Here", CATEGORY_WORLD, 2);
        return;
    case 2: Post(u"T_CannotAssignVassal_Razed", CATEGORY_WORLD, 2); return;
    case 3:
        Post(removal ? u"T_CantDisenfranchise_Enemy" : u"T_CannotAssignVassal_EnemyOccupied", CATEGORY_WORLD, 2);
        return;
    case 4: Post(u"T_Cannot_Replace_Knight", CATEGORY_WORLD, 2); return;
    case 5:
        SetKeywordValue(KEYWORD_VASSAL, vassal);
        Post(u"T_MessageVassalLeaving", CATEGORY_VASSAL, 2);
        return;
    default: return;
    }
}

void cClientGame::NotifyArmyCreated(int32_t army, int32_t owner, const float position[3])
{
    AddClientArmy(army, owner, position);
}
void cClientGame::NotifyShipCreated(int32_t ship, int32_t owner, int32_t parcel, const float position[3])
{
    CreateClientResourceShip(ship, owner, parcel, position);
}
void cClientGame::NotifyCombatArmy(int32_t combat, int32_t army) { GetServerGame().ProcessMessageCombatArmy(combat, army); }
void cClientGame::NotifyArmyJoinsBattle(int32_t combat, int32_t army)
{
    GetServerGame().ProcessMessageArmyJoinsBattle(combat, army);
}
void cClientGame::NotifyCombatNews(int32_t, int32_t, int32_t) {}

void cClientGame::NotifyKingdomOwner(int32_t kingdom, int32_t owner, int32_t former)
{
    cKingdomList* pKingdoms = gGame.GetKingdomList();
    cKingdom* pKingdom = pKingdoms ? pKingdoms->GetKingdom(kingdom) : nullptr;
    if (!pKingdom)
        return;
    // The ownership lists change only when the owner really differs, so a repeated notification
    // cannot list the kingdom twice for its owner.
    if (pKingdom->m_iOwner != owner)
    {
        // The former owner's last kingdom takes the place of this one.
        if (cPlayer* pFormer = gGame.GetPlayer(former))
            if (auto& ids = pFormer->m_OwnedKingdoms; std::find(ids.begin(), ids.end(), kingdom) != ids.end())
            {
                *std::find(ids.begin(), ids.end(), kingdom) = ids.back();
                // The order of the list is not kept: taking 4 out of {4, 7, 9} leaves {9, 7}. If
                // the kingdom is already last, it is copied onto itself and then dropped.
                ids.pop_back();
            }
        if (cPlayer* pOwner = gGame.GetPlayer(owner))
            pOwner->AddKingdomID(kingdom);
        // Written even when the new owner is no known player; the kingdom is then in no player's
        // list.
        pKingdom->m_iOwner = owner;
    }
    // Runs for an unchanged owner too, so a repeated notification still repaints the parcels.
    pKingdom->PaintParcelColors();
}

void cClientGame::NotifyBattleEnd(int32_t winner, int32_t multiplayer, int32_t)
{
    if (IsDialogOpen(u"Gen_Ok_Dlg"))
        CloseGameDialog(u"Gen_Ok_Dlg");
    const int32_t local = gGame.m_User.m_iPlayerID;
    // OnBattleOver gets the winner first and the loser second, with -1 for the side not named. In
    // multiplayer any winner but the local player counts as a local loss. Otherwise only a local
    // win is handled here, and a local defeat comes through NotifyPlayerDefeated.
    if (multiplayer)
    {
        if (winner != local)
            gGame.OnBattleOver(-1, local);
        else
            gGame.OnBattleOver(winner, -1);
    }
    else if (IsLocal(winner))
        gGame.OnBattleOver(winner, -1);
}

void cClientGame::NotifyGameCallback53(int32_t player)
{
    if (IsLocal(player))
        QueueDialogCallback(kLastHumanQuestion, nullptr, nullptr, 0, false);
}

void cClientGame::NotifyPlayerDefeated(int32_t player, int32_t multiplayer, int32_t)
{
    // Three outcomes: the local player beaten in multiplayer gets a message box, beaten otherwise
    // ends the battle as a loss, and another player's defeat is only a line in the log.
    if (IsLocal(player) && multiplayer)
    {
        // Without a message system the client's text is chosen.
        const cMessageSystem* pMessages = gGame.GetMessageSystem();
        QueueMessageBoxCall(pMessages && pMessages->IsServer() ? u"T_HostDefeated" : u"T_ClientDefeated", true, false,
                            nullptr, false);
    }
    else if (IsLocal(player))
        gGame.OnBattleOver(-1, player);
    else
    {
        SetKeywordValue(KEYWORD_PLAYER, player);
        Post(u"T_PlayerDefeated", CATEGORY_WORLD, 0);
    }
}

// The end of the scenario for the local player: the messages and chat lines
// go, and its end text, won or lost, is looked up by the scenario's name
// without the file's extension.
void cClientGame::NotifyScenarioEnd(int32_t winner)
{
    // Only the last extension is cut: "north.v2.txt" becomes "north.v2", and a name without a dot
    // stays whole.
    std::u16string scenario = gScenarioFileName;
    if (const size_t dot = scenario.rfind(u'.'); dot != std::u16string::npos)
        scenario.resize(dot);
    cUIMessageSystem::Get().Clear();
    GetChatDialogSystem().ClearAll();
    // A winner of -1 is not local, so an end without a winner shows the lost text here, unlike
    // ShowBattleScoringScreen, which has a third result for it.
    ShowEndGamePopup(scenario.c_str(), IsLocal(winner) ? eScenarioTextTypes_Win : eScenarioTextTypes_Lose);
}

void cClientGame::NotifyMercenaryButton(int32_t, int32_t, int32_t other, int32_t otherParcel)
{
    // Only the region slot is prepared here; nothing is posted.
    if (IsLocal(other))
        SetParcelRegion(otherParcel);
}
void cClientGame::NotifyRegionVassals(int32_t, int32_t, int32_t) {}

void cClientGame::NotifyVassalLeaving(int32_t player, int32_t vassal)
{
    if (!IsLocal(player))
        return;
    SetKeywordValue(KEYWORD_VASSAL, vassal);
    Post(u"T_MessageVassalLeaving", CATEGORY_VASSAL, 2);
}

void cClientGame::NotifyGainedVassals(int32_t player, const int32_t* vassals, int32_t count)
{
    if (!IsLocal(player))
        return;
    // The summary line is left out for a single vassal, whose own line says enough: one vassal
    // gives one message, three give four.
    if (count != 1)
        Post(u"T_MessageGainedVassals", CATEGORY_WORLD, 0);
    for (int32_t i = 0; vassals && i < count; ++i)
    {
        // The slot is overwritten on each pass, so each line must be posted before the next vassal
        // is set. A null list skips the loop.
        SetKeywordValue(KEYWORD_VASSAL, vassals[i]);
        Post(u"T_MessageGainedVassal", CATEGORY_WORLD, 0);
    }
}

void cClientGame::NotifyVassalAvailable(int32_t player, int32_t vassal)
{
    if (!IsLocal(player))
        return;
    SetKeywordValue(KEYWORD_VASSAL, vassal);
    Post(u"T_MessageVassalAvailable", CATEGORY_WORLD, 0);
}

void cClientGame::NotifyReleaseCapturedVassal(int32_t player, int32_t vassal)
{
    if (!IsLocal(player))
        return;
    SetKeywordValue(KEYWORD_VASSAL, vassal);
    Post(u"T_MessageReleaseCapturedVassal", CATEGORY_WORLD, 0);
}

void cClientGame::NotifyEstateNeedsVassal(int32_t parcel)
{
    const cServerResourceParcel* p = FindParcel(parcel);
    // The owner and the vacancy are read from the parcel as it stands now, so the news is dropped
    // if a vassal sits there already; -1 means none.
    if (!p || !IsLocal(p->GetOwnerPlayerID()) || p->GetVassal() != -1)
        return;
    SetKeywordValue(KEYWORD_REGION, p->m_iRegionId);
    Post(u"T_Estate_Need_Vassal", CATEGORY_WORLD, 0);
}

void cClientGame::NotifyPaidRansom(int32_t player, int32_t other, int32_t amount, const int32_t*, int32_t)
{
    // Only the local player's news depends on this test. The sound below it plays whichever houses
    // are involved.
    if (IsLocal(player) && !IsLocal(other))
    {
        SetKeywordValue(KEYWORD_PLAYER, other);
        SetKeywordValue(KEYWORD_AMOUNT, amount);
        Post(u"T_PaidRansom", CATEGORY_OTHER, 0);
    }
    PlayRealmSound(kRansomSound);
}

void cClientGame::NotifyCantPayRansom(int32_t player, int32_t knight)
{
    if (!IsLocal(player))
        return;
    SetKeywordValue(KEYWORD_VASSAL, knight);
    Post(u"T_Message_CantPayRansom", CATEGORY_OTHER, 0);
}

void cClientGame::NotifyKnightExecuted(int32_t player, int32_t other, int32_t knight)
{
    // The house told is the second one, and the text names the first. The sound is played in
    // either case.
    if (IsLocal(other))
    {
        SetKeywordValue(KEYWORD_PLAYER, player);
        SetKeywordValue(KEYWORD_VASSAL, knight);
        Post(u"T_Message_KnightExecuted", CATEGORY_OTHER, 0);
    }
    PlayRealmSound(kExecuteSound);
}

void cClientGame::NotifyKnightReparented(int32_t player, int32_t former, int32_t vassal)
{
    // A knight who moves to the local player from the local player is no news; from another house
    // he is reported as newly available.
    if (IsLocal(player) && !IsLocal(former))
        NotifyVassalAvailable(player, vassal);
}

void cClientGame::NotifyKnightReturnedHome(int32_t, int32_t player, int32_t vassal)
{
    if (IsLocal(player))
        NotifyVassalAvailable(player, vassal);
}

void cClientGame::NotifyNoMoneyToUpgradeCastle(int32_t player, int32_t)
{
    if (IsLocal(player))
        Post(u"T_MessageNoMoney2UpgradeCastle", CATEGORY_WORLD, 2);
}

void cClientGame::NotifyUpgradeCastleDone(int32_t player, int32_t parcel)
{
    if (!IsLocal(player))
        return;
    SetParcelRegion(parcel);
    PostAtParcel(u"T_MessageUpgradeCastleDone", CATEGORY_WORLD, 2, parcel);
}

void cClientGame::NotifyReplaceRetainer(int32_t player, int32_t kind, int32_t newKind, int32_t vassal,
                                        int32_t currentKind, int32_t target)
{
    if (!IsLocal(player))
        return;
    User& user = gGame.m_User;
    // With no retainer in place (kinds start at 1) there is nothing to replace, so the action is
    // set at once and no question is asked.
    if (currentKind < 1)
    {
        user.SetMercenaryAction(kind, newKind, vassal);
        return;
    }
    // The choice is stored with the user before the question is queued, because the queued record
    // carries only the text and not the kinds, vassal or target.
    user.SetPendingRetainerReplacement(kind, newKind, vassal, target);
    // The question runs with the keyword values in force when it is shown.
    auto pRecord = std::make_unique<DialogCallRecord>();
    pRecord->Init(nullptr);
    pRecord->m_iEvent = kReplaceRetainerQuestion;
    pRecord->m_iArgCount = 1;
    pRecord->m_Args[0].m_uType = kDialogArgText;
    // currentKind counts from 1 like the name table, newKind from 0, hence the + 1. With
    // currentKind 3 and newKind 5 the names come from T_Sword_Master and from entry 6, T_Mason.
    pRecord->m_Args[0].m_Text =
        FormatWithTexts(TokenText(u"T_Replace_Retainer"), {RetainerName(currentKind), RetainerName(newKind + 1)});
    // Placed ahead of the calls already waiting. The queue takes over the record, so pRecord must
    // not be used after this.
    g_DialogCallQueue.PushFront(std::move(pRecord));
}

void cClientGame::NotifyAgentReport(int32_t owner, int32_t report, int32_t agentKind, int32_t target, int32_t value)
{
    // Only a finished report that concerns the local player, as sender or as target, goes further.
    if (report != kAgentReportDone || (!IsLocal(owner) && !IsLocal(target)))
        return;
    // A house that sent an agent against itself reads the target's text for
    // the saboteur, the cardinal and the peasantry, its own for the assassin
    // and the thieves, and nothing of the fair maiden.
    bool asTarget = IsLocal(target);
    if (IsLocal(owner) && IsLocal(target))
    {
        if (agentKind == 3)
            return;
        asTarget = agentKind == 1 || agentKind == 8 || agentKind == 9;
    }
    // The meaning of value depends on the kind: a region for 1 and 9, a vassal for 2 and 3, an
    // amount for 7 and an outcome for 8. Using it in the wrong slot would name something
    // unrelated.
    switch (agentKind)
    {
    case 1:  // saboteur
        // The sender gets no text for this kind; only the struck house reads of it, at its
        // region's estate.
        if (!asTarget)
            return;
        SetKeywordValue(KEYWORD_REGION, value);
        PostAtParcel(u"T_AgentType_SaboteurText", CATEGORY_WORLD, kAgentReportValue, RegionSeat(value));
        return;
    case 2:  // assassin
        // The sender's report without a target uses a text of its own, and the vassal slot is left
        // alone. It must be tested before value is taken as a vassal.
        if (!asTarget && target == -1)
        {
            Post(u"T_AgentType_AssassinText3", CATEGORY_WORLD, kAgentReportValue);
            return;
        }
        SetKeywordValue(KEYWORD_VASSAL, value);
        // Shown at the parcel the vassal is assigned to, or without a position when he has none.
        PostAtParcel(asTarget ? u"T_AgentType_AssassinText1" : u"T_AgentType_AssassinText2", CATEGORY_WORLD,
                     kAgentReportValue, VassalParcel(value));
        return;
    case 3:  // fair maiden
        SetKeywordValue(KEYWORD_VASSAL, value);
        Post(asTarget        ? u"T_AgentType_FairMaidenText1"
             : target == -1 ? u"T_AgentType_FairMaidenText3"
                            : u"T_AgentType_FairMaidenText2",
             CATEGORY_WORLD, kAgentReportValue);
        return;
    case 7:  // thieves
        SetKeywordValue(KEYWORD_AMOUNT, value);
        // Only the sender's text gets a house, the one robbed; for the target the player slot is
        // left untouched.
        if (!asTarget)
            SetKeywordValue(KEYWORD_PLAYER, target);
        Post(asTarget ? u"T_AgentType_ThievesText1" : u"T_AgentType_ThievesText2", CATEGORY_WORLD, kAgentReportValue);
        return;
    case 8:  // corrupt cardinal
        // Each side is told of the other: the target reads the sender's house, the sender the
        // target's. Only the sender's text depends on value.
        SetKeywordValue(KEYWORD_PLAYER, asTarget ? owner : target);
        Post(asTarget     ? u"T_AgentType_CorruptCardinalTextTarget"
             : value == 1 ? u"T_AgentType_CorruptCardinalTextUser1"
                          : u"T_AgentType_CorruptCardinalTextUser2",
             CATEGORY_WORLD, kAgentReportValue);
        return;
    case 9:  // disillusioned peasantry
        SetKeywordValue(KEYWORD_REGION, value);
        PostAtParcel(asTarget ? u"T_AgentType_DisillusionedPeasantryText"
                              : u"T_AgentType_DisillusionedPeasantryTextUser",
                     CATEGORY_WORLD, kAgentReportValue, RegionSeat(value));
        return;
    default: return;
    }
}

void cClientGame::NotifyCastleUnderAttack(int32_t, int32_t parcel)
{
    const cServerResourceParcel* p = FindParcel(parcel);
    // NotifyCombatCreated calls this for every new combat, so the tests for a castle and a local
    // owner are what keep other battles quiet.
    if (!p || !IsLocal(p->GetOwnerPlayerID()) || p->GetKind() != cServerResourceParcel::KIND_CASTLE)
        return;
    SetKeywordValue(KEYWORD_REGION, p->m_iRegionId);
    Post(u"T_MessageCastleUnderAttacked", CATEGORY_WORLD, 0);
}

void cClientGame::NotifyOverwhelmingArmy(int32_t, int32_t parcel, int32_t player)
{
    // The order matters: for another player the region slot is not touched, and for an unknown
    // parcel nothing is posted.
    if (IsLocal(player) && SetParcelRegion(parcel))
        Post(u"T_MessageOverwhelmingArmyEnterParcel", CATEGORY_WORLD, 0);
}

// A battle without entries says so in a message box; the post-battle screen
// that shows the entries comes with the battle's scoring.
// The report (rating, region, the number of the fallen and their vassal IDs,
// the knights taken that could be offered back, the loot) and the negotiation
// in which the house holds the knights it took: dialog call 49 with the
// negotiation and the number taken; the report's dialog keeps the negotiation.
void cClientGame::NotifyPostBattleInfo(int32_t, const int32_t* entries, int32_t count, int32_t value)
{
    if (count <= 0 || !entries)
        return QueueMessageBoxCall(u"T_Post_Battle_Info", true, false, nullptr, false);
    // The list has a variable middle: rating, region, number of fallen, that many vassal IDs, then
    // the number taken. With {r, g, 2, 11, 12, 1} fallen is 2, so at is 5 and taken is 1.
    const int32_t fallen = count > 2 ? entries[2] : 0;
    const int32_t at = 3 + fallen;
    // A list that ends before this entry, or a negative number of fallen, counts as nobody taken
    // instead of reading outside the list.
    const int32_t taken = fallen >= 0 && at < count ? entries[at] : 0;
    // The negotiation is handed over twice, as text in the dialog's item and as the call's first
    // argument.
    SetFrontEndItemText(u"Post_Battle_Captured_Key", WFormat(u"%d", value).c_str(), false);
    const int32_t args[2] = {value, taken};
    QueueDialogCallback(CB_POST_BATTLE_CAPTURED, nullptr, args, 2, false);
}

void cClientGame::NotifyRatingChanged(int32_t player, int32_t type, int32_t change, int32_t church)
{
    if (IsLocal(player))
    {
        // Set before the phrases are fetched, since PostText posts a finished text and not a key.
        SetKeywordValue(KEYWORD_RATING_TYPE, type);
        const std::u16string direction = PhraseText(change > 0 ? u"T_Rating_Increased" : u"T_Rating_Decreased");
        PostText(FormatWithTexts(PhraseText(u"T_PHRASE_Level_Change"), {direction}), CATEGORY_RATING, 1);
    }
    // Only rating type 1 can bring church news, and that news is posted for other houses as well,
    // with texts of their own.
    if (type != 1)
        return;
    const bool local = IsLocal(player);
    const char16_t* pKey = nullptr;
    // The church state counts only with a matching direction: 3 needs a change of zero or more, 1
    // and 2 need a loss. A change of -5 with state 2 reports an excommunication; -5 with state 3
    // posts nothing.
    if (change >= 0 && church == 3)
        pKey = local ? u"T_Rating_Back_In_Fold" : u"T_Rating_Back_In_Fold_Other";
    else if (change < 0 && church == 1)
        pKey = local ? u"T_Rating_Heretic" : u"T_Rating_Heretic_Other";
    else if (change < 0 && church == 2)
        pKey = local ? u"T_Rating_Excommunicate" : u"T_Rating_Excommunicate_Other";
    if (!pKey)
        return;
    SetKeywordValue(KEYWORD_PLAYER, player);
    Post(pKey, CATEGORY_CHURCH, 1);
}

void cClientGame::NotifyWallsBreached(int32_t battle, int32_t, int32_t object, int32_t attacker)
{
    // The battle on show posts under its own ID as the category; any other falls through to the
    // siege news placed on the kingdom map.
    if (const cServerBattle* pBattle = CurrentTacticalBattle(); pBattle && pBattle->GetBattleID() == battle)
    {
        const cServerBattleGameObject* pObject = pBattle->FindObject(object);
        // An object that is no longer found leaves zeros here, but Post then gets null, so the
        // news is not pinned to the map's origin.
        const float at[2] = {pObject ? pObject->m_Position[0] : 0.0f, pObject ? pObject->m_Position[1] : 0.0f};
        Post(u"T_Message_WallsBreached", battle, 0, pObject ? at : nullptr);
        return;
    }
    const cServerResourceBattleData* pCombat = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(battle)
                                                                       : nullptr;
    // A missing combat or parcel gives -1, with which the calls below still work: the region slot
    // is left as it was and the news has no position.
    const int32_t parcel = pCombat && pCombat->m_pParcel ? pCombat->m_pParcel->GetId() : -1;
    SetKeywordValue(KEYWORD_PARCEL, parcel);
    SetParcelRegion(parcel);
    SetKeywordValue(KEYWORD_PLAYER, attacker);
    PostAtParcel(u"T_Message_WallsBreached_Other", CATEGORY_SIEGE, 0, parcel);
}

void cClientGame::NotifyCompanySurrender(int32_t category, int32_t vassal, int32_t unitType, float x, float y)
{
    PostCompanyNews(category, vassal, unitType, x, y, u"T_Message_GarrisonCompanySurrender",
                    u"T_Message_CompanySurrender");
}

void cClientGame::NotifyCompanyRout(int32_t category, int32_t vassal, int32_t unitType, float x, float y)
{
    PostCompanyNews(category, vassal, unitType, x, y, u"T_Message_GarrisonCompanyRout", u"T_Message_CompanyRout");
}

void cClientGame::NotifyCompanyDied(int32_t category, int32_t vassal, int32_t unitType, float x, float y)
{
    PostCompanyNews(category, vassal, unitType, x, y, u"T_Message_GarrisonCompanyDie", u"T_Message_CompanyDie");
}

void cClientGame::NotifyKnightDied(int32_t category, int32_t vassal, int32_t unitType, bool knight, float x, float y)
{
    // A garrison's text has only the unit type to name, so an unknown type drops the news. With a
    // vassal the type is not checked.
    if (vassal == -1 && !(gGame.m_pUnitTypes && gGame.m_pUnitTypes->FindUnitTypeByID(unitType)))
        return;
    // The knight flag chooses between the two vassal texts only; a garrison gets its own key
    // whatever the flag says.
    PostCompanyNews(category, vassal, unitType, x, y, u"T_Message_GarrisonKnight_Die",
                    knight ? u"T_Message_KnightDie" : u"T_Lieutentant_Die");
}

void cClientGame::NotifyEnemyWithdraw(int32_t category, bool surrender)
{
    Post(surrender ? u"T_Message_EnemySurrender" : u"T_Message_EnemyWithdraw", category, 0);
}

void cClientGame::NotifyBattleNews(int32_t, int32_t, int32_t) {}

// ----- the battle scoring screen of a battle-only game ------------------------------

namespace
{
const char16_t* const kScreen = u"BattleScoringScreen_Dlg";

enum : int32_t
{
    RESULT_LOST = 0,
    RESULT_WON = 1,
    RESULT_NO_WINNER = 2,
};

DlgItem* FindScreenItem(const char16_t* pName)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
}
}  // namespace

void cClientGame::ShowBattleScoringScreen(bool bKeepIfOpen)
{
    // With the flag an open screen stays untouched; without it every dialog is closed and the
    // screen is built again.
    if (bKeepIfOpen && IsDialogOpen(kScreen))
        return;
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    // Calls still waiting are dropped too, so a question from the finished game does not turn up
    // over the result.
    g_DialogCallQueue.Clear();

    // The winner the game's end-of-scenario store recorded (-1: none).
    const int32_t winner = g_BattleScenarioResults.m_iWinner;
    // No winner is tested first, so -1 is never compared with the local player's ID. With local
    // player 2, a winner of 2 gives RESULT_WON, 5 gives RESULT_LOST and -1 gives RESULT_NO_WINNER.
    const int32_t result = winner == -1 ? RESULT_NO_WINNER : winner == gGame.m_User.m_iPlayerID ? RESULT_WON : RESULT_LOST;

    if (g_pDlgSys && g_pDlgSys->GetHelpCtrl())
        g_pDlgSys->HideHelpBalloon();
    // Its last row list fills every house's row as it opens.
    if (!IsDialogOpen(kScreen))
    {
        // The reset has to come before the opening, because the rows are filled while the screen
        // opens.
        ResetScoringScreens();
        OpenGameDialog(kScreen);
    }

    if (DlgItem* pPicture = FindScreenItem(u"BSSWinLoseGraphicPanel"); pPicture && result != RESULT_NO_WINNER)
    {
        // The old bitmap is detached before the new one is assigned. The dialog system needs no
        // test here, as the item was found through it.
        g_pDlgSys->DetachResourceType(pPicture, ResItem::RES_BITMAP);
        g_pDlgSys->AssignResource(pPicture, result == RESULT_WON ? u"win" : u"lose");
    }

    std::u16string scenario = gScenarioFileName;
    if (const size_t dot = scenario.rfind(u'.'); dot != std::u16string::npos)
        scenario.resize(dot);
    if (DlgItem* pName = FindScreenItem(u"BSS_ScenarioNameTextBox"))
    {
        // Without a winner the name box takes the same kind of text as the result box below it.
        const int32_t kind = result == RESULT_NO_WINNER ? eScenarioTextTypes_GameOut : eScenarioText_KeyName;
        const char16_t* pText = GetScenarioTextDB().GetText(scenario.c_str(), kind, false);
        pName->SetText(pText ? pText : u"", false, true);
    }
    const int32_t endKind = result == RESULT_WON    ? eScenarioTextTypes_Win
                            : result == RESULT_LOST ? eScenarioTextTypes_Lose
                                                    : eScenarioTextTypes_GameOut;
    SetItemScenarioText(u"BSS_WinLoseTextBox", scenario.c_str(), endKind);

    cHeraldrySystem& heraldry = GetHeraldrySystem();
    const int32_t count = gGame.GetPlayerCount();
    // All 16 rows are written, not just those in use: with three players, slots 0 to 2 get their
    // IDs and 3 to 15 get -1.
    for (int32_t slot = 0; slot < 16; ++slot)
    {
        const cPlayer* pPlayer = slot < count ? gGame.GetPlayer(slot) : nullptr;
        heraldry.SetBattleScoringHeraldry(pPlayer ? pPlayer->GetPlayerId() : -1, slot);
    }
}

// ----- battle notifications ---------------------------------------------------------

void cClientGame::NotifyCombatCreated(int32_t kind, int32_t combat, const float* position, int32_t parcel)
{
    // A combat already known is not created again, so a repeated notification is harmless to the
    // list.
    if (g_pResourceBattleSystem && position && !g_pResourceBattleSystem->GetCombat(combat))
        g_pResourceBattleSystem->CreateAndAddCombat(kind, combat, position, parcel);
    // The owner is read from the parcel, so the first argument is not used and -1 will do.
    NotifyCastleUnderAttack(-1, parcel);
    if (g_pClientBattleList)
        g_pClientBattleList->FindOrCreateBattleObject(combat);
}

void cClientGame::NotifyArmyDeployed(int32_t combat, int32_t army)
{
    // Handled exactly as in NotifyArmyJoinsBattle: a deployed army enters the combat by the same
    // path.
    GetServerGame().ProcessMessageArmyJoinsBattle(combat, army);
}

void cClientGame::NotifyCombatDestroyed(int32_t combat)
{
    // The presentation goes first, while the combat it shows still exists, and it goes even when
    // the combat itself is not found below.
    if (g_pClientBattleList)
        g_pClientBattleList->RemoveBattleObject(combat);
    cServerResourceBattleObject* pCombat =
        g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombatObject(combat) : nullptr;
    if (!pCombat)
        return;
    // The tactical battle is reached through the combat's data, so it must be destroyed before the
    // combat is removed; pCombat must not be used after that.
    pCombat->GetBattleData().DestroyTacticalBattle();
    g_pResourceBattleSystem->MPClientDestroyAndRemoveCombat(pCombat);
}

void cClientGame::NotifyBattleClosed(int32_t combat)
{
    cServerResourceBattleData* pCombat = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    // Marked as over whatever map is on screen; the steps below concern only a player who is
    // looking at the combat map.
    if (pCombat)
        pCombat->m_uFlags |= cServerResourceBattleData::FLAG_OVER;
    if (!gGame.IsCombatMapCurrent())
        return;
    const cServerBattle* pBattle = CurrentTacticalBattle();
    // Another battle may be on show, and the local player leaves only if it is the one that
    // closed.
    if (pBattle && pBattle->GetBattleID() == combat)
        gGame.LeaveCombat(gGame.m_User.m_iPlayerID);
    // The balloon is hidden even when the player stays in another battle.
    if (Scene* pScene = gGame.GetScene(); pScene && pScene->GetMouseCursor())
        pScene->GetMouseCursor()->HideMouseHelp();
}
