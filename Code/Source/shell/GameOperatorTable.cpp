#include "shell/GameOperatorTable.h"

#include "core/GSUtilityFunctions.h"
#include "core/GSVectorFunctions.h"
#include "maps/MapScriptFunctions.h"

#include <vector>

const GSOperatorEntry* GetGameOperatorTable()
{
    static const std::vector<GSOperatorEntry> s_Table = [] {
        const GSOperatorEntry* const kTables[] = {g_UtilityFunctions, g_VectorFunctions, g_MapScriptFunctions};
        std::vector<GSOperatorEntry> rows;
        for (const GSOperatorEntry* pTable : kTables)
            for (const GSOperatorEntry* pRow = pTable; pRow->m_pName; ++pRow)
                rows.push_back(*pRow);
        rows.push_back({nullptr, nullptr});
        return rows;
    }();
    return s_Table.data();
}

const GSConstantEntry* GetGameConstantTable()
{
    static const GSConstantEntry s_Table[] = {{nullptr, 0}};
    return s_Table;
}
