// Overlay tile sets: the graphics of the eight overlay pages of a tile (rivers,
// roads, cultivation marks).
//
// Overlay type p matches overlay page p of a tile with rules of the same kind as
// the terrain rules (cTileset.h); the neighbour value of a page is the neighbour's
// overlay value lowered to p when it exceeds p, or 255 when it has none. Each type
// draws from one of three page textures, a grid of columns x rows cells.
//
// A tile page whose value lies k above the page's index (a field's crop at stage
// k, an imported road) draws its graphic from band k of the page texture: the
// grid's rows split into four bands of equal height, graphic g of band k in cell
// g + k x (columns x rows / 4). A value at or below the page's index draws band 0.
#pragma once

#include <cstdint>
#include <string>

#include "maps/cTileset.h"

constexpr int32_t kOverlayTilesetTypes = 16;   // after set-up, one per page index
constexpr int32_t kOverlayPageTextures = 3;
constexpr int32_t kOverlayGraphicBands = 4;

struct cOverlayTilesetType : cTilesetMatchRules
{
    int32_t page = -1;    // the page texture 0..2 of the type's graphics
    int32_t value = 0;    // stored with the type
};

class cOverlayTileset : public cTilesetBase
{
public:
    cOverlayTileset() = default;
    ~cOverlayTileset() override { ClearPageTextures(); }
    cOverlayTileset(const cOverlayTileset&) = delete;
    cOverlayTileset& operator=(const cOverlayTileset&) = delete;

    // Frees the types, stores the set-up values, then Init(16, columns x rows,
    // columns x rows + 5, validate).
    bool Setup(int32_t a, int32_t b, int32_t columns, int32_t rows);
    // As cTileset::Init; the three page file names are cleared too.
    bool Init(int32_t count, int32_t cells = kTilesetGraphics, int32_t cellsPlusFive = kTilesetGraphics,
              bool validate = true);
    // 1 << type, or 0 (nothing changed) for a type outside the range or a page
    // outside 0..2, which names no page texture.
    uint32_t SetTerrainType(int32_t page, int32_t type, int32_t red, int32_t green, int32_t blue, int32_t value,
                            const char16_t* pName);
    // At most 259 characters; false for a page outside 0..2.
    bool SetPageFile(int32_t page, const char16_t* pFile);
    const char16_t* GetPageFile(int32_t page) const;
    cMaterial* GetPageTexture(int32_t page, int32_t level) const;
    // The texture and cell that draw graphic g of tile page `page` carrying
    // overlay value `value` (the band rule above) at the render level; false
    // (nothing set) when the page's type has no texture or the cell lies
    // outside the grid.
    bool GetGraphicCell(int32_t page, int32_t value, int32_t graphic, int32_t level, cMaterial*& pTexture,
                        int32_t& cell) const;
    const cOverlayTilesetType* GetType(int32_t type) const
    {
        return InRange(type) ? &m_Types[size_t(type)] : nullptr;
    }

    int32_t GetTypeCount() const override { return int32_t(m_Types.size()); }
    void ResetTypes() override;
    // Pages with a file name, in page order, as cTileset::LoadTextures names them.
    bool LoadTextures() override { return LoadPageTextures(); }
    void ClearTextures() override { ClearPageTextures(); }
    bool LoadPageTextures();
    void ClearPageTextures();

protected:
    cTilesetMatchRules* Rules(int32_t type) override { return InRange(type) ? &m_Types[size_t(type)] : nullptr; }

private:
    std::u16string m_PageFiles[kOverlayPageTextures];
    cMaterial* m_PageTextures[kOverlayPageTextures][kTilesetRenderLevels] = {};
    std::vector<cOverlayTilesetType> m_Types;
};
