// Array, string and procedure operators of the script language.
#include "ScriptCases.h"

#include "core/GSOperators.h"

#include <algorithm>

using ArrayOpsTest = ScriptCaseTest;

namespace
{
// Errors are compared in the form "operator : text", so each case puts the operator's name in
// front.
const std::string kInvalidType = "Invalid Operand Type";

// Comparison procedures for sort, written natively so that tests control them.
int32_t g_iCompares = 0;
// A fixed first value makes the sequence of answers the same in each run of the program.
uint32_t g_uNoise = 1;
// The test sets this before it sorts; FreeingOrder then frees the array behind it.
GSObject g_Victim;

// x y -> an answer that has nothing to do with x and y.
int32_t InconsistentOrder(GSInterpreter* pInterp)
{
    // A comparison has to take both operands and leave exactly one answer, or the stack would
    // drift with every call.
    pInterp->PopObject();
    pInterp->PopObject();
    ++g_iCompares;
    g_uNoise = g_uNoise * 1103515245u + 12345u;
    // The shifted value lies between 0 and 65535, so the remainder is 0 to 2 and the answer -1, 0
    // or 1. A shifted value of 5, for example, gives 5 % 3 - 1 = 1.
    pInterp->PushInteger(static_cast<int32_t>(g_uNoise >> 16) % 3 - 1);
    return 0;
}

// x y -> 0, freeing the array being sorted on the first call.
int32_t FreeingOrder(GSInterpreter* pInterp)
{
    pInterp->PopObject();
    pInterp->PopObject();
    ++g_iCompares;
    pInterp->FreeObject(g_Victim.m_uType, g_Victim.m_uValue);
    pInterp->PushInteger(0);
    return 0;
}

// The null pair ends the table. The operators come on top of the built-in ones, since the scripts
// using them still call sort.
const GSOperatorEntry kOrderOperators[] = {
    {"testsub", script_cases::Subtract},
    {"inconsistent", InconsistentOrder},
    {"freeing", FreeingOrder},
    {nullptr, nullptr},
};
}

// Each case holds a script, the stack it leaves from bottom to top, and the errors in the order
// they are reported. An array may have a negative count, which length returns unchanged but which
// leaves no valid index; a string of negative size is refused. For a dictionary length gives the
// capacity, 30 here, and not the two entries.
TEST_F(ArrayOpsTest, ArrayStringAndLength)
{
    Check({
        {"3 array dup length exch aload pop", "3 null null null", {}},
        {"0 array length", "0", {}},
        {"-2 array dup length exch 0 get", "-2", {"get : Subscript Out of Range"}},
        {"1.5 array", "", {"array : " + kInvalidType}},
        {"2147483647 array", "", {"array : Insufficient Memory"}},
        {"5 string dup length", "\"\" 0", {}},
        {"-1 string", "", {"string : Invalid Operand"}},
        {"2147483647 string", "", {"string : Insufficient Memory"}},
        {"1 tofixed string", "", {"string : " + kInvalidType}},
        {"30 dict dup /a 1 put dup /b 2 put length", "30", {}},
        {"\"abc\" length", "3", {}},
        {"5 length", "", {"length : " + kInvalidType}},
        {"3 array dup kill length", "", {"length : Invalid Operand"}},
    });
    // An open file gives its size in bytes; a closed slot is a file error.
    Reset();
    FILE* pFile = std::tmpfile();
    ASSERT_NE(pFile, nullptr);
    std::fputs("12345", pFile);
    // The stream is placed in the slot directly; the operand pushed next carries only the slot
    // number.
    m_pInterp->FileSlot(3).m_pFile = pFile;
    m_pInterp->PushObject(GS_FILE, 3);
    ASSERT_TRUE(Run("length"));
    m_pInterp->PushObject(GS_FILE, 4);
    m_pInterp->PushObject(GS_FILE, 77);
    // The first length takes 77 and the second the closed slot 4. Both fail and push nothing, so
    // only the 5 from the open file remains.
    ASSERT_TRUE(Run("length length"));
    EXPECT_EQ(Stack(), "5");
    EXPECT_EQ(m_Errors, std::vector<std::string>(2, "length : File Error"));

    Reset();
    ASSERT_TRUE(Run("3 array 5 string"));
    EXPECT_EQ(m_pInterp->OperandAt(1).m_uType, GS_ARRAY | GS_LITERAL);
    EXPECT_EQ(m_pInterp->OperandAt(0).m_uType, uint32_t(GS_STRING));
    // The capacity is 5 from the start, although the text is still empty.
    EXPECT_EQ(m_pInterp->StringCapacity(m_pInterp->OperandAt(0).m_uValue), 5);
}

