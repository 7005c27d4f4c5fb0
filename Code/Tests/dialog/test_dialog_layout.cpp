// Containers and layout managers: exact rectangles of every manager, growth
// around children, container rules, adoption and re-parenting by place.
#include "DialogFixture.h"

// Checks the rectangles that containers give themselves and their children, and which container an
// item ends up in when it is placed, moved or removed. Container() builds a box with a manager and
// sized children, so the layout has already run when the box is returned, and ChildRects() reads
// the results back. The expected numbers are absolute coordinates with 4 pixels of outer and inner
// padding. The tests further down work without managers and follow parent links, child counts and
// child order through adoption, removal and sorting.
class LayoutTest : public DialogTest
{
protected:
    // A container with a manager of the type, and children with content sizes.
    DlgItem* Container(RECT rect, int32_t iType, bool bAutoResize, std::initializer_list<SIZE> contents)
    {
        DlgItem* pBox = Panel(u"Box", rect);
        // Flag and manager are in place before the first child arrives, so the layout that runs on
        // adding children already uses both.
        pBox->SetFlag(DLG_FLAG_AUTORESIZE, bAutoResize);
        pBox->SetLayoutManager(DlgLayoutMgr::Create(iType));
        for (const SIZE& s : contents)
        {
            DlgItem* pChild = m_pDlg->CreateItem(DLG_KIND_BUTTON, nullptr);
            // The start rectangle lies far from the test boxes, so a child that no manager has
            // placed is easy to tell; the grid case expects exactly these numbers back. The first
            // false keeps the child from joining a container by place.
            pChild->SetRect({500, 500, 510, 510}, false, false);
            pChild->SetContentSize(s.cx, s.cy);
            pBox->AddChild(pChild);
        }
        return pBox;
    }
    // The rectangles come in list order, which is the order of the contents passed to Container(),
    // so the expected vectors must keep that order.
    static std::vector<RECT> ChildRects(DlgItem* pBox)
    {
        std::vector<RECT> out;
        for (auto* pNode = pBox->Children().Head(); pNode; pNode = pNode->next)
            out.push_back(pNode->item->GetRect());
        return out;
    }
};

// The rectangles are compared before the loop calls UpdateLayout, so they prove the layout done
// while the children were added. The later call only checks the result: true for rows and columns
// even when nothing is left to move, false for a grid.
TEST_F(LayoutTest, LinearManagersPlaceChildrenInExactCells)
{
    using Rects = std::vector<RECT>;
    // In the growing row the first child runs from 104 to 104 + 20 + 4 = 128, the second from 132
    // to 166, and the outer padding ends the box at 170. Across, the tallest child gives 12 + 4 =
    // 16 pixels, so the one 10 high starts at 104 + 3 = 107. In the fixed row each child ends 4
    // pixels before its share does: the first share covers 4 to 69, the child 4 to 65. Where a box
    // is fixed, a child without content across fills the box between its paddings.
    struct Case
    {
        const char* what;
        RECT box;
        int32_t type;
        bool autoResize;
        // The list only refers to its numbers. They live as long as the table because Case is
        // filled directly by braces; a constructor taking the list would leave it dangling.
        std::initializer_list<SIZE> contents;
        Rects children;
        RECT boxAfter;
    } cases[] = {
        // A growing row: cells 24 and 34 long, 16 high, children centred across.
        {"row grows", {100, 100, 101, 101}, DlgLayoutMgr::TYPE_HORIZONTAL, true, {{20, 10}, {30, 12}},
         {{104, 107, 128, 117}, {132, 106, 166, 118}}, {100, 100, 170, 124}},
        // The same children in a growing column.
        {"column grows", {100, 100, 101, 101}, DlgLayoutMgr::TYPE_VERTICAL, true, {{20, 10}, {30, 12}},
         {{111, 104, 131, 118}, {106, 122, 136, 138}}, {100, 100, 142, 142}},
        // A child without content gets a 16-pixel cell plus the inner padding.
        {"empty child", {100, 100, 101, 101}, DlgLayoutMgr::TYPE_HORIZONTAL, true, {{0, 0}},
         {{104, 104, 124, 108}}, {100, 100, 128, 112}},
        // A fixed row shares 196 pixels as 65, 65, 66.
        {"row shares", {0, 0, 200, 50}, DlgLayoutMgr::TYPE_HORIZONTAL, false, {{0, 0}, {0, 0}, {0, 0}},
         {{4, 4, 65, 46}, {69, 4, 130, 46}, {134, 4, 196, 46}}, {0, 0, 200, 50}},
        // A fixed column centres a narrow child across.
        {"column shares", {10, 10, 60, 110}, DlgLayoutMgr::TYPE_VERTICAL, false, {{20, 0}, {0, 0}},
         {{25, 14, 45, 58}, {14, 62, 56, 106}}, {10, 10, 60, 110}},
        // A grid manager moves nothing.
        {"grid", {0, 0, 200, 50}, DlgLayoutMgr::TYPE_GRID, false, {{20, 10}}, {{500, 500, 510, 510}}, {0, 0, 200, 50}},
    };
    for (const Case& c : cases)
    {
        DlgItem* pBox = Container(c.box, c.type, c.autoResize, c.contents);
        EXPECT_EQ(ChildRects(pBox), c.children) << c.what;
        EXPECT_EQ(pBox->GetRect(), c.boxAfter) << c.what;
        EXPECT_EQ(pBox->UpdateLayout(), c.type != DlgLayoutMgr::TYPE_GRID) << c.what;
        m_pDlg->DeleteItem(pBox);
    }
}

