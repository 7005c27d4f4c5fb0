// The ransom negotiations as the interface keeps them: the offers in which the
// user's house holds captured knights (captor offers) and the demands for the
// user's captured knights (captive offers). The server keeps the negotiations
// themselves; these lists are saved inside "GameResourceInterface".
#pragma once

#include <cstdint>
#include <vector>

class cByteReader;
class cByteWriter;

struct cRansomOffer
{
    std::vector<int32_t> m_Knights;  // the knights' vassal IDs
    std::vector<int32_t> m_Chosen;   // the vassal IDs the player marked
    int32_t m_iKey = -1;
    uint8_t m_bTimedOut = 0;
    int32_t m_iSecond = 0;           // captive offers only
};

extern std::vector<cRansomOffer> gRansomCaptorOffers;
extern std::vector<cRansomOffer> gRansomCaptiveOffers;

// The offers shown in the two ransom dialogs (keys, -1 none) and which of
// them was opened last (1 captor, 0 captive).
struct cCurrentRansomOffers
{
    int32_t m_iCaptive = -1;
    int32_t m_iCaptor = -1;
    int32_t m_iLastOpened = 0;
};
extern cCurrentRansomOffers gCurrentRansomOffers;

// Each list: int32 count, then per offer int32 n, n knight IDs, int32 m, m
// chosen IDs, int32 key, byte timed-out flag and, for captive offers, int32
// second value.
void SaveRansomOffers(cByteWriter& out);
// Both lists replaced by what was read; false (lists emptied) for a cut or
// bad record.
bool LoadRansomOffers(cByteReader& in);
void ClearRansomOffers();
