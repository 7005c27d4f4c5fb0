/*
 * Shows fire on burning battle objects and supplies the lookups that derived animation machines
 * can build on. Everything starts from the owner: one path leads to its server battle object,
 * another to its graphic and model instance, and the results are checked for null before use.
 * UpdateFire joins both paths, creating an emitter the first time it meets a burning object and
 * afterwards moving and resizing the one kept on the graphic. The static helpers hold no state and
 * work on the control, unit or battle object they are given.
 */
#include "client/cClientASM.h"

#include <algorithm>
#include <cmath>

#include "battle/cBattleGrid.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectAccess.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"

cClientASM::cClientASM(cClientGameObject* pOwner) : m_pOwner(pOwner) {}

// Defined here because the header only forward-declares cParticleEmitter, and destroying the
// unique_ptr to it needs the complete type.
cClientASM::~cClientASM() = default;

namespace
{
constexpr float kFireHeight = 5.0f;
constexpr float kCellSize = 6.0f;

// The emitter of a burning object that is neither a soldier nor a castle
// component: a tile wide, twice as dense.
void SpreadOverTile(cParticleEmitterData& data)
{
    data.m_vEmitRadius.x = data.m_vEmitRadius.y = kCellSize;
    data.m_vEmitRadius.z = 0.0f;
    // The rates are multiplied in place, so this may run only once per emitter; run every frame,
    // it would double them again each time.
    data.m_EmitRate.min *= 2.0f;
    data.m_EmitRate.max *= 2.0f;
}

// The emitter of a burning castle component: over its footprint at its
// rotation (a tower's is square), denser by the larger side.
void SpreadOverFootprint(cParticleEmitterData& data, const cCastleComponentType& type, cFixed rotation)
{
    int32_t width = type.m_iFootprintA, depth = type.m_iFootprintA;
    // A tower keeps A by A at any rotation. A footprint of 3 by 2 gives radii of 9 and 6 and
    // triples the emission rates.
    if (type.m_iKind != cCastleComponentType::KIND_TOWER)
        type.GetFootprint(rotation, width, depth);
    data.m_vEmitRadius.x = float(width) * kCellSize / 2.0f;
    data.m_vEmitRadius.y = float(depth) * kCellSize / 2.0f;
    const float side = float(std::max(width, depth));
    data.m_EmitRate.min *= side;
    data.m_EmitRate.max *= side;
}
}  // namespace

void cClientASM::UpdateFire()
{
    cServerBattleGameObject* object = GetServerBattleObject();
    // The cast also gives null for a graphic that is not a cClientModel, which then gets no
    // flames.
    cClientModel* graphic = dynamic_cast<cClientModel*>(GetGraphic());
    if (!object || !graphic || object->m_iBurnLevel < 1)
        return;
    const cServerBattleGameObjectData* data = object->GetData();
    const float x = data ? data->m_Position[0] : object->m_Position[0];
    const float y = data ? data->m_Position[1] : object->m_Position[1];
    // Snaps the position down to its tile's lower corner: x = 20 gives floor(3.33) * 6 = 18.
    const float tileX = std::floor(x / kCellSize) * kCellSize, tileY = std::floor(y / kCellSize) * kCellSize;
    const D3DXVECTOR3 at(tileX, tileY, GetGroundElevation(object, tileX, tileY) + kFireHeight);
    if (!graphic->m_pEmitter)
    {
        const bool soldier = object->AsUnit() && object->m_iUnitClass < cServerBattleGameObject::kFirstSiegeClass;
        cParticleEmitter* emitter = g_ParticleEmitterList.AddEmitter(soldier ? u"SoldierFire" : u"Fire", at, false);
        // Nothing has been stored on the graphic yet, so the next call tries again.
        if (!emitter)
            return;
        cParticleEmitterData& d = *emitter->m_pData;
        d.SetPosition(at);
        d.SetDuration(0);
        const char* name = m_pOwner ? m_pOwner->GetName() : nullptr;
        const cCastleComponentType* type =
            name && gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(name) : nullptr;
        // A soldier that matches no component type keeps the radius and rates its emitter came
        // with.
        if (type)
            SpreadOverFootprint(d, *type, data ? data->GetFacing() : cFixed());
        else if (!soldier)
            SpreadOverTile(d);
        graphic->SetParticleEmitter(emitter);
    }
    else
    {
        cParticleEmitterData& d = *graphic->m_pEmitter->m_pData;
        d.SetPosition(d.m_vPosition);
        // Without a model instance the flames stay where they are.
        if (const cModelInstance* instance = graphic->m_pInstance)
            d.SetPosition(D3DXVECTOR3(instance->m_Position[0], instance->m_Position[1], instance->m_Position[2]));
    }
    // Runs on both paths, so the height follows a changing burn level. It relies on
    // SetParticleEmitter having made the new emitter the graphic's m_pEmitter.
    graphic->m_pEmitter->SetEmitRadiusZ(object->m_iBurnLevel);
}

