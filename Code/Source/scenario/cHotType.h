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
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cByteReader;
class cByteWriter;
class cIERule;

class cHotType
{
public:
    cHotType();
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

    // The world tick's pass: invalidates every dependent rule in identity
    // order, then ClearChanged.
    void NotifyDependents();
    // NotifyDependents, then whether the value is still changed (IsChanged).
    // The kinds whose change is their changed flag alone answer without
    // asking their virtual ClearChanged and IsChanged.
    bool PassOnChange();
    // The dependents in identity order.
    std::vector<cIERule*> GetDependents() const;
    cIERule* GetFirstDependent() const { return m_pFirstDependent; }

    // Creation serial: the identity the ordered sets sort by.
    uint64_t m_uIdentity;
    // Membership of the registry's changed set (kept by the registry).
    bool m_bInChangedSet = false;

protected:
    // True for the kinds whose ClearChanged and IsChanged are the changed
    // flag's (cHotInt, cHotFloat; a kind that overrides either clears it).
    // It sits in the padding after the flag above: no member moves.
    bool m_bPlainChangeFlag = false;
    void InvalidateDependents();

    // The dependents, ordered by rule identity without duplicates: the first
    // in the variable itself (most variables have one reader), the rest after.
    cIERule* m_pFirstDependent = nullptr;
    std::vector<cIERule*> m_MoreDependents;
    bool m_bChanged = false;
};

class cHotInt : public cHotType
{
public:
    explicit cHotInt(const char* pName) : m_Name(pName ? pName : "") { m_bPlainChangeFlag = true; }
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
    const char* GetName() const { return m_Name.c_str(); }

protected:
    int32_t m_iValue = 0;
    std::string m_Name;
};

class cHotFloat : public cHotType
{
public:
    explicit cHotFloat(const char* pName) : m_Name(pName ? pName : "") { m_bPlainChangeFlag = true; }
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
    const char* GetName() const { return m_Name.c_str(); }

private:
    float m_fValue = 0.0f;
    std::string m_Name;
};

class cDirtyInt : public cHotType
{
public:
    explicit cDirtyInt(const char* pName) : m_Name(pName ? pName : "") {}
    bool IsChanged() override { return true; }
    int32_t Get() const { return 1; }
    const char* GetName() const { return m_Name.c_str(); }

private:
    std::string m_Name;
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
        return a->m_uIdentity < b->m_uIdentity;
    }
};

// The five kind names CreateHotVariable knows, in the order they are tried;
// an index into it, or -1 for any other name.
int32_t FindHotTypeName(const char* pTypeName);
// A new variable of the kind at that index (null for an index out of range).
cHotType* CreateHotType(int32_t iKind, const char* pName);
