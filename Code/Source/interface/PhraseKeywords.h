// Phrase keywords: the {keyword} fields of interface texts and the values
// that fill them.
//
// Code that shows a composed text first sets the values the text's fields
// need (a player ID, an amount, a vassal ID, ...) into the 41 keyword values,
// then asks GetPhraseText for the token's text with every field replaced.
// A value index is a role, not a keyword: several keywords read one index
// (amount, regions and crowns all read index 0).
//
// PhraseKeywordTable holds the 77 keywords in a fixed order. A field matches
// the first keyword that begins with the field's name ({kingdom} is
// kingdom_id, {} is the first keyword, version). Each keyword formats into a
// buffer of its own that keeps its text until the keyword runs again.
//
// The values and the counter live for the whole run and are not saved.
// Main thread only.
#pragma once

#include <cstdint>

struct GSOperatorEntry;
struct GSConstantEntry;

inline constexpr int32_t kPhraseKeywordCount = 41;

// The value roles scripts name through the constant table.
enum : int32_t
{
    KEYWORD_DATA_AMOUNT = 0,
    KEYWORD_DATA_COST = 1,
    KEYWORD_DATA_PLAYER_ID = 2,
    KEYWORD_DATA_OTHER_PLAYER_ID = 3,
    KEYWORD_DATA_REGION_ID = 5,
    KEYWORD_DATA_ESTATE_ID = 6,
    KEYWORD_DATA_MUNI_ID = 8,
    KEYWORD_DATA_AGREEMENT_TYPE = 9,
    KEYWORD_DATA_AGREEMENT_MONTHS = 10,
    KEYWORD_DATA_WON_STATUS = 11,
    KEYWORD_DATA_INTERNET_GROUP_ID = 12,
    KEYWORD_DATA_SECONDS = 13,
    KEYWORD_DATA_VASSAL_ID = 15,
    KEYWORD_DATA_MAX_AMOUNT = 16,
    KEYWORD_DATA_PLAYER_INFO_INDEX = 36,
    KEYWORD_DATA_GS_PROFILE_ID = 37,
};

// The keyword values (all 0 at start) and the running number of {counter}
// (0 at start, one more after each use, never reset).
extern int32_t gPhraseKeywordValues[kPhraseKeywordCount];
extern int32_t gPhraseCounter;

// Sets value n (0..40); another n is ignored.
void SetKeywordValue(int32_t n, int32_t iValue);
// Value n (0..40), 0 for another n.
int32_t GetKeywordValue(int32_t n);
// Sets all 41 values from the block (nothing for null).
void SetAllKeywordData(const int32_t* pValues);
// Copies all 41 values into the block (nothing for null).
void SaveKeywordValues(int32_t* pValues);

// The token's text in the current language with its fields replaced, into
// pBuffer of iCapacity characters (always terminated when iCapacity > 0).
// A token the text table does not hold gives " " and false; otherwise the
// answer is true even when the substitution stopped early.
bool GetPhraseText(const char16_t* pKey, char16_t* pBuffer, int32_t iCapacity);
// The same, but a token without a text stands as the token itself (cut to
// fit), for the screens that show a key they cannot resolve as it is.
bool GetPhraseTextOrKey(const char16_t* pKey, char16_t* pBuffer, int32_t iCapacity);

class PhraseKeywordTable
{
public:
    static constexpr int32_t kRowCount = 77;
    // Characters of a token's text that take part in a substitution.
    static constexpr int32_t kMaxSourceChars = 9999;
    // Nested phrases (a keyword whose text is itself a phrase) stop at this
    // depth: deeper fields yield nothing, so a phrase that names itself ends.
    static constexpr int32_t kMaxNesting = 4;

    using Getter = const char16_t* (*)(int32_t row);
    struct Row
    {
        int32_t m_iId;
        const char16_t* m_pKeyword;
        Getter m_pGetter;
    };

    // Copies pSource into pOut (capacity iCapacity characters), each field
    // replaced by its keyword's text. False when a field is not closed, names
    // no keyword, or the output is full (then cut to iCapacity - 1
    // characters); pOut is always terminated when iCapacity > 0.
    static bool Substitute(const char16_t* pSource, char16_t* pOut, int32_t iCapacity);
    // The rows in table order (kRowCount of them, then the end row {-1}).
    static const Row* GetRows();
    // The first row whose keyword begins with the n characters of the name,
    // -1 when none.
    static int32_t FindRow(const char16_t* pName, int32_t n);
};

// SetKeywordData, SetItemTextPhrase, AddListItemPhrase
extern const GSOperatorEntry g_PhraseFunctions[];
// The KEYWORD_DATA_ constants.
extern const GSConstantEntry g_PhraseConstants[];
