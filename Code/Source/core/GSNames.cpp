// Names, dictionaries, systemdict and procedure binding.
#include "core/GSInterpreter.h"

#include "core/Primes.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <new>
#include <unordered_set>

// A null pointer is treated as empty text.
int32_t GSInterpreter::DetermineKey(const char16_t* pText)
{
    return DetermineKey(std::u16string_view(pText ? pText : u""));
}

// Returns the id of a name, adding the name when it is new. Ids are positions in m_Names, so they
// run from 0 without gaps. The failure value is m_iNameCapacity, one past the largest possible id,
// for which NameText returns null.
int32_t GSInterpreter::DetermineKey(std::u16string_view text)
{
    try
    {
        auto it = m_NameIndex.find(text);
        if (it != m_NameIndex.end())
            return it->second;
        if (static_cast<int32_t>(m_Names.size()) >= m_iNameCapacity)
            return m_iNameCapacity;
        const int32_t iId = static_cast<int32_t>(m_Names.size());
        std::u16string key(text);
        // The node is built from key before key is moved into the index.
        m_Names.push_back(NewNameNode(iId, key));
        m_uNameCount = static_cast<uint32_t>(m_Names.size());
        m_NameIndex.emplace(std::move(key), iId);
        return iId;
    }
    catch (const std::bad_alloc&)
    {
        return m_iNameCapacity;
    }
}

const char16_t* GSInterpreter::NameText(int32_t iId) const
{
    if (iId < 0 || iId >= static_cast<int32_t>(m_Names.size()))
        return nullptr;
    return m_Names[static_cast<size_t>(iId)].m_Text.c_str();
}

// Creates a dictionary with a fixed number of pairs; DefinePair fails once they are used up. A
// hash is added above 20 pairs unless bNoHash is set, and smaller dictionaries are scanned. Each
// failure gives back what was already allocated.
GSObject GSInterpreter::AddDictionary(int32_t iCapacity, bool bNoHash)
{
    // A pair takes 16 bytes, so the limit is 16777216 pairs.
    if (iCapacity < 0 || int64_t(iCapacity) * int64_t(sizeof(GSDictPair)) > (int64_t(256) << 20))
        return GSObject();
    GSDictionary* pDict = static_cast<GSDictionary*>(AllocBlock(sizeof(GSDictionary), 1));
    if (!pDict)
        return GSObject();
    // The record is raw memory. All fields, m_pHash above all, must be set before the first
    // failure path, because FreeBlock reads m_pHash for a block of kind 1.
    pDict->m_pPairs = nullptr;
    pDict->m_iCapacity = iCapacity;
    // Lowest above highest is the empty range; the first name defined sets both ends through min
    // and max.
    pDict->m_iLowestId = m_iNameCapacity;
    pDict->m_iHighestId = -1;
    pDict->m_pHash = nullptr;
    if (iCapacity > 0)
    {
        pDict->m_pPairs = static_cast<GSDictPair*>(AllocBlock(int64_t(iCapacity) * int64_t(sizeof(GSDictPair)), 0));
        if (!pDict->m_pPairs)
        {
            FreeBlock(pDict);
            return GSObject();
        }
        for (int32_t i = 0; i < iCapacity; ++i)
            new (&pDict->m_pPairs[i]) GSDictPair();
    }
    if (iCapacity > 20 && !bNoHash)
    {
        GSDictHash* pHash = new (std::nothrow) GSDictHash;
        const int32_t iBuckets = PrimeAtMost(iCapacity);
        // The trailing parentheses zero the bucket heads, so every chain starts empty.
        GSDictHashNode** ppBuckets = pHash ? new (std::nothrow) GSDictHashNode*[static_cast<size_t>(iBuckets)]() : nullptr;
        // This covers both failed allocations; deleting a null pHash does nothing.
        if (!ppBuckets)
        {
            delete pHash;
            FreeBlock(pDict->m_pPairs);
            FreeBlock(pDict);
            return GSObject();
        }
        pHash->m_ppBuckets = ppBuckets;
        pHash->m_iBucketCount = iBuckets;
        pDict->m_pHash = pHash;
    }
    const uint32_t h = NewHandle(pDict, GS_DICT, 0);
    if (!h)
    {
        FreeHash(pDict);
        FreeBlock(pDict->m_pPairs);
        FreeBlock(pDict);
        return GSObject();
    }
    return GSObject(GS_DICT, h);
}

