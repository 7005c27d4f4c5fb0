// mkfont: makes a sheet font of the dialog system from an installed font.
//
//   mkfont <font file name> <pixel height> <font script path>
//
// e.g. "mkfont DejaVuSans.ttf 12 stage/Fonts/Normal.gs" writes
//   Normal.gs    the font script: version 1, one width per character code 0..255,
//                the cell size, 16 columns, UseFontInfo false
//   Norma.bmp    the sheet: white glyphs on black, 24-bit
//   Norma_a.bmp  the sheet's alpha picture: the glyph coverage as grey
// A font finds its sheet by the script's path less its last four characters (the
// rule it shares with the bitmaps, whose extensions have three letters), so the
// sheet's name is the script's name less its last letter.
// Cells are cell width x cell height, 16 to a row; the glyphs with a width take
// the cells in order of character code (the first of them, the space, cell 0).
// Codes below 32 and 127..159 have no glyph (width 0). The output depends only on
// the font file and the height.
#include "ToolFiles.h"
#include "core/ByteStream.h"
#include "platform/font/FontFace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int kCodes = 256;
constexpr int kColumns = 16;

bool HasSheetGlyph(int code)
{
    return code >= 32 && !(code >= 127 && code < 160);
}

// A bottom-up 24-bit BMP of grey values (one byte per pixel given, top row first).
std::vector<uint8_t> GreyBmp(const std::vector<uint8_t>& grey, int width, int height)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height);
    cByteWriter w;
    w.WriteU8('B');
    w.WriteU8('M');
    w.WriteU32(54 + pixelBytes);
    w.WriteU32(0);
    w.WriteU32(54);
    w.WriteU32(40);
    w.WriteS32(width);
    w.WriteS32(height);
    w.WriteU16(1);
    w.WriteU16(24);
    w.WriteU32(0);
    w.WriteU32(pixelBytes);
    w.WriteS32(2835);
    w.WriteS32(2835);
    w.WriteU32(0);
    w.WriteU32(0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t v = grey[static_cast<size_t>(y) * width + x];
            w.WriteU8(v);
            w.WriteU8(v);
            w.WriteU8(v);
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            w.WriteU8(0);
    }
    return w.Take();
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkfont <font file name> <pixel height> <font script path>\n");
        return 2;
    }
    const std::string fontFile = cFontFace::FindFontFile(argv[1]);
    const int pixels = std::atoi(argv[2]);
    if (fontFile.empty() || pixels <= 0 || pixels > 200) {
        std::fprintf(stderr, "mkfont: font %s not installed or height %s out of range\n", argv[1], argv[2]);
        return 1;
    }
    std::unique_ptr<cFontFace> face = cFontFace::Open(fontFile, -pixels);
    if (!face) {
        std::fprintf(stderr, "mkfont: %s cannot be opened\n", fontFile.c_str());
        return 1;
    }

    std::vector<int> widths(kCodes, 0);
    std::vector<cGlyphBitmap> glyphs(kCodes);
    int cellWidth = 1;
    for (int c = 0; c < kCodes; ++c) {
        if (!HasSheetGlyph(c))
            continue;
        widths[c] = face->Advance(static_cast<uint32_t>(c));
        if (widths[c] <= 0) {
            widths[c] = 0;
            continue;
        }
        face->Render(static_cast<uint32_t>(c), glyphs[c]);
        cellWidth = std::max({cellWidth, widths[c], std::max(0, glyphs[c].left) + glyphs[c].width});
    }
    const int cellHeight = face->CellHeight();
    const int cells = static_cast<int>(std::count_if(widths.begin(), widths.end(), [](int w) { return w > 0; }));
    const int rows = (cells + kColumns - 1) / kColumns;
    const int sheetWidth = kColumns * cellWidth;
    const int sheetHeight = std::max(1, rows) * cellHeight;
    std::vector<uint8_t> alpha(static_cast<size_t>(sheetWidth) * sheetHeight, 0);

    int cell = 0;
    for (int c = 0; c < kCodes; ++c) {
        if (widths[c] <= 0)
            continue;
        const cGlyphBitmap& g = glyphs[c];
        const int x0 = (cell % kColumns) * cellWidth + std::max(0, g.left);
        const int y0 = (cell / kColumns) * cellHeight + face->Ascent() - g.top;
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const int px = x0 + x, py = y0 + y;
                const int cx = px - (cell % kColumns) * cellWidth, cy = py - (cell / kColumns) * cellHeight;
                if (cx < 0 || cx >= cellWidth || cy < 0 || cy >= cellHeight)
                    continue;   // clipped to its own cell
                alpha[static_cast<size_t>(py) * sheetWidth + px] = g.coverage[static_cast<size_t>(y) * g.width + x];
            }
        }
        ++cell;
    }
    std::vector<uint8_t> colour(alpha.size());
    std::transform(alpha.begin(), alpha.end(), colour.begin(), [](uint8_t a) { return a ? 255 : 0; });

    std::string script = "; Sheet font made by mkfont from " + std::string(argv[1]) + " at " + argv[2] + " pixels.\n";
    script += "/version 1 def\n/widtharray [";
    for (int c = 0; c < kCodes; ++c)
        script += (c % 16 == 0 ? "\n " : " ") + std::to_string(widths[c]);
    script += "\n] def\n";
    script += "/gridsize { " + std::to_string(cellWidth) + " " + std::to_string(cellHeight) + " } def\n";
    script += "/originoffset { 0 0 } def\n/columns " + std::to_string(kColumns) + " def\n/UseFontInfo false def\n";

    const std::string scriptPath = argv[3];
    const std::string stem = scriptPath.size() > 4 ? scriptPath.substr(0, scriptPath.size() - 4) : scriptPath;
    if (!WriteToolOutput(scriptPath, std::vector<uint8_t>(script.begin(), script.end())) ||
        !WriteToolOutput(stem + ".bmp", GreyBmp(colour, sheetWidth, sheetHeight)) ||
        !WriteToolOutput(stem + "_a.bmp", GreyBmp(alpha, sheetWidth, sheetHeight)))
        return 1;
    return 0;
}
