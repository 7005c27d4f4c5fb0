// One game event message as the server sends it to the houses: its type
// (0..22, kNoType none), where on the map it happened (kNoPosition none), up
// to eight recipient player IDs (-1 an empty slot) and up to five (keyword
// index, value) pairs that fill its text's phrase keywords.
#pragma once

#include <cstdint>

struct cUIMessageEvent
{
    static constexpr int32_t kMaxRecipients = 8;
    static constexpr int32_t kMaxKeywords = 5;
    static constexpr int32_t kNoType = 23;
    static constexpr float kNoPosition = -1000000.0f;
    // AddRecipient's "every human house still in the game".
    static constexpr int32_t kAllHumanHouses = -100;

    cUIMessageEvent() = default;
    explicit cUIMessageEvent(int32_t iType) { InitType(iType); }

    // The type, without position, recipients or pairs.
    void InitType(int32_t iType);
    // kAllHumanHouses: the slots are emptied, then every house of the player
    // list that is neither computer-controlled nor out of the game is added.
    // Another ID is added to the first empty slot unless it is already there;
    // with every slot taken it is dropped.
    void AddRecipient(int32_t iPlayer);
    // Every slot holding the ID becomes empty.
    void RemoveRecipient(int32_t iPlayer);
    bool IsRecipient(int32_t iPlayer) const;
    // A recipient is an existing house without the computer flag.
    bool HasHumanRecipient() const;
    // Appends a pair while fewer than five are held; a sixth is dropped.
    void AddKeywordValue(int32_t iIndex, int32_t iValue);
    // Sets each held pair's keyword value (at most five, whatever the count says).
    void ApplyKeywordValues() const;
    void SetPosition(float x, float y)
    {
        m_fPosition[0] = x;
        m_fPosition[1] = y;
    }
    // The position (x, y), or null when it has none.
    const float* GetPosition() const { return m_fPosition[0] == kNoPosition ? nullptr : m_fPosition; }
    // The pairs held, clamped to 0..5.
    int32_t GetKeywordCount() const;

    int32_t m_iType = kNoType;
    float m_fPosition[2] = {kNoPosition, kNoPosition};
    int32_t m_iRecipients[kMaxRecipients] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_iKeywordCount = 0;
    int32_t m_Keywords[kMaxKeywords][2] = {};   // (keyword index, value)
};
