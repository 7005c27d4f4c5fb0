// Stand-ins for the server game and the client game that write every handler
// and receiver call as one line "<name> <arguments...>" (lists as their
// elements in brackets) and answer a value that tells them apart from the
// defaults, so that a test sees what reached them, in what order, and whether
// the answer came back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/cClientGame.h"
#include "resource/cServerGame.h"

// Builds one line of text per recorded call, and both recorders below hold one of their own. Each
// override hands its arguments to Add, which picks an Append overload by argument type and stores
// the finished line. Because the logs are separate, they show the order of calls within one game,
// but not how server and client calls interleave.
class cCallLog
{
public:
    // The arguments are appended from left to right, as the comma fold guarantees, so a line keeps
    // the order in which the caller lists them. With no arguments the line is just the name.
    // Example: Add("X", 3, true) stores "X 3 true".
    template <class... Args>
    void Add(const char* name, Args... args)
    {
        // Copies the name, so a caller may pass the c_str() of a temporary string, as Rec does.
        std::string line = name;
        (Append(line, args), ...);
        // Stored only once complete, so the index in m_Lines is the order of the calls.
        m_Lines.push_back(line);
    }
    // A list argument: its first count elements.
    struct List
    {
        // Borrowed from the caller. Add reads the elements before it returns and keeps only their
        // text, so the array need not outlive the call.
        const int32_t* p;
        int32_t n;
    };
    // Nothing in the class empties it, so lines add up over the life of the recorder.
    std::vector<std::string> m_Lines;

private:
    // The overloads match on exact type, and each writes its own leading blank. A bare const
    // int32_t* has no overload and would convert to bool, logging "true" or "false" instead of the
    // numbers, so integer arrays must be wrapped in a List.
    static void Append(std::string& line, int32_t v) { line += " " + std::to_string(v); }
    static void Append(std::string& line, bool v) { line += v ? " true" : " false"; }
    // Cut toward zero, so that expected lines hold plain integers: 10.9 gives "10" and -4.5 gives
    // "-4". Differences in the fraction don't show in the log, and the value must fit an int32_t.
    static void Append(std::string& line, float v) { line += " " + std::to_string(int32_t(v)); }
    // A null pointer is written as the word null, since building a string from it would be
    // undefined.
    static void Append(std::string& line, const char* v) { line += std::string(" ") + (v ? v : "null"); }
    // A position, which must point at three floats. They are cut like single floats but grouped:
    // 120.5, -7.25, 3 becomes " (120,-7,3)".
    static void Append(std::string& line, const float* v)
    {
        line += " (" + std::to_string(int32_t(v[0])) + "," + std::to_string(int32_t(v[1])) + "," +
                std::to_string(int32_t(v[2])) + ")";
    }
    // Elements are parted by blanks with none after the bracket: 4, 5, 6 becomes " [4 5 6]". A
    // count of zero or less gives " []" and never touches the pointer.
    static void Append(std::string& line, List l)
    {
        line += " [";
        for (int32_t i = 0; i < l.n; ++i)
            line += (i ? " " : "") + std::to_string(l.p[i]);
        line += "]";
    }
};

// Answers: true, the code 7, and the army record given to it.
class cRecordingServerGame : public cServerGame
{
public:
    using L = cCallLog::List;
    // Lines here start with "ProcessMessage", which Rec puts before the short name given by each
    // override.
    cCallLog m_Log;
    // Returned as it is by ProcessMessageSetArmyAIControl and not owned here: a test that sets it
    // keeps the record alive. Left null, the answer is null.
    cServerResourceArmyData* m_pArmyAnswer = nullptr;
    // Neither 0 nor 1, so a caller that turned the code into a bool on the way back would be
    // noticed.
    int32_t m_iCode = 7;

