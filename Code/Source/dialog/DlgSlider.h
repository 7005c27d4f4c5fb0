// The slider and progress bar: an integer position within a range, shown as
// a track with tick marks and a draggable thumb, or, as a progress bar, as a
// fill in proportion to the position that ignores the mouse. Drawn with
// plain filled rectangles unless a thumb graphic is attached.
//
// A range whose minimum equals its maximum counts as the fraction 0; a track
// with no length does not move the position; a tick frequency below 1 draws
// no ticks.
#pragma once

#include <cstdint>

#include "dialog/DlgWidgetBody.h"

class DlgSlider : public DlgItem
{
    DLG_WIDGET_BODY(DlgSlider, DLG_KIND_SLIDER, u"Slider")

    static constexpr uint32_t kTrackGrey = 0x666666;
    static constexpr uint32_t kTickGrey = 0x666666;
    static constexpr uint32_t kThumbGrey = 0x8C8C8C;
    static constexpr uint32_t kBevelLight = 0xFFB2B2B2;
    static constexpr uint32_t kBevelDark = 0xFF666666;

    ~DlgSlider() override = default;
    void InitDefaults() override;
    bool Draw(bool bForce) override;
    bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit) override;
    bool ShowsText() const override { return false; }

    // The position is stored as it is given, without clamping.
    void SetPosition(int32_t i) { m_iPosition = i; }
    int32_t GetPosition() const { return m_iPosition; }
    void SetMinimum(int32_t i) { m_iMinimum = i; }
    int32_t GetMinimum() const { return m_iMinimum; }
    void SetMaximum(int32_t i) { m_iMaximum = i; }
    int32_t GetMaximum() const { return m_iMaximum; }
    void SetTickFrequency(int32_t i) { m_iTickFrequency = i; }
    int32_t GetTickFrequency() const { return m_iTickFrequency; }
    void SetShowTicks(bool b) { m_bShowTicks = b ? 1 : 0; }
    bool GetShowTicks() const { return m_bShowTicks != 0; }
    void SetHorizontal(bool b) { m_bHorizontal = b ? 1 : 0; }
    bool IsHorizontal() const { return m_bHorizontal != 0; }
    void SetProgressBar(bool b) { m_bProgressBar = b ? 1 : 0; }
    bool IsProgressBar() const { return m_bProgressBar != 0; }
    void SetGraphic(ResItem* pGraphic) { m_pGraphic = pGraphic; }
    ResItem* GetGraphic() const { return m_pGraphic; }

    // (position - minimum) / (maximum - minimum); 0 for an empty range.
    double GetFraction() const;
    // The track line as drawn (already moved by 2 pixels).
    RECT GetTrackRect() const;
    // The thumb, or the progress fill.
    RECT GetThumbRect() const;

private:
    void InitClassDefaults();
    // A new slider lies along its longer side.
    void OnPlaced() { m_bHorizontal = GetWidth() >= GetHeight() ? 1 : 0; }
    void CopyClassFields(const DlgSlider& other);
    void DrawTicks(const RECT& track) const;

    int32_t m_iMinimum = 0;
    int32_t m_iMaximum = 100;
    int32_t m_iPosition = 0;
    int32_t m_iTickFrequency = 10;
    uint8_t m_bShowTicks = 1;
    uint8_t m_bHorizontal = 1;
    ResItem* m_pGraphic = nullptr;
    uint8_t m_bProgressBar = 0;
};
