#include "dialog/ResFont.h"

#include "core/GSInterpreter.h"
#include "core/cFileLoader.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "dialog/ResSys.h"
#include "platform/font/FontFace.h"
#include "platform/win/WinApi.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Run with the font's path on the stack, the procedure leaves, bottom to top: the
// width array's elements and its length, the two values of gridsize, for a system
// font its 17 values, UseFontInfo, version. Its dictionary (put in place of the
// name "dummy") is the one font-reading dictionary of the run, so a name one font
// file defines stays defined for the next.
constexpr const char16_t* kReadingProcedure =
    u"{ dummy begin run "
    u"widtharray aload length gridsize "
    u"UseFontInfo { FirstCharacter LastCharacter FontColor CharSet ClipPrecision Escapement Height Italic "
    u"Orientation OutPrecision PitchAndFamily Quality Strikeout Underline Weight Width FaceName } if "
    u"UseFontInfo version "
    u"/gridsize load kill /originoffset load kill /widtharray load kill "
    u"/gridsize -1 def /originoffset -1 def /widtharray -1 def end } "
    u"/dummy cvx 25 dict replace";

// Widths above this are refused as not a font's (a glyph wider than the screen).
constexpr int32_t kMaxGlyphWidth = 1000;

struct ReadingProcedure
{
    GSInterpreter* pInterp = nullptr;
    GSObject proc;
};
ReadingProcedure g_Reading;

void Log(const std::u16string& path, const std::string& line)
{
    OutputDebugStringA(("ResFont " + U16ToUtf8(path) + ": " + line + "\n").c_str());
}

int32_t PopNumber(GSInterpreter* pInterp)
{
    int32_t v = 0;
    pInterp->PopInteger(v);
    pInterp->TakeErrorCode();
    return v;
}
}



void ResFont::AccountMemory(bool bAdd)
{
    if (g_ResDlgCalls.accountMemory)
        g_ResDlgCalls.accountMemory(static_cast<int64_t>(sizeof(ResFont) + sizeof(Glyph) * kGlyphCount), bAdd);
}

void ResFont::ForgetReadingProcedure()
{
    g_Reading = {};
}

bool ResFont::IsLoaded() const
{
    return m_bLoaded;
}

const ResFont::Glyph& ResFont::GetGlyph(uint32_t code) const
{
    static const Glyph kNone;
    // The table is empty until the font was first loaded.
    return code < m_Glyphs.size() ? m_Glyphs[code] : kNone;
}

