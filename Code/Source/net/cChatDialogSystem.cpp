#include "net/cChatDialogSystem.h"

cChatDialogSystem& GetChatDialogSystem()
{
    static cChatDialogSystem s_Chat;
    return s_Chat;
}

void cChatDialogSystem::AddMessage(int32_t iPlayer, const char16_t* pText)
{
    std::u16string text = pText ? pText : u"";
    if (text.size() > kMaxLineLength)
        text.resize(kMaxLineLength);
    m_Lines.push_back({iPlayer, std::move(text)});
    while (m_Lines.size() > kMaxLines)
        m_Lines.pop_front();
}
