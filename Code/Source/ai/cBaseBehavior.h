// Behaviors and their managers: the shared base of every AI that thinks in
// behaviors (a computer house on the kingdom map, a computer side in a battle).
//
// A manager keeps named behaviors in lists by their update period: every tick
// (period 0), periodic (period above 0, run when its countdown runs out) and
// never updated (period below 0); besides those the suspended, pending (just
// registered, started at the next step) and retired (deleted at the next step)
// lists. A behavior is in at most one list; it joins a list behind the list's
// first behavior (or as the first when the list is empty), so a list is walked
// first-joined, then the latest to the earliest. Names compare without case
// when a behavior registers.
//
// The priority stack holds up to 8 behaviors, of which the top one is active:
// a ninth push is refused, and a pop of a behavior that is not on the stack
// changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cBaseBehaviorManager;

class cBaseBehavior
{
public:
    // Registers with the manager (a name already taken leaves it unregistered:
    // IsRegistered answers false and the caller deletes it).
    cBaseBehavior(cBaseBehaviorManager* manager, const char* name, float period);
    virtual ~cBaseBehavior() = default;
    cBaseBehavior(const cBaseBehavior&) = delete;
    cBaseBehavior& operator=(const cBaseBehavior&) = delete;

    virtual float GetPriority() const { return 0.0f; }
    virtual bool OnStart() { return true; }
    virtual void Update() {}
    virtual bool OnActivate() { return true; }
    virtual bool OnSuspend() { return true; }
    virtual bool OnDeactivate() { return true; }

    // The stack transitions.
    bool Activate();
    bool Suspend();
    bool Deactivate();

    const std::string& GetName() const { return m_Name; }
    float GetPeriod() const { return m_fPeriod; }
    void SetPeriod(float period) { m_fPeriod = period; }
    bool IsRunning() const { return m_bRunning != 0; }
    bool IsRegistered() const { return m_bRegistered; }
    cBaseBehaviorManager* GetManager() const { return m_pManager; }

protected:
    float m_fPeriod;
    uint8_t m_bRunning = 0;
    cBaseBehaviorManager* m_pManager;
    std::string m_Name;
    // Seconds to the next update; kept in double so that a period of whole
    // ticks runs on its tick (3 s at 1/15 s: every 45th step).
    double m_dCountdown;

private:
    friend class cBaseBehaviorManager;
    int32_t m_iList = -1;  // the manager's list holding the behavior, -1 none
    bool m_bRegistered = false;
};

class cBaseBehaviorManager
{
public:
    static constexpr int32_t kStackSlots = 8;
    enum : int32_t
    {
        LIST_EVERY_TICK = 0,
        LIST_PERIODIC = 1,
        LIST_NEVER = 2,
        LIST_SUSPENDED = 3,
        LIST_PENDING = 4,
        LIST_RETIRED = 5,
        LIST_COUNT = 6,
    };

    cBaseBehaviorManager() = default;
    virtual ~cBaseBehaviorManager();
    cBaseBehaviorManager(const cBaseBehaviorManager&) = delete;
    cBaseBehaviorManager& operator=(const cBaseBehaviorManager&) = delete;

    virtual void Tick(float /*dt*/) {}
    virtual void PostUpdate(float /*dt*/) {}
    // False for a full stack.
    virtual bool PushBehavior(cBaseBehavior* behavior);
    // The first entry from the bottom with exactly this name; false when none.
    virtual bool PopBehaviorByName(const char* name);
    // False when the behavior is not on the stack (nothing changes).
    virtual bool PopBehavior(cBaseBehavior* behavior);

    // False when a behavior of the name (without case) is updated or suspended.
    bool Register(cBaseBehavior* behavior);
    cBaseBehavior* FindByName(const char* name, bool includeSuspended) const;
    // One step: retired behaviors deleted, pending ones started, Tick, the
    // every-tick behaviors, the periodic ones whose countdown ran out, PostUpdate.
    void Update(float dt);

    int32_t GetStackCount() const { return m_iStackCount; }
    cBaseBehavior* GetStackEntry(int32_t i) const { return i >= 0 && i < m_iStackCount ? m_Stack[i] : nullptr; }
    const std::vector<cBaseBehavior*>& GetList(int32_t list) const { return m_Lists[list]; }

private:
    friend class cBaseBehavior;
    void Join(cBaseBehavior* behavior, int32_t list);
    void Leave(cBaseBehavior* behavior);
    static int32_t ListForPeriod(float period)
    {
        return period == 0.0f ? LIST_EVERY_TICK : period > 0.0f ? LIST_PERIODIC : LIST_NEVER;
    }
    void Start(cBaseBehavior* behavior);
    // Activation of a pending or suspended behavior; false for any other.
    bool ActivateBehavior(cBaseBehavior* behavior);
    void RemoveStackEntry(int32_t index);

protected:
    bool m_bOwnsBehaviors = true;

private:
    std::vector<cBaseBehavior*> m_Lists[LIST_COUNT];
    std::vector<cBaseBehavior*> m_Walk;
    cBaseBehavior* m_Stack[kStackSlots] = {};
    int32_t m_iStackCount = 0;
};
