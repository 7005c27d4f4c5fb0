// The full client game's battle-level objects: soldiers, siege engines with
// their crews, the soldier of the interface, castle components, sprites and
// buildings of the battle maps.
#include <cctype>
#include <cstdio>
#include <string>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientASM.h"
#include "client/cClientBattle.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "client/cClientRandom.h"
#include "client/cClientSiegeASM.h"
#include "client/cClientSiegeWeaponGraphic.h"
#include "client/cClientSoldierASM.h"
#include "core/TextUtil.h"
#include "houses/cColorSystem.h"
#include "houses/cPlayer.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"

namespace
{
// Radians in one full turn, for turning a cFixed facing, counted in turns, into the angle a model
// instance takes.
constexpr float kTwoPi = 6.2831853f;
constexpr float kSoldierMarkScale = 0.2f;
constexpr float kEngineMarkScale = 0.6f;
constexpr float kEngineShadowScale = 3.0f;
// The crew bones end in a letter counted from 'A', so six figures means the letters A to F.
constexpr int32_t kMaxCrew = 6;

struct sTint
{
    uint8_t rgb[3];
    // Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, with the top byte zero:
    // {150, 34, 58} packs to 0x96223A.
    uint32_t Packed() const { return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]; }
};

// GetOwnerColor fills all three channels on every path, so callers may pass -1 for a unit without
// an owner and still get a usable colour.
sTint TintOf(int32_t player)
{
    sTint tint{};
    cClientFullGame::GetOwnerColor(player, tint.rgb);
    return tint;
}

// Null when there is no material manager, so a caller has to test the result before applying it.
cMaterial* Tinted(const std::u16string& texture, int32_t r, int32_t g, int32_t b)
{
    return g_pMaterialManager ? g_pMaterialManager->GetTintedMaterial(texture.c_str(), r, g, b, false) : nullptr;
}

void ScaleMarks(cClientAnimatedModel& graphic, float scale)
{
    graphic.SetSelectionScale(scale, scale, scale);
    graphic.SetHighlightScale(scale, scale, scale);
}

// Steps 1 to 5 of a soldier or engineer: the client object showing the unit
// with an animated model of the file in the soldiers' folder, tinted; the
// white texture kept as the untinted material. The machine and the
// indicators' scale are the caller's.
cClientAnimatedModel* MakeFigure(cClientGameObject& object, cServerBattleUnit* pUnit, const std::u16string& texture,
                                 const std::u16string& mesh, const sTint& tint)
{
    object.m_pServerBattleObject = pUnit;
    auto* pGraphic = new cClientAnimatedModel(&object);
    cMaterial* pTinted = nullptr;
    // With an empty texture name neither material is made: the untinted material is left as the
    // graphic's constructor set it, and the model keeps the materials it was loaded with.
    if (!texture.empty())
    {
        const std::u16string path = std::u16string(cClientFullGame::kSoldierTextureFolder) + texture;
        pTinted = Tinted(path, tint.rgb[0], tint.rgb[1], tint.rgb[2]);
        pGraphic->m_pUntintedMaterial = Tinted(path, 255, 255, 255);
    }
    cModel* pModel = cClientModel::LoadModelFile((std::u16string(cClientFullGame::kSoldierModelFolder) + mesh).c_str());
    object.SetGraphic(pGraphic);
    pGraphic->SetModel(pModel);
    // This comes after SetModel because the tint goes on the graphic's model instance, not on the
    // shared model file.
    if (pTinted)
        cClientModel::ApplyMaterial(pGraphic->GetModelInstance(), pTinted);
    return pGraphic;
}

// The mesh file name as 8-bit text up to ".gr2" (without regard to case).
std::string EngineBaseName(const std::u16string& mesh)
{
    // The lower-case copy serves only the search. It has the same length as the name, so the
    // position found also fits the original, whose case is kept: "Ram.GR2" gives 3 and becomes
    // "Ram". A name without the extension is returned whole.
    std::string name = NarrowToBytes(mesh);
    std::string lower = name;
    // The cast to uint8_t matters: std::tolower is undefined for negative values, which a signed
    // char holds for bytes above 127.
    for (char& c : lower)
        c = char(std::tolower(uint8_t(c)));
    if (const size_t at = lower.find(".gr2"); at != std::string::npos)
        name.resize(at);
    return name;
}

