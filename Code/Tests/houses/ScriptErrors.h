// The game's interpreter with the errors it reports kept as 8-bit texts, for
// the tests of script functions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "shell/util_Game.h"

class ScriptErrors
{
public:
    // Call with ASSERT_NO_FATAL_FAILURE.
    void Attach()
    {
        p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
        ASSERT_NE(p, nullptr);
        p->m_ErrorOutputHook = [this](const char16_t* pText) {
            texts.push_back(U16ToUtf8(pText));
            return 1;
        };
    }
    void Detach()
    {
        if (p)
            p->m_ErrorOutputHook = nullptr;
    }
    // Runs the text on an empty operand stack (an error leaves its operands behind).
    void Run(const char16_t* pText)
    {
        while (p->OperandCount() > 0)
            p->PopObject();
        ASSERT_TRUE(p->ExecuteString(pText));
    }
    // Each reported text holds the expected part; the record is emptied.
    void Expect(const std::vector<std::string>& expected)
    {
        ASSERT_EQ(texts.size(), expected.size()) << (texts.empty() ? "" : texts.front());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NE(texts[i].find(expected[i]), std::string::npos) << texts[i];
        texts.clear();
    }

    GSInterpreter* p = nullptr;
    std::vector<std::string> texts;
};
