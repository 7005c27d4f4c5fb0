// Tables of script snippets with the operand stack and the error texts each
// leaves behind, run on a fresh interpreter per case.
#pragma once

#include "ScriptFixture.h"

#include <string>
#include <vector>

struct ScriptCase
{
    const char* text;
    const char* stack;                 // bottom first, as ScriptTest::Stack writes it
    std::vector<std::string> errors;   // reported texts, in order
};

// Operators the snippets use beside the built-in ones.
namespace script_cases
{
// a b -> a - b, integers.
inline int32_t Subtract(GSInterpreter* pInterp)
{
    int32_t b, a;
    if (pInterp->PopInteger(b) && pInterp->PopInteger(a))
        pInterp->PushInteger(a - b);
    return 0;
}

// n -> the fixed8 number n.
inline int32_t ToFixed8(GSInterpreter* pInterp)
{
    int32_t n;
    if (pInterp->PopInteger(n))
        pInterp->PushObject(GSObject::Fixed8(n * 256));
    return 0;
}

inline const GSOperatorEntry kOperators[] = {
    {"testsub", Subtract},
    {"tofixed", ToFixed8},
    {nullptr, nullptr},
};
}

class ScriptCaseTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Reset();
    }

    void Reset()
    {
        MakeInterpreter(script_cases::kOperators, nullptr);
        m_Errors.clear();
        CaptureErrors();
    }

    void Check(const std::vector<ScriptCase>& cases)
    {
        for (const ScriptCase& c : cases)
        {
            SCOPED_TRACE(c.text);
            Reset();
            EXPECT_TRUE(Run(c.text));
            EXPECT_EQ(Stack(), c.stack);
            EXPECT_EQ(m_Errors, c.errors);
        }
    }

    // The value a name has in the dictionary stack.
    GSObject Value(const char16_t* pName)
    {
        GSObject value;
        EXPECT_TRUE(m_pInterp->LookupByText(pName, value)) << U16ToUtf8(pName);
        return value;
    }
};
