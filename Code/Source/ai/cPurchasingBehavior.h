// The purchasing behavior of a computer house ("Purchasing", every 3 s). It
// registers with the house's manager; its spending is not built yet, so its
// step does nothing.
#pragma once

#include "ai/cBaseBehavior.h"

class cPurchasingBehaviorImp : public cBaseBehavior
{
public:
    explicit cPurchasingBehaviorImp(cBaseBehaviorManager* manager) : cBaseBehavior(manager, "Purchasing", 3.0f) {}
};
