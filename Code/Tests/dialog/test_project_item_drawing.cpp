// Dialog items drawing their attached resources on the null device: the
// order that puts the text's font last, the references an open item holds,
// blending by opacity, size to content and the plain bevelled fills.
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "render/TextureFixture.h"
#include "render/cBillboardSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Draws dialog items on a device that records its calls, then checks those records and the state
// left in items, resources and sprites. Each test gets a fresh 800 x 600 DlgSys, also published
// through g_pDlgSys. A drawing test creates an item, attaches resources and opens it, which loads
// them and takes the references, and then draws between BeginScene and EndScene. Where calls are
// counted, the recorder is cleared just before the draw, so opening and loading don't show in the
// numbers.
class ItemDrawTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
        // The scale is static and outlives a test, so it is set here for each one; at 1.0 a
        // picture's pixels and the item's rectangle share one unit.
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    }
    void TearDown() override
    {
        m_pDlg.reset();   // the sprites go before the graphics object
        // A plain copy of m_pDlg's pointer, so it has to be cleared by hand. Doing it after the
        // reset keeps the global valid as an address while the manager's destructor runs.
        g_pDlgSys = nullptr;
        TextureTest::TearDown();
        *g_pRenderStateManager = cRenderStateManager();
    }
    // Creates a resource under a name chosen by the test instead of the one derived from its path.
    // A bitmap first gets a 40 x 20 half-transparent red picture as its file; for a font nothing
    // is installed. The manager keeps the object, so callers don't delete it.
    ResItem* Resource(const char* file, const char16_t* pName, int32_t iType)
    {
        if (iType == ResItem::RES_BITMAP)
            Install(file, Solid(40, 20, 0x80FF0000));
        const std::u16string path = Utf8ToU16(std::string("\\") + file);
        ResItem* p = m_pDlg->CreateResource(path.c_str(), iType);
        EXPECT_NE(p, nullptr);
        p->SetName(pName, true);
        return p;
    }
    // Names from head to tail of the item's resource list, in UTF-8 so that a failed comparison
    // prints readably.
    std::vector<std::string> Order(const DlgItem* pItem) const
    {
        std::vector<std::string> names;
        for (auto* pNode = pItem->Resources().Head(); pNode; pNode = pNode->next)
            names.push_back(U16ToUtf8(pNode->item->GetName()));
        return names;
    }
    // Recorded calls that begin with the prefix, in the order they were made. rfind with position
    // 0 can match only at the start of a line, so the prefix found further along doesn't count.
    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : m_pRec->calls)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    std::unique_ptr<DlgSys> m_pDlg;
};
}  // namespace

TEST_F(ItemDrawTest, AttachedResourcesKeepTheTextFontLastAndCountReferencesWhileOpen)
{
    ResItem* pFont = Resource("Fonts/small.gs", u"Small", ResItem::RES_FONT);
    ResItem* pBack = Resource("back.bmp", u"Back", ResItem::RES_BITMAP);
    ResItem* pIcon = Resource("icon.bmp", u"Icon", ResItem::RES_BITMAP);
    DlgItem* pItem = m_pDlg->CreateItem(DLG_KIND_TEXTBOX, u"Label");

    pItem->AttachResource(pFont);
    pItem->AttachResource(pBack);
    pItem->AttachResource(pBack);   // a name attaches once
    EXPECT_EQ(pItem->GetResourceCount(), 2);
    // Small was attached first, yet it must end up behind Back and also behind Icon, which is
    // attached after the font was named.
    pItem->SetFontByName(u"Small");
    pItem->AttachResource(pIcon);
    EXPECT_EQ(Order(pItem), (std::vector<std::string>{"Back", "Icon", "Small"}));
    // Users follow attaching and detaching, references follow opening and closing: the item is
    // still closed here, so Back has a user but no reference yet.
    EXPECT_EQ(pBack->GetUserCount(), 1);

    // Opening takes one reference on each, closing gives them back.
    m_pDlg->OpenDialog(pItem);
    EXPECT_EQ(pBack->GetRefCount(), 1);
    EXPECT_EQ(pFont->GetRefCount(), 1);
    ResItem* pLate = Resource("late.bmp", u"Late", ResItem::RES_BITMAP);
    // AssignResource looks the resource up by name. As the item is already open, the reference has
    // to be taken at once, or the close below would have none to give back.
    EXPECT_TRUE(m_pDlg->AssignResource(pItem, u"Late"));
    EXPECT_EQ(pLate->GetRefCount(), 1) << "attached to an open item";
    EXPECT_FALSE(m_pDlg->AssignResource(pItem, u"Nothing"));
    m_pDlg->CloseDialog(pItem, true);
    EXPECT_EQ(pBack->GetRefCount(), 0);
    EXPECT_EQ(pLate->GetRefCount(), 0);

    // Detaching by type and by name.
    EXPECT_TRUE(m_pDlg->DetachResourceType(pItem, ResItem::RES_BITMAP));
    // Back, Icon and Late all go in the one call; the font is of another type and stays.
    EXPECT_EQ(Order(pItem), std::vector<std::string>{"Small"});
    EXPECT_EQ(pBack->GetUserCount(), 0);
    EXPECT_TRUE(m_pDlg->DetachResource(pItem, u"Small"));
    EXPECT_EQ(pItem->GetResourceCount(), 0);

    // A deleted resource leaves the items that held it.
    pItem->AttachResource(pIcon);
    // This frees the object as well, so pIcon must not be used afterwards.
    m_pDlg->GetResSys()->DeleteResource(pIcon);
    EXPECT_EQ(pItem->GetResourceCount(), 0);
}

