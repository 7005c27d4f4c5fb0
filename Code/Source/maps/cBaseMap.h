// The map base class. Only what other subsystems already call is here so far.
#pragma once

#include <cstdint>

class cBaseMap
{
public:
    virtual ~cBaseMap() = default;

    // Tile (x, y) is record x + y * width of the tile grid: with bSet the bits are
    // OR-ed into its flag word, else cleared; nothing when the map has no tile grid.
    void SetTileFlags(int32_t x, int32_t y, uint16_t uBits, bool bSet);

    // ---- What the scene calls (cBaseMapScene.cpp) ----------------------------
    // Mouse operations with the screen point; false: not handled.
    virtual bool OnLeftButtonDown(int32_t x, int32_t y);
    virtual bool OnRightButtonDown(int32_t x, int32_t y);
    virtual bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags);
    virtual bool OnRightButtonUp(int32_t x, int32_t y, uint32_t flags);
    virtual bool HandleDoubleClick(int32_t x, int32_t y);
    virtual bool OnMouseMove(int32_t x, int32_t y);
    virtual bool IsKingdomMap() const { return false; }
    virtual bool IsCombatMap() const { return false; }
    // The tile hit by the ray through the screen point; false when none
    // (always false until the map has terrain).
    virtual bool PickTile(int32_t x, int32_t y, int32_t tile[2]);
    // (x, y) in the map's world x and y ranges; render points pass their x
    // and z.
    bool IsPointInBounds(float x, float y) const;
    // Inside the screen view rectangle: left <= x < right, top <= y < bottom.
    bool IsInView(int32_t x, int32_t y) const;
    // The map's view rectangle becomes the renderer's viewport; false, with
    // no change, when it already is.
    bool BeginViewport();
    void EndViewport();
    // The terrain pass, the overlays after the messages, and the objects pass
    // (which draws the model render lists).
    virtual void RenderTerrain();
    virtual void DrawOverlays();
    virtual void DrawObjects();

    struct DetailDistance
    {
        float m_fDistance;
        int32_t m_iLevel;
    };
    float m_fScrollReferenceDistance = 240.0f;
    DetailDistance m_DetailDistances[5] = {{150, 0}, {200, 1}, {250, 2}, {300, 3}, {350, 4}};
    int32_t m_iViewLeft = 0, m_iViewTop = 0, m_iViewRight = 800, m_iViewBottom = 600;
    float m_fMinX = 3.4028235e38f, m_fMaxX = -3.4028235e38f;
    float m_fMinY = 3.4028235e38f, m_fMaxY = -3.4028235e38f;
    bool m_bViewportActive = false;
    int32_t m_SavedViewRect[4] = {0, 0, 0, 0};
};
