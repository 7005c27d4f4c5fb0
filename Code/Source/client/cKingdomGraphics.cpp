/*
 * Builds the model instances that border posts, parcel buildings, ships and army figures show on
 * the kingdom map, colours them, and queues them for drawing. Setup calls create the extra
 * instances, hang them on named bones of a carrying model and apply tinted or heraldic materials.
 * For buildings, ships and armies, Draw then reads the owner's server object, chooses the model or
 * marks to show, places them and queues the parts by render group. Flag bytes carry state between
 * calls, such as which border flags are on, whether a building is a castle and whether the pennant
 * is planted. The selected and highlighted marks last for one completed Draw, which clears them,
 * so they have to be set again for each frame.
 */
#include "client/cKingdomGraphics.h"

#include <cmath>
#include <cstring>
#include <string>

#include "client/cClientGame.h"
#include "client/cClientObjectAccess.h"
#include "client/cClientRandom.h"
#include "core/TextUtil.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "maps/cFogOfWarSystem.h"
#include "maps/cMapObjectDatabase.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceShipData.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

const char16_t* const cClientResourceBorderGraphic::kFlagModel =
    u"Graphics\\Resource Level\\Environment\\Terrain\\Terrain Elements\\RL_KingdomBorder_Flag.gr2";
const char16_t* const cClientResourceBorderGraphic::kArrowModel =
    u"Graphics\\Resource Level\\Environment\\Terrain\\Terrain Elements\\RL_RegionBorder_Arrow.gr2";
const char16_t* const cClientResourceBorderGraphic::kFlagTexture =
    u"Graphics/Resource Level/Environment/Terrain/Terrain Elements/RL_KingdomBorder_texture.gr2";
const char16_t* const cClientResourceShipGraphic::kStandModel =
    u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Stand.gr2";
const char16_t* const cClientResourceShipGraphic::kMovingModel =
    u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Forward.gr2";
const char* const cClientResourceArmyGraphic::kHandBone = "Bip01 L Hand";
const char* const cClientResourceArmyGraphic::kPoleNode = "Banner_Pole_Node";
const char* const cClientResourceArmyGraphic::kSwordBone = "Bip01 R Hand";