TEST_F(ItemDrawTest, OpacityBlendsTheStretchedPicture)
{
    // Alpha is opacity * 255 / 100 cut to a whole number, with opacity held to 0..100: 50 gives
    // 127, -40 gives 0 and 900 gives 255. Blending does not follow from the alpha: 100 and 900
    // both reach 255, but only 900 blends without the transparent flag.
    struct Case
    {
        int32_t opacity;
        bool transparent;
        uint32_t alpha;
        bool blended;
    } const cases[] = {{50, false, 127, true},  {100, false, 255, false}, {100, true, 255, true},
                       {-40, false, 0, true},  {900, false, 255, true}};
    for (const Case& c : cases)
    {
        DlgItem* pItem = m_pDlg->CreateItem(DLG_KIND_PANEL, nullptr);
        pItem->SetRect(RECT{100, 100, 200, 150}, false, false);
        pItem->SetOpacity(c.opacity);
        pItem->SetFlag(DLG_FLAG_TRANSPARENT, c.transparent);
        // CreateResource answers a path it already knows with the existing object, so rounds can
        // share one bitmap; its sprite's alpha has to be set anew by each draw.
        ResItem* pPicture = Resource("pic.bmp", u"Pic", ResItem::RES_BITMAP);
        pItem->AttachResource(pPicture);
        m_pDlg->OpenDialog(pItem);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        m_pRec->Clear();
        EXPECT_TRUE(pItem->Draw(true));
        m_pDev->EndScene();
        EXPECT_EQ(m_pRec->draws.size(), 1u) << c.opacity;
        EXPECT_EQ(static_cast<ResBitmap*>(pPicture)->GetSprite()->GetAlpha(), c.alpha);
        // The sprite batch switches blending on for its own quads; an item that
        // blends switches it off again after its resources have drawn.
        const std::vector<std::string> blends = Calls("SetRenderState(27,");
        // Must stop the test when empty, since back() on an empty vector is undefined. State 27 is
        // D3DRS_ALPHABLENDENABLE.
        ASSERT_FALSE(blends.empty());
        EXPECT_EQ(blends.back() == "SetRenderState(27,0)", c.blended) << c.opacity << " " << c.transparent;
        m_pDlg->DeleteItem(pItem);
    }
}

