// ResBitmap: the picture resource of the dialog system (panel backgrounds, button
// state images, list box frames).
//
// Loading tries the forms of the resource's name in order: stem + ".gr2", stem +
// ".jpg" (alpha "stem_a.jpg" when it exists), stem + ".bmp" (alpha "stem_a.bmp"),
// and shows "Graphics\DummyTexture.gr2" when none exists. The picture is drawn
// stretched, as a nine-part frame (tiled: edges of the border size keep their size,
// the middle cell is repeated), or by buttons as one cell of a strip of states.
#pragma once

#include "dialog/ResItem.h"

#include <memory>
#include <vector>

class cBillboardSprite;

class ResBitmap : public ResGraphic
{
public:
    ResBitmap(ResSys* pOwner, const char16_t* pPath);
    ~ResBitmap() override;

    void AccountMemory(bool bAdd) override;
    bool Load() override;
    bool Unload() override;
    int32_t GetType() const override { return RES_BITMAP; }
    bool IsBitmap() const override { return true; }
    bool DrawCentered(DlgItem* pItem, const POINT* pCentre, bool bBlend) override;
    bool Draw(DlgItem* pItem, const RECT* pRect, bool bBlend) override;
    bool HitTestCentered(DlgItem* pItem, const POINT* pCentre, bool bTransparent, int32_t x, int32_t y,
                         bool* pHit) override;
    bool HitTest(DlgItem* pItem, const RECT* pRect, bool bTransparent, int32_t x, int32_t y, bool* pHit) override;
    void SetBaseImpId(int32_t iId) override { m_iBaseImpId = iId; }
    int32_t GetBaseImpId() const override { return m_iBaseImpId; }
    SIZE GetSize() const override;
    using ResItem::GetSize;

    void SetBorder(int32_t iWidth, int32_t iHeight)
    {
        m_iBorderWidth = iWidth;
        m_iBorderHeight = iHeight;
    }
    void SetGutter(int32_t iPixels) { m_iGutter = iPixels; }
    void SetTiled(bool bTiled) { m_bTiled = bTiled; }
    bool IsTiled() const { return m_bTiled; }
    int32_t GetBorderWidth() const { return m_iBorderWidth; }
    int32_t GetBorderHeight() const { return m_iBorderHeight; }
    int32_t GetGutter() const { return m_iGutter; }
    cBillboardSprite* GetSprite() const { return m_pSprite.get(); }

    // Draws the nine-part frame into the rectangle as one batch of quads; opacity is
    // 0..1. False, drawing nothing, when the rectangle is smaller than the borders.
    bool DrawTiled(DlgItem* pItem, const RECT* pRect, bool bBlend, float fOpacity);

    // One piece of a nine-part frame: where it goes and which part of the picture.
    struct Piece
    {
        RECT dest;
        RECT source;
    };
    // The pieces of a frame of border bx, by over a picture of w x h, rows top to
    // bottom, each row left to right. False (no pieces) when the rectangle is
    // smaller than the two borders. A picture whose middle cell is empty gives the
    // edge pieces only.
    static bool LayoutFrame(const RECT& rect, int32_t bx, int32_t by, int32_t w, int32_t h,
                            std::vector<Piece>& out);

private:
    std::unique_ptr<cBillboardSprite> m_pSprite;
    int32_t m_iBorderWidth = 1;
    int32_t m_iBorderHeight = 1;
    int32_t m_iGutter = 0;
    bool m_bTiled = false;
    int32_t m_iBaseImpId = 0;
};
