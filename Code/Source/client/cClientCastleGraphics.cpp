/*
 * Draws castle components on the client: walls, towers, keeps, gatehouses and castle buildings.
 * Apart from buildings, a graphic borrows its main model and structural pieces from the animation
 * machine on its owner, so the machine has to build them before SetModelByName or AttachPiece
 * picks them up. Doors and flags are made here, hung on bones of the main piece and released here.
 * A draw first records position and facing and draws the main piece, then queues the other pieces,
 * which reuse that placement unless they hang on a bone. Server state picks damaged flags,
 * heraldry and some render groups, while the map editor substitutes its own choices.
 */
#include "client/cClientCastleGraphics.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientGameObject.h"
#include "client/cClientRandom.h"
#include "core/TextUtil.h"
#include "houses/cHeraldrySystem.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cModelInstance.h"
#include "shell/util_Game.h"

namespace {
constexpr float kPieceFacingScale = 6.2831853f;
// Stone-less inner walls, connectors, machicolations and doors.
constexpr int32_t kGroupInner = 8;
// Castle editing is one particular value of the editor mode; IsMapEditor accepts every nonzero
// mode, so the castle editor passes both tests.
constexpr int32_t kCastleEditorMode = 3;
using Slots = cClientCastleComponentASM;

// These node names must match bones in the main piece's model. Where the bone is missing,
// PieceBone gives -1 and nothing is attached.
constexpr const char* kHangingNodeA = "HangingFlag_Attachment_NodeA";
constexpr const char* kHangingNodeB = "HangingFlag_Attachment_NodeB";
constexpr const char* kKeepFlagNode = "Flag_Attachment_Node";
constexpr const char* kDrawbridgeNode = "Drawbridge_Attachment_Node";
constexpr const char16_t* kBarracksFlagAnimation =
    u"Graphics\\Battle Level\\ENVIRONMENT\\Non-castle Buildings\\BL_GarrisonBarracksFlag.gr2";

bool IsCastleEditor() { return gGame.IsMapEditorActive() == kCastleEditorMode; }
bool IsMapEditor() { return gGame.IsMapEditorActive() != 0; }
// A random part keeps neighbouring flags from waving in step: a roll of 0 gives speed 0.4, a roll
// of 50 gives 0.55.
float FlagWavingSpeed() { return float(ClientRandomInt(99)) * 0.003f + 0.4f; }

// Compares without regard to case and treats a null name as no match, so callers can pass on names
// unchecked.
bool NameIs(const char* pName, const char* pWanted) { return pName && strcasecmp(pName, pWanted) == 0; }

// The bone of the instance's model, -1 when it has none of that name.
int32_t PieceBone(const cModelInstance* pInstance, const char* pNode)
{
    // A missing instance, model or node name ends up as -1 too, so callers need just one test, and
    // a bone of 0 or more proves that the parent exists.
    return pInstance && pInstance->m_pModel && pNode ? pInstance->m_pModel->FindBone(pNode) : -1;
}

// Moves a piece to a bone of the parent. With no piece or no bone it returns before Detach, so an
// existing attachment is left as it was.
void AttachPieceAt(cModelInstance* pPiece, cModelInstance* pParent, int32_t bone)
{
    if (!pPiece || bone < 0)
        return;
    // Detach comes first because the same machine piece can be handed over again while it still
    // hangs on an earlier parent or bone.
    pPiece->Detach();
    pPiece->AttachToBone(pParent, bone);
}

// The house heraldry the map editor shows on every flag, built once.
cHouseHeraldry& DefaultHeraldry()
{
    // Built at the first call and kept for the rest of the run, since cloths go on using the
    // symbol material that belongs to this record.
    static cHouseHeraldry* s_pDefault = [] {
        auto* record = new cHouseHeraldry;
        record->m_iColor = 0;
        record->m_iTrim = 0;
        record->m_iPattern = 0;
        GetHeraldrySystem().BuildSmallSymbols(*record);
        return record;
    }();
    return *s_pDefault;
}

// The type of the component the client object names.
const cCastleComponentType* OwnType(const cClientGameObject* pOwner)
{
    // Null when there is no owner, no name, no component table or no entry for the name; the draw
    // code then uses a height offset of 0.
    const char* name = pOwner ? pOwner->GetName() : nullptr;
    return name && gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(name) : nullptr;
}

// The flag model a garrison barracks of the name flies (the two infantry
// barracks take each other's).
const char* BarracksFlag(const char* pName)
{
    static const struct {
        const char* barracks;
        const char* flag;
    } kFlags[] = {
        {"GarrisonBarracks_Bowmen", "GarrisonBarracks_Flag_Bowmen"},
        {"GarrisonBarracks_Crossbowmen", "GarrisonBarracks_Flag_Crossbowmen"},
        {"GarrisonBarracks_HeavyInfantry", "GarrisonBarracks_Flag_LtInfantry"},
        {"GarrisonBarracks_LtInfantry", "GarrisonBarracks_Flag_HeavyInfantry"},
        {"GarrisonBarracks_Spearmen", "GarrisonBarracks_Flag_Spearmen"},
    };
    for (const auto& f : kFlags)
        if (NameIs(pName, f.barracks))
            return f.flag;
    // A name outside the table is returned unchanged and so serves as the flag's own component
    // name.
    return pName;
}

// Goes over the whole array, empty slots included, and passes the address of the slot so that the
// release works on the stored pointer itself.
void ReleaseAll(cModelInstance** ppSlots, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        cClientModel::ReleaseInstance(&ppSlots[i]);
}
}  // namespace