// Puts a node at the front of its chain without looking for the same id, so the latest insertion
// is found first. Nodes point straight at pairs, so the pair array must not move while the
// dictionary has a hash.
void GSInterpreter::HashInsert(GSDictionary* pDict, int32_t iId, GSDictPair* pPair)
{
    GSDictHash* pHash = pDict->m_pHash;
    if (!pHash || pHash->m_iBucketCount <= 0 || iId < 0)
        return;
    GSDictHashNode* pNode = new (std::nothrow) GSDictHashNode;
    if (!pNode)
        return;
    // The reference lets the new node replace the bucket head directly. Id 45 with 23 buckets goes
    // to bucket 22.
    GSDictHashNode*& head = pHash->m_ppBuckets[iId % pHash->m_iBucketCount];
    pNode->m_iId = iId;
    pNode->m_pPair = pPair;
    pNode->m_pNext = head;
    pNode->m_iId2 = iId;
    head = pNode;
}

// Finds a pair by key, or returns null. Names try the cheapest way first: their own slot in
// systemdict, the place cached in the name node, the id range, then the hash or a scan. Other keys
// are always scanned. Flags in the key type are ignored.
GSDictPair* GSInterpreter::FindPair(const GSObject& dict, uint32_t uKeyType, uint32_t uKeyValue)
{
    GSDictionary* pDict = GetDict(dict);
    if (!pDict)
        return nullptr;
    const uint32_t uCode = uKeyType & GS_TYPEMASK;
    if (uCode == GS_NAME)
    {
        const int32_t c = static_cast<int32_t>(uKeyValue);
        GSNameNode* pNode = (c >= 0 && c < static_cast<int32_t>(m_Names.size())) ? &m_Names[static_cast<size_t>(c)] : nullptr;
        // Fast path: systemdict holds name id i in pair i.
        if (dict.m_uValue == m_uSystemDict && c >= 0 && c < pDict->m_iCapacity &&
            pDict->m_pPairs[c].m_Key.m_uValue == uKeyValue && pDict->m_pPairs[c].m_Key.Code() == GS_NAME)
        {
            if (pNode)
            {
                pNode->m_uCachedDict = dict.m_uValue;
                pNode->m_iCachedIndex = c;
            }
            return &pDict->m_pPairs[c];
        }
        // The cache is only a hint. The pair may have been removed or reused since, so its key is
        // compared before it is returned.
        if (pNode && pNode->m_uCachedDict == dict.m_uValue && pNode->m_iCachedIndex >= 0 &&
            pNode->m_iCachedIndex < pDict->m_iCapacity)
        {
            GSDictPair& pair = pDict->m_pPairs[pNode->m_iCachedIndex];
            if (pair.m_Key.Code() == GS_NAME && pair.m_Key.m_uValue == uKeyValue)
                return &pair;
        }
        // Ids outside the range were never stored, so the search is skipped. RemovePair does not
        // narrow the range, which costs at most a fruitless search.
        if (pDict->m_iHighestId < 0 || c < pDict->m_iLowestId || c > pDict->m_iHighestId)
            return nullptr;
        // With a hash its answer is final, and a miss does not fall back to the scan.
        if (GSDictHash* pHash = pDict->m_pHash)
        {
            for (GSDictHashNode* pHashNode = pHash->m_ppBuckets[c % pHash->m_iBucketCount]; pHashNode; pHashNode = pHashNode->m_pNext)
                if (pHashNode->m_iId == c)
                    return pHashNode->m_pPair;
            return nullptr;
        }
        for (int32_t i = 0; i < pDict->m_iCapacity; ++i)
        {
            GSDictPair& pair = pDict->m_pPairs[i];
            if (pair.m_Key.m_uValue == uKeyValue && pair.m_Key.Code() == GS_NAME)
            {
                if (pNode)
                {
                    pNode->m_uCachedDict = dict.m_uValue;
                    pNode->m_iCachedIndex = i;
                }
                return &pair;
            }
        }
        return nullptr;
    }
    // Values are compared as words, so a string key matches by its handle and not by its text.
    for (int32_t i = 0; i < pDict->m_iCapacity; ++i)
    {
        GSDictPair& pair = pDict->m_pPairs[i];
        // Unused pairs have a null key, so a null key must not match or it would find a free pair.
        if (pair.m_Key.Code() == uCode && pair.m_Key.m_uValue == uKeyValue && uCode != GS_NULL)
            return &pair;
    }
    return nullptr;
}

