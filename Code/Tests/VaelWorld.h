// The bundled kingdom map "Vael" loaded for a screen test (see VaelMap.h).
// The destructor takes it all down again, so the next test starts from
// nothing.
#pragma once

#include <gtest/gtest.h>

#include "VaelMap.h"

namespace map_screen
{
class VaelWorld : public VaelMap
{
public:
    // Call with ASSERT_NO_FATAL_FAILURE; map is the kingdom map afterwards.
    void Load()
    {
        const char* failure = LoadMap();
        ASSERT_EQ(failure, nullptr) << failure;
    }
};
}  // namespace map_screen
