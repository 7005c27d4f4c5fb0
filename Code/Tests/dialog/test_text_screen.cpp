// Interface resources as they reach the screen: the graphics object on the gl
// back end in a real window (a display, or a virtual one started here), one
// frame of a nine-part frame, a picture with an alpha picture blended over it,
// text in the staged sheet fonts (one line coloured by a colour code) and a
// debug line in the system font, read back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include "DialogScreen.h"

#include "dialog/DlgSys.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResSys.h"

namespace
{
// The frame's content, drawn inside a begun scene.
void DrawContents(BaseGraphics& graphics, DlgSys& dlg, ResSys& res)
{
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    auto* pFrame = static_cast<ResBitmap*>(res.FindResource(u"frame"));
    auto* pDisc = static_cast<ResBitmap*>(res.FindResource(u"disc"));
    auto* pNormal = static_cast<ResFont*>(res.FindResource(u"Normal"));
    auto* pTitle = static_cast<ResFont*>(res.FindResource(u"Title"));
    ASSERT_TRUE(pFrame && pDisc && pNormal && pTitle);

    const RECT frameRect{4, 4, 196, 60};
    EXPECT_TRUE(pFrame->DrawTiled(nullptr, &frameRect, false, 1.0f));
    dlg.SetAlphaBlend(1);
    const RECT discRect{170, 64, 194, 88};
    pDisc->GetSprite()->Draw(&discRect);
    pTitle->DrawText(u"Tessarand", {8, 8, 184, 24}, ResFont::JUSTIFY_CENTRE, -1, 0, 0, true, ResFont::kCaretColour,
                     nullptr);
    pNormal->DrawText(u"Sheet \x01" u"01font\x01" u"00 text", {8, 34, 184, 20}, ResFont::JUSTIFY_LEFT, -1, 0, 0,
                      true, ResFont::kCaretColour, nullptr);
    dlg.SetAlphaBlend(0);
    g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    graphics.DrawDebugText(6, 66, u"System font");
}

uint32_t Brightest(const gl_screen::Image& img, int left, int top, int right, int bottom)
{
    uint32_t best = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = &img.rgb[size_t(y * img.width + x) * 3];
            best = std::max<uint32_t>(best, uint32_t(p[0]) + p[1] + p[2]);
        }
    return best;
}

}  // namespace

class TextScreenTest : public DialogScreenTest
{
protected:
    TextScreenTest() : DialogScreenTest(200, 100, "TextScreen") {}
};

TEST_F(TextScreenTest, FramesPicturesAndTextInThreeFontsLookLikeTheReference)
{
    InstallPictures(m_Install);
    const uint32_t colours[] = {0xFFFFFFFF, 0xFFFFD040};
    ResFont::SetTextColourTable(colours, 2);
    {
        DlgSys dlg(m_pInterp.get(), nullptr, SIZE{DlgSys::kDesignWidth, DlgSys::kDesignHeight});
        ResSys* pRes = nullptr;
        ASSERT_TRUE(CreateResSys(&pRes, &dlg, ResSys::kDefaultBuckets, ResSys::kDefaultBudget));
        ASSERT_EQ(g_pResSys, pRes);
        for (const char16_t* path : {u"Pictures\\frame.bmp", u"Pictures\\disc.bmp", u"Fonts\\Normal.gs",
                                     u"Fonts\\Title.gs", u"Fonts\\system.gs"}) {
            ResItem* p = pRes->CreateResource(path, -1);
            ASSERT_NE(p, nullptr);
            if (p->IsBitmap() || p->GetName() != u"system")
                p->ScriptAddRef();   // the system font loads on its first use
        }
        auto* pFrame = static_cast<ResBitmap*>(pRes->FindResource(u"frame"));
        pFrame->SetBorder(4, 4);
        pFrame->SetTiled(true);
        EXPECT_EQ(static_cast<ResFont*>(pRes->FindResource(u"Normal"))->GetLineHeight(), 15);

        gl_screen::Image frame;
        BeginFrame();
        DrawContents(*m_pGraphics, dlg, *pRes);
        EndFrame(&frame);
        EXPECT_TRUE(static_cast<ResFont*>(pRes->FindResource(u"system"))->IsLoaded());
        // Text shows brighter than the frame's grey middle would alone, and the
        // system font's line below the frame is drawn at all.
        EXPECT_GT(Brightest(frame, 6, 66, 100, 80), 300u);
        delete pRes;
        EXPECT_EQ(g_pResSys, nullptr);
        gl_screen::ExpectLikeReference(frame, "dialog_text_frame.bmp");
    }
}
