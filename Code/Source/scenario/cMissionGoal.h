// One victory or defeat condition of one house in a scenario: hold regions or
// kingdoms, build or hold a castle, outlive a time limit, defeat a house, reach
// a rating, a treasury or a number of fiefs, finish the scenario script, kill
// or win a vassal, or hold X of a list of regions.
//
// A goal is made from its type ID (CreateMissionGoal), takes the cells of its
// SCENARIO_GOAL row one by one (ReadCell), writes its row back
// (WriteScenarioRecord), saves and loads its record of "GameMissionGoals"
// (Save, Load), names the text keys of its name, briefing and current state
// (the Get...Phrase operations set the phrase keyword values they need first)
// and is judged for a house (IsMet with the win check for the win list, the
// lose check for the lose list).
//
// Fields common to every kind, in order: the win flag (1 win list, 0 lose
// list), the sub-kind (0 any, 1 all, 2 a number, 3 a named target for the
// counting kinds; the others use 2 or ignore it), the house (player ID, -1
// none), the group (-1 ungrouped), the named target's text (none when absent)
// and the target number. Every test is false for a house other than the goal's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cByteReader;
class cByteWriter;

class cMissionGoal
{
public:
    enum : int32_t
    {
        SUBKIND_ANY = 0,
        SUBKIND_ALL = 1,
        SUBKIND_AMOUNT = 2,
        SUBKIND_ONE = 3,
    };
    // The type IDs of the kinds (9, 14 and 16 name none).
    enum : int32_t
    {
        TYPE_KINGDOM = 0,
        TYPE_REGION = 1,
        TYPE_BUILD_CASTLE = 2,
        TYPE_CONTROL_CASTLE = 3,
        TYPE_TIME = 4,
        TYPE_HOUSE = 5,
        TYPE_CHIVALRY = 6,
        TYPE_CHRISTIANITY = 7,
        TYPE_HONOR = 8,
        TYPE_TREASURY = 10,
        TYPE_FIEF = 11,
        TYPE_IESCRIPT = 12,
        TYPE_KILL_VASSAL = 13,
        TYPE_BATTLE_CONTROL_POINT = 15,
        TYPE_POSSESS_VASSAL = 17,
        TYPE_GENERIC_WIN_BATTLE = 18,
        TYPE_CONTROL_X_OF_Y_REGIONS = 19,
        kTypeCount = 20,
    };
    // The first save version whose records carry house and group.
    static constexpr int32_t kHouseGroupSaveVersion = 19;
    // Characters of a text cell kept (a longer one is cut).
    static constexpr size_t kMaxTextChars = 259;

    virtual ~cMissionGoal() = default;

    // 1. The kind's type ID.
    virtual int32_t GetTypeID() const = 0;
    // 2. Appends the goal's SCENARIO_GOAL row, CR LF included, to the text
    // (8-bit, the system code page); nothing for the kinds without a file form.
    virtual void WriteScenarioRecord(std::string& text) const;
    // 3. One cell of the goal's SCENARIO_GOAL row (column 2 onward, the file's
    // column numbers; 8-bit text). Cells of columns the kind does not read are
    // ignored.
    virtual void ReadCell(const char* cell, int32_t column);
    // 4./5. The record of "GameMissionGoals" after its type ID. Load reads house
    // and group only at save version 19 or later; false when the record does not
    // fit in the bytes left (the goal may then hold part of it).
    virtual void Save(cByteWriter& out) const;
    virtual bool Load(cByteReader& in, int32_t saveVersion);
    // 6.-8. Text keys, null when the kind has none for its sub-kind.
    virtual const char16_t* GetNamePhrase() const { return nullptr; }
    virtual const char16_t* GetBriefingPhrase() const { return nullptr; }
    virtual const char16_t* GetStatusPhrase() const { return nullptr; }
    // 9. The goal holds for the house (player ID): bWin the win check, else the lose check.
    virtual bool IsMet(int32_t house, bool bWin) const = 0;
    // 10. Only a house goal: the named house was put out by the judged house.
    virtual bool IsMetByHouse(int32_t /*house*/, bool /*bWin*/) const { return false; }
    // 11. Only a kill-vassal goal: the goal names the vassal.
    virtual bool IsVassalTarget(int32_t /*vassalID*/) const { return false; }

    bool HasText() const { return m_bHasText; }
    const char16_t* GetText() const { return m_bHasText ? m_Text.c_str() : nullptr; }
    // A copy of the text; null clears it.
    void SetText(const char16_t* p);

    int32_t m_iWin = 0;
    int32_t m_iSubType = SUBKIND_ANY;
    int32_t m_iHouse = -1;
    int32_t m_iGroup = -1;
    std::u16string m_Text;
    bool m_bHasText = false;
    // The target value (unused by the castle kinds, the script goal and the
    // X-of-Y goal).
    int32_t m_iNumber = 0;

protected:
    // The row's cells: the keyword, type, "WIN"/"LOSE" and sub-kind, each with its TAB.
    void WriteRowStart(std::string& text) const;
    // The house's display name and its TAB.
    void WriteHouseCell(std::string& text) const;
    // The goal's own test with its win flag.
    bool IsMetAsListed() const { return IsMet(m_iHouse, m_iWin != 0); }
    // The goal's house when it is in the game's list; null otherwise.
    const class cPlayer* GetHouse(int32_t house) const;
    // Save and load of sub-kind, house and group.
    void SaveHead(cByteWriter& out) const;
    bool LoadHead(cByteReader& in, int32_t saveVersion);
};