// Neither text may be null, since both are read at once.
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(uint8_t(*a)) != std::tolower(uint8_t(*b)))
            return false;
    // The loop ends when either text does, so the two are equal only if both stand at their
    // terminator: "Ram" against "Rams" compares the end with 's' and fails.
    return *a == *b;
}

// A missing instance or model gives -1, which the callers treat like a missing bone by testing for
// a negative index.
int32_t ModelBoneOf(const cModelInstance* pInstance, const char* pBone)
{
    return pInstance && pInstance->m_pModel ? pInstance->m_pModel->FindBone(pBone) : -1;
}

// The crew figure stands at the bone of the engine's model.
void AttachCrew(cClientGameObject* pCrew, cModelInstance* pEngine, int32_t bone)
{
    // A figure without a graphic or model instance is skipped quietly; it still exists and stays
    // in whatever list it was added to.
    cModelInstance* pInstance = pCrew && pCrew->m_pGraphic ? pCrew->m_pGraphic->GetModelInstance() : nullptr;
    if (pInstance && pEngine && bone >= 0)
        pInstance->AttachToBone(pEngine, bone);
}

// The looping animation of the model file, at a speed of the client's generator.
void LoopFileAnimation(cModelInstance* pInstance, const char16_t* pFile, float speed)
{
    if (pInstance && pFile)
        cClientModel::LoopOwnAnimation(pInstance, pFile, speed);
}

void PlaceAndTurn(cModelInstance* pInstance, const float position[3], cFixed facing, float scale)
{
    if (!pInstance)
        return;
    pInstance->SetScale(scale, scale, scale);
    pInstance->SetPosition(position[0], position[1], position[2]);
    // The facing is a fraction of a turn and the instance turns the opposite way, hence the minus
    // sign: a facing of 0.25 becomes about -1.571 radians.
    pInstance->SetFacing(facing.ToFloat() * -kTwoPi);
}

// Adds the object to the map's terrain patches at (x, y) and to its list.
void AddToMap(cBaseMap* pMap, cClientGameObject* pObject, float x, float y)
{
    // Without a map the object is registered nowhere, and only the caller's pointers lead to it.
    if (!pMap)
        return;
    pMap->AddObjectToPatches(pObject, x, y);
    if (cClientObjectList* pList = pMap->GetClientObjectList(0))
        pList->Add(pObject);
}

// The castle component's graphic and machine for the type's kind.
void MakeComponentParts(cClientGameObject& object, const cCastleComponentType& type)
{
    // Graphic and machine are chosen as a pair, because the graphic takes its pieces from the
    // machine's slots. A new kind needs a matching case for both.
    cClientModel* pGraphic = nullptr;
    cClientCastleComponentASM* pASM = nullptr;
    switch (type.m_iKind)
    {
    case cCastleComponentType::KIND_WALL:
        pGraphic = new cClientWallCastleComponentGraphic(&object);
        pASM = new cClientCastleWallComponentASM(&object, (type.m_uFlags & 0x1) != 0);
        break;
    case cCastleComponentType::KIND_TOWER:
        pGraphic = new cClientTowerCastleComponentGraphic(&object);
        pASM = new cClientCastleTowerComponentASM(&object);
        break;
    case cCastleComponentType::KIND_GATE:
        pGraphic = new cClientGateCastleComponentGraphic(&object);
        pASM = new cClientCastleGateComponentASM(&object);
        break;
    case cCastleComponentType::KIND_KEEP:
        pGraphic = new cClientKeepCastleComponentGraphic(&object);
        pASM = new cClientCastleKeepComponentASM(&object);
        break;
    // A building has its own graphic but only the base machine, since the graphic makes the
    // building's model itself.
    case cCastleComponentType::KIND_BUILDING:
        pGraphic = new cClientBuildingCastleComponentGraphic(&object);
        pASM = new cClientCastleComponentASM(&object);
        break;
    // An unknown kind still gets a plain model and the base machine, so both pointers are set
    // after the switch and can be used without a test.
    default:
        pGraphic = new cClientModel(&object);
        pASM = new cClientCastleComponentASM(&object);
        break;
    }
    // Both parts must hang on the object before any piece is built, because the graphic finds its
    // machine through the object.
    object.SetGraphic(pGraphic);
    object.SetASM(pASM);
    pASM->m_iStage = 0;
    object.SetName(type.m_Name.c_str());
    // BuildPieces has to run before SetModelByName: it fills the machine's slots from which a
    // wall, tower, gate or keep graphic then takes its main piece. In the other order the graphic
    // would find the slots still unfilled.
    pASM->BuildPieces(type.m_Name.c_str());
    pGraphic->SetModelByName(type.m_Name.c_str());
}

