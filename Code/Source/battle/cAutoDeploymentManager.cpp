/*
 * Chooses a pattern of boxes for an army and assigns its companies to the boxes. The army is first
 * flattened into a list of companies, whose estimated area picks the smallest pattern to try;
 * DeployCompanies then fills that pattern and moves on to the next larger one if a company is left
 * over. The patterns belong to the manager and are reset at the start of each filling, so a result
 * holds only until the next call.
 */
#include "battle/cAutoDeploymentManager.h"

#include <algorithm>
#include <deque>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cUnitTypeDatabase.h"
#include "maps/cTileMap.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmyData.h"

namespace
{
constexpr float kWorldUnitsPerTile = 6.0f;
// The first basic type of the siege engines: one company per engine.
constexpr int32_t kFirstEngineType = 6;

// The fill order arrays are indexed by box and hold that box's number, counted from 1. Each must
// hold every number from 1 to boxes once, as TakeBox searches for the number.
struct sPatternShape
{
    int32_t boxes, columns, areaLimit;
    // Fill order number of each box for classes 0 and 1, then for class 2.
    const int32_t* frontFirst;
    const int32_t* rearFirst;
};

// With four columns, box 2 has number 1, box 1 number 2, box 3 number 3 and box 0 number 4:
// outward from the middle of the first row, then the same in the second.
constexpr int32_t kFront8[] = {4, 2, 1, 3, 8, 6, 5, 7};
constexpr int32_t kRear8[] = {8, 6, 5, 7, 4, 2, 1, 3};
constexpr int32_t kFront18[] = {8, 4, 2, 1, 3, 7, 14, 10, 6, 5, 9, 13, 18, 16, 12, 11, 15, 17};
constexpr int32_t kRear18[] = {18, 16, 14, 13, 15, 17, 6, 4, 2, 1, 3, 5, 12, 10, 8, 7, 9, 11};
constexpr int32_t kFront32[] = {12, 8,  4,  2,  1,  3,  7,  11, 20, 14, 10, 6,  5,  9,  13, 19,
                                28, 24, 18, 16, 15, 17, 23, 27, 32, 30, 26, 22, 21, 25, 29, 31};
// Class 2 fills the third row first here, then the second, the fourth and at last the first.
constexpr int32_t kRear32[] = {32, 30, 28, 26, 25, 27, 29, 31, 16, 14, 12, 10, 9,  11, 13, 15,
                               8,  6,  4,  2,  1,  3,  5,  7,  24, 22, 20, 18, 17, 19, 21, 23};

constexpr sPatternShape kShapes[cAutoDeploymentManager::kPatterns] = {
    {8, 4, 256, kFront8, kRear8},
    {18, 6, 572, kFront18, kRear18},
    {32, 8, 2048, kFront32, kRear32},
};

const sPatternShape* ShapeOf(int32_t boxes)
{
    for (const sPatternShape& s : kShapes)
        if (s.boxes == boxes)
            return &s;
    // Null makes Build number the boxes in their own order.
    return nullptr;
}

// A company the army will make: its knight, that knight's company, for a
// siege company which of its engines, and its men and unit type.
struct sCompany
{
    // army and troop are the indices the army itself uses, counting entries that were skipped, so
    // they can be used for a lookup later. engine is -1 for a company that is not a siege company.
    int32_t army, troop, engine;
    int32_t men;
    const cUnitType* type;
};

// In army order and, within an army, in troop order: one company per troop
// entry with men, one per engine of a siege entry.
std::vector<sCompany> CompaniesOf(const cServerResourceArmyData& group)
{
    std::vector<sCompany> companies;
    for (int32_t k = 0; k < group.GetKnightCount(); ++k)
    {
        const cKnight* knight = group.GetKnight(k);
        if (!knight)
            continue;
        const cKnightData& data = knight->GetData();
        for (int32_t c = 0; c < data.GetCompanyCount(); ++c)
        {
            const cKnightCompany* company = data.GetCompany(c);
            // A siege entry's men are its engines: an entry of 3 becomes three companies of one
            // man, with engine 0, 1 and 2.
            if (!company || !company->m_pUnitType || company->m_iCurrentMen <= 0)
                continue;
            if (company->m_pUnitType->m_Stats.m_iBasicType < kFirstEngineType)
                companies.push_back({k, c, -1, company->m_iCurrentMen, company->m_pUnitType});
            else
                for (int32_t e = 0; e < company->m_iCurrentMen; ++e)
                    companies.push_back({k, c, e, 1, company->m_pUnitType});
        }
    }
    return companies;
}

// The estimated area of the companies in tiles of the battle's map: per
// company a square of (men / 2) x 2 formation spacings, clamped to the map as
// the tile map clamps a world point.
int32_t AreaOf(const cServerBattle& battle, const std::vector<sCompany>& companies)
{
    const cBattleGrid* grid = battle.GetBattleGrid();
    const int32_t width = grid ? grid->GetWidth() : int32_t(battle.m_BattleRect[2] / kWorldUnitsPerTile);
    const int32_t height = grid ? grid->GetHeight() : int32_t(battle.m_BattleRect[3] / kWorldUnitsPerTile);
    int32_t area = 0;
    for (const sCompany& c : companies)
    {
        // The halving is an integer division, so a lone man or engine gives a side of 0 before the
        // clamp. With 40 men and a spacing of 3 the side is 20 * 2 * 3 / 6 = 20 tiles, an area of
        // 400 if the clamps leave it alone, which starts with the pattern of 18 boxes.
        const float tiles = float(c.men / 2) * 2.0f * float(g_FormationTuning.m_iFormationSpacing) / kWorldUnitsPerTile;
        area += cTileMap::ClampTileCoordinate(tiles, width) * cTileMap::ClampTileCoordinate(tiles, height);
    }
    return area;
}
}  // namespace

