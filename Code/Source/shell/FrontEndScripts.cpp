#include "shell/FrontEndScripts.h"

#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/NobleProfiles.h"
#include "shell/ScenarioList.h"

void LoadFrontEndAtStartup()
{
    LoadNobleProfilesAtStartup();
    LoadScenarioTexts();
    // The campaigns register their scenarios first (the load empties the
    // scenario table); every other scenario file joins them.
    GetCampaignSystem().LoadCampaigns();
    AddBundledScenarios();
}