// A null component is allowed and gives an object that shows no server component; a null type
// gives no object at all.
cClientGameObject* MakeComponent(cServerBattleGameObject* pComponent, const cCastleComponentType* pType)
{
    if (!pType)
        return nullptr;
    auto* pObject = new cClientGameObject;
    // The component is stored before the parts are made, because setting the model of a keep or
    // gate also sets its flags, and these depend on the component's owner and hit points.
    pObject->m_pServerBattleObject = pComponent;
    MakeComponentParts(*pObject, *pType);
    return pObject;
}

// The map object type of a building's name: a random building of the size
// its name gives (from the client's generator), an editor particle effect
// without "Editor_", any other name as it is.
const cMapObjectType* FindBuildingType(const char* pName)
{
    if (!pName)
        return nullptr;
    const cMapObjectDatabase& types = GetMapObjectDatabase();
    const std::string name = pName;
    // The search is case-sensitive and matches anywhere in the name. Each call draws again from
    // the generator, so asking twice for the same name can give two different buildings.
    if (name.find("RandomBuilding") != std::string::npos)
        return types.GetRandomBuilding(RandomBuildingSizeClass(pName), g_clientRandomGenerator);
    // Seven characters, the length of "Editor_", are cut from the front, so
    // "Editor_Particle_Effect_Fire" is looked up as "Particle_Effect_Fire". The name therefore has
    // to begin with that prefix.
    if (name.find("Editor_Particle_Effect") != std::string::npos && name.size() > 7)
        return types.FindObjectTypeByName(pName + 7);
    return types.FindObjectTypeByName(pName);
}

// Fills x and y only; callers that need a height ask the map for the elevation at that point.
void DataPositionOf(const cServerBattleGameObject* pObject, float out[2])
{
    CompanyUnits::ObjectPosition(pObject, out);
}
}  // namespace

void cClientFullGame::GetOwnerColor(int32_t iPlayerID, uint8_t rgb[3])
{
    const cPlayer* pOwner = gGame.GetPlayer(iPlayerID);
    const cColorRecord* pColour = nullptr;
    if (pOwner)
    {
        const int32_t index = pOwner->GetColorIndex();
        // A negative index, a player without a chosen colour, falls back to colour 0 instead of
        // being passed on to the colour system.
        pColour = GetColorSystem().GetColor(index < 0 ? 0 : index);
    }
    if (pColour)
    {
        rgb[0] = pColour->m_uRed;
        rgb[1] = pColour->m_uGreen;
        rgb[2] = pColour->m_uBlue;
        return;
    }
    // Reached when the player is not found or the colour system has no such colour. Player 0 gets
    // the first default, and every other number, -1 included, gets the second.
    static constexpr uint8_t kPlayerZero[3] = {150, 34, 58}, kOthers[3] = {0, 40, 164};
    const uint8_t* pDefault = iPlayerID == 0 ? kPlayerZero : kOthers;
    rgb[0] = pDefault[0];
    rgb[1] = pDefault[1];
    rgb[2] = pDefault[2];
}

// ---- soldiers ---------------------------------------------------------------------

