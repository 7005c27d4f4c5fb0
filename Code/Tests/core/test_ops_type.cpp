// Type and conversion operators.
#include "OperatorCases.h"

#include "core/GSOperators.h"

TEST_F(OperatorTest, TypeNamesEveryTypeCode)
{
    // An array and a procedure both answer arraytype, since they differ only in being executable.
    // On an empty stack type reports the underflow and still pushes a name, nulltype.
    const OperatorCase cases[] = {
        {"5 type 2.5 cvf type 1.5 type", "integertype fixed8type realtype", ""},
        {"/a type \"s\" type << >> type", "nametype stringtype dicttype", ""},
        {"[ 1 ] type { 1 } type /add load type", "arraytype arraytype operatortype", ""},
        {"[ type", "marktype", ""},
        {"type", "nulltype", "type : Operand Stack Underflow"},
        // The result is an executable name, looked up like any other.
        {"4 dict begin /integertype 42 def 5 type exec end", "42", ""},
    };
    RunCases(cases);

    struct Raw { GSObject o; const char* name; };
    // These objects are pushed directly to reach the remaining type codes. The last one carries
    // GS_LITERAL, so the flag must be masked off before the code is looked up.
    const Raw raws[] = {
        {GSObject(GS_FILE, 0), "filetype"},
        {GSObject(GS_ARRAYEND, 0), "operatortype"},
        {GSObject(GS_DICTEND, 0), "operatortype"},
        {GSObject(16, 0), "unknowntype"},
        {GSObject(255 | GS_LITERAL, 0), "unknowntype"},
    };
    for (const Raw& r : raws)
    {
        m_pInterp->ClearOperands();
        m_pInterp->PushObject(r.o);
        ASSERT_TRUE(Run("type"));
        EXPECT_EQ(TypedStack(), r.name);
        // The whole type word is compared, so a result with the literal flag set would fail here.
        EXPECT_EQ(m_pInterp->OperandAt(0).m_uType, GS_NAME);
    }
}

TEST_F(OperatorTest, NumberConversions)
{
    // Reals truncate toward zero, but fixed8 numbers round down: -2.9 cvi is -2, while -2.5 cvf
    // has the raw value -640, which gives -3. Going to fixed8, -1.999 x 256 = -511.74 is cut to
    // -511, shown as -1.99609. A bad operand reports an error and leaves a zero of the target
    // type.
    const OperatorCase cases[] = {
        {"42 cvi 2.9 cvi -2.9 cvi -2.5 cvf cvi", "42 2 -2 -3", ""},
        {"1.0e10 cvi", "-2147483648", ""},                    // out of range: the integer indefinite
        {"42 cvr 1.5 cvf cvr 0.25 cvr", "42r 1.5r 0.25r", ""},
        {"1.5 cvf -1.999 cvf 2.5 cvf cvf", "1.5f -1.99609f 2.5f", ""},
        {"8388608 cvf", "-8.38861e+06f", ""},                   // integer times 256 wraps
        {"/a cvi", "0", "cvi : Invalid Operand Type"},
        {"[ 1 ] cvr", "0r", "cvr : Invalid Operand Type"},
        {"cvf", "0f", "cvf : Operand Stack Underflow | cvf : Invalid Operand Type"},
    };
    RunCases(cases);

    ASSERT_TRUE(Run("\"42\" cvf"));
    // The raw value of a fixed8 is the number times 256: 42 x 256 = 10752.
    EXPECT_EQ(m_pInterp->OperandAt(0), GSObject::Fixed8(10752));
}

