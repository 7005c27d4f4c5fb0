// Entities and the world tick.
//
// An entity is a named owner of one rule engine and of a set of step scripts.
// The registry holds the entities and the changed set of the hot variables; it
// creates the one entity "WORLD", which every library works on. The world tick
// (cEntityRegistry::Tick), run first in every server tick, is the heartbeat of
// scenario scripting:
//   1. nothing unless a game is running and more than one frame was drawn;
//   2. the running timers count down;
//   3. the script interface's Update (timed waits and the rest of its state);
//   4. every changed variable invalidates its rules and leaves the changed set
//      unless it is still changed;
//   5. per entity in name order: its pending rules are evaluated, its active
//      rules fire, its scripts run one step each.
// Changes made by actions and steps reach the rules in the next tick.
//
// Save block: entity count int32; per entity in name order its name (8-bit
// text with NUL), script count int32, per script its reference and its
// position (step index int32, wait counter int32). On load the scripts are
// built again by the loaded library's export of the script's name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cByteReader;
class cByteWriter;
class cHotType;
class cIEScript;
class cInferenceEngine;

class cEntity final
{
public:
    explicit cEntity(const char* pName);
    cEntity(const cEntity&) = delete;
    cEntity& operator=(const cEntity&) = delete;
    // Deletes its scripts (at program end: nothing else is told) and its engine.
    ~cEntity();

    // A new script of that name (names are not checked for uniqueness).
    virtual cIEScript* CreateScript(const char* pName);
    // The first script in identity order with exactly that name; scripts
    // without a name are skipped.
    virtual cIEScript* FindScript(const char* pName);

    cInferenceEngine* GetEngine() const { return m_pEngine; }
    const char* GetName() const { return m_Name.c_str(); }

    // Runs every script once in identity order; a finished script that does
    // not wait is deleted. A script created meanwhile runs in the same pass.
    void RunScripts();
    void DeleteScript(cIEScript* pScript);
    void DeleteAllScripts();
    const std::vector<cIEScript*>& GetScripts() const { return m_Scripts; }

    // False (nothing written) when a script's name is too long to read back.
    bool Save(cByteWriter& out) const;
    // Deletes the scripts, then builds each saved one again through the
    // library's export of its name (when the library registered it) and
    // restores the position of the script that call built, so that two saved
    // scripts of one name each get their own. False for a block that ends
    // early or a count the block cannot hold.
    bool Load(cByteReader& in);

private:
    std::string m_Name;
    cInferenceEngine* m_pEngine;
    std::vector<cIEScript*> m_Scripts;   // by identity, owned
    bool m_bRunning = false;
    std::vector<cIEScript*> m_Deferred;  // deleted while running
};

class cEntityRegistry
{
public:
    cEntityRegistry();
    cEntityRegistry(const cEntityRegistry&) = delete;
    cEntityRegistry& operator=(const cEntityRegistry&) = delete;
    virtual ~cEntityRegistry();

    // One world tick of fSecondsPerTick seconds.
    virtual void Tick(float fSecondsPerTick);

    // Null when there is no entity of that name.
    cEntity* GetEntity(const char* pName) const;
    cEntity* GetWorld() const { return m_pWorld; }
    void AddChangedValue(cHotType* pValue);
    void RemoveChangedValue(cHotType* pValue);
    // The changed set in identity order.
    std::vector<cHotType*> GetChangedValues() const;

    bool Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

private:
    std::map<std::string, std::unique_ptr<cEntity>> m_Entities;
    std::vector<cHotType*> m_Changed;   // in the order the values changed
    cEntity* m_pWorld = nullptr;
};

// The name of the one entity.
constexpr const char* kWorldEntityName = "WORLD";

// The current registry; never null. Set replaces it (null: the game's own).
cEntityRegistry& GetEntityRegistry();
void SetEntityRegistry(cEntityRegistry* p);
