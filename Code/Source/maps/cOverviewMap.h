// The overview (radar) maps: one pixel per tile of the current map in a
// 512 x 512 texture shared by every overview, drawn by a sprite into a dialog
// item's rectangle, with boxes and lines (markers, the camera's view wedge)
// drawn over it by a diagram overlay. A left click moves the camera to the
// tile under the mouse, a right click hands the tile to the map's right-button
// operations.
//
// The shared texture is counted: every overview holds one use, and the texture
// goes with the last overview. A map wider or taller than 512 tiles does not
// fit: nothing of it is painted and its overview draws nothing.
#pragma once

#include <cstdint>
#include <memory>

class cBaseMap;
class cKingdomMap;
class cTexture;
class cBillboardSprite;
class cDiagramOverlay;
class cMaterial;
class DlgItem;

struct GSOperatorEntry;
// The overview script functions (kingdom_overview_getitem and the rest).
extern const GSOperatorEntry g_OverviewFunctions[];

// The two fixed 8-colour palettes (ARGB).
extern uint32_t g_OverviewPaletteA[8];
extern uint32_t g_OverviewPaletteB[8];
void InitOverviewPalettes();

constexpr int32_t kOverviewTextureSize = 512;
constexpr uint32_t kNoParcelColour = 0xFF617D68;

class cOverviewMap
{
public:
    // The political actions the overview offers (m_iPoliticalActionMode).
    enum : int32_t
    {
        ACTION_DECLARE_WAR = 1,
        ACTION_OFFER_PEACE = 7,
        ACTION_ALLIANCE = 8,
    };

    explicit cOverviewMap(cBaseMap* pMap);
    virtual ~cOverviewMap();
    cOverviewMap(const cOverviewMap&) = delete;
    cOverviewMap& operator=(const cOverviewMap&) = delete;

    // Picks the dialog item to draw into from the open interface dialogs
    // ("rli_radar_map" of "Resource_Interface_dlg", "pli_radarmap" of
    // "pli_dlg", "Bli_battlemap" of "Battle_Interface_dlg1", the editors'
    // items); none when no such dialog is open.
    virtual void Attach();
    virtual bool Render();
    // Moves the camera to the tile under the mouse.
    virtual void OnClick();
    // The tile under the mouse to the current map's right-button operations.
    virtual void OnRightClick();
    // Paints tiles x0 <= x < x1, y0 <= y < y1 (a negative or too large end means
    // the map's width or height).
    virtual void RedrawRegion(int32_t x0, int32_t x1, int32_t y0, int32_t y1);
    virtual void Rebuild() {}
    virtual void NextMode() {}
    // Each terrain type's colour from the map's tile set.
    virtual void UpdateColours();
    virtual void DrawArmies() {}
    virtual bool DrawStructures() { return true; }
    virtual void DrawParcelMarkers() {}
    virtual void DrawTileMarkers() {}
    virtual void Spare(int32_t) {}
    // Writes the map as a picture of one pixel per tile (the extension chooses TGA
    // or BMP): the terrain colours, on the kingdom map without terrainOnly the
    // house preview. False when the picture cannot be made or written.
    virtual bool SavePreviewImage(const char16_t* pFileName, bool bTerrainOnly);

    // The map editor's set-up: terrain mode, attached, colours, the whole map painted.
    void Setup();

    // The same with a screen point (the cursor's position).
    void OnClickAt(int32_t sx, int32_t sy);
    void OnRightClickAt(int32_t sx, int32_t sy);

    void SetDialogItem(DlgItem* pItem);
    DlgItem* GetDialogItem() const { return m_pItem; }
    // The same from a screen rectangle (the item's).
    void SetItemRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Rounded to the nearest tile; may lie outside the map.
    void ScreenToTile(int32_t sx, int32_t sy, int32_t& tx, int32_t& ty) const;
    void TileToItemPixel(int32_t tx, int32_t ty, int32_t& px, int32_t& py) const;
    // The two lines of the camera's view wedge.
    void DrawCameraFrame();

