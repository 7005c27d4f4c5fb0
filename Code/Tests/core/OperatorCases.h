// Tables of script snippets for operator tests: each case runs on an empty
// operand stack and states the stack afterwards and the reported error texts.
#pragma once

#include "ScriptFixture.h"

#include <string>

struct OperatorCase
{
    const char* m_pText;
    const char* m_pStack;    // TypedStack() afterwards
    const char* m_pErrors;   // reported texts joined by " | "; "" for none
};

class OperatorTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        CaptureErrors();
    }

    std::string Errors() const
    {
        std::string out;
        for (const std::string& e : m_Errors)
            out += (out.empty() ? "" : " | ") + e;
        return out;
    }

    // Runs a text on an empty operand stack and checks what it leaves.
    void RunCase(const std::string& text, const char* pStack, const char* pErrors)
    {
        m_pInterp->ClearOperands();
        m_Errors.clear();
        EXPECT_TRUE(Run(text)) << text;
        EXPECT_EQ(TypedStack(), pStack) << text;
        EXPECT_EQ(Errors(), pErrors) << text;
    }

    template <size_t N>
    void RunCases(const OperatorCase (&cases)[N])
    {
        for (const OperatorCase& c : cases)
            RunCase(c.m_pText, c.m_pStack, c.m_pErrors);
    }
};
