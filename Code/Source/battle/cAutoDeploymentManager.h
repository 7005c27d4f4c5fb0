// The deployment of the companies of a battle's sides when a tactical battle
// opens. The server game owns the one manager; it keeps nothing yet, the
// deployment comes with the battle simulation.
#pragma once

class cAutoDeploymentManager
{
public:
    virtual ~cAutoDeploymentManager() = default;
};