// A fractional index is cut, so 1.5 means element 1. Characters are stored with sign extension
// from 8 bits: 200 becomes 200 - 256 = -56, which reads back as 65536 - 56 = 65480. Writing 65 at
// index 4 of an empty string leaves its length at 0, because the text still ends at index 0. A
// full dictionary refuses a new key and keeps its old entries.
TEST_F(ArrayOpsTest, GetAndPutOnArraysStringsAndDictionaries)
{
    Check({
        {"3 array dup 1 7 put dup 1 get exch 3 get", "7", {"get : Subscript Out of Range"}},
        {"3 array dup 1.5 7 put 1 get", "7", {}},
        {"3 array -1 get", "", {"get : Subscript Out of Range"}},
        {"3 array dup /a 7 put", "[ ... ]", {"put : " + kInvalidType}},
        {"3 array dup 3 7 put", "[ ... ]", {"put : Subscript Out of Range"}},
        // Strings: put may write anywhere below the capacity; get reads the text only.
        {"5 string dup 4 65 put dup 5 65 put length", "0", {"put : Subscript Out of Range"}},
        {"2 string dup 0 65 put dup 1 66 put", "\"AB\"", {}},
        {"5 string dup 0 200 put 0 get", "65480", {}},
        {"\"abc\" 1 get \"abc\" 3 get", "98", {"get : Subscript Out of Range"}},
        {"\"abc\" 0 1.5 put", "", {"put : " + kInvalidType}},
        {"\"abc\" /i get", "", {"get : " + kInvalidType}},
        // Dictionaries: any key, names by id.
        {"10 dict dup /k 5 put /k get", "5", {}},
        {"10 dict dup 7 8 put 7 get", "8", {}},
        {"10 dict /missing get", "", {"get : Name Not Found : /missing"}},
        {"1 dict dup /a 1 put dup /b 2 put /a get", "1", {"put : Dictionary Full"}},
        {"5 3 get", "", {"get : " + kInvalidType}},
        {"5 3 4 put", "", {"put : " + kInvalidType}},
        {"3 array dup kill 0 get", "", {"get : Invalid Operand"}},
        {"5 string dup kill 0 65 put", "", {"put : Invalid Operand"}},
    });
}

// The elements are filled from the last one down, as values come off the top of the stack. With a
// single value for three places it lands in the last, and each of the other two reports an
// underflow and stays null. aload pushes the array itself after its elements, hence the pop. An
// array with a negative count pushes no elements.
TEST_F(ArrayOpsTest, AloadAndAstore)
{
    Check({
        {"1 2 3 3 array astore aload pop", "1 2 3", {}},
        {"1 3 array astore aload pop", "null null 1",
         {"astore : Operand Stack Underflow", "astore : Operand Stack Underflow"}},
        {"5 aload", "", {"aload : " + kInvalidType}},
        {"5 astore", "", {"astore : " + kInvalidType}},
        {"-2 array aload length", "-2", {}},
    });
}