// ---------------------------------------------------------------------------
// patterns

cDeploymentPattern::cDeploymentPattern(const cDeploymentPattern& other) { *this = other; }

// Each box is cloned, since the boxes are held by unique_ptr. Without the test for
// self-assignment, the clear would destroy the boxes about to be copied.
cDeploymentPattern& cDeploymentPattern::operator=(const cDeploymentPattern& other)
{
    if (this == &other)
        return *this;
    m_Boxes.clear();
    m_Boxes.reserve(other.m_Boxes.size());
    for (const auto& box : other.m_Boxes)
        m_Boxes.push_back(std::make_unique<cDeploymentBox>(*box));
    m_iBoxCount = other.m_iBoxCount;
    m_iColumns = other.m_iColumns;
    m_iRows = other.m_iRows;
    m_iAreaLimit = other.m_iAreaLimit;
    return *this;
}

void cDeploymentPattern::Build(int32_t boxCount, int32_t columns, int32_t areaLimit)
{
    boxCount = std::max(boxCount, 0);
    // At least one column, because the row count and the offsets divide by it.
    columns = std::max(columns, 1);
    m_Boxes.clear();
    m_Boxes.reserve(size_t(boxCount));
    m_iBoxCount = boxCount;
    m_iColumns = columns;
    m_iRows = boxCount / columns;
    m_iAreaLimit = areaLimit;
    const sPatternShape* shape = ShapeOf(boxCount);
    for (int32_t i = 0; i < boxCount; ++i)
    {
        auto box = std::make_unique<cDeploymentBox>();
        const int32_t front = shape ? shape->frontFirst[i] : i + 1;
        box->m_FillOrder[DEPLOYMENT_CLASS_FOOT] = front;
        box->m_FillOrder[DEPLOYMENT_CLASS_MOUNTED] = front;
        box->m_FillOrder[DEPLOYMENT_CLASS_MISSILE] = shape ? shape->rearFirst[i] : i + 1;
        // In six columns, box 9 is column 3 of row 1 and lies at (144, 48).
        box->m_Offset[0] = float(i % columns) * kBoxSpacing;
        box->m_Offset[1] = float(i / columns) * kBoxSpacing;
        m_Boxes.push_back(std::move(box));
    }
}

int32_t cDeploymentPattern::TakeBox(int32_t deploymentClass, int32_t order)
{
    if (deploymentClass < 0 || deploymentClass >= DEPLOYMENT_CLASSES)
        return -1;
    for (size_t i = 0; i < m_Boxes.size(); ++i)
    {
        cDeploymentBox& box = *m_Boxes[i];
        if (box.m_FillOrder[deploymentClass] != order + 1)
            continue;
        // A used box ends the search instead of leading to the next free one; the caller goes on
        // with the next order number.
        if (!box.m_bFree)
            return -1;
        box.m_bFree = false;
        return int32_t(i);
    }
    return -1;
}

cDeploymentBox* cDeploymentPattern::GetBox(int32_t index) const
{
    // An index of -1 gives null, so the answer of TakeBox can be passed straight in.
    return index >= 0 && index < int32_t(m_Boxes.size()) ? m_Boxes[size_t(index)].get() : nullptr;
}

void cDeploymentPattern::Reset()
{
    for (const auto& box : m_Boxes)
    {
        box->m_bFree = true;
        box->m_iArmyIndex = box->m_iTroopIndex = box->m_iEngineIndex = -1;
    }
}

// ---------------------------------------------------------------------------
// the manager