    // The handlers that return bool pass on the true that Rec returns, so logging and answering
    // are one expression.
    bool ProcessMessageArmyAttackParcel(int32_t a, int32_t p) override { return Rec("ArmyAttackParcel", a, p); }
    bool ProcessMessageArmyAttackArmy(int32_t a, int32_t t) override { return Rec("ArmyAttackArmy", a, t); }
    bool ProcessMessageArmyMerge(int32_t a, int32_t t) override { return Rec("ArmyMerge", a, t); }
    bool ProcessMessageArmySplit(int32_t a) override { return Rec("ArmySplit", a); }
    bool ProcessMessageArmyRaze(int32_t a, int32_t p) override { return Rec("ArmyRaze", a, p); }
    bool ProcessMessageArmyMoveToParcel(int32_t a, int32_t p) override { return Rec("ArmyMoveToParcel", a, p); }
    bool ProcessMessageArmySeaTravelToParcel(int32_t a, int32_t p) override
    {
        return Rec("ArmySeaTravelToParcel", a, p);
    }
    bool ProcessMessageShipToParcel(int32_t a, int32_t p) override { return Rec("ShipToParcel", a, p); }
    bool ProcessMessageArmySeaTravelTo(int32_t a, int32_t x, int32_t y) override
    {
        return Rec("ArmySeaTravelTo", a, x, y);
    }
    bool ProcessMessageArmyForcedMarch(int32_t a, bool on) override { return Rec("ArmyForcedMarch", a, on); }
    bool ProcessMessageArmyPillage(int32_t a, bool on) override { return Rec("ArmyPillage", a, on); }
    // Answers with a record instead of a bool, so the result of Rec is dropped.
    cServerResourceArmyData* ProcessMessageSetArmyAIControl(int32_t a, int32_t c) override
    {
        Rec("SetArmyAIControl", a, c);
        return m_pArmyAnswer;
    }
    bool ProcessMessageArmyMove(int32_t a, int32_t x, int32_t y) override { return Rec("ArmyMove", a, x, y); }
    bool ProcessMessageStartCastleConstruction(int32_t p, int32_t l, int32_t c) override
    {
        return Rec("StartCastleConstruction", p, l, c);
    }
    // Logs first, then answers m_iCode as it stands at the time of the call, so a test may change
    // the code between calls.
    int32_t ProcessMessageAssignVassal(int32_t pl, int32_t p, int32_t v) override
    {
        Rec("AssignVassal", pl, p, v);
        return m_iCode;
    }
    void ProcessMessageCallToArms(int32_t p, int32_t x, int32_t y) override { Rec("CallToArms", p, x, y); }
    // The count is logged on its own and also bounds the list: two parcels 4 and 9 with the target
    // 10, 20 give "ProcessMessageBatchCallToArms 2 [4 9] 10 20".
    void ProcessMessageBatchCallToArms(int32_t n, const int32_t* p, int32_t x, int32_t y) override
    {
        Rec("BatchCallToArms", n, L{p, n}, x, y);
    }
    // Here the count follows the list, as in the parameters: army 3 with 7 and 8 gives
    // "ProcessMessageArmyDetachKnights 3 [7 8] 2".
    void ProcessMessageArmyDetachKnights(int32_t a, const int32_t* v, int32_t n) override
    {
        Rec("ArmyDetachKnights", a, L{v, n}, n);
    }
    void ProcessMessageHireMercenary(int32_t pl, int32_t p, int32_t m) override { Rec("HireMercenary", pl, p, m); }
    void ProcessMessageSelectMercenaryTarget(int32_t pl, int32_t t1, int32_t t2, int32_t v, int32_t t3,
                                             int32_t e) override
    {
        Rec("SelectMercenaryTarget", pl, t1, t2, v, t3, e);
    }
    void ProcessMessageReleaseMercenary(int32_t m, int32_t pl) override { Rec("ReleaseMercenary", m, pl); }
    void ProcessMessagePendingPlayer(int32_t pl, int32_t c) override { Rec("PendingPlayer", pl, c); }
    int32_t ProcessMessageProposeAgreement(int32_t a, int32_t t, int32_t f, int32_t to, int32_t i, int32_t v1,
                                           int32_t v2, int32_t v3, int32_t c) override
    {
        Rec("ProposeAgreement", a, t, f, to, i, v1, v2, v3, c);
        return m_iCode;
    }
    int32_t ProcessMessageAgreementResponse(int32_t a, int32_t ok) override
    {
        Rec("AgreementResponse", a, ok);
        return m_iCode;
    }
    // The count c is not written by itself and shows only as the length of the list: 1, 2 and the
    // elements 5, 6 give "ProcessMessageRansomChoice 1 2 [5 6]".
    bool ProcessMessageRansomChoice(int32_t n, int32_t v, const int32_t* k, int32_t c) override
    {
        return Rec("RansomChoice", n, v, L{k, c});
    }
    void ProcessMessageRansomAnswer(int32_t n, int32_t v, const int32_t* k, int32_t c) override
    {
        Rec("RansomAnswer", n, v, L{k, c});
    }
    void ProcessMessageCombatArmy(int32_t c, int32_t a) override { Rec("CombatArmy", c, a); }
    void ProcessMessageArmyJoinsBattle(int32_t c, int32_t a) override { Rec("ArmyJoinsBattle", c, a); }

private:
    // The one way into the log for this class. The constant true lets bool handlers return it
    // directly, while the others ignore it.
    template <class... Args>
    bool Rec(const char* name, Args... args)
    {
        m_Log.Add((std::string("ProcessMessage") + name).c_str(), args...);
        return true;
    }
};