namespace {
// Indexed by the flag or arrow number minus one, so flag 2 hangs on PoleAttachment02.
constexpr const char* kFlagBones[2] = {"PoleAttachment01", "PoleAttachment02"};
constexpr const char* kArrowBones[2] = {"ArrowAttach01", "ArrowAttach02"};
constexpr const char* kFlagNode = "attachment_node_flag";
constexpr const char16_t* kFlagPoleModel = u"Graphics\\Castles\\BL CASTLE PIECES\\BL_CastleKeepFlagpole.gr2";
constexpr const char16_t* kFlagClothModel = u"Graphics\\Resource Level\\Environment\\Buildings\\RL_BuildingFlag.gr2";
constexpr const char16_t* kBuildingSelected =
    u"Graphics/Battle Level/ENVIRONMENT/Special Effects/RL_Selection Indicator_Green.gr2";
constexpr const char16_t* kBuildingHighlighted =
    u"Graphics/Battle Level/ENVIRONMENT/Special Effects/RL_Selection Indicator_Yellow.gr2";
constexpr const char16_t* kRedRing = u"Graphics/Battle Level/ENVIRONMENT/Special Effects/Selection Indicator_Red.gr2";
constexpr const char16_t* kWhiteRing =
    u"Graphics/Battle Level/ENVIRONMENT/Special Effects/Selection Indicator_White.gr2";
constexpr const char16_t* kPennantModel = u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_pennant.gr2";
constexpr const char16_t* kSwordModel =
    u"Graphics\\Battle Level\\Soldiers\\Meshes\\Medium\\RL_Master_of_Arms_Broad_sword_M.gr2";

// 1 + (random 0..20 − 10) × 0.01: the waving of flags and cloths.
float WavingSpeed() { return 1.0f + float(ClientRandomInt(20) - 10) * 0.01f; }
// 0.4 + (random 0..99) × 0.003: the pennant's.
float PennantSpeed() { return 0.4f + float(ClientRandomInt(99)) * 0.003f; }

void AttachAt(cModelInstance* pChild, cModelInstance* pParent, const char* pBone)
{
    if (!pChild || !pParent || !pParent->m_pModel)
        return;
    // The bone is looked up before the child is detached, so a bone name the model lacks leaves
    // the child attached where it was.
    const int32_t bone = pParent->m_pModel->FindBone(pBone);
    if (bone < 0)
        return;
    pChild->Detach();
    pChild->AttachToBone(pParent, bone);
}

// Compares both the parent and the bone, so a part that hangs on the right figure but on another
// bone, such as the pole node instead of the hand, answers false.
bool IsAttachedAt(const cModelInstance* pChild, const cModelInstance* pParent, const char* pBone)
{
    return pChild && pParent && pParent->m_pModel && pChild->m_pParent == pParent &&
           pChild->m_iParentBone == pParent->m_pModel->FindBone(pBone);
}

cMaterial* TintedMaterial(const char16_t* pTexture, uint32_t colour)
{
    if (!g_pMaterialManager || !pTexture)
        return nullptr;
    // The colour is packed as 0xRRGGBB: 0x336699 splits into red 51, green 102 and blue 153. Bits
    // above the lowest 24 are masked away.
    return g_pMaterialManager->GetTintedMaterial(pTexture, int32_t(colour >> 16 & 0xff), int32_t(colour >> 8 & 0xff),
                                                 int32_t(colour & 0xff), false);
}

// The house colour of a player as 0xRRGGBB (colour record 0 without the
// player or its colour).
uint32_t HouseColour(int32_t player)
{
    const cPlayer* house = gGame.GetPlayer(player);
    const cColorRecord* record = GetColorSystem().GetColor(house ? house->GetColorIndex() : 0);
    if (!record)
        record = GetColorSystem().GetColor(0);
    // Without even colour record 0 the answer is white, 0xffffff.
    return record ? uint32_t(record->m_uRed) << 16 | uint32_t(record->m_uGreen) << 8 | record->m_uBlue : 0xffffff;
}

// The file whose picture is the model's first texture: its own file.
std::u16string FirstTextureOf(const cModelInstance* pInstance)
{
    // An instance without a model gives an empty name, which the callers take as the sign to skip
    // tinting.
    const cModel* model = pInstance ? pInstance->m_pModel : nullptr;
    return model ? model->m_Name : std::u16string();
}

// The message system is only asked in a multiplayer game, because the left operand ends the test
// otherwise.
bool IsMultiplayerClient() { return gGame.IsMultiplayer() && !gGame.GetMessageSystem()->IsServer(); }

// The castle's display values: the construction points still to build
// while an upgrade is under way, and the count of damaged components.
void GetCastleDisplayValues(const cServerResourceCastleParcel& castle, float& upgrade, int32_t& damage)
{
    upgrade = castle.m_fConstructionPointsLeft;
    damage = int32_t(castle.m_DamagedComponents.size());
}

// The model file's name without folders and extension equals the stem.
bool ModelStemIs(const std::u16string& fileName, const char16_t* pStem)
{
    // Either kind of slash ends the folder part, since the model paths here use both.
    // "A\B/Castle_1.gr2" is cut to "Castle_1.gr2" and then, at its last dot, to "Castle_1". The
    // comparison is exact and case-sensitive, so "Castle_1_Upgrade" is not "Castle_1".
    const size_t slash = fileName.find_last_of(u"\\/");
    std::u16string stem = fileName.substr(slash == std::u16string::npos ? 0 : slash + 1);
    const size_t dot = stem.rfind(u'.');
    if (dot != std::u16string::npos)
        stem.erase(dot);
    return stem == pStem;
}

void Place(cModelInstance* pInstance, const float position[3], float facing)
{
    if (!pInstance)
        return;
    pInstance->SetPosition(position[0], position[1], position[2]);
    pInstance->SetFacing(facing);
}
}  // namespace