// ---------------------------------------------------------------------------
// cClientCastleComponentGraphic

cClientCastleComponentGraphic::~cClientCastleComponentGraphic() { m_pInstance = nullptr; }

// The machine is looked up at each use instead of being stored. The cast gives null when the
// owner's machine is not one for castle components, and the piece methods then do nothing.
cClientCastleComponentASM* cClientCastleComponentGraphic::GetMachine() const
{
    return m_pOwner ? dynamic_cast<cClientCastleComponentASM*>(m_pOwner->m_pASM) : nullptr;
}

// The result is borrowed: the machine deletes it, so it must not go through ReleaseInstance here.
cModelInstance* cClientCastleComponentGraphic::MachinePiece(int32_t slot) const
{
    const cClientCastleComponentASM* machine = GetMachine();
    return machine ? machine->GetPiece(slot) : nullptr;
}

// Null in the castle editor, or when the server object is not a castle component; callers have to
// expect that.
const cServerBattleCastleComponent* cClientCastleComponentGraphic::GetServerComponent() const
{
    return m_pOwner && m_pOwner->m_pServerBattleObject ? m_pOwner->m_pServerBattleObject->AsCastleComponent()
                                                        : nullptr;
}

// Any loss of hit points counts, so 99 of 100 is damaged and 100 of 100 is not. Without server
// data the component counts as undamaged.
bool cClientCastleComponentGraphic::IsDamaged() const
{
    const cServerBattleCastleComponent* component = GetServerComponent();
    const cServerBattleGameObjectData* data = component ? component->GetData() : nullptr;
    return data && data->m_HitPoints < data->m_MaxHitPoints;
}

void cClientCastleComponentGraphic::DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup)
{
    // Position and facing must be stored before any piece is queued, because QueuePiece reads
    // them. That is why the derived DrawAt methods call this one first.
    m_Position[0] = x, m_Position[1] = y, m_Position[2] = z;
    m_fFacing = facing.ToFloat() * -kPieceFacingScale;
    cClientModel::DrawAt(x, y, z, facing, renderGroup);
}

void cClientCastleComponentGraphic::QueuePiece(cModelInstance* pPiece, int32_t renderGroup, float raise)
{
    if (!pPiece)
        return;
    // An attached piece takes its place from its parent's bone, so setting a position here is left
    // to free pieces. The raise therefore has no effect on an attached piece.
    if (!pPiece->IsAttached())
    {
        pPiece->SetFacing(m_fFacing);
        pPiece->SetPosition(m_Position[0], m_Position[1], m_Position[2] + raise);
    }
    QueueInstance(pPiece, renderGroup);
}

// The name is ignored, as the machine has already chosen the model. True means that a machine was
// found; the main piece can still be null, which the derived DrawAt methods check.
bool cClientCastleComponentGraphic::SetModelByName(const char* /*pName*/)
{
    if (!GetMachine())
        return false;
    m_pInstance = MachinePiece(Slots::PIECE_MAIN);
    return true;
}

