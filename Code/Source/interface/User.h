// The local user. Only its player ID is here so far (-1: none).
#pragma once

#include <cstdint>

class User
{
public:
    int32_t m_iPlayerId = -1;
};