// The dictionary stack grows downward, so the walk starts at the newest entry and its definition
// hides those further down.
GSDictPair* GSInterpreter::LookupName(const GSObject& name)
{
    for (int32_t i = m_iDictTop; i < m_iDictSize; ++i)
        if (GSDictPair* pPair = FindPair(GSObject(GS_DICT, m_pDictStack[i]), name.m_uType, name.m_uValue))
            return pPair;
    return nullptr;
}

bool GSInterpreter::LookupByText(const char16_t* pText, GSObject& valueOut)
{
    if (!pText)
        return false;
    // Looks in the index directly, since DetermineKey would add an unknown name. valueOut is left
    // alone when nothing is found.
    auto it = m_NameIndex.find(std::u16string_view(pText));
    if (it == m_NameIndex.end())
        return false;
    if (GSDictPair* pPair = LookupName(GSObject(GS_NAME, static_cast<uint32_t>(it->second))))
    {
        valueOut = pPair->m_Value;
        return true;
    }
    return false;
}

// Overwrites the value of an existing key, or else takes the first free pair. Returns false when
// the handle does not resolve or the dictionary is full; it does not grow.
bool GSInterpreter::DefinePair(const GSObject& dict, const GSObject& key, const GSObject& value)
{
    GSDictionary* pDict = GetDict(dict);
    if (!pDict)
        return false;
    if (GSDictPair* pPair = FindPair(dict, key.m_uType, key.m_uValue))
    {
        pPair->m_Value = value;
        return true;
    }
    for (int32_t i = 0; i < pDict->m_iCapacity; ++i)
    {
        GSDictPair& pair = pDict->m_pPairs[i];
        if (pair.m_Key.Code() != GS_NULL)
            continue;
        pair.m_Key = key;
        pair.m_Value = value;
        // Only a new pair gets here. Overwriting a value keeps the pair where it is, so a pointer
        // found earlier still leads to the current value.
        InvalidateLookups();
        if (key.Code() == GS_NAME)
        {
            const int32_t iId = key.AsInt();
            // FindPair rejects ids outside this range, so it has to widen with each new name.
            pDict->m_iLowestId = std::min(pDict->m_iLowestId, iId);
            pDict->m_iHighestId = std::max(pDict->m_iHighestId, iId);
            HashInsert(pDict, iId, &pair);
            if (iId >= 0 && iId < static_cast<int32_t>(m_Names.size()))
            {
                // Primes the cache, so the next FindPair for this name in this dictionary goes
                // straight to pair i.
                m_Names[static_cast<size_t>(iId)].m_uCachedDict = dict.m_uValue;
                m_Names[static_cast<size_t>(iId)].m_iCachedIndex = i;
            }
        }
        return true;
    }
    return false;
}

// Turns a pair back into a free one, which DefinePair can reuse. The pointer must lie inside this
// dictionary's pair array, otherwise nothing is removed.
void GSInterpreter::RemovePair(const GSObject& dict, GSDictPair* pPair)
{
    InvalidateLookups();
    GSDictionary* pDict = GetDict(dict);
    if (!pDict || !pPair || pPair < pDict->m_pPairs || pPair >= pDict->m_pPairs + pDict->m_iCapacity)
        return;
    // The node is unlinked while the key is still there, because the key selects the bucket. A
    // node left behind would lead later lookups to an emptied pair.
    if (pPair->m_Key.Code() == GS_NAME && pDict->m_pHash && pDict->m_pHash->m_iBucketCount > 0 && pPair->m_Key.AsInt() >= 0)
    {
        GSDictHash* pHash = pDict->m_pHash;
        // Walking the links instead of the nodes lets the first node and a later one be unlinked
        // in the same way.
        for (GSDictHashNode** ppLink = &pHash->m_ppBuckets[pPair->m_Key.AsInt() % pHash->m_iBucketCount]; *ppLink;
             ppLink = &(*ppLink)->m_pNext)
        {
            // Compared by pair and not by id, because a chain can hold the same id more than once.
            if ((*ppLink)->m_pPair != pPair)
                continue;
            GSDictHashNode* pNode = *ppLink;
            *ppLink = pNode->m_pNext;
            delete pNode;
            break;
        }
    }
    *pPair = GSDictPair();
}

