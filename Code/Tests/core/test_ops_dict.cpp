// Dictionary operators of the script language.
#include "ScriptCases.h"

using DictOpsTest = ScriptCaseTest;

TEST_F(DictOpsTest, DefStoresIntoTheCurrentDictionaryOnly)
{
    // The cases leave their dictionaries begun, so each relies on starting with a fresh dictionary
    // stack. With nothing begun def refuses to write, although currentdict then gives the system
    // dictionary. Redefining a key needs no new slot: in the dictionary of capacity 1, /b is
    // refused but /a can still become 3.
    Check({
        {"/x 1 def", "", {"def : Dictionary Stack Underflow"}},
        {"10 dict begin /x 1 def x", "1", {}},
        {"10 dict begin /x 1 def /x 2 def x", "2", {}},
        // { x } aload pop leaves the executable name x.
        {"10 dict begin { x } aload pop 5 def", "", {"def : Invalid Operand Type"}},
        {"10 dict begin 7 5 def", "", {"def : Invalid Operand Type"}},
        {"1 dict begin /a 1 def /b 2 def /a 3 def a", "3", {"def : Dictionary Full"}},
        {"0 dict begin /a 1 def", "", {"def : Dictionary Full"}},
        {"10 dict dup begin kill /a 1 def", "", {"def : Invalid Operand"}},
    });
}

TEST_F(DictOpsTest, DictMakesAFixedCapacity)
{
    // length gives the capacity, not the number of entries: an empty dictionary made with 30
    // answers 30. A negative capacity becomes 0. A missing operand reports two errors, first the
    // underflow and then the type check on what the failed pop returned.
    Check({
        {"0 dict length -3 dict length 30 dict length", "0 0 30", {}},
        {"1.5 dict", "", {"dict : Invalid Operand Type"}},
        {"1 tofixed dict", "", {"dict : Invalid Operand Type"}},
        {"2147483647 dict", "", {"dict : Insufficient Memory"}},
        {"dict", "", {"dict : Operand Stack Underflow", "dict : Invalid Operand Type"}},
        {"currentdict systemdict", "<< ... >> << ... >>", {}},
    });
    ASSERT_TRUE(Run("clear currentdict systemdict 5 dict begin currentdict"));
    // After clear, index 2 is the currentdict taken while nothing was begun, so it equals the
    // system dictionary. Index 0 was taken after begin.
    EXPECT_EQ(m_pInterp->OperandAt(2), m_pInterp->SystemDict());
    EXPECT_EQ(m_pInterp->OperandAt(1), m_pInterp->SystemDict());
    EXPECT_EQ(m_pInterp->OperandAt(0), m_pInterp->CurrentDict());
    EXPECT_EQ(m_pInterp->OperandAt(0).m_uType, uint32_t(GS_DICT));
}

TEST_F(DictOpsTest, LookupsSearchTheStackOrOneDictionary)
{
    // load and knownanywhere? go through the dictionary stack from the top, so the inner /v wins
    // with 2. known looks only into the dictionary it is given, which is why the same /v gives -1
    // and then 0. True is -1.
    Check({
        {"10 dict begin /v 1 def 10 dict begin /v 2 def /v load", "2", {}},
        {"/add load", "add", {}},
        {"/nosuch load", "", {"load : Name Not Found : /nosuch"}},
        {"10 dict dup /k 1 put dup /k known exch /j known", "-1 0", {}},
        {"5 /k known", "", {"known : Invalid Operand Type"}},
        {"/add knownanywhere? /nosuch knownanywhere?", "-1 0", {}},
        {"10 dict begin /v 1 def 10 dict begin /v knownanywhere? currentdict /v known", "-1 0", {}},
    });
}

TEST_F(DictOpsTest, IncrementAndDecrementChangeIntegersInPlace)
{
    // The value is changed in its slot and wraps at the 32-bit limit, 2147483647 to -2147483648. A
    // real or fixed8 value is refused and stays as it was. Only the current dictionary is
    // searched, so /below, defined one level down, is not found.
    Check({
        {"10 dict begin /n 5 def /n increment n /n decrement /n decrement n", "6 4", {}},
        {"10 dict begin /m 2147483647 def /m increment m", "-2147483648", {}},
        {"10 dict begin /r 1.5 def /r increment r", "1.5", {"increment : Invalid Operand Type"}},
        {"10 dict begin /f 1 tofixed def /f decrement f", "1", {"decrement : Invalid Operand Type"}},
        {"10 dict begin /below 1 def 10 dict begin /below increment", "", {"increment : Name Not Found : /below"}},
    });
}

