// Control operators and running script files.
#include "ScriptFixture.h"

#include "core/GSScramble.h"

namespace
{
// a b -> a == b, for loop bodies that leave on a given pass.
int32_t TestEq(GSInterpreter* pInterp)
{
    // The top operand comes off first, so b is the one written last in the script. Both are
    // consumed, so a loop body has to dup a value it still wants, as in "dup 2 t_eq { exit } if".
    const GSObject b = pInterp->PopObject();
    const GSObject a = pInterp->PopObject();
    pInterp->PushBool(a == b);
    return 0;
}

// MakeInterpreter is given no count, so the null pair marks the end of the table and has to stay
// last.
const GSOperatorEntry kTestOperators[] = {{"t_eq", TestEq}, {nullptr, nullptr}};

struct Case
{
    const char* text;
    const char* stack;
    const char* error;   // the one reported error, or null for none
};
}

class ControlTest : public ScriptTest
{
protected:
    // CaptureErrors comes last, once the interpreter that knows t_eq is in place, so that the
    // errors of that one land in m_Errors.
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(kTestOperators, nullptr);
        CaptureErrors();
    }

    // Errors and operands are cleared between cases, but not the dictionary stack, so a case that
    // begins a dictionary also has to end it or the next case would run inside it.
    void RunCases(const Case* pCases, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const Case& c = pCases[i];
            m_Errors.clear();
            m_pInterp->ClearOperands();
            // Run still returns true for a text that reports a script error, which is why the
            // reported errors are checked separately below.
            EXPECT_TRUE(Run(c.text)) << c.text;
            EXPECT_EQ(Stack(), c.stack) << c.text;
            if (c.error)
            {
                // The size is asserted before m_Errors[0] is read, as indexing an empty vector is
                // undefined. A failed ASSERT returns from RunCases only: the rest of the table is
                // not run, but the calling test goes on.
                ASSERT_EQ(m_Errors.size(), 1u) << c.text;
                EXPECT_EQ(m_Errors[0], c.error) << c.text;
            }
            else
                EXPECT_TRUE(m_Errors.empty()) << c.text << ": " << (m_Errors.empty() ? "" : m_Errors[0]);
            // An exit has to be used up by the loop or file it ends. A flag still set here would
            // have leaked out of the text.
            EXPECT_FALSE(m_pInterp->ExitFlag()) << c.text;
        }
    }

    void WriteUserFile(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(Utf8ToU16(name), bytes.data(), bytes.size()));
    }

    // The type codes on the operand stack, bottom first.
    std::vector<uint32_t> Types()
    {
        // OperandAt counts from the top, with 0 for the last value pushed, so the loop starts at
        // the deepest index.
        std::vector<uint32_t> out;
        for (int32_t i = m_pInterp->OperandCount() - 1; i >= 0; --i)
            out.push_back(m_pInterp->OperandAt(i).Code());
        return out;
    }
};

TEST_F(ControlTest, ExecAndConditionals)
{
    // Conditions are cut to an integer before the test: 0.5 and -0.9 become 0 and skip the body,
    // 1.5 becomes 1 and runs it, and -1 counts as true because it is not 0. An operand of the
    // wrong type is still consumed together with the procedures, hence the empty stacks.
    const Case cases[] = {
        {"{ 1 2 } exec", "1 2", nullptr},
        {"/lit exec 5 exec", "/lit 5", nullptr},
        {"exec", "", "exec : Operand Stack Underflow"},
        {"1 { 7 } if -1 { 8 } if", "7 8", nullptr},
        {"0 { 7 } if 0.5 { 7 } if -0.9 { 7 } if", "", nullptr},   // the integer form is 0
        {"1.5 { 7 } if", "7", nullptr},
        {"\"s\" { 7 } if", "", "if : Invalid Operand Type"},
        {"1 { 1 } { 2 } ifelse 0 { 1 } { 2 } ifelse 0.5 { 1 } { 2 } ifelse", "1 2 2", nullptr},
        {"/x { 1 } { 2 } ifelse", "", "ifelse : Invalid Operand Type"},
    };
    RunCases(cases, std::size(cases));
}