void GetArmyPoleFile(int32_t poleCount, char16_t* pOut, int32_t outSize)
{
    // File numbers start at 1 while counts start at 0: a count of 0 names the file ending in
    // Pole01, a count of 3 the one ending in Pole04.
    const std::u16string name =
        u"Graphics\\Resource Level\\Units\\RL_Master_of_Arms_Pennant_Pole0" + Utf8ToU16(std::to_string(poleCount + 1)) +
        u".gr2";
    WStrCopy(pOut, size_t(outSize), name);
}

// ---------------------------------------------------------------------------
// Border pieces

cClientResourceBorderGraphic::~cClientResourceBorderGraphic()
{
    // The loop variable is a reference to the pointer, so ReleaseInstance gets the address of the
    // member itself and not that of a copy.
    for (cModelInstance*& flag : m_pFlags)
        ReleaseInstance(&flag);
    for (cModelInstance*& arrow : m_pArrows)
        ReleaseInstance(&arrow);
}

void cClientResourceBorderGraphic::AddFlag(int32_t i, bool bOn)
{
    if (i < 1 || i > 2)
        return;
    // The added bit is set even for a flag that is off. AddFlag(2, false) leaves only FLAGS_ADDED
    // (0x08), while AddFlag(2, true) gives 0x0a. Passing false does not take down a flag that is
    // already up.
    m_uFlags |= FLAGS_ADDED;
    if (!bOn)
        return;
    m_uFlags |= i == 1 ? FLAG_1_ON : FLAG_2_ON;
    // Adding the same flag again replaces its instance, so the old one is released before the
    // pointer is overwritten.
    ReleaseInstance(&m_pFlags[i - 1]);
    m_pFlags[i - 1] = AttachModel(kFlagModel, kFlagBones[i - 1]);
    LoopOwnAnimation(m_pFlags[i - 1], kFlagModel, WavingSpeed());
}

void cClientResourceBorderGraphic::AddArrow(int32_t i)
{
    if (i < 1 || i > 2)
        return;
    m_uFlags |= ARROWS_ADDED;
    ReleaseInstance(&m_pArrows[i - 1]);
    m_pArrows[i - 1] = AttachModel(kArrowModel, kArrowBones[i - 1]);
}

void cClientResourceBorderGraphic::ColourFlag(int32_t i, uint32_t colour)
{
    // Both tests are needed: the on bit is set before the model is loaded, so it can stand while
    // the instance is null.
    if (i < 1 || i > 2 || !m_pFlags[i - 1] || !(m_uFlags & (i == 1 ? FLAG_1_ON : FLAG_2_ON)))
        return;
    ApplyMaterial(m_pFlags[i - 1], TintedMaterial(kFlagTexture, colour));
}

void cClientResourceBorderGraphic::ColourArrow(int32_t i, uint32_t colour)
{
    if (i < 1 || i > 2 || !m_pArrows[i - 1])
        return;
    // An arrow is tinted from its own model file, unlike the flags, which share the fixed
    // kFlagTexture.
    const std::u16string texture = FirstTextureOf(m_pArrows[i - 1]);
    if (!texture.empty())
        ApplyMaterial(m_pArrows[i - 1], TintedMaterial(texture.c_str(), colour));
}

void cClientResourceBorderGraphic::Draw()
{
    if (IsOwnerHidden() || (m_uFlags & DO_NOT_DRAW) || !m_pInstance)
        return;
    QueueInstance(m_pInstance, GROUP_MODELS);
    for (cModelInstance* flag : m_pFlags)
        QueueInstance(flag, GROUP_FIGURES);
    for (cModelInstance* arrow : m_pArrows)
        QueueInstance(arrow, GROUP_FIGURES);
}

// ---------------------------------------------------------------------------
// Buildings

cClientResourceBuildingGraphic::~cClientResourceBuildingGraphic()
{
    // The pole and cloth hang on one of the building's models, so they are taken off it before any
    // of these instances is released.
    DetachFlag();
    ReleaseInstance(&m_pFlagCloth);
    ReleaseInstance(&m_pFlagPole);
    ReleaseInstance(&m_pUpgrade);
    ReleaseInstance(&m_pDamaged);
}

