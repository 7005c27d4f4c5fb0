#include "net/cGamespyInterface.h"

cGamespyInterface& GetGamespyInterface()
{
    static cGamespyInterface s_Interface;
    return s_Interface;
}