TEST_F(ItemDrawTest, InvisibleItemsDrawNothingUntilShown)
{
    DlgItem* pItem = m_pDlg->CreateItem(DLG_KIND_PANEL, u"Hidden");
    pItem->AttachResource(Resource("pic.bmp", u"Pic", ResItem::RES_BITMAP));
    m_pDlg->OpenDialog(pItem);
    pItem->SetVisible(false);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    m_pRec->Clear();
    // Even a forced draw is refused while hidden, and it leaves the redraw mark in place for the
    // unforced draw below.
    EXPECT_FALSE(pItem->Draw(true));
    EXPECT_TRUE(m_pRec->draws.empty());
    pItem->SetVisible(true);
    EXPECT_TRUE(pItem->Draw(false)) << "the redraw mark waited for the item to show";
    EXPECT_FALSE(pItem->Draw(false)) << "nothing pending";
    EXPECT_TRUE(pItem->Draw(true));
    // One draw from the pending mark and one from the forced call; the unforced call between them
    // added nothing.
    EXPECT_EQ(m_pRec->draws.size(), 2u);
    m_pDev->EndScene();
}

TEST_F(ItemDrawTest, SizeToContentCentresTheItemOnItsPicture)
{
    DlgItem* pItem = m_pDlg->CreateItem(DLG_KIND_PANEL, u"Sized");
    pItem->SetRect(RECT{100, 100, 200, 150}, false, false);
    pItem->AttachResource(Resource("pic.bmp", u"Pic", ResItem::RES_BITMAP));
    m_pDlg->OpenDialog(pItem);   // loads the 40 x 20 picture
    // Must follow the opening, because a bitmap reports size 0 until it is loaded. The old centre
    // (150, 125) is kept: half of 40 x 20 either side gives 130..170 and 115..135.
    pItem->SetSizeToContent(true);
    EXPECT_EQ(pItem->GetRect().left, 130);
    EXPECT_EQ(pItem->GetRect().top, 115);
    EXPECT_EQ(pItem->GetRect().right, 170);
    EXPECT_EQ(pItem->GetRect().bottom, 135);
    SIZE s = pItem->GetContentSize();
    EXPECT_EQ(s.cx, 40);
    EXPECT_EQ(s.cy, 20);
}

TEST_F(ItemDrawTest, BevelledFillsClearTheRectangleAndThreeEdges)
{
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    m_pRec->Clear();
    // The order of the clears matters, as later ones paint over earlier ones: the whole fill, two
    // edges in the light colour, then the dark bottom edge. With right and bottom exclusive, that
    // edge is the single row {10,19,20,20}.
    DlgItem::FillBevelRect(RECT{10, 10, 20, 20}, 0xFF8C8C8C, true, 0xFFB2B2B2, 0xFF666666);
    m_pDev->EndScene();
    const std::vector<std::string> clears = Calls("Clear(");
    ASSERT_EQ(clears.size(), 4u);
    EXPECT_NE(clears[0].find("0xff8c8c8c"), std::string::npos) << clears[0];
    EXPECT_NE(clears[1].find("0xffb2b2b2"), std::string::npos) << clears[1];
    EXPECT_NE(clears[2].find("0xffb2b2b2"), std::string::npos) << clears[2];
    EXPECT_NE(clears[3].find("0xff666666"), std::string::npos) << clears[3];
    EXPECT_NE(clears[3].find("{10,19,20,20}"), std::string::npos) << clears[3];
    // Starts at 1 so that a 0 afterwards can only come from the device.
    DWORD blend = 1;
    m_pDev->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
}

// The button's base image ids are left as created, so the three draws show that the first three
// pictures have a group by default.
TEST_F(ItemDrawTest, AButtonDrawsOnlyThePicturesItsStatesHaveGroupsFor)
{
    DlgItem* pButton = m_pDlg->CreateItem(DLG_KIND_BUTTON, u"Four");
    pButton->SetRect(RECT{0, 0, 40, 20}, false, false);
    for (const char* file : {"s0.bmp", "s1.bmp", "s2.bmp", "s3.bmp"})
    {
        const std::string name(file, 2);
        pButton->AttachResource(Resource(file, Utf8ToU16(name).c_str(), ResItem::RES_BITMAP));
    }
    EXPECT_EQ(pButton->GetResourceCount(), 4);
    m_pDlg->OpenDialog(pButton);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    m_pRec->Clear();
    EXPECT_TRUE(pButton->Draw(true));
    m_pDev->EndScene();
    EXPECT_EQ(m_pRec->draws.size(), 3u) << "the fourth picture has the group -1";
}