// With a manager, UpdateLayout succeeds even when there is nothing to place, unlike the box
// without a manager, which reports false in that case.
TEST_F(LayoutTest, EmptyAndZeroSizedContainersLayOutWithoutHarm)
{
    DlgItem* pEmpty = Container({0, 0, 200, 50}, DlgLayoutMgr::TYPE_HORIZONTAL, false, {});
    EXPECT_TRUE(pEmpty->UpdateLayout());
    EXPECT_EQ(pEmpty->GetRect(), (RECT{0, 0, 200, 50}));

    // Invisible children do not count either.
    DlgItem* pHidden = Container({0, 0, 200, 50}, DlgLayoutMgr::TYPE_VERTICAL, false, {{5, 5}});
    pHidden->Children().Head()->item->SetVisible(false);
    EXPECT_TRUE(pHidden->UpdateLayout());

    for (int32_t type : {DlgLayoutMgr::TYPE_HORIZONTAL, DlgLayoutMgr::TYPE_VERTICAL})
    {
        // Two outer paddings of 4 taken from a size of 0 leave -8 pixels to share. The checks
        // demand that this never turns into a rectangle whose right or bottom edge lies before its
        // left or top.
        DlgItem* pZero = Container({40, 40, 40, 40}, type, false, {{0, 0}, {10, 10}, {0, 0}});
        EXPECT_TRUE(pZero->UpdateLayout());
        for (const RECT& r : ChildRects(pZero))
        {
            EXPECT_GE(r.right - r.left, 0) << r;
            EXPECT_GE(r.bottom - r.top, 0) << r;
        }
    }
}

TEST_F(LayoutTest, ScriptManagerHandsTheGeometryToItsCallback)
{
    DlgItem* pBox = Container({10, 20, 110, 70}, DlgLayoutMgr::TYPE_SCRIPT, true, {});
    auto* pManager = static_cast<DlgScriptLayoutMgr*>(pBox->GetLayoutManager());
    pManager->SetOuterPadding(1, 2);
    pManager->SetInnerPadding(3, 4);
    m_pInterp->Scan(std::u16string_view(u"rec"));
    pManager->SetCallback(m_pInterp->PopObject());
    // The operands are cleared so that the stack compared below holds only what the layout call
    // pushes: outer padding, inner padding, the box's rectangle, -1 and the box's name.
    m_pInterp->ClearOperands();
    EXPECT_TRUE(pBox->UpdateLayout());
    EXPECT_EQ(Stack(), "1 2 3 4 10 20 110 70 -1 \"Box\"");
    EXPECT_EQ(Events(), (std::vector<std::string>{"-:-1"}));
}

