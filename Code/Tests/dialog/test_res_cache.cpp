// The resource registry: creation by path and type, lookups by name and path,
// reference counts, and the cache with its byte budget.
#include "dialog/DlgWidgets.h"
#include "dialog/ResItem.h"
#include "dialog/ResSys.h"

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// A resource kind that counts its loads and unloads and has the size it is given.
class CountingRes : public ResItem
{
public:
    CountingRes(ResSys* pOwner, const char16_t* pPath, int32_t size, std::vector<std::string>* pLog)
        : ResItem(pOwner, pPath), m_pLog(pLog)
    {
        SetSize(size);
        if (pOwner)
            pOwner->Register(this);
    }
    bool Load() override
    {
        ++m_iLoads;
        m_bLoaded = true;
        return true;
    }
    bool Unload() override
    {
        if (m_bLoaded && m_pLog)
            m_pLog->push_back("unload " + std::to_string(GetSize()));
        m_bLoaded = false;
        return true;
    }
    int32_t GetType() const override { return RES_BITMAP; }

    int32_t m_iLoads = 0;
    bool m_bLoaded = false;
    std::vector<std::string>* m_pLog;
};

// A dialog item that is open or not.
struct FakeItem
{
    explicit FakeItem(bool bOpen = true) { item.SetFlag(DLG_FLAG_OPEN, bOpen); }
    DlgPanel item;
};

DlgItem* AsItem(FakeItem& f)
{
    return &f.item;
}

class ResCacheTest : public ::testing::Test
{
protected:
    void TearDown() override { g_ResDlgCalls = {}; }

    // A resource that lives as long as the test.
    CountingRes& Make(int32_t size, const char16_t* path = u"x.bmp")
    {
        m_Owned.push_back(std::make_unique<CountingRes>(&m_Sys, path, size, &m_Log));
        return *m_Owned.back();
    }

    ResSys m_Sys{nullptr, ResSys::kDefaultBuckets, 1000};
    std::vector<std::string> m_Log;
    std::vector<std::unique_ptr<CountingRes>> m_Owned;
};
}

TEST(ResTypes, TypeWordsAndCreationByExtension)
{
    const std::pair<const char16_t*, int32_t> words[] = {
        {u"Images", 0}, {u"Animations", 1}, {u"Movies", 2}, {u"Sounds", 3}, {u"Fonts", 4},
        {u"Textdicts", 5}, {u"images", -1}, {u"Image", -1}, {nullptr, -1}};
    for (const auto& [word, type] : words)
        EXPECT_EQ(ResItem::TypeFromName(word), type);

    ResSys sys(nullptr, ResSys::kDefaultBuckets, ResSys::kDefaultBudget);
    ResItem* pBitmap = sys.CreateResource(u"Dialogs\\Bitmaps\\Frame.BMP", -1);
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(pBitmap->GetType(), ResItem::RES_BITMAP);
    EXPECT_TRUE(pBitmap->IsGraphic());
    EXPECT_EQ(pBitmap->GetPath(), u"dialogs\\bitmaps\\frame.bmp");   // stored lower-cased
    EXPECT_EQ(pBitmap->GetName(), u"Frame");
    EXPECT_EQ(pBitmap->GetRefCount(), 0);
    ResItem* pFont = sys.CreateResource(u"Fonts\\Normal.gs", -1);
    ASSERT_NE(pFont, nullptr);
    EXPECT_TRUE(pFont->IsFont());
    EXPECT_EQ(pFont->GetImagePath(), u"fonts\\normal.bmp");

    // The same path again answers the first object, whatever type is asked.
    EXPECT_EQ(sys.CreateResource(u"dialogs\\bitmaps\\frame.bmp", ResItem::RES_FONT), pBitmap);
    for (const auto& [path, type] : std::vector<std::pair<const char16_t*, int32_t>>{
             {u"a.imp", -1}, {u"a.txt", -1}, {u"a.bmp", 1}, {u"a.bmp", 6}, {nullptr, 0}})
        EXPECT_EQ(sys.CreateResource(path, type), nullptr);

    // Two files of one name in different folders: the name finds the one created last.
    ResItem* pOther = sys.CreateResource(u"Other\\Frame.bmp", 0);
    EXPECT_EQ(sys.FindResource(u"frame"), pOther);
    EXPECT_EQ(sys.FindResourceByPath(u"DIALOGS\\BITMAPS\\FRAME.BMP"), pBitmap);
    EXPECT_EQ(sys.GetResources().Count(), 3);
    EXPECT_TRUE(sys.DeleteResource(pOther));
    EXPECT_EQ(sys.FindResourceByPath(u"other\\frame.bmp"), nullptr);
    EXPECT_EQ(sys.GetResources().Count(), 2);
}

