// ResSound: an interface sound (".wav") that dialog items play, the click of a
// button for example.
//
// The dialog system opens no sound device of its own: the game creates the
// dialog manager without one, so a sound has no buffer and is played by
// handing its file path to the script procedure that Dlg_SetSoundCallback
// stored (the sound procedure). Every open item that uses a sound keeps its
// own player, made by AddRef and destroyed by Release.
#pragma once

#include "core/GSObject.h"
#include "dialog/ResItem.h"

// The player an open item keeps for a sound: it would play the item's copy of
// the sound buffer, which exists only with a sound device.
class ResSoundPlayer : public ResPlayer
{
public:
    using ResPlayer::ResPlayer;
};

class ResSound : public ResItem
{
public:
    ResSound(ResSys* pOwner, const char16_t* pPath) : ResItem(pOwner, pPath) {}
    ~ResSound() override;

    void AccountMemory(bool bAdd) override;
    ResPlayer* MakePlayer() override { return new ResSoundPlayer(this); }
    // Unloads, then makes the sound buffer when a sound device exists; false
    // without a buffer.
    bool Load() override;
    bool Unload() override;
    int32_t GetType() const override { return RES_SOUND; }
    // Through the sound procedure when one is set (the path pushed, the
    // procedure run in the dialog manager's interpreter); without it the
    // item's player would play the buffer, and there is none. The answer is
    // false.
    bool Play(DlgItem* pUser) override;

    bool IsLooping() const { return m_iLooping != 0; }
    bool HasBuffer() const { return m_pBuffer != nullptr; }

    // The one sound procedure of the dialog system, null until a script sets
    // it; it stays for the rest of the run.
    static void SetSoundProcedure(const GSObject& procedure);
    static const GSObject& GetSoundProcedure();

private:
    int32_t m_iLooping = 0;
    void* m_pBuffer = nullptr;   // a buffer of the sound device; never made without one
};
