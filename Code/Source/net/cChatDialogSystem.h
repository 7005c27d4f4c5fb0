// The chat log of a game: the lines said, whispered and posted by the system
// (player -1), newest last. Only the single-player log is here so far; a
// line keeps at most 259 characters and the log its last 200 lines.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class cChatDialogSystem
{
public:
    static constexpr size_t kMaxLineLength = 259;
    static constexpr size_t kMaxLines = 200;

    struct Line
    {
        int32_t m_iPlayer;
        std::u16string m_Text;
    };

    void AddMessage(int32_t iPlayer, const char16_t* pText);
    const std::deque<Line>& Lines() const { return m_Lines; }
    void Clear() { m_Lines.clear(); }

private:
    std::deque<Line> m_Lines;
};

cChatDialogSystem& GetChatDialogSystem();
