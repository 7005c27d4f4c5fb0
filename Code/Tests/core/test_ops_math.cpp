// Arithmetic, comparison, logic and mathematics operators.
#include "OperatorCases.h"

#include "core/CrtRand.h"

#include <cmath>

// Fixed8 numbers have no token of their own: scripts make them with cvf.

TEST_F(OperatorTest, AddSubAndMulPromoteAndWrap)
{
    // Each row gives a script, the operand stack it must leave and the errors it must report. In
    // the stack text r marks a real, f a fixed8 and a bare number an integer. For add and sub a
    // real operand makes the result real, otherwise a fixed8 makes it fixed8. mul without a real
    // multiplies integer forms and gives an integer. 65536 x 65536 is 2^32, whose low 32 bits are
    // 0.
    const OperatorCase cases[] = {
        {"1 2 add", "3", ""},
        {"1 2.0 add", "3r", ""},
        {"1 2.5 cvf add", "3.5f", ""},
        {"1.5 cvf 2.25 add", "3.75r", ""},
        {"2147483647 1 add", "-2147483648", ""},
        {"8388607 cvf 1 add", "-8.38861e+06f", ""},              // fixed8 raw sum wraps
        {"1 2 sub", "-1", ""},
        {"1 0.5 cvf sub", "0.5f", ""},
        {"-2147483648 1 sub", "2147483647", ""},
        {"2.5 0.5 sub", "2r", ""},
        {"6 7 mul", "42", ""},
        {"2.5 cvf 2 mul", "4", ""},                           // integer forms: 2 x 2
        {"1.5 cvf 2.0 cvf mul", "2", ""},
        {"1.5 cvf 2.0 mul", "3r", ""},
        {"65536 65536 mul", "0", ""},
        {"1 /x add", "", "add : Invalid Operand Type"},
        {"/x 1 sub", "", "sub : Invalid Operand Type"},
        {"\"a\" 2 mul", "", "mul : Invalid Operand Type"},
        {"1 add", "", "add : Operand Stack Underflow | add : Invalid Operand Type"},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, DivisionsAndZeroDivisors)
{
    // div gives a real even for two integers, while idiv and mod work on integer forms and
    // truncate toward zero: -7 idiv 2 is -3, so -7 mod 2 is -1. A zero divisor reports an error
    // and still leaves a zero. The rows with -2147483648 and -1 matter because the quotient 2^31
    // does not fit in 32 bits.
    const OperatorCase cases[] = {
        {"7 2 div", "3.5r", ""},
        {"1 2.0 cvf div", "0.5r", ""},
        {"1 0 div", "0r", "div : divide by zero"},
        {"1 0.0 div", "0r", "div : divide by zero"},
        {"1 0 cvf div", "0r", "div : divide by zero"},
        {"1 /x div", "", "div : Invalid Operand Type"},
        {"7 2 idiv", "3", ""},
        {"-7 2 idiv", "-3", ""},
        {"7.9 2.5 cvf idiv", "3", ""},
        {"1 0 idiv", "0", "idiv : divide by zero"},
        {"5 0.5 idiv", "0", "idiv : divide by zero"},         // integer form of 0.5 is 0
        {"5 0.5 cvf idiv", "0", "idiv : divide by zero"},
        {"-2147483648 -1 idiv", "-2147483648", ""},
        {"-7 2 mod", "-1", ""},
        {"7 -2 mod", "1", ""},
        {"7 2.5 cvf mod", "1", ""},
        {"1 0 mod", "0", "mod : divide by zero"},
        {"-2147483648 -1 mod", "0", ""},
        {"/x 2 mod", "", "mod : Invalid Operand Type"},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, NegAndAbsKeepTheType)
{
    // -2147483648 has no positive counterpart in 32 bits, so neg and abs both give it back
    // unchanged.
    const OperatorCase cases[] = {
        {"5 neg", "-5", ""},
        {"-2147483648 neg", "-2147483648", ""},
        {"2.5 cvf neg", "-2.5f", ""},
        {"1.5 neg", "-1.5r", ""},
        {"-5 abs 5 abs", "5 5", ""},
        {"-2147483648 abs", "-2147483648", ""},
        {"-2.5 cvf abs", "2.5f", ""},
        {"-1.5 abs", "1.5r", ""},
        {"/x neg", "", "neg : Invalid Operand Type"},
        {"abs", "", "abs : Operand Stack Underflow | abs : Invalid Operand Type"},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, ComparisonsUseTheRealForms)
{
    // True is -1, with all bits set, and false is 0. Both operands are compared as floats, so
    // 16777217 (2^24 + 1) rounds to 16777216 and gt gives 0.
    const OperatorCase cases[] = {
        {"1 2 lt 2 1 lt 1 1 lt", "-1 0 0", ""},
        {"2 1 gt 1 2 gt", "-1 0", ""},
        {"1 1.0 le 2 1 le", "-1 0", ""},
        {"1 1 cvf ge 0.5 1 ge", "-1 0", ""},
        {"0.5 cvf 0.75 lt", "-1", ""},
        // Integers beyond 2^24 meet as floats.
        {"16777217 16777216 gt", "0", ""},
        {"5 \"x\" lt", "", "lt : Invalid Operand Type"},
        {"/x 5 ge", "", "ge : Invalid Operand Type"},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, EqualityComparesValuesNamesAndIdentity)
{
    // Numbers are equal by value across types: 256 differs from 1 cvf although the raw word of
    // that fixed8 is also 256. Names ignore the literal flag, but an array and its cvx form are
    // unequal. Strings and arrays are equal only to themselves, and mixed types give 0 without an
    // error.
    const OperatorCase cases[] = {
        {"1 1.0 eq 1 1 cvf eq 256 1 cvf eq", "-1 -1 0", ""},
        {"1.5 cvf 1.5 eq 1 2 eq", "-1 0", ""},
        {"0.0 0.0 neg eq", "-1", ""},
        {"/a /a cvx eq /a /b eq", "-1 0", ""},
        {"\"x\" \"x\" eq \"x\" dup eq", "0 -1", ""},
        {"[ 1 ] dup cvx eq [ 1 ] dup eq", "0 -1", ""},
        {"5 \"x\" eq 5 \"x\" ne", "0 -1", ""},
        {"1 1.0 ne /a /a cvx ne", "0 0", ""},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, BitwiseLogicAndShifts)
{
    // The operators take integer forms, so 7 and 2.9 is 7 & 2 = 2. Only the low five bits of a
    // shift count matter: 33 shifts by 1 and 32 by nothing. A negative count shifts right and
    // keeps the sign, so -8 by -1 is -4.
    const OperatorCase cases[] = {
        {"12 10 and 12 10 or 12 10 xor", "8 14 6", ""},
        {"-1 0 and -1 0 or", "0 -1", ""},
        {"12 2.5 cvf and 7 2.9 and", "0 2", ""},
        {"-1 not 0 not 1 not 2.9 not", "0 -1 -2 -3", ""},
        {"1 /x and", "1", "and : Invalid Operand Type"},      // a stays when b is bad
        {"/x 1 or", "", "or : Invalid Operand Type"},
        {"1 \"y\" xor", "1", "xor : Invalid Operand Type"},
        {"/x not", "", "not : Invalid Operand Type"},
        {"1 33 bitshift 8 -2 bitshift -8 -1 bitshift", "2 2 -4", ""},
        {"1 32 bitshift 1 31 bitshift -1 -32 bitshift", "1 -2147483648 -1", ""},
        {"-2147483648 -31 bitshift 1 -2147483648 bitshift", "-1 1", ""},
        {"5 /x bitshift", "5", "bitshift : Invalid Operand Type"},
        {"/x 1 bitshift", "", "bitshift : Invalid Operand Type"},
    };
    RunCases(cases);
}

TEST_F(OperatorTest, MathematicsGivesReals)
{
    // Angles are in radians, and atan2 takes y below x: 0 -1 atan2 is y = 0, x = -1, which is pi.
    const OperatorCase cases[] = {
        {"4 sqrt 2.25 cvf sqrt", "2r 1.5r", ""},
        {"0 cos 0 sin 0.0 tan", "1r 0r 0r", ""},
        {"1 atan 1.0 1 cvf atan2 0 -1 atan2", "0.785398r 0.785398r 3.14159r", ""},
        {"1.5707963 sin", "1r", ""},
        {"/x sqrt", "", "sqrt : Invalid Operand Type"},
        {"1 /x atan2", "1", "atan2 : Invalid Operand Type"},   // y stays when x is bad
        {"/x 1 atan2", "", "atan2 : Invalid Operand Type"},
    };
    RunCases(cases);

    m_pInterp->ClearOperands();
    // The root of a negative number is a NaN, not a script error. It is tested with isnan because
    // a NaN never equals itself.
    ASSERT_TRUE(Run("-1 sqrt"));
    ASSERT_EQ(m_pInterp->OperandCount(), 1);
    EXPECT_EQ(m_pInterp->OperandAt(0).Code(), GS_REAL);
    EXPECT_TRUE(std::isnan(m_pInterp->OperandAt(0).AsReal()));
}

TEST_F(OperatorTest, RandFollowsTheRuntimeSequenceAndSharesItsState)
{
    // These are the values of the Microsoft C runtime's rand. From seed 1 the first state is 1 x
    // 214013 + 2531011 = 2745024, and shifted right by 16 bits that gives 41. A srand that fails
    // on its operand leaves the state alone, so the last row still draws the first value of seed
    // 7.
    const OperatorCase seeded[] = {
        {"1 srand rand rand rand", "41 18467 6334", ""},
        {"5 srand rand", "54", ""},
        {"5.7 srand rand", "54", ""},                             // the integer form of the seed
        {"5.9 cvf srand rand", "54", ""},
        {"7 srand /x srand rand", "61", "srand : Invalid Operand Type"},
    };
    RunCases(seeded);

    // The program's other users of the runtime generator draw from the same state.
    m_pInterp->ClearOperands();
    // Seed 7 yields 61 and then 17422. CrtRand takes the first, so the script's rand must get the
    // second.
    ASSERT_TRUE(Run("7 srand"));
    EXPECT_EQ(CrtRand(), 61);
    ASSERT_TRUE(Run("rand"));
    EXPECT_EQ(TypedStack(), "17422");
    // Reseeding from C++ restarts the scripts' sequence too. The stack is not cleared, so 17422
    // stays below the new 41.
    CrtSrand(1);
    ASSERT_TRUE(Run("rand"));
    EXPECT_EQ(TypedStack(), "17422 41");
}
