// Hot variables: the named scenario variables a script library creates through
// the script interface and reads from the conditions of its rules.
//
// Every rule that reads a variable subscribes to it (AddDependentRule). A
// variable that changes enters the changed set of the entity registry; the next
// world tick invalidates every subscribed rule, so that only rules whose inputs
// changed are evaluated again. Five kinds:
//   cHotInt       an int32 value; a set with another value marks it changed
//   cHotFloat     a float value, the same
//   cDirtyInt     no value; counts as changed on every tick
//   cTimerInt     a count-down timer whose value is its expiry state
//                 (0 idle or running, 1 expired, 2 expiry passed on)
//   cPeriodicInt  a timer that starts again with its period after each expiry
//
// Libraries are built against this header alone: they call the virtual
// operations (in their slot order) and the inline accessors, so neither may be
// reordered. The library owns its variables; the sets hold plain pointers.
//
// Sets "by identity" are ordered by a creation serial, never by address, so the
// order of every pass is the same on every machine.
//
// Layout: the kinds without a timer are 32 bytes, all of them what the world
// tick and the inline accessors touch (the table pointer, the first rule, the
// flags and the value), and come from the runtime's pool so that they lie
// side by side; a variable's identity, name and further rules are kept apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cByteReader;
class cByteWriter;
class cIERule;
struct sHotTypeRecord;

class cHotType
{
public:
    explicit cHotType(const char* pName);
    cHotType(const cHotType&) = delete;
    cHotType& operator=(const cHotType&) = delete;

    virtual ~cHotType();
    // Subscribes a rule (a rule already subscribed stays once).
    virtual void AddDependentRule(cIERule* pRule);
    virtual void RemoveDependentRule(cIERule* pRule);
    virtual bool IsChanged() { return m_bChanged; }
    // Sets the changed flag and enters the registry's changed set (nothing
    // when the flag is already set).
    virtual void MarkChanged();
    virtual void ClearChanged() { m_bChanged = false; }

    // Variables of up to kPooledBytes bytes lie side by side in the runtime's
    // pool, each inside one cache line; larger kinds come from the heap.
    static constexpr size_t kPooledBytes = 32;
    static void* operator new(size_t uBytes);
    static void operator delete(void* p, size_t uBytes);

    // The world tick's pass: invalidates every dependent rule in identity
    // order, then ClearChanged.
    void NotifyDependents();
    // The world tick's pass over the changed set: NotifyDependents on every
    // value in turn; the values still changed (IsChanged) stay, in their
    // order, the others leave. The kinds whose change is their changed flag
    // alone are passed on without their virtual ClearChanged and IsChanged.
    static void PassOnChanges(std::vector<cHotType*>& changed);
    // The dependents in identity order.
    std::vector<cIERule*> GetDependents() const;
    cIERule* GetFirstDependent() const { return m_pFirstDependent; }
    // Creation serial: the identity the ordered sets sort by.
    uint64_t GetIdentity() const;
    const char* GetName() const;

protected:
    void InvalidateDependents();

    // What the world tick reads of every changed variable comes first: its
    // first dependent (most variables have one reader) and its flags; the
    // value of the kind follows in the same 32 bytes. The rest of the
    // variable (identity, name, further dependents) lies apart.
    cIERule* m_pFirstDependent = nullptr;
    std::unique_ptr<sHotTypeRecord> m_pRecord;
    bool m_bChanged = false;
    // True for the kinds whose ClearChanged and IsChanged are the changed
    // flag's (cHotInt, cHotFloat; a kind that overrides either clears it).
    bool m_bPlainChangeFlag = false;
    // Membership of the registry's changed set (kept by the registry).
    bool m_bInChangedSet = false;
    // More than one rule depends on the variable (the rest are in the record).
    bool m_bMoreDependents = false;

private:
    friend class cEntityRegistry;
};

class cHotInt : public cHotType
{
public:
    explicit cHotInt(const char* pName) : cHotType(pName) { m_bPlainChangeFlag = true; }
    void Set(int32_t iValue)
    {
        if (iValue != m_iValue)
            MarkChanged();
        m_iValue = iValue;
    }
    cHotInt& operator=(int32_t iValue)
    {
        Set(iValue);
        return *this;
    }
    int32_t Get() const { return m_iValue; }

protected:
    int32_t m_iValue = 0;
};

class cHotFloat : public cHotType
{
public:
    explicit cHotFloat(const char* pName) : cHotType(pName) { m_bPlainChangeFlag = true; }
    void Set(float fValue)
    {
        if (fValue != m_fValue)
            MarkChanged();
        m_fValue = fValue;
    }
    cHotFloat& operator=(float fValue)
    {
        Set(fValue);
        return *this;
    }
    float Get() const { return m_fValue; }

private:
    float m_fValue = 0.0f;
};

class cDirtyInt : public cHotType
{
public:
    explicit cDirtyInt(const char* pName) : cHotType(pName) {}
    bool IsChanged() override { return true; }
    int32_t Get() const { return 1; }
};

class cTimerInt : public cHotInt
{
public:
    enum eTimerState : int32_t
    {
        TIMER_IDLE = 0,
        TIMER_EXPIRED = 1,
        TIMER_PASSED_ON = 2,
    };
    // Time left at or below this counts as run out.
    static constexpr float kTimeUpSeconds = 0.001f;

    explicit cTimerInt(const char* pName);
    ~cTimerInt() override;
    // State 0 clears the flag; state 1 stays changed and becomes 2; state 2
    // resets.
    void ClearChanged() override;
    // Runs for fSeconds; 0.001 s or less expires at once.
    virtual void Start(float fSeconds);
    // Time left 0, out of the running timers; the state stays.
    virtual void Stop();
    virtual void Reset();
    virtual void Tick(float fSeconds);
    virtual float GetTimeLeft() { return m_fTimeLeft; }
    // State int32, time left float32.
    virtual void Save(cByteWriter& out);
    // Reads what Save writes without marking the timer changed. A timer with
    // time left above 0 runs again.
    virtual bool Load(cByteReader& in);

    bool IsTimeUp() const { return m_fTimeLeft <= kTimeUpSeconds; }
    void Expire();
    void SetState(int32_t iState);
    int32_t GetState() const { return m_iValue; }

    // The running-timers pass, first step of the world tick.
    static void TickAll(float fSeconds);
    // Timers now in the running timers, in identity order (for tests and
    // the state dump).
    static std::vector<cTimerInt*> GetRunningTimers();

protected:
    void Run();   // enters the running timers
    float m_fTimeLeft = 0.0f;
    std::string m_TimerName;
};

class cPeriodicInt : public cTimerInt
{
public:
    explicit cPeriodicInt(const char* pName) : cTimerInt(pName) {}
    // Starts again with the period.
    void Reset() override;
    // The timer's fields, then the period float32.
    void Save(cByteWriter& out) override;
    bool Load(cByteReader& in) override;

    float m_fPeriod = 0.0f;
};

// The next creation serial of the runtime's objects (variables, rules,
// scripts): the identity their ordered sets sort by.
uint64_t NextRuntimeIdentity();
// Orders runtime objects by their identity.
struct cByIdentity
{
    template <class T>
    bool operator()(const T* a, const T* b) const
    {
        return a->GetIdentity() < b->GetIdentity();
    }
};

// The five kind names CreateHotVariable knows, in the order they are tried;
// an index into it, or -1 for any other name.
int32_t FindHotTypeName(const char* pTypeName);
// A new variable of the kind at that index (null for an index out of range).
cHotType* CreateHotType(int32_t iKind, const char* pName);
