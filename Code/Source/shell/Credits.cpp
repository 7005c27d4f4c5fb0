#include "shell/Credits.h"

#include <algorithm>
#include <vector>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "platform/win/WinApi.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"

namespace
{
constexpr const char16_t* kCreditsDialog = u"Credits_dlg";
constexpr const char16_t* kFile = u"Graphics/Credits.uni";
constexpr const char16_t* kFontNames[4] = {u"illuminated letters_sm", u"illuminated letters_lg", u"lombardic_30pt",
                                           u"lombardic_50pt"};
// The text colour when the interface colour table is empty: old gold.
constexpr uint32_t kDefaultColour = 0xFFF2D58A;

int32_t LineHeight(const ResFont* pFont) { return pFont ? pFont->GetLineHeight() : 0; }

int32_t TextWidth(const ResFont* pFont, const char16_t* pText, size_t n)
{
    return pFont && n ? pFont->GetTextWidth(pText, static_cast<int32_t>(n)) : 0;
}
}  // namespace

cCredits& GetCredits()
{
    static cCredits s_Credits;
    return s_Credits;
}

cCreditsLine::cCreditsLine(const std::u16string& text, ResFont* pLetterSm, ResFont* pLetterLg, ResFont* pText30,
                           ResFont* pText50)
{
    const bool bTitle = text.find(u"&t") != std::u16string::npos;
    const bool bLeft = text.find(u"&l") != std::u16string::npos;
    m_bTitle = bTitle;
    m_iXOffset = bTitle ? 100 - 118 : bLeft ? 100 - 100 : 100;
    const size_t cut = std::min(text.size(), size_t{2} * ((bTitle ? 1 : 0) + (bLeft ? 1 : 0)));
    m_Text = text.substr(cut);
    m_pLetterFont = bTitle ? pLetterLg : pLetterSm;
    m_pTextFont = bTitle ? pText50 : pText30;
    if (!m_Text.empty())
        m_iLetterWidth = TextWidth(m_pLetterFont, m_Text.c_str(), 1);
    if (m_Text.size() > 1)
        m_iRestWidth = TextWidth(m_pTextFont, m_Text.c_str() + 1, m_Text.size() - 1);
}

int32_t cCreditsLine::GetHeight() const
{
    if (m_Text.size() <= 1)
        return LineHeight(m_pLetterFont);
    const int32_t width = 552 - m_iXOffset - m_iLetterWidth;
    const int32_t rows = m_pTextFont ? m_pTextFont->CountLines(m_Text.c_str() + 1, std::max(width, 1)) : 1;
    return std::max(LineHeight(m_pLetterFont), (rows + 1) * LineHeight(m_pTextFont));
}

void cCredits::LoadText(const char16_t* pFile)
{
    m_Text.clear();
    m_bHasText = false;
    std::vector<uint8_t> bytes;
    if (!cFileSystem::ReadWholeFile(pFile, bytes) || bytes.size() < 2)
        return;
    m_Text.resize(bytes.size() / 2);
    for (size_t i = 0; i < m_Text.size(); ++i)
        m_Text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    m_bHasText = true;
}

void cCredits::ReadNextLine()
{
    if (!m_bHasText)
        return;
    if (m_uReadPos >= m_Text.size())
        m_uReadPos = 1;  // the credits repeat
    const size_t end = m_Text.find(u'\r', m_uReadPos);
    const size_t stop = end == std::u16string::npos ? m_Text.size() : end;
    const std::u16string text = m_Text.substr(m_uReadPos, stop - m_uReadPos);
    m_uReadPos = end == std::u16string::npos ? m_Text.size() : end + 2;
    cCreditsLine line(text, m_Fonts[0], m_Fonts[1], m_Fonts[2], m_Fonts[3]);
    line.m_iY = m_Lines.empty() ? m_iHeight - 110 : m_Lines.back().m_iY + m_Lines.back().GetHeight();
    m_Lines.push_back(std::move(line));
}

void cCredits::Open()
{
    if (m_bOpen)
        return;
    DlgItem* pDialog = FindFrontEndItem(kCreditsDialog);
    for (int32_t i = 0; i < 4; ++i)
    {
        ResItem* pRes = g_pDlgSys ? g_pDlgSys->FindResource(kFontNames[i]) : nullptr;
        m_Fonts[i] = pRes && pRes->IsFont() ? static_cast<ResFont*>(pRes) : nullptr;
        if (m_Fonts[i])
            m_Fonts[i]->AddRef(pDialog);
    }
    OpenGameDialog(kCreditsDialog);
    LoadText(kFile);
    m_uReadPos = 1;
    if (pDialog)
    {
        const RECT& r = pDialog->GetRect();
        m_iLeft = r.left, m_iTop = r.top, m_iWidth = r.right - r.left, m_iHeight = r.bottom - r.top;
    }
    else
        m_iLeft = 0, m_iTop = 0, m_iWidth = 800, m_iHeight = 600;
    m_bOpen = true;
    m_uNextStep = timeGetTime();
    ReadNextLine();
}

