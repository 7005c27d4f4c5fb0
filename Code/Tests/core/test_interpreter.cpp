// The script interpreter: values, names and dictionaries, execution, errors,
// the scanner, script memory and object texts.
#include "OperatorCases.h"
#include "ScriptFixture.h"

#include "core/GSOperators.h"
#include "core/TickClock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
GSObject Real(float f) { return GSObject::Real(f); }
}

// ---------------------------------------------------------------------------
// Values and the native-function helpers

TEST(GSObjectTest, ToNumbersGivesTheThreeForms)
{
    // One value seen as an integer, in 1/256 steps and as a float. An integer is shifted up by 8,
    // so 3 gives 768 and 1 << 24 loses its only bit. Turning a real into 1/256 steps truncates:
    // -2.7 * 256 = -691.2 becomes -691.
    struct Case { GSObject o; int32_t i; int32_t f8; float r; };
    const Case cases[] = {
        {GSObject::Integer(3), 3, 768, 3.0f},
        {GSObject::Integer(1 << 24), 1 << 24, 0, 16777216.0f},   // the shift wraps
        {GSObject::Fixed8(-1), -1, -1, -1.0f / 256},             // rounded toward minus infinity
        {GSObject::Fixed8(384), 1, 384, 1.5f},
        {Real(-2.7f), -2, -691, -2.7f},
        {Real(-0.5f), 0, -128, -0.5f},
    };
    for (const Case& c : cases)
    {
        // The start values differ from the expected results, which shows that all three outputs
        // were written.
        int32_t i = 99, f8 = 99;
        float r = 99;
        ASSERT_TRUE(GSObject::ToNumbers(c.o, i, f8, r));
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(f8, c.f8);
        EXPECT_FLOAT_EQ(r, c.r);
    }
    int32_t i = 7, f8 = 7;
    float r = 7;
    // A name is not a number: the call fails and leaves the integer output at its old value.
    EXPECT_FALSE(GSObject::ToNumbers(GSObject(GS_NAME, 1), i, f8, r));
    EXPECT_EQ(i, 7);
}

TEST_F(ScriptTest, PopIntegerConvertsAndReportsBadOperands)
{
    CaptureErrors();
    int32_t i = 5;
    // -1/256 rounds down to -1, whereas the real -2.7 below is truncated to -2.
    m_pInterp->PushObject(GSObject::Fixed8(-1));
    EXPECT_TRUE(m_pInterp->PopInteger(i));
    EXPECT_EQ(i, -1);
    m_pInterp->PushObject(Real(-2.7f));
    EXPECT_TRUE(m_pInterp->PopInteger(i));
    EXPECT_EQ(i, -2);

    // An empty stack causes two messages, first for the underflow and then for the operand that is
    // not a number. Neither leaves an error code or flag behind, so a script can go on.
    EXPECT_FALSE(m_pInterp->PopInteger(i));
    ASSERT_EQ(m_Errors.size(), 2u);
    EXPECT_NE(m_Errors[0].find("Operand Stack Underflow"), std::string::npos);
    EXPECT_NE(m_Errors[1].find("Invalid Operand Type"), std::string::npos);
    EXPECT_EQ(m_pInterp->ErrorCode(), 0);
    EXPECT_FALSE(m_pInterp->ErrorFlag());
}

TEST_F(ScriptTest, OperandStackHoldsTenThousandObjects)
{
    CaptureErrors();
    for (int i = 0; i < GS_OPERAND_STACK_SIZE; ++i)
        m_pInterp->PushInteger(i);
    EXPECT_TRUE(m_Errors.empty());
    // One object too many is reported and dropped; the count stays at the limit.
    m_pInterp->PushInteger(1);
    EXPECT_EQ(m_pInterp->OperandCount(), GS_OPERAND_STACK_SIZE);
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Operand Stack Overflow"), std::string::npos);
}

TEST_F(ScriptTest, PopStringAfterQuitTakesThePendingCode)
{
    m_pInterp->PushString(u"text");
    Run("quit");
    EXPECT_EQ(m_pInterp->ErrorCode(), 22);
    // The string is still on the stack, but the pending 22 makes the pop fail. The same call
    // clears the code, so the next one is not affected.
    EXPECT_EQ(m_pInterp->PopString(), nullptr);
    EXPECT_EQ(m_pInterp->ErrorCode(), 0);
}

TEST_F(ScriptTest, OriginOfAnOperandPushedOutsideAnyProcedureIsTheNextExecutedObject)
{
    m_pInterp->PushInteger(1);
    // Scan returns the procedure and also leaves it on the operand stack, so it is popped before
    // it is executed.
    const GSObject proc = m_pInterp->Scan(std::u16string_view(u"2"));
    m_pInterp->PopObject();
    m_pInterp->Execute(proc);
    EXPECT_EQ(m_pInterp->OperandOrigin(1), proc);   // the 1 below the 2
    EXPECT_EQ(m_pInterp->OperandOrigin(0), proc);
}

// ---------------------------------------------------------------------------
// Names, dictionaries and systemdict

TEST_F(ScriptTest, NamesAreInternedOnceAndCaseSensitive)
{
    // Equal spelling must always give the same id, because dictionaries compare ids and not text.
    const int32_t a = m_pInterp->DetermineKey(u"Abc");
    EXPECT_EQ(m_pInterp->DetermineKey(u"Abc"), a);
    EXPECT_NE(m_pInterp->DetermineKey(u"abc"), a);
    EXPECT_EQ(m_pInterp->DetermineKey(u"pop"), 0);   // built-in row n has name id n
    // The last built-in name has id 116, which makes 117 built-ins; the capacity check of
    // systemdict further down relies on that number.
    EXPECT_EQ(m_pInterp->DetermineKey(u"isaltkeydown"), 116);
}

TEST_F(ScriptTest, DictionariesAboveTwentySlotsGetAHashOfThePrimeBelow)
{
    // A capacity of 20 is searched without a hash, while 21 gets 19 buckets, the largest prime
    // below it. Passing true as the second argument leaves the hash out.
    GSDictionary* p20 = m_pInterp->GetDict(m_pInterp->AddDictionary(20, false));
    GSDictionary* p21 = m_pInterp->GetDict(m_pInterp->AddDictionary(21, false));
    GSDictionary* p21NoHash = m_pInterp->GetDict(m_pInterp->AddDictionary(21, true));
    ASSERT_TRUE(p20 && p21 && p21NoHash);
    EXPECT_EQ(p20->m_pHash, nullptr);
    ASSERT_NE(p21->m_pHash, nullptr);
    EXPECT_EQ(p21->m_pHash->m_iBucketCount, 19);
    EXPECT_EQ(p21NoHash->m_pHash, nullptr);

    // A dictionary built with ">>" from 21 pairs has a hash, from 20 none.
    std::string text = "<<";
    for (int i = 0; i < 21; ++i)
        text += " /k" + std::to_string(i) + " " + std::to_string(i);
    ASSERT_TRUE(Run(text + " >> /k3 1 >> "));
    // The stack is cleared first so that the new dictionary is the top operand.
    ASSERT_TRUE(Run("clear " + text + " >>"));
    EXPECT_NE(m_pInterp->GetDict(m_pInterp->OperandAt(0))->m_pHash, nullptr);
}

TEST_F(ScriptTest, FindPairUsesTheIdRangeAndFindsTheFirstOccurrence)
{
    // ">>" keeps both pairs with the key /a, and a search returns the first, whose value is 1.
    ASSERT_TRUE(Run("<< /a 1 /b 2 /a 3 >>"));
    const GSObject dict = m_pInterp->OperandAt(0);
    const int32_t a = m_pInterp->DetermineKey(u"a");
    // This name is new, so it gets an id that no key of the dictionary has.
    const int32_t outside = m_pInterp->DetermineKey(u"zzz");
    GSDictPair* pPair = m_pInterp->FindPair(dict, GS_NAME, static_cast<uint32_t>(a));
    ASSERT_NE(pPair, nullptr);
    EXPECT_EQ(pPair->m_Value, GSObject::Integer(1));
    EXPECT_EQ(m_pInterp->FindPair(dict, GS_NAME, static_cast<uint32_t>(outside)), nullptr);
    // Keys of other types match by type code and value.
    ASSERT_TRUE(Run("clear << 5 /five >>"));
    EXPECT_NE(m_pInterp->FindPair(m_pInterp->OperandAt(0), GS_INTEGER, 5), nullptr);
    // The same 5 as a 1/256 value has another type code and must not match the integer key.
    EXPECT_EQ(m_pInterp->FindPair(m_pInterp->OperandAt(0), GS_FIXED8, 5), nullptr);
}

