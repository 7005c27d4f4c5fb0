// The river editor of the map editor: new rivers, segments appended by a
// click, control points dragged, the render order of the four rivers, each
// river's width, speed and texture scale, and the twelve water values of the
// map's deep water record. Active while EDIT_RIVER_PROPERTIES is set: the
// map editor hands it its clicks and releases and lets it draw the rivers'
// control structure over the map seen straight from above.
//
// The two panels edit copies (gRiverPanel, gWaterValues); the copies reach
// the river and the water only when the panel is closed with
// "oncloseriverpropertiespanel". The render order acts at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/D3DXMath.h"
#include "terrain/ter_River.h"

class cDeepWaterRecord;
class cTerrainPatchGrid;
class cUndo;
struct GSOperatorEntry;
struct IDirect3DVertexBuffer8;

// The four floats that the river editor and its panel keep.
struct sRiverPanelValues
{
    float m_fWidth = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fRenderOrder = 0.0f;
    float m_fTextureScale = 0.0f;
};

// One line end of the overlay: screen position, reciprocal w 1 and colour.
struct sRiverLineVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 1.0f;
    uint32_t color = 0;
};
static_assert(sizeof(sRiverLineVertex) == 20, "the overlay's vertex stride is 20 bytes");

// A colour of the overlay, channels 0..1.
struct sRiverColor
{
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

// The twelve water values in the record's order; each a 32-bit pattern (the
// integer ones are kWaterValueIsInt).
constexpr int32_t kWaterValueCount = 12;
extern const bool kWaterValueIsInt[kWaterValueCount];
// The global panel's item of each value.
extern const char16_t* const kWaterValueItems[kWaterValueCount];

class cRiverEditor
{
public:
    static constexpr int32_t kLineBufferBytes = 10240;
    static constexpr int32_t kMaxLineVertices = kLineBufferBytes / int32_t(sizeof(sRiverLineVertex));
    // The overlay is drawn 50 pixels above the projected point; the pick
    // takes the same 50 pixels back.
    static constexpr float kOverlayRaise = 50.0f;
    // A control point is picked within this distance.
    static constexpr float kPickRadius = 10.0f;

    cRiverEditor() = default;
    ~cRiverEditor() { ReleaseBuffer(); }
    cRiverEditor(const cRiverEditor&) = delete;
    cRiverEditor& operator=(const cRiverEditor&) = delete;

    // Floats and line count 0, render flag 1, the undo stack kept, saved view
    // 0; no current river, add mode, no selected point, no water record.
    void Init(cUndo* pUndo);

    // ---- mouse (the plane point under the mouse pointer; nothing without a
    // current map)
    void OnClick();
    void OnRelease();
    void OnClickAt(const sRiverPoint& p);
    void OnReleaseAt(const sRiverPoint& p);
    // The ground-plane point under (mx, my) for a camera looking straight
    // down, turned by 45 degrees, with its eye at eye (x, height, z), in a
    // scene viewport of w x h pixels.
    static sRiverPoint PickPoint(float mx, float my, float w, float h, const float eye[3]);
    // The same for the mouse and the current scene; false without a scene.
    static bool PickPoint(sRiverPoint& out);
    // In move mode with a selected point: the point follows the mouse.
    void DragSelectedPoint();
    void DragSelectedPointTo(const sRiverPoint& p);

    // ---- rivers
    void NewRiver();
    void DeleteCurrentRiver();
    // The undo of an appended segment: the river loses its last segment and,
    // when none is left, leaves the grid.
    void RemoveLastSegment(cRiver* pRiver);
    // Moves the current river to render position k (0..3).
    void SetRenderOrder(int32_t k);
    // The current river's index in the grid, -1 when none.
    int32_t CurrentIndex() const;

    // ---- panels
    void LoadCurrentRiver();
    void CopyToPanel();
    void ShowValues() const;
    void ApplyPanels();
    void EnterMode();
    void LeaveMode();

    // ---- drawing
    // The overlay of every river present (no current map: nothing).
    void Render();
    // The control points' bounding box of a segment at height 0, as eight
    // world corners.
    static void SegmentBounds(const cRiverSegment& s, float box[8][3]);
    bool BeginLines();
    void AddLine(const sRiverPoint& a, const sRiverPoint& b, const sRiverColor& c);
    void AddProjectedLine(const sRiverLineVertex& a, const sRiverLineVertex& b);
    void AddMarker(const sRiverPoint& p, float halfSize, const sRiverColor& c);
    void FlushLines();
    // A plane point on the screen: the world point at height 0 through the
    // scene's view, projection and viewport, raised by kOverlayRaise.
    sRiverLineVertex ProjectPoint(const sRiverPoint& p, uint32_t color) const;
    // The lines of one segment of river index (colour c; bCurrent adds the
    // banks at width w and the current river's markers) into the line list.
    void AddSegmentLines(const cRiver& river, int32_t segment, const sRiverColor& c, bool bCurrent, float w);
    void ReleaseBuffer();

    // The line list being built (kept in memory, copied to the buffer).
    const std::vector<sRiverLineVertex>& GetLines() const { return m_Lines; }
    int32_t GetLineCount() const { return m_iLineCount; }

    float m_fWidth = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fRenderOrder = 0.0f;
    float m_fTextureScale = 0.0f;
    uint8_t m_bRenderWater = 1;
    cUndo* m_pUndo = nullptr;
    int32_t m_iSavedView = 0;
    int32_t m_iLineCount = 0;
    IDirect3DVertexBuffer8* m_pLineBuffer = nullptr;

    // The projection of the frame being drawn (view x projection x viewport).
    D3DXMATRIX m_Projection;

private:
    std::vector<sRiverLineVertex> m_Lines;
};

// The current map's patch grid, null without one.
cTerrainPatchGrid* RiverEditorGrid();

// The river panel's values, the current selection and the mode.
extern sRiverPanelValues gRiverPanel;
extern cRiver* gCurrentRiver;
extern cRiverSegment* gCurrentRiverSegment;
extern int32_t gSelectedControlPoint;
extern uint8_t gRiverAddMode;
// The grid's deep water record whose water values the panels edit (null
// until a panel is loaded).
extern cDeepWaterRecord* gRiverWaterTweaks;
// The live copy of the twelve water values (32-bit patterns).
extern uint32_t gWaterValues[kWaterValueCount];

// The river editor of the map editor.
cRiverEditor& GetRiverEditor();

// The ground point (u, v) as the world vector (v, 0, u).
void SwizzleVector(const float in[3], float out[3]);

// ChangeWidth .. onleaveeditrivermode and the twelve water value setters.
extern const GSOperatorEntry g_RiverEditorFunctions[];
