/*
 * Keeps one shared settings record for the scratch map and roughens tile elevations with random
 * fault lines. A script operator checks and stores the record's size and radius, and a debug
 * overlay prints settings of its two generators. Roughening leaves that record alone: it builds a
 * generator of its own, loads the elevations, runs it and writes the result back. A generator
 * needs Init, then SetSize, then its starting cells, then Run. The random numbers come from the
 * shared CrtRand sequence, which Run reseeds whenever its step count is 0.
 */
#include "maps/cScratchMapData.h"

#include <algorithm>
#include <cmath>

#include "core/CrtRand.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/WideFormat.h"
#include "maps/cBaseMap.h"
#include "render/gfx_Graphics.h"
#include "shell/util_Game.h"

namespace
{
cScratchMapData s_Scratch;

// One operand as an integer: false after error 6 (missing) or error 14 with the report.
bool PopSetting(GSInterpreter* p, int32_t& out, const char16_t* report)
{
    if (p->OperandCount() < 1)
    {
        p->PopObject();
        return false;
    }
    if (GSObject::ToInteger(p->PopObject(), out))
        return true;
    p->ReportError(report);
    p->RaiseErrorCode(14);
    return false;
}

int32_t SF_setscratchmapinfo(GSInterpreter* p)
{
    // The radius is popped before the size, the reverse of the order in which a script gives them.
    int32_t radius = 0, size = 0;
    if (!PopSetting(p, radius, u"setscratchmapinfo - invalid radius") ||
        !PopSetting(p, size, u"setscratchmapinfo - invalid map_size"))
        return 0;
    if (size < radius)
    {
        p->ReportError(u"radius must be less than size");
        return 0;
    }
    cScratchMapData& d = GetScratchMapData();
    if (size >= 0 && size <= 256)
        d.size = size;
    // Tested against the stored size, which may not be the one passed: with 128 stored, size 300
    // and radius 100 leave the size at 128 but set the radius, while size 300 and radius 200
    // change nothing.
    if (radius >= 0 && radius <= 256 && radius <= d.size)
        d.radius = radius;
    return 0;
}
}  // namespace

const GSOperatorEntry g_ScratchMapFunctions[] = {
    {"setscratchmapinfo", SF_setscratchmapinfo},
    {nullptr, nullptr},
};

void cDisplacementGenerator::Init()
{
    m_fMaxDisplacement = 10.0f;
    m_iIterations = 400;
    m_pCells.reset();
    m_iStepsDone = 0;
    m_iMode = 2;
    m_fStartDisplacement = 1.0f;
    m_fEndDisplacement = 0.1f;
    m_fDisplacement = 0.0f;
    m_iSeed = 0;
    m_iRampSteps = 100;
}

void cDisplacementGenerator::SetSize(int32_t width, int32_t height)
{
    m_pCells.reset();
    m_iWidth = width > 0 ? width : 0;
    m_iHeight = height > 0 ? height : 0;
    if (m_iWidth > 0 && m_iHeight > 0)
        m_pCells = std::make_unique<float[]>(size_t(m_iWidth) * size_t(m_iHeight));
    // With the count back at 0, the next Run reseeds and starts the displacement ramp over.
    m_iStepsDone = 0;
}

// The period is width - 1, so the first and last columns count as the same place: in a grid 5
// wide, x = 5 reads column 1 and x = -1 reads column 3. Only one period is taken off or added;
// anything still outside reads 0.
float cDisplacementGenerator::GetWrapped(int32_t x, int32_t y) const
{
    if (!m_pCells)
        return 0.0f;
    if (x > m_iWidth - 1)
        x -= m_iWidth - 1;
    else if (x < 0)
        x += m_iWidth - 1;
    if (y > m_iHeight - 1)
        y -= m_iHeight - 1;
    else if (y < 0)
        y += m_iHeight - 1;
    if (x < 0 || x >= m_iWidth || y < 0 || y >= m_iHeight)
        return 0.0f;
    // Column x of row y, as Run writes it.
    return m_pCells[size_t(x) + size_t(y) * size_t(m_iWidth)];
}

void cDisplacementGenerator::SetCell(int32_t x, int32_t y, float value)
{
    if (m_pCells && x >= 0 && x < m_iWidth && y >= 0 && y < m_iHeight)
        m_pCells[size_t(x) + size_t(y) * size_t(m_iWidth)] = value;
}

