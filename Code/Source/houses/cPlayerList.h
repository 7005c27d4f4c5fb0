// The houses of a game: 16 slots indexed by player ID and the house count.
#pragma once

#include <cstdint>
#include <memory>

#include "houses/cPlayer.h"

class cPlayerList
{
public:
    static constexpr int32_t kMaxPlayers = 16;
    static constexpr int32_t kSaveVersion = 10;

    // The house of index 0..15 below the count, else null.
    cPlayer* GetPlayer(int32_t i) const { return i >= 0 && i < m_iCount ? m_Players[i].get() : nullptr; }
    int32_t GetCount() const { return m_iCount; }
    // Appends a house; null when the list is full.
    cPlayer* AddPlayer()
    {
        if (m_iCount >= kMaxPlayers)
            return nullptr;
        m_Players[m_iCount] = std::make_unique<cPlayer>(m_iCount);
        return m_Players[m_iCount++].get();
    }
    // Deletes every house.
    void DeleteAll()
    {
        for (auto& p : m_Players)
            p.reset();
        m_iCount = 0;
    }

private:
    std::unique_ptr<cPlayer> m_Players[kMaxPlayers];
    int32_t m_iCount = 0;
};