namespace
{
// Serves as the native function of all the game operators here. It returns 0 for success, and the
// 7 shows on the stack that it ran.
int32_t PushSeven(GSInterpreter* p)
{
    p->PushInteger(7);
    return 0;
}
// Each table ends with a null name. The second "pop" repeats a built-in name on purpose.
const GSOperatorEntry kGameOperators[] = {{"seven", PushSeven}, {"pop", PushSeven}, {nullptr, nullptr}};
const GSConstantEntry kGameConstants[] = {{"ANSWER", 42}, {nullptr, 0}};
const GSOperatorEntry kLateOperators[] = {{"late", PushSeven}, {nullptr, nullptr}};
}

TEST_F(ScriptTest, SystemdictTakesBuiltinsThenGameOperatorsThenConstants)
{
    MakeInterpreter(kGameOperators, kGameConstants);
    ASSERT_TRUE(Run("seven ANSWER 1 2 pop"));   // the built-in pop wins over the game's
    // The stack is written from the bottom up. Had the game's pop been taken, 1 2 7 would follow
    // the 42 instead of 1.
    EXPECT_EQ(Stack(), "7 42 1");
    GSDictionary* pSys = m_pInterp->GetDict(m_pInterp->SystemDict());
    // 117 built-ins, two game operators and one constant. The repeated "pop" still takes a slot of
    // its own, although a search finds the built-in first.
    EXPECT_EQ(pSys->m_iCapacity, 117 + 2 + 1);
    EXPECT_EQ(pSys->m_iLowestId, 0);
    EXPECT_EQ(pSys->m_iHighestId, m_pInterp->NameCount() - 1);
}

TEST_F(ScriptTest, AddOperatorsAppendsUntilAScriptHasInternedNames)
{
    // Appending works while the name table holds only names of systemdict. Running "late"
    // afterwards adds none, since that name is already known.
    EXPECT_TRUE(m_pInterp->AddOperators(kLateOperators));
    EXPECT_TRUE(Run("late"));
    EXPECT_EQ(Stack(), "7");
    // A null table counts as an empty one and succeeds.
    EXPECT_TRUE(m_pInterp->AddOperators(nullptr));
    const int32_t iCapacity = m_pInterp->GetDict(m_pInterp->SystemDict())->m_iCapacity;
    // "somethingnew" enters the name table as soon as the text is scanned, although it resolves to
    // nothing. From then on additions are refused, and the capacity must not change.
    ASSERT_TRUE(Run("somethingnew pop"));
    EXPECT_FALSE(m_pInterp->AddConstants(kGameConstants));
    EXPECT_EQ(m_pInterp->GetDict(m_pInterp->SystemDict())->m_iCapacity, iCapacity);
}

TEST_F(ScriptTest, BindReplacesSystemNamesAndTerminatesOnSelfReference)
{
    CaptureErrors();
    // Four kinds of element: a known name, an unknown one, a nested procedure and a literal name.
    ASSERT_TRUE(Run("{ pop undefinedname { dup } /lit }"));
    const GSObject proc = m_pInterp->OperandAt(0);
    EXPECT_TRUE(m_pInterp->Bind(proc));
    GSArray* pArray = m_pInterp->GetArray(proc);
    // Bind replaces only executable names that systemdict knows, and it goes into nested
    // procedures. The unknown name stays to be looked up at run time, and the literal one stays
    // because it is data.
    EXPECT_EQ(pArray->m_pElements[0].Code(), GS_OPERATOR);
    EXPECT_EQ(pArray->m_pElements[1].Code(), GS_NAME);
    EXPECT_EQ(m_pInterp->GetArray(pArray->m_pElements[2])->m_pElements[0].Code(), GS_OPERATOR);
    EXPECT_EQ(pArray->m_pElements[3].m_uType, GS_NAME | GS_LITERAL);
    // A procedure that holds itself.
    pArray->m_pElements[1] = proc;
    // Both walks descend into nested procedures, so without a guard the procedure inside itself
    // would make them recurse without end.
    EXPECT_TRUE(m_pInterp->Bind(proc));
    m_pInterp->ReplaceInProcedure(proc, GSObject::Integer(1), GSObject::Integer(2));
    EXPECT_FALSE(m_pInterp->Bind(GSObject::Integer(1)));
}

TEST_F(ScriptTest, ReplaceInProcedureComparesNumbersByValueAndNamesById)
{
    // The two zeros only hold places, which are then filled directly with an executable name and a
    // 1/256 value.
    ASSERT_TRUE(Run("[ 2 2.0 /two 0 0 [ 2 ] ]"));
    const GSObject array = m_pInterp->OperandAt(0);
    const uint32_t two = static_cast<uint32_t>(m_pInterp->DetermineKey(u"two"));
    m_pInterp->GetArray(array)->m_pElements[3] = GSObject(GS_NAME, two);   // executable name
    m_pInterp->GetArray(array)->m_pElements[4] = GSObject::Fixed8(512);    // fixed8 2.0
    // Integer 2, real 2.0 and fixed 512/256 are all equal to 2, and the copy in the nested array
    // is replaced as well.
    m_pInterp->ReplaceInProcedure(array, GSObject::Integer(2), GSObject::Integer(9));
    GSArray* p = m_pInterp->GetArray(array);
    EXPECT_EQ(p->m_pElements[0], GSObject::Integer(9));
    EXPECT_EQ(p->m_pElements[1], GSObject::Integer(9));
    EXPECT_EQ(p->m_pElements[4], GSObject::Integer(9));
    EXPECT_EQ(m_pInterp->GetArray(p->m_pElements[5])->m_pElements[0], GSObject::Integer(9));
    // The literal flag is ignored for names, so the literal and the executable form both give way.
    m_pInterp->ReplaceInProcedure(array, GSObject(GS_NAME | GS_LITERAL, two), GSObject::Integer(0));
    EXPECT_EQ(p->m_pElements[2], GSObject::Integer(0));
    EXPECT_EQ(p->m_pElements[3], GSObject::Integer(0));
}

TEST_F(ScriptTest, RemoveDictionaryTakesItOutWhereverItStands)
{
    ASSERT_TRUE(Run("/d1 1 dict def"));   // fails: nothing begun
    // The first dictionary stays on the operand stack and lies below the second on the dictionary
    // stack.
    ASSERT_TRUE(Run("clear 3 dict dup begin 3 dict begin"));
    const GSObject first = m_pInterp->OperandAt(0);
    const uint32_t top = m_pInterp->DictAt(0);
    // Taking out the lower dictionary closes the gap: two remain, systemdict and the second one,
    // which is still on top.
    EXPECT_TRUE(m_pInterp->RemoveDictionary(first, false));
    EXPECT_EQ(m_pInterp->DictStackCount(), 2);
    EXPECT_EQ(m_pInterp->DictAt(0), top);
    // A dictionary that is no longer on the stack and an object that is not a dictionary both give
    // false, with no harm to the stack.
    EXPECT_FALSE(m_pInterp->RemoveDictionary(first, false));
    EXPECT_FALSE(m_pInterp->RemoveDictionary(GSObject::Integer(1), true));
}

// ---------------------------------------------------------------------------
// Execution

TEST_F(ScriptTest, ProceduresRunAndCountTheirHits)
{
    ASSERT_TRUE(Run("{ 1 2 }"));
    const GSObject proc = m_pInterp->PopObject();
    m_pInterp->Execute(proc);
    EXPECT_EQ(Stack(), "1 2");
    // The counter belongs to the array and goes up once for each run.
    EXPECT_EQ(m_pInterp->GetArray(proc)->m_iHits, 1);
    // Met as an element a procedure is pushed, not run.
    ASSERT_TRUE(Run("clear { 5 } { 6 } exec"));
    EXPECT_EQ(Stack(), "{ ... } 6");
}

