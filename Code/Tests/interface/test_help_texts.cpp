// The help text table: the game's table is empty, so no item has help and no
// help message is shown; with rows, the redirect markers key the item's name
// anew by the selection and fall back to the marker when the new key has no row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/TextUtil.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/cHelpTextDB.h"
#include "resource/cServerResourceParcel.h"
#include "shell/cGameCallbackTable.h"

namespace
{
using P = cServerResourceParcel;

// Looks up help tokens in two tables: the game's global one and a small one that a fixture loads
// from text rows. In the small table a row may hold a marker in place of a token; ResolveToken
// then joins a suffix chosen by the selection to the item's name, or to the marker itself for the
// vassal type, and looks again. The fixture puts its own vassal system behind the global pointer,
// because that last marker finds its vassal by ID.
TEST(HelpTexts, TheGamesEmptyTableGivesNoHelpAndNoMessage)
{
    EXPECT_EQ(gHelpTextDB.GetRecordCount(), 0);
    // The queue is global; emptied here, its count at the end speaks for these calls alone.
    g_DialogCallQueue.Clear();
    for (const char16_t* name : {u"rli_button_0", u"pli_dlg", u""})
    {
        EXPECT_EQ(gHelpTextDB.GetHelpText(name), nullptr);
        EXPECT_FALSE(gHelpTextDB.ShowHelpMessage(name));
    }
    EXPECT_EQ(gHelpTextDB.GetHelpText(nullptr), nullptr);
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
}

class HelpRedirects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Rows are key, tab, token. The mixed case is deliberate: item x finds X_ARMY and item X
        // finds x, so keys match without regard to case.
        const std::string rows =
            "x\tHELP_INFO_10\r\nx_parcel\tT_A\r\nX_ARMY\tT_B\r\n"
            "k\tK_M_A\r\nk_army\tT_KA\r\nk_vassal\tT_KV\r\nk_mercenary\tT_KM\r\nk_parcel\tT_KP\r\n"
            "h\thelp_info_4\r\nh_vassal\tT_HV\r\nh_vassal_clergy\tT_HC\r\nh_farm\tT_HF\r\nh_castle\tT_HK\r\n"
            "s\tRLI_SORT\r\ns_army\tT_SA\r\ns_vassal\tT_SV\r\n"
            "t\tRLI_VASSALType\r\nRLI_VASSALTYPE_ARMY\tT_TA\r\nRLI_VASSALTYPE_FAIR MAIDEN\tT_TF\r\n"
            "RLI_VASSALTYPE_CLERGY\tT_TC\r\n"
            "n\tHELP_INFO_3\r\n";
        ASSERT_TRUE(m_Table.LoadTableText(reinterpret_cast<const uint8_t*>(rows.data()), rows.size()));
        m_pSaved = g_pVassalSystem;
        g_pVassalSystem = &m_Vassals;
        // Subtype 3 is what leads the agent to the FAIR MAIDEN row; the clergyman is keyed by his
        // type.
        Register(21, VASSAL_AGENT, 3);
        Register(22, VASSAL_CLERGY, 255);
        Register(23, VASSAL_MERCENARY_CAPTAIN, 255);
    }
    void TearDown() override { g_pVassalSystem = m_pSaved; }

    const cVassal* Register(int32_t id, int32_t type, uint8_t subType)
    {
        auto v = std::make_unique<cVassal>(u"V", type, 0, -1, nullptr, 30, 10);
        v->m_uSubType = subType;
        // Taken before the move, after which the vassal belongs to the database.
        const cVassal* p = v.get();
        m_Vassals.GetDB().RegisterVassal(std::move(v), id);
        return p;
    }

    cHelpTextDB m_Table;
    cVassalSystem m_Vassals;
    cVassalSystem* m_pSaved = nullptr;
};

TEST_F(HelpRedirects, EachMarkerKeysTheNameByTheSelection)
{
    const cVassal* agent = m_Vassals.FindVassal(21);
    const cVassal* clergy = m_Vassals.FindVassal(22);
    const cVassal* captain = m_Vassals.FindVassal(23);
    struct Case
    {
        const char* item;
        // Fields left out keep their defaults. A parcel outranks an army: for k, both together
        // give T_KP.
        sHelpSelection selection;
        // A marker here means that the new key had no row; an item without any row gives an empty
        // text.
        const char* token;
    } cases[] = {
        {"x", {.iParcelKind = P::KIND_NORMAL}, "T_A"},
        {"x", {.bArmy = true}, "T_B"},
        {"x", {}, "T_B"},
        {"k", {.pVassal = captain}, "T_KM"},
        {"k", {.pVassal = clergy}, "T_KV"},
        {"k", {.bArmy = true}, "T_KA"},
        {"k", {.bArmy = true, .iParcelKind = P::KIND_FARM}, "T_KP"},
        {"k", {}, "K_M_A"},
        {"h", {.bArmy = true}, "T_HV"},
        {"h", {.pVassal = clergy}, "T_HC"},
        {"h", {.bArmy = true, .iParcelKind = P::KIND_MANOR}, "T_HF"},
        {"h", {.iParcelKind = P::KIND_FIEF}, "T_HK"},
        {"h", {.bArmy = true, .iParcelKind = P::KIND_ESTATE}, "T_HV"},
        {"h", {.pVassal = agent}, "T_HV"},
        {"s", {.iShowType = 3}, "T_SA"},
        {"s", {.iShowType = 0}, "T_SV"},
        {"s", {.iShowType = 1}, "RLI_SORT"},
        {"t", {.iShowType = 1}, "T_TA"},
        {"t", {.iShowType = 0, .iItemValue = 21}, "T_TF"},
        {"t", {.iShowType = 2, .iItemValue = 22}, "T_TC"},
        {"t", {.iShowType = 0, .iItemValue = 99}, "RLI_VASSALType"},
        {"n", {.bArmy = true}, "HELP_INFO_3"},
        {"X", {.iParcelKind = P::KIND_CASTLE}, "T_A"},
        {"missing", {.bArmy = true}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16ToUtf8(m_Table.ResolveToken(Utf8ToU16(c.item).c_str(), c.selection)), c.token)
            << c.item << " army " << c.selection.bArmy << " parcel " << c.selection.iParcelKind << " show "
            << c.selection.iShowType;
}
}  // namespace