TEST_F(DictOpsTest, UndefFreesTheSlotAndForgetsTheName)
{
    // Unlike def, undef works with nothing begun. In the last case the capacity is 1, so /b fits
    // only because undef gave the slot of /a back.
    Check({
        {"10 dict begin /u 1 def /u undef /u knownanywhere?", "0", {}},
        {"10 dict begin /u undef", "", {"undef : Name Not Found : /u"}},
        // Nothing begun: the entry leaves the system dictionary, also the one in its first pair.
        {"/add undef /add knownanywhere? /pop undef /pop knownanywhere?", "0 0", {}},
        // Hashed dictionaries (more than 20 slots): the freed slot is reused by
        // another name, and the removed name must not find it through its chain.
        {"30 dict begin /a 1 def /b 2 def /a undef /c 3 def /a knownanywhere? c b", "0 3 2", {}},
        {"30 dict begin /a 1 def /a undef /a 2 def a", "2", {}},
        {"1 dict begin /a 1 def /a undef /b 2 def b", "2", {}},
    });
}

TEST_F(DictOpsTest, BeginAndEndKeepTheProtectedLevel)
{
    // The system dictionary takes one level, so 199 begins fill the stack to 200 and the next one
    // fails.
    Check({
        {"end", "", {"end : Dictionary Stack Underflow"}},
        {"5 begin", "", {"begin : Invalid Operand Type"}},
        {"5 dict dup kill begin", "", {"begin : Invalid Operand"}},
        {"199 { 1 dict begin } repeat 1 dict begin", "", {"begin : Dictionary Stack Overflow"}},
    });

    // The overflow case leaves a full dictionary stack behind, which would spoil the counts below.
    Reset();
    ASSERT_TRUE(Run("5 dict begin protectdictstack 5 dict begin end"));
    EXPECT_TRUE(m_Errors.empty());
    // The system dictionary and the protected one remain. The second begin lies above the
    // protected level, so its end is allowed, while the next end is refused and leaves the count
    // at 2.
    EXPECT_EQ(m_pInterp->DictStackCount(), 2);
    ASSERT_TRUE(Run("end"));
    EXPECT_EQ(m_Errors, std::vector<std::string>{"end : dictionary stack protection error"});
    EXPECT_EQ(m_pInterp->DictStackCount(), 2);
    m_Errors.clear();
    ASSERT_TRUE(Run("unprotectdictstack end"));
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_pInterp->DictStackCount(), 1);
}

TEST_F(DictOpsTest, EnddictionaryTakesADictionaryOutOfTheMiddle)
{
    ASSERT_TRUE(Run("10 dict begin /A 1 dict def /B 1 dict def /C 1 dict def /D 1 dict def A begin B begin C begin"));
    const GSObject b = Value(u"B"), c = Value(u"C");
    ASSERT_TRUE(Run("A enddictionary"));
    EXPECT_TRUE(m_Errors.empty());
    // The system dictionary, the outer one, A, B and C made five levels, and taking A out leaves
    // four. Index 0 is the top, so C and B keep their order.
    ASSERT_EQ(m_pInterp->DictStackCount(), 4);
    EXPECT_EQ(m_pInterp->DictAt(0), c.m_uValue);
    EXPECT_EQ(m_pInterp->DictAt(1), b.m_uValue);

    // D was never begun, A is already out, the system dictionary cannot be taken out, 5 is no
    // dictionary, and C lies in the protected part. The protecting text stands last because its
    // protection stays in force for whatever runs afterwards.
    const char* failing[] = {"D enddictionary", "A enddictionary", "systemdict enddictionary", "5 enddictionary",
                             "protectdictstack C enddictionary"};
    for (const char* text : failing)
    {
        m_Errors.clear();
        ASSERT_TRUE(Run(text));
        EXPECT_EQ(m_Errors, std::vector<std::string>{"enddictionary : enddictionary failed"}) << text;
        EXPECT_EQ(m_pInterp->DictStackCount(), 4) << text;
    }
}
