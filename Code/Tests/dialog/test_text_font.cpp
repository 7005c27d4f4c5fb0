// Fonts: reading font scripts (sheet and system fonts), and measuring, breaking,
// wrapping, justifying and drawing text with colour and alpha codes, tabs and the
// blinking caret.
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "platform/font/FontFace.h"

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/TempFolder.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Draws into a record instead of the renderer.
class RecordingFont : public ResFont
{
public:
    using ResFont::ResFont;
    // One glyph as the layout code hands it over, after margin, justification and line breaks are
    // applied, so a test can check positions without a renderer.
    struct Quad
    {
        // cell is the index of the picture on the font sheet, not the character code: in the sheet
        // made by SheetFont, 'A' is cell 33.
        int32_t x, y, cell;
        // Kept apart because a colour code and an alpha code change them independently; the colour
        // keeps its own top byte of 0xFF even when alpha is 128.
        uint32_t colour, alpha;
    };
    // The records grow across draws, so a test that draws more than once with one font clears them
    // in between.
    std::vector<Quad> quads;
    std::vector<RECT> carets;
    std::vector<std::u16string> runs;
    int32_t flushes = 0;

    // Joins the glyph positions in the order they were queued, for example "5,0 15,0" for two
    // glyphs on one line. Comparing this one string checks count, order and position together, and
    // an empty string means that nothing was drawn.
    std::string Xs() const
    {
        std::string s;
        for (const Quad& q : quads)
            s += (s.empty() ? "" : " ") + std::to_string(q.x) + "," + std::to_string(q.y);
        return s;
    }

protected:
    void QueueGlyph(const Glyph& g, int32_t x, int32_t y, uint32_t colour, uint32_t alpha) override
    {
        quads.push_back({x, y, g.cell, colour, alpha});
    }
    void FlushGlyphs() override { ++flushes; }
    void FillCaret(const RECT& rect, uint32_t) override { carets.push_back(rect); }
    // Takes exactly n characters, so the run need not end at a terminator, and copies them, so the
    // record outlives the caller's text.
    void DrawSystemRun(const char16_t* p, int32_t n, const RECT&, uint32_t) override { runs.emplace_back(p, n); }
};

// The clock that the caret's blinking reads. The tests expect a caret at 0x200 and 0x600 and none
// at 0x1FF: the first two have the bit 0x200 set, the last has not.
uint32_t g_Ticks = 0x200;
// Reads the variable on each call, so a test can move the time after SetUp has installed this
// function.
uint32_t Ticks()
{
    return g_Ticks;
}

// A version 1 sheet font: codes 32..127 are 10 wide (code 'W' 12), cells 10 x 10.
std::string SheetFont(const std::string& extra = "")
{
    // Codes 0 to 31 get width 0 and so no cell on the sheet, which makes code 32 the first one
    // with a picture.
    std::string widths;
    for (int c = 0; c < 128; ++c)
        widths += std::to_string(c < 32 ? 0 : c == 'W' ? 12 : 10) + " ";
    // The extra text comes last, so a name it defines again, such as /gridsize, is read after the
    // definition here.
    return "/version 1 def /widtharray [ " + widths + "] def /gridsize { 10 10 } def "
           "/originoffset { 0 0 } def /columns 16 def /UseFontInfo false def " + extra;
}