bool ResFont::ReadFontScript(GSInterpreter* pInterp)
{
    if (g_Reading.pInterp != pInterp) {
        const int32_t before = pInterp->OperandCount();
        pInterp->ExecuteString(kReadingProcedure);
        if (pInterp->OperandCount() != before + 1 || !pInterp->OperandAt(0).IsProcedure()) {
            Log(m_Path, "the font-reading procedure does not compile");
            return false;
        }
        g_Reading = {pInterp, pInterp->PopObject()};
    }

    const int32_t base = pInterp->OperandCount();
    pInterp->PushString(m_Path.c_str());
    pInterp->Execute(g_Reading.proc);
    pInterp->TakeErrorCode();
    const int32_t left = pInterp->OperandCount() - base;
    if (left < 5) {
        Log(m_Path, "the font file left " + std::to_string(left) + " values");
        while (pInterp->OperandCount() > base)
            pInterp->PopObject();
        return false;
    }
    int32_t available = left;
    auto take = [&]() {
        if (available <= 0)
            return 0;
        --available;
        return PopNumber(pInterp);
    };

    m_iVersion = take();
    const bool bSystem = take() != 0;
    m_bSystemFont = bSystem;
    int32_t first = 0, last = 0;
    if (bSystem) {
        FontInfo info;
        const GSObject face = available > 0 ? pInterp->PopObject() : GSObject();
        if (available > 0)
            --available;
        std::string faceName;
        if (face.Code() == GS_STRING) {
            pInterp->PushObject(face);
            if (const char16_t* p = pInterp->PopString())
                faceName = U16ToCp1252(p);
        }
        pInterp->TakeErrorCode();
        if (faceName.size() > static_cast<size_t>(kMaxFaceName)) {
            Log(m_Path, "face name \"" + faceName + "\" cut to " + std::to_string(kMaxFaceName) + " characters");
            faceName.resize(kMaxFaceName);
        }
        std::memcpy(info.faceName, faceName.c_str(), faceName.size() + 1);
        info.width = take();
        info.weight = take();
        info.underline = static_cast<uint8_t>(take());
        info.strikeout = static_cast<uint8_t>(take());
        info.quality = static_cast<uint8_t>(take());
        info.pitchAndFamily = static_cast<uint8_t>(take());
        info.outPrecision = static_cast<uint8_t>(take());
        info.orientation = take();
        info.italic = static_cast<uint8_t>(take());
        info.height = take();
        info.escapement = take();
        info.clipPrecision = static_cast<uint8_t>(take());
        info.charSet = static_cast<uint8_t>(take());
        m_FontInfo = info;
        m_uColour = static_cast<uint32_t>(take()) | 0xFF000000u;
        last = take();
        first = take();
    }
    m_iCellHeight = take();
    m_iCellWidth = take();
    const int32_t rawLength = take();
    // What a file left must match what it says it left: a width array that did not
    // fit on the operand stack, or a value that is not a number, leaves another count.
    if (static_cast<int64_t>(rawLength) + 5 + (bSystem ? 17 : 0) != left) {
        Log(m_Path, "the font file left " + std::to_string(left) + " values for a width array of " +
                        std::to_string(rawLength) + "; the font is refused");
        while (pInterp->OperandCount() > base)
            pInterp->PopObject();
        return false;
    }
    int32_t n = rawLength;
    if (m_iVersion == 2)
        n /= 2;
    const int32_t perGlyph = m_iVersion == 2 ? 2 : 1;

    m_Glyphs.assign(static_cast<size_t>(kGlyphCount), Glyph{});
    if (!bSystem) {
        if (n < 0 || static_cast<int64_t>(n) * perGlyph > available) {
            Log(m_Path, "width array of " + std::to_string(n) + " glyphs does not match the values left");
            n = std::clamp(available / perGlyph, 0, kGlyphCount);
        }
        for (int32_t g = n - 1; g >= 0; --g) {
            int32_t width = take();
            const int32_t extra = m_iVersion == 2 ? take() : 0;
            if (g >= kGlyphCount)
                continue;   // beyond the glyph table
            if (width > kMaxGlyphWidth) {
                Log(m_Path, "glyph " + std::to_string(g) + " width " + std::to_string(width) + " refused");
                width = 0;
            }
            m_Glyphs[g].width = width;
            m_Glyphs[g].extra = extra;
        }
        if (n > kGlyphCount) {
            Log(m_Path, "width array of " + std::to_string(n) + " glyphs cut to " + std::to_string(kGlyphCount));
            n = kGlyphCount;
        }
        m_iGlyphCount = static_cast<int16_t>(n);
    } else {
        if (last > kGlyphCount || last < 0) {
            Log(m_Path, "LastCharacter " + std::to_string(last) + " outside 0.." + std::to_string(kGlyphCount));
            last = std::clamp(last, 0, kGlyphCount);
        }
        m_iGlyphCount = static_cast<int16_t>(last);
    }
    // Whatever a bad file left beyond what was read goes.
    while (pInterp->OperandCount() > base)
        pInterp->PopObject();

    if (bSystem) {
        m_pSystemFont = cFontFace::OpenSystemFont(m_FontInfo.faceName, m_FontInfo.height, m_FontInfo.weight,
                                                  m_FontInfo.italic != 0, m_FontInfo.pitchAndFamily);
        // Measured with the font that draws, one character at a time.
        for (int32_t c = 0; c < last; ++c)
            m_Glyphs[c].width = c < first || !m_pSystemFont ? 0 : m_pSystemFont->Advance(static_cast<uint32_t>(c));
    }
    m_iSpacing = 0;
    int32_t cell = 0;
    for (int32_t c = 0; c < m_iGlyphCount; ++c) {
        Glyph& g = m_Glyphs[c];
        if (g.width <= 0)
            continue;
        g.cell = cell++;
        g.box[0] = 0;
        g.box[1] = 0;
        g.box[2] = static_cast<uint8_t>(m_iCellWidth);
        g.box[3] = static_cast<uint8_t>(m_iCellHeight);
    }
    return true;
}




// A text is laid out in the item's whole rectangle whatever the centre.
bool ResFont::DrawCentered(DlgItem* pItem, const POINT*, bool bBlend)
{
    const RECT* pRect = g_ResDlgCalls.itemRect ? g_ResDlgCalls.itemRect(pItem) : nullptr;
    return pRect && Draw(pItem, pRect, bBlend);
}

bool ResFont::Draw(DlgItem* pItem, const RECT* pRect, bool bBlend)
{
    return g_ResDlgCalls.drawText && g_ResDlgCalls.drawText(pItem, this, pRect, bBlend);
}

std::u16string ResFont::GetImagePath() const
{
    std::u16string path = m_Path;
    if (path.size() >= 3 && WStrICmp(std::u16string_view(path).substr(path.size() - 3), u".gs") == 0)
        path.replace(path.size() - 3, 3, u".bmp");
    return path;
}