TEST_F(ScriptTest, ExecutionErrorsAreReportedAndTheScriptGoesOn)
{
    CaptureErrors();
    struct Case { const char* text; const char* stack; const char* error; };
    // An error message starts with the name of the failing operator or name. Operands of a refused
    // closing token stay in place, including the opening mark, and the objects after the error
    // still run.
    const Case cases[] = {
        {"1 nosuchname 2", "1 2", "nosuchname : Name Not Found : nosuchname"},
        {"1 2 ]", "1 2", "] : Mark Not Found"},
        {"<< /a /b 3 >>", "<< /a /b 3", ">> : Odd # of Operands"},
        {"1 pop pop 3", "3", "pop : Operand Stack Underflow"},
    };
    for (const Case& c : cases)
    {
        // The messages and operands of one case must not show up in the next.
        m_Errors.clear();
        m_pInterp->ClearOperands();
        EXPECT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(Stack(), c.stack) << c.text;
        ASSERT_EQ(m_Errors.size(), 1u) << c.text;
        EXPECT_EQ(m_Errors[0], c.error) << c.text;
    }
}

TEST_F(ScriptTest, ClosingTokensBuildArraysProceduresAndDictionaries)
{
    // The closing token gathers everything above its mark, so the inner array is finished before
    // the outer one counts its three elements.
    ASSERT_TRUE(Run("[ 1 [ 2 3 ] { 4 } ] << /x 1 >>"));
    const GSObject dict = m_pInterp->OperandAt(0);
    const GSObject array = m_pInterp->OperandAt(1);
    EXPECT_EQ(array.m_uType, GS_ARRAY | GS_LITERAL);
    GSArray* p = m_pInterp->GetArray(array);
    ASSERT_EQ(p->m_iCount, 3);
    EXPECT_EQ(p->m_pElements[0], GSObject::Integer(1));
    EXPECT_EQ(p->m_pElements[1].m_uType, GS_ARRAY | GS_LITERAL);
    // A procedure and an array share the type code; only the missing literal flag makes this one
    // executable.
    EXPECT_EQ(p->m_pElements[2].m_uType, GS_ARRAY);
    EXPECT_EQ(dict.Code(), GS_DICT);
    // A dictionary made with ">>" has room for exactly the pairs it was given.
    EXPECT_EQ(m_pInterp->GetDict(dict)->m_iCapacity, 1);
}

TEST_F(ScriptTest, ExitEndsTheInnermostLoopOrEveryProcedure)
{
    // The exit ends the body during the first of five rounds and the loop with it. The loop then
    // clears the flag, which is why the 4 still runs.
    ASSERT_TRUE(Run("1 5 { 2 exit 3 } repeat 4"));
    EXPECT_EQ(Stack(), "1 2 4");
    EXPECT_FALSE(m_pInterp->ExitFlag());
    // With no loop around it the exit leaves both procedures and the text itself, so 3, 4 and 5
    // are never pushed and the flag stays set.
    ASSERT_TRUE(Run("clear { 1 { 2 exit 3 } exec 4 } exec 5"));
    EXPECT_EQ(Stack(), "1 2");
    EXPECT_TRUE(m_pInterp->ExitFlag());
}

TEST_F(ScriptTest, QuitEndsEveryLoopAndLeavesCode22)
{
    CaptureErrors();
    ASSERT_TRUE(Run("1 5 { 2 quit 3 } repeat 4"));
    EXPECT_EQ(Stack(), "1 2");
    // Quit is not an error for the user: nothing is reported, and only the pending code 22 tells
    // the caller. Taking the code clears it, so a second call gives 0.
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_pInterp->TakeErrorCode(), 22);
    EXPECT_EQ(m_pInterp->TakeErrorCode(), 0);
    // The stop flag stays: a later text is not even scanned, and a stored
    // procedure runs its first element only.
    m_pInterp->ClearOperands();
    EXPECT_FALSE(Run("1 2"));
    EXPECT_TRUE(m_pInterp->StopFlag());
    m_pInterp->ClearOperands();
    // The procedure is put together by hand, because the stop flag keeps the scanner from making
    // one.
    const GSObject proc = m_pInterp->AddArray(2);
    m_pInterp->GetArray(proc)->m_pElements[0] = GSObject::Integer(7);
    m_pInterp->GetArray(proc)->m_pElements[1] = GSObject::Integer(8);
    m_pInterp->Execute(proc);
    EXPECT_EQ(Stack(), "7");
}

TEST_F(ScriptTest, CallCheckedReportsAndPopsSurplusResults)
{
    CaptureErrors();
    ASSERT_TRUE(Run("{ 1 2 3 }"));
    const GSObject proc = m_pInterp->PopObject();
    // The last argument is the number of results the caller expects. Here 1 is kept, and the 3 and
    // the 2 are popped from the top down.
    EXPECT_EQ(m_pInterp->CallChecked(proc.m_uType, proc.m_uValue, 1), 0);
    EXPECT_EQ(Stack(), "1");
    // The two surplus values are printed, then the change is reported.
    ASSERT_EQ(m_Errors.size(), 3u);
    EXPECT_EQ(m_Errors[0], "3");
    EXPECT_EQ(m_Errors[1], "2");
    EXPECT_NE(m_Errors[2].find("bad operand stack change"), std::string::npos);
    // Their origins went to the output file.
    const std::string log = ReadUserFile("GS.LOG");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);

    m_Errors.clear();
    // The procedure begins a dictionary and never ends it. Its operands balance, so only the
    // dictionary check can notice.
    ASSERT_TRUE(Run("clear { 3 dict begin }"));
    const GSObject beginner = m_pInterp->PopObject();
    m_pInterp->CallChecked(beginner.m_uType, beginner.m_uValue, 0);
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("bad dictionary stack change"), std::string::npos);
}

TEST_F(ScriptTest, DeepRecursionRunsAndTheCallStackKeepsAHundredLevels)
{
    int32_t iDeepest = 0;
    // An operator is a plain function pointer, so its lambda cannot capture a local variable. The
    // static pointer carries the address of the counter to it.
    static int32_t* s_pDeepest;
    s_pDeepest = &iDeepest;
    static const GSOperatorEntry kProbe[] = {
        {"probe", [](GSInterpreter* p) {
             *s_pDeepest = std::max(*s_pDeepest, p->CallDepth());
             // Answers true (-1) as long as fewer than 101 operands are there. Each round of the
             // script adds one before asking, so the recursion ends at the 101st.
             p->PushInteger(p->OperandCount() < 101 ? -1 : 0);
             return int32_t(0);
         }},
        {nullptr, nullptr}};
    MakeInterpreter(kProbe, nullptr);
    ASSERT_TRUE(Run("/d 1 dict def"));   // refused in systemdict
    // "if" consumes the answer of the probe, which leaves only the ones on the stack, one for each
    // level.
    ASSERT_TRUE(Run("10 dict begin /r { 1 probe { r } if } def r"));
    EXPECT_EQ(m_pInterp->OperandCount(), 101);
    // The recursion goes deeper than this, but the recorded depth stops at 100.
    EXPECT_EQ(iDeepest, 100);
}

TEST_F(ScriptTest, RunawayRecursionIsStoppedWithExecutionStackOverflow)
{
    CaptureErrors();
    // Each level calls itself twice. If only the innermost call were given up, the second r of
    // every level would run into the limit again and report it each time.
    ASSERT_TRUE(Run("10 dict begin /r { r r } def r 5"));
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors[0].find("Execution Stack Overflow"), std::string::npos);
    EXPECT_EQ(m_Errors.size(), 1u);   // unwound, not retried at every level
    // A name whose value is itself is stopped the same way.
    m_Errors.clear();
    // Defines x as the executable name x, so looking it up leads back to itself without any
    // procedure being entered.
    const GSObject literal(GS_NAME | GS_LITERAL, static_cast<uint32_t>(m_pInterp->DetermineKey(u"x")));
    ASSERT_TRUE(m_pInterp->DefinePair(m_pInterp->CurrentDict(), literal, GSObject(GS_NAME, literal.m_uValue)));
    ASSERT_TRUE(Run("clear x 6"));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Execution Stack Overflow"), std::string::npos);
    EXPECT_EQ(Stack(), "");   // unwound up to the caller of the text
    // The overflow must not leave a flag behind that would stop the next text.
    ASSERT_TRUE(Run("clear 9"));
    EXPECT_EQ(Stack(), "9");
}