// Gives each test its own folder, interpreter, dialog system and resource system, and sets the
// static state of ResFont and the file system. That static state outlives a test, which is why
// SetUp sets it afresh and TearDown takes the ResFont part back.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary folder acts as the install folder, so a script written there by Font() is
        // found by its bare name.
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        OsChangeDirectory(u"\\");
        // Tables holding just the closing null entry: the interpreter gets no operators or
        // constants from the test.
        static const GSOperatorEntry kNone[] = {{nullptr, nullptr}};
        static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
        m_pInterp = std::make_unique<GSInterpreter>(kNone, kNoConstants, 0, 0, GS_NAME_CAPACITY);
        // Each object is handed a raw pointer to the one before it, interpreter, then dialog
        // system, then resource system, so they are built in this order and must be released in
        // the reverse one.
        m_pDlgSys = std::make_unique<DlgSys>(m_pInterp.get(), nullptr, SIZE{800, 600});
        m_pSys = std::make_unique<ResSys>(m_pDlgSys.get(), ResSys::kDefaultBuckets, ResSys::kDefaultBudget);
        // Names defined by a font script stay behind for the next font, so a test must not begin
        // with those of an earlier test.
        ResFont::ForgetReadingProcedure();
        ResFont::SetTickSource(Ticks);
        // Three entries make the colour codes 00 to 02 valid; the tests use 07 and 99 as invalid
        // ones.
        const uint32_t colours[] = {0xFF112233, 0xFF445566, 0xFF778899};
        ResFont::SetTextColourTable(colours, 3);
        g_Ticks = 0x200;
    }
    void TearDown() override
    {
        // The fonts were built with a pointer to the resource system, so they go before it. The
        // interpreter is left to the fixture's destructor, which runs after the dialog system is
        // gone.
        m_Fonts.clear();
        ResFont::ForgetReadingProcedure();
        // The tick source and the colour table are static; resetting them keeps this fixture's
        // values from reaching whatever runs next in the process.
        ResFont::SetTickSource(nullptr);
        ResFont::SetTextColourTable(nullptr, 0);
        m_pSys.reset();
        m_pDlgSys.reset();
    }

    // Writes the script, then constructs and loads a font from it. The returned reference stays
    // valid when more fonts are added, because the vector holds pointers and the fonts themselves
    // do not move.
    RecordingFont& Font(const std::string& name, const std::string& script)
    {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before Load reads it.
        std::ofstream(m_Folder.Path() / name, std::ios::binary) << script;
        // Drops what the file system remembered from before the write, which matters when a test
        // creates a file or replaces one.
        cFileSystem::InvalidateCache();
        m_Fonts.push_back(std::make_unique<RecordingFont>(m_pSys.get(), Utf8ToU16(name).c_str()));
        RecordingFont& font = *m_Fonts.back();
        EXPECT_TRUE(font.Load()) << name;
        return font;
    }

    cTempFolder m_Folder{"text_font"};
    std::unique_ptr<GSInterpreter> m_pInterp;
    std::unique_ptr<DlgSys> m_pDlgSys;
    std::unique_ptr<ResSys> m_pSys;
    std::vector<std::unique_ptr<RecordingFont>> m_Fonts;
};
}

TEST_F(FontTest, SheetFontsReadTheirWidthsCellsAndCaret)
{
    RecordingFont& font = Font("sheet.gs", SheetFont());
    EXPECT_FALSE(font.IsSystemFont());
    EXPECT_EQ(font.GetVersion(), 1);
    EXPECT_EQ(font.GetGlyphCount(), 128);
    EXPECT_EQ(font.GetCellWidth(), 10);
    EXPECT_EQ(font.GetLineHeight(), 10);
    EXPECT_EQ(font.GetSpacing(), 0);
    EXPECT_EQ(font.GetCaretWidth(), 2);      // 10 / 4, at least 2
    EXPECT_EQ(font.GetGlyph(31).width, 0);
    EXPECT_EQ(font.GetGlyph(32).cell, 0);    // the first glyph with a width
    EXPECT_EQ(font.GetGlyph('A').cell, 'A' - 32);
    EXPECT_EQ(font.GetGlyph('A').box[2], 10);
    EXPECT_EQ(font.GetGlyph(200).width, 0);
    EXPECT_EQ(font.GetGlyph(40000).width, 0);  // beyond the glyph table
    // The interpreter is shared by the fonts of a test, so a load must leave no operands behind
    // for the next one.
    EXPECT_EQ(m_pInterp->OperandCount(), 0);

    // Loading a loaded font changes nothing, even when the file changed.
    std::ofstream(m_Folder.Path() / "sheet.gs", std::ios::binary) << SheetFont("/gridsize { 20 20 } def");
    // Without this the unchanged width below could come from a cached file and would not show that
    // a second Load leaves the font alone.
    cFileSystem::InvalidateCache();
    EXPECT_TRUE(font.Load());
    EXPECT_EQ(font.GetCellWidth(), 10);

    // Version 2: pairs of (extra, width); 512 numbers give 256 glyphs.
    std::string pairs;
    // The extra value is the code itself, so a swapped or shifted pair would show: 'a' must give
    // extra 97 and width 8.
    for (int c = 0; c < 256; ++c)
        pairs += std::to_string(c) + " " + std::to_string(c >= 32 ? 8 : 0) + " ";
    RecordingFont& v2 = Font("v2.gs", "/version 2 def /widtharray [ " + pairs + "] def /gridsize { 8 12 } def "
                                      "/originoffset { 0 0 } def /UseFontInfo false def");
    EXPECT_EQ(v2.GetGlyphCount(), 256);
    EXPECT_EQ(v2.GetGlyph('a').width, 8);
    EXPECT_EQ(v2.GetGlyph('a').extra, 'a');
    EXPECT_EQ(v2.GetGlyph(255).cell, 255 - 32);
    EXPECT_EQ(v2.GetLineHeight(), 12);

    // Names stay in the font-reading dictionary: a file without version and
    // UseFontInfo takes what the file before it left.
    RecordingFont& inherits = Font("inherits.gs", "/widtharray [ 0 5 5 ] def /gridsize { 5 6 } def "
                                                  "/originoffset { 0 0 } def");
    EXPECT_EQ(inherits.GetVersion(), 2);
    EXPECT_EQ(inherits.GetGlyphCount(), 1);   // 3 numbers of version 2 make one glyph
    EXPECT_EQ(inherits.GetGlyph(0).width, 5);
    // The pair comes from the end of the array: the last two numbers, 5 and 5, make glyph 0.
    // Reading from the front would give the pair 0 and 5, and so an extra of 0.
    EXPECT_EQ(inherits.GetGlyph(0).extra, 5);
    // The odd number left over from the three must be taken off the stack as well.
    EXPECT_EQ(m_pInterp->OperandCount(), 0);
}

