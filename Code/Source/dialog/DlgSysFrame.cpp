/*
 * Gives an update step that does nothing and a draw step that reports 0, which is S_OK.
 */
#include "dialog/DlgSys.h"

void DlgSys::UpdateFrame() {}

HRESULT DlgSys::Draw() { return 0; }
