// The full client game's battle-level objects.
#include "client/cClientGame.h"

cClientGameObject* cClientFullGame::CreateSoldier(cServerBattleUnit*, cClientObjectList*, const cUnitType*)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateBattleCastleComponent(cServerBattleGameObject*, const cCastleComponentType*,
                                                                cClientResourceBattleInfo*, int32_t)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateCastleComponent(cServerBattleGameObject*, const cCastleComponentType*,
                                                          cBaseMap*, bool)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateSiegeWeapon(cServerBattleUnit*, cClientResourceBattleInfo*,
                                                      const cUnitType*)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateMapSprite(const char16_t*, const float[3], cFixed, float, cBaseMap*,
                                                    const char*, int32_t, bool)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateMapBuilding(cBaseMap*, cServerBattleGameObject*, float, const char*)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateBattleBuilding(void*, cServerBattleGameObject*, float, const char*,
                                                         cClientResourceBattleInfo*)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateAnimatedBattleBuilding(cBaseMap*, cServerBattleGameObject*, cFixed, float,
                                                                 const char*, cClientResourceBattleInfo*)
{
    return nullptr;
}

cClientGameObject* cClientFullGame::CreateInterfaceSoldier(cServerBattleUnit*, const cUnitType*) { return nullptr; }

cClientGameObject* cClientFullGame::CreateSiegeEngineer(cServerBattleUnit*, cClientResourceBattleInfo*,
                                                        cClientSiegeASM*, int32_t, const char*, const char*)
{
    return nullptr;
}

void cClientFullGame::GetOwnerColor(int32_t, uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 255; }