// The count must be a true integer; reals and fixed numbers are refused. A refused count is taken
// off and the values below it stay. The largest integer must end in a plain underflow and not wrap
// round in the size check.
TEST_F(ArrayOpsTest, CopyWithACount)
{
    Check({
        {"1 2 3 2 copy", "1 2 3 2 3", {}},
        {"1 2 3 0 copy", "1 2 3", {}},
        {"1 2 3 -1 copy", "1 2 3", {"copy : Invalid Operand"}},
        {"1 2 3 5 copy", "1 2 3", {"copy : Operand Stack Underflow"}},
        {"1 2147483647 copy", "1", {"copy : Operand Stack Underflow"}},
        {"1 2 1.5 copy", "1 2", {"copy : " + kInvalidType}},
        {"1 2 1 tofixed copy", "1 2", {"copy : " + kInvalidType}},
        {"1 2 /a copy", "1 2", {"copy : " + kInvalidType}},
    });
    // The copies that do not fit report error 3 each.
    Reset();
    // Leaves one free place, which the count 3 then fills. Once copy has taken the count, the
    // first of three copies fits and the other two overflow. The copied group begins with its
    // lowest value, GS_OPERAND_STACK_SIZE - 4, so that is what ends on top.
    for (int i = 0; i < GS_OPERAND_STACK_SIZE - 1; ++i)
        m_pInterp->PushInteger(i);
    m_pInterp->PushInteger(3);
    GSOp_copy(m_pInterp.get());
    EXPECT_EQ(m_pInterp->OperandCount(), GS_OPERAND_STACK_SIZE);
    ASSERT_EQ(m_Errors.size(), 2u);
    EXPECT_NE(m_Errors[1].find("Operand Stack Overflow"), std::string::npos);
    EXPECT_EQ(m_pInterp->OperandAt(0).AsInt(), GS_OPERAND_STACK_SIZE - 4);
}

// The result has the length of the source but uses the elements of the destination. Copying [1 2]
// into a five-element d gives a result of length 2, and a value written through either one is seen
// through the other.
TEST_F(ArrayOpsTest, CopyOfArraysSharesTheDestination)
{
    // The result is a procedure: /s load fetches it without running it.
    Check({
        {"10 dict begin /d 5 array def [1 2] d copy /s exch def /s load length d 0 get d 1 get d 2 get", "2 1 2 null",
         {}},
        {"10 dict begin /d 5 array def [1 2] d copy /s exch def /s load 0 9 put d 0 get d 1 8 put /s load 1 get", "9 8",
         {}},
        {"[1 2] 5 array copy", "{ ... }", {}},
        {"[1 2 3] 2 array copy", "", {"copy : Subscript Out of Range"}},
        {"5 [1] copy", "", {"copy : " + kInvalidType}},
        // Either array may be freed first: the storage lives as long as one of them.
        {"10 dict begin /d 5 array def [1 2] d copy /s exch def /s load kill d 1 get", "2", {}},
        {"10 dict begin /d 5 array def [1 2] d copy /s exch def d kill /s load 1 get /s load kill /s load kill", "2",
         {"kill : " + kInvalidType}},
        {"10 dict begin /d 3 array def [1] d copy [2] exch copy /s exch def d kill /s load 0 get /s load kill", "2", {}},
    });
}

// A dictionary can only be copied into an empty one, and the capacities are compared, not the
// entries: an empty dictionary of 10 does not go into one of 5. For strings the length of the text
// counts, so "ab" goes into "wxyz" and replaces all of it.
TEST_F(ArrayOpsTest, CopyOfDictionariesAndStrings)
{
    Check({
        {"10 dict begin /src 5 dict def src /a 1 put src /b 2 put /dst 30 dict def src dst copy pop "
         "dst /b get dst /a known dst begin a b",
         "2 -1 1 2", {}},
        {"5 dict dup /a 1 put 10 dict dup /z 1 put copy", "", {"copy : Invalid Operand"}},
        {"10 dict 5 dict copy", "", {"copy : Subscript Out of Range"}},
        {"\"abc\" 5 string copy", "\"abc\"", {}},
        {"\"ab\" \"wxyz\" copy", "\"ab\"", {}},
        {"\"abcdef\" 3 string copy", "", {"copy : Subscript Out of Range"}},
        {"5 \"abc\" copy", "", {"copy : " + kInvalidType}},
    });
}