TEST(ResTypes, PathAndNameReregisterAndMeasureTheFile)
{
    cTempFolder folder("res_paths");
    cFileSystem::SetInstallFolder(folder.Path().string());
    cFileSystem::SetUserFolder((folder.Path() / "user").string());
    OsChangeDirectory(u"\\");
    std::ofstream(folder.Path() / "Pic.bmp", std::ios::binary) << std::string(1234, 'p');
    cFileSystem::InvalidateCache();

    ResSys sys(nullptr, ResSys::kDefaultBuckets, ResSys::kDefaultBudget);
    ResItem* pRes = sys.CreateResource(u"pic.bmp", -1);
    ASSERT_NE(pRes, nullptr);
    EXPECT_EQ(pRes->GetSize(), 0);   // not kept at construction
    pRes->SetPath(u"PIC.bmp", true);
    EXPECT_EQ(pRes->GetSize(), 1234);
    pRes->SetName(u"Background", true);
    EXPECT_EQ(sys.FindResource(u"background"), pRes);
    EXPECT_EQ(sys.FindResource(u"pic"), nullptr);
    pRes->SetPath(u"missing.bmp", true);   // a missing file leaves the size
    EXPECT_EQ(pRes->GetSize(), 1234);
    EXPECT_EQ(sys.FindResourceByPath(u"missing.bmp"), pRes);
    EXPECT_EQ(sys.FindResourceByPath(u"pic.bmp"), nullptr);
}

// Setting a key again takes the newest entry of that key out and puts the
// resource in front, even when the entry taken out was another resource's.
TEST(ResTypes, SettingAKeyAgainReplacesTheNewestEntryOfThatKey)
{
    ResSys sys(nullptr, ResSys::kDefaultBuckets, ResSys::kDefaultBudget);
    ResItem* pOld = sys.CreateResource(u"a\\frame.bmp", 0);
    ResItem* pNew = sys.CreateResource(u"b\\frame.bmp", 0);
    ASSERT_NE(pOld, nullptr);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(sys.FindResource(u"frame"), pNew);

    pOld->SetPath(u"A\\Frame.bmp", true);   // the same path: the name comes back to it
    EXPECT_EQ(sys.FindResource(u"frame"), pOld);
    EXPECT_EQ(sys.FindResourceByPath(u"a\\frame.bmp"), pOld);
    EXPECT_EQ(sys.FindResourceByPath(u"b\\frame.bmp"), pNew);

    pNew->SetName(u"FRAME", true);
    pNew->SetPath(u"b\\frame.bmp", true);
    EXPECT_EQ(sys.FindResource(u"frame"), pNew);
    EXPECT_EQ(sys.FindResourceByPath(u"b\\frame.bmp"), pNew);

    pNew->SetName(u"", true);   // a resource without a name leaves both tables
    EXPECT_EQ(sys.FindResource(u"frame"), pOld);
    EXPECT_EQ(sys.FindResourceByPath(u"b\\frame.bmp"), nullptr);
    pNew->SetName(u"Back", true);
    EXPECT_EQ(sys.FindResource(u"back"), pNew);
    EXPECT_EQ(sys.FindResourceByPath(u"b\\frame.bmp"), pNew);
}