TEST(TickClockTest, TheTickCountMoves)
{
    TickClock::Start();
    const uint32_t uStart = TickClock::Milliseconds();
    // The deadline keeps the test from hanging if the count stands still; the check after the loop
    // then fails.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TickClock::Milliseconds() == uStart && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(TickClock::Milliseconds(), uStart);
}

TEST_F(ScriptTest, AResetInterpreterAnswersAsANewOne)
{
    // Tables with nothing but the end entry, so the reset interpreter has only the built-ins, as
    // one made with null tables.
    static const GSOperatorEntry kResetNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kResetNoConstants[] = {{nullptr, 0}};
    std::ofstream(m_Folder + "/f.txt") << "x";
    // The file was written past the file system class, whose cache has to be dropped before a
    // script can open it.
    cFileSystem::InvalidateCache();
    // Leaves names, operands, dictionaries, an open file, changed modes and an
    // error procedure behind.
    const char* const kDirty =
        "/kept 7 def 20 dict begin /inner 1 def 1 2 3 \"f.txt\" \"r\" file pop 0 setpercentcomment "
        "8 sourcetabwidth -1 setcaretbreakpoint { pop } seterrorproc protectdictstack 20 dict begin (s) 4 array";
    // Joins the stack and the errors into one string, so that one comparison covers both. The
    // capture is installed again on every call because a reset removes the hook.
    auto answer = [this](const char* pProbe) {
        m_Errors.clear();
        CaptureErrors();
        Run(pProbe);
        std::string out = Stack();
        for (const std::string& error : m_Errors)
            out += " | " + error;
        return out;
    };
    // Each probe looks for one thing the script above could leave behind: a name, a dictionary, a
    // mode, an operand, an open file or the error procedure.
    const char* const probes[] = {"kept",
                                  "\t\tinner",
                                  "getpercentcomment getcaretbreakpoint",
                                  "count currentdict systemdict eq",
                                  "end end count",
                                  "10 { \"f.txt\" \"r\" file } repeat count",
                                  "geterrorproc 1 0 idiv"};
    for (const char* pProbe : probes)
    {
        // The answer of a new interpreter serves as the reference; it is not written down here, so
        // a change of wording does not break the test.
        MakeInterpreter(nullptr, nullptr);
        const int32_t iNames = m_pInterp->NameCount();
        const int32_t iBlocks = m_pInterp->BlockCount();
        const std::string fresh = answer(pProbe);

        MakeInterpreter(nullptr, nullptr);
        CaptureErrors();
        Run(kDirty);
        // Proves that the script really left names and blocks behind. Without this the comparison
        // after the reset would show nothing.
        ASSERT_GT(m_pInterp->NameCount(), iNames);
        ASSERT_GT(m_pInterp->BlockCount(), iBlocks);
        // After the reset the counts of names and blocks have to be back at those of a new
        // interpreter, which also shows that nothing from before is still allocated.
        m_pInterp->Reset(kResetNoOperators, kResetNoConstants);
        EXPECT_FALSE(m_pInterp->m_ErrorOutputHook);
        EXPECT_EQ(m_pInterp->NameCount(), iNames);
        EXPECT_EQ(m_pInterp->BlockCount(), iBlocks);
        EXPECT_EQ(answer(pProbe), fresh) << pProbe;
    }
}

TEST_F(ScriptTest, AResetMakesWhatItsTablesMakeAndNoMore)
{
    static const GSOperatorEntry kResetNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kResetNoConstants[] = {{nullptr, 0}};
    // The stack, the errors and the name count after the probe.
    auto answer = [this] {
        m_Errors.clear();
        CaptureErrors();
        Run("seven ANSWER late 1 2 pop");
        std::string out = Stack() + " names " + std::to_string(m_pInterp->NameCount());
        for (const std::string& error : m_Errors)
            out += " | " + error;
        // The interpreter is used again for the next step, whose answer would otherwise start with
        // these operands.
        m_pInterp->ClearOperands();
        return out;
    };
    struct Tables
    {
        const GSOperatorEntry* pOperators;
        const GSConstantEntry* pConstants;
    };
    // Kept names (the tables of the interpreter), all anew (other tables), then
    // back; operators added after the tables and names of a text go each time.
    const Tables steps[] = {{kGameOperators, kGameConstants},
                            {kResetNoOperators, kResetNoConstants},
                            {kResetNoOperators, kResetNoConstants},
                            {kGameOperators, kGameConstants},
                            {kGameOperators, kGameConstants}};
    MakeInterpreter(kGameOperators, kGameConstants);
    // The helpers of the fixture work on m_pInterp, so the reused interpreter waits here while a
    // new one takes its place.
    std::unique_ptr<GSInterpreter> pReused = std::move(m_pInterp);
    for (const Tables& step : steps)
    {
        m_pInterp = std::make_unique<GSInterpreter>(step.pOperators, step.pConstants, 0, 0, GS_NAME_CAPACITY);
        const std::string fresh = answer();

        m_pInterp = std::move(pReused);
        // This first reset brings in the tables of the step, whatever the previous one left.
        m_pInterp->Reset(step.pOperators, step.pConstants);
        // Additions are refused once a script has interned names, so success here shows that the
        // names of the last probe are gone.
        ASSERT_TRUE(m_pInterp->AddOperators(kLateOperators));
        Run("late /newname 1 def { othername } pop");
        // Resets again with the same tables. The added operator and the names of the text must
        // disappear, which makes "late" unknown in the answer.
        m_pInterp->Reset(step.pOperators, step.pConstants);
        EXPECT_EQ(answer(), fresh);
        pReused = std::move(m_pInterp);
    }
    // Hands the interpreter back to the fixture, which expects to own one when it is torn down.
    m_pInterp = std::move(pReused);
}

