// Step scripts and their timed waits.
//
// A step script is an ordered list of library step functions that run one per
// world tick; a step may make its script wait (seconds, a click, a dialog
// button, a narration, a camera animation) before the next step runs. Rule
// actions create scripts on "WORLD" (cEntity::CreateScript) and append their
// steps (AddStep). The script's name is also the name of the library export
// that builds it again when a saved game is loaded; its entity owns it and
// deletes it once it is finished and not waiting.
//
// Script references in save data: the name as 8-bit text with its NUL, "NULL"
// for no script, a single 0 byte for a script without a name. Names of more
// than kMaxScriptName characters cannot be read back and are refused by the
// writer.
#pragma once

#include <cstdint>
#include <list>
#include <string>

class cByteReader;
class cByteWriter;
class cIEScript;

typedef void (*IEScriptStep)(cIEScript*);

class cIEScript final
{
public:
    explicit cIEScript(const char* pName);
    cIEScript(const cIEScript&) = delete;
    cIEScript& operator=(const cIEScript&) = delete;
    ~cIEScript() = default;

    // Appends a step; a script at its end starts again at its first step.
    virtual void AddStep(IEScriptStep pStep);

    // True when finished; otherwise runs the current step unless the script
    // waits, and moves on.
    bool Run();
    void AddWait() { ++m_iWaitCount; }
    void ReleaseWait()
    {
        if (m_iWaitCount > 0)
            --m_iWaitCount;
    }
    bool IsNotWaiting() const { return m_iWaitCount == 0; }
    // Step index (the step count when finished) int32, wait counter int32.
    void Save(cByteWriter& out) const;
    // Moves to the saved step (at most to the end) and restores the counter.
    bool Load(cByteReader& in);

    const char* GetName() const { return m_pName; }
    int32_t GetWaitCount() const { return m_iWaitCount; }
    int32_t GetStepIndex() const;
    size_t GetStepCount() const { return m_Steps.size(); }
    uint64_t GetIdentity() const { return m_uIdentity; }

    uint64_t m_uIdentity;
    bool m_bDeleted = false;   // deleted while its entity runs its scripts

private:
    const char* m_pName;       // the library's text, not owned
    int32_t m_iWaitCount = 0;
    std::list<IEScriptStep> m_Steps;
    std::list<IEScriptStep>::iterator m_Current;
};

// Longest script name a script reference holds.
constexpr size_t kMaxScriptName = 1023;

// Writes a reference to pScript; false (nothing written) for a name longer
// than kMaxScriptName.
bool WriteScriptRef(cByteWriter& out, const cIEScript* pScript);
// Reads an 8-bit text ended by NUL, LF, or CR and one more byte, or by its
// kMaxScriptName-th character; false when the stream ends first.
bool ReadScriptName(cByteReader& in, std::string& out);
// Reads a reference: "NULL" gives null, any other name the script of that name
// on "WORLD" (null when there is none).
bool ReadScriptRef(cByteReader& in, cIEScript*& pScript);

// The timed waits of the scripts (one list for the program).
class cScriptWaitList
{
public:
    struct sEntry
    {
        float fSecondsLeft;
        cIEScript* pScript;   // null: its script was not found on load
    };

    // Adds a wait to the script and an entry; the new entry count.
    int32_t Add(float fSeconds, cIEScript* pScript);
    // Counts every entry down; an entry at 0 or below releases its script and
    // leaves.
    void Tick(float fSeconds);
    // Drops the entries of a script being deleted.
    void RemoveScript(const cIEScript* pScript);
    void Clear() { m_Entries.clear(); }
    // Count int32; per entry seconds left float32 and the script reference.
    bool Save(cByteWriter& out) const;
    // Replaces the entries; the scripts' wait counters come back with them.
    bool Load(cByteReader& in);

    const std::list<sEntry>& GetEntries() const { return m_Entries; }

private:
    std::list<sEntry> m_Entries;
};

cScriptWaitList& GetScriptWaitList();