TEST_F(ControlTest, ForCountsWithTheControlTypeAndEndsOnTheLimit)
{
    // The operands are start, step, limit and body, and each pass pushes the control value first.
    // A zero step acts like a downward count: 0 is already below 5, so nothing runs, while 5 is
    // above 0 and the body's exit has to end the loop. In the exec case the pass for 2 has pushed
    // its value before it exits, so the 2 stays below 99.
    const Case cases[] = {
        {"0 1 4 { } for", "0 1 2 3 4", nullptr},
        {"4 -1 0 { } for", "4 3 2 1 0", nullptr},
        {"1 1 0 { } for", "", nullptr},
        {"0 0.5 2 { } for", "0 0.5 1 1.5 2", nullptr},
        {"0 0 5 { } for", "", nullptr},
        {"5 0 0 { exit } for", "5", nullptr},
        {"{ 0 1 9 { dup 2 t_eq { exit } if } for 99 } exec", "0 1 2 99", nullptr},
        // Steps past the 32-bit range end the loop instead of wrapping to the other end.
        {"2147483646 1 2147483647 { } for", "2147483646 2147483647", nullptr},
        {"-2147483647 -1 -2147483648 { } for", "-2147483647 -2147483648", nullptr},
        {"1 /x 3 { 7 } for", "", "for : Invalid Operand Type"},
        {"1 1 \"s\" { 7 } for", "", "for : Invalid Operand Type"},
    };
    RunCases(cases, std::size(cases));

    // A real operand makes every control value real; else a fixed8 operand makes them fixed8.
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("0 0.5 1 { } for"));
    EXPECT_EQ(Types(), (std::vector<uint32_t>{GS_REAL, GS_REAL, GS_REAL}));
    m_pInterp->ClearOperands();
    // Fixed8 takes the raw number with 8 fraction bits: 128 / 256 = 0.5. The exch then puts 0
    // below it, so the loop reads start 0, step 0.5 and limit 1.
    m_pInterp->PushObject(GSObject::Fixed8(128));   // 0.5
    ASSERT_TRUE(Run("0 exch 1 { } for"));
    EXPECT_EQ(Stack(), "0 0.5 1");
    EXPECT_EQ(Types(), (std::vector<uint32_t>{GS_FIXED8, GS_FIXED8, GS_FIXED8}));
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("1 2 5 { } for"));
    EXPECT_EQ(Types(), (std::vector<uint32_t>{GS_INTEGER, GS_INTEGER, GS_INTEGER}));
}

TEST_F(ControlTest, ForallVisitsArraysDictionariesAndStrings)
{
    // Arrays push one element per pass, dictionaries a key and its value, and strings a character
    // code, so "AB" gives 65 66. An exit on the first pass leaves the element already pushed, and
    // empty containers run no pass.
    const Case cases[] = {
        {"[ 1 2 3 ] { } forall", "1 2 3", nullptr},
        {"[ ] { 7 } forall << >> { 7 } forall \"\" { 7 } forall", "", nullptr},
        {"<< /a 1 /b 2 >> { } forall", "/a 1 /b 2", nullptr},
        {"\"AB\" { } forall", "65 66", nullptr},
        {"[ 1 2 3 ] { exit } forall", "1", nullptr},
        {"5 { 7 } forall", "", "forall : Invalid Operand Type"},
    };
    RunCases(cases, std::size(cases));

    // A null element is skipped.
    m_pInterp->ClearOperands();
    const GSObject array = m_pInterp->AddArray(3);
    GSArray* pArray = m_pInterp->GetArray(array);
    // Element 1 is left as AddArray made it, which is the null the loop must pass over.
    pArray->m_pElements[0] = GSObject::Integer(1);
    pArray->m_pElements[2] = GSObject::Integer(3);
    // This second object refers to the same storage through m_uValue and differs only in its type
    // word, which carries the literal flag.
    m_pInterp->PushObject(GSObject(GS_ARRAY | GS_LITERAL, array.m_uValue));
    ASSERT_TRUE(Run("{ } forall"));
    EXPECT_EQ(Stack(), "1 3");

    // Dictionary passes follow the slot order, skipping free slots.
    m_pInterp->ClearOperands();
    // begin consumes one copy of the dictionary, and the dup keeps the other for forall. Two of
    // the four slots stay free.
    ASSERT_TRUE(Run("4 dict dup begin /x 1 def /y 2 def end { } forall"));
    EXPECT_EQ(Stack(), "/x 1 /y 2");
}

