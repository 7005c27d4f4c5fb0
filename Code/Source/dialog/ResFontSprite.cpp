// The renderer side of a font: its glyph sheet and caret sprites, loading the
// sheet picture, and queueing glyph quads.
#include "dialog/ResFont.h"

#include "core/GSInterpreter.h"
#include "core/cFileLoader.h"
#include "dialog/DlgSys.h"
#include "dialog/ResSys.h"
#include "platform/font/FontFace.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"

#include <algorithm>

// The glyph table is made by the first load: a project declares many fonts it never loads.
ResFont::ResFont(ResSys* pOwner, const char16_t* pPath) : ResGraphic(pOwner, pPath) {}

ResFont::~ResFont()
{
    // Qualified because a virtual call made in a destructor reaches no further than this class's
    // own version.
    ResFont::Unload();
}

// Packs the drawable glyphs of a system font into one sheet, sixteen cells to a row, in two
// passes: the first renders them and finds the widest cell, the second copies the coverage. The
// new sprite replaces m_pGlyphSprite only once it is complete, so a false answer leaves that
// member as it was.
bool ResFont::BuildSystemSheet()
{
    // The smaller of the two counts keeps m_Glyphs[c] in range for every c below. An empty
    // rectangle marks a code without a picture, which DrawSystemRun tests for.
    m_SystemCells.assign(static_cast<size_t>(std::min<int32_t>(m_iGlyphCount, kSystemSheetCodes)), RECT{});
    std::vector<cGlyphBitmap> glyphs(m_SystemCells.size());
    int32_t cellWidth = 1, cells = 0;
    for (size_t c = 0; c < glyphs.size(); ++c) {
        if (m_Glyphs[c].width <= 0)
            continue;
        m_pSystemFont->Render(static_cast<uint32_t>(c), glyphs[c]);
        // A cell must hold both the advance and the bitmap. A negative left offset counts as 0
        // here and in the copy below, and the two must agree. Advance 7, left 2 and bitmap width 8
        // need a cell of 10.
        cellWidth = std::max({cellWidth, m_Glyphs[c].width, std::max(0, glyphs[c].left) + glyphs[c].width});
        ++cells;
    }
    constexpr int32_t kColumns = 16;
    const int32_t cellHeight = std::max(1, m_pSystemFont->CellHeight());
    // Rounds up, so 33 cells give (33 + 15) / 16 = 3 rows. At least one row keeps the sheet from
    // having no height when no glyph is drawable.
    const int32_t rows = std::max(1, (cells + kColumns - 1) / kColumns);
    auto sprite = std::make_unique<cBillboardSprite>();
    if (!sprite->Create(kColumns * cellWidth, rows * cellHeight))
        return false;
    cTexture* pTexture = sprite->GetMaterial() ? sprite->GetMaterial()->GetTexture(0) : nullptr;
    if (!pTexture)
        return false;
    pTexture->Lock(false);
    // White with zero alpha: texels differ only in the top byte, which receives the coverage.
    pTexture->Fill(0x00FFFFFF);
    int32_t cell = 0;
    for (size_t c = 0; c < glyphs.size(); ++c) {
        if (m_Glyphs[c].width <= 0)
            continue;
        // cell counts drawn glyphs, not codes, so the sheet has no gaps. With cells of 10 by 16,
        // cell 18 starts at left 20, top 16.
        const int32_t left = (cell % kColumns) * cellWidth, top = (cell / kColumns) * cellHeight;
        m_SystemCells[c] = RECT{left, top, left + cellWidth, top + cellHeight};
        const cGlyphBitmap& g = glyphs[c];
        for (int32_t y = 0; y < g.height; ++y) {
            // Puts the glyphs on a common baseline: with an ascent of 12 and a bitmap top of 9,
            // the first row lands on row 3 of the cell.
            const int32_t cy = m_pSystemFont->Ascent() - g.top + y;
            for (int32_t x = 0; x < g.width; ++x) {
                const int32_t cx = std::max(0, g.left) + x;
                // Pixels outside the cell are dropped, as they would land in a neighbouring glyph
                // or off the sheet.
                if (cx < cellWidth && cy >= 0 && cy < cellHeight)
                    pTexture->SetPixel(left + cx, top + cy,
                                       uint32_t{g.coverage[static_cast<size_t>(y) * g.width + x]} << 24 | 0xFFFFFF);
            }
        }
        ++cell;
    }
    pTexture->Unlock();
    sprite->UseMaterial(nullptr);
    m_iSystemCellHeight = cellHeight;
    m_pGlyphSprite = std::move(sprite);
    return true;
}