    // Whether the map fits the shared texture.
    bool MapFits() const;
    cBaseMap* GetMap() const { return m_pMap; }
    cDiagramOverlay* GetOverlay() const { return m_pOverlay.get(); }
    void SetTerrainColour(int32_t type, uint32_t argb);
    int32_t m_iMode = 0;
    int32_t m_iPoliticalActionMode = 0;  // one of ACTION_..., other values none
    uint16_t m_uFlags = 0;
    int32_t m_iPickMode = 0;

    // The shared texture and the number of overviews that hold it.
    static cMaterial* GetSharedTexture() { return s_pTexture; }
    static int32_t GetSharedTextureUsers() { return s_iUsers; }

protected:
    // The colour of tile (x, y) (the terrain colour of its top layer).
    virtual uint32_t TileColour(int32_t x, int32_t y) const;
    void PaintRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The tile under a screen point when a map is current and the tile lies on
    // the shown map.
    bool TileUnderPoint(int32_t sx, int32_t sy, int32_t& tx, int32_t& ty) const;

    std::unique_ptr<cBillboardSprite> m_pSprite;
    std::unique_ptr<cDiagramOverlay> m_pOverlay;
    DlgItem* m_pItem = nullptr;
    bool m_bHasRect = false;
    int32_t m_Rect[4] = {};  // left, top, right, bottom
    int32_t m_iCentreX = 0, m_iCentreY = 0;
    float m_fScaleX = 0.0f, m_fScaleY = 0.0f;
    cBaseMap* m_pMap = nullptr;
    uint32_t m_TerrainColour[255] = {};

private:
    static cMaterial* s_pTexture;
    static int32_t s_iUsers;
};

class cKingdomOverview : public cOverviewMap
{
public:
    explicit cKingdomOverview(cBaseMap* pMap);
    void Rebuild() override { RebuildTexture(); }
    void NextMode() override;
    // Paints tiles x0 <= x < x1, y0 <= y < y1 (left locked for the caller).
    void FillRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void RebuildTexture();
    void SetParcelColour(int32_t parcel, uint32_t argb);
    uint32_t GetParcelColour(int32_t parcel) const;
    // Every parcel's colour: none, 0xFF404040 for a parcel record without a region,
    // else the region owner's house colour; then the terrain colours.
    void UpdateColours() override;
    // A parcel that changed hands: its owner's house colour, painted when it changed.
    void UpdateParcelColour(int32_t parcel);
    // Paints the parcel's tile rectangle again (not while a combat map is current:
    // the texture then shows that map).
    void RedrawParcel(int32_t parcel);
    bool SavePreviewImage(const char16_t* pFileName, bool bTerrainOnly) override;
    // The political screen's markers: every parcel at its seed tile (and its
    // placed site), every army in a combat.
    void DrawParcelMarkers() override;
    // The political screen's parcel pick: the parcel under the screen point
    // and its owner go to the political interface's click.
    void OnPoliticalClickAt(int32_t sx, int32_t sy);

protected:
    uint32_t TileColour(int32_t x, int32_t y) const override;

private:
    // The design-screen point of a tile's centre on the overview item.
    void TileToScreen(int32_t tx, int32_t ty, int32_t& x, int32_t& y) const;

    uint32_t m_ParcelColour[500];
};

class cCombatOverview : public cOverviewMap
{
public:
    explicit cCombatOverview(cBaseMap* pMap);
    void Rebuild() override;
};

// The house colour of a player (its colour index into the colour table); false when
// the player or its colour is unknown.
bool GetOverviewHouseColour(int32_t player, uint32_t& argb);

// The start points of the house preview: the players not run by the computer,
// counted from 0 in player order, each with a home region: the red byte of the
// pixel at the seed tile of that region's capital parcel becomes 10 + n.
void MarkPreviewStartPoints(cKingdomMap& map, cTexture& texture);