void cCredits::Close()
{
    DlgItem* pDialog = FindFrontEndItem(kCreditsDialog);
    CloseGameDialog(kCreditsDialog);
    for (ResFont*& pFont : m_Fonts)
    {
        if (pFont && m_bOpen)
            pFont->Release(pDialog, false);
        pFont = nullptr;
    }
    m_Lines.clear();
    m_Text.clear();
    m_bHasText = false;
    m_bOpen = false;
}

void cCredits::Step()
{
    m_uNextStep += kStepMs;
    const int32_t c = m_iHeight - 180;
    for (cCreditsLine& line : m_Lines)
    {
        const int32_t oldY = line.m_iY;
        const int32_t y = --line.m_iY;
        if (y > c)
            line.m_iAlpha += (255 - line.m_iAlpha) / (y - c);
        else if (y > 100)
            line.m_iAlpha = 255;
        else if (y > 30)
            line.m_iAlpha -= line.m_iAlpha / (oldY - 31);
        else
            line.m_iAlpha = 0;
    }
    if (!m_Lines.empty() && m_Lines.front().m_iY < 30)
        m_Lines.pop_front();
    if (m_Lines.empty() || m_Lines.back().m_iY < m_iHeight - m_Lines.back().GetHeight() - 110)
        ReadNextLine();
}

void cCredits::DrawLine(const cCreditsLine& line) const
{
    uint32_t colour = ResFont::TextColourCount() > 0 ? ResFont::TextColour(0) : kDefaultColour;
    uint32_t alpha = static_cast<uint32_t>(std::clamp(line.m_iAlpha, 0, 255));
    if (line.m_Text.empty())
        return;
    if (line.m_Text.size() == 1)
    {
        if (line.m_pTextFont)
            line.m_pTextFont->DrawLine(line.m_Text.c_str(), m_iLeft, m_iTop + line.m_iY, m_iLeft + m_iWidth, 1,
                                       &colour, &alpha, -1, 0, 0);
        return;
    }
    const int32_t x = line.m_iXOffset + 118;
    if (line.m_pLetterFont)
        line.m_pLetterFont->DrawLine(line.m_Text.c_str(), x, m_iTop + line.m_iY, 800, 1, &colour, &alpha, -1, 0, 0);
    if (!line.m_pTextFont)
        return;
    const int32_t width = std::max(670 - x - line.m_iLetterWidth, 1);
    const char16_t* pRest = line.m_Text.c_str() + 1;
    for (int32_t row = 0; *pRest; ++row)
    {
        int32_t n = line.m_pTextFont->BreakLine(pRest, width, nullptr, nullptr);
        if (n <= 0)
            n = 1;
        line.m_pTextFont->DrawLine(pRest, x + line.m_iLetterWidth,
                                   m_iTop + line.m_iY + 10 + row * line.m_pTextFont->GetLineHeight(), 800, n,
                                   &colour, &alpha, -1, 0, 0);
        for (int32_t i = 0; i < n && *pRest; ++i)
            ++pRest;
        while (*pRest == u' ')
            ++pRest;
    }
}

void cCredits::Draw()
{
    if (!m_bOpen)
        return;
    const uint32_t now = timeGetTime();
    if (static_cast<int32_t>(now - m_uNextStep) >= 0)
        Step();
    for (const cCreditsLine& line : m_Lines)
        DrawLine(line);
}

namespace
{
int32_t SF_open_credits(GSInterpreter*)
{
    if (IsDialogOpen(kCreditsDialog))
        return 0;
    CloseGameDialog(u"Start_Dlg");
    GetCredits().Open();
    return 0;
}

int32_t SF_close_credits(GSInterpreter*)
{
    GetCredits().Close();
    return 0;
}

int32_t SF_draw_credits(GSInterpreter*)
{
    GetCredits().Draw();
    return 0;
}
}  // namespace

const GSOperatorEntry g_CreditsFunctions[] = {
    {"open_credits", SF_open_credits},
    {"close_credits", SF_close_credits},
    {"draw_credits", SF_draw_credits},
    {nullptr, nullptr},
};
