// ResTextdict: a dictionary of the script language loaded from a script file.
// While the resource is loaded (referenced, or kept in the cache) its
// dictionary stays on the interpreter's dictionary stack, so that dialog
// scripts find its names. The file is expected to open a dictionary and leave
// it on the stack; a file that does not leaves the resource empty.
#pragma once

#include "core/GSObject.h"
#include "dialog/ResItem.h"

class GSInterpreter;

class ResTextdict : public ResItem
{
public:
    ResTextdict(ResSys* pOwner, const char16_t* pPath) : ResItem(pOwner, pPath) {}
    ~ResTextdict() override;

    void AccountMemory(bool bAdd) override;
    // Unloads, runs the file in the dialog manager's interpreter and keeps the
    // dictionary it left on top; false without an interpreter or when the top
    // of the dictionary stack did not change.
    bool Load() override;
    // Takes the dictionary out of the dictionary stack wherever it stands and
    // binds it; false without an interpreter, a dictionary or when it is not
    // on the stack.
    bool Unload() override;
    int32_t GetType() const override { return RES_TEXTDICT; }

    const GSObject& GetDictionary() const { return m_Dictionary; }

private:
    GSInterpreter* Interpreter() const;

    GSObject m_Dictionary;
};
