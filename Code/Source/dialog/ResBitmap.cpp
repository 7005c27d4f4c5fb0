/*
 * Loads a picture into a billboard sprite and works out where it goes on the screen. Load picks
 * the picture file and keeps the sprite and its size, which the centred calls turn into a
 * rectangle before handing on to Draw or HitTest. Draw leaves the painting to a hook in
 * g_ResDlgCalls, while DrawTiled paints with the sprite itself, from the pieces LayoutFrame cuts.
 * Without a loaded sprite DrawTiled draws nothing and GetSize gives 0 x 0.
 */
#include "dialog/ResBitmap.h"

#include "core/cFileLoader.h"
#include "dialog/DlgSys.h"
#include "dialog/ResSys.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"

#include <string>

namespace
{
constexpr const char16_t* kDummyTexture = u"Graphics\\DummyTexture.gr2";

RECT Centred(const POINT* pCentre, SIZE size)
{
    // Halves are whole numbers, so an odd size puts its extra pixel right of or below the centre:
    // width 5 at x 10 covers 8 to 13.
    const LONG left = pCentre->x - size.cx / 2, top = pCentre->y - size.cy / 2;
    return RECT{left, top, left + size.cx, top + size.cy};
}

// Cuts a span of `length` after two edges of `edge` into whole tiles of `tile` and
// a rest: the spans (offset, size) of the middle pieces.
void MiddleSpans(int32_t inner, int32_t tile, std::vector<std::pair<int32_t, int32_t>>& out)
{
    out.clear();
    // An empty middle cell gives no spans, and the division below never sees a zero.
    if (tile <= 0)
        return;
    // With inner 25 and tile 10 the spans are (0, 10), (10, 10) and (20, 5).
    const int32_t whole = inner / tile, rest = inner % tile;
    for (int32_t k = 0; k < whole; ++k)
        out.emplace_back(k * tile, tile);
    if (rest > 0)
        out.emplace_back(whole * tile, rest);
}
}

ResBitmap::ResBitmap(ResSys* pOwner, const char16_t* pPath) : ResGraphic(pOwner, pPath) {}

// Defined here because the header only forward-declares cBillboardSprite, and deleting the sprite
// needs the full type.
ResBitmap::~ResBitmap()
{
    ResBitmap::Unload();
}

void ResBitmap::AccountMemory(bool bAdd)
{
    // Counts the object alone; the texture's bytes are reported through SetSize in Load.
    if (g_ResDlgCalls.accountMemory)
        g_ResDlgCalls.accountMemory(static_cast<int64_t>(sizeof(ResBitmap)), bAdd);
}

bool ResBitmap::Load()
{
    if (m_pSprite)
        return true;
    // Drops the last four characters whatever they are, so the extension in the project does not
    // decide which file is opened.
    const std::u16string stem = m_Path.size() >= 4 ? m_Path.substr(0, m_Path.size() - 4) : std::u16string();
    auto sprite = std::make_unique<cBillboardSprite>();
    const std::u16string gr2 = stem + u".gr2", jpg = stem + u".jpg", jpgAlpha = stem + u"_a.jpg",
                         bmp = stem + u".bmp", bmpAlpha = stem + u"_a.bmp";
    if (FileExists(gr2.c_str()))
        sprite->Load(gr2.c_str(), nullptr);
    else if (FileExists(jpg.c_str()))
        sprite->Load(jpg.c_str(), FileExists(jpgAlpha.c_str()) ? jpgAlpha.c_str() : nullptr);
    else if (FileExists(bmp.c_str()))
        sprite->Load(bmp.c_str(), FileExists(bmpAlpha.c_str()) ? bmpAlpha.c_str() : nullptr);
    else
        sprite->Load(kDummyTexture, nullptr);
    m_iWidth = sprite->m_iWidth;
    m_iHeight = sprite->m_iHeight;
    cMaterial* pMaterial = sprite->GetMaterial();
    cTexture* pTexture = pMaterial ? pMaterial->GetTexture(0) : nullptr;
    SetSize(pTexture ? pTexture->m_iMemoryBytes : 0);
    // Stored last, so a set m_pSprite means the size fields are filled too.
    m_pSprite = std::move(sprite);
    return true;
}

bool ResBitmap::Unload()
{
    m_pSprite.reset();
    return true;
}

SIZE ResBitmap::GetSize() const
{
    if (!m_pSprite)
        return {0, 0};
    return {m_pSprite->m_iWidth, m_pSprite->m_iHeight};
}

bool ResBitmap::Draw(DlgItem* pItem, const RECT* pRect, bool bBlend)
{
    return g_ResDlgCalls.drawGraphic && g_ResDlgCalls.drawGraphic(pItem, this, pRect, bBlend);
}