void cClientCastleComponentGraphic::SetDoor(cModelInstance** ppSlot, const char* pComponentName, const char* pNode)
{
    // The old door is released before the node is looked up, so a main piece without that node
    // ends up with no door instead of keeping the earlier one.
    ReleaseInstance(ppSlot);
    const int32_t bone = PieceBone(m_pInstance, pNode);
    if (bone < 0)
        return;
    *ppSlot = NewComponentInstance(pComponentName, false);
    AttachPieceAt(*ppSlot, m_pInstance, bone);
}

// An index outside 0 to kSlots - 1 is ignored, which keeps callers from writing past the door
// arrays.
void cClientCastleComponentGraphic::SetDoorSlot(cModelInstance** ppSlots, int32_t i, const char* pComponentName,
                                                const char* pNode)
{
    if (i >= 0 && i < kSlots)
        SetDoor(&ppSlots[i], pComponentName, pNode);
}

void cClientCastleComponentGraphic::QueueDoors(cModelInstance* const* ppWallDoors, cModelInstance* const* ppGroundDoors)
{
    for (int32_t i = 0; i < kSlots; ++i)
    {
        // Empty slots need no test here, because QueuePiece returns at once on null.
        QueuePiece(ppWallDoors[i], kGroupInner);
        QueuePiece(ppGroundDoors[i], kGroupInner);
    }
}

void cClientCastleComponentGraphic::SetFlag(cModelInstance** ppCloth, cModelInstance** ppPole, const char* pNode,
                                            const char16_t* pCloth, const char16_t* pPole,
                                            const char16_t* pDamagedCloth, const char16_t* pDamagedPole)
{
    if (!ppCloth || !ppPole)
        return;
    // The former cloth and pole are released first, so this can be called again whenever the main
    // piece changes with a damage stage.
    ReleaseInstance(ppCloth);
    ReleaseInstance(ppPole);
    // The castle editor shows whole flags whatever the hit points say. Elsewhere one lost hit
    // point is enough for the damaged pair.
    const bool damaged = IsDamaged() && !IsCastleEditor();
    // The component names are UTF-16 here while NewComponentInstance takes narrow text. The local
    // strings keep the converted text alive during the calls that use c_str().
    const std::string cloth = U16ToUtf8(damaged ? pDamagedCloth : pCloth);
    const std::string pole = U16ToUtf8(damaged ? pDamagedPole : pPole);
    *ppCloth = NewComponentInstance(cloth.c_str(), true);
    *ppPole = NewComponentInstance(pole.c_str(), false);
    ApplyHeraldry(*ppCloth, *ppPole, pNode);
}

void cClientCastleComponentGraphic::SetHangingFlag(cModelInstance** ppCloth, cModelInstance** ppPole, const char* pNode)
{
    SetFlag(ppCloth, ppPole, pNode, u"CastleHangingFlag", u"CastleHangingFlagPole", u"CastleHangingFlag_Dam",
            u"CastleHangingFlagPole_Dam");
}

void cClientCastleComponentGraphic::SetKeepFlag(cModelInstance** ppCloth, cModelInstance** ppPole, const char* pNode)
{
    SetFlag(ppCloth, ppPole, pNode, u"CastleKeepFlag", u"CastleKeepFlagPole", u"CastleKeepFlag_Dam",
            u"CastleKeepFlagPole_Dam");
}

