/*
 * Holds animation files by slot number and loads a file's animation as soon as its name is set.
 * Loading goes through one Granny system pointer shared by the sets, so that pointer, the slot
 * count and the folder have to be in place before the first slot file. Text events of a loaded
 * animation are turned into kind numbers stored in the events themselves. A choreography owns up
 * to three such sets, with three numbers beside them.
 */
#include "client/cAnimSet.h"

#include <cstdio>
#include <strings.h>

#include "core/TextUtil.h"
#include "core/cFileLoader.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cModelManager.h"

namespace {

cGrannySystem* s_pAnimSetGrannySystem = nullptr;

struct sEventKindText
{
    const char* text;
    int32_t kind;
};

const sEventKindText kEventKinds[] = {
    {"attach", kAnimEventAttach},
    {"detach", kAnimEventDetach},
    {"start", kAnimEventStart},
    {"Let_There_Be_Oil", kAnimEventStart},
    {"stop", kAnimEventStop},
};

}  // namespace

int32_t AnimEventKindOfText(const char* text)
{
    if (!text)
        return kAnimEventNone;
    for (const sEventKindText& k : kEventKinds)
        if (strcasecmp(text, k.text) == 0)
            return k.kind;
    return kAnimEventNone;
}

int32_t GetAnimEventKind(const cAnimationEvent& event)
{
    return event.lastFired;
}

void ClassifyAnimationEvents(cAnimation* pAnimation)
{
    if (!pAnimation)
        return;
    for (cAnimationEvent& event : pAnimation->m_Events) {
        // An animation shared by several slots comes through here once per slot; the kind depends
        // on the text alone, so a repeat writes the same value.
        const int32_t kind = AnimEventKindOfText(event.text);
        if (kind != kAnimEventNone)
            event.lastFired = kind;
    }
}

void SetAnimSetGrannySystem(cGrannySystem* pGrannySystem)
{
    s_pAnimSetGrannySystem = pGrannySystem;
}

cGrannySystem* GetAnimSetGrannySystem()
{
    return s_pAnimSetGrannySystem;
}

// ----- cAnimSet ------------------------------------------------------------------------

cAnimSet::~cAnimSet()
{
    // Not virtual dispatch: each class frees its own part in its destructor.
    cAnimSet::Free();
}

bool cAnimSet::Free()
{
    m_Key.clear();
    m_Key.shrink_to_fit();
    m_iKeyHash = 0;
    m_Folder.clear();
    m_Folder.shrink_to_fit();
    m_SlotFiles = {};
    m_SlotAnimations = {};
    // With the count at 0 every slot call is refused until InitSlots runs again.
    m_iSlotCount = 0;
    return true;
}

void cAnimSet::InitSlots(int32_t n)
{
    if (n < 0)
        n = 0;
    m_iSlotCount = n;
    m_SlotFiles.assign(size_t(n), std::string());
    m_SlotAnimations.assign(size_t(n), nullptr);
}

void cAnimSet::SetKey(const char* text)
{
    m_Key = text ? text : "";
    // Hashed from the stored copy, so null and "" give the same hash.
    m_iKeyHash = HashNarrowName(m_Key.c_str());
}

// Slots already filled keep the animation loaded with the former folder; only later SetSlotFile
// calls use the new one.
void cAnimSet::SetFolder(const char* text)
{
    m_Folder = text ? text : "";
}

void cAnimSet::SetSlotFile(int32_t slot, const char* text)
{
    if (slot < 0 || slot >= m_iSlotCount)
        return;
    const size_t i = size_t(slot);
    m_SlotFiles[i] = text ? text : "";
    // Cleared before the early returns below, so a slot given an empty or missing file does not
    // keep the animation of its former one.
    m_SlotAnimations[i] = nullptr;
    if (m_SlotFiles[i].empty() || !s_pAnimSetGrannySystem)
        return;
    // Plain joining: folder "A\" and file "b" give "A\b", while folder "A" would give "Ab".
    const std::u16string path = WidenBytes(m_Folder + m_SlotFiles[i]);
    if (!FileExists(path.c_str()))
        return;
    cAnimation* animation = s_pAnimSetGrannySystem->LoadAnimation(path.c_str());
    ClassifyAnimationEvents(animation);
    m_SlotAnimations[i] = animation;
}

const char* cAnimSet::GetSlotFileName(int32_t slot) const
{
    if (slot < 0 || slot >= m_iSlotCount)
        return nullptr;
    return m_SlotFiles[size_t(slot)].c_str();
}

cAnimation* cAnimSet::GetSlotAnimation(int32_t slot) const
{
    if (slot < 0 || slot >= m_iSlotCount)
        return nullptr;
    return m_SlotAnimations[size_t(slot)];
}

// ----- cGenericAnimSet -----------------------------------------------------------------

bool cGenericAnimSet::Free()
{
    m_BaseName.clear();
    m_BaseName.shrink_to_fit();
    m_bHasBaseName = false;
    return cAnimSet::Free();
}

// Base name "Guard", variant 2 and a set flag give "Guard#2#Y"; variant 3, or the initial -1,
// gives no key.
bool cGenericAnimSet::BuildKey()
{
    if (!m_bHasBaseName || (m_iVariant != 1 && m_iVariant != 2))
        return false;
    char variant[16];
    std::snprintf(variant, sizeof variant, "%d", m_iVariant);
    SetKey((m_BaseName + "#" + variant + "#" + (m_bFlag ? 'Y' : 'N')).c_str());
    return true;
}

// ----- cChoreography -------------------------------------------------------------------

cCombatAnimSet* cChoreography::GetSet(int32_t i) const
{
    return i >= 0 && i < kSetCount ? m_pSets[i].get() : nullptr;
}

cCombatAnimSet* cChoreography::CreateSet(int32_t i, int32_t n)
{
    if (i < 0 || i >= kSetCount)
        return nullptr;
    // Destroys the set held here before, so pointers GetSet returned for this index are dead
    // afterwards.
    m_pSets[i] = std::make_unique<cCombatAnimSet>();
    m_pSets[i]->InitSlots(n);
    return m_pSets[i].get();
}

int32_t cChoreography::GetValue(int32_t i) const
{
    return i >= 0 && i < kSetCount ? m_iValues[i] : kUnsetValue;
}

void cChoreography::SetValue(int32_t i, int32_t value)
{
    if (i >= 0 && i < kSetCount)
        m_iValues[i] = value;
}
