// libFuzzer target for scenario files: arbitrary bytes as the text of a
// scenario, read into the game's kingdom map as the map editor reads a file.
// The tables stay within their bounds (100 regions, 29 kingdoms, 16 houses),
// the scenario information stays terminated within 259 characters, and the
// text the writer then makes reads again. The logs of refused rows go nowhere
// (FuzzScratchFolder.h).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratchFolder.h"
#include "core/TextUtil.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayerList.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cMapList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioLoad.h"
#include "shell/util_Game.h"

namespace
{
void CheckWorld()
{
    if (gGame.GetRegionList()->GetDefined().size() > 100 || gGame.GetKingdomList()->GetDefined().size() > 29 ||
        gGame.GetPlayerCount() > 16)
        std::abort();
    for (const char16_t* text : {gScenarioFileName, gScenarioMapName, gScenarioCastleName})
        if (WStrLen(text) >= kScenarioInfoChars)
            std::abort();
    if (WStrLen(gScenarioTriggerLibrary) >= kScenarioTriggerLibraryChars)
        std::abort();
    if (gScenarioHumanHouseCount + gScenarioAIHouseCount > gGame.GetPlayerCount())
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    static const bool s_bReady = [] {
        if (!gGame.m_MapList.initialize())
            std::abort();
        static cVassalSystem s_Vassals;
        for (int32_t id = 1; id <= 8; ++id)
        {
            auto v = std::make_unique<cVassal>();
            v->m_iVassalID = id;
            s_Vassals.GetDB().AddVassal(std::move(v));
        }
        g_pVassalSystem = &s_Vassals;
        static cRatingSystem s_Ratings;
        g_pRatingSystem = &s_Ratings;
        cParcelRegionlist& parcels = *gGame.GetParcelRegionList();
        for (int32_t id = 1; id <= 20; ++id)
        {
            parcels.Get(id)->m_iParcelId = id;
            parcels.Get(id)->m_uFlags |= PARCEL_REGION_ON_MAP;
        }
        return true;
    }();
    (void)s_bReady;
    GetMapEditor().ReadScenario(u"Fuzz", data, size);
    CheckWorld();
    const std::string text = BuildScenarioText();
    GetMapEditor().ReadScenario(u"Fuzz", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    CheckWorld();
    return 0;
}