bool cClientResourceBuildingGraphic::SetModel(cModel* pModel)
{
    if (!cClientAnimatedModel::SetModel(pModel))
        return false;
    // The base class runs first and a refusal leaves the present rings alone. After it succeeds,
    // whatever indicators exist are replaced by the building's own pair.
    ReleaseInstance(&m_pSelectedIndicator);
    ReleaseInstance(&m_pHighlightedIndicator);
    m_pSelectedIndicator = NewInstance(kBuildingSelected);
    m_pHighlightedIndicator = NewInstance(kBuildingHighlighted);
    // Forgetting the carrier makes the next Draw see a difference from the shown model and hang
    // the flag on it again.
    m_pFlagCarrier = nullptr;
    return true;
}

void cClientResourceBuildingGraphic::LoadVariants(const char* pName)
{
    if (!pName)
        return;
    const cMapObjectDatabase& types = GetMapObjectDatabase();
    const float scale = g_pClientGame ? g_pClientGame->m_fKingdomModelScale : m_fKingdomScale;
    // Joins name and suffix, so "Castle_2" looks up the object types "Castle_2_Upgrade" and
    // "Castle_2_Damaged". An unknown type gives null, and GetShownModel then falls back to the
    // main instance.
    auto variant = [&](const char* pSuffix) -> cModelInstance* {
        const cMapObjectType* type = types.FindObjectTypeByName((std::string(pName) + pSuffix).c_str());
        cModelInstance* instance = type ? NewInstance(type->modelFile.c_str()) : nullptr;
        if (instance)
            instance->SetScale(scale, scale, scale);
        return instance;
    };
    ReleaseInstance(&m_pUpgrade);
    ReleaseInstance(&m_pDamaged);
    m_pUpgrade = variant("_Upgrade");
    m_pDamaged = variant("_Damaged");
}

void cClientResourceBuildingGraphic::SetFlagHeraldry(int32_t player, bool bLarge, bool bVariant)
{
    // The pole and cloth are made on the first call only. Later calls can change the material, but
    // bLarge no longer has an effect, because the scale is set only when the parts are created.
    if (!m_pFlagPole && !m_pFlagCloth)
    {
        const float scale = bLarge ? kLargeFlagScale : kSmallFlagScale;
        m_pFlagPole = NewInstance(kFlagPoleModel);
        m_pFlagCloth = NewInstance(kFlagClothModel);
        for (cModelInstance* part : {m_pFlagPole, m_pFlagCloth})
            if (part)
                part->SetScale(scale, scale, scale);
        LoopOwnAnimation(m_pFlagCloth, kFlagClothModel, WavingSpeed());
        AttachFlagTo(m_pInstance);
    }
    const cHouseHeraldry* heraldry = GetHeraldrySystem().GetHouseHeraldry(player);
    cMaterial* material = heraldry ? (bVariant ? heraldry->m_pNeutralSymbol : heraldry->m_pHouseSymbol) : nullptr;
    if (material && m_pFlagCloth)
    {
        // The heraldry record keeps its own pointer to this material, so the cloth's use is
        // counted as a further reference before the material is applied. The tinted materials are
        // passed on without this step.
        ++material->m_iReferences;
        ApplyMaterial(m_pFlagCloth, material);
    }
}

void cClientResourceBuildingGraphic::DetachFlag()
{
    for (cModelInstance* part : {m_pFlagPole, m_pFlagCloth})
        if (part)
            part->Detach();
    m_pFlagCarrier = nullptr;
}

// Always detaches first, so a null instance leaves the flag loose with no carrier. The carrier is
// recorded even if the model lacks the flag node; otherwise Draw would find a difference and
// repeat the search every frame.
void cClientResourceBuildingGraphic::AttachFlagTo(cModelInstance* pInstance)
{
    DetachFlag();
    if (!pInstance)
        return;
    AttachAt(m_pFlagPole, pInstance, kFlagNode);
    AttachAt(m_pFlagCloth, pInstance, kFlagNode);
    m_pFlagCarrier = pInstance;
}

