// The scratch map's settings and the displacement generator: a random height
// field on a grid of floats made of fault lines, each step raising the cells on
// one side of a random line by D and lowering the others by D. The map editor's
// roughen brush runs one over the elevations under the brush.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class cBaseMap;
struct GSOperatorEntry;

class cDisplacementGenerator
{
public:
    // Defaults: no cells, steps done 0; width and height are left as they are.
    void Init();
    // Frees the old cells and makes width x height cells of 0; steps done 0.
    void SetSize(int32_t width, int32_t height);
    // The cell (x, y) with wrap-around; x and y are the column and row as Run writes them.
    float GetWrapped(int32_t x, int32_t y) const;
    void SetCell(int32_t x, int32_t y, float value);
    // count fault-line steps over the cells of the rectangle; an edge of -1 is the grid's.
    void Run(int32_t count, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    float m_fMaxDisplacement = 10.0f;
    int32_t m_iIterations = 400;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::unique_ptr<float[]> m_pCells;
    int32_t m_iStepsDone = 0;
    int32_t m_iMode = 2;
    float m_fStartDisplacement = 1.0f;
    float m_fEndDisplacement = 0.1f;
    float m_fDisplacement = 0.0f;
    int32_t m_iSeed = 0;
    int32_t m_iRampSteps = 100;
};

struct cScratchMapData
{
    int32_t size = 128;
    int32_t radius = 16;
    cDisplacementGenerator terrain;
    cDisplacementGenerator elevation;

    cScratchMapData();
    // The generators' settings on the debug overlay (only while a combat map is current).
    void DrawDebugInfo() const;
    // The two overlay lines.
    std::u16string GetDebugLine(bool elevationLine) const;
};

cScratchMapData& GetScratchMapData();

// The roughen brush: the elevations of the size x size tiles from (left, top), whole
// numbers, run through a fault-line generator (400 steps from 0.2) seeded by rand(),
// and written back.
void RoughenMapElevations(cBaseMap& map, int32_t left, int32_t top, int32_t brushSize);

// setscratchmapinfo (size, radius).
extern const GSOperatorEntry g_ScratchMapFunctions[];