void cDisplacementGenerator::Run(int32_t count, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Only a fresh field is seeded; a later Run on the same cells carries on with the sequence and
    // the ramp.
    if (m_iStepsDone == 0)
        CrtSrand(unsigned(m_iSeed));
    if (!m_pCells)
        return;
    if (x1 == -1)
        x1 = m_iWidth;
    if (y1 == -1)
        y1 = m_iHeight;
    x1 = std::min(x1, m_iWidth);
    y1 = std::min(y1, m_iHeight);
    const int32_t kx = std::max(x0, 0), ky = std::max(y0, 0);
    const int32_t cx = x0 + (x1 - kx) / 2;
    const int32_t cy = y0 + (y1 - ky) / 2;
    const float R = std::sqrt(float(cx) * float(cx) + float(cy) * float(cy));
    for (int32_t step = 0; step < count; ++step)
    {
        // Two draws a step, angle first and offset second; swapping them would give another field
        // for the same seed.
        const int32_t h = CrtRand();
        const int32_t l = CrtRand();
        ++m_iStepsDone;
        // Linear ramp, then constant: from 1.0 to 0.1 over 100 steps, step 50 moves cells by 0.55.
        // A ramp length of 0 goes straight to the end value and never divides.
        if (m_iStepsDone < m_iRampSteps)
            m_fDisplacement = m_fStartDisplacement +
                              (float(m_iStepsDone) / float(m_iRampSteps)) * (m_fEndDisplacement - m_fStartDisplacement);
        else
            m_fDisplacement = m_fEndDisplacement;
        // Shifts the line by an offset from -R to R; h serves directly as an angle in radians.
        const float t = R * (float(l) / float(CRT_RAND_MAX)) * 2.0f - R;
        const float c = std::cos(float(h)), s = std::sin(float(h));
        for (int32_t j = ky; j < y1; ++j)
            for (int32_t k = kx; k < x1; ++k)
            {
                const float side = float(j - cy) * c + float(k - cx) * s + t;
                m_pCells[size_t(k) + size_t(j) * size_t(m_iWidth)] += side > 0.0f ? m_fDisplacement : -m_fDisplacement;
            }
    }
}

cScratchMapData::cScratchMapData()
{
    terrain.Init();
    elevation.Init();
}

std::u16string cScratchMapData::GetDebugLine(bool elevationLine) const
{
    const cDisplacementGenerator& g = elevationLine ? elevation : terrain;
    return WFormat(elevationLine ? u"ELEVATION: displacemt max=%3.3f,No. of iterations =%d"
                                 : u"TERRAIN: displacemt max=%3.3f,No. of iterations =%d",
                   double(g.m_fMaxDisplacement), g.m_iIterations);
}

void cScratchMapData::DrawDebugInfo() const
{
    if (!gGame.IsCombatMapCurrent())
        return;
    gGraphics.DrawDebugText(10, 474, GetDebugLine(false).c_str());
    gGraphics.DrawDebugText(10, 498, GetDebugLine(true).c_str());
}

cScratchMapData& GetScratchMapData()
{
    return s_Scratch;
}

void RoughenMapElevations(cBaseMap& map, int32_t left, int32_t top, int32_t brushSize)
{
    if (brushSize < 0)
        return;
    cDisplacementGenerator g;
    g.Init();
    g.m_iSeed = CrtRand();
    CrtSrand(unsigned(g.m_iSeed));
    // The square is one tile wider than brushSize, so size 0 still covers one tile.
    const int32_t n = brushSize + 1;
    g.SetSize(n, n);
    // Cells off the map stay 0 and are skipped again on the way back. The integer cast drops
    // fractions, so 3.7 starts as 3.
    for (int32_t y = top; y < top + n; ++y)
        for (int32_t x = left; x < left + n; ++x)
            if (map.IsValidTile(x, y))
                g.SetCell(x - left, y - top, float(int32_t(map.GetTileElevation(x, y))));
    g.m_iMode = 1;
    g.m_fStartDisplacement = 0.2f;
    g.Run(400, -1, -1, -1, -1);
    for (int32_t y = top; y < top + n; ++y)
        for (int32_t x = left; x < left + n; ++x)
            if (map.IsValidTile(x, y))
                map.SetTileElevation(x, y, g.GetWrapped(x - left, y - top));
}