TEST_F(ControlTest, RepeatAndLoop)
{
    // The repeat count is cut to an integer, so 2.7 gives two passes, and zero or less gives none.
    // In the count case the body adds a 1 at depths 0, 1 and 2 and exits at depth 3. A body that
    // is a plain value is pushed once per pass, and proc_hits shows that each pass of a procedure
    // body counts as one execution.
    const Case cases[] = {
        {"3 { 7 } repeat", "7 7 7", nullptr},
        {"2.7 { 7 } repeat", "7 7", nullptr},
        {"-1 { 7 } repeat 0 { 7 } repeat", "", nullptr},
        {"/x { 7 } repeat", "", "repeat : Invalid Operand Type"},
        {"{ 1 exit 2 } loop 3", "1 3", nullptr},
        {"{ count 3 t_eq { exit } if 1 } loop", "1 1 1", nullptr},
        {"loop 4", "4", "loop : Operand Stack Underflow"},
        // Bodies that are not procedures, or stop being one, and loops in loops.
        {"3 7 repeat", "7 7 7", nullptr},
        {"3 { 1 exit 2 } repeat 5", "1 5", nullptr},
        {"2 { 2 { 1 } repeat 0 } repeat", "1 1 0 1 1 0", nullptr},
        {"10 dict begin /b { 1 } def 4 /b load repeat /b load proc_hits end", "1 1 1 1 4", nullptr},
        {"10 dict begin /p { 2 { 3 } repeat 4 } def 2 { p } repeat end", "3 3 4 3 3 4", nullptr},
    };
    RunCases(cases, std::size(cases));
}

TEST_F(ControlTest, RepeatWhenItsBodyIsFreedOrRunsAway)
{
    // A body that frees itself runs once; the later runs report the freed procedure.
    ASSERT_TRUE(Run("10 dict begin /b { 1 /b load kill } def 3 /b load repeat end"));
    // The first of the three passes pushes 1 and then frees the procedure. Passes two and three
    // cannot run it and report one error each, under the name kill rather than repeat.
    EXPECT_EQ(Stack(), "1");
    // Joining the messages lets one comparison check their number, order and text.
    std::string errors;
    for (const std::string& e : m_Errors)
        errors += e + "|";
    EXPECT_EQ(errors, "kill : Invalid Operand|kill : Invalid Operand|");
    // A runaway recursion in the body unwinds the loop and the whole text.
    m_Errors.clear();
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("10 dict begin /r { r } def 2 { 1 r } repeat 5 end"));
    // The first pass pushes 1 and then recurses until the execution stack is full. Neither the
    // second pass nor the 5 after the loop is reached, so a single 1 remains, and the whole
    // unwinding reports just one error.
    EXPECT_EQ(Stack(), "1");
    errors.clear();
    for (const std::string& e : m_Errors)
        errors += e + "|";
    EXPECT_EQ(errors, "r : Execution Stack Overflow|");
}