// Hangs cloth and pole on the same node and puts the house symbol on the cloth alone. Outside the
// editor the symbol belongs to the player who holds the server component; with no component or
// heraldry the cloth gets no symbol.
void cClientCastleComponentGraphic::ApplyHeraldry(cModelInstance* pCloth, cModelInstance* pPole, const char* pNode)
{
    const cServerBattleCastleComponent* component = GetServerComponent();
    // Tests for any editor mode, not just the castle editor, and does so before looking at the
    // component, so the default heraldry wins even if a component exists.
    const cHouseHeraldry* heraldry = IsMapEditor() ? &DefaultHeraldry()
                                     : component   ? GetHeraldrySystem().GetHouseHeraldry(component->GetPlayerID())
                                                   : nullptr;
    cMaterial* pattern = heraldry ? heraldry->m_pHouseSymbol : nullptr;
    if (pCloth)
        pCloth->SetMaterial(nullptr);
    const int32_t bone = PieceBone(m_pInstance, pNode);
    if (bone < 0)
        return;
    if (pCloth)
    {
        AttachPieceAt(pCloth, m_pInstance, bone);
        if (pattern)
        {
            // The symbol material is shared by the flags of a house, so one more reference is
            // counted for this cloth before it is handed over.
            ++pattern->m_iReferences;
            pCloth->SetMaterial(pattern);
        }
        // The scale is set with or without a symbol; it fits the texture coordinates to one
        // heraldry cell.
        pCloth->SetUScale(kHeraldryCellScale);
        pCloth->SetVScale(kHeraldryCellScale);
    }
    AttachPieceAt(pPole, m_pInstance, bone);
}

// ---------------------------------------------------------------------------
// Walls

void cClientWallCastleComponentGraphic::DrawAt(float x, float y, float z, cFixed facing, int32_t /*renderGroup*/)
{
    if (!IsDrawnAtDetailLevel() || !m_pInstance)
        return;
    cClientCastleComponentGraphic::DrawAt(x, y, z, facing, GROUP_POLE);
    // Stone faces are drawn in the same group as the wall's top, other faces in the inner group.
    // m_bStone comes from the name given to SetModelByName.
    const int32_t innerGroup = m_bStone ? GROUP_POLE : kGroupInner;
    QueuePiece(m_pInner, innerGroup);
    QueuePiece(m_pOuter, innerGroup);
    QueuePiece(m_pLeftEnd, GROUP_POLE);
    QueuePiece(m_pLeftSecond, kGroupInner);
    QueuePiece(m_pRightEnd, GROUP_POLE);
    QueuePiece(m_pRightSecond, kGroupInner);
    QueuePiece(m_pMachicolations, kGroupInner);
    QueuePiece(m_pButtressOrDoor, kGroupInner);
    // The cauldron piece is drawn in the editor modes alone, raised by the type's height offset
    // because the piece is placed at the wall's own position.
    if (IsMapEditor())
    {
        const cCastleComponentType* type = OwnType(m_pOwner);
        QueuePiece(m_pCauldron, GROUP_POLE, type ? float(type->m_iHeightOffset) : 0.0f);
    }
}

bool cClientWallCastleComponentGraphic::SetModelByName(const char* pName)
{
    if (!GetMachine())
        return false;
    m_pInstance = MachinePiece(Slots::PIECE_MAIN);
    m_pInner = MachinePiece(Slots::PIECE_INNER);
    m_pOuter = MachinePiece(Slots::PIECE_OUTER);
    // The end pieces depend on the neighbouring components, so they are cleared and stay empty
    // until they are set again. Machicolations, cauldron and buttress or door are kept.
    m_pLeftEnd = m_pLeftSecond = m_pRightEnd = m_pRightSecond = nullptr;
    // The search is case-sensitive: a name containing "Stone" sets the flag, one with "stone" does
    // not.
    m_bStone = pName && std::strstr(pName, "Stone") != nullptr;
    return true;
}

bool cClientWallCastleComponentGraphic::SetMaterialByName(const char* pName, int32_t variant)
{
    // The base method works on m_pInstance, so each piece is put there in turn and the main piece
    // is restored afterwards. Leaving the loop early would leave the graphic drawing a side piece
    // as its main one.
    cModelInstance* main = m_pInstance;
    for (cModelInstance* piece : {m_pInstance, m_pInner, m_pOuter, m_pLeftEnd, m_pRightEnd})
    {
        if (!piece)
            continue;
        m_pInstance = piece;
        cClientModel::SetMaterialByName(pName, variant);
    }
    m_pInstance = main;
    return true;
}