// Rebuilds the id range and the hash from the pairs as they stand, for use after pairs were
// changed without DefinePair and RemovePair.
void GSInterpreter::ReindexDictionary(const GSObject& dict)
{
    InvalidateLookups();
    GSDictionary* pDict = GetDict(dict);
    if (!pDict)
        return;
    // The old nodes must go first, or the chains would keep entries for pairs that have changed.
    if (pDict->m_pHash)
        ClearHashChains(pDict->m_pHash);
    pDict->m_iLowestId = m_iNameCapacity;
    pDict->m_iHighestId = -1;
    // Inserted from the last pair down, so that a chain meets the lowest pair of an id first, as a scan would.
    for (int32_t i = pDict->m_iCapacity - 1; i >= 0; --i)
    {
        GSDictPair& pair = pDict->m_pPairs[i];
        if (pair.m_Key.Code() != GS_NAME)
            continue;
        const int32_t iId = pair.m_Key.AsInt();
        pDict->m_iLowestId = std::min(pDict->m_iLowestId, iId);
        pDict->m_iHighestId = std::max(pDict->m_iHighestId, iId);
        HashInsert(pDict, iId, &pair);
    }
}

// Takes the topmost occurrence of a dictionary off the dictionary stack and leaves the dictionary
// itself alive. Returns false if it is not found.
bool GSInterpreter::RemoveDictionary(const GSObject& dict, bool bWholeStack)
{
    if (dict.Code() != GS_DICT)
        return false;
    // Without bWholeStack the entries from m_iDictProtected on are out of reach.
    const int32_t iLimit = bWholeStack ? m_iDictSize : m_iDictProtected;
    for (int32_t i = m_iDictTop; i < iLimit; ++i)
    {
        if (m_pDictStack[i] != dict.m_uValue)
            continue;
        // Closes the gap by shifting the newer entries toward the bottom. With the top at 195,
        // removing slot 197 moves 196 to 197 and 195 to 196, and the top becomes 196.
        for (int32_t j = i; j > m_iDictTop; --j)
            m_pDictStack[j] = m_pDictStack[j - 1];
        m_pDictStack[m_iDictTop++] = 0;
        InvalidateLookups();
        return true;
    }
    return false;
}

