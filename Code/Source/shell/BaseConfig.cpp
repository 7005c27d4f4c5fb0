#include "shell/BaseConfig.h"

BaseConfig& GetBaseConfig()
{
    static BaseConfig s_Config;
    return s_Config;
}