void cClientWallCastleComponentGraphic::AttachPiece(const char* pName)
{
    if (!GetMachine())
        return;
    if (NameIs(pName, "Machicolations"))
        m_pMachicolations = MachinePiece(Slots::PIECE_MACHICOLATIONS);
    else if (NameIs(pName, "Cauldron_Main"))
        m_pCauldron = MachinePiece(Slots::PIECE_CAULDRON);
    else if (NameIs(pName, "Buttress"))
        m_pButtressOrDoor = MachinePiece(Slots::PIECE_BUTTRESS);
    else if (NameIs(pName, "Ground_Door"))
    {
        // Buttress and ground door share one pointer, so the one attached last replaces the other
        // on screen.
        m_pButtressOrDoor = MachinePiece(Slots::PIECE_GROUND_DOOR);
        const cCastleComponentType* type = OwnType(m_pOwner);
        // The door hangs on the inner face, not on the top, and the bone depends on the material.
        // A component whose type is not found uses the ladder bone.
        const char* bone = type && type->IsStone() ? "Door_Attachment" : "Ladder_Attachment";
        AttachPieceAt(m_pButtressOrDoor, m_pInner, PieceBone(m_pInner, bone));
    }
}

// Only the borrowed pointer is dropped; the machine still owns the piece. Either "Buttress" or
// "Ground_Door" clears the shared pointer, whichever of the two was showing.
void cClientWallCastleComponentGraphic::DetachPiece(const char* pName)
{
    if (NameIs(pName, "Machicolations"))
        m_pMachicolations = nullptr;
    else if (NameIs(pName, "Cauldron_Main"))
        m_pCauldron = nullptr;
    else if (NameIs(pName, "Buttress") || NameIs(pName, "Ground_Door"))
        m_pButtressOrDoor = nullptr;
}

// ---------------------------------------------------------------------------
// Towers

cClientTowerCastleComponentGraphic::~cClientTowerCastleComponentGraphic()
{
    // Doors and flags were made by this graphic and are released here. Cap and weapon belong to
    // the machine and are left alone.
    ReleaseDoors();
    ReleaseFlags();
}

void cClientTowerCastleComponentGraphic::DrawAt(float x, float y, float z, cFixed facing, int32_t /*renderGroup*/)
{
    if (!IsDrawnAtDetailLevel() || !m_pInstance)
        return;
    cClientCastleComponentGraphic::DrawAt(x, y, z, facing, GROUP_POLE);
    QueueDoors(m_pWallDoors, m_pGroundDoors);
    for (int32_t i = 0; i < kSlots; ++i)
    {
        QueuePiece(m_pFlagCloths[i], GROUP_FIGURES);
        QueuePiece(m_pFlagPoles[i], GROUP_POLE);
    }
    QueuePiece(m_pCap, GROUP_POLE);
    if (IsMapEditor())
    {
        const cCastleComponentType* type = OwnType(m_pOwner);
        QueuePiece(m_pWeapon, GROUP_POLE, type ? float(type->m_iHeightOffset) : 0.0f);
    }
    const cServerBattleCastleComponent* component = GetServerComponent();
    // Runs at each draw that gets this far, with the server's burn level or 0 when there is no
    // component.
    RunEmitter(component ? component->m_iBurnLevel : 0);
}

// One pointer serves all three weapons, so attaching a second replaces the first. The names must
// match apart from case; an unknown name changes nothing.
void cClientTowerCastleComponentGraphic::AttachPiece(const char* pName)
{
    if (!GetMachine())
        return;
    if (NameIs(pName, "TowerCap"))
        m_pCap = MachinePiece(Slots::PIECE_CAP);
    else if (NameIs(pName, "Catapult"))
        m_pWeapon = MachinePiece(Slots::PIECE_CATAPULT);
    else if (NameIs(pName, "Ballista"))
        m_pWeapon = MachinePiece(Slots::PIECE_BALLISTA);
    else if (NameIs(pName, "Mangonel"))
        m_pWeapon = MachinePiece(Slots::PIECE_MANGONEL);
}

void cClientTowerCastleComponentGraphic::DetachPiece(const char* pName)
{
    if (NameIs(pName, "TowerCap"))
        m_pCap = nullptr;
    else if (NameIs(pName, "Catapult") || NameIs(pName, "Ballista") || NameIs(pName, "Mangonel"))
        m_pWeapon = nullptr;
}

void cClientTowerCastleComponentGraphic::SetWallDoor(int32_t i, const char* pComponentName, const char* pNode)
{
    SetDoorSlot(m_pWallDoors, i, pComponentName, pNode);
}

