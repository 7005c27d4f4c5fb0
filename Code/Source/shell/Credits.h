// The credits screen: the text of "Graphics/Credits.uni" rises over the
// dialog "Credits_dlg", one line at a time. Each line starts with a large
// decorated first letter; lines fade in over the bottom 180 pixels and out
// between y 100 and 30; a line marked "&t" is a title in the bigger fonts, a
// line marked "&l" starts at the left edge; the text repeats when it is used
// up. Every 18 ms the lines rise one pixel.
//
// "Graphics/Credits.uni" is UTF-16 little-endian text: its first character
// (the byte-order mark) is skipped, lines end with a carriage return and the
// character after it is skipped. Markers stand at the start of a line.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class ResFont;
struct GSOperatorEntry;

class cCreditsLine
{
public:
    // Takes the line's text (markers included).
    cCreditsLine(const std::u16string& text, ResFont* pLetterSm, ResFont* pLetterLg, ResFont* pText30,
                 ResFont* pText50);
    int32_t GetHeight() const;

    std::u16string m_Text;
    int32_t m_iXOffset = 100;
    bool m_bTitle = false;
    int32_t m_iY = 0;
    int32_t m_iAlpha = 0;
    ResFont* m_pLetterFont = nullptr;
    ResFont* m_pTextFont = nullptr;
    int32_t m_iLetterWidth = 0;
    int32_t m_iRestWidth = 0;
};

class cCredits
{
public:
    static constexpr uint32_t kStepMs = 18;

    void Open();
    void Close();
    void Draw();
    // The whole file, or no text on any failure.
    void LoadText(const char16_t* pFile);
    void Step();
    void ReadNextLine();
    bool IsOpen() const { return m_bOpen; }
    const std::list<cCreditsLine>& Lines() const { return m_Lines; }
    int32_t AreaHeight() const { return m_iHeight; }

private:
    void DrawLine(const cCreditsLine& line) const;

    std::list<cCreditsLine> m_Lines;
    uint32_t m_uNextStep = 0;
    int32_t m_iLeft = 0, m_iTop = 0, m_iWidth = 0, m_iHeight = 0;
    ResFont* m_Fonts[4] = {};
    std::u16string m_Text;
    size_t m_uReadPos = 1;
    bool m_bHasText = false;
    bool m_bOpen = false;
};

cCredits& GetCredits();

extern const GSOperatorEntry g_CreditsFunctions[];
