// Debug drawing: guide and debug graphics given in game coordinates (x and y
// across the map, z up). cDrawableImp draws to the 3D scene: its lines go into
// the program's one debug line batch, which EndFrame draws in one call (more
// lines than the 16-bit indices reach take further calls), and its texts are
// projected to the screen and drawn at once. Its flags choose the target:
// bit 4 the 3D scene while the political dialog ("pli_dlg") is not open; bit
// 1 always, or bit 2 while the political dialog is open, the diagram overlay
// of the overview map given (lines and points as fractions of the overview,
// at the top-left corner of the tile under each point; texts only through
// bit 2). The overview draws its overlay with its own frame.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/cFixed.h"
#include "core/cVector3f.h"

class cOverviewMap;
class cDiagramOverlay;

// 0xFF000000 + trunc(r x 255) x 65536 + trunc(g x 255) x 256 + trunc(b x 255),
// in wrapping 32-bit arithmetic.
uint32_t ColorToARGB(const float* pColor);

class cDrawable
{
public:
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void DrawLine(const cVector3f* pFrom, const cVector3f* pTo, const float* pColor) = 0;
    virtual void DrawPoint(const cVector3f* pPoint, const float* pColor) = 0;
    virtual void DrawQuad(const cVector3f* p0, const cVector3f* p1, const cVector3f* p2, const cVector3f* p3,
                          const float* pColor);
    virtual void DrawRect(const cVector3f* a, const cVector3f* b, const float* pColor);
    virtual void DrawRectHeights(const float* pRect, float h0, float h1, float h2, float h3, const float* pColor);
    virtual void DrawFlatRect(const float* pRect, float height, const float* pColor);
    virtual void DrawBox(const float* pRect, cFixed angle, const cVector3f* pOffset, const float* pColor);
    virtual void DrawQuadRecord(const float* pCorners, float height, const float* pColor);
    virtual void DrawTile(const int32_t* pTile, const float* pColor);
    virtual void DrawTileAt(const int32_t* pTile, float height, const float* pColor);
    virtual void DrawArrow(const cVector3f* pOrigin, const cVector3f* pDirection, float halfWidth,
                           const float* pColor);
    virtual void DrawArrowHead(const cVector3f* pOrigin, const cVector3f* pDirection, float halfWidthOrigin,
                               float halfWidthTip, const float* pColor);
    virtual void DrawArrowBetween(const cVector3f* pFrom, const cVector3f* pTo, const float* pColor,
                                  float headHalfWidth, float headLength);
    virtual void DrawCircle(const cVector3f* pCentre, float radius, const float* pColor, int32_t segments);
    virtual void PrintfOffset(const cVector3f* pPoint, const float* pColor, float offsetX, float offsetY,
                              const char* pFormat, ...) __attribute__((format(printf, 6, 7))) = 0;
    virtual void PrintfScreen(int32_t x, int32_t y, const float* pColor, const char* pFormat, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    virtual void Printf(const cVector3f* pPoint, const float* pColor, const char* pFormat, ...)
        __attribute__((format(printf, 4, 5))) = 0;
    virtual ~cDrawable() = default;
};

class cDrawableImp : public cDrawable
{
public:
    static constexpr uint32_t kOverlay = 1;
    static constexpr uint32_t kOverlayPolitical = 2;
    static constexpr uint32_t kScene = 4;
    static constexpr uint32_t kAll = 7;

    explicit cDrawableImp(uint32_t flags = kScene, cOverviewMap* pOverview = nullptr)
        : m_uFlags(flags), m_pOverview(pOverview)
    {
    }

    void BeginFrame() override;
    void EndFrame() override;
    void DrawLine(const cVector3f* pFrom, const cVector3f* pTo, const float* pColor) override;
    void DrawPoint(const cVector3f* pPoint, const float* pColor) override;
    void PrintfOffset(const cVector3f* pPoint, const float* pColor, float offsetX, float offsetY,
                      const char* pFormat, ...) override __attribute__((format(printf, 6, 7)));
    void PrintfScreen(int32_t x, int32_t y, const float* pColor, const char* pFormat, ...) override
        __attribute__((format(printf, 5, 6)));
    void Printf(const cVector3f* pPoint, const float* pColor, const char* pFormat, ...) override
        __attribute__((format(printf, 4, 5)));

    // The point in screen pixels through the scene's world, view, projection
    // and viewport.
    static cVector3f ProjectToScreen(const cVector3f& point);

    uint32_t m_uFlags;
    cOverviewMap* m_pOverview;
    bool m_bViewportSwitched = false;

    // The point's tile on the overview's map (clamped to the grid) as the
    // fractions (column / width, row / height); (0, 0) without a map.
    void ToOverviewCoords(const cVector3f& point, float& u, float& v) const;

private:
    void DrawPointMarker(const cVector3f& point, uint32_t color);
    void PrintfV(const cVector3f* pPoint, uint32_t color, float offsetX, float offsetY, const char* pFormat,
                 va_list args);
    bool SceneTarget() const;
    // The overview's overlay when lines and points go there, else null.
    cDiagramOverlay* OverlayTarget() const;
};

// True while the dialog "pli_dlg" is open.
bool IsPoliticalDialogOpen();

// The debug line batch.
constexpr int32_t kDebugLineStep = 1024;
// Lines one draw reaches with 16-bit indices.
constexpr int32_t kMaxDebugLinesPerDraw = 32768;
bool CreateDebugLineBuffers(bool bGrow);
void ReleaseDebugLineBuffers(bool bKeepArray);
// Before a device reset: releases the batch's buffers and empties it; the
// next BeginFrame creates it again.
void ResetDebugLineBatch();
// Stores a line given in game coordinates; false when the batch cannot hold it.
bool AddBatchedLine(const cVector3f& from, const cVector3f& to, uint32_t color);
bool SetDebugLineStates(bool bRenderStates, bool bStageStates);
bool FlushDebugLines();
int32_t DebugLineCount();
int32_t DebugLineCapacity();
