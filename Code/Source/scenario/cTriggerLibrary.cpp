#include "scenario/cTriggerLibrary.h"

bool IsTriggerLibraryLoaded()
{
    return false;
}

void UnloadTriggerLibrary() {}
