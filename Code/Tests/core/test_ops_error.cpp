// Error, trace, debugging and output operators.
#include "ScriptFixture.h"

class ErrorOpsTest : public ScriptTest
{
protected:
    // Runs a text on an empty stack and returns the stack.
    std::string StackAfter(const std::string& text)
    {
        // Only the operands are cleared. Switches, the error procedure and m_Errors carry over
        // from one call to the next, and the tests below build on that.
        m_pInterp->ClearOperands();
        EXPECT_TRUE(Run(text)) << text;
        return Stack();
    }
};

TEST_F(ErrorOpsTest, ScannerAndDebugSwitches)
{
    CaptureErrors();
    // These are the defaults: percent comments on, caret breakpoint off. The next lines change one
    // switch at a time to show that they are independent.
    EXPECT_EQ(StackAfter("getpercentcomment getcaretbreakpoint"), "-1 0");
    EXPECT_EQ(StackAfter("0 setpercentcomment getpercentcomment getcaretbreakpoint"), "0 0");
    EXPECT_EQ(StackAfter("1 setcaretbreakpoint getpercentcomment getcaretbreakpoint"), "0 -1");
    // Numbers are cut to an integer first, so 0.5 switches off and 2.5 switches on.
    EXPECT_EQ(StackAfter("0.5 setcaretbreakpoint 2.5 setpercentcomment getpercentcomment getcaretbreakpoint"), "-1 0");
    EXPECT_TRUE(m_Errors.empty());

    struct TabCase { const char* text; int32_t width; };
    // Widths below 1 are raised to 1, and 2.9 is cut to 2. That last width is the one the check
    // after the bad operands expects to find unchanged.
    const TabCase tabs[] = {{"8 sourcetabwidth", 8}, {"0 sourcetabwidth", 1}, {"-3 sourcetabwidth", 1},
                            {"2.9 sourcetabwidth", 2}};
    for (const TabCase& c : tabs)
    {
        ASSERT_TRUE(Run(c.text));
        EXPECT_EQ(m_pInterp->TabWidth(), c.width) << c.text;
    }

    ASSERT_TRUE(Run("1 debug"));
    EXPECT_TRUE(m_pInterp->DebugMode());
    ASSERT_TRUE(Run("0 debug"));
    EXPECT_FALSE(m_pInterp->DebugMode());

    // A non-number changes nothing.
    const char* const bad[] = {"/x sourcetabwidth", "/x debug", "/x setpercentcomment", "/x setcaretbreakpoint"};
    for (const char* text : bad)
    {
        m_Errors.clear();
        EXPECT_EQ(StackAfter(text), "") << text;
        ASSERT_EQ(m_Errors.size(), 1u) << text;
        EXPECT_NE(m_Errors[0].find(": Invalid Operand Type"), std::string::npos) << m_Errors[0];
    }
    EXPECT_EQ(m_pInterp->TabWidth(), 2);
    EXPECT_EQ(StackAfter("getpercentcomment getcaretbreakpoint"), "-1 0");
}

TEST_F(ErrorOpsTest, TheErrorProcedureReadsTheRecord)
{
    CaptureErrors();
    EXPECT_EQ(StackAfter("geterrorproc"), "null");
    // The first pop takes the 7 and the second finds nothing, which runs the procedure. It pushes
    // five values: text, operator, file, line and column. The file is empty and the position 0 0
    // because the text did not come from a file.
    EXPECT_EQ(StackAfter("{ errordescription erroroperator errorsourcefile errorline errorcolumn } seterrorproc "
                         "7 pop pop"),
              "\"Operand Stack Underflow\" pop \"\" 0 0");
    // While an error procedure is set, it gets the errors in place of the hook.
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(StackAfter("geterrorproc"), "{ ... }");
    // For an unknown name, the name itself stands in the operator's place.
    EXPECT_EQ(StackAfter("nosuch"), "\"Name Not Found : nosuch\" nosuch \"\" 0 0");
    EXPECT_EQ(StackAfter("\"my own text\" erroroutput"), "\"my own text\" erroroutput \"\" 0 0");

    // The record strings are the interpreter's own: reading them again does not allocate.
    ASSERT_TRUE(Run("clear nosuch clear"));
    // The count is taken after one error has already been handled, so that anything made on first
    // use is included. Two more errors must then leave it unchanged.
    const int32_t iBlocks = m_pInterp->BlockCount();
    ASSERT_TRUE(Run("nosuch clear other clear"));
    EXPECT_EQ(m_pInterp->BlockCount(), iBlocks);
    EXPECT_EQ(StackAfter("errordescription"), "\"Name Not Found : other\"");

    // Not a procedure: error 18, and errors are shown again.
    EXPECT_EQ(StackAfter("[ 1 ] seterrorproc geterrorproc"), "null");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "seterrorproc : Invalid Operand");
    m_Errors.clear();
    EXPECT_EQ(StackAfter("5 erroroutput"), "");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "erroroutput : Invalid Operand Type");
    m_Errors.clear();
    EXPECT_EQ(StackAfter("\"shown\" erroroutput"), "");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "erroroutput : shown");
}