cAutoDeploymentManager::cAutoDeploymentManager()
{
    for (int32_t i = 0; i < kPatterns; ++i)
    {
        m_pPatterns[i] = std::make_unique<cDeploymentPattern>();
        m_pPatterns[i]->Build(kShapes[i].boxes, kShapes[i].columns, kShapes[i].areaLimit);
    }
}

void cAutoDeploymentManager::ResetPatterns()
{
    for (const auto& pattern : m_pPatterns)
        pattern->Reset();
}

// The engine test comes first, so neither mount nor range matters for an engine; mounted troops
// with range count as mounted.
int32_t cAutoDeploymentManager::ClassOf(const cUnitType& type)
{
    if (type.m_Stats.m_iBasicType >= kFirstEngineType)
        return DEPLOYMENT_CLASS_MISSILE;
    if (type.m_Stats.m_bMounted)
        return DEPLOYMENT_CLASS_MOUNTED;
    return type.m_Stats.m_iRange < 1 ? DEPLOYMENT_CLASS_FOOT : DEPLOYMENT_CLASS_MISSILE;
}

int32_t cAutoDeploymentManager::PatternForArea(int32_t area)
{
    // The limit of the last pattern is not tested: an area of 3000 gets it as well.
    for (int32_t i = 0; i < kPatterns - 1; ++i)
        if (area <= kShapes[i].areaLimit)
            return i;
    return kPatterns - 1;
}

int32_t cAutoDeploymentManager::EstimateArea(const cServerBattle& battle, const cServerResourceArmyData& group)
{
    return AreaOf(battle, CompaniesOf(group));
}

cDeploymentPattern* cAutoDeploymentManager::DeployCompanies(const cServerBattle& battle,
                                                            const cServerResourceArmyData& group)
{
    // The castle owner's army stands on his castle.
    if (battle.FindGarrisonComponent(true) && battle.m_iCastleOwner == group.m_iOwnerPlayerId)
        return nullptr;

    // Each company in the queue of its class, keeping their order.
    const std::vector<sCompany> companies = CompaniesOf(group);
    // The queues keep the army's order, so of two companies of one class the earlier gets the
    // lower fill order number.
    std::deque<sCompany> engines, mounted, foot, missile;
    for (const sCompany& c : companies)
    {
        if (c.engine >= 0)
            engines.push_back(c);
        else if (c.type->m_Stats.m_bMounted)
            mounted.push_back(c);
        else if (ClassOf(*c.type) == DEPLOYMENT_CLASS_FOOT)
            foot.push_back(c);
        else
            missile.push_back(c);
    }

    // One reset is enough for the whole loop, since each pattern is tried at most once.
    ResetPatterns();
    for (int32_t p = PatternForArea(AreaOf(battle, companies)); p < kPatterns; ++p)
    {
        cDeploymentPattern& pattern = *m_pPatterns[p];
        // Each pattern starts from fresh copies of the queues, as a smaller pattern that failed
        // has already emptied part of its own. The names bound below depend on this order of the
        // four.
        std::deque<sCompany> queues[4] = {foot, missile, engines, mounted};
        auto& [leftFoot, leftMissile, leftEngines, leftMounted] = queues;
        const auto place = [&pattern](std::deque<sCompany>& queue, int32_t deploymentClass, int32_t order) {
            cDeploymentBox* box = pattern.GetBox(pattern.TakeBox(deploymentClass, order));
            if (!box)
                return;
            box->m_iArmyIndex = queue.front().army;
            box->m_iTroopIndex = queue.front().troop;
            box->m_iEngineIndex = queue.front().engine;
            queue.pop_front();
        };
        // Each step offers one order number to each class. Foot and mounted share their numbers,
        // so the mounted get boxes only once the foot queue is empty; engines likewise wait for
        // the missile troops. With two foot, one missile and one mounted company in 8 boxes, step
        // 0 fills boxes 2 and 6, step 1 box 1, and step 2 gives the mounted company box 3.
        for (int32_t m = 0; m < pattern.m_iBoxCount; ++m)
        {
            if (!leftFoot.empty())
                place(leftFoot, DEPLOYMENT_CLASS_FOOT, m);
            if (!leftMissile.empty())
                place(leftMissile, DEPLOYMENT_CLASS_MISSILE, m);
            else if (!leftEngines.empty())
                place(leftEngines, DEPLOYMENT_CLASS_MISSILE, m);
            if (!leftMounted.empty())
                place(leftMounted, DEPLOYMENT_CLASS_MOUNTED, m);
        }
        // A box stays free only if no company was waiting when its numbers came up, so a pattern
        // succeeds whenever it has as many boxes as there are companies. An army without companies
        // gets the smallest pattern with empty boxes.
        if (leftFoot.empty() && leftMissile.empty() && leftEngines.empty() && leftMounted.empty())
            return &pattern;
    }
    return nullptr;
}