// Hold kingdoms (sub-kinds 0 any, 1 all, 2 the number, 3 the one named).
class cKingdomGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_KINGDOM; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// Hold regions (sub-kinds as the kingdom goal).
class cRegionGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_REGION; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// A castle in the named region: its owner is the house and its main parcel a
// castle (any sub-kind; without a region name never met).
class cCastleGoal : public cMissionGoal
{
public:
    void WriteScenarioRecord(std::string& text) const override;
    void ReadCell(const char* cell, int32_t column) override;
    void Save(cByteWriter& out) const override;
    bool Load(cByteReader& in, int32_t saveVersion) override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

class cBuildCastleGoal final : public cCastleGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_BUILD_CASTLE; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
};

class cControlCastleGoal final : public cCastleGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_CONTROL_CASTLE; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
};

// Minutes of game time: reached (win check) or not yet passed (lose check).
class cTimeGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_TIME; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// The named house is out of the game (by the judged house's hand: IsMetByHouse).
class cHouseGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_HOUSE; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
    bool IsMetByHouse(int32_t house, bool bWin) const override;
};

// A rating level (1-based number) of the rating type (0 chivalry, 1
// christianity, 2 honor).
class cRatingGoal : public cMissionGoal
{
public:
    explicit cRatingGoal(int32_t ratingType) : m_iRatingType(ratingType) {}
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;

protected:
    int32_t RatingLevel(int32_t house) const;
    int32_t m_iRatingType;
};

class cChivalryGoal final : public cRatingGoal
{
public:
    cChivalryGoal() : cRatingGoal(0) {}
    int32_t GetTypeID() const override { return TYPE_CHIVALRY; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
};

class cChristianityGoal final : public cRatingGoal
{
public:
    cChristianityGoal() : cRatingGoal(1) {}
    int32_t GetTypeID() const override { return TYPE_CHRISTIANITY; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
};

class cHonorGoal final : public cRatingGoal
{
public:
    cHonorGoal() : cRatingGoal(2) {}
    int32_t GetTypeID() const override { return TYPE_HONOR; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
};

class cTreasuryGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_TREASURY; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// The number of fief parcels in the house's regions.
class cFiefGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_FIEF; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// The scenario script's goal: complete and not failed (win check), complete
// (lose check; failing also completes it).
class cIEScriptGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_IESCRIPT; }
    void WriteScenarioRecord(std::string& text) const override;
    void ReadCell(const char* cell, int32_t column) override;
    void Save(cByteWriter& out) const override;
    bool Load(cByteReader& in, int32_t saveVersion) override;
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// The vassal whose ID is the number is dead, killed by the judged house (or in
// a battle scenario by anyone).
class cKillVassalGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_KILL_VASSAL; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
    bool IsVassalTarget(int32_t vassalID) const override { return vassalID == m_iNumber; }
};

// The vassal whose ID is the number belongs to the judged house.
class cPossessVassalGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_POSSESS_VASSAL; }
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
};

// The battle kinds: judged by the battle, never here; no file form.
class cBattleGoal : public cMissionGoal
{
public:
    void WriteScenarioRecord(std::string&) const override {}
    void ReadCell(const char* cell, int32_t column) override;
    void Save(cByteWriter& out) const override;
    bool Load(cByteReader& in, int32_t saveVersion) override;
    bool IsMet(int32_t, bool) const override { return false; }
    int32_t m_iExtra = 0;   // file column 8
};

class cBattleControlPointGoal final : public cBattleGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_BATTLE_CONTROL_POINT; }
};

class cGenericWinBattleGoal final : public cBattleGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_GENERIC_WIN_BATTLE; }
    const char16_t* GetBriefingPhrase() const override;
    const char16_t* GetStatusPhrase() const override;
};

// At least X (m_iRequired) of the listed regions are the house's; no file form.
class cControlXOfYRegionsGoal final : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return TYPE_CONTROL_X_OF_Y_REGIONS; }
    void WriteScenarioRecord(std::string&) const override {}
    void ReadCell(const char* cell, int32_t column) override;
    void Save(cByteWriter& out) const override;
    bool Load(cByteReader& in, int32_t saveVersion) override;
    const char16_t* GetNamePhrase() const override;
    const char16_t* GetBriefingPhrase() const override { return GetNamePhrase(); }
    const char16_t* GetStatusPhrase() const override;
    bool IsMet(int32_t house, bool bWin) const override;
    // How many listed regions the house owns.
    int32_t CountOwned(int32_t house) const;

    int32_t m_iRequired = 0;
    std::vector<int32_t> m_Regions;   // region IDs in file order
};

// The goal of a type ID for the win list (win) or the lose list, with house -1
// and group -1; the generic battle goal and the X-of-Y goal are always win
// goals. Null when the type makes no goal.
cMissionGoal* CreateMissionGoal(int32_t type, bool win);
