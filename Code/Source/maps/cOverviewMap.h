// The overview of a map: a small picture of the whole map drawn into a dialog
// item. Only what the mouse cursor reads is here so far: the political action
// mode, the item it is drawn into and the shown map's size in tiles.
#pragma once

#include <cstdint>

class DlgItem;

class cOverviewMap
{
public:
    enum : int32_t
    {
        ACTION_DECLARE_WAR = 1,
        ACTION_OFFER_PEACE = 7,
        ACTION_ALLIANCE = 8,
    };

    int32_t m_iPoliticalActionMode = 0;  // one of ACTION_..., other values none
    DlgItem* m_pItem = nullptr;          // the item it is drawn into
    int32_t m_iWidthInTiles = 0, m_iHeightInTiles = 0;
};
