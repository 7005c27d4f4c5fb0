// Battle unit graphics: how a soldier, knight, engine or crew figure is
// equipped with its weapons, shield, projectiles and pole item.
#include "client/cClientGraphic.h"

#include "render/cModelInstance.h"

void cClientAnimatedModel::AddProjectiles(const cUnitType*) {}
void cClientAnimatedModel::AddWeapons(const cUnitType*, uint32_t) {}
void cClientAnimatedModel::AddPoleItem(const cUnitType*) {}
void cClientAnimatedModel::AddSwordAndShield() {}
void cClientAnimatedModel::AddCauldron() {}
void cClientAnimatedModel::AddEngineProjectile(const char*) {}

cModelInstance* cClientAnimatedModel::EquipItem(cModelInstance** ppSlot, const char16_t* pFileName, const char* pBone,
                                                const float*)
{
    ReleaseInstance(ppSlot);
    *ppSlot = AttachModel(pFileName, pBone);
    return *ppSlot;
}