TEST_F(ControlTest, ExitEndsOnlyTheInnermostLoopAndQuitEndsThemAll)
{
    // In the first case exit ends the inner loop before 6, but the 7 behind it still runs and
    // repeat makes its second pass: 1 5 7, 1 5 7, then 8.
    const Case cases[] = {
        {"2 { 1 { 5 exit 6 } loop 7 } repeat 8", "1 5 7 1 5 7 8", nullptr},
        {"[ 1 2 ] { 3 { 9 exit } repeat } forall", "1 9 2 9", nullptr},
    };
    RunCases(cases, std::size(cases));

    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("{ { 1 { 2 quit 3 } loop 4 } loop 5 } exec 6"));
    EXPECT_EQ(Stack(), "1 2");
    EXPECT_TRUE(m_Errors.empty());
    // quit is no script error: nothing reaches m_Errors, and it shows in the stop flag and in code
    // 22. The flag is still set after Run returns, and even the 6 after the outer exec was not
    // executed.
    EXPECT_TRUE(m_pInterp->StopFlag());
    EXPECT_EQ(m_pInterp->TakeErrorCode(), 22);
}

// ---------------------------------------------------------------------------
// Script files

TEST_F(ControlTest, RunExecutesAFileAndReportsAMissingOne)
{
    WriteUserFile("a.gs", "1 \"b.gs\" run 2");
    WriteUserFile("b.gs", "3 exit 4");   // an exit at the file's top level ends only that file
    // a.gs pushes 1, b.gs pushes 3 and exits, and a.gs goes on with 2 before the caller adds 5.
    // File names ignore case, and a missing file does not stop the text, so 8 is still pushed.
    const Case cases[] = {
        {"\"a.gs\" run 5", "1 3 2 5", nullptr},
        {"\"A.GS\" run", "1 3 2", nullptr},
        {"7 \"missing.gs\" run 8", "7 8", "run : missing.gs run - file not found"},
        {"5 run", "", "run : Invalid Operand Type"},
    };
    RunCases(cases, std::size(cases));
    // The cases themselves come from text, not from a file, so the source name has to be empty
    // again once the nested runs are over.
    EXPECT_EQ(m_pInterp->CurrentSourceFile()[0], 0);
}

TEST_F(ControlTest, ScrambledFilesAreDescrambledFirst)
{
    const std::string plain = "10 20 /abc [ 1 2 ] \"text\" 0 1 3 { } for";
    std::string scrambled = plain;
    // The high bit of the first byte marks a scrambled file, here turning '1' from 0x31 into 0xB1.
    // That byte takes no key value, so the key stream starts at index 1. XOR with the same stream
    // restores the rest, which is why one loop like this is enough to scramble.
    scrambled[0] = static_cast<char>(scrambled[0] | 0x80);
    cGSKeyStream key;
    key.Reset();
    for (size_t i = 1; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>(scrambled[i] ^ key.Next(0, 255));
    // Without this check, a key stream of zeros would let the test pass on a text that was never
    // scrambled.
    ASSERT_NE(scrambled.substr(1), plain.substr(1));
    WriteUserFile("s.gs", scrambled);
    ASSERT_TRUE(Run("\"s.gs\" run"));
    EXPECT_EQ(Stack(), "10 20 /abc [ ... ] \"text\" 0 1 2 3");
    EXPECT_TRUE(m_Errors.empty());

    // Descramble leaves a plain text alone.
    std::u16string text = u"1 2";
    // Descramble works in place on a writable buffer. The first character, 0x31, lacks the mark,
    // so it returns false.
    EXPECT_FALSE(GSInterpreter::Descramble(text.data(), text.size()));
    EXPECT_EQ(text, u"1 2");
}

TEST_F(ControlTest, InDebugModeErrorsOfAFileCarryTheElementsPosition)
{
    WriteUserFile("t.gs", "\n  { 1 2\n nosuch } exec");
    // This comes before the run, so that the mode is already on when the file is read.
    m_pInterp->SetDebugMode(true);
    ASSERT_TRUE(Run("{ errorsourcefile errorline errorcolumn } seterrorproc \"t.gs\" run"));
    EXPECT_EQ(Stack(), "1 2 \"t.gs\" 3 2");
    EXPECT_TRUE(m_pInterp->DebugMode());
    // The debug data opened for the file is closed again after the run, while the mode itself
    // stays on.
    EXPECT_FALSE(m_pInterp->DebugDataOpen());
}
