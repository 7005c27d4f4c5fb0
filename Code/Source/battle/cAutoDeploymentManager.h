// The deployment of the companies of a battle's sides when a tactical battle
// opens. The server game owns the one manager; the armies place their
// companies by their deployment patterns (cServerResourceArmyData's
// deployment operations).
//
// A deployment pattern lists, per company of an army, the knight and company
// index, a siege slot, an offset across and an offset forward in battle cells,
// and whether the entry is taken; the pattern has a width and a depth in
// cells. A combat map's deployment zones come in two groups of four; zone j
// of a group faces zone (j + 2) mod 4.
#pragma once

#include <cstdint>
#include <vector>

class cAutoDeploymentManager
{
public:
    virtual ~cAutoDeploymentManager() = default;
};

struct cDeploymentPattern
{
    struct sEntry
    {
        int32_t m_iKnight = 0;
        int32_t m_iCompany = 0;
        int32_t m_iSiegeSlot = -1;
        float m_fAcross = 0.0f;
        float m_fForward = 0.0f;
        bool m_bTaken = false;
    };
    std::vector<sEntry> m_Entries;
    int32_t m_iWidth = 0;
    int32_t m_iDepth = 0;
};

// One deployment zone of a combat map, in battle cells: the start corner, the
// ends of its two edges, the unit step along each edge, the centre point and
// the direction armies placed there face (forward, then side).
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