TEST_F(FontTest, AFontNeverLoadedMeasuresNothingUntilItLoads)
{
    // One that was never loaded and one whose file is missing: no glyph
    // anywhere, every text 0 wide, and nothing drawn.
    RecordingFont unloaded(m_pSys.get(), u"later.gs");
    RecordingFont missing(m_pSys.get(), u"missing.gs");
    EXPECT_FALSE(missing.Load());
    for (RecordingFont* pFont : {&unloaded, &missing})
    {
        // The first code, an ordinary one, the last place in the table and the first place beyond
        // it.
        for (uint32_t code : {0u, 65u, uint32_t(ResFont::kGlyphCount - 1), uint32_t(ResFont::kGlyphCount)})
            EXPECT_EQ(pFont->GetGlyph(code).width, 0) << code;
        EXPECT_EQ(pFont->GetTextWidth(u"AW", 2), 0);
        pFont->DrawText(u"AW", {0, 0, 100, 20}, ResFont::JUSTIFY_LEFT, -1, 0, 0, true, ResFont::kCaretColour,
                        nullptr);
        EXPECT_TRUE(pFont->quads.empty());
    }
    // The file is created after the font object, so constructing a font does not depend on its
    // file; Load does.
    std::ofstream(m_Folder.Path() / "later.gs", std::ios::binary) << SheetFont();
    cFileSystem::InvalidateCache();
    ASSERT_TRUE(unloaded.Load());
    // 10 for 'A' and 12 for 'W'.
    EXPECT_EQ(unloaded.GetTextWidth(u"AW", 2), 22);
    EXPECT_EQ(unloaded.GetGlyph(ResFont::kGlyphCount - 1).width, 0);
}

