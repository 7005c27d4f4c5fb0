// Battle unit graphics: how soldiers, knights, engines and crew figures are
// placed between server ticks (climbing ladders, falling from walls, sinking
// into the ground once dead), drawn with their weapons, shadow and rings, and
// equipped with their weapons, shield, projectiles and pole item.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cServerBattleUnitDataTuning.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientASM.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectAccess.h"
#include "client/cClientRandom.h"
#include "core/TextUtil.h"
#include "maps/cBaseMap.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cModelManager.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerResourceObject.h"
#include "shell/BaseConfig.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"

namespace {
// Facings are counted in whole turns, so this is one turn in radians. Move applies it with a minus
// sign: a facing of 0.25 is set on the model as about -1.571.
constexpr float kUnitFacingScale = 6.2831853f;
constexpr int32_t kKeepKind = cServerBattleCastleComponent::kKeep;
constexpr int32_t kLadderKind = cServerBattleCastleComponent::kLadder;
// Below this depth under the ground a dead unit is no longer drawn.
constexpr float kVanishDepth = 10.0f;
// Multiplies the square of the seconds since death. The result is taken off the current height at
// each Move call, not off the height at death, so the falls add up.
constexpr float kFallRate = 4.5f;
// Taken off the height once per Move call, not per second: a soldier starting at ground level
// needs about 1500 calls to pass kVanishDepth.
constexpr float kSoldierSinkStep = 1.0f / 150.0f;
// Ten times the soldiers' step: about 150 Move calls from ground level to kVanishDepth.
constexpr float kOtherSinkStep = 1.0f / 15.0f;
// Death cause of a unit that left the field.
constexpr int32_t kLeftTheField = 4;

constexpr const char16_t* kShadowModel = u"Graphics/Battle Level/ENVIRONMENT/Special Effects/Shadow01.gr2";
constexpr const char16_t* kSelectedModel =
    u"Graphics/Battle Level/ENVIRONMENT/Special Effects/Selection Indicator_Green.gr2";
constexpr const char16_t* kHighlightedModel =
    u"Graphics/Battle Level/ENVIRONMENT/Special Effects/Selection Indicator_Yellow.gr2";

constexpr const char* kRightHand = "Bip01 R Hand";
constexpr const char* kLeftHand = "Bip01 L Hand";
constexpr const char* kProjectileBone = "projectile";
cServerBattleUnit* UnitOf(const cClientGameObject* pOwner)
{
    // A null owner or one without a battle object gives null, so callers need to test nothing but
    // the result.
    return pOwner && pOwner->m_pServerBattleObject ? pOwner->m_pServerBattleObject->AsUnit() : nullptr;
}

const cServerBattleCastleComponent* ComponentOf(const cServerBattleContainer* pContainer)
{
    // Accepts null, which Draw relies on when it passes the container link of a unit that stands
    // in none.
    const cServerBattleGameObject* owner = pContainer ? pContainer->GetOwner() : nullptr;
    return owner ? owner->AsCastleComponent() : nullptr;
}

// The castle component type named by the container owner's client object.
const cCastleComponentType* ContainerType(const void* pContainer)
{
    // The parameter is untyped and the cast checks nothing, so the caller must pass a
    // cServerBattleContainer. A gap at any step of the chain (container, owner, client object,
    // name, database) gives null, which Move reads as "not a castle component".
    const auto* container = static_cast<const cServerBattleContainer*>(pContainer);
    const cServerBattleGameObject* owner = container ? container->GetOwner() : nullptr;
    const cClientGameObject* client = owner ? owner->m_pClientObject : nullptr;
    const char* name = client ? client->GetName() : nullptr;
    return name && gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(name) : nullptr;
}

// The object's place on the ground of the combat map (its own x and y at
// height 0 without a map).
void GroundPosition(const cServerBattleGameObject& object, float out[3])
{
    if (const cBaseMap* map = gGame.GetCombatMap())
        return map->GetObjectGroundPosition(object.m_Position, out);
    out[0] = object.m_Position[0], out[1] = object.m_Position[1], out[2] = 0.0f;
}

float GroundElevation(float x, float y)
{
    const cBaseMap* map = gGame.GetCombatMap();
    return map ? map->GetElevationAtPoint(x, y) : 0.0f;
}

// The slow game speed (a multiplayer game always runs at the normal one).
bool IsSlowGameSpeed() { return gGameInfo.GetGameSpeed() == 0; }

// A turn of the difference wrapped to the nearer way round.
float ShortestTurn(float from, float to)
{
    // fmod keeps the sign of the difference, so both directions need a correction. From 0.9 to 0.1
    // gives -0.8, which becomes a turn of 0.2 forward; from 0.1 to 0.9 gives 0.8, which becomes
    // -0.2.
    float d = std::fmod(to - from, 1.0f);
    if (d > 0.5f)
        d -= 1.0f;
    else if (d < -0.5f)
        d += 1.0f;
    return d;
}

const cModelDatabaseEntry* ModelRecord(const std::u16string& file)
{
    if (!g_pGrannySystem || !g_pGrannySystem->GetModelDatabase())
        return nullptr;
    const std::string path = U16ToUtf8(file);
    // Records are looked up by bare file name, so the folder is cut off at the last slash of
    // either kind; a name without a folder is used whole.
    const size_t cut = path.find_last_of("\\/");
    return g_pGrannySystem->GetModelDatabase()->Find(path.c_str() + (cut == std::string::npos ? 0 : cut + 1));
}

std::string RecordBone(const cModelDatabaseEntry* pRecord)
{
    // No record and a record without a bone both give an empty string, and the callers choose
    // their own default hand for it.
    return pRecord && pRecord->attachBone ? *pRecord->attachBone : std::string();
}

// A file of the soldiers' mesh folder unless the name carries its own folder.
std::u16string SoldierFile(const std::u16string& name)
{
    if (name.find_first_of(u"\\/") != std::u16string::npos)
        return name;
    return std::u16string(cClientAnimatedModel::kSoldierMeshFolder) + name;
}

std::string UpperCased(std::string text)
{
    // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
    // char first.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool HasMeleeTarget(const cServerBattleUnitData* pData) { return pData && pData->GetMeleeTarget(); }
}  // namespace

// ---------------------------------------------------------------------------
// Placing and drawing

void cClientAnimatedModel::Move()
{
    // m_bHidden is set further down when a dead unit has sunk far enough, and from then on both
    // Move and Draw stop at their first test.
    if (m_bHidden || !m_pInstance || !m_pOwner || !m_pOwner->m_pServerBattleObject)
        return;
    cServerBattleGameObject& object = *m_pOwner->m_pServerBattleObject;
    cServerBattleUnit* unit = object.AsUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    cServerBattleGameObjectData* objectData = object.GetData();

    // The container: a ladder is climbed, a keep hides the unit at its
    // place, a castle component raises it; other containers are forgotten.
    bool climbing = false;
    const cServerBattleContainer* container = unit ? unit->m_pContainerLink : nullptr;
    if (container)
    {
        const cServerBattleCastleComponent* component = ComponentOf(container);
        const int32_t kind = component ? component->m_iComponentKind : -1;
        if (kind == kKeepKind)
        {
            // In a keep the model goes straight to the ground position. The return leaves facing,
            // the tick positions and m_pLastContainer as they were.
            float ground[3];
            GroundPosition(object, ground);
            m_pInstance->SetPosition(ground[0], ground[1], ground[2]);
            return;
        }
        climbing = kind == kLadderKind;
        if (climbing || ContainerType(container))
            m_pLastContainer = container;
        else
        {
            // A container that is neither a ladder nor a known castle component leaves the model
            // at the place it last had.
            m_pLastContainer = nullptr;
            return;
        }
    }
    else if (!objectData || !objectData->IsDead())
        m_pLastContainer = nullptr;
    // Only a unit that is not dead has m_pLastContainer cleared when it stands in no container, so
    // one that dies on a wall or ladder keeps the pointer and the death branch can tell a fall
    // from sinking. The same pointer keeps a unit in a castle component being placed although its
    // owner is hidden.
    if (!m_pLastContainer && !climbing && m_pOwner->IsHidden())
        return;

    const cClientASM* machine = m_pOwner->m_pASM;
    const float deathTime = machine ? machine->m_fDeathTime : 0.0f;
    // Exactly 0 stands for "not dead", and it is also the value used when the owner has no state
    // machine.
    if (deathTime == 0.0f)
    {
        float target[3];
        GroundPosition(object, target);
        const float rotation = objectData ? objectData->GetFacing().ToFloat() : 0.0f;
        const int32_t tick = int32_t(gGame.m_Clock.m_iTickCount);
        const bool slow = IsSlowGameSpeed();
        if (!slow)
        {
            // At normal speed no blending is done, but both ends are kept on the current place so
            // that a change to slow speed starts from here and does not slide in from an old
            // position.
            for (int32_t i = 0; i < 3; ++i)
                m_PreviousPosition[i] = m_TargetPosition[i] = target[i];
            m_fPreviousRotation = m_fTargetRotation = rotation;
            m_iTargetTick = tick;
        }
        else if (tick != m_iTargetTick)
        {
            // Runs once per new tick: the old target becomes the start of the blend. Without the
            // tick test a second call within the same tick would make both ends equal and the
            // movement would jump.
            for (int32_t i = 0; i < 3; ++i)
            {
                m_PreviousPosition[i] = m_TargetPosition[i];
                m_TargetPosition[i] = target[i];
            }
            m_fPreviousRotation = m_fTargetRotation;
            m_fTargetRotation = rotation;
            m_iTargetTick = tick;
        }
        float position[3] = {target[0], target[1], target[2]};
        float facing = rotation;
        // The stored container is used here, and its component type supplies the height of the
        // walkway above the ground.
        if (const cCastleComponentType* type = m_pLastContainer ? ContainerType(m_pLastContainer) : nullptr)
            position[2] += float(type->m_iHeightOffset);
        if (climbing)
        {
            // Cannot be null: climbing is set above only when ComponentOf found a ladder for this
            // same container.
            const cServerBattleCastleComponent* ladder = ComponentOf(container);
            const int32_t height = ladder->m_iHeight;
            // s is the climbed share of the ladder. At a height of 15 and half of the climbing
            // ticks it is 0.5, which lifts the unit by 7.5.
            const float s = data ? float(data->m_iLadderProgress) / float(LadderClimbTicks(height)) : 0.0f;
            position[2] += float(height) * s;
            if (container->GetFirstOccupant())
            {
                // The ladder leans, so the unit also moves forward along its facing by the same
                // share of the ladder's depth. This is done only while the container has a first
                // occupant.
                cVector2f forward(LadderDepth(height), 0.0f);
                forward.Rotate(objectData ? objectData->GetFacing() : cFixed());
                position[0] += forward.x * s;
                position[1] += forward.y * s;
            }
        }
        else if (slow && !m_pLastContainer)
        {
            const double perTick = gGame.m_Clock.m_dSecondsPerTick;
            // The share of the current tick that has passed. With 0.05 of 0.2 seconds gone f is
            // 0.25, so a move from x 10 to x 14 is shown at 11. A tick length of 0 shows the
            // target itself.
            const float f = perTick > 0.0 ? float(gGame.m_Clock.m_dAccumulator / perTick) : 1.0f;
            position[0] = m_PreviousPosition[0] + (m_TargetPosition[0] - m_PreviousPosition[0]) * f;
            position[1] = m_PreviousPosition[1] + (m_TargetPosition[1] - m_PreviousPosition[1]) * f;
            // The height is read from the map at the blended point and not blended itself, so the
            // feet stay on uneven ground between two ticks.
            position[2] = GroundElevation(position[0], position[1]);
            // Blending the shorter turn keeps a unit going from 0.9 to 0.1 from spinning the long
            // way round.
            facing = m_fPreviousRotation + ShortestTurn(m_fPreviousRotation, m_fTargetRotation) * f;
        }
        m_pInstance->SetFacing(facing * -kUnitFacingScale);
        m_pInstance->SetPosition(position[0], position[1], position[2]);
        return;
    }

    // Dead: down into the ground, faster the longer a fall from a wall or a
    // ladder lasts, and gone once deep enough.
    float position[3];
    // The model's own last position is read back, not the battle object's, because the sinking is
    // stored nowhere else: each call continues from where the previous one left it.
    m_pInstance->CopyPosition(position);
    const float ground = GroundElevation(position[0], position[1]);
    // With the ground at 5 the unit vanishes once its height is below -5. A unit that left the
    // field vanishes at once, without sinking.
    if (ground - kVanishDepth > position[2] || (objectData && objectData->m_iDeathCause == kLeftTheField))
    {
        m_bHidden = 1;
        return;
    }
    float drop;
    if (m_pLastContainer)
    {
        // Half a second after death this call lowers the body by 1.125, after one second by 4.5,
        // each time from the height already reached.
        const float t = gGame.m_Clock.m_fRenderTime - deathTime;
        drop = t * t * kFallRate;
    }
    else
        drop = object.m_iUnitClass < cServerBattleGameObject::kFirstSiegeClass ? kSoldierSinkStep : kOtherSinkStep;
    m_pInstance->SetPosition(position[0], position[1], position[2] - drop);
}

void cClientAnimatedModel::Draw()
{
    if (!IsDrawnAtDetailLevel() || m_bHidden || !m_pInstance)
        return;
    const cServerBattleGameObject* object = m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
    const cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    const cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    const cServerBattleContainer* container = unit ? unit->m_pContainerLink : nullptr;
    const cServerBattleCastleComponent* holder = ComponentOf(container);
    const bool inKeep = holder && holder->m_iComponentKind == kKeepKind;

    // Kingdom-map figures and soldiers in group 4, engines and other battle
    // objects in 7; nobody but a crew is seen inside a keep.
    const bool figure = !object || object->m_iUnitClass < cServerBattleGameObject::kFirstSiegeClass || m_bCrew;
    // A blended texture decides the group before the kind of object does, so even a figure with
    // such a texture leaves the figures' group.
    const int32_t bodyGroup =
        ModelHasBlendedTexture(m_pInstance) ? GROUP_BLENDED : figure ? GROUP_FIGURES : GROUP_MODELS;
    if (!inKeep || m_bCrew)
        QueueMergedInstance(m_pInstance, bodyGroup);

    float position[3];
    m_pInstance->CopyPosition(position);
    if (!inKeep)
    {
        // The pole item replaces the hand weapon only for a mounted unit that has moved and is
        // running. Otherwise the sword, if there is one, takes the place of the main weapon while
        // the unit has a melee target.
        const bool lanceUp = unit && unit->GetUnitType() && unit->GetUnitType()->m_Stats.m_bMounted && data &&
                             data->HasMoved() && data->IsRunning();
        if (lanceUp)
            QueueMergedInstance(m_pPoleItem, GROUP_POLE);
        else
            QueueMergedInstance(m_pSword && HasMeleeTarget(data) ? m_pSword : m_pWeapon, GROUP_ITEMS);
    }
    // Needs unit data, so kingdom-map figures get no shadow here, and a unit in a container gets
    // none either.
    if (m_pShadow && !GetBaseConfig().m_bNoShadows && data && !data->IsDead() && !container)
    {
        m_pShadow->SetPosition(position[0], position[1], position[2]);
        QueueMergedInstance(m_pShadow, GROUP_SHADOW);
    }
    if (!inKeep)
    {
        // AddSwordAndShield fills the sword and the second weapon together, so with a sword the
        // shield appears only in melee. Without one, the second weapon is shown all the time.
        if (!m_pSword || HasMeleeTarget(data))
            QueueMergedInstance(m_pSecondWeapon, GROUP_FIGURES);
        RunEmitter(object ? object->m_iBurnLevel : 0);
    }
    if (m_bSelectedMark && m_pSelectedIndicator)
    {
        m_pSelectedIndicator->SetPosition(position[0], position[1], position[2]);
        QueueMergedInstance(m_pSelectedIndicator, GROUP_RINGS);
    }
    if (m_bHighlightedMark && m_pHighlightedIndicator)
    {
        m_pHighlightedIndicator->SetPosition(position[0], position[1], position[2]);
        QueueMergedInstance(m_pHighlightedIndicator, GROUP_RINGS);
    }
    // The marks last for one drawn frame and must be set again before the next Draw. An early
    // return above leaves them standing.
    m_bSelectedMark = m_bHighlightedMark = 0;
}

void cClientAnimatedModel::CreateDecorations()
{
    // Battle units pass directly; of the kingdom-map objects only armies and ships get a shadow
    // and rings.
    if (!UnitOf(m_pOwner))
    {
        const cServerResourceObject* object = GetClientServerObject(m_pOwner);
        const int32_t type = object ? object->GetType() : -1;
        if (type != cServerResourceObject::TYPE_ARMY && type != cServerResourceObject::TYPE_SHIP)
            return;
    }
    // The old three are released first, so the method can be called again on the same model.
    ReleaseInstance(&m_pShadow);
    ReleaseInstance(&m_pSelectedIndicator);
    ReleaseInstance(&m_pHighlightedIndicator);
    m_pShadow = NewInstance(kShadowModel);
    m_pSelectedIndicator = NewInstance(kSelectedModel);
    m_pHighlightedIndicator = NewInstance(kHighlightedModel);
}

// ---------------------------------------------------------------------------
// Equipment

cModelInstance* cClientAnimatedModel::EquipItem(cModelInstance** ppSlot, const char16_t* pFileName, const char* pBone)
{
    if (!ppSlot)
        return nullptr;
    // The old item goes before the new one is loaded, so after a failed load the slot holds null
    // and not the former item. A null bone leaves the item unattached.
    ReleaseInstance(ppSlot);
    *ppSlot = NewInstance(pFileName);
    if (*ppSlot && pBone)
        AttachInstance(*ppSlot, pBone);
    return *ppSlot;
}

void cClientAnimatedModel::AddProjectiles(const cUnitType* pType)
{
    // A range below 1 marks a unit that shoots nothing.
    if (!pType || pType->m_Stats.m_iRange < 1 || !m_pOwner || !m_pOwner->m_pServerBattleObject)
        return;
    const char16_t* inHand;
    const char16_t* inFlight;
    bool tumbling = false;
    // Siege engines are told apart by name in either case: one containing "ballista" gets bolts
    // and the others get boulders. Only boulders have a flight animation looped.
    if (m_pOwner->m_pServerBattleObject->m_iUnitClass < cServerBattleGameObject::kFirstSiegeClass)
        inHand = u"Arrow_Loading_M.gr2", inFlight = u"Arrow_In_Flight_M.gr2";
    else if (UpperCased(pType->m_Name).find("BALLISTA") != std::string::npos)
        inHand = u"Ballista_Bolt_M.gr2", inFlight = u"Ballista_Bolt_In_Flight_M.gr2";
    else
        inHand = u"BL_projectile_Boulder.gr2", inFlight = u"BL_projectile_Boulder_fly.gr2", tumbling = true;
    const std::u16string handFile = SoldierFile(inHand), flightFile = SoldierFile(inFlight);
    // Slot 0 is the projectile being loaded and slot 1 the one in flight; neither is attached to a
    // bone here.
    EquipItem(&m_pProjectiles[0], handFile.c_str(), nullptr);
    EquipItem(&m_pProjectiles[1], flightFile.c_str(), nullptr);
    if (tumbling)
        LoopOwnAnimation(m_pProjectiles[1], flightFile.c_str(), ClientRandomFloat(0.95f, 1.0f));
    // Has to follow the two EquipItem calls, since they release the instance this pointer may
    // still name.
    m_pCurrentProjectile = m_pProjectiles[0];
}

void cClientAnimatedModel::AddWeapons(const cUnitType* pType, uint32_t colour)
{
    if (!pType || pType->m_WeaponMesh.empty())
        return;
    const std::u16string weaponFile = SoldierFile(pType->m_WeaponMesh);
    // Our weapon and shield models are made in the game's basis for either
    // hand: a right-hand weapon loads like any other.
    const std::string bone = RecordBone(ModelRecord(weaponFile));
    // True only when the model record itself names the right hand. A weapon without a record or
    // bone goes to the left hand and, by the test below, leaves no room for a shield.
    const bool rightHand = bone.find("R Hand") != std::string::npos;
    const std::string weaponBone = bone.empty() ? kLeftHand : bone;
    EquipItem(&m_pWeapon, weaponFile.c_str(), weaponBone.c_str());
    // A second mesh whose name contains "NULL" in capitals means no shield, just like an empty
    // one.
    if (!rightHand || pType->m_SecondWeaponMesh.empty() ||
        pType->m_SecondWeaponMesh.find(u"NULL") != std::u16string::npos)
        return;
    const std::u16string shieldFile = SoldierFile(pType->m_SecondWeaponMesh);
    const cModelDatabaseEntry* shieldRecord = ModelRecord(shieldFile);
    const std::string shieldBone = RecordBone(shieldRecord);
    if (!EquipItem(&m_pSecondWeapon, shieldFile.c_str(), (shieldBone.empty() ? weaponBone : shieldBone).c_str()))
        return;
    if (shieldRecord && shieldRecord->texture && !shieldRecord->texture->empty() && g_pMaterialManager)
    {
        const std::u16string texture = Utf8ToU16(*shieldRecord->texture);
        // The colour is packed as 0xRRGGBB: 0x336699 is split into 51, 102 and 153. A shield whose
        // record has no texture keeps the material it was loaded with.
        ApplyMaterial(m_pSecondWeapon,
                      g_pMaterialManager->GetTintedMaterial(texture.c_str(), int32_t(colour >> 16 & 0xff),
                                                            int32_t(colour >> 8 & 0xff), int32_t(colour & 0xff), false));
    }
}

void cClientAnimatedModel::AddPoleItem(const cUnitType* pType)
{
    if (!pType)
        return;
    // There is a single pole slot, so the order decides: a mounted unit that also has the mantlet
    // or stakes formation gets no lance. Only the lance is tied to a hand.
    if (pType->HasFormation(FORMATION_MANTLET))
        EquipItem(&m_pPoleItem, u"Graphics\\Castles\\BL SIEGE WEAPONS\\Mantlet.gr2", nullptr);
    else if (pType->HasFormation(FORMATION_STAKES))
        EquipItem(&m_pPoleItem, SoldierFile(u"Spear_M.gr2").c_str(), nullptr);
    else if (pType->m_Stats.m_bMounted)
        EquipItem(&m_pPoleItem, SoldierFile(u"Lance_M.gr2").c_str(), kRightHand);
}

void cClientAnimatedModel::AddSwordAndShield()
{
    // Uses the same second slot as AddWeapons, so whichever of the two is called later decides the
    // shield.
    EquipItem(&m_pSword, SoldierFile(u"Long_sword_M.gr2").c_str(), kRightHand);
    EquipItem(&m_pSecondWeapon, SoldierFile(u"Small_round_shield_M.GR2").c_str(), kLeftHand);
}

void cClientAnimatedModel::AddCauldron()
{
    // Takes the main weapon slot and so replaces whatever AddWeapons put there.
    EquipItem(&m_pWeapon, u"Graphics\\Castles\\BL SIEGE WEAPONS\\Cauldron_Small.gr2", kRightHand);
}

void cClientAnimatedModel::AddEngineProjectile(const char* pEngineName)
{
    if (!pEngineName)
        return;
    // The name must match exactly, including case, unlike the search in AddProjectiles. An unknown
    // name leaves the slot and the current projectile untouched.
    const std::string name = pEngineName;
    cModelInstance* projectile = nullptr;
    if (name == "Ballista")
        projectile = EquipItem(&m_pProjectiles[0], SoldierFile(u"Ballista_Bolt_M.gr2").c_str(), kRightHand);
    else if (name == "Trebuchet" || name == "Mangonel" || name == "Catapult")
        projectile = EquipItem(&m_pProjectiles[0], SoldierFile(u"BL_projectile_boulder.gr2").c_str(), kProjectileBone);
    else
        return;
    // Follows the new instance even when loading failed, because the old one is already released.
    m_pCurrentProjectile = projectile;
}