// The overrides replace the base methods without calling them, so a notification leaves a line and
// has no other effect. Names are logged in full, with no prefix added.
class cRecordingClientGame : public cClientFullGame
{
public:
    using L = cCallLog::List;
    cCallLog m_Log;

    // The last two parameters become one bracketed list, so the line ends with the elements and
    // not with their count.
    void NotifyRansomCaptor(int32_t n, int32_t a, int32_t b, const int32_t* k, int32_t c) override
    {
        m_Log.Add("NotifyRansomCaptor", n, a, b, L{k, c});
    }
    void NotifyRansomCaptive(int32_t n, int32_t a, int32_t b, const int32_t* k, int32_t c) override
    {
        m_Log.Add("NotifyRansomCaptive", n, a, b, L{k, c});
    }
    void NotifyVassalAction(int32_t pl, int32_t p, int32_t v, int32_t r, bool rm) override
    {
        m_Log.Add("NotifyVassalAction", pl, p, v, r, rm);
    }
    // The array parameter is really a pointer, so it picks the overload that writes three
    // coordinates in parentheses.
    void NotifyArmyCreated(int32_t a, int32_t o, const float pos[3]) override { m_Log.Add("NotifyArmyCreated", a, o, pos); }
    void RemoveResourceArmy(int32_t a) override { m_Log.Add("RemoveResourceArmy", a); }
    void NotifyShipCreated(int32_t s, int32_t o, int32_t v, const float pos[3]) override
    {
        m_Log.Add("NotifyShipCreated", s, o, v, pos);
    }
    void NotifyCombatArmy(int32_t c, int32_t a) override { m_Log.Add("NotifyCombatArmy", c, a); }
    void NotifyArmyJoinsBattle(int32_t c, int32_t a) override { m_Log.Add("NotifyArmyJoinsBattle", c, a); }
    void NotifyCombatNews(int32_t p, int32_t c, int32_t n) override { m_Log.Add("NotifyCombatNews", p, c, n); }
    void NotifyBattleEnd(int32_t w, int32_t m, int32_t l) override { m_Log.Add("NotifyBattleEnd", w, m, l); }
    void NotifyPlayerDefeated(int32_t p, int32_t m, int32_t v) override { m_Log.Add("NotifyPlayerDefeated", p, m, v); }
    void NotifyScenarioEnd(int32_t w) override { m_Log.Add("NotifyScenarioEnd", w); }
    void NotifyMercenaryButton(int32_t p, int32_t c, int32_t o, int32_t d) override
    {
        m_Log.Add("NotifyMercenaryButton", p, c, o, d);
    }
    void NotifyRegionVassals(int32_t r, int32_t p, int32_t v) override { m_Log.Add("NotifyRegionVassals", r, p, v); }
    void NotifyVassalLeaving(int32_t p, int32_t v) override { m_Log.Add("NotifyVassalLeaving", p, v); }
    void NotifyGainedVassals(int32_t p, const int32_t* v, int32_t n) override
    {
        m_Log.Add("NotifyGainedVassals", p, L{v, n});
    }
    void NotifyVassalAvailable(int32_t p, int32_t v) override { m_Log.Add("NotifyVassalAvailable", p, v); }
    void NotifyPaidRansom(int32_t p, int32_t o, int32_t a, const int32_t* k, int32_t n) override
    {
        m_Log.Add("NotifyPaidRansom", p, o, a, L{k, n});
    }
    void NotifyCantPayRansom(int32_t p, int32_t k) override { m_Log.Add("NotifyCantPayRansom", p, k); }
    void NotifyKnightExecuted(int32_t p, int32_t o, int32_t k) override { m_Log.Add("NotifyKnightExecuted", p, o, k); }
    void NotifyNoMoneyToUpgradeCastle(int32_t p, int32_t c) override { m_Log.Add("NotifyNoMoneyToUpgradeCastle", p, c); }
    void NotifyUpgradeCastleDone(int32_t p, int32_t c) override { m_Log.Add("NotifyUpgradeCastleDone", p, c); }
    void NotifyReplaceRetainer(int32_t p, int32_t a, int32_t b, int32_t v, int32_t r, int32_t c) override
    {
        m_Log.Add("NotifyReplaceRetainer", p, a, b, v, r, c);
    }
    void NotifyAgentReport(int32_t p, int32_t r, int32_t k, int32_t a, int32_t b) override
    {
        m_Log.Add("NotifyAgentReport", p, r, k, a, b);
    }
    void NotifyCastleUnderAttack(int32_t p, int32_t c) override { m_Log.Add("NotifyCastleUnderAttack", p, c); }
    // The list stands in the middle: its count n is folded into the brackets and v follows them.
    void NotifyPostBattleInfo(int32_t p, const int32_t* e, int32_t n, int32_t v) override
    {
        m_Log.Add("NotifyPostBattleInfo", p, L{e, n}, v);
    }
    void NotifyRatingChanged(int32_t p, int32_t t, int32_t l, int32_t v) override
    {
        m_Log.Add("NotifyRatingChanged", p, t, l, v);
    }
    void NotifyWallsBreached(int32_t b, int32_t p, int32_t o, int32_t a) override
    {
        m_Log.Add("NotifyWallsBreached", b, p, o, a);
    }
    // The coordinates are two single floats, so they appear as plain numbers without parentheses:
    // 1, 2, 3, 10.9, -4.5 gives "NotifyCompanySurrender 1 2 3 10 -4".
    void NotifyCompanySurrender(int32_t c, int32_t v, int32_t t, float x, float y) override
    {
        m_Log.Add("NotifyCompanySurrender", c, v, t, x, y);
    }
    void NotifyCompanyRout(int32_t c, int32_t v, int32_t t, float x, float y) override
    {
        m_Log.Add("NotifyCompanyRout", c, v, t, x, y);
    }
    void NotifyCompanyDied(int32_t c, int32_t v, int32_t t, float x, float y) override
    {
        m_Log.Add("NotifyCompanyDied", c, v, t, x, y);
    }
    // The flag k is written as a word between the numbers, for example "NotifyKnightDied 1 2 3
    // true 10 20".
    void NotifyKnightDied(int32_t c, int32_t v, int32_t t, bool k, float x, float y) override
    {
        m_Log.Add("NotifyKnightDied", c, v, t, k, x, y);
    }
    void NotifyGameCallback53(int32_t p) override { m_Log.Add("NotifyGameCallback53", p); }
    void NotifyReleaseCapturedVassal(int32_t p, int32_t v) override { m_Log.Add("NotifyReleaseCapturedVassal", p, v); }
    void NotifyKnightReparented(int32_t p, int32_t f, int32_t v) override
    {
        m_Log.Add("NotifyKnightReparented", p, f, v);
    }
    void NotifyKnightReturnedHome(int32_t u, int32_t p, int32_t v) override
    {
        m_Log.Add("NotifyKnightReturnedHome", u, p, v);
    }
    void NotifyBattleNews(int32_t p, int32_t b, int32_t v) override { m_Log.Add("NotifyBattleNews", p, b, v); }
};