// Text that does not fit is cut at the capacity and reported too: "abcd" with "xyz" added in 5
// places gives "abcdx". Appending a string to itself must not chase its own moving end. In strcmp
// an operand of the wrong type counts as empty text, so 5 against "a" gives -1 and 5 against 5
// gives 0.
TEST_F(ArrayOpsTest, StringTextsStayWithinTheCapacity)
{
    Check({
        {"4 string dup \"abcdefghij\" strcpy", "\"abcd\"", {"strcpy : Subscript Out of Range"}},
        {"4 string dup \"ab\" strcpy", "\"ab\"", {}},
        {"4 string 5 strcpy", "", {"strcpy : " + kInvalidType}},
        {"5 5 strcpy", "", {"strcpy : " + kInvalidType, "strcpy : " + kInvalidType}},
        {"5 \"a\" strcpy", "", {"strcpy : " + kInvalidType}},
        {"6 string dup \"abc\" strcpy dup \"def\" strcat dup \"gh\" strcat", "\"abcdef\"",
         {"strcat : Subscript Out of Range"}},
        {"5 string dup \"abcd\" strcpy dup \"xyz\" strcat", "\"abcdx\"", {"strcat : Subscript Out of Range"}},
        {"6 string dup \"abc\" strcpy dup dup strcat", "\"abcabc\"", {}},
        {"\"abc\" \"abd\" strcmp \"ab\" \"ab\" strcmp \"ab\" \"a\" strcmp \"a\" \"ab\" strcmp", "-1 0 1 -1", {}},
        {"\"a\" 5 strcmp", "1", {"strcmp : " + kInvalidType}},
        {"5 \"a\" strcmp", "-1", {"strcmp : " + kInvalidType}},
        {"5 5 strcmp", "0", {"strcmp : " + kInvalidType, "strcmp : " + kInvalidType}},
    });
    // The capacity marker after the terminator is untouched.
    Reset();
    ASSERT_TRUE(Run("4 string dup \"abcdefghij\" strcpy dup \"xy\" strcat"));
    const char16_t* pText = m_pInterp->GetString(m_pInterp->OperandAt(0));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText[4], u'\0');
    // With a capacity of 4 the terminator sits at index 4 and the marker at 5. An overlong strcpy
    // or strcat must stop before both.
    EXPECT_EQ(pText[5], u'\1');
}

// Both operators search for the last match, strchr too: in "abcabc" the answer for "c" is 5 and
// not 2, counted from 0. The second operand must be a single character; a longer one is an error
// and gives -1, the same answer as no match.
TEST_F(ArrayOpsTest, StrchrAndStrrchrFindTheLastOccurrence)
{
    Check({
        {"\"abcabc\" \"c\" strchr \"abcabc\" \"c\" strrchr \"abcabc\" \"a\" strchr", "5 5 3", {}},
        {"\"abcabc\" \"z\" strchr \"abcabc\" \"z\" strrchr", "-1 -1", {}},
        {"\"abcabc\" \"bc\" strchr", "-1", {"strchr : Error:Must pass a character to strchr"}},
        {"\"abcabc\" \"bc\" strrchr", "-1", {"strrchr : Error:Must pass a character to strrchr"}},
        {"\"abc\" 5 strrchr", "-1", {"strrchr : " + kInvalidType, "strrchr : Error:Must pass a character to strrchr"}},
        {"5 \"c\" strchr", "-1", {"strchr : " + kInvalidType}},
    });
}

