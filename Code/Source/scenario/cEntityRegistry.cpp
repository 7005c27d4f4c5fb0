#include "scenario/cEntityRegistry.h"

namespace
{
cEntityRegistry s_EntityRegistry;
cEntityRegistry* s_pCurrentEntityRegistry = &s_EntityRegistry;
}

void cEntityRegistry::Tick(float fSecondsPerTick)
{
    ++m_iTickCount;
    m_dTime += double(fSecondsPerTick);
}

cEntityRegistry& GetEntityRegistry() { return *s_pCurrentEntityRegistry; }
void SetEntityRegistry(cEntityRegistry* p) { s_pCurrentEntityRegistry = p ? p : &s_EntityRegistry; }