// The threads of this process (the entries of /proc/self/task).
static size_t TickClockTestThreadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST(TickClockTest, AFrozenCountStartsNoThread)
{
    // In a process of its own: the clock of this one may run already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks made in the child process would not reach this one, so they are folded into its exit
    // code. It is 0 only if the first Freeze worked, the frozen count is not 0, neither Start nor
    // a new interpreter moved the count or added a thread, and a second Freeze is refused.
    EXPECT_EXIT(
        {
            const bool bFrozen = TickClock::Freeze();
            const uint32_t uFrozenAt = TickClock::Milliseconds();
            const size_t uThreads = TickClockTestThreadCount();
            TickClock::Start();
            GSInterpreter interp(nullptr, nullptr, 0, 0, GS_NAME_CAPACITY);
            const bool bStill = TickClock::Milliseconds() == uFrozenAt && TickClockTestThreadCount() == uThreads;
            std::exit(bFrozen && uFrozenAt != 0 && bStill && !TickClock::Freeze() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Once the thread runs, the count cannot be frozen.
    TickClock::Start();
    EXPECT_FALSE(TickClock::Freeze());
}

TEST_F(OperatorTest, CommonOperatorsActAlikeAtTheTopLevelAndInsideProcedures)
{
    // Each case has a text, the stack it leaves and the errors joined by a bar; an "r" marks a
    // real. Integers wrap, so 65536 * 65536 gives 0, and INT32_MIN divided by -1 must not trap. A
    // missing operand is read as null, which is why dup on an empty stack leaves two. In the
    // string case 200 is stored as the signed byte -56 and read back as 65536 - 56 = 65480, and
    // the length counts up to the first zero, not the capacity 3.
    const OperatorCase cases[] = {
        {"7 5 add 7 5 sub 7 5 mul 7 2 idiv -7 2 mod", "12 2 35 3 -1", ""},
        {"2147483647 1 add -2147483648 1 sub 65536 65536 mul", "-2147483648 2147483647 0", ""},
        {"1 2.5 add 1 2.5 mul", "3.5r 2.5r", ""},
        {"5 0 idiv", "0", "idiv : divide by zero"},
        {"-2147483648 -1 idiv -2147483648 -1 mod", "-2147483648 0", ""},
        {"1 add", "", "add : Operand Stack Underflow | add : Invalid Operand Type"},
        {"1 2 exch dup", "2 1 1", ""},
        {"dup", "null null", "dup : Operand Stack Underflow"},
        {"1 exch", "1 null", "exch : Operand Stack Underflow"},
        {"pop", "", "pop : Operand Stack Underflow"},
        {"[ 1 2 ] dup 1 9 put 1 get [ 1 2 ] 1.5 get", "9 2", ""},
        {"[ 1 2 ] 2 get", "", "get : Subscript Out of Range"},
        {"[ 1 2 ] -1 7 put", "", "put : Subscript Out of Range"},
        {"3 string dup 0 200 put dup 0 get exch length", "65480 1", ""},
        {"\"ab\" 5 get", "", "get : Subscript Out of Range"},
        {"\"ab\" 1 get \"ab\" length [ 1 2 3 ] length", "98 2 3", ""},
        {"5 length", "", "length : Invalid Operand Type"},
    };
    RunCases(cases);
    // The same texts run as a procedure, and as a procedure called by its name.
    for (const OperatorCase& c : cases)
    {
        RunCase(std::string("{ ") + c.m_pText + " } exec", c.m_pStack, c.m_pErrors);
        // The text needs a dictionary of its own for /t, because systemdict takes no definitions
        // from a script. The closing end restores the dictionary stack for the next case.
        RunCase(std::string("10 dict begin /t { ") + c.m_pText + " } def t end", c.m_pStack, c.m_pErrors);
    }
}

TEST_F(OperatorTest, ProceduresCalledByNameKeepTheirCountsExitsAndErrors)
{
    // In the first case q runs twice and calls p twice each time, so p counts 4 hits and q counts
    // 2. In the second the exit leaves p and the body during the first of three rounds, so neither
    // 3 nor 4 is pushed and the text goes on with 5.
    const OperatorCase cases[] = {
        // Every run counts, however deep.
        {"10 dict begin /p { 1 } def /q { p p } def q q /p load proc_hits /q load proc_hits end", "1 1 1 1 4 2", ""},
        // An exit ends the called procedure and its callers up to the loop.
        {"10 dict begin /p { 2 exit 3 } def 3 { 1 p 4 } repeat 5 end", "1 2 5", ""},
        // An error inside is reported and the callers go on.
        {"10 dict begin /p { 1 nosuchname 2 } def /q { p 3 } def q end", "1 2 3", "nosuchname : Name Not Found : nosuchname"},
        // A procedure that frees itself ends there; its caller goes on.
        {"10 dict begin /p { 1 /p load kill 2 } def /q { p 3 } def q end", "1 3", ""},
        {"10 dict begin /p { 1 /p load kill 2 } def p 4 end", "1 4", ""},
        // A name runs what it holds now: a new procedure under it, or one in
        // the place of a freed one.
        {"10 dict begin /p { 1 } def /q { p } def q /p { 2 } def q end", "1 2", ""},
        {"10 dict begin /p { 1 } def /q { p } def q /p load kill /p { 2 } def q end", "1 2", ""},
    };
    RunCases(cases);
    // An exit that no loop takes ends every procedure and the text.
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("10 dict begin /p { 2 exit 3 } def /q { 1 p 4 } def q 5"));
    EXPECT_EQ(Stack(), "1 2");
    EXPECT_TRUE(m_pInterp->ExitFlag());
}

// ---------------------------------------------------------------------------
// Errors, the error procedure and the log

TEST_F(ScriptTest, ErrorsAreAppendedToTheScriptLog)
{
    // Two separate texts, so the second message shows that the log is extended and not started
    // again. Lines end with CR LF.
    ASSERT_TRUE(Run("1 pop pop"));
    ASSERT_TRUE(Run("undefined"));
    EXPECT_EQ(ReadUserFile("GS.LOG"),
              "pop : Operand Stack Underflow\r\n"
              "undefined : Name Not Found : undefined\r\n");
}

TEST_F(ScriptTest, TheErrorProcedureTakesOverAndAnErrorInsideItIsShown)
{
    CaptureErrors();
    // While an error procedure is set, it runs in place of the report, so no message appears and
    // only the changed value shows the error.
    ASSERT_TRUE(Run("10 dict begin /handled 0 def { /handled 1 def } seterrorproc nosuch"));
    EXPECT_TRUE(m_Errors.empty());
    ASSERT_TRUE(Run("handled"));
    EXPECT_EQ(Stack(), "1");
    // The fault inside the error procedure is reported directly. Calling the procedure for it
    // again would never end.
    ASSERT_TRUE(Run("{ alsonosuch } seterrorproc nosuch"));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "alsonosuch : Name Not Found : alsonosuch");
    ASSERT_TRUE(Run("5 seterrorproc"));   // not a procedure: error 18, slot cleared
    EXPECT_EQ(m_Errors.back(), "seterrorproc : Invalid Operand");
    // With the slot empty, later errors are reported in the normal way again.
    EXPECT_EQ(m_pInterp->ErrorProc().Code(), GS_NULL);
}

TEST_F(ScriptTest, LongMessagesAreCutTo199Characters)
{
    CaptureErrors();
    // 300 characters, of which the stored description keeps 199.
    const std::u16string message(300, u'x');
    m_pInterp->ReportError(message.c_str());
    EXPECT_EQ(std::u16string(m_pInterp->ErrorDescription()).size(), 199u);
}

// ---------------------------------------------------------------------------
// The scanner

TEST_F(ScriptTest, TokensBecomeTheirObjects)
{
    CaptureErrors();
    struct Case { const char* text; const char* elements; };
    // A number ends at the first character that cannot belong to it, so 12abc gives two tokens. An
    // exponent is read only after a decimal point: 1.5e3 is one number, 1e5 is 1 and the name e5.
    // Both ; and % hide the rest of their line. Single < > and * inside a name do not end it.
    // 4294967297 is 2^32 + 1 and keeps its low 32 bits, 1.
    const Case cases[] = {
        {"1 2", "1 2"},
        {"12abc", "12 abc"},
        {"1.5", "1.5"},
        {"1.5e3 -2. .25", "1500 -2 0.25"},
        {"1e5", "1 e5"},
        {"/a / add", "/a / add"},
        {"<< >> [ ] { }", "<< >> [ ] { ... }"},
        {"\"a b\" \"\"", "\"a b\" \"\""},
        {"1 ; comment 2\n3", "1 3"},
        {"1 % comment 2\n3", "1 3"},
        {"-5 +7", "-5 7"},
        {"4294967297", "1"},   // wraps at 32 bits
        {"a<b>c*d", "a<b>c*d"},
    };
    for (const Case& c : cases)
    {
        // Scan leaves its procedure on the stack, so the one from the previous case is removed
        // first.
        m_pInterp->ClearOperands();
        const GSObject proc = m_pInterp->Scan(Utf8ToU16(c.text));
        ASSERT_TRUE(proc.IsProcedure()) << c.text;
        std::string elements;
        GSArray* p = m_pInterp->GetArray(proc);
        // The elements are read from the array without running it, so this shows what the scanner
        // made and not what a script would compute.
        for (int32_t i = 0; i < p->m_iCount; ++i)
            elements += (i ? " " : "") + U16ToUtf8(m_pInterp->ObjectToText(p->m_pElements[i], false));
        EXPECT_EQ(elements, c.elements) << c.text;
    }
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(ScriptTest, SyntaxErrorsEndTheScanAndReportScanFailed)
{
    CaptureErrors();
    // A sign needs a digit behind it, and a name cannot contain a point.
    for (const char* text : {"1 - 2", "+a", "a.b"})
    {
        m_Errors.clear();
        m_pInterp->ClearOperands();
        EXPECT_FALSE(Run(text)) << text;
        // One message names the fault and a second one gives the place where the scan stopped.
        ASSERT_EQ(m_Errors.size(), 2u) << text;
        EXPECT_NE(m_Errors[0].find("Syntax Error"), std::string::npos) << text;
        EXPECT_NE(m_Errors[1].find("scan failed: line 1 column"), std::string::npos) << text;
        EXPECT_EQ(m_pInterp->ErrorCode(), 9);
        // Clears the pending 9, so that the next text is judged by a code of its own.
        m_pInterp->TakeErrorCode();
    }
}

TEST_F(ScriptTest, StringEscapes)
{
    struct Case { const char16_t* text; std::u16string value; };
    // A backslash at the end of a line joins it to the next and drops both CR and LF. A backslash
    // before a letter without a special meaning gives the letter itself.
    const Case cases[] = {
        {u"\"a\\nb\"", u"a\nb"},
        {u"\"say \\\"hi\\\"\"", u"say \"hi\""},
        {u"\"one\\\r\ntwo\"", u"onetwo"},
        {u"\"back\\\\slash\"", u"back\\slash"},
        {u"\"t\\tr\\r\"", u"t\tr\r"},
        {u"\"\\q\"", u"q"},
    };
    for (const Case& c : cases)
    {
        m_pInterp->ClearOperands();
        ASSERT_TRUE(m_pInterp->ExecuteString(c.text));
        ASSERT_EQ(m_pInterp->OperandCount(), 1);
        const GSObject s = m_pInterp->OperandAt(0);
        EXPECT_EQ(std::u16string(m_pInterp->GetString(s)), c.value);
        // The capacity fits the text after the escapes were resolved, which is shorter than the
        // quoted source.
        EXPECT_EQ(m_pInterp->StringCapacity(s.m_uValue), static_cast<int32_t>(c.value.size()));
    }
}

TEST_F(ScriptTest, PositionsCountLinesColumnsAndTabs)
{
    // Seven tokens on four lines. On the last line the tab moves to column 5, where d stands, and
    // the space takes 6, so the star is at 7.
    const GSObject proc = m_pInterp->Scan(std::u16string_view(u"a\n  b\nabc\tc\n\td * x"));
    ASSERT_TRUE(proc.IsProcedure());
    m_pInterp->PopObject();
    // The position token "*" records the line and column it stands at.
    GSArray* p = m_pInterp->GetArray(proc);
    ASSERT_EQ(p->m_iCount, 7);
    // The scanner replaces the star by a string, which starts with a space.
    EXPECT_EQ(std::u16string(m_pInterp->GetString(p->m_pElements[5])), u" line 4 column 7");
    EXPECT_EQ(m_pInterp->ScanLine(), 4);
}

TEST_F(ScriptTest, TabsAdvanceToTheNextStopPlusOne)
{
    // column - (column mod 4) + 4 + 1: a tab at column 1, 2 or 3 goes to 5, one at 4 to 9.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"\t*", u" line 1 column 5"},
        {u"ab\t*", u" line 1 column 5"},
        {u"abc\t*", u" line 1 column 9"},
        {u"abcd\t*", u" line 1 column 9"},
    };
    for (const auto& [text, position] : cases)
    {
        m_pInterp->ClearOperands();
        const GSObject proc = m_pInterp->Scan(std::u16string_view(text));
        GSArray* p = m_pInterp->GetArray(proc);
        ASSERT_NE(p, nullptr);
        // The star is the last token, so its text is the last element.
        EXPECT_EQ(std::u16string(m_pInterp->GetString(p->m_pElements[p->m_iCount - 1])), position);
    }
}

TEST_F(ScriptTest, UnterminatedQuoteIsReportedAndTheStringStillMade)
{
    CaptureErrors();
    // The file name becomes part of the message; it is cleared again below so that it does not
    // appear in later ones.
    m_pInterp->SetCurrentSourceFile(u"broken.gs");
    ASSERT_TRUE(Run("\"never closed"));
    m_pInterp->SetCurrentSourceFile(u"");
    ASSERT_FALSE(m_Errors.empty());
    // The position is that of the opening quote, not the end of the text, where the missing one
    // was noticed.
    EXPECT_NE(m_Errors[0].find("unterminated quote: broken.gs - line 1 column 1"), std::string::npos);
    EXPECT_EQ(Stack(), "\"never closed\"");
}

TEST_F(ScriptTest, CommentAndBreakpointModes)
{
    // With the mode off, % no longer hides the rest of the line and the 2 is pushed.
    m_pInterp->SetPercentComment(false);
    ASSERT_TRUE(Run("1 % 2"));
    EXPECT_EQ(Stack(), "1 2");
    m_pInterp->ClearOperands();
    m_pInterp->SetCaretBreakpoint(true);
    // A caret marks the next token even across a space and is not an element itself. In front of a
    // closing brace it marks the whole procedure, so three elements remain, two of them marked.
    const GSObject proc = m_pInterp->Scan(std::u16string_view(u"^ add { 1 ^} 2"));
    GSArray* p = m_pInterp->GetArray(proc);
    ASSERT_EQ(p->m_iCount, 3);
    EXPECT_EQ(p->m_pElements[0].m_uType, GS_NAME | GS_BREAKPOINT);
    EXPECT_EQ(p->m_pElements[1].m_uType, GS_ARRAY | GS_BREAKPOINT);
    EXPECT_EQ(p->m_pElements[2].m_uType, GS_INTEGER);
}

TEST_F(ScriptTest, ClosingBraceWithoutOpeningIsReportedAndTheScanGoesOn)
{
    CaptureErrors();
    // The stray brace is reported and skipped, and unlike a syntax error it does not make the run
    // fail.
    EXPECT_TRUE(Run("1 } 2"));
    EXPECT_EQ(Stack(), "1 2");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Mark Not Found"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Script memory

TEST_F(ScriptTest, FreeingTwiceIsRefusedAndAFreedObjectIsRecognised)
{
    CaptureErrors();
    ASSERT_TRUE(Run("{ 1 2 }"));
    const GSObject proc = m_pInterp->PopObject();
    EXPECT_TRUE(m_pInterp->FreeObject(proc.m_uType, proc.m_uValue));
    // The second call gives false without reporting anything; the only message in this test comes
    // from Execute below.
    EXPECT_FALSE(m_pInterp->FreeObject(proc.m_uType, proc.m_uValue));
    EXPECT_EQ(m_pInterp->GetArray(proc), nullptr);
    // A new array may take the slot; the old handle still resolves to nothing.
    const GSObject fresh = m_pInterp->AddArray(2);
    // Handles are not used again at once. With the same value the old object would silently refer
    // to the new array.
    EXPECT_NE(fresh.m_uValue, proc.m_uValue);
    EXPECT_EQ(m_pInterp->GetArray(proc), nullptr);
    // Running a freed procedure is an error message and not an access to released memory.
    m_pInterp->Execute(proc);
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Invalid Operand"), std::string::npos);
    EXPECT_FALSE(m_pInterp->FreeBlock(nullptr));
    // An address the interpreter did not hand out is refused in the same way as null.
    int local = 0;
    EXPECT_FALSE(m_pInterp->FreeBlock(&local));
}

TEST_F(ScriptTest, FreeRecursiveFreesSharedAndSelfContainingObjectsOnce)
{
    CaptureErrors();
    const int32_t iBlocksBefore = m_pInterp->BlockCount();
    // The two rolls move the copies of the string behind /a and /b, so both keys hold the same
    // object. From "s" "s" << /a, rolling three by -1 gives "s" << /a "s".
    ASSERT_TRUE(Run("\"s\" dup << /a 3 -1 roll /b 5 -1 roll /c [ 1 ] >>"));
    const GSObject dict = m_pInterp->PopObject();
    m_pInterp->ClearOperands();
    // The string is reached twice but may be freed only once. A second attempt would show as an
    // error.
    m_pInterp->FreeRecursive(dict.m_uType, dict.m_uValue);
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_pInterp->GetDict(dict), nullptr);

    ASSERT_TRUE(Run("{ 1 } dup"));
    const GSObject proc = m_pInterp->PopObject();
    // The walk comes back to the procedure it is freeing and has to stop there.
    m_pInterp->GetArray(proc)->m_pElements[0] = proc;   // holds itself
    m_pInterp->ClearOperands();
    m_pInterp->FreeRecursive(proc.m_uType, proc.m_uValue);
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_pInterp->OperandCount(), 0);
    EXPECT_LE(m_pInterp->BlockCount(), iBlocksBefore + 8);   // the scanned texts' strings stay
}

