// ResFont: the font resource of the dialog system, and the text measuring and
// drawing that dialog items, text items, list boxes and balloon help use.
//
// A font is a script file (".gs") that, run with the font-reading dictionary on
// top, defines version, widtharray, gridsize (cell width, cell height), and
// UseFontInfo. A sheet font's glyphs are cells of a picture beside the script
// (stem + ".gr2", else stem + ".bmp" with stem + "_a.bmp" as its alpha), frame k
// showing the glyph of cell index k. A system font (UseFontInfo true) names a face
// (FaceName, Height, Weight, Italic, ...); it is measured and drawn with the
// installed font that matches it (platform/font).
//
// Text codes inside measured and drawn texts: character 1 + two digits selects an
// entry of the text colour table, character 2 + four digits sets the alpha of the
// glyphs after it, 9 is a tab (stops at multiples of 4 x the line height), 10 ends
// a line. Character codes of kGlyphCount and above have no glyph: they measure 0
// and draw nothing.
#pragma once

#include "dialog/ResItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cBillboardSprite;
class cFontFace;
class DlgItem;
class GSInterpreter;

class ResFont : public ResGraphic
{
public:
    static constexpr int32_t kGlyphCount = 30000;
    static constexpr int32_t kMaxFaceName = 31;
    // Justification: the low two bits, and the bit that centres lines vertically.
    enum : int32_t { JUSTIFY_CENTRE = 0, JUSTIFY_LEFT = 1, JUSTIFY_RIGHT = 2, JUSTIFY_MASK = 3, JUSTIFY_VCENTRE = 4 };
    static constexpr uint32_t kCaretColour = 0xA8FFFFFF;   // what dialog items pass
    static constexpr int32_t kSystemSheetCodes = 256;

    struct Glyph
    {
        uint8_t box[4] = {};   // left 0, top 0, cell width, cell height (low 8 bits)
        int32_t width = 0;     // 0 or less: no glyph
        int32_t extra = 0;     // the first number of a version 2 pair
        int32_t cell = 0;      // index of the glyph's cell on the sheet
    };

    // The font description of a system font (the fields of a Windows LOGFONT).
    struct FontInfo
    {
        int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
        uint8_t italic = 0, underline = 0, strikeout = 0, charSet = 0, outPrecision = 0, clipPrecision = 0,
                quality = 0, pitchAndFamily = 0;
        char faceName[kMaxFaceName + 1] = {};
    };

    // A box for drawing: left, top, width, height.
    struct Box
    {
        int32_t left, top, width, height;
    };

    ResFont(ResSys* pOwner, const char16_t* pPath);
    ~ResFont() override;

    void AccountMemory(bool bAdd) override;
    // Runs the font script and loads the picture (or opens the system font).
    bool Load() override;
    bool Unload() override;
    int32_t GetType() const override { return RES_FONT; }
    bool IsFont() const override { return true; }
    bool DrawCentered(DlgItem* pItem, const POINT* pCentre, bool bBlend) override;
    bool Draw(DlgItem* pItem, const RECT* pRect, bool bBlend) override;
    // The path with ".gs" replaced by ".bmp".
    std::u16string GetImagePath() const override;
    SIZE GetSize() const override { return {0, 0}; }
    using ResItem::GetSize;

    bool IsLoaded() const;
    int32_t GetLineHeight() const { return m_iCellHeight; }
    uint32_t GetColour() const { return m_uColour; }
    bool IsSystemFont() const { return m_bSystemFont; }
    int32_t GetVersion() const { return m_iVersion; }
    int32_t GetCellWidth() const { return m_iCellWidth; }
    int32_t GetCellHeight() const { return m_iCellHeight; }
    int32_t GetSpacing() const { return m_iSpacing; }
    int32_t GetCaretWidth() const { return m_iCaretWidth; }
    int32_t GetGlyphCount() const { return m_iGlyphCount; }
    const Glyph& GetGlyph(uint32_t code) const;
    const FontInfo& GetFontInfo() const { return m_FontInfo; }
    cBillboardSprite* GetGlyphSprite() const { return m_pGlyphSprite.get(); }

    // --- Measuring --------------------------------------------------------------------
    // Width of the first n characters.
    int32_t GetTextWidth(const char16_t* pText, int32_t n) const;
    // Characters of the line that starts at pText within the width; the last colour
    // code's number and alpha code's value met are reported (untouched otherwise).
    int32_t BreakLine(const char16_t* pText, int32_t iMaxWidth, int32_t* pColour, int32_t* pAlpha) const;
    // Lines of the text broken at the width, at least 1.
    int32_t CountLines(const char16_t* pText, int32_t iWidth) const;
    void MeasureText(const char16_t* pText, int32_t* pWidth, int32_t* pHeight, int32_t* pWidestLine,
                     int32_t* pLineCount, int32_t iWrapWidth) const;
    int32_t CountLinesFrom(const char16_t* pText, const Box& box, int32_t iFirstLine, int32_t iFirstColumn,
                           bool bWrap) const;