cClientGameObject* cClientFullGame::CreateSoldier(cServerBattleUnit* pUnit, cClientObjectList* pList,
                                                  const cUnitType* pUnitType)
{
    if (!pUnit || !pUnitType)
        return nullptr;
    const cServerBattleCompany* pCompany = pUnit->GetCompany();
    // A unit without a company is tinted as player -1.
    const sTint tint = TintOf(pCompany ? pCompany->GetPlayerID() : -1);
    auto* pObject = new cClientGameObject;
    cClientAnimatedModel* pGraphic = MakeFigure(*pObject, pUnit, pUnitType->m_Texture, pUnitType->m_Mesh, tint);
    auto* pASM = new cClientSoldierASM(pObject);
    pObject->SetASM(pASM);
    ScaleMarks(*pGraphic, kSoldierMarkScale);

    pGraphic->AddWeapons(pUnitType, tint.Packed());
    pGraphic->AddProjectiles(pUnitType);
    pGraphic->AddPoleItem(pUnitType);
    float position[2] = {0.0f, 0.0f};
    CompanyUnits::UnitPosition(pUnit, position);
    const float facing = CompanyUnits::UnitFacing(pUnit).ToFloat();
    // Both ends of the movement start at the unit's place, so the new graphic has no distance to
    // cover from an earlier position. Only x and y are set here.
    for (float* p : {pGraphic->m_PreviousPosition, pGraphic->m_TargetPosition})
    {
        p[0] = position[0];
        p[1] = position[1];
    }
    // The rotation is kept as the plain facing value, not in the radians PlaceAndTurn computes;
    // start and target are equal, so the soldier does not begin with a turn.
    pGraphic->m_fPreviousRotation = pGraphic->m_fTargetRotation = facing;
    // Units with a range carry these for close fighting, in addition to the weapons added above.
    if (pUnitType->m_Stats.m_iRange > 0)
        pGraphic->AddSwordAndShield();

    // Init comes after the weapons, projectiles and pole item are on the graphic, so the machine
    // starts with a fully equipped figure.
    pASM->Init(pUnitType);
    pObject->SetName(pUnitType->m_Name.c_str());
    // Completes the link in both directions: MakeFigure stored the unit in the object, and this
    // stores the object in the unit.
    pUnit->m_pClientObject = pObject;
    if (pList)
        pList->Add(pObject);
    return pObject;
}

// Unlike CreateSoldier this leaves the unit's m_pClientObject alone, so a battle soldier already
// shown for the same unit stays linked. The object joins no list: the caller has to keep the
// pointer. The unit itself is not tested here.
cClientGameObject* cClientFullGame::CreateInterfaceSoldier(cServerBattleUnit* pUnit, const cUnitType* pUnitType)
{
    if (!pUnitType)
        return nullptr;
    // The colour is that of the player at this machine, not of the unit's owner.
    const sTint tint = TintOf(gGame.m_User.m_iPlayerID);
    auto* pObject = new cClientGameObject;
    cClientAnimatedModel* pGraphic = MakeFigure(*pObject, pUnit, pUnitType->m_Texture, pUnitType->m_Mesh, tint);
    auto* pASM = new cClientInterfaceSoldierASM(pObject);
    pObject->SetASM(pASM);
    pGraphic->AddWeapons(pUnitType, tint.Packed());
    pGraphic->AddProjectiles(pUnitType);
    pASM->Init(pUnitType);
    pObject->SetName(pUnitType->m_Name.c_str());
    return pObject;
}

// ---- siege engines ----------------------------------------------------------------