cModelInstance* cClientResourceBuildingGraphic::GetShownModel() const
{
    if (!(m_uFlags & BUILDING_CASTLE))
        return m_pInstance;
    const cServerResourceObject* object = GetClientServerObject(m_pOwner);
    const cServerResourceParcel* parcel = object && object->HasData() && g_pServerParcelTable
                                              ? g_pServerParcelTable->GetParcel(object->GetData().GetParcelIDUnder())
                                              : nullptr;
    // The kind has to be tested before the cast below, since only a castle parcel holds the values
    // read there.
    if (!parcel || parcel->GetKind() != cServerResourceParcel::KIND_CASTLE)
        return m_pInstance;
    float upgrade = 0.0f;
    int32_t damage = 0;
    GetCastleDisplayValues(*static_cast<const cServerResourceCastleParcel*>(parcel), upgrade, damage);
    // An upgrade under way outranks damage: with 12.5 points left to build and 3 damaged
    // components the upgrade model is shown. The damaged model appears only once no points are
    // left.
    if (upgrade > 0.0f)
        return m_pUpgrade ? m_pUpgrade : m_pInstance;
    if (damage != 0)
        return m_pDamaged ? m_pDamaged : m_pInstance;
    return m_pInstance;
}

void cClientResourceBuildingGraphic::Draw()
{
    const cServerResourceObject* object = GetClientServerObject(m_pOwner);
    if (IsOwnerHidden() || !m_pInstance || !object || !object->HasData())
        return;
    const float* position = object->GetData().GetPosition();
    // Runs on the first draw that gets this far, because the castle bit decides in GetShownModel
    // whether the parcel is consulted at all. The classified bit keeps the name comparison from
    // being repeated each frame.
    if (!(m_uFlags & BUILDING_CLASSIFIED))
    {
        m_uFlags |= BUILDING_CLASSIFIED;
        const std::u16string& name = m_pInstance->m_pModel ? m_pInstance->m_pModel->m_Name : std::u16string();
        for (const char16_t* castle : {u"Castle_1", u"Castle_2", u"Castle_3", u"Castle_4"})
            if (ModelStemIs(name, castle))
                m_uFlags |= BUILDING_CASTLE;
    }
    // Cannot be null here, since m_pInstance was tested above and is the fallback of every branch.
    // When a castle changes between its normal, upgrade and damaged models, the flag moves along
    // to the new one.
    cModelInstance* shown = GetShownModel();
    if (shown != m_pFlagCarrier && (m_pFlagPole || m_pFlagCloth))
        AttachFlagTo(shown);
    // Only the shown model is placed; the pole and cloth follow through their attachment to it.
    shown->SetPosition(position[0], position[1], position[2]);
    QueueInstance(shown, GROUP_MODELS);
    QueueInstance(m_pFlagPole, GROUP_POLE);
    QueueInstance(m_pFlagCloth, GROUP_FIGURES);
    if (IsHighlighted() && m_pHighlightedIndicator)
    {
        m_pHighlightedIndicator->SetPosition(position[0], position[1], position[2]);
        QueueInstance(m_pHighlightedIndicator, GROUP_RINGS);
    }
    if (m_bSelectedMark && m_pSelectedIndicator)
    {
        m_pSelectedIndicator->SetPosition(position[0], position[1], position[2]);
        QueueInstance(m_pSelectedIndicator, GROUP_RINGS);
    }
    // The marks count for this frame only. A highlight held through m_bHighlight is not touched
    // and stays lit.
    m_bSelectedMark = m_bHighlightedMark = 0;
}

// ---------------------------------------------------------------------------
// Ships

cClientResourceShipGraphic::~cClientResourceShipGraphic() { ReleaseInstance(&m_pMoving); }