TEST_F(ScriptTest, AllocationTableGrowsBy16384AndMovesTheLastBlockOnFree)
{
    const int32_t iBase = m_pInterp->BlockCount();
    const int32_t iCapacity = m_pInterp->BlockCapacity();
    std::vector<GSObject> strings;
    // A string takes one block, so this fills the table and then adds one more, which forces it to
    // grow by a single step.
    for (int32_t i = iBase; i < iCapacity + 1; ++i)
        strings.push_back(m_pInterp->NewString(3));
    EXPECT_EQ(m_pInterp->BlockCapacity(), iCapacity + 16384);
    const int32_t iCount = m_pInterp->BlockCount();
    // The last entry moves into the gap, so the table stays without holes. The last string must
    // still be found and freed at its new place, which the two checks below test.
    EXPECT_TRUE(m_pInterp->FreeObject(strings.front().m_uType, strings.front().m_uValue));
    EXPECT_EQ(m_pInterp->BlockCount(), iCount - 1);
    EXPECT_NE(m_pInterp->GetString(strings.back()), nullptr);
    EXPECT_TRUE(m_pInterp->FreeObject(strings.back().m_uType, strings.back().m_uValue));
}

TEST_F(ScriptTest, AResetKeepsTheAllocationTableForTheBlocksThatFollow)
{
    static const GSOperatorEntry kResetNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kResetNoConstants[] = {{nullptr, 0}};
    // Past the first step of the table, then a reset: the reset interpreter
    // makes as many blocks again in the same table, and grows it past that.
    const int32_t iFirst = m_pInterp->BlockCapacity();
    // Goes one block past the capacity, so the table has grown once before the reset.
    for (int32_t i = m_pInterp->BlockCount(); i <= iFirst; ++i)
        ASSERT_FALSE(m_pInterp->NewString(1).IsNull());
    const int32_t iCapacity = m_pInterp->BlockCapacity();
    ASSERT_EQ(iCapacity, iFirst + 16384);
    // The reset gives up the blocks but not the table, whose larger capacity stays.
    m_pInterp->Reset(kResetNoOperators, kResetNoConstants);
    EXPECT_EQ(m_pInterp->BlockCapacity(), iCapacity);
    std::vector<GSObject> strings;
    // Fills the kept table from the reset count and passes its end by one, so it grows again.
    for (int32_t i = m_pInterp->BlockCount(); i <= iCapacity; ++i)
        strings.push_back(m_pInterp->NewString(1));
    EXPECT_EQ(m_pInterp->BlockCapacity(), iCapacity + 16384);
    for (const GSObject& s : strings)
        ASSERT_NE(m_pInterp->GetString(s), nullptr);
    // Freeing from the last to the first shows that every block is still registered, including
    // those made before the table grew.
    for (auto it = strings.rbegin(); it != strings.rend(); ++it)
        ASSERT_TRUE(m_pInterp->FreeObject(it->m_uType, it->m_uValue));
    Run("1 2 add");
    EXPECT_EQ(Stack(), "3");
}