// The box becomes the bounds of its visible children plus 8 pixels on each side: 50 - 8 = 42 and
// 30 - 8 = 22 at the top left, 120 + 8 = 128 and 80 + 8 = 88 at the bottom right. Its old
// rectangle does not count, so hiding b2 makes it shrink.
TEST_F(LayoutTest, AutoResizeWithoutManagerGrowsAroundVisibleChildren)
{
    DlgItem* pBox = Panel(u"Box", {0, 0, 10, 10});
    pBox->SetFlag(DLG_FLAG_AUTORESIZE, true);
    EXPECT_FALSE(pBox->UpdateLayout());   // no visible children: unchanged
    EXPECT_EQ(pBox->GetRect(), (RECT{0, 0, 10, 10}));
    Item(DLG_KIND_BUTTON, u"b1", {50, 60, 70, 80}, pBox);
    DlgItem* b2 = Item(DLG_KIND_BUTTON, u"b2", {100, 30, 120, 40}, pBox);
    EXPECT_EQ(pBox->GetRect(), (RECT{42, 22, 128, 88}));
    b2->SetVisible(false);
    EXPECT_TRUE(pBox->UpdateLayout());
    EXPECT_EQ(pBox->GetRect(), (RECT{42, 52, 78, 88}));
}

// Enclosed works both ways: a child that surrounds the container is accepted like one inside it,
// while a partial overlap is refused. Intersect asks for any overlap, and the last rule does not
// look at the rectangles.
TEST_F(LayoutTest, ContainerRulesDecideByRectangle)
{
    DlgItem* pBox = Panel(u"Box", {100, 100, 200, 200});
    const RECT inside{120, 120, 150, 150}, exact{100, 100, 200, 200}, larger{50, 50, 250, 250},
        partial{150, 150, 250, 250}, outside{300, 300, 310, 310};
    struct Case { uint8_t rule; bool inside, exact, larger, partial, outside; } cases[] = {
        {DLG_CONTAINER_NONE, false, false, false, false, false},
        {DLG_CONTAINER_ENCLOSED, true, true, true, false, false},
        {DLG_CONTAINER_INTERSECT, true, true, true, true, false},
        {DLG_CONTAINER_ALWAYS, true, true, true, true, true},
    };
    DlgPanel probe;
    for (const Case& c : cases)
    {
        pBox->SetContainerRule(c.rule);
        const std::pair<RECT, bool> checks[] = {
            {inside, c.inside}, {exact, c.exact}, {larger, c.larger}, {partial, c.partial}, {outside, c.outside}};
        for (const auto& [rect, expected] : checks)
        {
            probe.SetRect(rect, false, false);
            EXPECT_EQ(pBox->AcceptsChild(&probe), expected) << int(c.rule) << " " << rect;
        }
    }
    EXPECT_EQ(DlgPanel().GetContainerRule(), DLG_CONTAINER_INTERSECT);
    EXPECT_EQ(DlgButton().GetContainerRule(), DLG_CONTAINER_NONE);
}

