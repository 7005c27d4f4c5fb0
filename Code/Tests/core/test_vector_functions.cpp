// The vector script functions.
#include "ScriptFixture.h"

#include "core/GSVectorFunctions.h"

// Checks the vector script functions and getnextfilename, which is in the same function table, by
// running script text and reading back the operand stack. SetUp prepares an interpreter with that
// table and captures its errors. Vectors lie on the stack as three separate numbers with z on top,
// and functions pop from the top, so the tests also pin what stays behind when an operand has the
// wrong type.
class VectorFunctionTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(g_VectorFunctions, nullptr);
        CaptureErrors();
    }

    // The stack as floats, bottom first.
    std::vector<float> Reals()
    {
        std::vector<float> out;
        // OperandAt(0) is the top of the stack, so counting down from the last index gives the
        // values in the order they were pushed.
        for (int32_t i = m_pInterp->OperandCount() - 1; i >= 0; --i)
            out.push_back(m_pInterp->OperandAt(i).AsReal());
        return out;
    }
};

TEST_F(VectorFunctionTest, ResultsAreRealsOfTheVectorArithmetic)
{
    struct Case { const char* text; std::vector<float> result; };
    // Rotations take the angle last, in radians, here a quarter turn; vec_rot expects the axis
    // before it. Normalizing 3 0 4 divides by the length 5, and the zero vector stays zero instead
    // of being divided by 0. The dot product is 4 + 10 + 18 = 32.
    const Case cases[] = {
        {"1 0 0 0 1 0 vec_cross", {0, 0, 1}},
        {"0 1 0 1 0 0 vec_cross", {0, 0, -1}},
        {"0 0 0 vec_normalize", {0, 0, 0}},
        {"3 0 4 vec_normalize", {0.6f, 0, 0.8f}},
        {"1 2 3 4 5 6 vec_dot", {32}},
        {"1 2 3 4 5 6 vec_add", {5, 7, 9}},
        {"1 2 3 4.5 5 6 vec_sub", {-3.5f, -3, -3}},
        {"1 0 0 1.5707964 vec_rot_z", {0, 1, 0}},
        {"0 1 0 1.5707964 vec_rot_x", {0, 0, 1}},
        {"0 0 1 1.5707964 vec_rot_y", {1, 0, 0}},
        {"1 0 0 0 0 1 1.5707964 vec_rot", {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        m_pInterp->ClearOperands();
        ASSERT_TRUE(Run(c.text)) << c.text;
        const std::vector<float> r = Reals();
        ASSERT_EQ(r.size(), c.result.size()) << c.text;
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_NEAR(r[i], c.result[i], 1e-6) << c.text;
        // Most operands are written as integers, and Reals() converts whatever it finds, so only
        // this check shows that the results were pushed as reals.
        for (int32_t i = 0; i < m_pInterp->OperandCount(); ++i)
            EXPECT_EQ(m_pInterp->OperandAt(i).Code(), GS_REAL);
    }
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(VectorFunctionTest, ABadComponentIsReportedAndZerosArePushed)
{
    // 6, 5 and 4 are popped first, then the name ends the reading with 1 and 2 still on the stack.
    // The three zeros pushed as the result bring the count to 5.
    ASSERT_TRUE(Run("1 2 /x 4 5 6 vec_add"));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Invalid Operand Type"), std::string::npos);
    // z of the first vector was the name: its x and y stay on the stack.
    EXPECT_EQ(Reals().size(), 5u);
}

TEST_F(VectorFunctionTest, GetNextFileNameFindsTheFirstFreeNumber)
{
    for (const char16_t* pName : {u"Saves\\shot0.bmp", u"Saves\\shot1.bmp"})
        ASSERT_TRUE(cFileSystem::WriteWholeFile(pName, "x", 1));
    ASSERT_TRUE(Run("\"Saves\\\\\" \"shot\" \".bmp\" getnextfilename"));
    // Numbers 0 and 1 are taken, so 2 is the first free one. The result is the bare file name
    // without the folder.
    EXPECT_EQ(Stack(), "\"shot2.bmp\"");
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("\"Saves\\\\\" \"other\" \".bmp\" getnextfilename"));
    EXPECT_EQ(Stack(), "\"other0.bmp\"");
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("\"Saves\\\\\" 5 \".bmp\" getnextfilename"));
    EXPECT_EQ(Stack(), "");   // all three were popped before the bad one was reported
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Invalid Operand Type"), std::string::npos);
    // Cleared so that the count of 1 below belongs to the next run alone.
    m_Errors.clear();
    // The function pops three operands whatever their types: 5, ".bmp" and "shot". The folder and
    // the 7 are never touched.
    ASSERT_TRUE(Run("7 \"Saves\\\\\" \"shot\" \".bmp\" 5 getnextfilename"));
    EXPECT_EQ(Stack(), "7 \"Saves\\\"");   // one bad extension takes only itself and the two below
    ASSERT_EQ(m_Errors.size(), 1u);
}
