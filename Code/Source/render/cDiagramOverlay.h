// A flat layer of coloured boxes and lines over a rectangle of the screen.
// Each overview map owns one: during its drawing it sets scale and offset to
// its screen rectangle (scale = width and height, offset = left and top), adds
// its markers and calls Draw, which draws everything collected since the last
// Draw and empties both lists.
//
// Items are given in the overlay's own units (fractions 0..1 of the map for
// the overview maps) and turned into screen pixels by scale and offset; lines
// may also be given in screen pixels. Boxes follow the interface scale when
// its y factor is not 1, lines when either factor is not 1; the factors are
// the dialog system's, as it last handed them to the sprites
// (cBillboardSprite::SetInterfaceScale). Boxes are small squares with rounded
// corners: one shared 8 x 8 alpha pattern stretched over each box and tinted
// with its colour. Lines are one pixel wide. Texts are not collected: they are
// drawn at once with the graphics object's debug text.
//
// Each list has a dynamic vertex buffer refilled with a discarding lock on each
// draw and a managed index buffer of a fixed pattern, both rebuilt when the
// list has grown (in steps of 64) or the device buffers were released. Indices
// are 16-bit: the buffers hold at most kMaxBoxesPerDraw boxes or
// kMaxLinesPerDraw lines, and longer lists are drawn in several draws.
//
// Every live overlay is on one program-wide list, so that a lost device can
// release all their buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/D3DDevice.h"

class cTexture;

class cDiagramOverlay
{
public:
    static constexpr int32_t kGrowStep = 64;
    static constexpr int32_t kMaxBoxesPerDraw = 16384;  // 4 vertices each
    static constexpr int32_t kMaxLinesPerDraw = 32768;  // 2 vertices each
    // Half the side of the smallest box, in pixels.
    static constexpr float kMinHalfSize = 1.25f;

    struct Point
    {
        float x, y;
    };
    // Screen pixels: centre x + half, centre x - half, centre y + half,
    // centre y - half.
    struct Box
    {
        float right, left, bottom, top;
        uint32_t color;
    };
    struct Line
    {
        float x0, y0, x1, y1;
        uint32_t color;
    };

    cDiagramOverlay();
    virtual ~cDiagramOverlay();
    cDiagramOverlay(const cDiagramOverlay&) = delete;
    cDiagramOverlay& operator=(const cDiagramOverlay&) = delete;

    Point ToScreen(float x, float y) const { return {x * scaleX + offsetX, y * scaleY + offsetY}; }
    Point ToScreen(const Point& p) const { return ToScreen(p.x, p.y); }

    // A box of side 2 x size x scaleX (at least 2.5 pixels) around (x, y).
    void AddBox(float x, float y, float size, uint32_t color);
    void AddLine(float x0, float y0, float x1, float y1, uint32_t color, bool bScreenSpace);
    // Draws the text at once at the point's screen position; the colour is
    // not used.
    void AddText(const Point& point, const char* pText, uint32_t color);
    // Sets the overlay's states, then draws and empties both lists; the
    // result is that of the line drawing (false when there were none).
    bool Draw();

    int32_t GetBoxCount() const { return boxCount; }
    int32_t GetBoxCapacity() const { return boxCapacity; }
    int32_t GetLineCount() const { return lineCount; }
    int32_t GetLineCapacity() const { return lineCapacity; }
    const Box& GetBox(int32_t i) const { return boxes[size_t(i)]; }
    const Line& GetLine(int32_t i) const { return lines[size_t(i)]; }
    bool AreBoxBuffersStale() const { return boxBuffersStale; }
    bool AreLineBuffersStale() const { return lineBuffersStale; }
    IDirect3DVertexBuffer8* GetBoxVertexBuffer() const { return boxVertexBuffer; }
    IDirect3DVertexBuffer8* GetLineVertexBuffer() const { return lineVertexBuffer; }

    cDiagramOverlay* next = nullptr;
    float scaleX = 0.0f, scaleY = 0.0f;    // screen pixels per overlay unit
    float offsetX = 0.0f, offsetY = 0.0f;  // screen position of the origin

private:
    friend void ReleaseDiagramOverlayBuffers();

    bool DrawBoxes();
    bool DrawLines();
    bool BuildBoxBuffers();
    bool BuildLineBuffers();
    void ReleaseBoxBuffers();
    void ReleaseLineBuffers();

    int32_t boxCount = 0;
    int32_t boxCapacity = 0;
    std::vector<Box> boxes;  // boxCapacity records
    IDirect3DVertexBuffer8* boxVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* boxIndexBuffer = nullptr;
    bool boxBuffersStale = true;
    int32_t lineCount = 0;
    int32_t lineCapacity = 0;
    std::vector<Line> lines;  // lineCapacity records
    IDirect3DVertexBuffer8* lineVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* lineIndexBuffer = nullptr;
    bool lineBuffersStale = true;
};

// Releases the device buffers of every live overlay (before a device reset);
// each builds them again on its next draw.
void ReleaseDiagramOverlayBuffers();
// Releases the shared box pattern (at graphics shutdown).
void ReleaseDiagramPattern();
// Creates the shared box pattern anew; false when no texture could be made.
bool CreateDiagramPattern();
// The shared box pattern, null until the first box is drawn.
cTexture* GetDiagramPattern();
// The head of the list of live overlays.
cDiagramOverlay* GetDiagramOverlayList();
