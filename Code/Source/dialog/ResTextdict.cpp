#include "dialog/ResTextdict.h"

#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "dialog/ResSys.h"

ResTextdict::~ResTextdict() { Unload(); }

void ResTextdict::AccountMemory(bool bAdd)
{
    if (g_ResDlgCalls.accountMemory)
        g_ResDlgCalls.accountMemory(static_cast<int64_t>(sizeof(ResTextdict)), bAdd);
}

GSInterpreter* ResTextdict::Interpreter() const
{
    const DlgSys* pDlgSys = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    return pDlgSys ? pDlgSys->GetInterpreter() : nullptr;
}

bool ResTextdict::Load()
{
    Unload();
    GSInterpreter* pInterpreter = Interpreter();
    if (!pInterpreter)
        return false;
    const GSObject before = pInterpreter->CurrentDict();
    pInterpreter->RunFile(m_Path.c_str());
    const GSObject after = pInterpreter->CurrentDict();
    if (after == before)
        return false;
    m_Dictionary = after;
    return true;
}

bool ResTextdict::Unload()
{
    GSInterpreter* pInterpreter = Interpreter();
    if (!pInterpreter || m_Dictionary.Code() != GS_DICT || !pInterpreter->RemoveDictionary(m_Dictionary, true))
        return false;
    // Binding runs the dictionary object, which leaves it on the operand
    // stack: the stack gets back its depth so that an unload in the middle
    // of a script does not leave an operand behind.
    const int32_t iOperands = pInterpreter->OperandCount();
    pInterpreter->BindResults(m_Dictionary);
    while (pInterpreter->OperandCount() > iOperands)
        pInterpreter->PopObject();
    m_Dictionary = GSObject();
    return true;
}