TEST_F(FontTest, ValuesBeyondTheFontsLimitsAreRefusedNotReadPast)
{
    std::string widths;
    // 200 widths of 7, with one of 5000 at code 65.
    for (int c = 0; c < 200; ++c)
        widths += c == 65 ? "5000 " : "7 ";
    RecordingFont& font = Font("wide.gs", "/version 1 def /widtharray [ " + widths + "] def /gridsize { 8 8 } def "
                                          "/originoffset { 0 0 } def /UseFontInfo false def");
    EXPECT_EQ(font.GetGlyphCount(), 200);
    EXPECT_EQ(font.GetGlyph(65).width, 0);   // a width no glyph can have: no glyph
    // Cells are counted over glyphs that have a width. Codes 0 to 64 take cells 0 to 64, the
    // refused code 65 takes none, and so code 66 gets cell 65 and not 66.
    EXPECT_EQ(font.GetGlyph(66).cell, 65);
    EXPECT_EQ(font.GetTextWidth(u"\x7531\x7532", 2), 0);   // codes beyond the table measure nothing
    EXPECT_EQ(m_pInterp->OperandCount(), 0);

    // A LastCharacter beyond the glyph table is cut to it.
    RecordingFont& system = Font("last.gs", "/version 1 def /widtharray [ ] def /gridsize { 7 15 } def "
                                            "/originoffset { 0 0 } def /UseFontInfo true def /FirstCharacter 32 def "
                                            "/LastCharacter 40000 def /FontColor 0 def /CharSet 0 def "
                                            "/ClipPrecision 0 def /Escapement 0 def /Height -10 def /Italic 0 def "
                                            "/Orientation 0 def /OutPrecision 0 def /PitchAndFamily 0 def "
                                            "/Quality 0 def /Strikeout 0 def /Underline 0 def /Weight 400 def "
                                            "/Width 0 def /FaceName \"Arial\" def");
    EXPECT_EQ(system.GetGlyphCount(), ResFont::kGlyphCount);
    EXPECT_EQ(m_pInterp->OperandCount(), 0);

    // Files whose values do not add up are refused and leave the stack as it was.
    std::string huge;
    // 10005 numbers, meant to overflow the operand stack while the array is still being built.
    for (int c = 0; c < 10005; ++c)
        huge += "7 ";
    struct Case
    {
        const char* what;
        std::string script;
    };
    const Case cases[] = {
        {"more widths than the operand stack holds",
         "/version 1 def /widtharray [ " + huge + "] def /gridsize { 8 8 } def /UseFontInfo false def"},
        {"a grid of one value", "/version 1 def /widtharray [ 1 2 ] def /gridsize { 8 } def /UseFontInfo false def"},
        {"no file", ""},
    };
    for (const Case& c : cases) {
        // Otherwise a name that the bad script does not define could be filled in from the font
        // read before it.
        ResFont::ForgetReadingProcedure();
        // The missing file has a name of its own, because bad.gs is still in the folder from the
        // cases before.
        const std::string name = c.script.empty() ? "absent.gs" : "bad.gs";
        if (!c.script.empty()) {
            std::ofstream(m_Folder.Path() / name, std::ios::binary) << c.script;
            cFileSystem::InvalidateCache();
        }
        // Built directly, since Font() expects the load to succeed.
        RecordingFont bad(m_pSys.get(), Utf8ToU16(name).c_str());
        EXPECT_FALSE(bad.Load()) << c.what;
        EXPECT_FALSE(bad.IsLoaded()) << c.what;
        // A refused file must not leave its numbers behind, not even those pushed before the
        // failure.
        EXPECT_EQ(m_pInterp->OperandCount(), 0) << c.what;
        bad.quads.clear();
        bad.DrawText(u"ab", {0, 0, 100, 20}, ResFont::JUSTIFY_LEFT, -1, 0, 0, true, 0, nullptr);
        EXPECT_TRUE(bad.quads.empty()) << c.what;   // a font that is not loaded draws nothing
    }
}

