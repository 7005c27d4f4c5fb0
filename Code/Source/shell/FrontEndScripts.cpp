#include "shell/FrontEndScripts.h"

#include "shell/NobleProfiles.h"
#include "shell/ScenarioList.h"

void LoadFrontEndAtStartup()
{
    LoadNobleProfilesAtStartup();
    AddBundledScenarios();
}