void cClientTowerCastleComponentGraphic::SetGroundDoor(int32_t i, const char* pComponentName, const char* pNode)
{
    SetDoorSlot(m_pGroundDoors, i, pComponentName, pNode);
}

// Cloth and pole of one flag share the index in two arrays, so both are replaced together.
void cClientTowerCastleComponentGraphic::SetHangingFlagAt(int32_t i, const char* pNode)
{
    if (i >= 0 && i < kSlots)
        SetHangingFlag(&m_pFlagCloths[i], &m_pFlagPoles[i], pNode);
}

void cClientTowerCastleComponentGraphic::ReleaseDoors()
{
    ReleaseAll(m_pWallDoors, kSlots);
    ReleaseAll(m_pGroundDoors, kSlots);
}

void cClientTowerCastleComponentGraphic::ReleaseFlags()
{
    ReleaseAll(m_pFlagCloths, kSlots);
    ReleaseAll(m_pFlagPoles, kSlots);
}

// ---------------------------------------------------------------------------
// Keeps

cClientKeepCastleComponentGraphic::~cClientKeepCastleComponentGraphic()
{
    ReleaseInstance(&m_pHangingCloth);
    ReleaseInstance(&m_pHangingPole);
    RemoveKeepFlag();
}

void cClientKeepCastleComponentGraphic::DrawAt(float x, float y, float z, cFixed facing, int32_t /*renderGroup*/)
{
    if (!IsDrawnAtDetailLevel() || !m_pInstance)
        return;
    cClientCastleComponentGraphic::DrawAt(x, y, z, facing, GROUP_POLE);
    QueuePiece(m_pHangingPole, GROUP_POLE);
    QueuePiece(m_pHangingCloth, GROUP_FIGURES);
    QueuePiece(m_pKeepPole, GROUP_POLE);
    QueuePiece(m_pKeepCloth, GROUP_FIGURES);
}

bool cClientKeepCastleComponentGraphic::SetModelByName(const char* pName)
{
    // The main piece must be set first, because both flags look up their nodes on it. Calling this
    // again for another damage stage rebuilds the flags on the new piece.
    if (!cClientCastleComponentGraphic::SetModelByName(pName))
        return false;
    SetHangingFlag(&m_pHangingCloth, &m_pHangingPole, kHangingNodeA);
    SetKeepFlag(&m_pKeepCloth, &m_pKeepPole, kKeepFlagNode);
    return true;
}

void cClientKeepCastleComponentGraphic::RemoveKeepFlag()
{
    ReleaseInstance(&m_pKeepCloth);
    ReleaseInstance(&m_pKeepPole);
}

// ---------------------------------------------------------------------------
// Gatehouses

cClientGateCastleComponentGraphic::~cClientGateCastleComponentGraphic()
{
    ReleaseInstance(&m_pHangingClothB);
    ReleaseInstance(&m_pHangingPoleB);
    ReleaseDoors();
}

void cClientGateCastleComponentGraphic::DrawAt(float x, float y, float z, cFixed facing, int32_t /*renderGroup*/)
{
    if (!IsDrawnAtDetailLevel() || !m_pInstance)
        return;
    cClientCastleComponentGraphic::DrawAt(x, y, z, facing, GROUP_POLE);
    const cServerBattleCastleComponent* component = GetServerComponent();
    // Flags disappear once the gatehouse is no longer alive, while in the editor, which may have
    // no server component, they are drawn regardless.
    if (IsMapEditor() || (component && component->IsAlive()))
    {
        QueuePiece(m_pHangingPole, GROUP_POLE);
        QueuePiece(m_pHangingPoleB, GROUP_POLE);
        QueuePiece(m_pHangingCloth, GROUP_FIGURES);
        QueuePiece(m_pHangingClothB, GROUP_FIGURES);
    }
    QueueDoors(m_pWallDoors, m_pGroundDoors);
    // The kind is checked before the static_cast, so only a component marked as a gatehouse is
    // read as one.
    const auto* gatehouse = component && component->m_iComponentKind == cServerBattleCastleComponent::kGatehouse
                                ? static_cast<const cServerBattleCastleComponentGatehouse*>(component)
                                : nullptr;
    // An open drawbridge lies on the ground and is queued with it. An open gate of another kind,
    // or a drawbridge that is still closed, stays in the pole group.
    const bool lowered = gatehouse && gatehouse->m_bOpen && gatehouse->m_pGate &&
                         gatehouse->m_pGate->m_iComponentKind == cServerBattleCastleComponent::kDrawbridge;
    QueuePiece(m_pDrawbridge, lowered ? GROUP_GROUND : GROUP_POLE);
    QueuePiece(m_pChains, GROUP_POLE);
    QueuePiece(m_pConnector, GROUP_GROUND);
}