TEST_F(ScriptTest, HugeOrNegativeSizesFailWithoutAllocating)
{
    // A size that is negative or too large gives the null object. The check has to come before the
    // size is multiplied, or the product could overflow into a small number.
    EXPECT_TRUE(m_pInterp->AddArray(-1).IsNull());
    EXPECT_TRUE(m_pInterp->AddArray(int64_t(1) << 40).IsNull());
    EXPECT_TRUE(m_pInterp->NewString(INT64_MAX).IsNull());
    EXPECT_TRUE(m_pInterp->AddDictionary(-5, false).IsNull());
    EXPECT_TRUE(m_pInterp->AddDictionary(INT32_MAX, false).IsNull());
    // A block of no size is refused as well, so no valid block comes from it.
    EXPECT_EQ(m_pInterp->AllocBlock(0, 0), nullptr);
}

TEST_F(ScriptTest, ExecutedTextFreesItsProcedureButKeepsItsStrings)
{
    const int32_t iBefore = m_pInterp->BlockCount();
    ASSERT_TRUE(Run("\"kept\" { 1 } pop"));
    // The string and the inner procedure stay; the top-level procedure is gone.
    EXPECT_EQ(m_pInterp->BlockCount(), iBefore + 1 + 2);
}

// ---------------------------------------------------------------------------
// Object texts and debugger support

TEST_F(ScriptTest, ObjectTexts)
{
    // systemdict is popped again, so slot 0 is the string and slot 6 the 1. Slot 4 is /lit, which
    // is tested on its own because its text contains an id known only at run time.
    ASSERT_TRUE(Run("1 2.5 /lit [ ] { } << >> \"s\" systemdict"));
    m_pInterp->PopObject();
    struct Case { int32_t slot; const char* plain; const char* ids; };
    const Case cases[] = {
        {0, "\"s\"", "\"s\""},
        {1, "<< ... >>", "<< ... >>"},
        {2, "{ ... }", "{ ... }"},
        {3, "[ ... ]", "[ ... ]"},
        {5, "2.5", "2.5"},
        {6, "1", "1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(m_pInterp->OperandAt(c.slot), false)), c.plain);
        EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(m_pInterp->OperandAt(c.slot), true)), c.ids);
    }
    const int32_t lit = m_pInterp->DetermineKey(u"lit");
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(m_pInterp->OperandAt(4), true)), "/lit (id=" + std::to_string(lit) + ")");
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(GSObject::Fixed8(384), false)), "1.5");
    // Pair 14 of systemdict holds the add operator.
    const GSObject add = m_pInterp->GetDict(m_pInterp->SystemDict())->m_pPairs[14].m_Value;
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(add, false)), "add");
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(add, true)), "add(operator)");
    // This function stands in no table, so there is no name to print for it.
    const GSObject unbound = m_pInterp->OperatorObject([](GSInterpreter*) { return int32_t(0); });
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(unbound, false)), "???");
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(GSObject(GS_FILE, 0), false)), "?");
    EXPECT_EQ(U16ToUtf8(m_pInterp->ObjectToText(GSObject(GS_DICTEND, 0), false)), ">>");
}

TEST_F(ScriptTest, DictionaryStackListsNamesOfStoredDictionaries)
{
    // Only the dictionary defined as /inner can be named. The other two are not stored under any
    // name and are described by their capacity.
    ASSERT_TRUE(Run("10 dict begin /inner 5 dict def inner begin 7 dict begin"));
    std::vector<std::string> names;
    // The callback takes a plain context pointer, through which the lambda gets at the list
    // without capturing it. Entries come from the bottom of the stack to the top.
    m_pInterp->EnumDictionaryStack(
        [](const char16_t* pName, const GSObject&, void* pContext) {
            static_cast<std::vector<std::string>*>(pContext)->push_back(U16ToUtf8(pName));
        },
        &names);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "systemdict");
    EXPECT_EQ(names[1], "Unknown Dictionary of Size 10");
    EXPECT_EQ(names[2], "inner");
    EXPECT_EQ(names[3], "Unknown Dictionary of Size 7");
}

TEST_F(ScriptTest, ObjectLinesOfArraysAndDictionaries)
{
    ASSERT_TRUE(Run("<< /key 1 >> { 1 2 3 }"));
    const GSObject proc = m_pInterp->OperandAt(0);
    // Marks the second element, which is shown with a caret in front of its line.
    EXPECT_TRUE(m_pInterp->ToggleBreakpointMark(&m_pInterp->GetArray(proc)->m_pElements[1]));
    std::vector<std::string> lines;
    auto collect = [](const char16_t* pLine, void* pContext, GSObject*) {
        static_cast<std::vector<std::string>*>(pContext)->push_back(U16ToUtf8(pLine));
    };
    m_pInterp->EnumObject(collect, proc, &lines);
    // The braces share the first and last lines with the elements, so three elements make three
    // lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"{    1", " ^   2", "     3}"}));
    lines.clear();
    m_pInterp->EnumObject(collect, m_pInterp->OperandAt(1), &lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"  /key                        1"}));
}

