// The ransom negotiations as the kingdom-map interface keeps them: the
// server runs each negotiation; the interface keeps, per negotiation key, the
// captured knights and the ones the player has marked.
//
// gRansomCaptorOffers holds the offers in which the user's house holds the
// knights (marked: offered for ransom, the others executed);
// gRansomCaptiveOffers the demands for the user's captured knights (marked:
// ransomed, the others abandoned). Both lists are saved inside the chunk
// "GameResourceInterface" by SaveRansomOffers / LoadRansomOffers:
//   int32 number of captor offers, then each: int32 n, n int32 knight IDs,
//   int32 m, m int32 marked IDs, int32 key, byte timed-out flag;
//   int32 number of captive offers, each the same and then int32 second value.
// The shown offers (gCurrentRansomOffers) are not saved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cByteReader;
class cByteWriter;

class cRansomOffer
{
public:
    std::vector<int32_t> m_Knights;  // vassal IDs of the captured knights
    std::vector<int32_t> m_Chosen;   // vassal IDs the player has marked
    int32_t m_iKey = -1;             // the negotiation's ID
    uint8_t m_bTimedOut = 0;         // the server said the time ran out
    int32_t m_iSecondValue = 0;      // captive demands only

    bool IsChosen(int32_t knight) const;
    // Marks an unmarked knight, unmarks a marked one.
    void ToggleChosen(int32_t knight);
    // Takes the knight out of both lists; true when it was in either.
    bool RemoveKnight(int32_t knight);
    bool IsEmpty() const { return m_Knights.empty() && m_Chosen.empty(); }

    // bCaptive adds the second value.
    void Save(cByteWriter& out, bool bCaptive) const;
    // False for a list count that is negative or larger than the bytes left
    // could hold, or for a record cut short.
    bool Load(cByteReader& in, bool bCaptive);
};

using cRansomOfferList = std::vector<std::unique_ptr<cRansomOffer>>;

extern cRansomOfferList gRansomCaptorOffers;
extern cRansomOfferList gRansomCaptiveOffers;

// The offers shown in "Ransom_Captor_Dialog" and "Ransom_Captive_Dialog"
// (null none; they point into the lists above) and which of the two was
// opened last (1 captor, 0 captive).
struct sCurrentRansomOffers
{
    cRansomOffer* m_pCaptive = nullptr;
    cRansomOffer* m_pCaptor = nullptr;
    int32_t m_iLastOpened = 0;
};
extern sCurrentRansomOffers gCurrentRansomOffers;

// The offer of that key in the list, or null.
cRansomOffer* FindRansomOffer(const cRansomOfferList& list, int32_t key);
// Takes the offer out of its list (either) and frees it; the shown offers
// that pointed at it are cleared.
void DeleteRansomOffer(const cRansomOffer* pOffer);
// Frees every offer of both lists and clears the shown offers.
void ClearRansomOffers();

void SaveRansomOffers(cByteWriter& out);
// Empties both lists and the shown offers, then reads them; false (with the
// offers read before the fault kept) for a bad count or a record cut short.
bool LoadRansomOffers(cByteReader& in);
