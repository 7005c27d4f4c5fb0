// The plain client game's battle-level creations: it shows no battle objects.
#include "client/cClientGame.h"

// The parameters are unnamed because nothing is read from them: no object is created and the
// battle unit is left unchanged. A caller has to be ready for null.
cClientGameObject* cClientGame::CreateSoldier(cServerBattleUnit*, cClientObjectList*, const cUnitType*)
{
    return nullptr;
}

// The battle component is not written to either, so no client object gets linked to it here.
cClientGameObject* cClientGame::CreateBattleCastleComponent(cServerBattleGameObject*, const cCastleComponentType*,
                                                            cClientResourceBattleInfo*, int32_t)
{
    return nullptr;
}

cClientGameObject* cClientGame::CreateCastleComponent(cServerBattleGameObject*, const cCastleComponentType*,
                                                      cBaseMap*, bool)
{
    return nullptr;
}

cClientGameObject* cClientGame::CreateSiegeWeapon(cServerBattleUnit*, cClientResourceBattleInfo*, const cUnitType*)
{
    return nullptr;
}

// The result does not depend on the file name, position or map passed in.
cClientGameObject* cClientGame::CreateMapSprite(const char16_t*, const float[3], cFixed, float, cBaseMap*,
                                                const char*, int32_t, bool)
{
    return nullptr;
}

cClientGameObject* cClientGame::CreateMapBuilding(cBaseMap*, cServerBattleGameObject*, float, const char*)
{
    return nullptr;
}

cClientGameObject* cClientGame::CreateBattleBuilding(void*, cServerBattleGameObject*, float, const char*,
                                                     cClientResourceBattleInfo*)
{
    return nullptr;
}

// A caller that wants to animate the building must test the result first.
cClientGameObject* cClientGame::CreateAnimatedBattleBuilding(cBaseMap*, cServerBattleGameObject*, cFixed, float,
                                                             const char*, cClientResourceBattleInfo*)
{
    return nullptr;
}

cClientGameObject* cClientGame::CreateInterfaceSoldier(cServerBattleUnit*, const cUnitType*) { return nullptr; }

// The state machine passed in is neither stored nor deleted, so it stays with the caller.
cClientGameObject* cClientGame::CreateSiegeEngineer(cServerBattleUnit*, cClientResourceBattleInfo*, cClientSiegeASM*,
                                                    int32_t, const char*, const char*)
{
    return nullptr;
}
