// The scenario editor's unit type list: one row per type of the name table,
// in its order, the type's ID as the row's value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/cUnitTypeDatabase.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/EditorUnitTypes.h"

// Loads a small type table, records names and IDs from the database's own walk, then fills a real
// listbox and compares it with that record row by row.
TEST(EditorUnitTypes, TheListShowsTheNameTableWithTheIDs)
{
    cUnitTypeDatabase db;
    // Seven lines give six names, because the last one repeats Footmen in a different case.
    const std::string table = "Peasants\r\nFootmen\r\nKnight\r\nRam\r\nCatapult\r\nTower Ballista\r\nfootmen\r\n";
    ASSERT_TRUE(db.LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    std::vector<std::u16string> names;
    std::vector<int32_t> ids;
    // Taking the expected rows from the walk keeps sort order and ID values out of the test.
    db.ForEachInNameOrder([&](const cUnitType& t) {
        names.push_back(t.m_WideName);
        ids.push_back(t.m_iID);
    });
    ASSERT_EQ(names.size(), 6u) << "the second Footmen is not in the name table";

    auto dialogs = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
    auto* list = static_cast<DlgListbox*>(dialogs->CreateItem(DLG_KIND_LISTBOX, kMercSubTypeListbox));
    ASSERT_NE(list, nullptr);
    FillUnitTypeListbox(*list, db);
    // A wrong count ends the test here, before the loop reads rows by index.
    ASSERT_EQ(list->GetItemCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(std::u16string(list->GetItemText(i)), names[size_t(i)]) << i;
        EXPECT_EQ(list->GetItemData(i), ids[size_t(i)]) << i;
    }
}
