// The texts of the scenarios: each scenario has up to five texts (its display
// name, its introduction, the texts on winning and on losing, a debriefing),
// each optionally in a version for one house. The table maps a key made of
// the scenario's name and the kind of text ("Vael_WIN_TEXT", or per house
// "Vael_Gerault_WIN_TEXT") to a text token, which the dialog system resolves
// to the current language.
//
// Table file "Scenarios\ScenarioText.txt", read at start-up: tab-delimited
// 8-bit rows of two cells, key and token; further cells are ignored, ';'
// rows and empty rows are skipped. A key longer than 255 characters is cut;
// a key already in the table is not entered again (the first row wins); keys
// are compared without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/cTabDelimitedFile.h"

struct GSOperatorEntry;
struct GSConstantEntry;

// The kinds of scenario text (script constants of the same names).
enum : int32_t
{
    eScenarioText_KeyName = 0,
    eScenarioTextTypes_Intro = 1,
    eScenarioTextTypes_Win = 2,
    eScenarioTextTypes_Lose = 3,
    eScenarioTextTypes_Debrief = 4,
    // No key of the table: always the text of "T_ClientGameOutText".
    eScenarioTextTypes_GameOut = 5,
};

class cScenarioTextDB : public cTabDelimitedFile
{
public:
    static constexpr int32_t kBuckets = 47;   // the largest prime not above 50
    static constexpr size_t kMaxKey = 255;

    cScenarioTextDB() = default;
    ~cScenarioTextDB() { ClearRecords(); }

    // The resolved text of the kind for the scenario, or null: for a null
    // scenario, a kind outside 0..5, a key not in the table or a token without
    // a text. Kind 5 never consults the table. Per house, the key holds the
    // name of the local player's house between the scenario and the key word.
    const char16_t* GetText(const char16_t* pScenario, int32_t iKind, bool bPerHouse) const;
    // The token a key maps to (ignoring case), or null.
    const char16_t* FindToken(const char16_t* pKey) const;
    // Deletes every record.
    void ClearRecords();
    // Reads a table file, or a table in memory, adding its rows.
    bool LoadTable(const char* pFileName);
    bool LoadTableText(const uint8_t* pData, size_t size);
    int32_t GetRecordCount() const { return m_iCount; }

    // h = h x 131 + the lower-case character, over the key; -1 becomes 1.
    static int32_t HashKey(const char16_t* pKey);

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    struct Record
    {
        std::u16string m_Key;
        int32_t m_iHash = 0;
        std::u16string m_Text;
        std::unique_ptr<Record> m_pNext;
    };
    void AddRecord(const std::u16string& key, const std::u16string& text);

    std::unique_ptr<Record> m_Buckets[kBuckets];
    std::u16string m_RowKey;   // column 0 of the row being read
    int32_t m_iCount = 0;
};

cScenarioTextDB& GetScenarioTextDB();

// The start-up load of "Scenarios\ScenarioText.txt" (the table is emptied first).
bool LoadScenarioTexts();

// Sets the text of the named text item to the scenario's text of the kind
// (not per house), or to the token "T_Missing_Scenario_Text" when there is
// none; nothing without the item.
void SetItemScenarioText(const char16_t* pItemName, const char16_t* pScenario, int32_t iKind);

// The end of a game for the local player (kind 2 won, 3 lost, 5 ended
// otherwise): records the game's end time (g_dGameEndTime, whole seconds of
// game time), then shows the scenario's end text for the local house in
// "EndGamePopUp" (kind 5 shows none), or without a text opens the scoring
// screen: in a battle-only game the client game's battle scoring screen,
// kept as it is when open. Answers true: the end is handled.
bool ShowEndGamePopup(const char16_t* pScenarioName, int32_t iEndType);

extern const GSOperatorEntry g_ScenarioTextFunctions[];
extern const GSConstantEntry g_ScenarioTextConstants[];