TEST_F(OperatorTest, StringsConvertByTheirLeadingInteger)
{
    // Parsing skips leading blanks, takes one sign directly before the digits and stops at the
    // first other character. cvr and cvf go through the same integer, so "2.5" becomes 2r. Numbers
    // out of range are clamped to the nearest 32-bit limit, unlike a real given to cvi.
    const OperatorCase cases[] = {
        {"\"42\" cvi \"42\" cvr \"42\" cvf", "42 42r 42f", ""},
        {"\"12abc\" cvi \"2.9\" cvi \"x7\" cvi \"\" cvi", "12 2 0 0", ""},
        {"\" \t\n -17x\" cvi \"+5\" cvi \"- 5\" cvi", "-17 5 0", ""},
        {"\"2.5\" cvr \"-3.75\" cvf", "2r -3f", ""},
        {"\"2147483647\" cvi \"-2147483648\" cvi", "2147483647 -2147483648", ""},
        {"\"99999999999999999999999\" cvi \"-2147483649\" cvi", "2147483647 -2147483648", ""},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, CvnInternsTheTextAndKeepsTheLiteralFlag)
{
    // The name takes over the string's literal flag: a plain string gives an executable name, and
    // one passed through cvlit gives /abc. Names are case-sensitive.
    const OperatorCase cases[] = {
        {"\"abc\" cvn \"abc\" cvlit cvn", "abc /abc", ""},
        {"\"foo\" cvn /foo eq \"Foo\" cvn /foo eq", "-1 0", ""},
        {"4 dict begin /cvnval 7 def \"cvnval\" cvn exec end", "7", ""},
        {"5 cvn", "", "cvn : Invalid Operand Type"},
        {"cvn", "", "cvn : Operand Stack Underflow | cvn : Invalid Operand Type"},
    };
    RunCases(cases);

    // A new name gets the next free index, which is the count before the call. The second cvn must
    // find that entry again, so the count grows by one only.
    const int32_t iBefore = m_pInterp->NameCount();
    ASSERT_TRUE(Run("\"brand-new-name\" cvn \"brand-new-name\" cvn"));
    EXPECT_EQ(m_pInterp->NameCount(), iBefore + 1);
    EXPECT_EQ(m_pInterp->OperandAt(0), GSObject(GS_NAME, static_cast<uint32_t>(iBefore)));
}

TEST_F(OperatorTest, CvsWritesTheTextFormIntoTheString)
{
    // cvs writes the object's text into the string on top and leaves that string as the result.
    // The string's length is its capacity, and the slash of a literal name counts: /ab just fills
    // three characters. An object that is missing is written as null after the underflow is
    // reported.
    const OperatorCase cases[] = {
        {"1.5 \"..........\" cvs 0.1 \"..........\" cvs", "\"1.5\" \"0.1\"", ""},
        {"-12 \"..........\" cvs 2.5 cvf \"..........\" cvs", "\"-12\" \"2.5\"", ""},
        {"1.0e10 \"..........\" cvs", "\"1e+10\"", ""},
        {"/foo \"..........\" cvs /foo cvx \"..........\" cvs", "\"/foo\" \"foo\"", ""},
        {"\"abc\" \"..........\" cvs \"abc\" dup cvs", "\"abc\" \"abc\"", ""},
        {"{ 1 } \"..........\" cvs [ 1 ] \"..........\" cvs", "\"{ ... }\" \"[ ... ]\"", ""},
        {"<< >> \"..........\" cvs /add load \"..........\" cvs", "\"<< ... >>\" \"add\"", ""},
        {"[ \"..........\" cvs", "\"[\"", ""},
        {"\"..........\" cvs", "\"null\"", "cvs : Operand Stack Underflow"},
        // Exact fits and one character too many.
        {"123 \"abc\" cvs /ab \"abc\" cvs", "\"123\" \"/ab\"", ""},
        {"123 \"ab\" cvs", "\"ab\"", "cvs : Subscript Out of Range"},
        {"/ab \"ab\" cvs", "\"ab\"", "cvs : Subscript Out of Range"},
        {"\"abcd\" \"abc\" cvs", "\"abc\"", "cvs : Subscript Out of Range"},
        // Not a string on top: obj is consumed and the top operand pushed back.
        {"1 2 cvs", "2", "cvs : Invalid Operand Type"},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, CvsOfObjectsWithoutATextOfTheirOwn)
{
    struct Raw { GSObject o; const char* text; };
    // GS_NAME_CAPACITY used as a name index lies past the last possible name, so no text can be
    // found for it.
    const Raw raws[] = {
        {GSObject(GS_NAME, GS_NAME_CAPACITY), "\"--unknown--\""},
        {GSObject(GS_NAME | GS_LITERAL, GS_NAME_CAPACITY), "\"--unknown--\""},
        {GSObject(GS_FILE, 0), "\"?\""},
        {GSObject(40, 0), "\"?\""},
        {GSObject(GS_PROCEND, 0), "\"}\""},
        {GSObject(GS_DICTMARK, 0), "\"<<\""},
        {m_pInterp->OperatorObject(GSOp_cvs), "\"cvs\""},
    };
    for (const Raw& r : raws)
    {
        m_pInterp->ClearOperands();
        m_pInterp->PushObject(r.o);
        // The target has 12 characters because --unknown-- needs 11, one more than the
        // ten-character strings used above would hold.
        ASSERT_TRUE(Run("\"............\" cvs"));
        EXPECT_EQ(TypedStack(), r.text);
    }
}

TEST_F(OperatorTest, CvsKeepsToTheCapacityAndTerminatesTheText)
{
    // A shorter text ends at its terminator; the characters after it are kept.
    ASSERT_TRUE(Run("7 \"abcdef\" cvs"));
    const GSObject s = m_pInterp->OperandAt(0);
    const char16_t* p = m_pInterp->GetString(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p), u"7");
    // The digit and its terminator replace a and b, so the old text goes on at index 2.
    EXPECT_EQ(std::u16string(p + 2), u"cdef");
    EXPECT_EQ(m_pInterp->StringCapacity(s.m_uValue), 6);

    // An error 15 leaves the whole string as it was.
    m_pInterp->ClearOperands();
    // Seven digits do not fit a capacity of six. Not even the leading digits may be copied.
    ASSERT_TRUE(Run("1234567 \"abcdef\" cvs"));
    p = m_pInterp->GetString(m_pInterp->OperandAt(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p), u"abcdef");
    EXPECT_EQ(p[7], 1);   // the capacity marker is untouched
}

TEST_F(OperatorTest, LiteralAndExecutableForms)
{
    // xcheck gives -1 for an executable object. Procedures and plain numbers start out executable,
    // arrays and slash names literal. cvx and cvlit change only that flag.
    const OperatorCase cases[] = {
        {"{ 1 } xcheck [ 1 ] xcheck", "-1 0", ""},
        {"[ 1 ] cvx xcheck { 1 } cvlit xcheck", "-1 0", ""},
        {"/a xcheck /a cvx xcheck 5 xcheck 5 cvlit xcheck", "0 -1 -1 0", ""},
        {"/a cvx /a cvx cvlit", "a /a", ""},
        {"cvlit", "null", "cvlit : Operand Stack Underflow"},
    };
    RunCases(cases);

    // Every other bit of the type word is kept.
    m_pInterp->ClearOperands();
    // The object carries an extra flag in its type word. Both conversions are compared as whole
    // objects, so losing the flag would fail the test.
    m_pInterp->PushObject(GSObject(GS_INTEGER | GS_BREAKPOINT, 5));
    ASSERT_TRUE(Run("cvlit"));
    EXPECT_EQ(m_pInterp->OperandAt(0), GSObject(GS_INTEGER | GS_BREAKPOINT | GS_LITERAL, 5));
    ASSERT_TRUE(Run("cvx"));
    EXPECT_EQ(m_pInterp->OperandAt(0), GSObject(GS_INTEGER | GS_BREAKPOINT, 5));
}