// Both bounds are inclusive: 1 and 3 on [5 4 3 2 1] sort 4 3 2 and leave the ends alone. Bounds in
// reverse order sort nothing, and 1.5 is cut to 1. A bound of the wrong type stops the operator
// before it takes the operands below, which is why the array and the 0 stay on the stack. In the
// nested case the inner sort uses up its own operands and leaves the outer pair for testsub.
TEST_F(ArrayOpsTest, SortOrdersARangeWithTheScriptComparison)
{
    Check({
        {"[5 4 3 2 1] dup 1 3 { testsub } sort aload pop", "5 2 3 4 1", {}},
        {"[3 1 2] dup 0 2 { testsub } sort aload pop", "1 2 3", {}},
        {"[3 1 2] dup 2 0 { testsub } sort aload pop", "3 1 2", {}},
        {"[3 1 2] dup 1.5 2 { testsub } sort aload pop", "3 1 2", {}},
        {"[3 1 2] dup 0 2 5 sort aload pop", "3 1 2", {"sort : Invalid Operand"}},
        {"[3 1 2] dup 0 /x { testsub } sort", "[ ... ] [ ... ] 0", {"sort : " + kInvalidType}},
        {"5 0 1 { testsub } sort", "", {"sort : " + kInvalidType}},
        {"\"abc\" 0 1 { testsub } sort", "", {"sort : " + kInvalidType}},
        {"3 dict 0 1 { testsub } sort", "", {"sort : " + kInvalidType}},
        {"[3 1 2] 0 3 { testsub } sort", "", {"sort : Subscript Out of Range"}},
        {"[3 1 2] -1 1 { testsub } sort", "", {"sort : Subscript Out of Range"}},
        // A result that is not a number counts as equal.
        {"[2 1] dup 0 1 { pop pop \"s\" } sort aload pop", "2 1", {"pop : " + kInvalidType}},
        // The comparison may sort too.
        {"[4 3] dup 0 1 { [2 1] 0 1 { testsub } sort testsub } sort aload pop", "3 4", {}},
    });
}

TEST_F(ArrayOpsTest, SortSurvivesAComparisonThatMisbehaves)
{
    MakeInterpreter(kOrderOperators, nullptr);
    CaptureErrors();

    // Answers unrelated to the elements: the sort ends and keeps every element.
    g_iCompares = 0;
    // Distinct values from 0 to 299 make a lost or doubled element show up.
    const GSObject array = m_pInterp->AddArray(300);
    GSArray* pArray = m_pInterp->GetArray(array);
    for (int32_t i = 0; i < pArray->m_iCount; ++i)
        pArray->m_pElements[i] = GSObject::Integer(i);
    m_pInterp->PushObject(array);
    ASSERT_TRUE(Run("0 299 { inconsistent } sort"));
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_GT(g_iCompares, 0);
    // Ten calls per element is the limit; comparing every pair would take 44850 calls and fail
    // here.
    EXPECT_LT(g_iCompares, 300 * 10);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < pArray->m_iCount; ++i)
        values.push_back(pArray->m_pElements[i].AsInt());
    // The order after such a sort means nothing, so a sorted copy is checked for holding each
    // value once.
    std::sort(values.begin(), values.end());
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_EQ(values[size_t(i)], i);

    // The comparison frees the array: the sort reports it instead of writing.
    g_iCompares = 0;
    m_Errors.clear();
    g_Victim = m_pInterp->AddArray(4);
    m_pInterp->PushObject(g_Victim);
    ASSERT_TRUE(Run("0 3 { freeing } sort"));
    EXPECT_GT(g_iCompares, 0);
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Invalid Operand"), std::string::npos);
    // The handle of a freed array gives a null pointer, which is how later users can tell that it
    // is gone.
    EXPECT_EQ(m_pInterp->GetArray(g_Victim), nullptr);

    // quit inside the comparison ends the sort at once and leaves the array as it was.
    m_Errors.clear();
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("[3 2 1] dup 0 2 { quit } sort"));
    EXPECT_TRUE(m_Errors.empty());
    // quit is not an error: Run succeeds, no message appears, and only the stop flag tells.
    EXPECT_TRUE(m_pInterp->StopFlag());
    ASSERT_EQ(m_pInterp->OperandCount(), 3);   // the array and the pair the comparison got
    const GSArray* pUnsorted = m_pInterp->GetArray(m_pInterp->OperandAt(2));
    ASSERT_NE(pUnsorted, nullptr);
    EXPECT_EQ(pUnsorted->m_pElements[0].AsInt(), 3);
    EXPECT_EQ(pUnsorted->m_pElements[2].AsInt(), 1);
}

