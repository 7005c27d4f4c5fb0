/*
 * Plays an interface sound by passing its path to one script procedure that all sounds share, run
 * in the interpreter reached through the registry's dialog system.
 */
#include "dialog/ResSound.h"

#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "dialog/ResSys.h"

namespace
{
GSObject g_SoundProcedure;

// Null as soon as a link is absent: no registry, no dialog system or no interpreter. Play then
// runs nothing.
GSInterpreter* InterpreterOf(const ResSys* pOwner)
{
    const DlgSys* pDlgSys = pOwner ? pOwner->GetOwner() : nullptr;
    return pDlgSys ? pDlgSys->GetInterpreter() : nullptr;
}
}  // namespace

void ResSound::SetSoundProcedure(const GSObject& procedure) { g_SoundProcedure = procedure; }

const GSObject& ResSound::GetSoundProcedure() { return g_SoundProcedure; }

ResSound::~ResSound() { Unload(); }

void ResSound::AccountMemory(bool bAdd)
{
    if (g_ResDlgCalls.accountMemory)
        g_ResDlgCalls.accountMemory(static_cast<int64_t>(sizeof(ResSound)), bAdd);
}

bool ResSound::Load()
{
    Unload();
    const DlgSys* pDlgSys = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    if (!pDlgSys || !pDlgSys->GetSoundDevice())
        return false;
    // No sound device of the dialog system makes buffers: the game never
    // hands one over, and interface sounds go through the sound procedure.
    return m_pBuffer != nullptr;
}

bool ResSound::Unload()
{
    m_pBuffer = nullptr;
    return true;
}

bool ResSound::Play(DlgItem*)
{
    GSInterpreter* pInterpreter = InterpreterOf(m_pOwner);
    if (pInterpreter && !g_SoundProcedure.IsNull())
    {
        // The path must be on the operand stack before the procedure starts, since Execute itself
        // is given only the procedure.
        pInterpreter->PushString(m_Path.c_str());
        pInterpreter->Execute(g_SoundProcedure);
    }
    return false;
}
