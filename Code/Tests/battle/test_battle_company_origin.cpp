// The origin a battle company's news carry: the vassal of the knight it was
// created for and whether it is the knight's own company, read from the
// company itself (no client record is needed).
#include <gtest/gtest.h>

#include "../resource/KnightFixture.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"

namespace
{
class BattleCompanyOriginTest : public KnightTest
{
};
}  // namespace

TEST_F(BattleCompanyOriginTest, TheNewsNameTheKnightsVassalAndHisOwnCompany)
{
    Vassal(31, VASSAL_KNIGHT, POWER_COMMON);
    cKnight* knight = KnightWith({{"Footmen", 10}, {"Light Cavalry", 5}}, 31);
    cServerBattle battle(2, 0, 5, 0, 1);
    cServerBattleCompany* own = battle.AddCompany(0);
    cServerBattleCompany* second = battle.AddCompany(0);
    cServerBattleCompany* scenario = battle.AddCompany(0);
    own->m_pUnitType = Type("Footmen");
    second->m_pUnitType = Type("Light Cavalry");
    knight->GetData().LinkBattleCompany(0, own, battle.GetBattleID());
    knight->GetData().LinkBattleCompany(1, second, battle.GetBattleID());
    own->SetOrigin({knight->GetID(), 7, 12, -1});
    second->SetOrigin({knight->GetID(), 7, 12, -1});
    scenario->SetOrigin({-1, -1, -1, 44});

    struct sCase
    {
        const char* name;
        const cServerBattleCompany* company;
        int32_t vassal, unitType;
        bool knightsOwn;
    };
    for (const sCase& k : {sCase{"the knight's own", own, 31, TypeID("Footmen"), true},
                           sCase{"his second company", second, 31, TypeID("Light Cavalry"), false},
                           sCase{"a scenario company of vassal 44", scenario, 44, -1, true}})
    {
        SCOPED_TRACE(k.name);
        int32_t vassal = 0, unitType = 0;
        bool knightsOwn = false;
        k.company->GetOrigin(vassal, unitType, knightsOwn);
        EXPECT_EQ(vassal, k.vassal);
        EXPECT_EQ(unitType, k.unitType);
        EXPECT_EQ(knightsOwn, k.knightsOwn);
    }
    EXPECT_EQ(own->GetOriginRecord().m_iArmyID, 7);
    EXPECT_EQ(own->GetOriginRecord().m_iParcelID, 12);

    // Once the knight is gone the company answers with its own record.
    GetKnightList().DeleteKnight(knight);
    int32_t vassal = 0, unitType = 0;
    bool knightsOwn = false;
    second->GetOrigin(vassal, unitType, knightsOwn);
    EXPECT_EQ(vassal, -1);
    EXPECT_TRUE(knightsOwn);
}