void cClientResourceShipGraphic::SetHouseColour(int32_t player)
{
    // The standing model's texture is used for both instances. A moving model that is not loaded
    // yet is skipped here and gets its colour from LoadMovingModel.
    const std::u16string texture = FirstTextureOf(m_pInstance);
    if (texture.empty())
        return;
    for (cModelInstance* instance : {m_pInstance, m_pMoving})
        if (instance)
            ApplyMaterial(instance, TintedMaterial(texture.c_str(), HouseColour(player)));
}

void cClientResourceShipGraphic::LoadMovingModel(uint32_t colour)
{
    ReleaseInstance(&m_pMoving);
    m_pMoving = NewInstance(kMovingModel);
    const std::u16string texture = FirstTextureOf(m_pMoving);
    if (m_pMoving && !texture.empty())
        ApplyMaterial(m_pMoving, TintedMaterial(texture.c_str(), colour));
    LoopOwnAnimation(m_pMoving, kMovingModel, 1.0f);
    LoopOwnAnimation(m_pInstance, kStandModel, 1.0f);
}

cModelInstance* cClientResourceShipGraphic::GetShownModel() const
{
    const cServerResourceObject* object = GetClientServerObject(m_pOwner);
    // The type is tested before the cast, so an owner that is no ship counts as standing. The
    // standing instance is also shown when the moving model could not be loaded.
    const bool moving = object && object->GetType() == cServerResourceObject::TYPE_SHIP && object->HasData() &&
                        (static_cast<const cServerResourceShip*>(object)->GetShipData().m_uFlags & SHIP_MOVING);
    return moving && m_pMoving ? m_pMoving : m_pInstance;
}

void cClientResourceShipGraphic::Draw()
{
    const cServerResourceObject* object = GetClientServerObject(m_pOwner);
    if (IsOwnerHidden() || !m_pInstance || !object || object->GetType() != cServerResourceObject::TYPE_SHIP ||
        !object->HasData())
        return;
    const cServerResourceShipData& ship = static_cast<const cServerResourceShip*>(object)->GetShipData();
    // A local copy, so that the correction below does not alter the ship's data.
    float position[3] = {ship.GetPosition()[0], ship.GetPosition()[1], ship.GetPosition()[2]};
    if (IsMultiplayerClient())
    {
        // A client carries the ship forward by its last step for each tick since its last recorded
        // move. With the last move at tick 100, the game at tick 103 and a displacement of 0.5
        // along x, the ship is drawn 1.5 further along x.
        const int32_t behind = GetServerGame().m_iTick - ship.m_iLastMoveTick;
        if (behind > 0)
            for (int32_t i = 0; i < 3; ++i)
                position[i] += float(behind) * ship.m_LastDisplacement[i];
    }
    cModelInstance* shown = GetShownModel();
    const float* d = ship.m_LastDisplacement;
    // The heading follows the last step: a displacement of (0, 1) gives a quarter turn, about
    // 1.571 radians. For a step without x and y the shown instance keeps its facing, where atan2
    // of two zeros would turn it to 0.
    const float facing = d[0] != 0.0f || d[1] != 0.0f ? std::atan2(d[1], d[0]) : shown->GetFacing();
    Place(shown, position, facing);
    QueueInstance(shown, GROUP_FIGURES);
}

// ---------------------------------------------------------------------------
// Armies

cClientResourceArmyGraphic::~cClientResourceArmyGraphic()
{
    ReleaseInstance(&m_pPennant);
    ReleaseInstance(&m_pPole);
    ReleaseInstance(&m_pRedRing);
    ReleaseInstance(&m_pWhiteRing);
}

bool cClientResourceArmyGraphic::SetModel(cModel* pModel)
{
    if (!cClientAnimatedModel::SetModel(pModel))
        return false;
    // The rings are remade only after the base class has accepted the model, so a refused model
    // keeps the old ones.
    ReleaseInstance(&m_pRedRing);
    ReleaseInstance(&m_pWhiteRing);
    m_pRedRing = NewInstance(kRedRing);
    m_pWhiteRing = NewInstance(kWhiteRing);
    return true;
}

