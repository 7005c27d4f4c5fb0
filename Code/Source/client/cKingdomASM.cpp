/*
 * Animates the objects of the kingdom map: plain models only update their fire, buildings work out
 * a sound class from their model name, and armies run a small state machine. An army reads its
 * server flags on each update, picks one of six animations and moves its pennant and sword to
 * match. Animations that play once are watched over several updates, and m_uState remembers which
 * of them have finished. Reset adds the animations to the model instance before it plays the first
 * one.
 */
#include "client/cKingdomASM.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "client/cClientObjectAccess.h"
#include "client/cKingdomGraphics.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"

// Slot 0 stays empty because army animation index i is stored in slot i + 1: index 3, planting the
// banner, is slot 4.
const char16_t* const cArmyAnimationTable::kFiles[kSlots] = {
    nullptr,
    u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_Pennant_Ready.gr2",
    u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_Pennant_Carry.gr2",
    u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_Attack.gr2",
    u"Graphics\\Resource Level\\Units\\Banner_Plant.gr2",
    u"Graphics\\Resource Level\\Units\\Banner_UnPlant.gr2",
    u"Graphics\\Resource Level\\Units\\Banner_Victory.gr2",
};

namespace {
// Animations 0 to 2 loop for ever, 3 to 5 play once.
int32_t LoopCountOf(int32_t index) { return index <= 2 ? 0 : 1; }

// The figure's pole count: one pole more for each size class, up to three.
int32_t PoleCountOf(const cServerResourceArmyData& army) { return std::clamp(army.GetSizeClass(), 0, 2); }

// The model's name without its folders and extension.
std::string ModelStem(const cModelInstance* pInstance)
{
    if (!pInstance || !pInstance->m_pModel)
        return {};
    std::string name;
    // Characters outside ASCII become '?', which matches none of the building names.
    for (char16_t c : pInstance->m_pModel->m_Name)
        name += c < 0x80 ? char(c) : '?';
    // The folders go first, so a dot in a folder name cannot be mistaken for the start of the
    // extension.
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// name is prefix followed by one digit from first to last.
bool IsNumbered(const char* pName, const char* pPrefix, char first, char last)
{
    const size_t length = std::strlen(pPrefix);
    // The order of the tests keeps the reads inside the string: the prefix must match before the
    // digit is read, and the digit before the terminator. "Church_3" passes, while "Church_12"
    // fails because a '2' stands where the end should be.
    return std::strncmp(pName, pPrefix, length) == 0 && pName[length] >= first && pName[length] <= last &&
           pName[length + 1] == '\0';
}
}  // namespace

int32_t cArmyAnimationTable::Load(cGrannySystem& granny)
{
    int32_t loaded = 0;
    for (int32_t slot = 1; slot < kSlots; ++slot)
    {
        cAnimation* animation = granny.LoadAnimation(kFiles[slot]);
        // An animation that comes back without Granny data is stored as null and not counted, so
        // users of the table need only a null check.
        m_pSlots[slot] = animation && animation->m_pGrannyAnimation ? animation : nullptr;
        loaded += m_pSlots[slot] != nullptr;
    }
    return loaded;
}

// ---------------------------------------------------------------------------

void cClientModelASM::Update(float /*time*/) { UpdateFire(); }

// ---------------------------------------------------------------------------

uint8_t cClientResourceBuildingASM::ClassifyModelName(const char* pName)
{
    if (!pName)
        return SOUND_NONE;
    if (IsNumbered(pName, "Church_", '1', '5'))
        return SOUND_CHURCH;
    if (IsNumbered(pName, "Cathedral_", '1', '5'))
        return SOUND_CATHEDRAL;
    if (IsNumbered(pName, "Town_Hall_", '1', '5'))
        return SOUND_TOWN_HALL;
    if (IsNumbered(pName, "City_Hall_", '1', '5'))
        return SOUND_CITY_HALL;
    if (IsNumbered(pName, "Farmhouse", '1', '4'))
        return SOUND_FARM;
    if (std::strcmp(pName, "Port") == 0)
        return SOUND_PORT;
    // SOUND_NONE is a flag of its own, not an absence of flags; once stored, it makes Update
    // return at once.
    return SOUND_NONE;
}

const char16_t* cClientResourceBuildingASM::GetAmbientSound(uint8_t soundClass)
{
    // Tests bits instead of comparing values, so other flags set alongside the class do not hide
    // it.
    if (soundClass & SOUND_CHURCH)
        return u"Audio\\Res - MapObjects\\RLFXChurch.wav";
    if (soundClass & SOUND_CATHEDRAL)
        return u"Audio\\Res - MapObjects\\RLFXCathedral.wav";
    if (soundClass & (SOUND_TOWN_HALL | SOUND_CITY_HALL))
        return u"Audio\\Res - MapObjects\\RLFXCity_Town.wav";
    if (soundClass & SOUND_FARM)
        return u"Audio\\Res - MapObjects\\RLFXFarm.wav";
    if (soundClass & SOUND_PORT)
        return u"Audio\\Res - MapObjects\\RLFXShore.wav";
    return nullptr;
}

float cClientResourceBuildingASM::GetLastSoundTime() const
{
    float time;
    // m_uWord holds the raw bits of a float, so they are copied, not converted; Update stores the
    // time the same way.
    std::memcpy(&time, &m_uWord, sizeof time);
    return time;
}

void cClientResourceBuildingASM::Update(float time)
{
    // The interval also holds back the classification, which then happens once and is kept in
    // m_uFlags.
    if ((m_uFlags & SOUND_NONE) || time - GetLastSoundTime() < kSoundInterval)
        return;
    if (!(m_uFlags & SOUND_CLASSIFIED))
        m_uFlags = uint8_t(SOUND_CLASSIFIED | ClassifyModelName(ModelStem(GetInstance()).c_str()));
    // The ambient sound of the class would play here; the kingdom map is silent.
    std::memcpy(&m_uWord, &time, sizeof time);
}

// ---------------------------------------------------------------------------

cClientArmyASM::cClientArmyASM(cClientGameObject* pOwner, const cArmyAnimationTable* pTable)
    : cClientASM(pOwner), m_pTable(pTable)
{
}

cAnimation* cClientArmyASM::GetAnimation(int32_t index) const
{
    // An index out of range, a missing table and an animation that failed to load all give null.
    return m_pTable && index >= 0 && index < kAnimations ? m_pTable->Get(index + 1) : nullptr;
}

cControl* cClientArmyASM::GetControl(int32_t index) const { return FindControl(GetInstance(), GetAnimation(index)); }

cClientResourceArmyGraphic* cClientArmyASM::GetArmyGraphic() const
{
    return dynamic_cast<cClientResourceArmyGraphic*>(GetGraphic());
}

cServerResourceArmyData* cClientArmyASM::GetArmyData() const
{
    cServerResourceObject* object = GetClientServerObject(m_pOwner);
    // The type has to be checked before the static_cast below, and HasData before a reference to
    // the data is taken.
    if (!object || object->GetType() != cServerResourceObject::TYPE_ARMY || !object->HasData())
        return nullptr;
    return &static_cast<cServerResourceArmy*>(object)->GetArmyData();
}

void cClientArmyASM::Reset(int32_t index)
{
    if (cModelInstance* instance = GetInstance())
        for (int32_t i : {1, 0, 2, 3, 4, 5})
            instance->AddAnimation(GetAnimation(i), false, 1.0f, 1, 0.0f, nullptr, nullptr);
    // Forgetting the current index makes Play start the animation even if the same one was playing
    // before the reset.
    m_iCurrent = -1;
    Play(index);
}

void cClientArmyASM::Play(int32_t index)
{
    // Update asks for its animation on every call, so a repeated request must not restart it.
    if (index == m_iCurrent)
        return;
    m_iCurrent = index;
    cModelInstance* instance = GetInstance();
    const cAnimation* animation = GetAnimation(index);
    if (instance && animation)
        instance->StartAnimation(animation->m_iKey, LoopCountOf(index), 0.0f);
    // Animations 0 and 1 show the pennant carried, so it returns to the hand here even if planting
    // or taking up was cut short.
    if (index == 0 || index == 1)
        if (cClientResourceArmyGraphic* graphic = GetArmyGraphic(); graphic && !graphic->IsPennantInHand())
            graphic->TakePennant();
}

void cClientArmyASM::Update(float /*time*/)
{
    const cServerResourceArmyData* army = GetArmyData();
    cClientResourceArmyGraphic* graphic = GetArmyGraphic();
    if (!army || !graphic)
        return;
    const uint32_t flags = army->m_uFlags;
    // The army's sounds would start here; the kingdom map is silent.
    graphic->SetPoleCount(PoleCountOf(*army));

    // The order of the tests sets the priority: garrison or castle first, then combat, then the
    // aftermath, and last the ordinary map state.
    if (flags & (ARMY_GARRISON | ARMY_IN_CASTLE))
        Play(0);
    else if (flags & ARMY_IN_COMBAT)
    {
        if (flags & ARMY_ARRIVING)
            Play(0);
        else if (flags & ARMY_MARCHING)
            Play(1);
        else
        {
            // A new fight clears the marks of the last aftermath, so victory and taking up can
            // play again afterwards.
            m_uState &= ~(STATE_TAKEN_UP | STATE_VICTORY);
            if (m_uState & STATE_PLANTED)
                Play(2);
            else if (m_iCurrent == 3)
            {
                // Planting spans several updates: the first starts animation 3, later ones put the
                // pennant in the ground once kPennantLead seconds or less remain, and the end sets
                // STATE_PLANTED. The next update then changes to the looping animation 2.
                const cControl* plant = GetControl(3);
                if (!graphic->IsPennantPlanted() && GetSecondsLeft(plant) <= kPennantLead)
                    graphic->PlantPennant();
                if (HasFinished(plant))
                {
                    // Catches a pennant that the lead test has not yet planted, so STATE_PLANTED
                    // is never set here with the pennant still unplanted.
                    if (!graphic->IsPennantPlanted())
                        graphic->PlantPennant();
                    m_uState |= STATE_PLANTED;
                    graphic->DrawSword();
                }
            }
            else
                Play(3);
        }
    }
    else if (flags & ARMY_COMBAT_OVER)
    {
        m_uState &= ~STATE_PLANTED;
        bool bCelebrating = false;
        // Only an army left standing celebrates, and only until STATE_VICTORY is set; others go
        // straight to taking up the pennant.
        if ((flags & ARMY_LEFT_STANDING) && !(m_uState & STATE_VICTORY))
        {
            graphic->DropSword(false);
            if (m_iCurrent != 5)
                Play(5);
            else if (HasFinished(GetControl(5)))
                m_uState |= STATE_VICTORY;
            // Evaluated after the state may have changed: in the update where animation 5 ends,
            // this turns false and the block below starts animation 4 without a gap.
            bCelebrating = !(m_uState & STATE_VICTORY);
        }
        if (!bCelebrating)
        {
            graphic->DropSword(false);
            if (m_uState & STATE_TAKEN_UP)
                Play(0);
            else if (m_iCurrent != 4)
                Play(4);
            else
            {
                const cControl* takeUp = GetControl(4);
                // Mirrors the planting: the pennant returns to the hand shortly before animation 4
                // ends, or at its end at the latest, and STATE_TAKEN_UP then lets animation 0
                // loop.
                if (!graphic->IsPennantInHand() && GetSecondsLeft(takeUp) <= kPennantLead)
                    graphic->TakePennant();
                if (HasFinished(takeUp))
                {
                    if (!graphic->IsPennantInHand())
                        graphic->TakePennant();
                    m_uState |= STATE_TAKEN_UP;
                }
            }
        }
    }
    else
    {
        graphic->DropSword(true);
        // Clearing every mark makes the next battle begin with planting again.
        m_uState = 0;
        Play(flags & ARMY_MARCHING ? 1 : 0);
    }
    // Reached from every branch, but not when the army data or graphic is missing, since that
    // returns early.
    UpdateFire();
}