    // --- Drawing ------------------------------------------------------------------------
    void DrawText(const char16_t* pText, const Box& box, int32_t iJustify, int32_t iCaret, int32_t iFirstLine,
                  int32_t iFirstColumn, bool bWrap, uint32_t uCaretColour, const RECT* pClip);
    // The lines of an item that holds its text as separate lines.
    struct LineSource
    {
        virtual ~LineSource() = default;
        virtual int32_t LineCount() const = 0;
        virtual const char16_t* Line(int32_t i) const = 0;
        virtual int32_t FirstVisibleLine() const = 0;
        virtual int32_t CaretLine() const = 0;
        virtual int32_t CaretColumn() const = 0;
        // The item is told how many lines fit.
        virtual void SetVisibleLines(int32_t n) = 0;
    };
    void DrawTextLines(LineSource& item, const Box& box, int32_t iJustify, bool bCaret, int32_t iFirstColumn,
                       uint32_t uCaretColour, const RECT* pClip);
    // Draws n characters at (x, y); returns the caret's x or -1.
    int32_t DrawLine(const char16_t* pText, int32_t x, int32_t y, int32_t iRight, int32_t n, uint32_t* pColour,
                     uint32_t* pAlpha, int32_t iCaretColumn, uint32_t uCaretColour, int32_t iScrolledWidth);

    // The text colour table the colour codes index (the on-screen message system's
    // colour list). Empty until it is set: then no colour code is valid.
    static void SetTextColourTable(const uint32_t* pColours, int32_t iCount);
    static int32_t TextColourCount();
    static uint32_t TextColour(int32_t i);
    // Tick count in milliseconds that makes the caret blink (bit 9); a test may fix it.
    static void SetTickSource(uint32_t (*pTicks)());

    // The procedure that reads font files is compiled once per interpreter.
    static void ForgetReadingProcedure();

protected:
    // One glyph of a sheet font at (x, y): a whole cell, tinted (colour's low 24
    // bits, alpha's low 8 bits). Queued on the glyph sprite.
    virtual void QueueGlyph(const Glyph& glyph, int32_t x, int32_t y, uint32_t colour, uint32_t alpha);
    virtual void FlushGlyphs();
    // A system font's run of characters drawn at (x, y) into the rectangle.
    virtual void DrawSystemRun(const char16_t* pText, int32_t n, const RECT& rect, uint32_t colour);
    // The caret rectangle filled with the colour.
    virtual void FillCaret(const RECT& rect, uint32_t colour);

private:
    bool ReadFontScript(GSInterpreter* pInterp);
    bool LoadPicture();
    // The system font's glyphs rendered into a sheet of its own (codes below
    // kSystemSheetCodes; others are measured but not drawn).
    bool BuildSystemSheet();
    int32_t SystemRunWidth(const char16_t* pText, int32_t n) const;
    // The colour code at pText (character 1): its number when valid, else -1.
    static int32_t ColourCodeNumber(const char16_t* pText);
    static int32_t CodeNumber(const char16_t* pText);
    int32_t Advance(char16_t c) const;
    // The length of a line as shown: what is left after the first column, cut at the end.
    int32_t DrawOneBlock(const char16_t* pText, const Box& box, int32_t iJustify, int32_t iCaret, int32_t iFirstLine,
                         int32_t iFirstColumn, int32_t iLimit, uint32_t uCaretColour, const RECT* pClip);
    bool ApplyMargin(Box& box) const;

    int32_t m_iVersion = 0;
    int32_t m_iCellWidth = 0;
    int32_t m_iCellHeight = 0;
    int32_t m_iSpacing = 0;
    int32_t m_iCaretWidth = 2;
    int16_t m_iGlyphCount = 0;
    std::vector<Glyph> m_Glyphs;
    std::unique_ptr<cBillboardSprite> m_pGlyphSprite;
    std::unique_ptr<cBillboardSprite> m_pCaretSprite;
    std::unique_ptr<cFontFace> m_pSystemFont;
    FontInfo m_FontInfo;
    bool m_bSystemFont = false;
    uint32_t m_uColour = 0xFFFFFFFF;
    bool m_bLoaded = false;
    std::vector<RECT> m_SystemCells;   // sheet rectangle of each code of a system font
    int32_t m_iSystemCellHeight = 0;
};
