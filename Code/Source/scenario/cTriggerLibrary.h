// The scenario's tutorial script library. No library is loaded yet, so
// IsTriggerLibraryLoaded answers false and unloading does nothing.
#pragma once

bool IsTriggerLibraryLoaded();
void UnloadTriggerLibrary();