cClientGameObject* cClientFullGame::CreateSiegeWeapon(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                                      const cUnitType* pUnitType)
{
    if (!pUnit || !pUnitType)
        return nullptr;
    const std::string baseName = EngineBaseName(pUnitType->m_Mesh);
    const int32_t basicType = pUnitType->m_Stats.m_iBasicType;
    auto* pObject = new cClientGameObject;
    pObject->m_pServerBattleObject = pUnit;
    auto* pGraphic = new cClientSiegeWeaponGraphic(pObject);
    auto* pASM = new cClientSiegeASM(pObject);
    pObject->SetGraphic(pGraphic);
    pObject->SetASM(pASM);

    // The damage models come first, because the model instance read below for the fire, the crew
    // bones and the attachments is taken from the graphic after this call.
    pGraphic->LoadDamageModels(baseName.c_str(), pUnitType->m_BasicTypeText.c_str());
    pGraphic->CreateDecorations();
    pGraphic->AddProjectiles(pUnitType);
    cModelInstance* pInstance = pGraphic->GetModelInstance();
    // The comparison relies on the order of the basic type values: only types after BASIC_CAULDRON
    // that have a range get the fire. Inserting or moving a type changes which engines qualify.
    if (pUnitType->m_Stats.m_iRange > 0 && basicType > BASIC_CAULDRON && pInstance)
    {
        const float* p = pInstance->GetPosition();
        // The emitter starts at the model's present position and is handed to the machine's smart
        // pointer.
        pASM->m_pFireEmitter.reset(g_ParticleEmitterList.AddEmitter(u"Fireball", D3DXVECTOR3(p[0], p[1], p[2]), false));
    }
    // These two keep the default shadow and take marks of soldier size, 0.2; every other engine
    // gets marks of 0.6 and a shadow scaled to 3.
    if (basicType == BASIC_BALLISTA || basicType == BASIC_CAULDRON)
        ScaleMarks(*pGraphic, kSoldierMarkScale);
    else
    {
        pGraphic->SetShadowScale(kEngineShadowScale, kEngineShadowScale, kEngineShadowScale);
        ScaleMarks(*pGraphic, kEngineMarkScale);
    }

    pASM->Init(pUnitType);
    pObject->SetName(pUnitType->m_Name.c_str());
    pUnit->m_pClientObject = pObject;
    // The engine enters the list ahead of its crew, whose figures CreateSiegeEngineer adds to the
    // same list.
    if (pInfo)
        pInfo->m_Units.Add(pObject);

    // The crew at the engine's alignment bones.
    if (basicType == BASIC_CAULDRON)
    {
        const char* kBone = "Cauldron_Main";
        // A cauldron has a single figure and stands apart from the lettered bones below. If the
        // model lacks this bone, the engine is returned without crew.
        if (const int32_t bone = ModelBoneOf(pInstance, kBone); bone >= 0)
        {
            // The bone's index is passed where the other engines pass the crew number. The name
            // "Cauldron" is tested before the index in CreateSiegeEngineer, so the figure gets its
            // cauldron whatever the index is.
            cClientGameObject* pCrew = CreateSiegeEngineer(pUnit, pInfo, pASM, bone, "Cauldron", kBone);
            AttachCrew(pCrew, pInstance, bone);
            pGraphic->SetCrew(0, pCrew, kBone);
        }
        return pObject;
    }
    const std::string prefix = "Alignment_" + pUnitType->m_BasicTypeText;
    // Towers and rams name their bones with the letter last, the others with it before "Node". For
    // the type text "Ram" the first bone is "Alignment_Ram_Node_A"; for "Ballista" it is
    // "Alignment_Ballista_A_Node".
    const bool nodeFirst = basicType == BASIC_TOWER || basicType == BASIC_RAM;
    for (int32_t i = 0; i < kMaxCrew; ++i)
    {
        char bone[128];
        std::snprintf(bone, sizeof bone, nodeFirst ? "%s_Node_%c" : "%s_%c_Node", prefix.c_str(), char('A' + i));
        const int32_t index = ModelBoneOf(pInstance, bone);
        // The first missing letter ends the crew, so the bones must be lettered without gaps: a
        // model with A, B and D gets two figures. An engine without a model instance stops here at
        // once with none.
        if (index < 0)
            break;
        // The crew number matters beyond the bone: figure 0 is the one given the engine's
        // projectile.
        cClientGameObject* pCrew =
            CreateSiegeEngineer(pUnit, pInfo, pASM, i, pUnitType->m_BasicTypeText.c_str(), bone);
        AttachCrew(pCrew, pInstance, index);
        pGraphic->SetCrew(i, pCrew, bone);
    }
    return pObject;
}

// The figure stores the unit, but the unit's m_pClientObject is not set here, so it goes on
// pointing to the engine and not to one of its crew.
cClientGameObject* cClientFullGame::CreateSiegeEngineer(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                                        cClientSiegeASM* pSiegeASM, int32_t index, const char* pName,
                                                        const char* pBoneName)
{
    const sTint tint = TintOf(pUnit ? pUnit->GetPlayerID() : -1);
    const std::u16string texture = u"Engineer_Texture.gr2";
    auto* pObject = new cClientGameObject;
    cClientAnimatedModel* pGraphic = MakeFigure(*pObject, pUnit, texture, u"Engineer_WLDR.gr2", tint);
    auto* pASM = new cClientSiegeEngineerASM(pObject);
    pObject->SetASM(pASM);
    // The cauldron test comes first and ignores case; for other engines only the figure with index
    // 0 carries the projectile, the rest go empty-handed.
    if (pName && EqualsNoCase(pName, "Cauldron"))
        pGraphic->AddCauldron();
    else if (index == 0)
        pGraphic->AddEngineProjectile(pName);
    pASM->Init(index, pName);
    pASM->SetSiegeASM(pSiegeASM);
    pASM->SetNodeName(pBoneName);
    pObject->SetName("SiegeEngineer");
    if (pInfo)
        pInfo->m_Units.Add(pObject);
    return pObject;
}