bool cClientGateCastleComponentGraphic::SetModelByName(const char* pName)
{
    if (!cClientCastleComponentGraphic::SetModelByName(pName))
        return false;
    SetHangingFlag(&m_pHangingCloth, &m_pHangingPole, kHangingNodeA);
    SetHangingFlag(&m_pHangingClothB, &m_pHangingPoleB, kHangingNodeB);
    return true;
}

void cClientGateCastleComponentGraphic::SetWallDoor(int32_t i, const char* pComponentName, const char* pNode)
{
    SetDoorSlot(m_pWallDoors, i, pComponentName, pNode);
}

void cClientGateCastleComponentGraphic::SetGroundDoor(int32_t i, const char* pComponentName, const char* pNode)
{
    SetDoorSlot(m_pGroundDoors, i, pComponentName, pNode);
}

void cClientGateCastleComponentGraphic::ReleaseDoors()
{
    ReleaseAll(m_pWallDoors, kSlots);
    ReleaseAll(m_pGroundDoors, kSlots);
}

void cClientGateCastleComponentGraphic::SetDrawbridgePieces(cModelInstance* pPiece, cModelInstance* pChains,
                                                            bool bConnector)
{
    // Without the drawbridge node the call changes nothing: the earlier pieces stay and
    // m_bDrawbridgeSet is not touched.
    const int32_t bone = PieceBone(m_pInstance, kDrawbridgeNode);
    if (bone < 0)
        return;
    // Null is accepted for either piece and simply empties that place, as AttachPieceAt skips
    // null. The connector differs: without bConnector the earlier one is kept.
    m_pDrawbridge = pPiece;
    m_pChains = pChains;
    if (bConnector)
        m_pConnector = MachinePiece(Slots::PIECE_CONNECTOR);
    AttachPieceAt(m_pDrawbridge, m_pInstance, bone);
    AttachPieceAt(m_pChains, m_pInstance, bone);
    m_bDrawbridgeSet = 1;
}

// ---------------------------------------------------------------------------
// Castle buildings

cClientBuildingCastleComponentGraphic::~cClientBuildingCastleComponentGraphic()
{
    // Unlike the other components, a building loads its model itself through cClientModel, so the
    // main instance is released here along with the flag.
    ReleaseInstance(&m_pFlag);
    ReleaseInstance(&m_pInstance);
}

void cClientBuildingCastleComponentGraphic::DrawAt(float x, float y, float z, cFixed facing, int32_t /*renderGroup*/)
{
    if (!IsDrawnAtDetailLevel() || !m_pInstance)
        return;
    cClientCastleComponentGraphic::DrawAt(x, y, z, facing, GROUP_MODELS);
    QueuePiece(m_pFlag, GROUP_MODELS);
}

bool cClientBuildingCastleComponentGraphic::SetModelByName(const char* pName)
{
    if (!pName)
        return false;
    // The old flag goes before the kind of building is known, so a change from barracks to another
    // building leaves no flag behind.
    ReleaseInstance(&m_pFlag);
    if (!std::strstr(pName, "Garrison"))
        return cClientModel::SetModelByName(pName);
    // All garrison barracks share one model and differ by their flag. "GarrisonBarracks_Bowmen"
    // loads "GarrisonBarracks" and then flies "GarrisonBarracks_Flag_Bowmen".
    if (!cClientModel::SetModelByName("GarrisonBarracks"))
        return false;
    m_pFlag = NewComponentInstance(BarracksFlag(pName), false);
    LoopOwnAnimation(m_pFlag, kBarracksFlagAnimation, FlagWavingSpeed());
    return true;
}