// A tiled picture on a button is a strip of state cells, four per picture
// group: the n-th picture draws the cell of its group (the button's base image
// id n) and state, cut by the cell size and less the gutter; a group of -1
// leaves the picture out.
TEST_F(ItemDrawTest, AButtonCutsTheCellOfItsGroupAndStateFromATiledStrip)
{
    auto* pButton = dynamic_cast<DlgButton*>(m_pDlg->CreateItem(DLG_KIND_BUTTON, u"Strip"));
    ASSERT_NE(pButton, nullptr);
    pButton->SetRect(RECT{10, 10, 28, 28}, false, false);
    std::vector<ResBitmap*> strips;
    for (const char* file : {"strip0.bmp", "strip1.bmp"})
    {
        Install(file, Solid(240, 20, 0xFF00FF00));   // twelve cells of 20 x 20
        // Created directly because Resource() would install its 40 x 20 picture over the strip.
        const std::u16string path = Utf8ToU16(std::string("\\") + file);
        auto* pStrip = static_cast<ResBitmap*>(m_pDlg->CreateResource(path.c_str(), ResItem::RES_BITMAP));
        ASSERT_NE(pStrip, nullptr);
        pStrip->SetTiled(true);
        // For a strip the border values give the cell size; the gutter of 2 then leaves an 18 x 18
        // cut, the size of the button.
        pStrip->SetBorder(20, 20);
        pStrip->SetGutter(2);
        pButton->AttachResource(pStrip);
        strips.push_back(pStrip);
    }
    m_pDlg->OpenDialog(pButton);
    // A left edge is (group * 4 + state cell) * 20, with normal, highlighted, depressed and
    // disabled as cells 0 to 3. Group 2 highlighted gives (8 + 1) * 20 = 180.
    struct Case
    {
        int32_t group0, group1, state;
        size_t draws;
        LONG left0, left1;   // the cells' left edges, -1 for a picture left out
    } const cases[] = {
        {0, 0, DLG_BTN_STATE_NORMAL, 2, 0, 0},
        {1, 2, DLG_BTN_STATE_HIGHLIGHTED, 2, 100, 180},
        {2, 0, DLG_BTN_STATE_DISABLED, 2, 220, 60},
        {-1, 1, DLG_BTN_STATE_DEPRESSED, 1, -1, 120},
    };
    for (const Case& c : cases)
    {
        pButton->SetBaseImpId(DLG_BASE_IMP_1, c.group0);
        pButton->SetBaseImpId(DLG_BASE_IMP_2, c.group1);
        pButton->SetState(c.state, true);
        // A 1 x 1 marker replaces the last case's cut. A picture left out keeps the marker, and a
        // stale cut can't pass for a new one.
        for (ResBitmap* p : strips)
            p->GetSprite()->SetSourceRect(RECT{0, 0, 1, 1});
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        m_pRec->Clear();
        EXPECT_TRUE(pButton->Draw(true));
        m_pDev->EndScene();
        EXPECT_EQ(m_pRec->draws.size(), c.draws) << c.group0 << " " << c.state;
        const LONG lefts[] = {c.left0, c.left1};
        for (size_t i = 0; i < strips.size(); ++i)
        {
            const RECT cut = strips[i]->GetSprite()->GetSourceRect();
            const RECT want = lefts[i] < 0 ? RECT{0, 0, 1, 1} : RECT{lefts[i], 0, lefts[i] + 18, 18};
            // RECT has no comparison of its own, so the edges are compared as vectors, which also
            // print on failure.
            EXPECT_EQ(std::vector<LONG>({cut.left, cut.top, cut.right, cut.bottom}),
                      std::vector<LONG>({want.left, want.top, want.right, want.bottom}))
                << "picture " << i << " of case " << c.group0 << "," << c.group1 << "," << c.state;
        }
    }

    // Flashing alternates the normal and highlighted cells whatever the state.
    pButton->SetBaseImpId(DLG_BASE_IMP_1, 1);
    pButton->SetState(DLG_BTN_STATE_DEPRESSED, true);
    pButton->SetFlashing(true);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    EXPECT_TRUE(pButton->Draw(true));
    m_pDev->EndScene();
    // Group 1 depressed would start at (4 + 2) * 20 = 120; 80 is the normal cell of that group, so
    // flashing has overridden the state.
    EXPECT_EQ(strips[0]->GetSprite()->GetSourceRect().left, 80);
}
