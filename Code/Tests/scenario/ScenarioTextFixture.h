// A shell fixture with a scenario text table and the texts of its tokens: the
// texts of the scenarios "Vael" and "Solo" (one per house of "Gerault"), the
// name of the campaign scenario "Vael1", and the tokens the campaign lists and
// the end of a game show. The table is emptied after each test.
#pragma once

#include <cstring>

#include <gtest/gtest.h>

#include "scenario/cScenarioTextDB.h"
#include "shell/ShellFixture.h"

namespace scenariotexts
{
const char* const kTable =
    "; scenario texts\r\n"
    "Vael_NAME_TEXT\tT_TVaelName\textra cell\r\n"
    "Vael_WIN_TEXT\tT_TVaelWin\r\n"
    "vael_win_text\tT_TSecondRow\r\n"          // already there in another case: not entered
    "Vael_Gerault_WIN_TEXT\tT_TGeraultWin\r\n"
    "Solo_Gerault_LOSE_TEXT\tT_TSoloLose\r\n"   // only per house
    "Vael_LOSE_TEXT\r\n"                         // no token: nothing entered
    "Vael_DEBRIEF_TEXT\tT_TNoText\r\n"          // a token without a text
    "Vael1_NAME_TEXT\tT_TVael1\r\n"
    "\r\n";
// The records kTable enters.
constexpr int32_t kRecords = 6;
}  // namespace scenariotexts

class ScenarioTextShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallTexts({{u"T_TVaelName", u"The Crown"},
                      {u"T_TVaelWin", u"Won"},
                      {u"T_TSecondRow", u"Second row"},
                      {u"T_TGeraultWin", u"Gerault won"},
                      {u"T_TSoloLose", u"Solo lost"},
                      {u"T_TVael1", u"First Battle"},
                      {u"T_ClientGameOutText", u"Out of the game"},
                      {u"T_Missing_Scenario_Text", u"No text"},
                      {u"T_Locked", u"Locked"},
                      {u"T_Campaign_Vael_Name", u"The Crown of Vael"},
                      {u"T_Vael_Description", u"About Vael"}});
        cScenarioTextDB& table = GetScenarioTextDB();
        table.ClearRecords();
        ASSERT_TRUE(table.LoadTableText(reinterpret_cast<const uint8_t*>(scenariotexts::kTable),
                                        std::strlen(scenariotexts::kTable)));
    }
    void TearDown() override
    {
        GetScenarioTextDB().ClearRecords();
        ShellTest::TearDown();
    }
};