TEST_F(FontTest, SystemFontsAreMeasuredWithTheFontThatDraws)
{
    const std::string longName(40, 'F');
    // FirstCharacter is 48, the code of '0', and LastCharacter is 128. The checks below show that
    // the first is included and the last is not: '0' has cell 0, while code 128 has no width.
    RecordingFont& font = Font("system.gs", "/version 1 def /widtharray [ ] def /gridsize { 7 15 } def "
                                            "/originoffset { 0 0 } def /UseFontInfo true def "
                                            "/FirstCharacter 48 def /LastCharacter 128 def /FontColor 255 def "
                                            "/CharSet 0 def /ClipPrecision 0 def /Escapement 0 def /Height -12 def "
                                            "/Italic 0 def /Orientation 0 def /OutPrecision 0 def "
                                            "/PitchAndFamily 0 def /Quality 0 def /Strikeout 0 def "
                                            "/Underline 0 def /Weight 700 def /Width 0 def /FaceName \"" +
                                                longName + "\" def");
    ASSERT_TRUE(font.IsSystemFont());
    // The script's 255 is 0x000000FF; the top byte is then filled with 0xFF.
    EXPECT_EQ(font.GetColour(), 0xFF0000FFu);   // alpha made opaque
    EXPECT_EQ(font.GetGlyphCount(), 128);
    EXPECT_EQ(font.GetFontInfo().weight, 700);
    EXPECT_EQ(font.GetFontInfo().height, -12);
    EXPECT_EQ(std::string(font.GetFontInfo().faceName), std::string(31, 'F'));   // cut to 31
    EXPECT_EQ(font.GetGlyph(32).width, 0);                                       // below FirstCharacter
    EXPECT_GT(font.GetGlyph('W').width, font.GetGlyph('i').width);              // the face's own widths
    EXPECT_EQ(font.GetGlyph(128).width, 0);
    EXPECT_EQ(font.GetGlyph('0').cell, 0);
    EXPECT_EQ(m_pInterp->OperandCount(), 0);

    // A system font draws its run as it stands and puts the caret after c characters.
    const int32_t caret = font.DrawLine(u"0WW", 10, 0, 500, 3, nullptr, nullptr, 1, ResFont::kCaretColour, 0);
    // The text arrives as one run and not glyph by glyph, so it is recorded in runs.
    ASSERT_EQ(font.runs.size(), 1u);
    EXPECT_EQ(font.runs[0], u"0WW");
    // DrawLine returns the x of the caret. Column 1 lies after '0', hence the start at 10 plus
    // that one width.
    EXPECT_EQ(caret, 10 + font.GetGlyph('0').width);
}

TEST_F(FontTest, MeasuresWidthsLineBreaksAndBlocks)
{
    RecordingFont& font = Font("sheet.gs", SheetFont());
    struct Width
    {
        const char16_t* text;
        int32_t n, width;
    };
    // Literals are split after \x01 and \x02 because a hex escape would swallow the digits that
    // follow. In "a\tb" the tab moves from 10 to the stop at 40 and 'b' ends at 50. The invalid
    // colour code 99 measures its two digits and the 'a', 30 in all, as the control character
    // itself has no width.
    const Width widths[] = {
        {u"ab", 0, 0},         {u"ab", 2, 20},
        {u"\tb", 2, 50},       // a tab at 0 goes to the stop at 4 x 10
        {u"a\tb", 3, 50},      {u"\x01" u"01a", 4, 10},  // a valid colour code has no width
        {u"\x01" u"99a", 4, 30},                          // an invalid one measures as characters
        {u"\x02" u"0128a", 6, 10},
        {u"a\t", 2, 10},       // the last character counts its glyph (none), not a tab stop
    };
    for (const Width& w : widths)
        EXPECT_EQ(font.GetTextWidth(w.text, w.n), w.width) << U16ToUtf8(w.text);

    struct Break
    {
        const char16_t* text;
        int32_t max, length;
    };
    // The length counts characters of the text, not pixels. In the last case the three characters
    // of the colour code and "ab" make 5, while the measured width is just 20.
    const Break breaks[] = {
        {u"ab cd", 40, 2},       // at the space
        {u"abcdef", 40, 3},      // one before the character that did not fit
        {u"ab\ncd", 100, 2},     // a line feed ends the line
        {u"a", 5, 1},            // nothing fits: one character
        {u"ab", 100, 2},
        {u"\x01" u"02ab cd", 40, 5},   // codes count their characters and no width
    };
    for (const Break& b : breaks)
        EXPECT_EQ(font.BreakLine(b.text, b.max, nullptr, nullptr), b.length) << U16ToUtf8(b.text);
    // Both start at -1, a value no code in the text can give, so an output that was not written
    // would show.
    int32_t colour = -1, alpha = -1;
    font.BreakLine(u"\x01" u"02a\x02" u"0077b", 100, &colour, &alpha);
    EXPECT_EQ(colour, 2);
    EXPECT_EQ(alpha, 77);

    EXPECT_EQ(font.CountLines(u"ab cd", 40), 2);
    // Breaks into "abc", "def" and "gh": without a space, a line ends one character before the one
    // that did not fit.
    EXPECT_EQ(font.CountLines(u"abcdefgh", 40), 3);
    EXPECT_EQ(font.CountLines(u"", 40), 1);

    int32_t w = 0, h = 0, widest = 0, lines = 0;
    font.MeasureText(u"ab\nabcd\nabcd", &w, &h, &widest, &lines, 0);
    // Width of the widest line, height of three lines of 10, the widest line and the line count.
    // The 2 fits counting lines from 1 and keeping the first of two equally wide ones.
    EXPECT_EQ(std::vector<int32_t>({w, h, widest, lines}), std::vector<int32_t>({40, 30, 2, 3}));
    font.MeasureText(u"ab\nabcd", &w, &h, &widest, &lines, 30);   // 40 / 30 + 0.5 -> one more line
    // 40 / 30 + 0.5 is 1.83, cut to 1 and added to the two lines, so the height is 30. The
    // reported width stays 40, wider than the limit of 30.
    EXPECT_EQ(std::vector<int32_t>({w, h, widest, lines}), std::vector<int32_t>({40, 30, 2, 3}));
    font.MeasureText(nullptr, &w, &h, &widest, &lines, 0);
    // No text at all has no lines, unlike the empty string, which CountLines counts as one.
    EXPECT_EQ(std::vector<int32_t>({w, h, lines}), std::vector<int32_t>({0, 0, 0}));

    const ResFont::Box box{0, 0, 45, 100};   // 40 wide after the margin
    EXPECT_EQ(font.CountLinesFrom(u"ab cd ef", box, 0, 0, true), 3);
    EXPECT_EQ(font.CountLinesFrom(u"ab cd ef", box, 1, 0, true), 2);
    EXPECT_EQ(font.CountLinesFrom(u"ab cd ef", {0, 0, 9, 100}, 0, 0, true), 0);   // narrower than a cell
}

