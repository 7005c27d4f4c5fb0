// One event message for some houses: its type, where on the map it happened,
// up to eight recipient player IDs (-1 unused) and the phrase keyword values
// its text is filled with.
#pragma once

#include <cstdint>

struct cUIMessageEvent
{
    static constexpr int32_t kMaxRecipients = 8;
    static constexpr int32_t kKeywords = 8;

    int32_t iType = 0;
    float fPosition[3] = {0.0f, 0.0f, 0.0f};
    int32_t iRecipients[kMaxRecipients] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t iKeywords[kKeywords] = {};
};
