// Scalable fonts for the text of the dialog system: the system-font path (a font
// chosen by face name, height, weight and slant, as a Windows font description
// gives them) and the build-time maker of sheet fonts. Faces come from the free
// fonts of the system (the DejaVu family); FreeType renders them. Nothing outside
// this layer includes a FreeType header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One glyph's coverage picture: width x height bytes, 0 transparent .. 255 opaque,
// rows top to bottom; left and top place it against the pen position (top counted
// upward from the baseline).
struct cGlyphBitmap
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    std::vector<uint8_t> coverage;
};

class cFontFace
{
public:
    ~cFontFace();
    cFontFace(const cFontFace&) = delete;
    cFontFace& operator=(const cFontFace&) = delete;

    // Opens a font file (a native path) at a size: a negative height is the em size
    // in pixels (a Windows character height), a positive one the whole cell height
    // (ascent + descent). Null when the file cannot be opened or the height is 0.
    static std::unique_ptr<cFontFace> Open(const std::string& nativePath, int32_t height);

    // The face the system-font path draws with for a Windows font description: the
    // DejaVu face that matches the family (sans, serif or monospaced by the face
    // name and the pitch and family bits), the weight (bold from 600) and the slant.
    // Null when no such font is installed.
    static std::unique_ptr<cFontFace> OpenSystemFont(const char* faceName, int32_t height, int32_t weight,
                                                     bool italic, uint8_t pitchAndFamily);
    // The native path of the installed DejaVu file of that name ("DejaVuSans-Bold.ttf"),
    // searched in GAME_FONT_DIR and the system's font folders; "" when none.
    static std::string FindFontFile(const std::string& fileName);

    int32_t Ascent() const { return m_iAscent; }
    int32_t Descent() const { return m_iDescent; }   // positive, below the baseline
    int32_t CellHeight() const { return m_iAscent + m_iDescent; }
    bool HasGlyph(uint32_t code) const;
    // Horizontal advance in whole pixels; 0 without a glyph.
    int32_t Advance(uint32_t code) const;
    // Width of a run: the sum of its advances.
    int32_t TextWidth(const char16_t* text, int32_t n) const;
    // Renders the glyph (anti-aliased); false without a glyph.
    bool Render(uint32_t code, cGlyphBitmap& out) const;

private:
    struct Impl;
    explicit cFontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_pImpl;
    int32_t m_iAscent = 0;
    int32_t m_iDescent = 0;
};
