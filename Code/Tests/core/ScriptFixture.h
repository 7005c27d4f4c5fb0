// A script interpreter with its own user folder, and helpers to run texts and
// read the stack and the reported errors.
#pragma once

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/gs-test-XXXXXX";
        m_Folder = mkdtemp(pattern);
        cFileSystem::SetUserFolder(m_Folder);
        cFileSystem::SetInstallFolder(m_Folder);
        MakeInterpreter(nullptr, nullptr);
    }

    void TearDown() override
    {
        m_pInterp.reset();
        std::filesystem::remove_all(m_Folder);
    }

    void MakeInterpreter(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants)
    {
        static const GSOperatorEntry s_NoOperators[] = {{nullptr, nullptr}};
        static const GSConstantEntry s_NoConstants[] = {{nullptr, 0}};
        m_pInterp = std::make_unique<GSInterpreter>(pOperators ? pOperators : s_NoOperators,
                                                    pConstants ? pConstants : s_NoConstants, 0, 0, GS_NAME_CAPACITY);
    }

    // Runs a text (UTF-8 here, ASCII in practice).
    bool Run(const std::string& text) { return m_pInterp->ExecuteString(Utf8ToU16(text)); }

    // The operand stack, bottom first, as object texts separated by spaces.
    std::string Stack()
    {
        std::string out;
        for (int32_t i = m_pInterp->OperandCount() - 1; i >= 0; --i)
        {
            if (!out.empty())
                out += ' ';
            out += U16ToUtf8(m_pInterp->ObjectToText(m_pInterp->OperandAt(i), false));
        }
        return out;
    }

    // The operand stack as Stack() writes it, with the suffix "f" after a fixed8
    // number and "r" after a real.
    std::string TypedStack()
    {
        std::string out;
        for (int32_t i = m_pInterp->OperandCount() - 1; i >= 0; --i)
        {
            const GSObject& o = m_pInterp->OperandAt(i);
            if (!out.empty())
                out += ' ';
            out += U16ToUtf8(m_pInterp->ObjectToText(o, false));
            if (o.Code() == GS_FIXED8)
                out += 'f';
            else if (o.Code() == GS_REAL)
                out += 'r';
        }
        return out;
    }

    // Collects every reported error text instead of writing it to the log.
    void CaptureErrors()
    {
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* pText) {
            m_Errors.push_back(U16ToUtf8(pText));
            return 1;
        };
    }

    std::string ReadUserFile(const std::string& name)
    {
        std::ifstream in(m_Folder + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string m_Folder;
    std::unique_ptr<GSInterpreter> m_pInterp;
    std::vector<std::string> m_Errors;
};