void cClientResourceArmyGraphic::SetSelectionScale(float x, float y, float z)
{
    cClientAnimatedModel::SetSelectionScale(x, y, z);
    for (cModelInstance* ring : {m_pRedRing, m_pWhiteRing})
        if (ring)
            ring->SetScale(x, y, z);
}

void cClientResourceArmyGraphic::BuildPennant(int32_t player)
{
    ReleaseInstance(&m_pPole);
    ReleaseInstance(&m_pPennant);
    char16_t pole[260];
    // Uses the count stored by SetPoleCount, which may therefore be called before or after this.
    GetArmyPoleFile(m_iPoleCount, pole, 260);
    m_pPole = AttachModel(pole, kHandBone);
    m_pPennant = AttachModel(kPennantModel, kHandBone);
    const cHouseHeraldry* heraldry = GetHeraldrySystem().GetHouseHeraldry(player);
    if (cMaterial* pattern = heraldry ? heraldry->m_pLargePattern : nullptr; pattern && m_pPennant)
    {
        ++pattern->m_iReferences;
        ApplyMaterial(m_pPennant, pattern);
    }
    LoopOwnAnimation(m_pPennant, kPennantModel, PennantSpeed());
    // Both parts have just been put in the hand, so the planted bit of an earlier pennant must not
    // survive; SetPoleCount would otherwise put the next pole on the pole node.
    m_uFlags &= ~PENNANT_PLANTED;
}

void cClientResourceArmyGraphic::SetPoleCount(int32_t n)
{
    if (n == m_iPoleCount)
        return;
    // The count is stored even without a pole, so that a later BuildPennant picks the right file.
    m_iPoleCount = n;
    if (!m_pPole)
        return;
    ReleaseInstance(&m_pPole);
    char16_t pole[260];
    GetArmyPoleFile(n, pole, 260);
    // The new pole goes where the old one stood, as told by the planted bit, and so stays together
    // with the pennant.
    m_pPole = AttachModel(pole, IsPennantPlanted() ? kPoleNode : kHandBone);
}

void cClientResourceArmyGraphic::PlantPennant()
{
    AttachInstance(m_pPole, kPoleNode);
    if (AttachInstance(m_pPennant, kPoleNode))
        LoopOwnAnimation(m_pPennant, kPennantModel, PennantSpeed());
    m_uFlags |= PENNANT_PLANTED;
}

void cClientResourceArmyGraphic::TakePennant()
{
    // Parts already in the hand are left alone. Draw reaches this every frame for an army in a
    // castle, and attaching again each time would restart the pennant's animation at a new random
    // speed.
    if (!IsAttachedAt(m_pPole, m_pInstance, kHandBone))
        AttachInstance(m_pPole, kHandBone);
    if (!IsAttachedAt(m_pPennant, m_pInstance, kHandBone) && AttachInstance(m_pPennant, kHandBone))
        LoopOwnAnimation(m_pPennant, kPennantModel, PennantSpeed());
    m_uFlags &= ~PENNANT_PLANTED;
}

bool cClientResourceArmyGraphic::IsPennantInHand() const
{
    // A figure without a pennant instance counts as having it in hand as long as the planted bit
    // is clear.
    return !IsPennantPlanted() && (!m_pPennant || IsAttachedAt(m_pPennant, m_pInstance, kHandBone));
}

void cClientResourceArmyGraphic::DrawSword()
{
    // Puts the sword in the right hand and queues nothing itself; that is left to Draw. A sword
    // already there is kept, so repeated calls do no harm.
    if (!m_pSword)
        m_pSword = AttachModel(kSwordModel, kSwordBone);
}

void cClientResourceArmyGraphic::DropSword(bool bTakePennant)
{
    ReleaseInstance(&m_pSword);
    if (bTakePennant)
        TakePennant();
}