// replace swaps equal values in nested arrays too: [1 [1 2] 3] becomes [9 [9 2] 3]. Numbers are
// compared by value, so the integer 2 also matches 2.0 and a fixed 2. An array that contains
// itself must not make it run for ever. With null as the value to find, nothing is left on the
// stack and no error is reported.
TEST_F(ArrayOpsTest, BindAndReplace)
{
    Check({
        {"5 bind", "5", {"bind : " + kInvalidType}},
        {"[1 2] bind", "[ ... ]", {"bind : " + kInvalidType}},
        {"{ 1 } dup kill bind", "{ ... }", {"bind : Invalid Operand"}},
        {"[1 [1 2] 3] 1 9 replace aload pop exch aload pop", "9 3 9 2", {}},
        {"[1 2.0 3 2 tofixed] 2 7 replace aload pop", "1 7 3 7", {}},
        {"5 1 2 replace", "", {"replace : " + kInvalidType}},
        {"[1 2] 1 array 0 get 5 replace", "", {}},
        // An array holding itself.
        {"[1 0] dup dup 1 exch put 1 9 replace 0 get", "9", {}},
    });

    Reset();
    // Builds a procedure of five elements: a system operator's name, a name defined by the script,
    // an inner procedure, a literal array holding the name mul, and the procedure itself. aload
    // fetches mul from a procedure without running it, and the last put closes the loop.
    ASSERT_TRUE(Run("10 dict begin /mine 1 def { add mine { sub } 0 0 } dup 3 [ { mul } aload pop ] put "
                    "dup dup 4 exch put bind"));
    EXPECT_TRUE(m_Errors.empty());
    const GSObject proc = m_pInterp->OperandAt(0);
    const GSArray* pProc = m_pInterp->GetArray(proc);
    ASSERT_NE(pProc, nullptr);
    ASSERT_EQ(pProc->m_iCount, 5);
    EXPECT_EQ(pProc->m_pElements[0].Code(), uint32_t(GS_OPERATOR));
    EXPECT_EQ(pProc->m_pElements[1].m_uType, uint32_t(GS_NAME));   // defined outside systemdict only
    const GSArray* pInner = m_pInterp->GetArray(pProc->m_pElements[2]);
    ASSERT_NE(pInner, nullptr);
    // Inner procedures are bound along with the outer one.
    EXPECT_EQ(pInner->m_pElements[0].Code(), uint32_t(GS_OPERATOR));
    const GSArray* pLiteral = m_pInterp->GetArray(pProc->m_pElements[3]);
    ASSERT_NE(pLiteral, nullptr);
    // A literal array is data, so the name inside it stays a name.
    EXPECT_EQ(pLiteral->m_pElements[0].Code(), uint32_t(GS_NAME));
    // The reference to itself is kept, and bind still came to an end.
    EXPECT_EQ(pProc->m_pElements[4], proc);
}

// A second kill finds that the handle no longer names a live object and reports an invalid type.
// killrecursive accepts a plain number without an error, since it also meets numbers inside the
// containers it walks.
TEST_F(ArrayOpsTest, KillAndKillrecursiveFreeOnce)
{
    Check({
        {"3 array kill 5 string kill 5 dict kill", "", {}},
        {"3 array dup kill kill", "", {"kill : " + kInvalidType}},
        {"5 kill", "", {"kill : " + kInvalidType}},
        {"5 killrecursive", "", {}},
    });

    Reset();
    // Taken before the script runs, so the comparison at the end covers just the blocks the script
    // made.
    const int32_t iBlocks = m_pInterp->BlockCount();
    // An array holding one string twice and itself, inside a dictionary.
    ASSERT_TRUE(Run("\"s\" dup 0 3 array astore dup dup 2 exch put 1 dict dup /a 4 -1 roll put killrecursive"));
    EXPECT_TRUE(m_Errors.empty());
    // The count returns to its start only if the string, the array and the dictionary are each
    // freed once, despite the double and the circular reference.
    EXPECT_EQ(m_pInterp->BlockCount(), iBlocks);
}
