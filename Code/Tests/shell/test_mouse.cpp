// The window procedure's mouse rows and the game object's mouse operations:
// every button reaches the scene's button operations (and so the current
// map's click road); a second release within 250 ms is a double click.
#include "ShellFixture.h"

#include <string>
#include <vector>

#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/WinMain.h"

namespace
{
// A scene that records the button operations it is given.
class cRecordingScene : public Scene
{
public:
    bool OnLeftButtonDown(int32_t x, int32_t y) override { return Note("ldown", x, y); }
    bool OnRightButtonDown(int32_t x, int32_t y) override { return Note("rdown", x, y); }
    bool OnMiddleButtonDown(int32_t x, int32_t y) override { return Note("mdown", x, y); }
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t) override { return Note("lup", x, y); }
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t) override { return Note("rup", x, y); }
    bool OnMiddleButtonUp(int32_t x, int32_t y, uint32_t) override { return Note("mup", x, y); }
    bool OnLeftDoubleClick(int32_t x, int32_t y) override { return Note("ldbl", x, y); }
    bool OnInputHook2(int32_t x, int32_t y) override { return Note("rdbl", x, y); }
    bool OnMouseMove(int32_t x, int32_t y) override { return Note("move", x, y); }

    std::string Take()
    {
        std::string s;
        for (const std::string& call : m_Calls)
            s += (s.empty() ? "" : " ") + call;
        m_Calls.clear();
        return s;
    }

private:
    bool Note(const char* what, int32_t x, int32_t y)
    {
        m_Calls.push_back(std::string(what) + "@" + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    std::vector<std::string> m_Calls;
};

class MouseTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gGraphics.setCurrentScene(&m_Scene);
        StartKingdomGame();
    }
    void TearDown() override
    {
        gGraphics.setCurrentScene(nullptr);
        ShellTest::TearDown();
    }
    LRESULT Send(UINT message, int32_t x, int32_t y, WPARAM wParam = 0)
    {
        return MainWndProc(HWND(), message, wParam, MAKELPARAM(x, y));
    }
    cRecordingScene m_Scene;
};
}  // namespace

TEST_F(MouseTest, EveryButtonReachesTheScene)
{
    struct Case
    {
        UINT message;
        const char* calls;
    } cases[] = {
        {WM_RBUTTONDOWN, "rdown@30,40"}, {WM_RBUTTONUP, "rup@30,40"},   {WM_MBUTTONDOWN, "mdown@30,40"},
        {WM_MBUTTONUP, "mup@30,40"},     {WM_LBUTTONDOWN, "ldown@30,40"}, {WM_LBUTTONUP, "lup@30,40"},
        {WM_LBUTTONDBLCLK, "ldbl@30,40"},
    };
    for (const auto& c : cases)
    {
        platform::win::AdvanceClock(1000);   // no two rows make a double click
        EXPECT_EQ(Send(c.message, 30, 40), 0) << c.message;
        EXPECT_EQ(m_Scene.Take(), c.calls) << c.message;
    }
    // A move hovers the scene once the position changes.
    Send(WM_MOUSEMOVE, 31, 40);
    EXPECT_EQ(m_Scene.Take(), "move@31,40");
    Send(WM_MOUSEMOVE, 31, 40);
    EXPECT_EQ(m_Scene.Take(), "");
}

TEST_F(MouseTest, TwoReleasesWithin250MsAreADoubleClick)
{
    struct Case
    {
        UINT down, up;
        DWORD gap;
        const char* secondRelease;
    } cases[] = {
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 249, "rup@5,5 rdbl@5,5"},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 250, "rup@5,5"},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, 100, "mup@5,5 rdbl@5,5"},   // the middle one shares the right's
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 249, "lup@5,5 ldbl@5,5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gap);
        platform::win::AdvanceClock(1000);
        Send(c.down, 5, 5);
        Send(c.up, 5, 5);
        platform::win::AdvanceClock(c.gap);
        Send(c.down, 5, 5);
        m_Scene.Take();
        Send(c.up, 5, 5);
        EXPECT_EQ(m_Scene.Take(), c.secondRelease);
    }
    // A release without a recorded press ends the map's drag and is not taken.
    gGame.GetCurrentMap()->m_bSelectionDragActive = true;
    gGame.m_Mouse.m_bButtonDown = 0;
    EXPECT_FALSE(gGame.OnRightButtonUp(5, 5));
    EXPECT_FALSE(gGame.GetCurrentMap()->m_bSelectionDragActive);
    EXPECT_EQ(m_Scene.Take(), "");
}