void cClientResourceArmyGraphic::SetResourceObjectSelected(bool bSelected)
{
    // This selection lasts until it is taken back, unlike m_bSelectedMark, which Draw clears. The
    // casts are there because the bit operators widen the byte to int.
    m_uFlags = bSelected ? uint8_t(m_uFlags | ARMY_SELECTED) : uint8_t(m_uFlags & ~ARMY_SELECTED);
}

void cClientResourceArmyGraphic::Draw()
{
    const cServerResourceObject* object = GetClientServerObject(m_pOwner);
    if (IsOwnerHidden() || !m_pInstance || !object || object->GetType() != cServerResourceObject::TYPE_ARMY ||
        !object->HasData())
        return;
    const cServerResourceArmyData& army = static_cast<const cServerResourceArmy*>(object)->GetArmyData();
    const uint32_t flags = army.m_uFlags;
    // Garrisons are shown only by the kingdom map's garrison display, which
    // is off.
    if (flags & cServerResourceArmyData::FLAG_GARRISONS)
        return;
    // Under the fog of war another house's army is not shown in the regions
    // that mark the local player.
    const int32_t local = gGame.m_User.m_iPlayerID;
    if (GetFogOfWarSystem().IsOn() && army.m_iOwnerPlayerId != local)
    {
        // An army without a parcel or region passes this test and is drawn, and the local player's
        // own armies never come here.
        const cServerResourceParcel* parcel = army.GetParcel();
        const cParcelRegion* region = parcel ? parcel->GetParcelRegion() : nullptr;
        if (region && region->HasPlayer(local))
            return;
    }
    const float* position = army.GetPosition();
    const bool inCastle = (flags & cServerResourceArmyData::FLAG_BESIEGING) != 0;
    const bool onShip = (flags & cServerResourceArmyData::FLAG_ON_SHIP) != 0;
    // Done before the parts are queued, so that the sword is gone and the pennant back in the hand
    // in this same frame.
    if (inCastle)
        DropSword(true);
    Place(m_pInstance, position, army.GetHeadingRadians());
    if (!onShip)
    {
        QueueMergedInstance(m_pSword, GROUP_ITEMS);
        QueueMergedInstance(m_pPole, GROUP_ITEMS);
        QueueMergedInstance(m_pPennant, GROUP_FIGURES);
    }
    if (inCastle)
    {
        // The figure itself is not queued on this path, so it is updated directly. No ring,
        // highlight or shadow follows, and the marks are cleared here because the end of the
        // method is not reached.
        m_pInstance->Update();
        m_bSelectedMark = m_bHighlightedMark = 0;
        return;
    }
    cModelInstance* ring = nullptr;
    // Being commandable is asked first, so such an army gets the normal indicator even while it
    // retreats. Of the others, a retreating one gets the white ring and the rest the red.
    if (m_bSelectedMark || IsResourceObjectSelected())
        ring = army.IsCommandable() ? m_pSelectedIndicator : army.IsRetreating() ? m_pWhiteRing : m_pRedRing;
    cModelInstance* highlight = m_bHighlightedMark ? m_pHighlightedIndicator : nullptr;
    // These marks are placed one by one at the army's position, without its heading.
    for (cModelInstance* mark : {ring, highlight, m_pShadow})
        if (mark)
            mark->SetPosition(position[0], position[1], position[2]);
    const bool mpClient = IsMultiplayerClient();
    if (!onShip)
        QueueMergedInstance(m_pInstance, GROUP_FIGURES);
    // Aboard a ship the figure and its gear are left out, but the ring is still queued except on a
    // multiplayer client.
    if (ring && !(onShip && mpClient))
        QueueMergedInstance(ring, GROUP_RINGS);
    QueueMergedInstance(highlight, GROUP_RINGS);
    // The shadow gives way to a ring or highlight, even when the ring was chosen but not queued.
    // It also needs shadows switched on and, like the ring, is left out for an army aboard a ship
    // on a multiplayer client.
    if (!ring && !highlight && !GetBaseConfig().m_bNoShadows && (!onShip || !mpClient))
        QueueMergedInstance(m_pShadow, GROUP_SHADOW);
    m_bSelectedMark = m_bHighlightedMark = 0;
}