bool ResBitmap::DrawCentered(DlgItem* pItem, const POINT* pCentre, bool bBlend)
{
    if (!pCentre)
        return false;
    const RECT rect = Centred(pCentre, {m_iWidth, m_iHeight});
    return Draw(pItem, &rect, bBlend);
}

bool ResBitmap::HitTestCentered(DlgItem* pItem, const POINT* pCentre, bool bTransparent, int32_t x, int32_t y,
                                bool* pHit)
{
    if (!pCentre)
        return false;
    const RECT rect = Centred(pCentre, {m_iWidth, m_iHeight});
    return HitTest(pItem, &rect, bTransparent, x, y, pHit);
}

bool ResBitmap::HitTest(DlgItem*, const RECT* pRect, bool, int32_t x, int32_t y, bool* pHit)
{
    // A tiled picture is hit at every point, without a look at the rectangle.
    if (m_bTiled) {
        if (pHit)
            *pHit = true;
        return true;
    }
    if (!pRect)
        return false;
    const int32_t W = pRect->right - pRect->left, H = pRect->bottom - pRect->top;
    if (W <= 0 || H <= 0)
        return false;
    const SIZE size = GetSize();
    x -= pRect->left;
    y -= pRect->top;
    // The last pixel maps to 1.0; a side one pixel long takes the middle, which avoids dividing by
    // zero.
    const double fx = W > 1 ? static_cast<double>(x) / (W - 1) : 0.5;
    const double fy = H > 1 ? static_cast<double>(y) / (H - 1) : 0.5;
    // For a rectangle 101 wide over a picture 50 wide, x 50 gives 25 and x 100 gives 50, which is
    // why the test below lets u equal the width.
    const int32_t u = static_cast<int32_t>(size.cx * fx + 0.49);
    const int32_t v = static_cast<int32_t>(size.cy * fy + 0.49);
    if (u < 0 || u > size.cx || v < 0 || v > size.cy)
        return false;
    // Written only on a hit, so the caller must set it to false beforehand.
    if (pHit)
        *pHit = true;
    return true;
}

bool ResBitmap::LayoutFrame(const RECT& rect, int32_t bx, int32_t by, int32_t w, int32_t h, std::vector<Piece>& out)
{
    out.clear();
    const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // Zero is allowed here: the borders then touch and no middle is laid.
    const int32_t iw = (R - L) - 2 * bx, ih = (B - T) - 2 * by;
    if (iw < 0 || ih < 0)
        return false;
    const int32_t tw = w - 2 * bx, th = h - 2 * by;
    std::vector<std::pair<int32_t, int32_t>> columns, rows;
    MiddleSpans(iw, tw, columns);
    MiddleSpans(ih, th, rows);

    // (destination top, height, picture top) of every row, top to bottom.
    struct Band
    {
        int32_t dest, size, source;
    };
    std::vector<Band> rowBands{{T, by, 0}};
    for (const auto& [offset, size] : rows)
        rowBands.push_back({T + by + offset, size, by});
    rowBands.push_back({B - by, by, h - by});
    // For a width of 45, border 10 and picture width 30, columns start at 0, 10, 20, 30 (5 wide)
    // and 35, taken from picture x 0, 10, 10, 10 and 20.
    std::vector<Band> columnBands{{L, bx, 0}};
    for (const auto& [offset, size] : columns)
        columnBands.push_back({L + bx + offset, size, bx});
    columnBands.push_back({R - bx, bx, w - bx});

    for (const Band& r : rowBands) {
        for (const Band& c : columnBands) {
            // Both rectangles have the same size, so pieces are copied unscaled and a shorter last
            // tile is cut, not squeezed.
            out.push_back({RECT{c.dest, r.dest, c.dest + c.size, r.dest + r.size},
                           RECT{c.source, r.source, c.source + c.size, r.source + r.size}});
        }
    }
    return true;
}

bool ResBitmap::DrawTiled(DlgItem*, const RECT* pRect, bool bBlend, float fOpacity)
{
    DlgSys* pDlgSys = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    if (bBlend && pDlgSys)
        pDlgSys->SetAlphaBlend(1);
    bool drawn = false;
    std::vector<Piece> pieces;
    if (m_pSprite && pRect) {
        m_pSprite->SetAlpha(fOpacity);
        m_pSprite->UseMaterial(nullptr);   // the texel scale follows the texture again
        const SIZE size = GetSize();
        if (LayoutFrame(*pRect, m_iBorderWidth, m_iBorderHeight, size.cx, size.cy, pieces)) {
            for (const Piece& p : pieces)
                m_pSprite->AddQuad(&p.dest, &p.source, 0xFFFFFF, cBillboardSprite::kOwnAlpha);
            // Must come before blending is switched off below, since the quads are drawn as a
            // batch.
            FlushQuads(m_pSprite.get());
            drawn = true;
        }
    }
    if (bBlend && pDlgSys)
        pDlgSys->SetAlphaBlend(0);
    return drawn;
}