// Adoption must refuse an ancestor or the item itself, since either would close a loop in the tree
// that walks over the children could not leave.
TEST_F(LayoutTest, AdoptionNeverMakesCyclesAndRemovalKeepsCounts)
{
    DlgItem* outer = Panel(u"Outer", {0, 0, 300, 300});
    DlgItem* inner = Panel(u"Inner", {10, 10, 100, 100}, outer);
    DlgItem* deep = Item(DLG_KIND_BUTTON, u"Deep", {20, 20, 30, 30}, inner);
    EXPECT_FALSE(inner->TryAdopt(outer));    // its own ancestor
    EXPECT_FALSE(inner->TryAdopt(inner));
    EXPECT_FALSE(deep->TryAdopt(outer));     // not a container
    EXPECT_TRUE(inner->TryAdopt(deep));      // kept
    EXPECT_EQ(inner->GetChildCount(), 1);

    // A deeper descendant leaves its own parent's list.
    EXPECT_FALSE(inner->RemoveChild(outer, true));
    // The call goes to outer, but deep hangs in inner's list, so inner's count must drop to 0
    // while outer keeps its 1.
    EXPECT_TRUE(outer->RemoveChild(deep, true));
    EXPECT_EQ(inner->GetChildCount(), 0);
    EXPECT_EQ(outer->GetChildCount(), 1);
    EXPECT_EQ(deep->GetParent(), nullptr);
    EXPECT_FALSE(outer->RemoveChild(deep, true));

    // A child moved out of a container's rectangle is let go.
    inner->AddChild(deep);
    // Moving without the search by place leaves deep listed in inner although it now lies outside.
    // TryAdopt notices this and detaches it; the parent becomes null, not outer, even though
    // outer's rectangle would cover it.
    deep->SetRect({150, 150, 160, 160}, false, false);
    EXPECT_FALSE(inner->TryAdopt(deep));
    EXPECT_EQ(deep->GetParent(), nullptr);

    // The language of manager types.
    struct Word { const char16_t* word; int32_t type; } words[] = {
        {u"none", 0}, {u"VERTICAL", 1}, {u"Horizontal", 2}, {u"grid", 3}, {u"Script", 4}, {u"Diagonal", -1}};
    for (const Word& w : words)
        EXPECT_EQ(DlgLayoutMgr::TypeFromName(w.word), w.type) << U16ToUtf8(w.word);
    EXPECT_EQ(DlgLayoutMgr::Create(0), nullptr);
}

// Both page and group cover the first position, and the deeper one wins. SetRect returns true when
// a container takes the item and false when it ends up on its own.
TEST_F(LayoutTest, ItemsJoinTheInnermostOpenContainerByPlace)
{
    DlgItem* page = Panel(u"Page", {0, 0, 400, 400});
    DlgItem* group = Panel(u"Group", {100, 100, 200, 200}, page);
    m_pDlg->SetActiveDialog(page);

    DlgItem* b = m_pDlg->CreateItem(DLG_KIND_BUTTON, u"b");
    EXPECT_TRUE(b->SetRect({120, 120, 140, 140}, true, false));
    EXPECT_EQ(b->GetParent(), group);
    EXPECT_TRUE(b->OffsetBy({200, 0}, true));   // now only the page takes it
    EXPECT_EQ(b->GetParent(), page);
    EXPECT_EQ(b->GetRect(), (RECT{320, 120, 340, 140}));

    // Moved off every container, it becomes a page of its own.
    EXPECT_FALSE(b->SetRect({500, 500, 520, 520}, true, false));
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(b->IsTopLevel());
    EXPECT_EQ(m_pDlg->GetActiveDialog(), b);
    EXPECT_FALSE(page->IsOpen());

    // Moving a tree moves every item of it.
    page->MoveTo({10, 20}, true);
    EXPECT_EQ(page->GetRect(), (RECT{10, 20, 410, 420}));
    EXPECT_EQ(group->GetRect(), (RECT{110, 120, 210, 220}));
}

// The children are added out of order on two levels, so sorting only the root's list would fail on
// "yz". Removing c afterwards shows that a child is still found and unlinked correctly once its
// place in the list has changed.
TEST_F(LayoutTest, SortingOrdersEveryChildListOfTheTree)
{
    DlgItem* root = Panel(u"Root", {0, 0, 100, 100});
    DlgItem* c = Panel(u"c", {0, 0, 10, 10}, root);
    Panel(u"a", {0, 0, 10, 10}, root);
    Panel(u"b", {0, 0, 10, 10}, root);
    Panel(u"z", {0, 0, 10, 10}, c);
    Panel(u"y", {0, 0, 10, 10}, c);
    root->SortTree([](const DlgItem* p, const DlgItem* q) { return WStrCmp(p->GetName(), q->GetName()) < 0; });
    auto names = [](DlgItem* pItem) {
        std::string out;
        for (auto* pNode = pItem->Children().Head(); pNode; pNode = pNode->next)
            out += U16ToUtf8(pNode->item->GetName());
        return out;
    };
    EXPECT_EQ(names(root), "abc");
    EXPECT_EQ(names(c), "yz");
    // The children's own links follow the new order.
    EXPECT_TRUE(root->RemoveChild(c, false));
    EXPECT_EQ(names(root), "ab");
    EXPECT_EQ(root->GetChildCount(), 2);
}