// ---- castle components ------------------------------------------------------------

cClientGameObject* cClientFullGame::CreateBattleCastleComponent(cServerBattleGameObject* pComponent,
                                                                const cCastleComponentType* pType,
                                                                cClientResourceBattleInfo* pInfo, int32_t)
{
    cClientGameObject* pObject = MakeComponent(pComponent, pType);
    // Without a server component there is no position and nothing to link, so the object is
    // returned unlisted and the caller alone holds it.
    if (!pObject || !pComponent)
        return pObject;
    if (pInfo)
        pInfo->m_Statics.Add(pObject);
    pComponent->m_pClientObject = pObject;
    // Only the main piece is placed here, on the ground at the component's point, or at height 0
    // when no map is loaded. A component without a main piece is still listed and linked.
    if (cModelInstance* pInstance = pObject->m_pGraphic->GetModelInstance())
    {
        float at[2];
        DataPositionOf(pComponent, at);
        const cBaseMap* pMap = gGame.GetCurrentMap();
        pInstance->SetPosition(at[0], at[1], pMap ? pMap->GetElevationAtPoint(at[0], at[1]) : 0.0f);
    }
    return pObject;
}

// The counterpart of CreateBattleCastleComponent for a map: the object goes into the map's patches
// and client list instead of the battle's statics, and the main piece is not positioned here.
cClientGameObject* cClientFullGame::CreateCastleComponent(cServerBattleGameObject* pComponent,
                                                          const cCastleComponentType* pType, cBaseMap* pMap,
                                                          bool /*bRecordUndo*/)
{
    cClientGameObject* pObject = MakeComponent(pComponent, pType);
    if (!pObject || !pComponent)
        return pObject;
    float at[2];
    DataPositionOf(pComponent, at);
    AddToMap(pMap, pObject, at[0], at[1]);
    // The editors' undo stack is not built yet: nothing records the sprite.
    pComponent->m_pClientObject = pObject;
    return pObject;
}

// ---- sprites and buildings --------------------------------------------------------

cClientGameObject* cClientFullGame::CreateMapSprite(const char16_t* pModelPath, const float position[3],
                                                    cFixed facing, float scale, cBaseMap* pMap, const char* pName,
                                                    int32_t iDetailLevel, bool bAddToMap)
{
    // The model is loaded before anything is allocated, so a missing file returns null with
    // nothing to clean up.
    cModel* pModel = cClientModel::LoadModelFile(pModelPath);
    if (!pModel)
        return nullptr;
    auto* pObject = new cClientGameObject;
    auto* pGraphic = new cClientAnimatedModel(pObject);
    pObject->SetGraphic(pGraphic);
    pObject->SetASM(new cClientASM(pObject));
    pGraphic->SetModel(pModel);
    pObject->SetName(pName);
    cModelInstance* pInstance = pGraphic->GetModelInstance();
    PlaceAndTurn(pInstance, position, facing, scale);
    // The slightly different speeds let copies of the same sprite drift out of step with each
    // other.
    LoopFileAnimation(pInstance, pModelPath, ClientRandomFloat(0.95f, 1.0f));
    // When the object is not added, the returned pointer is the caller's only hold on it.
    if (bAddToMap)
        AddToMap(pMap, pObject, position[0], position[1]);
    // The level is stored in eight signed bits, so it has to stay within -128 to 127.
    pGraphic->m_iDetailLevel = int8_t(iDetailLevel);
    return pObject;
}

