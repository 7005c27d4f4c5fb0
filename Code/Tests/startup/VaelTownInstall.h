// A copy of the staged installation in which Aldwyn's parcel 3 has a burgher
// from the start (it is a town from the first tick, and offers mercenaries),
// with lines of the test's own appended to the mercenary script and a last
// change of the scenario's text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "StartupRun.h"

namespace startup_run
{
// The kingdom screen's Mercenaries button, the first panel of the strip it
// fills and the hire button of the rows the panel shows.
constexpr DesignPoint kMercenariesButton{44, 587}, kFirstMercenaryPanel{282, 564}, kHireButton{659, 484};

inline fs::path StageVaelWithTownAtP3(const std::string& name, const std::string& mercenaryLines,
                                      const std::function<std::string(std::string)>& editScenario = {})
{
    const fs::path install = StageCopyWithout(name, {});
    const fs::path scenario = install / "scenarios" / "Vael.txt";
    std::ifstream in(scenario, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    s = std::regex_replace(s, std::regex("PARCEL_INFO\t3\t\t"), "PARCEL_INFO\t3\t10\t");
    s = std::regex_replace(s, std::regex("HOUSE_VASSAL_LIST\tAldwyn\t2\t3"), "HOUSE_VASSAL_LIST\tAldwyn\t2\t3\t10");
    s = std::regex_replace(s, std::regex("SCENARIO_VASSAL_POOL\t1\t"), "SCENARIO_VASSAL_POOL\t1\t10\t");
    if (editScenario)
        s = editScenario(s);
    std::ofstream(scenario, std::ios::binary) << s;
    std::ofstream script(install / "mercenaries.gs", std::ios::app);
    script << "\n" << mercenaryLines << "\n";
    EXPECT_TRUE(script.good());
    return install;
}
}  // namespace startup_run