// Builds systemdict from the built-in operators, the caller's operators and the constants, in that
// order, and pushes it on the dictionary stack. The finished pairs are saved, so a later call with
// the same tables can copy them instead of looking up every name.
void GSInterpreter::InitSystemDict(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants)
{
    InvalidateLookups();
    const size_t nConstants = CountTableRows(pConstants);
    const size_t nBuiltin = CountTableRows(g_GSBuiltinOperators);
    const size_t nGame = CountTableRows(pOperators);
    const size_t nTotal = nBuiltin + nGame + nConstants;

    // Made without a hash, since FindPair reaches a name directly when its id equals its pair
    // index.
    const GSObject sys = AddDictionary(static_cast<int32_t>(nTotal), true);
    GSDictionary* pSys = GetDict(sys);
    // The same tables, their names and operators kept: the pairs they made.
    const bool bKept = pSys && pOperators == m_pTableOperators && pConstants == m_pTableConstants &&
                       m_TablePairs.size() == nTotal && m_Names.size() == m_uTableNames &&
                       m_Operators.size() == m_uTableOperators;
    // Names or operators added since the saved build make the counts differ, and the pairs are
    // built again. DetermineKey then returns the old ids for names it already knows.
    if (bKept)
    {
        std::copy(m_TablePairs.begin(), m_TablePairs.end(), pSys->m_pPairs);
        pSys->m_iLowestId = 0;
        pSys->m_iHighestId = NameCount() - 1;
    }
    else if (pSys)
    {
        size_t k = 0;
        std::u16string wide;   // one buffer for every name
        auto store = [&](const char* pName, const GSObject& value) {
            wide.clear();
            // The cast keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9, not
            // 0xFFE9.
            for (const char* p = pName; *p; ++p)
                wide.push_back(static_cast<unsigned char>(*p));
            // With an empty name table and no repeated names, row k gets id k, which is what the
            // direct access in FindPair relies on.
            const int32_t iId = DetermineKey(wide);
            pSys->m_pPairs[k].m_Key = GSObject(GS_NAME, static_cast<uint32_t>(iId));
            pSys->m_pPairs[k].m_Value = value;
            ++k;
        };
        for (size_t i = 0; i < nBuiltin; ++i)
            store(g_GSBuiltinOperators[i].m_pName, OperatorObject(g_GSBuiltinOperators[i].m_pFunction));
        for (size_t i = 0; i < nGame; ++i)
            store(pOperators[i].m_pName, OperatorObject(pOperators[i].m_pFunction));
        for (size_t i = 0; i < nConstants; ++i)
            store(pConstants[i].m_pName, GSObject::Integer(pConstants[i].m_iValue));
        // The pairs were written without DefinePair, so the range is set by hand to cover every
        // known name.
        pSys->m_iLowestId = 0;
        pSys->m_iHighestId = NameCount() - 1;
        m_pTableOperators = pOperators;
        m_pTableConstants = pConstants;
        m_uTableNames = m_Names.size();
        m_uTableOperators = m_Operators.size();
        m_TablePairs.assign(pSys->m_pPairs, pSys->m_pPairs + k);
    }
    // systemdict passes over the operand stack onto the dictionary stack.
    PushObject(sys);
    const GSObject top = PopObject();
    if (top.Code() != GS_DICT)
    {
        RaiseErrorCode(14);
        return;
    }
    // The stack grows toward index 0, so a top of 0 means it is full.
    if (m_iDictTop == 0)
    {
        RaiseErrorCode(4);
        return;
    }
    m_uSystemDict = top.m_uValue;
    m_pDictStack[--m_iDictTop] = m_uSystemDict;
}

// Enlarges systemdict by uRows pairs, asking the two callbacks for the name and value of each row.
// The pair array is replaced, so pointers to systemdict pairs obtained earlier are no longer valid
// after success.
bool GSInterpreter::AppendTable(size_t uRows, const std::function<const char*(int32_t)>& name,
                                const std::function<GSObject(int32_t)>& value)
{
    // An absent or empty table changes nothing.
    if (uRows == 0)
        return true;
    InvalidateLookups();
    GSDictionary* pSys = GetDict(m_uSystemDict);
    if (!pSys)
        return false;
    // When pairs and names are equal in number, new names land in the pair of their own id: with
    // 300 of each, the first new name gets id 300 and pair 300.
    if (pSys->m_iCapacity < NameCount())
        return false;
    const int64_t iNewCapacity = int64_t(pSys->m_iCapacity) + int64_t(uRows);
    if (iNewCapacity > INT32_MAX / int32_t(sizeof(GSDictPair)))
        return false;
    // The new array is obtained before the old one is touched, so a failure leaves systemdict
    // unchanged.
    GSDictPair* pPairs = static_cast<GSDictPair*>(AllocBlock(iNewCapacity * int64_t(sizeof(GSDictPair)), 0));
    if (!pPairs)
        return false;
    // The memory is raw, so every pair is constructed: the old ones as copies, the added ones
    // empty.
    for (int64_t i = 0; i < iNewCapacity; ++i)
        new (&pPairs[i]) GSDictPair(i < pSys->m_iCapacity ? pSys->m_pPairs[i] : GSDictPair());
    if (pSys->m_pPairs)
        FreeBlock(pSys->m_pPairs);
    const int32_t iOld = pSys->m_iCapacity;
    pSys->m_pPairs = pPairs;
    pSys->m_iCapacity = static_cast<int32_t>(iNewCapacity);
    for (size_t j = 0; j < uRows; ++j)
    {
        GSDictPair& pair = pPairs[iOld + static_cast<int32_t>(j)];
        pair.m_Key = GSObject(GS_NAME, static_cast<uint32_t>(DetermineKey(WidenBytes(name(static_cast<int32_t>(j))))));
        pair.m_Value = value(static_cast<int32_t>(j));
    }
    // FindPair would reject the new ids if the upper end stayed where it was.
    pSys->m_iHighestId = NameCount() - 1;
    return true;
}

