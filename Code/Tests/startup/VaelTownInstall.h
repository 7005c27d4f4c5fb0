// A copy of the staged installation (Aldwyn's parcel 3 has its burgher from
// the start: a town from the first tick, which offers mercenaries), with
// lines of the test's own appended to the mercenary script and a last change
// of the scenario's text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "StartupRun.h"

namespace startup_run
{
// The kingdom screen's Mercenaries button, the first panel of the strip it
// fills and the hire button of the rows the panel shows.
constexpr DesignPoint kMercenariesButton{44, 587}, kFirstMercenaryPanel{282, 564}, kHireButton{659, 484};

// A copy of the staged installation whose "Vael.txt" the edit rewrites.
inline fs::path StageVaelEdited(const std::string& name, const std::function<std::string(std::string)>& editScenario)
{
    const fs::path install = StageCopyWithout(name, {});
    const fs::path scenario = install / "scenarios" / "Vael.txt";
    std::ifstream in(scenario, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    if (editScenario)
        s = editScenario(s);
    std::ofstream(scenario, std::ios::binary) << s;
    return install;
}

inline fs::path StageVaelWithTownAtP3(const std::string& name, const std::string& mercenaryLines,
                                      const std::function<std::string(std::string)>& editScenario = {})
{
    const fs::path install = StageVaelEdited(name, editScenario);
    std::ofstream script(install / "mercenaries.gs", std::ios::app);
    script << "\n" << mercenaryLines << "\n";
    EXPECT_TRUE(script.good());
    return install;
}
}  // namespace startup_run