bool ResFont::LoadPicture()
{
    if (m_bSystemFont)
        return m_pSystemFont && BuildSystemSheet();
    // Cuts the last four characters whatever they are, so "small.txt" becomes "small". A shorter
    // path gives an empty stem.
    const std::u16string stem = m_Path.size() >= 4 ? m_Path.substr(0, m_Path.size() - 4) : std::u16string();
    auto sprite = std::make_unique<cBillboardSprite>();
    const std::u16string gr2 = stem + u".gr2", bmp = stem + u".bmp", alpha = stem + u"_a.bmp";
    // A .gr2 file wins over the .bmp, and only the .bmp takes a separate alpha picture.
    if (FileExists(gr2.c_str()))
        sprite->Load(gr2.c_str(), nullptr);
    else
        sprite->Load(bmp.c_str(), FileExists(alpha.c_str()) ? alpha.c_str() : nullptr);
    // With frames the size of a cell, QueueGlyph can pick a glyph by its cell number alone.
    if (m_iCellWidth > 0 && m_iCellHeight > 0)
        sprite->SetFrameSize(static_cast<uint32_t>(m_iCellWidth), static_cast<uint32_t>(m_iCellHeight));
    sprite->UseMaterial(nullptr);   // texel scale of the sheet
    m_pGlyphSprite = std::move(sprite);
    return true;
}

bool ResFont::Load()
{
    if (m_pGlyphSprite || m_bLoaded)
        return true;
    DlgSys* pDlgSys = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    GSInterpreter* pInterp = pDlgSys ? pDlgSys->GetInterpreter() : nullptr;
    if (!pInterp)
        return false;
    if (!ReadFontScript(pInterp))
        return false;
    // Comes after the script because it works from the system font flag and the cell size.
    LoadPicture();
    // A quarter of the space's width but at least 2 pixels: a space of 12 gives 3, one of 6 would
    // give 1 and is raised to 2.
    m_iCaretWidth = std::max(2, GetGlyph(32).width / 4);
    m_pCaretSprite = std::make_unique<cBillboardSprite>();
    m_bLoaded = true;
    return true;
}

// The glyph table and m_SystemCells stay as they are. The drawing methods test the sprites, so
// they draw nothing until the next Load.
bool ResFont::Unload()
{
    m_pGlyphSprite.reset();
    m_pCaretSprite.reset();
    m_pSystemFont.reset();
    m_bLoaded = false;
    return true;
}

// Only adds a quad to the sprite; FlushGlyphs must follow once the line is complete.
void ResFont::QueueGlyph(const Glyph& glyph, int32_t x, int32_t y, uint32_t colour, uint32_t alpha)
{
    if (!m_pGlyphSprite)
        return;
    m_pGlyphSprite->SetFrame(static_cast<uint32_t>(glyph.cell));
    m_pGlyphSprite->SetPosition(x, y);
    // The quad spans the whole cell, even where the glyph's own width, which DrawLine advances by,
    // is smaller.
    const RECT dest{x, y, x + m_iCellWidth, y + m_iCellHeight};
    m_pGlyphSprite->AddQuad(&dest, nullptr, colour & 0xFFFFFF, alpha & 0xFF);
}

void ResFont::FlushGlyphs()
{
    if (m_pGlyphSprite)
        FlushQuads(m_pGlyphSprite.get());
}

void ResFont::DrawSystemRun(const char16_t* pText, int32_t n, const RECT& rect, uint32_t colour)
{
    if (!m_pGlyphSprite || !pText)
        return;
    int32_t x = rect.left;
    bool queued = false;
    for (int32_t i = 0; i < n && pText[i]; ++i) {
        const char16_t c = pText[i];
        // A code beyond the table or with an empty cell draws nothing but still moves x on below.
        if (c < m_SystemCells.size() && m_SystemCells[c].right > m_SystemCells[c].left) {
            const RECT& source = m_SystemCells[c];
            const RECT dest{x, rect.top, x + (source.right - source.left), rect.top + m_iSystemCellHeight};
            // A glyph that would cross the right edge ends the run instead of being clipped: a
            // cell of 10 at x 95 does not fit a right edge of 100. Glyphs queued before it are
            // still flushed.
            if (dest.right > rect.right)
                break;
            m_pGlyphSprite->AddQuad(&dest, &source, colour & 0xFFFFFF, colour >> 24);
            queued = true;
        }
        x += m_iSpacing + Advance(c);
    }
    if (queued)
        FlushQuads(m_pGlyphSprite.get());
}

void ResFont::FillCaret(const RECT& rect, uint32_t colour)
{
    if (m_pCaretSprite)
        m_pCaretSprite->ClearRect(colour, rect);
}