TEST_F(ScriptTest, StepOutStopsAtALowerDepth)
{
    ASSERT_TRUE(Run("{ }"));
    // The depth is set relative to the current one, so -1 means to stop once the running procedure
    // has returned to its caller.
    m_pInterp->SetStepDepth(-1);
    EXPECT_EQ(m_pInterp->StepDepth(), m_pInterp->CallDepth() - 1);
    m_pInterp->ResetStepDepth();
    // The value after a reset equals the number of call levels that are kept.
    EXPECT_EQ(m_pInterp->StepDepth(), 100);
    GSObject o;
    int32_t i = 5;
    // Outside any procedure there is no entry; the call fails and sets the position to 0 instead
    // of leaving the 5.
    EXPECT_FALSE(m_pInterp->GetCallStackEntry(0, o, i));
    EXPECT_EQ(i, 0);
}

// ---------------------------------------------------------------------------
// The error box in debug mode, and the modifier keys

#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

// Runs scripts against the windowing layer without a screen. The layer is reset and made headless
// before the base class sets up its interpreter, so that a message box gets a prepared answer.
class ScriptDebugTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        platform::win::ResetForTests();
        platform::win::SetHeadless(true);
        ScriptTest::SetUp();
        CaptureErrors();
    }
    void TearDown() override
    {
        // The prepared answer is global and would otherwise reach later tests.
        platform::win::SetMessageBoxAnswer(0);
        ScriptTest::TearDown();
    }
};

TEST_F(ScriptDebugTest, IgnoreSwitchesDebugModeOff)
{
    platform::win::SetMessageBoxAnswer(IDIGNORE);
    // The counter runs on over all boxes shown, so only the difference from here counts.
    const int iBoxes = platform::win::LastMessageBox().count;
    ASSERT_TRUE(Run("1 debug nosuch nosuch"));
    EXPECT_EQ(platform::win::LastMessageBox().count, iBoxes + 1);   // one box, then no more
    EXPECT_EQ(platform::win::LastMessageBox().caption, "Script Error!");
    EXPECT_EQ(platform::win::LastMessageBox().type, static_cast<UINT>(MB_ABORTRETRYIGNORE));
    EXPECT_FALSE(m_pInterp->DebugMode());
    EXPECT_EQ(m_Errors.size(), 2u);   // both are still logged
}

TEST_F(ScriptDebugTest, RetryCallsTheRetryHookAndAbortStopsEverything)
{
    int iRetries = 0, iAborts = 0;
    // Both hooks capture local counters, so they must not be called after this test has returned.
    m_pInterp->m_RetryHook = [&] { ++iRetries; };
    m_pInterp->m_AbortHook = [&] { ++iAborts; };
    platform::win::SetMessageBoxAnswer(IDRETRY);
    ASSERT_TRUE(Run("1 debug nosuch"));
    EXPECT_EQ(iRetries, 1);
    // Retry keeps debug mode on, so the next error shows a box again.
    EXPECT_TRUE(m_pInterp->DebugMode());

    platform::win::SetMessageBoxAnswer(IDABORT);
    // Abort ends the inner procedure and the text around it, so neither 2 nor 3 is pushed and only
    // the 1 from before remains.
    ASSERT_TRUE(Run("clear 1 { nosuch 2 } exec 3"));
    EXPECT_EQ(iAborts, 1);
    EXPECT_FALSE(m_pInterp->DebugMode());
    EXPECT_TRUE(m_pInterp->StopFlag());
    EXPECT_EQ(Stack(), "1");
    EXPECT_NE(ReadUserFile("GS.LOG").find("-- last error call stack --\r\n"), std::string::npos);
    MSG msg;
    bool bQuit = false;
    // Abort also asks the program to end. The queue is emptied completely, so that the quit
    // message does not reach a later test.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        bQuit = bQuit || msg.message == WM_QUIT;
    EXPECT_TRUE(bQuit);
}

TEST_F(ScriptDebugTest, ModifierKeysReadTheAsynchronousKeyState)
{
    ASSERT_TRUE(Run("iscontrolkeydown isshiftkeydown isaltkeydown"));
    // A key that is not held gives 0, and below one that is held gives -1, the script's true.
    EXPECT_EQ(Stack(), "0 0 0");
    platform::win::InjectKey(VK_CONTROL, true);
    platform::win::InjectKey(VK_MENU, true);
    ASSERT_TRUE(Run("clear iscontrolkeydown isshiftkeydown isaltkeydown"));
    EXPECT_EQ(Stack(), "-1 0 -1");
    // The key state belongs to the platform layer and outlives the test, so both keys are
    // released.
    platform::win::InjectKey(VK_CONTROL, false);
    platform::win::InjectKey(VK_MENU, false);
}

TEST_F(ScriptTest, BreakpointMarksAndSteppingStopInTheHook)
{
    std::vector<std::string> stops;
    // Notes the file of each stop and returns at once, which lets the script run on.
    m_pInterp->m_BreakpointHook = [&](const char16_t* pFile, int32_t, int32_t) { stops.push_back(U16ToUtf8(pFile)); };
    m_pInterp->SetCaretBreakpoint(true);
    m_pInterp->SetCurrentSourceFile(u"x.gs");
    // Without debug mode marks do nothing.
    ASSERT_TRUE(Run("1 ^2 3"));
    EXPECT_TRUE(stops.empty());
    m_pInterp->SetDebugMode(true);
    // The mark on the 2 stops once and does not switch stepping on, so the 3 runs through.
    ASSERT_TRUE(Run("clear 1 ^2 3"));
    EXPECT_EQ(stops, std::vector<std::string>{"x.gs"});
    // A marked name switches stepping on: its operator and every later
    // stoppable object stop, until the outermost procedure ends.
    stops.clear();
    ASSERT_TRUE(Run("clear 1 ^dup 2"));
    // One stop for the operator behind dup and one for the 2. Stepping is off again when the text
    // has ended.
    EXPECT_EQ(stops.size(), 2u);
    EXPECT_FALSE(m_pInterp->StepMode());
    EXPECT_EQ(Stack(), "1 1 2");
    m_pInterp->SetCurrentSourceFile(u"");
}

TEST_F(ScriptTest, NamesResolveAfreshWhenTheDictionariesChange)
{
    CaptureErrors();
    struct Case { const char* text; const char* stack; };
    // Each text reads x before and after a change to the dictionaries, so a stale lookup would
    // show as a wrong number. In the first, x is found in the outer dictionary, then 2 in the
    // inner one, and after the end 1 again. In the fourth, put makes it 3 and undef uncovers the
    // 1.
    const Case cases[] = {
        // A remembered lookup gives way to a dictionary begun above it, and comes back.
        {"10 dict begin /x 1 def x 10 dict begin x /x 2 def x end x end", "1 1 2 1"},
        {"10 dict begin /x 1 def x << /x 2 >> begin x end x end", "1 2 1"},
        {"10 dict begin /x 1 def << /x 2 >> dup begin x exch enddictionary x end", "2 1"},
        // A key put into a dictionary on the stack, or removed from it.
        {"10 dict begin /x 1 def 10 dict dup begin x exch /x 3 put x /x undef x end end", "1 3 1"},
        // A dictionary copied into the current one.
        {"10 dict begin /x 1 def 10 dict begin x << /x 4 >> currentdict copy pop x end end", "1 4"},
        // Freeing the dictionary that held the name.
        {"10 dict begin /x 1 def 10 dict dup begin /x 5 def x exch end kill x end", "5 1"},
    };
    for (const Case& c : cases)
    {
        // Operands of the last case would appear in front of the expected stack.
        m_pInterp->ClearOperands();
        ASSERT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(Stack(), c.stack) << c.text;
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}