TEST_F(ResCacheTest, ReferencesLoadOnceAndReleasesCacheOrUnload)
{
    FakeItem open, closed(false);
    CountingRes& res = Make(300);
    res.AddRef(AsItem(open));
    res.AddRef(AsItem(open));
    EXPECT_EQ(res.m_iLoads, 1);
    EXPECT_EQ(res.GetRefCount(), 2);

    res.Release(AsItem(closed), false);   // not open, not forced: nothing
    EXPECT_EQ(res.GetRefCount(), 2);
    res.Release(AsItem(closed), true);
    res.Release(AsItem(open), false);
    EXPECT_EQ(res.GetRefCount(), 0);
    EXPECT_TRUE(res.IsCached());
    EXPECT_TRUE(res.m_bLoaded);
    EXPECT_EQ(m_Sys.GetCacheTotal(), 300u);
    res.Release(AsItem(open), false);   // at 0: nothing
    EXPECT_EQ(res.GetRefCount(), 0);

    // Reopening takes it back from the cache without loading.
    res.AddRef(AsItem(open));
    EXPECT_EQ(res.m_iLoads, 1);
    EXPECT_FALSE(res.IsCached());
    EXPECT_EQ(m_Sys.GetCacheTotal(), 0u);

    // The script references count the same way, and always drop.
    res.ScriptAddRef();
    res.ScriptRelease();
    res.ScriptRelease();
    EXPECT_TRUE(res.IsCached());

    // A resource of size 0 is never cached and stays loaded.
    CountingRes& uncounted = Make(0, u"y.bmp");
    uncounted.AddRef(AsItem(open));
    uncounted.Release(AsItem(open), false);
    EXPECT_FALSE(uncounted.IsCached());
    EXPECT_TRUE(uncounted.m_bLoaded);

    // Deleting a cached resource leaves the cache without it.
    EXPECT_TRUE(m_Sys.DeleteResource(&res));
    m_Owned.front().release();
    EXPECT_TRUE(m_Sys.GetCache().IsEmpty());
    EXPECT_EQ(m_Sys.GetCacheTotal(), 0u);
}

TEST_F(ResCacheTest, ReleasesEvictTheOldestUntilTheirSizeIsFree)
{
    FakeItem item;
    struct Case
    {
        const char* what;
        std::vector<int32_t> cached;   // released in this order first
        int32_t released;              // then this one
        std::vector<std::string> unloads;
        uint32_t total;
        bool cachedAfter;
    };
    const Case cases[] = {
        {"fits", {300, 300}, 400, {}, 1000, true},
        {"evicts the oldest", {300, 300, 400}, 200, {"unload 300"}, 900, true},
        {"evicts until enough is freed", {300, 300, 400}, 500, {"unload 300", "unload 300"}, 900, true},
        {"cache runs empty first", {300, 300}, 900, {"unload 300", "unload 300", "unload 900"}, 0, false},
        {"larger than the budget", {300}, 1001, {"unload 1001"}, 300, false},
    };
    for (const Case& c : cases) {
        m_Log.clear();
        ResSys sys(nullptr, 17, 1000);
        std::vector<std::unique_ptr<CountingRes>> owned;
        for (int32_t size : c.cached) {
            owned.push_back(std::make_unique<CountingRes>(&sys, u"c.bmp", size, &m_Log));
            owned.back()->AddRef(AsItem(item));
        }
        for (auto& r : owned)
            r->Release(AsItem(item), false);
        auto last = std::make_unique<CountingRes>(&sys, u"l.bmp", c.released, &m_Log);
        last->AddRef(AsItem(item));
        last->Release(AsItem(item), false);
        EXPECT_EQ(m_Log, c.unloads) << c.what;
        EXPECT_EQ(sys.GetCacheTotal(), c.total) << c.what;
        EXPECT_EQ(last->IsCached(), c.cachedAfter) << c.what;
        for (auto& r : owned)
            sys.Uncache(r.get());
        sys.Uncache(last.get());
    }
}

TEST_F(ResCacheTest, UsersAreRecordedAndDetachedThroughTheItem)
{
    static std::vector<std::u16string> s_Detached;
    static ResItem* s_pRes = nullptr;
    s_Detached.clear();
    g_ResDlgCalls.detachResource = [](DlgItem* pItem, const char16_t* pName) {
        s_Detached.push_back(pName);
        s_pRes->RemoveUser(pItem, nullptr);
    };
    FakeItem a, b;
    int linkA = 0, linkB = 0;
    auto res = std::make_unique<CountingRes>(nullptr, u"dir\\Panel.bmp", 10, nullptr);
    s_pRes = res.get();
    res->AddUser(AsItem(a), &linkA);
    res->AddUser(AsItem(b), &linkB);
    ASSERT_NE(res->FindUser(AsItem(b)), nullptr);
    EXPECT_EQ(res->FindUser(AsItem(b))->m_pLink, &linkB);
    res->RemoveUser(AsItem(a), &linkA);
    EXPECT_EQ(res->FindUser(AsItem(a)), nullptr);
    res->AddUser(AsItem(a), &linkA);
    res.reset();   // the destructor detaches every user by the resource's name
    EXPECT_EQ(s_Detached, (std::vector<std::u16string>{u"Panel", u"Panel"}));
}
