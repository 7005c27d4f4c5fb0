/*
 * Keeps the overlay types of a tile set, the file names of their page textures and the loaded
 * textures, and turns a tile's overlay value into a texture and cell. Setup or Init must size the
 * type list before SetTerrainType can fill it, and SetPageFile must precede LoadPageTextures,
 * because Init clears the names. Loaded textures are separate from that state and stay until
 * ClearPageTextures.
 */
#include "maps/cOverlayTileset.h"

#include <algorithm>

namespace
{
constexpr size_t kOverlayNameChars = 49;
constexpr size_t kFileChars = 259;

// Null gives an empty string, and longer text is cut without notice: a 60-character type name
// keeps its first 49.
std::u16string OverlayCapped(const char16_t* p, size_t limit)
{
    std::u16string s;
    for (; p && *p && s.size() < limit; ++p)
        s.push_back(*p);
    return s;
}
}

bool cOverlayTileset::Setup(int32_t a, int32_t b, int32_t columns, int32_t rows)
{
    m_Types.clear();
    StoreSetup(a, b, columns, rows);
    return Init(kOverlayTilesetTypes, columns * rows, columns * rows + 5, true);
}

bool cOverlayTileset::Init(int32_t count, int32_t cells, int32_t cellsPlusFive, bool validate)
{
    m_Types.clear();
    m_bRulesSorted = false;
    for (std::u16string& f : m_PageFiles)
        f.clear();
    // Types and file names are gone by now, so a refused call leaves an empty set. The cell counts
    // are only checked here, not stored.
    if (validate && (count <= 0 || cells <= 0 || cellsPlusFive <= 0))
        return false;
    if (count > 0)
        m_Types.resize(size_t(count));
    return true;
}

void cOverlayTileset::ResetTypes()
{
    // Passes validate as false, so a grid with no cells does not stop the reset.
    if (m_bIsSetUp)
        Init(kTilesetTypes, m_iGraphicColumns * m_iGraphicRows, m_iGraphicColumns * m_iGraphicRows + 5, false);
    else
        Init(kTilesetGraphics, kTilesetGraphics, kTilesetGraphics, false);
}

uint32_t cOverlayTileset::SetTerrainType(int32_t page, int32_t type, int32_t red, int32_t green, int32_t blue,
                                         int32_t value, const char16_t* pName)
{
    if (!InRange(type))
        return 0;
    if (page < 0 || page >= kOverlayPageTextures)
    {
        LogMapMessage(u"cOverlayTileset::SetTerrainType - iType=%d page %d outside 0..2, refused\n", type, page);
        return 0;
    }
    cOverlayTilesetType& t = m_Types[size_t(type)];
    t.page = page;
    t.red = red;
    t.green = green;
    t.blue = blue;
    t.value = value;
    t.name = OverlayCapped(pName, kOverlayNameChars);
    t.defined = true;
    // The mask keeps the shift below 32, so types 1 and 33 would both return bit 1.
    return 1u << (type & 31);
}

bool cOverlayTileset::SetPageFile(int32_t page, const char16_t* pFile)
{
    if (page < 0 || page >= kOverlayPageTextures)
        return false;
    m_PageFiles[page] = OverlayCapped(pFile, kFileChars);
    return true;
}

const char16_t* cOverlayTileset::GetPageFile(int32_t page) const
{
    return page >= 0 && page < kOverlayPageTextures ? m_PageFiles[page].c_str() : nullptr;
}

bool cOverlayTileset::GetGraphicCell(int32_t page, int32_t value, int32_t graphic, int32_t level,
                                     cMaterial*& pTexture, int32_t& cell) const
{
    const cOverlayTilesetType* type = GetType(page);
    cMaterial* texture = type ? GetPageTexture(type->page, level) : nullptr;
    const int32_t cells = m_iGraphicColumns * m_iGraphicRows;
    // With 64 cells a band holds 16: page 2 with value 4 is band 2, and graphic 5 lands in cell
    // 37. Value 9 is held at band 3, cell 53.
    const int32_t band = std::clamp(value - page, 0, kOverlayGraphicBands - 1);
    const int32_t at = graphic + band * (cells / kOverlayGraphicBands);
    if (!texture || graphic < 0 || at >= cells)
        return false;
    pTexture = texture;
    cell = at;
    return true;
}

cMaterial* cOverlayTileset::GetPageTexture(int32_t page, int32_t level) const
{
    // Also catches a type that was never set, whose page is still -1.
    if (page < 0 || page >= kOverlayPageTextures || level < 0 || level >= kTilesetRenderLevels)
        return nullptr;
    return m_PageTextures[page][level];
}

bool cOverlayTileset::LoadPageTextures()
{
    constexpr int32_t kPageTextureType = 2;
    for (int32_t p = 0; p < kOverlayPageTextures; ++p)
    {
        // Fills level 0 only; a page without a file name keeps the pointer it had.
        if (!m_PageFiles[p].empty())
            m_PageTextures[p][0] = LoadTilesetTexture(m_PageFiles[p], kPageTextureType);
        // Steps for nameless pages too, so the progress count is the same for every set.
        StepTilesetProgress();
    }
    return true;
}

void cOverlayTileset::ClearPageTextures()
{
    for (auto& page : m_PageTextures)
        for (cMaterial*& p : page)
            ReleaseTilesetTexture(p);
}
