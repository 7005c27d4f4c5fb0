// Animation sets: numbered lists of Granny animation files (the slots) loaded
// from one folder, which the battle's state machines play by slot number.
//
// - A set owns its key, folder and slot file names; the animations belong to
//   the Granny system's animation cache and are shared by every set and
//   instance that names the same file.
// - Setting a slot to a non-empty file name loads folder + name (no separator
//   added) when the file exists, and classifies the text-track events of the
//   animation (attach, detach, start, stop); a missing file or one without an
//   animation leaves the slot's animation null.
// - A choreography bundles the up to three combat sets of one group of rows of
//   the choreography table, which it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cAnimation;
class cGrannySystem;
struct cAnimationEvent;

// The kind of an animation event once a set has loaded its animation. Loading
// writes it into the event's lastFired word (-1 until then); every user of the
// shared animation sees it.
enum eAnimEventKind : int32_t
{
    kAnimEventNone = -1,
    kAnimEventAttach = 0,
    kAnimEventDetach = 1,
    kAnimEventStart = 2,  // "start" and "Let_There_Be_Oil"
    kAnimEventStop = 3,
};

// The kind an event text stands for (compared without case), or
// kAnimEventNone for any other text.
int32_t AnimEventKindOfText(const char* text);
// The kind stored in an event (kAnimEventNone when never classified).
int32_t GetAnimEventKind(const cAnimationEvent& event);
// Classifies every event of the animation whose text names a kind; events of
// other texts keep what they hold. Null does nothing.
void ClassifyAnimationEvents(cAnimation* pAnimation);

// The Granny system every set loads its files through (start-up hands it over
// once the shared animation table is read). Without one, slots keep their file
// names and get no animation.
void SetAnimSetGrannySystem(cGrannySystem* pGrannySystem);
cGrannySystem* GetAnimSetGrannySystem();

class cAnimSet
{
public:
    cAnimSet() = default;
    virtual ~cAnimSet();
    cAnimSet(const cAnimSet&) = delete;
    cAnimSet& operator=(const cAnimSet&) = delete;

    // Releases the key, folder, file names and both slot arrays; true.
    virtual bool Free();

    // n empty slots (no file names, no animations) in place of the old ones.
    void InitSlots(int32_t n);
    // The key text and its name hash (empty text: hash 0).
    void SetKey(const char* text);
    // The prefix joined in front of every slot file name.
    void SetFolder(const char* text);
    // Slot i's file: its name copied, and its animation loaded when the name
    // is not empty and folder + name exists. A slot outside 0 .. n-1 is
    // ignored.
    void SetSlotFile(int32_t slot, const char* text);

    // Slot i's file name ("" for an empty slot), or null outside 0 .. n-1.
    const char* GetSlotFileName(int32_t slot) const;
    // Slot i's animation, or null for an empty slot, a missing file or a slot
    // outside 0 .. n-1.
    cAnimation* GetSlotAnimation(int32_t slot) const;

    int32_t GetSlotCount() const { return m_iSlotCount; }
    const std::string& GetKey() const { return m_Key; }
    int32_t GetKeyHash() const { return m_iKeyHash; }
    const std::string& GetFolder() const { return m_Folder; }

protected:
    std::string m_Key;
    int32_t m_iKeyHash = 0;
    std::string m_Folder;
    int32_t m_iSlotCount = 0;
    std::vector<std::string> m_SlotFiles;
    std::vector<cAnimation*> m_SlotAnimations;  // the cache's, not owned
};

// A row of the generic table: base name, variant number and a yes/no flag,
// keyed "%s#%d#%c".
class cGenericAnimSet final : public cAnimSet
{
public:
    bool Free() override;

    void SetBaseName(const char* text) { m_BaseName = text ? text : ""; m_bHasBaseName = text != nullptr; }
    void SetVariant(int32_t variant) { m_iVariant = variant; }
    void SetFlag(bool flag) { m_bFlag = flag ? 1 : 0; }
    // Builds the key from base name, variant and flag ('Y' or 'N'). Only a set
    // with a base name and the variant 1 or 2 gets one: false otherwise (the
    // key stays as it was).
    bool BuildKey();

    const std::string& GetBaseName() const { return m_BaseName; }
    int32_t GetVariant() const { return m_iVariant; }
    bool GetFlag() const { return m_bFlag != 0; }

private:
    std::string m_BaseName;
    bool m_bHasBaseName = false;
    int32_t m_iVariant = -1;
    uint8_t m_bFlag = 0;
};

// A row of the combat table, or one row of a choreography's group.
class cCombatAnimSet final : public cAnimSet
{
};

// One group of the choreography table: up to three combat sets (rows 0, 1
// and 2 of the group) and the three numbers of columns 42, 44 and 46.
class cChoreography
{
public:
    static constexpr int32_t kSetCount = 3;
    static constexpr int32_t kUnsetValue = 33;

    // Set i (0, 1 or 2), null when the group has fewer rows or i is out of
    // range.
    cCombatAnimSet* GetSet(int32_t i) const;
    // A new empty set of n slots as set i (an earlier one is freed); null for
    // an i outside 0 .. 2.
    cCombatAnimSet* CreateSet(int32_t i, int32_t n);

    // The number column 42, 44 or 46 gave (i 0, 1, 2), 33 until set.
    int32_t GetValue(int32_t i) const;
    void SetValue(int32_t i, int32_t value);

private:
    int32_t m_iValues[kSetCount] = {kUnsetValue, kUnsetValue, kUnsetValue};
    std::unique_ptr<cCombatAnimSet> m_pSets[kSetCount];
};