cServerBattleGameObject* cClientASM::GetServerBattleObject() const
{
    return m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
}

float cClientASM::GetGroundElevation(const cServerBattleGameObject* pObject, float x, float y)
{
    const cBattleGrid* grid = pObject && pObject->m_pBattle ? pObject->m_pBattle->GetBattleGrid() : nullptr;
    if (!grid)
        return 0.0f;
    float height = float(grid->GetBaseElevation());
    const int32_t cx = cBattleGrid::CellOf(x), cy = cBattleGrid::CellOf(y);
    // A point outside the grid gets the base elevation alone; inside, a base of 10 and a cell
    // height of 3 give 13.
    if (grid->ContainsCell(cx, cy))
        height += float(grid->GetCellHeight(cx, cy));
    return height;
}

void cClientASM::GetShotTargetPoint(const cServerBattleUnitData& data, float out[2])
{
    // The victim slot is read only when the count says it is filled. A null victim, or one without
    // data, also falls back to the impact point.
    const cServerBattleGameObject* victim = data.m_iHitCount > 0 ? data.m_pHitVictims[0] : nullptr;
    const cServerBattleGameObjectData* victimData = victim ? victim->GetData() : nullptr;
    const float* from = victimData ? victimData->m_Position : data.m_ImpactPoint;
    out[0] = from[0];
    out[1] = from[1];
}

int32_t cClientASM::GetContainerOwnerKind(const cServerBattleUnit& unit)
{
    const cServerBattleContainer* container = unit.m_pContainerLink;
    const cServerBattleGameObject* owner = container ? container->GetOwner() : nullptr;
    const cServerBattleCastleComponent* component = owner ? owner->AsCastleComponent() : nullptr;
    return component ? component->m_iComponentKind : -1;
}

cClientGraphic* cClientASM::GetGraphic() const { return GetClientObjectGraphic(m_pOwner); }

cModelInstance* cClientASM::GetInstance() const
{
    const cClientGraphic* graphic = GetGraphic();
    return graphic ? graphic->GetModelInstance() : nullptr;
}

float cClientASM::GetPlayedSeconds(const cControl* pControl)
{
    // Unlike GetSecondsLeft this does not ask whether the control is active, so a stopped control
    // still reports its clock.
    return pControl && pControl->m_pGrannyControl ? GrannyGetControlRawLocalClock(pControl->m_pGrannyControl) : 0.0f;
}

float cClientASM::GetSecondsLeft(const cControl* pControl)
{
    if (!pControl || !pControl->m_pGrannyControl || !GrannyGetControlActive(pControl->m_pGrannyControl))
        return 0.0f;
    return GrannyGetControlDurationLeft(pControl->m_pGrannyControl);
}

bool cClientASM::HasFinished(const cControl* pControl)
{
    // An instance stops (and rewinds) its current control once it completes.
    return !pControl || !pControl->m_pGrannyControl || !GrannyGetControlActive(pControl->m_pGrannyControl) ||
           GrannyControlIsComplete(pControl->m_pGrannyControl);
}

cControl* cClientASM::FindControl(const cModelInstance* pInstance, const cAnimation* pAnimation)
{
    return pInstance && pAnimation ? pInstance->FindControl(pAnimation->m_iKey) : nullptr;
}
