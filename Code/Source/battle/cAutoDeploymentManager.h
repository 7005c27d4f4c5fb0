// The automatic arrangement of an army's companies when a tactical battle
// opens. The server game owns the one manager; it chooses, for an army, one of
// three patterns of boxes and fills the boxes with the companies the army will
// make: foot soldiers and cavalry fill the first row from the centre outward,
// missile troops and siege engines the row behind them. The army keeps a copy
// of the filled pattern and places each company at its box
// (cServerResourceArmyData's deployment operations).
//
// A box lies column x 48 by row x 48 world units from the pattern's anchor;
// boxes are numbered row by row. A combat map's deployment zones, which the
// army's placement walks, come in two groups of four; zone j of a group faces
// zone (j + 2) mod 4.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cServerBattle;
class cServerResourceArmyData;
class cUnitType;

// The deployment class of a company: which fill order its box follows.
enum eDeploymentClass : int32_t
{
    DEPLOYMENT_CLASS_FOOT = 0,      // foot soldiers without range
    DEPLOYMENT_CLASS_MOUNTED = 1,   // mounted soldiers
    DEPLOYMENT_CLASS_MISSILE = 2,   // missile troops and siege engines
    DEPLOYMENT_CLASSES = 3,
};

// One place of a pattern: its fill order number per deployment class (1 is
// filled first), whether no company has been put into it yet, the company it
// received (the army's knight, that knight's company, and for a siege company
// which of its engines) and its offset from the anchor in world units
// (x along the army's front, y backward).
class cDeploymentBox
{
public:
    virtual ~cDeploymentBox() = default;

    int32_t m_FillOrder[DEPLOYMENT_CLASSES] = {};
    bool m_bFree = true;
    int32_t m_iArmyIndex = -1;
    int32_t m_iTroopIndex = -1;
    int32_t m_iEngineIndex = -1;
    float m_Offset[2] = {0.0f, 0.0f};
};

// A pattern of boxes in columns and rows, and the estimated area (in combat
// map tiles) up to which an army starts with it. Copies are deep: an army
// keeps its own.
class cDeploymentPattern
{
public:
    static constexpr float kBoxSpacing = 48.0f;

    cDeploymentPattern() = default;
    cDeploymentPattern(const cDeploymentPattern& other);
    cDeploymentPattern& operator=(const cDeploymentPattern& other);
    virtual ~cDeploymentPattern() = default;

    // Box count boxes in rows of the columns, free, with the fill orders of
    // the pattern of that many boxes (8, 18 or 32; another count gets fill
    // order numbers in box order for every class).
    void Build(int32_t boxCount, int32_t columns, int32_t areaLimit);
    // The index of the first box whose fill order number for the class is
    // order + 1, now used; -1 when that box is already used or there is none.
    int32_t TakeBox(int32_t deploymentClass, int32_t order);
    // The box or null.
    cDeploymentBox* GetBox(int32_t index) const;
    // Every box free again, holding no company.
    void Reset();

    std::vector<std::unique_ptr<cDeploymentBox>> m_Boxes;
    int32_t m_iBoxCount = 0;
    int32_t m_iColumns = 0;
    int32_t m_iRows = 0;
    int32_t m_iAreaLimit = 0;
};

// The three patterns: 8 boxes in 4 x 2 up to an area of 256, 18 in 6 x 3 up to
// 572, 32 in 8 x 4 up to 2048.
class cAutoDeploymentManager
{
public:
    static constexpr int32_t kPatterns = 3;

    cAutoDeploymentManager();
    virtual ~cAutoDeploymentManager() = default;
    cAutoDeploymentManager(const cAutoDeploymentManager&) = delete;
    cAutoDeploymentManager& operator=(const cAutoDeploymentManager&) = delete;

    // The pattern that takes every company the army will make, its boxes
    // filled (army index = the army's knight, troop index = his company), or
    // null: when the castle owner's army meets a castle with a garrison
    // component (it stands on the castle instead), or when even the largest
    // pattern cannot take them all. The answer stays the manager's; the army
    // takes a copy.
    cDeploymentPattern* DeployCompanies(const cServerBattle& battle, const cServerResourceArmyData& group);
    // Every box of every pattern free.
    void ResetPatterns();
    cDeploymentPattern* GetPattern(int32_t index) const
    {
        return index >= 0 && index < kPatterns ? m_pPatterns[index].get() : nullptr;
    }

    // The estimated area of the army's companies in tiles of the battle's
    // map: per company a square of (men / 2) x 2 formation spacings.
    static int32_t EstimateArea(const cServerBattle& battle, const cServerResourceArmyData& group);
    // The deployment class of a company of the unit type.
    static int32_t ClassOf(const cUnitType& type);
    // The first pattern whose area limit the area does not exceed (the
    // largest beyond that).
    static int32_t PatternForArea(int32_t area);

private:
    std::unique_ptr<cDeploymentPattern> m_pPatterns[kPatterns];
};

// One deployment zone of a combat map record, in world units: the start
// corner, the ends of its two edges, the unit step along each edge, the centre
// point and the direction armies placed there face (forward, then side).
struct cDeploymentZone
{
    bool m_bEnabled = false;
    float m_Start[2] = {0, 0};
    float m_Edge1[2] = {0, 0};
    float m_Edge2[2] = {0, 0};
    float m_Step1[2] = {1, 0};
    float m_Step2[2] = {0, 1};
    float m_Centre[2] = {0, 0};
    int32_t m_Direction[4] = {1, 0, 0, 1};
};