bool GSInterpreter::AddOperators(const GSOperatorEntry* pTable)
{
    return AppendTable(
        CountTableRows(pTable), [&](int32_t j) { return pTable[j].m_pName; },
        [&](int32_t j) { return OperatorObject(pTable[j].m_pFunction); });
}

bool GSInterpreter::AddConstants(const GSConstantEntry* pTable)
{
    return AppendTable(
        CountTableRows(pTable), [&](int32_t j) { return pTable[j].m_pName; },
        [&](int32_t j) { return GSObject::Integer(pTable[j].m_iValue); });
}

// Calls visit on each element of an array and of the arrays nested in it. The visitor may replace
// the element, and returns true to allow descending into it.
void GSInterpreter::VisitNestedElements(GSArray* pRoot, const std::function<bool(GSObject&)>& visit)
{
    // Work list instead of recursion: nesting depth is up to the script, and an
    // array that contains itself is visited once.
    std::vector<GSArray*> work{pRoot};
    std::unordered_set<const GSArray*> seen{pRoot};
    while (!work.empty())
    {
        GSArray* pArray = work.back();
        work.pop_back();
        for (int32_t i = 0; i < pArray->m_iCount; ++i)
        {
            GSObject& e = pArray->m_pElements[i];
            // visit runs first, so the type test sees the element as the visitor left it.
            if (!visit(e) || e.Code() != GS_ARRAY)
                continue;
            GSArray* pInner = GetArray(e.m_uValue);
            if (pInner && seen.insert(pInner).second)
                work.push_back(pInner);
        }
    }
}

// Replaces executable names in a procedure, at any depth, by their values in systemdict, so they
// need no lookup when run. The rest of the dictionary stack is not consulted. Returns false if
// proc is not a procedure or no longer resolves.
bool GSInterpreter::Bind(const GSObject& proc)
{
    if (!proc.IsProcedure())
        return false;
    GSArray* pRoot = GetArray(proc.m_uValue);
    if (!pRoot)
        return false;
    const GSObject sys(GS_DICT, m_uSystemDict);
    VisitNestedElements(pRoot, [&](GSObject& e) {
        // Literal names and literal arrays are data, so they are neither replaced nor entered.
        if (e.IsLiteral())
            return false;
        // The whole type word is compared, so a name carrying any flag stays as it is.
        if (e.m_uType == GS_NAME)
        {
            // Names missing from systemdict stay names.
            if (GSDictPair* pPair = FindPair(sys, GS_NAME, e.m_uValue))
                e = pPair->m_Value;
            return false;
        }
        return true;
    });
    return true;
}

// Replaces every element equal to oldObj, including those in literal arrays, which Bind leaves
// out. Equality is by value, so integer 2 also matches real 2.0.
void GSInterpreter::ReplaceInProcedure(const GSObject& array, const GSObject& oldObj, const GSObject& newObj)
{
    if (GSArray* pRoot = GetArray(array))
        VisitNestedElements(pRoot, [&](GSObject& e) {
            if (!GSObject::Equals(e, oldObj))
                return true;
            e = newObj;
            // Not descending keeps the replacement intact: if newObj is an array that contains
            // oldObj, its own elements are not replaced by way of this element.
            return false;
        });
}

// Runs obj and binds the procedures it left on the operand stack. With 3 operands before and 5
// after, OperandAt(0) and OperandAt(1) are examined; if the count did not grow, nothing is bound.
void GSInterpreter::BindResults(const GSObject& obj)
{
    const int32_t iBefore = OperandCount();
    Execute(obj);
    for (int32_t i = 0; i < OperandCount() - iBefore; ++i)
        if (OperandAt(i).IsProcedure())
            Bind(OperandAt(i));
}