namespace
{
// Steps 1 and 2 of the buildings: the type's model on a building graphic.
cClientGameObject* MakeBuilding(cServerBattleGameObject* pServer, float scale, const char* pTypeName,
                                const cMapObjectType*& pTypeOut)
{
    // The type is handed back through pTypeOut because the caller needs its model file for the
    // animation. Looking the name up again would not do: a random building could come out as a
    // different one.
    pTypeOut = FindBuildingType(pTypeName);
    if (!pTypeOut)
        return nullptr;
    auto* pObject = new cClientGameObject;
    pObject->m_pServerBattleObject = pServer;
    auto* pGraphic = new cClientBuildingModel(pObject);
    pObject->SetGraphic(pGraphic);
    pObject->SetASM(new cClientASM(pObject));
    pGraphic->SetModel(cClientModel::LoadModelFile(pTypeOut->modelFile.c_str()));
    if (cModelInstance* pInstance = pGraphic->GetModelInstance())
        pInstance->SetScale(scale, scale, scale);
    // The object keeps the name that was asked for, even when a random building was chosen for it.
    pObject->SetName(pTypeName);
    return pObject;
}
}  // namespace

cClientGameObject* cClientFullGame::CreateMapBuilding(cBaseMap* pMap, cServerBattleGameObject* pServer, float scale,
                                                      const char* pTypeName)
{
    const cMapObjectType* pType = nullptr;
    cClientGameObject* pObject = MakeBuilding(pServer, scale, pTypeName, pType);
    if (!pObject)
        return nullptr;
    // pType is set whenever an object came back. The speed starts at 0.4 and grows by 0.003 for
    // each step of the draw, so a draw of 50 gives 0.55.
    LoopFileAnimation(pObject->m_pGraphic->GetModelInstance(), pType->modelFile.c_str(),
                      float(ClientRandomInt(99)) * 0.003f + 0.4f);
    // The position comes from the server object, so without one the building is neither put on the
    // map nor linked, only returned.
    if (pServer)
    {
        float at[2];
        DataPositionOf(pServer, at);
        AddToMap(pMap, pObject, at[0], at[1]);
        pServer->m_pClientObject = pObject;
    }
    return pObject;
}

// Makes the building still and unplaced: no animation is started and no position is set. It joins
// the battle's statics only when there is a server object to link it to.
cClientGameObject* cClientFullGame::CreateBattleBuilding(void*, cServerBattleGameObject* pServer, float scale,
                                                         const char* pTypeName, cClientResourceBattleInfo* pInfo)
{
    const cMapObjectType* pType = nullptr;
    cClientGameObject* pObject = MakeBuilding(pServer, scale, pTypeName, pType);
    if (pObject && pServer)
    {
        if (pInfo)
            pInfo->m_Statics.Add(pObject);
        pServer->m_pClientObject = pObject;
    }
    return pObject;
}

cClientGameObject* cClientFullGame::CreateAnimatedBattleBuilding(cBaseMap* pMap, cServerBattleGameObject* pServer,
                                                                 cFixed facing, float scale, const char* pTypeName,
                                                                 cClientResourceBattleInfo* pInfo)
{
    if (!pServer || !pTypeName)
        return nullptr;
    float at[2];
    DataPositionOf(pServer, at);
    // The server object gives x and y, and the ground height is taken from the map, or 0 without
    // one.
    const float position[3] = {at[0], at[1], pMap ? pMap->GetElevationAtPoint(at[0], at[1]) : 0.0f};
    // The name is looked up directly, not through FindBuildingType, so random building names are
    // not resolved to a random choice here and "Editor_" is not cut off.
    const cMapObjectType* pType = GetMapObjectDatabase().FindObjectTypeByName(pTypeName);
    if (!pType)
        return nullptr;
    auto* pObject = new cClientGameObject;
    auto* pGraphic = new cClientAnimatedModel(pObject);
    pObject->SetGraphic(pGraphic);
    pObject->SetASM(new cClientASM(pObject));
    pGraphic->SetModel(cClientModel::LoadModelFile(pType->modelFile.c_str()));
    pObject->SetName(pTypeName);
    cModelInstance* pInstance = pGraphic->GetModelInstance();
    // Scale, place and facing are all set on the instance here, unlike in MakeBuilding, which sets
    // only the scale.
    PlaceAndTurn(pInstance, position, facing, scale);
    pObject->m_pServerBattleObject = pServer;
    pServer->m_pClientObject = pObject;
    LoopFileAnimation(pInstance, pType->modelFile.c_str(), ClientRandomFloat(0.95f, 1.0f));
    if (pInfo)
        pInfo->m_Statics.Add(pObject);
    return pObject;
}
