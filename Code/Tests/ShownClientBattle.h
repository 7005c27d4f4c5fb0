// A client battle shown for the length of a scope: a battle list of its own as
// g_pClientBattleList, with a battle info whose client battle (ID 0) is current.
#pragma once

#include "client/cClientBattle.h"

class ShownClientBattle
{
public:
    ShownClientBattle() : m_pSavedList(g_pClientBattleList)
    {
        g_pClientBattleList = &m_List;
        m_Info.CreateClientBattle(0);
        m_List.SetCurrentBattle(&m_Info);
    }
    ~ShownClientBattle()
    {
        m_List.SetCurrentBattle(static_cast<cClientResourceBattleInfo*>(nullptr));
        g_pClientBattleList = m_pSavedList;
    }
    ShownClientBattle(const ShownClientBattle&) = delete;
    ShownClientBattle& operator=(const ShownClientBattle&) = delete;

    cClientBattle& Battle() const { return *m_Info.GetClientBattle(); }

private:
    cClientBattleList* m_pSavedList;
    cClientBattleList m_List;
    cClientResourceBattleInfo m_Info;
};
