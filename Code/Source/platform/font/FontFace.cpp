/*
 * Opens font files through FreeType at a pixel size and hands out glyph metrics and 8-bit coverage
 * pictures. A font description is turned into a DejaVu file name, looked up in a list of folders,
 * then opened; the ascent and descent are read once at that point and kept. Later queries go from
 * a character code to a glyph index and load the glyph into the face's single slot, which the next
 * load overwrites. One process-wide mutex therefore covers each load together with the reading of
 * its result.
 */
#include "platform/font/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace
{
// One FreeType library for the process, made on first use.
FT_Library Library()
{
    // Initialisation runs once; if it fails the pointer stays null for the rest of the process and
    // Open returns null.
    static std::once_flag once;
    static FT_Library library = nullptr;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    });
    return library;
}

// Not recursive: code holding it must not call HasGlyph, Advance or Render, nor destroy an Impl
// that has a face.
std::mutex g_FreeTypeMutex;   // faces are opened and rendered one at a time

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(const char* s)
{
    std::string r = s ? s : "";
    // The cast to unsigned char matters, as tolower is undefined for negative values other than
    // EOF.
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Rounds 26.6 fixed point (64 units a pixel) to the nearest pixel: 100 is 1.56 pixels, and (100 +
// 32) >> 6 gives 2.
int32_t Pixels26_6(FT_Pos v)
{
    return static_cast<int32_t>((v + 32) >> 6);
}
}

struct cFontFace::Impl
{
    FT_Face face = nullptr;
    ~Impl()
    {
        if (face) {
            std::lock_guard lock(g_FreeTypeMutex);
            FT_Done_Face(face);
        }
    }
};

cFontFace::cFontFace(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
cFontFace::~cFontFace() = default;

std::unique_ptr<cFontFace> cFontFace::Open(const std::string& nativePath, int32_t height)
{
    FT_Library library = Library();
    if (!library || height == 0 || height < -1000 || height > 1000)
        return nullptr;
    // Declared before the lock so that an early return releases the mutex first; ~Impl takes it
    // again to close the face.
    auto impl = std::make_unique<Impl>();
    std::lock_guard lock(g_FreeTypeMutex);
    if (FT_New_Face(library, nativePath.c_str(), 0, &impl->face) != 0) {
        // Keeps ~Impl from closing a face that was never opened.
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    FT_UInt pixels = static_cast<FT_UInt>(height < 0 ? -height : height);
    if (height > 0 && FT_IS_SCALABLE(face)) {
        // A cell height: the em size whose ascent and descent together make it.
        const long cell = face->ascender - face->descender;
        // Rounded division: height 16 with 2000 units per em, ascender 1900 and descender -500
        // gives (32000 + 1200) / 2400 = 13 pixels.
        if (cell > 0)
            pixels = static_cast<FT_UInt>((static_cast<long>(height) * face->units_per_EM + cell / 2) / cell);
        if (pixels == 0)
            pixels = 1;
    }
    if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0)
        return nullptr;
    std::unique_ptr<cFontFace> font(new cFontFace(std::move(impl)));
    font->m_iAscent = Pixels26_6(face->size->metrics.ascender);
    // FreeType's descender is negative below the baseline, hence the sign change.
    font->m_iDescent = -Pixels26_6(face->size->metrics.descender);
    return font;
}

std::string cFontFace::FindFontFile(const std::string& fileName)
{
    std::vector<std::string> folders;
    // Searched first, so a file here wins over an installed one of the same name.
    if (const char* env = std::getenv("GAME_FONT_DIR"); env && *env)
        folders.push_back(env);
    folders.push_back("/usr/share/fonts/truetype/dejavu");
    folders.push_back("/usr/share/fonts/dejavu");
    folders.push_back("/usr/share/fonts/TTF");
    folders.push_back("/usr/local/share/fonts");
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + fileName;
        if (IsFile(path))
            return path;
    }
    return "";
}

std::unique_ptr<cFontFace> cFontFace::OpenSystemFont(const char* faceName, int32_t height, int32_t weight,
                                                     bool italic, uint8_t pitchAndFamily)
{
    const std::string name = Lower(faceName);
    const uint8_t family = pitchAndFamily & 0xF0;   // FF_ROMAN 0x10, FF_MODERN 0x30
    // Monospaced is tested first and rules out serif; the low two pitch bits equal to 1 mean fixed
    // pitch.
    const bool mono = name.find("courier") != std::string::npos || name.find("mono") != std::string::npos ||
                      name.find("console") != std::string::npos || family == 0x30 || (pitchAndFamily & 3) == 1;
    const bool serif = !mono && (name.find("times") != std::string::npos || name.find("serif") != std::string::npos ||
                                 name.find("roman") != std::string::npos || family == 0x10);
    const bool bold = weight >= 600;
    std::string file = mono ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
    // The serif files say Italic where the others say Oblique: "Courier New", weight 700, italic
    // gives DejaVuSansMono-BoldOblique.ttf.
    if (bold && italic)
        file += serif ? "-BoldItalic" : "-BoldOblique";
    else if (bold)
        file += "-Bold";
    else if (italic)
        file += serif ? "-Italic" : "-Oblique";
    std::string path = FindFontFile(file + ".ttf");
    // The fallback is the plain sans face, so weight, slant and family are dropped.
    if (path.empty())
        path = FindFontFile("DejaVuSans.ttf");
    if (path.empty())
        return nullptr;
    // Open refuses height 0, so it becomes a 12-pixel em size.
    return Open(path, height == 0 ? -12 : height);
}

bool cFontFace::HasGlyph(uint32_t code) const
{
    std::lock_guard lock(g_FreeTypeMutex);
    return FT_Get_Char_Index(m_pImpl->face, code) != 0;
}

int32_t cFontFace::Advance(uint32_t code) const
{
    std::lock_guard lock(g_FreeTypeMutex);
    const FT_UInt index = FT_Get_Char_Index(m_pImpl->face, code);
    // Index 0 is FreeType's missing glyph, which counts as no glyph.
    if (index == 0 || FT_Load_Glyph(m_pImpl->face, index, FT_LOAD_DEFAULT) != 0)
        return 0;
    return Pixels26_6(m_pImpl->face->glyph->advance.x);
}

int32_t cFontFace::TextWidth(const char16_t* text, int32_t n) const
{
    int32_t width = 0;
    // Advance locks for each character, so the mutex must not be held here; null text or n <= 0
    // gives 0.
    for (int32_t i = 0; text && i < n; ++i)
        width += Advance(text[i]);
    return width;
}

bool cFontFace::Render(uint32_t code, cGlyphBitmap& out) const
{
    // Cleared first, so a failed call leaves an empty picture.
    out = {};
    std::lock_guard lock(g_FreeTypeMutex);
    const FT_UInt index = FT_Get_Char_Index(m_pImpl->face, code);
    if (index == 0 || FT_Load_Glyph(m_pImpl->face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(m_pImpl->face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = m_pImpl->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    out.width = static_cast<int32_t>(bm.width);
    out.height = static_cast<int32_t>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // The pixels are copied because the slot's buffer lasts only until the next load; a blank
    // glyph such as a space gives an empty picture and still true.
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int32_t y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch, not width, since FreeType may pad them.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int32_t x = 0; x < out.width; ++x)
            out.coverage[static_cast<size_t>(y) * out.width + x] = row[x];
    }
    return true;
}
