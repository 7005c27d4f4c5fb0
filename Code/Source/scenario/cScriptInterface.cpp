#include "scenario/cScriptInterface.h"

cScriptInterface& GetScriptInterface()
{
    static cScriptInterface s_Interface;
    return s_Interface;
}
