#include "shell/GameOperatorTable.h"

#include "core/GSOperators.h"
#include "core/GSUtilityFunctions.h"
#include "core/GSVectorFunctions.h"

#include <vector>

namespace
{
// Game functions that share a built-in operator's function: a printed
// operator shows the first of its names in systemdict, the built-in one.
const GSOperatorEntry kSharedFunctions[] = {
    {"GetSelParcelRegion", GSOp_true},
    {"getscratchvassalstartinglevel", GSOp_true},
    {nullptr, nullptr},
};
}

const GSOperatorEntry* GetGameOperatorTable()
{
    static const std::vector<GSOperatorEntry> s_Table = [] {
        const GSOperatorEntry* const kTables[] = {g_UtilityFunctions, g_VectorFunctions, kSharedFunctions};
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