TEST_F(FontTest, DrawsWrappedJustifiedAndColouredText)
{
    RecordingFont& font = Font("sheet.gs", SheetFont());
    struct Case
    {
        const char* what;
        const char16_t* text;
        ResFont::Box box;
        int32_t justify, firstLine, firstColumn;
        bool wrap;
        std::string xs;
    };
    // Worked positions, with glyphs 10 wide and a left margin of 5. Centred: 95 remain, (95 - 20)
    // / 2 is cut to 37, plus 5 gives 42. Right: 100 - 20 gives 80, so the text touches the right
    // edge. In the box 25 high a third line would end at 30 and is left out. Centred vertically:
    // (30 - 10) / 2 gives 10. A skipped line or column takes no room, so what follows starts at
    // the top left.
    const Case cases[] = {
        {"one short line, centred", u"ab", {0, 0, 100, 20}, ResFont::JUSTIFY_CENTRE, 0, 0, true, "42,0 52,0"},
        {"left", u"ab", {0, 0, 100, 20}, ResFont::JUSTIFY_LEFT, 0, 0, true, "5,0 15,0"},
        {"right", u"ab", {0, 0, 100, 20}, ResFont::JUSTIFY_RIGHT, 0, 0, true, "80,0 90,0"},
        {"wrapped at the space", u"ab cd", {0, 0, 45, 20}, ResFont::JUSTIFY_LEFT, 0, 0, true, "5,0 15,0 5,10 15,10"},
        {"stops at the box bottom", u"ab cd ef", {0, 0, 45, 25}, ResFont::JUSTIFY_LEFT, 0, 0, true,
         "5,0 15,0 5,10 15,10"},
        {"first line skipped", u"ab cd", {0, 0, 45, 20}, ResFont::JUSTIFY_LEFT, 1, 0, true, "5,0 15,0"},
        {"first column", u"abc", {0, 0, 100, 20}, ResFont::JUSTIFY_LEFT, 0, 1, false, "5,0 15,0"},
        {"centred vertically", u"ab", {0, 0, 45, 30}, ResFont::JUSTIFY_LEFT | ResFont::JUSTIFY_VCENTRE, 0, 0, true,
         "5,10 15,10"},
        {"line feeds", u"a\nb", {0, 0, 100, 40}, ResFont::JUSTIFY_LEFT, 0, 0, false, "5,0 5,10"},
        {"narrower than a cell", u"ab", {0, 0, 9, 20}, ResFont::JUSTIFY_LEFT, 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        font.quads.clear();
        font.DrawText(c.text, c.box, c.justify, -1, c.firstLine, c.firstColumn, c.wrap, ResFont::kCaretColour,
                      nullptr);
        EXPECT_EQ(font.Xs(), c.xs) << c.what;
    }

    // Colour codes pick entries of the text colour table; alpha codes set the alpha.
    font.quads.clear();
    font.DrawText(u"\x01" u"01a\x02" u"0128b\x01" u"07c", {0, 0, 200, 20}, ResFont::JUSTIFY_LEFT, -1, 0, 0, true,
                  ResFont::kCaretColour, nullptr);
    ASSERT_EQ(font.quads.size(), 5u);   // the invalid colour code draws as "07"
    // Code 01 picks the second entry, as the table counts from 0.
    EXPECT_EQ(font.quads[0].colour, 0xFF445566u);
    EXPECT_EQ(font.quads[0].alpha, 0xFFu);
    EXPECT_EQ(font.quads[1].alpha, 128u);
    // The 'c' after the invalid code keeps the colour that was in force before it.
    EXPECT_EQ(font.quads[4].colour, 0xFF445566u);

    // The colour of a skipped line carries over.
    font.quads.clear();
    font.DrawText(u"\x01" u"02ab cd", {0, 0, 45, 20}, ResFont::JUSTIFY_LEFT, -1, 1, 0, true, ResFont::kCaretColour,
                  nullptr);
    // Just "cd" is drawn; the colour code stands in the skipped first line, which must still be
    // read for its codes.
    ASSERT_EQ(font.quads.size(), 2u);
    EXPECT_EQ(font.quads[0].colour, 0xFF778899u);

    // A tab at 0 goes to 40.
    font.quads.clear();
    // DrawLine takes x as it is given, without the margin that DrawText adds, and the tab itself
    // queues no glyph.
    font.DrawLine(u"\tb", 0, 0, 500, 2, nullptr, nullptr, -1, 0, 0);
    EXPECT_EQ(font.Xs(), "40,0");
}

TEST_F(FontTest, TheCaretBlinksWhereTheTextSaysAndFitsTheBox)
{
    RecordingFont& font = Font("sheet.gs", SheetFont());
    struct Case
    {
        const char* what;
        const char16_t* text;
        int32_t caret;
        uint32_t ticks;
        std::vector<LONG> rect;   // left, top, right, bottom; empty: no caret
    };
    // The caret index counts characters of the whole text. With the margin of 5, index 2 of "ab"
    // lies at 5 + 20 = 25 and is 2 wide. In "ab cd" the box breaks the line at the space, so index
    // 4, the 'd', is column 1 of the second line: x is 5 + 10 = 15 and y is 10.
    const Case cases[] = {
        {"after the last character", u"ab", 2, 0x200, {25, 0, 27, 10}},
        {"on a character", u"ab", 1, 0x200, {15, 0, 17, 10}},
        {"blinked off", u"ab", 2, 0x1FF, {}},
        {"on the second line", u"ab cd", 4, 0x600, {15, 10, 17, 20}},
        {"after a closing line feed", u"ab\n", 3, 0x200, {}},
    };
    for (const Case& c : cases) {
        font.carets.clear();
        g_Ticks = c.ticks;
        font.DrawText(c.text, {0, 0, 45, 40}, ResFont::JUSTIFY_LEFT, c.caret, 0, 0, true, ResFont::kCaretColour,
                      nullptr);
        if (c.rect.empty()) {
            EXPECT_TRUE(font.carets.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(font.carets.empty()) << c.what;
        for (const RECT& r : font.carets)   // the caret after the text is drawn by its line and again alone
            EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), c.rect) << c.what;
    }
    // Cut at the right limit.
    font.carets.clear();
    g_Ticks = 0x200;
    // The caret would reach from 20 to 22; the right limit of 21 cuts it.
    font.DrawLine(u"ab", 0, 0, 21, 2, nullptr, nullptr, 2, 0, 0);
    ASSERT_EQ(font.carets.size(), 1u);
    EXPECT_EQ(font.carets[0].right, 21);
}

TEST_F(FontTest, LinesHeldSeparatelyDrawFromTheFirstVisibleLine)
{
    RecordingFont& font = Font("sheet.gs", SheetFont());
    // Supplies the lines one at a time, already broken, and is told through SetVisibleLines how
    // many of them fit.
    struct Lines : ResFont::LineSource
    {
        std::vector<std::u16string> lines{u"aaaa", u"\x02" u"0100bb", u"c", u"d"};
        // Starts at -1, so a draw that never reports its line count would fail the check.
        int32_t visible = -1;
        int32_t LineCount() const override { return static_cast<int32_t>(lines.size()); }
        const char16_t* Line(int32_t i) const override { return lines[static_cast<size_t>(i)].c_str(); }
        int32_t FirstVisibleLine() const override { return 1; }
        int32_t CaretLine() const override { return 2; }
        int32_t CaretColumn() const override { return 0; }
        void SetVisibleLines(int32_t n) override { visible = n; }
    } lines;
    g_Ticks = 0x200;
    font.DrawTextLines(lines, {0, 0, 40, 25}, ResFont::JUSTIFY_RIGHT, true, 0, ResFont::kCaretColour, nullptr);
    // Two whole lines of 10 fit into the height of 25, so "d" is not drawn.
    EXPECT_EQ(lines.visible, 2);
    // "bb" is 20 wide without its alpha code and starts at 40 - 20 = 20; "c" starts at 40 - 10 =
    // 30.
    EXPECT_EQ(font.Xs(), "20,0 30,0 30,10");    // right-justified by the shown width; stops at the bottom
    ASSERT_EQ(font.quads.size(), 3u);
    EXPECT_EQ(font.quads[2].alpha, 100u);       // alpha carries over to the next line
    ASSERT_EQ(font.carets.size(), 1u);
    EXPECT_EQ(font.carets[0].left, 30);         // before "c" on the caret line
}

// Needs no fixture, as the faces are opened directly and no font script is read.
TEST(SystemFontFaces, FaceNamesChooseTheFamilyWeightAndSize)
{
    struct Case
    {
        const char* face;
        int32_t weight;
        uint8_t pitchAndFamily;
        bool monospaced;
    };
    const Case cases[] = {
        {"Arial", 400, 0, false},
        {"Courier New", 400, 0, true},
        {"Some Face", 400, 0x31, true},   // fixed pitch, modern family
        {"Times New Roman", 700, 0, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<cFontFace> face = cFontFace::OpenSystemFont(c.face, -16, c.weight, false, c.pitchAndFamily);
        ASSERT_NE(face, nullptr) << c.face;
        // Equal advances for a narrow and a wide letter tell a fixed-pitch face from a
        // proportional one.
        EXPECT_EQ(face->Advance('i') == face->Advance('W'), c.monospaced) << c.face;
        // A negative height asks for the size of the characters themselves, so the cell, which may
        // add leading, can be taller than 16 but not smaller.
        EXPECT_GE(face->CellHeight(), 16) << c.face;
        // Text width is the plain sum of the advances, without kerning, so widths measured glyph
        // by glyph agree with those of a whole run.
        EXPECT_EQ(face->TextWidth(u"iW", 2), face->Advance('i') + face->Advance('W'));
    }
    // Bold is wider than regular; a larger height is larger.
    auto regular = cFontFace::OpenSystemFont("Arial", -16, 400, false, 0);
    auto bold = cFontFace::OpenSystemFont("Arial", -16, 700, false, 0);
    auto large = cFontFace::OpenSystemFont("Arial", -32, 400, false, 0);
    EXPECT_GT(bold->TextWidth(u"Wide", 4), regular->TextWidth(u"Wide", 4));
    EXPECT_GT(large->Advance('W'), regular->Advance('W'));
    cGlyphBitmap glyph;
    EXPECT_TRUE(regular->Render('A', glyph));
    EXPECT_GT(glyph.width, 0);
    // One coverage value for each pixel, with no padding at the end of a row.
    EXPECT_EQ(glyph.coverage.size(), static_cast<size_t>(glyph.width * glyph.height));
    // Render reports a missing glyph by returning false, so a caller must check the result before
    // using the bitmap.
    EXPECT_FALSE(regular->Render(0xE000, glyph));   // a private-use code without a glyph
    EXPECT_EQ(cFontFace::Open("/no/such/font.ttf", -12), nullptr);
}
