// The push button, radio button and picture button. Its visual state follows
// the mouse; a short press timer lets a clicked button spring back, a flash
// timer alternates its normal and highlighted pictures, buttons of one group
// id among a parent's children form a radio group, and state pictures are
// cut from a bitmap strip of four cells per picture group (normal,
// highlighted, depressed, disabled).
//
// Item flag DLG_STATUS_MANUAL means the state is set by hand: the mouse no
// longer highlights or presses the button, except as a radio button.
#pragma once

#include <cstdint>

#include "dialog/DlgWidgetBody.h"

// A millisecond timer over timeGetTime; a delay of 0 is stopped.
struct DlgMsTimer
{
    uint32_t m_uStart = 0;
    uint32_t m_uDelay = 0;

    void Set(uint32_t uDelay);
    void Stop() { m_uDelay = 0; }
    bool IsRunning() const { return m_uDelay != 0; }
    // Running and start + delay earlier than now.
    bool HasExpired() const;
    // HasExpired; when so, the start becomes now.
    bool ExpireAndRestart();
};

enum : int32_t
{
    DLG_BTN_STATE_NORMAL = 0,
    DLG_BTN_STATE_HIGHLIGHTED = 1,
    DLG_BTN_STATE_DEPRESSED = 2,
    DLG_BTN_STATE_DISABLED = 3,
};

enum : int32_t
{
    DLG_BASE_IMP_1 = 0,
    DLG_BASE_IMP_2 = 1,
    DLG_BASE_IMP_3 = 2,
};

class DlgButton : public DlgItem
{
    DLG_WIDGET_BODY(DlgButton, DLG_KIND_BUTTON, u"Button")

    static constexpr uint32_t kPressMs = 10;
    static constexpr uint32_t kFlashMs = 250;

    ~DlgButton() override = default;
    // Resets the button, then opens as every item does.
    void Open() override;
    bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit) override;
    bool OnMouseLeave() override;
    bool OnLButtonUp() override;
    // Springs a released button back once its press timer ran out, and
    // flips the flash phase every 250 ms.
    bool Update() override;
    void SetDefaultContent() override { SetText(u"Button", false, true); }
    bool ShowsText() const override { return true; }
    bool IsRepeating() const override { return m_bRepeating != 0; }
    bool NoDefaultSound() const override { return m_bNoDefaultSound != 0; }
    void SetSelectable() override;
    void SetUnselectable() override;
    void SetBaseImpId(int32_t iIndex, int32_t iId) override;
    int32_t GetBaseImpId(int32_t iIndex) const override;
    int32_t GetGroupId() const override { return m_iGroupId; }
    // A tiled bitmap is a strip of state pictures; others draw stretched.
    bool DrawGraphic(ResBitmap* pBitmap, const RECT* pRect, bool bBlend) override;

    // ----- own operations, in table order ------------------------------------------
    virtual void SetRepeating(bool b) { m_bRepeating = b ? 1 : 0; }
    virtual void SetNoDefaultSound(bool b) { m_bNoDefaultSound = b ? 1 : 0; }

    // Depressed without hold starts the 10 ms spring-back; every other call
    // stops the press timer. True when the state changed.
    bool SetState(int32_t iState, bool bHold);
    int32_t GetState() const { return m_iState; }
    void SetFlashing(bool bOn);
    bool IsFlashing() const { return m_bFlashing != 0; }
    uint8_t GetFlashPhase() const { return m_bFlashPhase; }
    // Depresses the button and releases the other buttons of its group among
    // the parent's children; answers whether it was depressed already. An
    // unselectable button answers true and nothing changes.
    bool DepressAsRadioButton();
    void SetGroupId(int32_t iGroup);
    // Normal state (disabled when unselectable) and the press timer stopped.
    void Reset();
    // The strip cell of a picture group for the current state or flash phase.
    int32_t GetPictureCell(int32_t iBaseImpId) const;
    const DlgMsTimer& GetPressTimer() const { return m_PressTimer; }

    // Tested by the option screens before a button is depressed as a radio
    // button.
    uint8_t m_bRadioSelectable = 0;

private:
    void InitClassDefaults();
    void CopyClassFields(const DlgButton& other);

    int32_t m_iState = DLG_BTN_STATE_NORMAL;
    DlgMsTimer m_PressTimer;
    DlgMsTimer m_FlashTimer;
    uint8_t m_bRepeating = 0;
    uint8_t m_bNoDefaultSound = 0;
    uint8_t m_bFlashing = 0;
    uint8_t m_bFlashPhase = 0;
    int32_t m_BaseImpIds[3] = {0, 0, 0};
    int32_t m_iGroupId = -1;
};