TEST_F(ErrorOpsTest, PrintWritesObjectTextsToTheOutput)
{
    // No CaptureErrors has been called yet, so the lines go to the log file. The last print finds
    // an empty stack: it logs the underflow and then still prints the null it got.
    ASSERT_TRUE(Run("/foo print \"abc\" print /add load print 1.5 print { } print print"));
    // The id depends on how many names the interpreter has already registered, so it is asked for
    // rather than written out.
    const int32_t iFoo = m_pInterp->DetermineKey(u"foo");
    EXPECT_EQ(ReadUserFile("GS.LOG"), "/foo (id=" + std::to_string(iFoo) +
                                          ")\r\n\"abc\"\r\nadd(operator)\r\n1.5\r\n{ ... }\r\n"
                                          "print : Operand Stack Underflow\r\nnull\r\n");

    // With a hook that takes it, the line goes to the hook instead.
    CaptureErrors();
    ASSERT_TRUE(Run("42 print"));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "42");
}

TEST_F(ErrorOpsTest, TraceWritesWhereTheTopOperandCameFrom)
{
    CaptureErrors();   // trace bypasses the hook
    // The first trace runs on an empty stack and writes nothing. In the procedure 7 is element 1,
    // counting from 0, and trace leaves it on the stack.
    ASSERT_TRUE(Run("trace { 1 7 trace } exec"));
    EXPECT_EQ(Stack(), "1 7");
    EXPECT_EQ(ReadUserFile("GS.LOG"), "element 1 of unknown procedure\r\n");

    // Pushed by the game outside any procedure: the origin is the next object executed.
    m_pInterp->ClearOperands();
    m_pInterp->PushInteger(5);
    // The operator is looked up and executed directly, so that no script text runs between the
    // push and the trace.
    GSObject trace;
    ASSERT_TRUE(m_pInterp->LookupByText(u"trace", trace));
    m_pInterp->Execute(trace);
    EXPECT_EQ(ReadUserFile("GS.LOG"), "element 1 of unknown procedure\r\ntrace\r\n");

    // With debug data, the element's file, line and column.
    const std::string text = "{\n  8 trace } exec";
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"t.gs", text.data(), text.size()));
    m_pInterp->SetDebugMode(true);
    ASSERT_TRUE(Run("\"t.gs\" run"));
    EXPECT_EQ(ReadUserFile("GS.LOG"), "element 1 of unknown procedure\r\ntrace\r\nt.gs line 2 column 3\r\n");
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(ErrorOpsTest, ProcedureStatistics)
{
    CaptureErrors();
    // Each dup leaves a reference to the same procedure for the next exec, so the three runs add
    // up in one counter.
    EXPECT_EQ(StackAfter("{ } dup exec dup exec dup exec proc_hits"), "3");
    // An array that has never been run answers 0, and an operand that is not a procedure gives -1
    // without an error. Only a missing operand is reported.
    EXPECT_EQ(StackAfter("[ 1 ] proc_hits { } proc_ms 5 proc_hits 5 proc_ms"), "0 0 -1 -1");
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(StackAfter("proc_hits"), "");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "proc_hits : Operand Stack Underflow");
}
