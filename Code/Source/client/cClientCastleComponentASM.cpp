/*
 * Keeps the look of towers, gatehouses, keeps and walls in step with the hit points and gate state
 * of the battle component behind them. BuildPieces loads the models of a part in advance; Update
 * then compares the hit points with the stage last shown and points the graphic at another loaded
 * piece, so BuildPieces must run first. Stages move forward only, and a collapse takes two
 * updates: one to show the fall piece, the next to play it. The copied layout cell supplies tile,
 * rotation, doors and flags. The machine owns the pieces and the graphic merely borrows them.
 */
#include "client/cClientCastleComponentASM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "battle/cBattleGrid.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientGameObject.h"
#include "client/cClientRandom.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr const char* kCollapseSound = "eSoundType_Wallcollapse";
constexpr const char* kDrawbridgeSound = "Drawbridge";

std::string CastleFormat(const char* pFormat, const std::string& name)
{
    // The format must contain a single %s. A result longer than 511 characters is cut off but
    // still terminated.
    char text[512];
    std::snprintf(text, sizeof(text), pFormat, name.c_str());
    return text;
}

std::string CastleFormatVariant(const char* pFormat, const std::string& name, int32_t variant)
{
    // The format takes the name first and the number second: "%sIn_damage1_v%d" with "StoneWall"
    // and 1 gives "StoneWallIn_damage1_v1".
    char text[512];
    std::snprintf(text, sizeof(text), pFormat, name.c_str(), variant);
    return text;
}

const cCastleComponentType* CastleFindType(const char* pName)
{
    return pName && gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(pName) : nullptr;
}

cAnimation* CastleAnimationOf(const char* pName)
{
    // Animations are found through the component database like models: the name is a component
    // type and its model file is loaded as the animation. An unknown name gives null.
    const cCastleComponentType* type = CastleFindType(pName);
    return type && g_pGrannySystem ? g_pGrannySystem->LoadAnimation(type->m_ModelName.c_str()) : nullptr;
}

bool CastleInCastleEditor() { return gGame.IsMapEditorActive() == cMapEditor::kCastleEditMode; }

// The index turned by the rotation's quarter (0 none, 1 a quarter, 2 a half,
// 3 three quarters) with the offsets of each quarter, modulo the count.
int32_t CastleTurnIndex(int32_t index, int32_t quarter, const int32_t (&offsets)[4], int32_t count)
{
    // The remainder of a negative number is negative in C++, hence the added count and second
    // modulo. Index 1 with offset -4 of 8 gives -3 and then 5.
    return ((index + offsets[quarter & 3]) % count + count) % count;
}

void CastleRefreshEditor()
{
    // Does nothing outside the map editor.
    if (gGame.IsMapEditorActive())
        GetMapEditor().RefreshCastlePieces();
}
}  // namespace

// ---- the base

cClientCastleComponentASM::cClientCastleComponentASM(cClientGameObject* pOwner) : cClientASM(pOwner), m_iStage(0) {}

cClientCastleComponentASM::~cClientCastleComponentASM()
{
    // The client object is going: its graphic goes right after the machine
    // and is not asked again.
    for (cModelInstance*& piece : m_pPieces)
        cClientModel::ReleaseInstance(&piece);
}

void cClientCastleComponentASM::Update(float /*time*/)
{
    float hitPoints = 0.0f, maxHitPoints = 0.0f;
    // The flag is set here and not cleared again. Without battle data GetHitPoints returns false
    // and the object stays visible.
    if (GetHitPoints(hitPoints, maxHitPoints) && hitPoints <= 0.0f && m_pOwner)
        m_pOwner->m_uFlags |= cClientGameObject::FLAG_HIDDEN;
    UpdateFire();
}

void cClientCastleComponentASM::CopyLayoutPiece(const cCastleLayoutPiece& piece)
{
    // The two masks have other names in the layout piece: m_BattleFlags holds the ground doors and
    // m_SecondByte the flags. PlaceLayoutCell writes the same pair back, so the two methods must
    // be changed together.
    m_Layout.m_iTileX = piece.m_iX;
    m_Layout.m_iTileY = piece.m_iY;
    m_Layout.m_iValue = piece.m_iKind;
    m_Layout.m_uFlags = piece.m_uFlags;
    m_Layout.m_uGroundDoorMask = piece.m_BattleFlags;
    m_Layout.m_uFlagMask = piece.m_SecondByte;
    m_Layout.m_Rotation = piece.m_Rotation;
    m_Layout.m_pType = piece.m_pComponentType;
    // From here on GetRotation reads the layout instead of the battle object, and FindNeighbourAt
    // can find this machine.
    m_bLayoutCopied = true;
}

cModelInstance* cClientCastleComponentASM::MakePiece(int32_t slot, const char* pName, const char* pAnimationName)
{
    if (slot < 0 || slot >= PIECE_COUNT)
        return nullptr;
    // Clears borrowed pointers to the old piece before its slot is filled again. If loading fails,
    // the slot stays empty.
    RemovePiece(slot);
    cModelInstance* instance = cClientModel::NewComponentInstance(pName, false);
    // The animation is only bound to the instance here; PlayPieceAnimation starts it later.
    if (instance && pAnimationName)
        if (cAnimation* animation = CastleAnimationOf(pAnimationName))
            instance->AddAnimation(animation, false, 1.0f, 1, 0.0f, nullptr, nullptr);
    m_pPieces[slot] = instance;
    return instance;
}

void cClientCastleComponentASM::RemovePiece(int32_t slot)
{
    if (slot < 0 || slot >= PIECE_COUNT || !m_pPieces[slot])
        return;
    // Nothing may go on showing or following a piece that goes.
    cModelInstance* piece = m_pPieces[slot];
    // Compared by address and not by slot, because a piece can be shown in another role: the fall
    // piece, for instance, is shown as the main one.
    for (cModelInstance** shown :
         {&m_Shown.m_pMain, &m_Shown.m_pInner, &m_Shown.m_pOuter, &m_Shown.m_pCap, &m_Shown.m_pButtress})
        if (*shown == piece)
            *shown = nullptr;
    // Must come before the release, or the graphic would go on drawing an instance that no longer
    // exists.
    ForgetShownPiece(piece);
    cClientModel::ReleaseInstance(&m_pPieces[slot]);
}

void cClientCastleComponentASM::ForgetShownPiece(const cModelInstance* pPiece)
{
    cClientCastleComponentGraphic* graphic = GetCastleGraphic();
    if (!graphic || !pPiece)
        return;
    // Pointers are cleared, not released: the graphic borrows these pieces and the machine owns
    // them. A new borrowed field in a graphic class has to be added to the lists below.
    if (graphic->m_pInstance == pPiece)
        graphic->m_pInstance = nullptr;
    if (auto* wall = dynamic_cast<cClientWallCastleComponentGraphic*>(graphic))
        for (cModelInstance** field : {&wall->m_pInner, &wall->m_pOuter, &wall->m_pLeftEnd, &wall->m_pLeftSecond,
                                       &wall->m_pRightEnd, &wall->m_pRightSecond, &wall->m_pMachicolations,
                                       &wall->m_pCauldron, &wall->m_pButtressOrDoor})
            if (*field == pPiece)
                *field = nullptr;
    if (auto* tower = dynamic_cast<cClientTowerCastleComponentGraphic*>(graphic))
        for (cModelInstance** field : {&tower->m_pCap, &tower->m_pWeapon})
            if (*field == pPiece)
                *field = nullptr;
    if (auto* gate = dynamic_cast<cClientGateCastleComponentGraphic*>(graphic))
        for (cModelInstance** field : {&gate->m_pDrawbridge, &gate->m_pChains, &gate->m_pConnector})
            if (*field == pPiece)
                *field = nullptr;
}

void cClientCastleComponentASM::PlayPieceAnimation(cModelInstance* pInstance, const char* pName, bool bRandomise,
                                                   float speed, int32_t loopCount)
{
    cAnimation* animation = pInstance ? CastleAnimationOf(pName) : nullptr;
    if (!animation)
        return;
    // Bound once and then reused, so repeated plays do not pile up controls on the instance.
    if (!FindControl(pInstance, animation))
        pInstance->AddAnimation(animation, false, 1.0f, 1, 0.0f, nullptr, nullptr);
    // Spreads the speed a little so that several falling parts do not move in step. From speed 1,
    // a draw of 0 gives 0.95 and a draw of 50 leaves it at 1.
    if (bRandomise)
        speed = speed - 0.05f + float(ClientRandomInt(99)) * 0.001f;
    // A piece that was not shown until now has clocks from when it was made:
    // bring them to now, so that the animation starts from its beginning.
    GrannySetModelClock(pInstance->m_pGrannyInstance, ModelDrawState().modelClock);
    // Has to follow the clock change above, since the start is taken from the model's current
    // clock.
    pInstance->StartAnimation(animation->m_iKey, loopCount, speed);
}

bool cClientCastleComponentASM::IsPieceAnimationDone(cModelInstance* pInstance, const char* pName)
{
    cControl* control = FindControl(pInstance, CastleAnimationOf(pName));
    // A piece without this animation counts as finished, so the gate sequence does not wait
    // forever for an animation that could not be loaded.
    if (!control)
        return true;
    // Brings the instance up to date before the remaining time is read from its control.
    pInstance->Update();
    if (GetSecondsLeft(control) > 0.0f)
        return false;
    GrannySetControlActive(control->m_pGrannyControl, false);
    return true;
}

cServerBattleCastleComponent* cClientCastleComponentASM::GetComponent() const
{
    cServerBattleGameObject* object = m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
    return object ? object->AsCastleComponent() : nullptr;
}

bool cClientCastleComponentASM::GetHitPoints(float& hitPoints, float& maxHitPoints) const
{
    const cServerBattleCastleComponent* component = GetComponent();
    const cServerBattleGameObjectData* data = component ? component->GetData() : nullptr;
    // On false the two outputs are left untouched, so callers set them to 0 first and have to test
    // the result before trusting them.
    if (!data)
        return false;
    hitPoints = data->m_HitPoints.ToFloat();
    maxHitPoints = data->m_MaxHitPoints.ToFloat();
    return true;
}

bool cClientCastleComponentASM::IsStoneComponent() const
{
    const cCastleComponentType* type = GetType();
    // Without a component type the material is judged by "Stone" in the name, with a capital S.
    return type ? type->IsStone() : m_Name.find("Stone") != std::string::npos;
}

const cCastleComponentType* cClientCastleComponentASM::GetType() const
{
    // The layout's type goes before a database search by name.
    return m_Layout.m_pType ? m_Layout.m_pType : CastleFindType(m_Name.c_str());
}

cFixed cClientCastleComponentASM::GetRotation() const
{
    // The battle object's facing counts only until a layout piece has been copied; after that the
    // layout's rotation is used even when both exist.
    if (!m_bLayoutCopied)
        if (const cServerBattleCastleComponent* component = GetComponent(); component && component->GetData())
            return component->GetData()->m_Facing;
    return m_Layout.m_Rotation;
}

int32_t cClientCastleComponentASM::GetQuarterTurn() const
{
    // A full turn is 0x10000 raw and a quarter 0x4000. Adding an eighth rounds to the nearest
    // quarter and the mask wraps a full turn: 0x3F00 gives 1, while 0xF000 becomes 0x11000, which
    // gives 4 and then 0.
    return int32_t(((uint32_t(GetRotation().raw) + 0x2000u) >> 14) & 3u);
}

cClientCastleComponentGraphic* cClientCastleComponentASM::GetCastleGraphic() const
{
    return dynamic_cast<cClientCastleComponentGraphic*>(GetGraphic());
}

void cClientCastleComponentASM::MakeStagePieces(int32_t firstSlot, const char* const (&formats)[4])
{
    // Fills four slots in a row, so the enumerators must stay in the order whole, first damage,
    // second damage, fall.
    for (int32_t i = 0; i < 3; ++i)
        MakePiece(firstSlot + i, CastleFormat(formats[i], m_Name).c_str());
    const std::string fall = CastleFormat(formats[3], m_Name);
    // The same name serves as model and as animation, and PlayCollapse must later build that same
    // name to find it.
    MakePiece(firstSlot + 3, fall.c_str(), fall.c_str());
}

void cClientCastleComponentASM::BuildAttachmentsOnce()
{
    if (m_bAttachmentsBuilt)
        return;
    // Set even when RebuildAttachments finds no graphic and returns, so the graphic has to exist
    // by the first Update.
    m_bAttachmentsBuilt = true;
    RebuildAttachments();
}

void cClientCastleComponentASM::ShowMain(int32_t slot, bool bFlags)
{
    // m_Shown is recorded even without a graphic. A piece that failed to load leaves the main
    // model empty.
    m_Shown.m_pMain = GetPiece(slot);
    cClientCastleComponentGraphic* graphic = GetCastleGraphic();
    if (!graphic)
        return;
    graphic->m_pInstance = m_Shown.m_pMain;
    if (!bFlags)
        return;
    // Hanging flags are tied to named nodes of the main model, so they are hung again when that
    // model is exchanged.
    if (auto* gate = dynamic_cast<cClientGateCastleComponentGraphic*>(graphic))
    {
        gate->SetHangingFlag(&gate->m_pHangingCloth, &gate->m_pHangingPole, "HangingFlag_Attachment_NodeA");
        gate->SetHangingFlag(&gate->m_pHangingClothB, &gate->m_pHangingPoleB, "HangingFlag_Attachment_NodeB");
    }
    else if (auto* keep = dynamic_cast<cClientKeepCastleComponentGraphic*>(graphic))
    {
        keep->SetHangingFlag(&keep->m_pHangingCloth, &keep->m_pHangingPole, "HangingFlag_Attachment_NodeA");
        keep->SetKeepFlag(&keep->m_pKeepCloth, &keep->m_pKeepPole, "Flag_Attachment_Node");
    }
}

void cClientCastleComponentASM::PlayCollapse(int32_t slot, const char* pFormat)
{
    // The format must give the name the piece was built with, or no animation is found and only
    // the sound plays.
    PlayPieceAnimation(GetPiece(slot), CastleFormat(pFormat, m_Name).c_str(), true, 1.0f, 1);
    GetSoundManager().PlayObjectSound(kCollapseSound, m_pOwner, false, 0);
    CastleRefreshEditor();
}

const cClientCastleComponentASM* cClientCastleComponentASM::FindNeighbourAt(int32_t tileX, int32_t tileY) const
{
    // The castle's other components that know their layout cell: the battle's
    // components, or the castle editor's pieces.
    const cServerBattleCastleComponent* self = GetComponent();
    const cServerBattle* battle = self ? self->m_pBattle : nullptr;
    auto covers = [&](const cServerBattleCastleComponent* component) -> const cClientCastleComponentASM* {
        const cClientGameObject* client = component->m_pClientObject;
        const auto* machine = client ? dynamic_cast<const cClientCastleComponentASM*>(client->m_pASM) : nullptr;
        // The searching machine itself is left out, and so is one without a copied layout, since
        // its tile is not set.
        if (!machine || machine == this || !machine->m_bLayoutCopied)
            return nullptr;
        // The tile given is the piece's lowest corner. At (4, 7) with a footprint of 3 by 3 it
        // covers x 4 to 6 and y 7 to 9. An unknown type or an extent below 1 counts as one tile.
        int32_t a = 1, b = 1;
        if (const cCastleComponentType* type = machine->GetType())
            type->GetFootprint(machine->m_Layout.m_Rotation, a, b);
        const int32_t x = machine->m_Layout.m_iTileX, y = machine->m_Layout.m_iTileY;
        return tileX >= x && tileX < x + std::max(a, 1) && tileY >= y && tileY < y + std::max(b, 1) ? machine
                                                                                                   : nullptr;
    };
    if (battle)
    {
        for (const cServerBattleCastleComponent* c = battle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
            if (const cClientCastleComponentASM* found = covers(c))
                return found;
        // With a battle present the editor's pieces are not searched as well.
        return nullptr;
    }
    if (gGame.IsMapEditorActive())
        if (const cServerBattleCastleComponent* piece = GetMapEditor().FindCastlePieceAt(tileX, tileY))
            return covers(piece);
    return nullptr;
}

bool cClientCastleComponentASM::IsAliveOrEditor() const
{
    float h = 0.0f, m = 0.0f;
    // Unknown hit points count as alive, which lets editor pieces without battle data join up with
    // their neighbours.
    return !GetHitPoints(h, m) || h > 0.0f;
}

// ---- non-wall components

void cClientCastleNonWallComponentASM::BuildPieces(const char* pName)
{
    // Stored first because the piece names here and in the tower and gatehouse versions are
    // formatted from it. Null becomes an empty name.
    m_Name = pName ? pName : "";
    MakeStagePieces(PIECE_MAIN, {"%s", "%s_Damage1", "%s_Damage2", "%s_Fall"});
    m_iStage = STAGE_INTACT;
    // Only recorded here; the graphic itself is not touched.
    m_Shown.m_pMain = GetPiece(PIECE_MAIN);
}

void cClientCastleNonWallComponentASM::SetMaterialVariant(const char* pName, int32_t variant)
{
    // Another name changes which materials are looked up, not which pieces receive them. The caps,
    // gates and engines of derived classes are not covered by the four slots.
    const std::string name = pName ? pName : m_Name;
    const std::string names[4] = {name, CastleFormat("%s_Damage1", name), CastleFormat("%s_Damage2", name),
                                  CastleFormat("%s_Fall", name)};
    const int32_t slots[4] = {PIECE_MAIN, PIECE_DAMAGE1, PIECE_DAMAGE2, PIECE_FALL};
    for (int32_t i = 0; i < 4; ++i)
        cClientModel::ApplyMaterialVariant(GetPiece(slots[i]), names[i].c_str(), variant);
}

void cClientCastleNonWallComponentASM::UpdateStage()
{
    float h = 0.0f, m = 0.0f;
    if (GetHitPoints(h, m))
    {
        // Exactly half counts as the half stage. With a maximum of 100, 99 down to just above 50
        // shows the first damage, 50 down to just above 0 the second, and 0 or less falls.
        if (h > 0.0f && h > m / 2.0f)
        {
            // The stage is compared as well as the hit points, so the change happens once and
            // regained hit points do not bring back an earlier model.
            if (h < m && m_iStage < STAGE_DAMAGED)
            {
                m_iStage = STAGE_DAMAGED;
                ShowMain(PIECE_DAMAGE1, true);
                // Comes after ShowMain so that doors and flags are set up again with the new main
                // model already in place.
                RebuildAttachments();
            }
        }
        else if (h > 0.0f)
        {
            if (m_iStage < STAGE_HALF)
            {
                m_iStage = STAGE_HALF;
                ShowMain(PIECE_DAMAGE2, false);
            }
        }
        else if (m_iStage < STAGE_FALLING)
        {
            // This update only exchanges the model; the next one starts the animation and the
            // sound. After that the stage is STAGE_FALLEN, which matches none of the branches, so
            // the collapse plays once.
            m_iStage = STAGE_FALLING;
            ShowMain(PIECE_FALL, false);
        }
        else if (m_iStage == STAGE_FALLING)
        {
            m_iStage = STAGE_FALLEN;
            PlayCollapse(PIECE_FALL, "%s_Fall");
        }
    }
    UpdateFire();
}

// ---- towers

void cClientCastleTowerComponentASM::BuildPieces(const char* pName)
{
    // Must come first, because it sets m_Name, which the test for a cap reads.
    cClientCastleNonWallComponentASM::BuildPieces(pName);
    if (m_Name.find("Stone") != std::string::npos)
    {
        MakeStagePieces(PIECE_CAP, {"%s_Cap", "%s_Cap_Damage1", "%s_Cap_Damage2", "%s_Cap_Fall"});
        m_Shown.m_pCap = GetPiece(PIECE_CAP);
    }
    // The three engine models are made for each tower, whether or not an engine stands on it.
    MakePiece(PIECE_CATAPULT, "Catapult");
    MakePiece(PIECE_BALLISTA, "Ballista");
    MakePiece(PIECE_MANGONEL, "Mangonel");
}

void cClientCastleTowerComponentASM::Update(float /*time*/)
{
    BuildAttachmentsOnce();
    float h = 0.0f, m = 0.0f;
    // Both the layout flag and known hit points are needed; otherwise the cap stays as it was.
    if ((m_Layout.m_uFlags & LAYOUT_TOWER_CAP) && GetHitPoints(h, m))
    {
        // The cap uses the same limits as the main model but has no stage counter. It therefore
        // follows the hit points in both directions, except that full hit points give -1 and leave
        // the shown cap alone.
        int32_t cap = -1;
        if (h <= 0.0f)
            cap = PIECE_CAP_FALL;
        else if (h <= m / 2.0f)
            cap = PIECE_CAP_DAMAGE2;
        else if (h < m)
            cap = PIECE_CAP_DAMAGE1;
        // The comparison with the shown piece keeps the fall animation from being started again at
        // each update.
        if (cap != -1 && GetPiece(cap) && m_Shown.m_pCap != GetPiece(cap))
        {
            m_Shown.m_pCap = GetPiece(cap);
            auto* graphic = dynamic_cast<cClientTowerCastleComponentGraphic*>(GetCastleGraphic());
            if (graphic && graphic->m_pCap)  // the cap is attached
                graphic->m_pCap = m_Shown.m_pCap;
            if (cap == PIECE_CAP_FALL)
                PlayPieceAnimation(m_Shown.m_pCap, CastleFormat("%s_Cap_Fall", m_Name).c_str(), true, 1.0f, 1);
        }
    }
    UpdateStage();
}

namespace
{
// The eight door and flag positions around a tower: the neighbour tile
// offsets and the bone suffixes.
constexpr int32_t kTowerNeighbours[8][2] = {{1, -1}, {2, -1}, {4, 1}, {4, 2}, {2, 4}, {1, 4}, {-1, 2}, {-1, 1}};
// Entry i belongs to neighbour i for a tower turned by a half, where the offset in kEightTurn is
// 0. With no turn, position 0 becomes index 4 and uses "E01".
constexpr const char* kSideSuffixes[8] = {"W02", "W01", "N01", "N02", "E01", "E02", "S02", "S01"};
constexpr const char* kGroundSuffixes[8] = {"SW", "W01", "NW", "N01", "NE", "E01", "SE", "S01"};
// Index offsets of the eight positions for none, a quarter, a half and three
// quarters of a turn.
constexpr int32_t kEightTurn[4] = {-4, -6, 0, -2};

using sToggleEntry = cClientCastleComponentASM::sToggleEntry;
// The rim of a tower of 4 by 4 tiles, walked round in order: a corner tile has its own bit and the
// two middle tiles of a side share one. The order matters because turning is done by shifting the
// index.
constexpr sToggleEntry kTowerGroundDoors[12] = {{0, 0, 1},  {1, 0, 2},  {2, 0, 2},   {3, 0, 4},
                                                 {3, 1, 8},  {3, 2, 8},  {3, 3, 16},  {2, 3, 32},
                                                 {1, 3, 32}, {0, 3, 64}, {0, 2, 128}, {0, 1, 128}};
// A quarter turn is three steps on the rim of twelve. With no turn, a click on tile (0, 0) moves
// from index 0 to 6 and switches bit 16, the opposite corner.
constexpr int32_t kTwelveTurn[4] = {-6, -9, 0, -3};
// Only the middle tiles of the sides take flags, with one bit for each of the eight; the corners
// have no entry.
constexpr sToggleEntry kTowerFlags[8] = {{1, 0, 1},  {2, 0, 2},  {3, 1, 4},  {3, 2, 8},
                                         {2, 3, 16}, {1, 3, 32}, {0, 2, 64}, {0, 1, 128}};
// The first four entries serve a gatehouse turned by one or three quarters, the last four the
// other two directions. ToggleGroundDoorAt picks the half by index, so the order must stay.
constexpr sToggleEntry kGateGroundDoors[8] = {{5, 1, 32}, {5, 2, 32}, {0, 1, 2}, {0, 2, 2},
                                              {1, 0, 2},  {2, 0, 2},  {1, 5, 32}, {2, 5, 32}};

// The door bone height of a wall: 10 up to an offset of 14, 25 above 24,
// else 15.
int32_t CastleDoorHeight(const cCastleComponentType* pWall)
{
    // A null type counts as offset 0 and so uses the lowest doors.
    const int32_t offset = pWall ? pWall->m_iHeightOffset : 0;
    return offset <= 14 ? 10 : offset > 24 ? 25 : 15;
}

// A ground door at every position whose bit the mask has.
template <typename Graphic>
void CastleGroundDoors(Graphic& graphic, uint8_t mask, bool stone)
{
    // The bits are not turned here, because the toggle methods already stored them for the turned
    // position. A mask of 5 puts doors at "SW" and "NW".
    for (int32_t i = 0; i < 8; ++i)
        if (mask & (1u << i))
            graphic.SetGroundDoor(i, stone ? "StoneDoor_Ground" : "WoodenDoor_Ground",
                                  (std::string("Door_Attachment_0F_") + kGroundSuffixes[i]).c_str());
}
// The component standing at the offset from the machine's tile when it is a
// wall (with its type), else null.
const cClientCastleComponentASM* CastleWallAt(const cClientCastleComponentASM& self, const int32_t (&offset)[2],
                                              const cCastleComponentType** ppType)
{
    const cClientCastleComponentASM* neighbour =
        self.FindNeighbourAt(self.m_Layout.m_iTileX + offset[0], self.m_Layout.m_iTileY + offset[1]);
    *ppType = neighbour ? neighbour->GetType() : nullptr;
    return *ppType && (*ppType)->m_iKind == cCastleComponentType::KIND_WALL ? neighbour : nullptr;
}

// The wall door of slot i at the bone of the position turned by the quarter,
// as high as the wall.
template <typename Graphic>
void CastleWallDoor(Graphic& graphic, int32_t slot, int32_t position, int32_t quarter,
                    const cCastleComponentType& wall, bool stone)
{
    char bone[64];
    // A wall with an offset of 20 at position 2 of a tower turned by a quarter gives height 15 and
    // index 4, so "Door_Attachment_15F_E01".
    std::snprintf(bone, sizeof(bone), "Door_Attachment_%dF_%s", CastleDoorHeight(&wall),
                  kSideSuffixes[CastleTurnIndex(position, quarter, kEightTurn, 8)]);
    graphic.SetWallDoor(slot, stone ? "StoneDoor_Wall" : "WoodenDoor_Wall", bone);
}
}  // namespace

void cClientCastleTowerComponentASM::RebuildAttachments()
{
    auto* graphic = dynamic_cast<cClientTowerCastleComponentGraphic*>(GetCastleGraphic());
    if (!graphic)
        return;
    // The old doors go first, since the method runs again after damage and after each change in
    // the editor.
    graphic->ReleaseDoors();
    const bool stone = IsStoneComponent();
    const int32_t quarter = GetQuarterTurn();
    for (int32_t i = 0; i < 8; ++i)
    {
        const cCastleComponentType* wallType = nullptr;
        const cClientCastleComponentASM* wall = CastleWallAt(*this, kTowerNeighbours[i], &wallType);
        if (!wall)
            continue;
        // A wall two tiles long: one door, at the even position of the side
        // its rotation matches; the position after it is skipped.
        if (wallType->m_iColumn4 == 2 && i % 2 == 0 && wall->GetQuarterTurn() != i / 2)
            continue;
        // A two-tile wall at positions 0 and 1 with no turn gets its door at 0, and position 1 is
        // stepped over. With another rotation position 0 is passed and the door goes to 1, so
        // there is one door either way.
        CastleWallDoor(*graphic, i, i, quarter, *wallType, stone);
        if (wallType->m_iColumn4 == 2 && i % 2 == 0)
            ++i;
    }
    CastleGroundDoors(*graphic, m_Layout.m_uGroundDoorMask, stone);
    graphic->ReleaseFlags();
    // As with ground doors, the stored bits already allow for the tower's rotation: a mask of 4
    // hangs one flag at "N01".
    for (int32_t i = 0; i < 8; ++i)
        if (m_Layout.m_uFlagMask & (1u << i))
            graphic->SetHangingFlagAt(i, (std::string("HangingFlag_Attachment_Node_") + kSideSuffixes[i]).c_str());
}

void cClientCastleTowerComponentASM::ToggleGroundDoorAt(int32_t tileX, int32_t tileY)
{
    ToggleMaskAt(tileX, tileY, kTowerGroundDoors, 12, kTwelveTurn, m_Layout.m_uGroundDoorMask);
}

void cClientCastleTowerComponentASM::ToggleFlagAt(int32_t tileX, int32_t tileY)
{
    ToggleMaskAt(tileX, tileY, kTowerFlags, 8, kEightTurn, m_Layout.m_uFlagMask);
}

void cClientCastleComponentASM::ToggleMaskAt(int32_t tileX, int32_t tileY, const sToggleEntry* table, int32_t count,
                                             const int32_t (&turns)[4], uint8_t& mask)
{
    // The table holds offsets from the tile of the layout piece. A click on a tile without an
    // entry changes nothing.
    const int32_t dx = tileX - m_Layout.m_iTileX, dy = tileY - m_Layout.m_iTileY;
    for (int32_t i = 0; i < count; ++i)
        if (table[i].dx == dx && table[i].dy == dy)
        {
            // The clicked tile finds the entry, but the bit comes from the entry the rotation
            // leads to. Toggling with XOR makes a second click on the same tile undo the first.
            mask ^= table[CastleTurnIndex(i, GetQuarterTurn(), turns, count)].bit;
            // The mask is changed first, then written to the layout, then shown, so all three
            // agree when the method returns.
            PlaceLayoutCell();
            RebuildAttachments();
            return;
        }
}

void cClientCastleComponentASM::PlaceLayoutCell()
{
    cCastleLayout* layout = GetMapEditor().m_pCastleLayout.get();
    const int32_t index = cCastleLayout::CellIndex(m_Layout.m_iTileX, m_Layout.m_iTileY);
    // Without a layout, or for a tile that has no cell, the change stays in this machine only.
    if (!layout || index < 0)
        return;
    if (cCastleLayoutPiece* piece = layout->GetPiece(index))
    {
        // Only the two masks are written back; the other values of the layout piece stay as they
        // are.
        piece->m_BattleFlags = m_Layout.m_uGroundDoorMask;
        piece->m_SecondByte = m_Layout.m_uFlagMask;
        piece->Place(*layout);
    }
}

// ---- gatehouses

void cClientCastleGateComponentASM::BuildPieces(const char* pName)
{
    // Sets m_Name and the four stage pieces first; the material of the door, gate and chains is
    // then judged from that name.
    cClientCastleNonWallComponentASM::BuildPieces(pName);
    const bool stone = m_Name.find("Stone") != std::string::npos;
    m_DoorName = stone ? "StoneGatehouse_Door" : "WoodenGatehouse_Door";
    m_GateName = stone ? "StoneGatehouse_Gate" : "WoodenGatehouse_Gate";
    m_ChainsName = stone ? "StoneGatehouse_Chains" : "WoodenGatehouse_Chains";
    const char* door = m_DoorName.c_str();
    const char* gate = m_GateName.c_str();
    const std::string doorOpened = CastleFormat("%s_Opened", m_DoorName);
    const std::string gateOpened = CastleFormat("%s_Opened", m_GateName);
    MakePiece(PIECE_DOOR, door);
    // Each movement has its own instance with its own animation bound, so UpdateDrawbridge changes
    // movement by showing another slot.
    MakePiece(PIECE_DOOR_OPENING, door, CastleFormat("%s_Open", m_DoorName).c_str());
    MakePiece(PIECE_DOOR_CLOSING, door, CastleFormat("%s_Close", m_DoorName).c_str());
    MakePiece(PIECE_DOOR_OPENED, doorOpened.c_str());
    MakePiece(PIECE_GATE, gate);
    MakePiece(PIECE_GATE_OPENING, gate, CastleFormat("%s_Open", m_GateName).c_str());
    MakePiece(PIECE_GATE_CLOSING, gateOpened.c_str(), CastleFormat("%s_Close", m_GateName).c_str());
    MakePiece(PIECE_GATE_OPENED, gateOpened.c_str());
    MakePiece(PIECE_CHAINS, m_ChainsName.c_str());
    // Both materials share one model for the moving chains; only the animation differs.
    MakePiece(PIECE_CHAINS_OPENING, "Gatehouse_Chains", CastleFormat("%s_Open", m_ChainsName).c_str());
    MakePiece(PIECE_CHAINS_CLOSING, "Gatehouse_Chains", CastleFormat("%s_Close", m_ChainsName).c_str());
    const std::string gateFall = CastleFormat("%s_Fall", m_GateName);
    const std::string doorFall = CastleFormat("%s_Fall", m_DoorName);
    MakePiece(PIECE_GATE_FALL, gateFall.c_str(), gateFall.c_str());
    MakePiece(PIECE_DOOR_FALL, doorFall.c_str(), doorFall.c_str());
    MakePiece(PIECE_CONNECTOR, "Drawbridgeconnector");
    m_iDrawbridgeState = GATE_CLOSED;
}

cServerBattleCastleComponentGatehouse* cClientCastleGateComponentASM::GetGatehouse() const
{
    return dynamic_cast<cServerBattleCastleComponentGatehouse*>(GetComponent());
}

bool cClientCastleGateComponentASM::IsDrawbridge() const
{
    // In a battle the kind of the linked gate decides, and the layout is not asked.
    if (const cServerBattleCastleComponentGatehouse* gatehouse = GetGatehouse())
        return gatehouse->m_pGate && gatehouse->m_pGate->m_iComponentKind == cServerBattleCastleComponent::kDrawbridge;
    if (!CastleInCastleEditor())
        return false;
    // In the castle editor: the layout's cell in front of the gate carries the
    // moat.
    const cCastleLayout* layout = GetMapEditor().m_pCastleLayout.get();
    // One cell just outside the gatehouse for each quarter turn. A gatehouse at (10, 20) turned by
    // a quarter looks at cell (16, 21).
    static constexpr int32_t kFront[4][2] = {{1, -1}, {6, 1}, {1, 6}, {-1, 1}};
    const int32_t quarter = GetQuarterTurn();
    const int32_t index =
        cCastleLayout::CellIndex(m_Layout.m_iTileX + kFront[quarter][0], m_Layout.m_iTileY + kFront[quarter][1]);
    // A cell outside the layout or without a piece means no moat, so an ordinary gate is shown.
    const cCastleLayoutPiece* front = layout && index >= 0 ? layout->GetPiece(index) : nullptr;
    return front && (front->m_uFlags & cCastleLayoutPiece::FLAG_MOAT);
}

void cClientCastleGateComponentASM::Update(float /*time*/)
{
    // Runs before the gate is moved on, because the first rebuild puts the closed gate or
    // drawbridge in place.
    BuildAttachmentsOnce();
    if (const cServerBattleCastleComponentGatehouse* gatehouse = GetGatehouse())
        UpdateDrawbridge(gatehouse->m_bOpen, gatehouse->m_bGateDestroyed, IsDrawbridge());
    UpdateStage();
}

void cClientCastleGateComponentASM::ShowDrawbridge(int32_t piece, int32_t chains, bool bConnector)
{
    // A slot of -1 stands for showing nothing there.
    if (auto* graphic = dynamic_cast<cClientGateCastleComponentGraphic*>(GetCastleGraphic()))
        graphic->SetDrawbridgePieces(GetPiece(piece), GetPiece(chains), bConnector);
}

void cClientCastleGateComponentASM::UpdateDrawbridge(bool bOpenWanted, bool bBroken, bool bDrawbridge)
{
    // The pieces and animations of the sequence: the drawbridge (the door,
    // with its chains) or the gate.
    const std::string& name = bDrawbridge ? m_DoorName : m_GateName;
    const int32_t opening = bDrawbridge ? PIECE_DOOR_OPENING : PIECE_GATE_OPENING;
    const int32_t closing = bDrawbridge ? PIECE_DOOR_CLOSING : PIECE_GATE_CLOSING;
    // -1 marks that an ordinary gate has no chains, and the steps below skip them for it.
    const int32_t chainsOpening = bDrawbridge ? int32_t(PIECE_CHAINS_OPENING) : -1;
    const int32_t chainsClosing = bDrawbridge ? int32_t(PIECE_CHAINS_CLOSING) : -1;
    const int32_t fall = bDrawbridge ? PIECE_DOOR_FALL : PIECE_GATE_FALL;
    auto play = [&](int32_t piece, const char* pFormat, const std::string& animName) {
        PlayPieceAnimation(GetPiece(piece), CastleFormat(pFormat, animName).c_str(), false, 1.0f, 1);
    };
    // The three movements: each shows its pieces, plays its animation and,
    // once that has played, ends with the gate's end piece (a drawbridge
    // keeps what it shows).
    struct sMovement
    {
        int32_t show, play, wait, end;
        int32_t piece, chains;
        const char* format;
        int32_t endPiece;
        bool sound;
    };
    const sMovement movements[3] = {
        {GATE_OPENING, GATE_OPEN_PLAY, GATE_OPEN_WAIT, GATE_OPEN, opening, chainsOpening, "%s_Open",
         PIECE_GATE_OPENED, true},
        {GATE_CLOSING, GATE_CLOSE_PLAY, GATE_CLOSE_WAIT, GATE_CLOSED, closing, chainsClosing, "%s_Close", PIECE_GATE,
         true},
        {GATE_BROKEN, GATE_FALL_PLAY, GATE_FALL_WAIT, GATE_FALLEN, fall, -1, "%s_Fall", -1, false},
    };
    // At most one step is made per call. A closed gate told to open goes through GATE_OPENING,
    // GATE_OPEN_PLAY and GATE_OPEN_WAIT before GATE_OPEN, one update each at the least. During a
    // movement the wishes to open, close or break are not looked at; they are read again at rest.
    for (const sMovement& m : movements)
    {
        if (m_iDrawbridgeState == m.show)
        {
            ShowDrawbridge(m.piece, m.chains, false);
            m_iDrawbridgeState = m.play;
        }
        else if (m_iDrawbridgeState == m.play)
        {
            if (m.sound)
                GetSoundManager().PlayObjectSound(kDrawbridgeSound, m_pOwner, false, 0);
            play(m.piece, m.format, name);
            if (m.chains != -1)
                play(m.chains, m.format, m_ChainsName);
            m_iDrawbridgeState = m.wait;
        }
        else if (m_iDrawbridgeState == m.wait)
        {
            // Must build the same animation name as the play step; another name would find no
            // control and count as finished at once.
            if (!IsPieceAnimationDone(GetPiece(m.piece), CastleFormat(m.format, name).c_str()))
                return;
            if (!bDrawbridge)
                ShowDrawbridge(m.endPiece, -1, false);
            m_iDrawbridgeState = m.end;
        }
        else
            continue;
        return;
    }
    // Reached only at rest. Breaking is tested before opening and closing and so wins over them,
    // and GATE_FALLEN has no case, which makes it final.
    switch (m_iDrawbridgeState)
    {
    case GATE_CLOSED:
        if (bBroken)
            m_iDrawbridgeState = GATE_BROKEN;
        else if (bOpenWanted)
            m_iDrawbridgeState = GATE_OPENING;
        break;
    case GATE_OPEN:
        if (bBroken)
        {
            // An open gate breaks without a fall animation. The drawbridge stays down as its
            // opened piece with the connector but no chains; an ordinary gate is simply gone.
            if (bDrawbridge)
                ShowDrawbridge(PIECE_DOOR_OPENED, -1, true);
            else
                ShowDrawbridge(-1, -1, false);
            m_iDrawbridgeState = GATE_FALLEN;
        }
        else if (!bOpenWanted)
            m_iDrawbridgeState = GATE_CLOSING;
        break;
    default:
        break;
    }
}

void cClientCastleGateComponentASM::RebuildAttachments()
{
    auto* graphic = dynamic_cast<cClientGateCastleComponentGraphic*>(GetCastleGraphic());
    if (!graphic)
        return;
    graphic->ReleaseDoors();
    const bool stone = IsStoneComponent();
    // The four sides that can face walls: across the gate's axis.
    static constexpr int32_t kAcross[4][2] = {{6, 1}, {6, 2}, {-1, 2}, {-1, 1}};
    static constexpr int32_t kAlong[4][2] = {{1, -1}, {2, -1}, {2, 6}, {1, 6}};
    static constexpr int32_t kAcrossPositions[4] = {2, 3, 6, 7};
    static constexpr int32_t kAlongPositions[4] = {0, 1, 4, 5};
    const int32_t quarter = GetQuarterTurn();
    // At one or three quarters the walls join along x, otherwise along y, so only four of the
    // eight positions can have a wall door.
    const bool across = quarter == 1 || quarter == 3;
    for (int32_t i = 0; i < 4; ++i)
    {
        const cCastleComponentType* wallType = nullptr;
        if (!CastleWallAt(*this, across ? kAcross[i] : kAlong[i], &wallType))
            continue;
        const int32_t position = across ? kAcrossPositions[i] : kAlongPositions[i];
        // The positions are numbered as for towers, so the same turning table applies; the slot is
        // the position before turning.
        CastleWallDoor(*graphic, position, position, quarter, *wallType, stone);
    }
    CastleGroundDoors(*graphic, m_Layout.m_uGroundDoorMask, stone);
    // In a battle the choice is made once. UpdateStage rebuilds the attachments on damage, and
    // without this return an open gate would jump back to its closed piece. In the castle editor
    // it is made anew, because the moat in front may have changed.
    if (graphic->m_bDrawbridgeSet && !CastleInCastleEditor())
        return;
    if (IsDrawbridge())
        ShowDrawbridge(PIECE_DOOR, PIECE_CHAINS, true);
    else
        ShowDrawbridge(PIECE_GATE, -1, false);
}

void cClientCastleGateComponentASM::ToggleGroundDoorAt(int32_t tileX, int32_t tileY)
{
    const int32_t quarter = GetQuarterTurn();
    const bool across = quarter == 1 || quarter == 3;
    const int32_t dx = tileX - m_Layout.m_iTileX, dy = tileY - m_Layout.m_iTileY;
    // Picks the half of kGateGroundDoors that fits the direction, so tiles on the other two sides
    // do not react.
    const int32_t first = across ? 0 : 4;
    for (int32_t i = first; i < first + 4; ++i)
        if (kGateGroundDoors[i].dx == dx && kGateGroundDoors[i].dy == dy)
        {
            // Three quarters and no turn face the other way: the two sides
            // of the half swap.
            int32_t turned = i;
            if (quarter == 3 || quarter == 0)
                turned = i < first + 2 ? i + 2 : i - 2;
            // With no turn, a click on (1, 0) finds entry 4, which becomes 6 and switches bit 32;
            // after a half turn the same tile switches bit 2. Both tiles of a side share a bit, so
            // either one toggles the same door.
            m_Layout.m_uGroundDoorMask ^= kGateGroundDoors[turned].bit;
            PlaceLayoutCell();
            RebuildAttachments();
            return;
        }
}

// ---- keeps

void cClientCastleKeepComponentASM::Update(float /*time*/)
{
    // Tested before UpdateStage, which set this stage in an earlier update. The flag is thus
    // removed in the same update that starts the collapse, before the fall is played.
    if (m_iStage == STAGE_FALLING)
        if (auto* graphic = dynamic_cast<cClientKeepCastleComponentGraphic*>(GetCastleGraphic()))
            graphic->RemoveKeepFlag();
    UpdateStage();
}

// ---- walls

cClientCastleWallComponentASM::cClientCastleWallComponentASM(cClientGameObject* pOwner, bool bMachicolated)
    : cClientCastleComponentASM(pOwner), m_bMachicolated(bMachicolated)
{
}

void cClientCastleWallComponentASM::BuildPieces(const char* pName)
{
    m_Name = pName ? pName : "";
    const std::string& n = m_Name;
    // Wall names are joined without an underscore: "StoneWall" asks for "StoneWallTop",
    // "StoneWallInner" and "StoneWallOuter".
    MakePiece(PIECE_MAIN, CastleFormat("%sTop", n).c_str());
    MakePiece(PIECE_INNER, CastleFormat("%sInner", n).c_str());
    MakePiece(PIECE_OUTER, CastleFormat("%sOuter", n).c_str());
    for (int32_t k = 0; k < 3; ++k)
    {
        char inner[32], outer[32];
        // Formatting happens in two passes: %% survives the first as %, so k = 0 gives
        // "%sIn_damage1_v%d", which the second pass fills with the wall's name and variant 1.
        std::snprintf(inner, sizeof(inner), "%%sIn_damage%d_v%%d", k + 1);
        std::snprintf(outer, sizeof(outer), "%%sOut_damage%d_v%%d", k + 1);
        // Adding k needs the three damage slots of either side to follow each other in the
        // enumeration.
        MakePiece(PIECE_INNER_DAMAGE1 + k, CastleFormatVariant(inner, n, 1).c_str());
        MakePiece(PIECE_OUTER_DAMAGE1 + k, CastleFormatVariant(outer, n, 1).c_str());
    }
    const std::string fall = CastleFormat("%s_Fall", n);
    MakePiece(PIECE_FALL, fall.c_str(), fall.c_str());
    m_iStage = STAGE_INTACT;
    static constexpr struct
    {
        int32_t slot;
        const char* format;
    } kEnds[] = {{PIECE_CAP_LEFT, "%sCap_left"},
                 {PIECE_CAP_RIGHT, "%sCap_Right"},
                 {PIECE_CONNECTOR_3FT_LEFT, "%sConnector_3ft_Left"},
                 {PIECE_CONNECTOR_3FT_RIGHT, "%sConnector_3ft_Right"},
                 {PIECE_CONNECTOR_6FT_LEFT, "%sConnector_6ft_Left"},
                 {PIECE_CONNECTOR_6FT_RIGHT, "%sConnector_6ft_Right"}},
      kMachicolated[] = {{PIECE_CONNECTOR_3FT_LEFT_MACH, "%sConnector_3ft_Left_Mach"},
                         {PIECE_CONNECTOR_3FT_RIGHT_MACH, "%sConnector_3ft_Right_Mach"},
                         {PIECE_CONNECTOR_6FT_LEFT_MACH, "%sConnector_6ft_Left_Mach"},
                         {PIECE_CONNECTOR_6FT_RIGHT_MACH, "%sConnector_6ft_Right_Mach"},
                         {PIECE_BROKEN_EDGE_LEFT, "%s_brokenedge_left"},
                         {PIECE_BROKEN_EDGE_RIGHT, "%s_brokenedge_Right"},
                         {PIECE_BROKEN_EDGE_LEFT_MACH, "%s_brokenedge_left_mach"},
                         {PIECE_BROKEN_EDGE_RIGHT_MACH, "%s_brokenedge_Right_mach"},
                         {PIECE_CAP_LEFT_MACH, "%sCap_left_Mach"},
                         {PIECE_CAP_RIGHT_MACH, "%sCap_Right_Mach"}};
    for (const auto& end : kEnds)
        MakePiece(end.slot, CastleFormat(end.format, n).c_str());
    MakePiece(PIECE_CAULDRON, "Cauldron_Main");
    if (m_bMachicolated)
    {
        for (const auto& end : kMachicolated)
            MakePiece(end.slot, CastleFormat(end.format, n).c_str());
        // Besides being machicolated, a wall must have "Single" in its name to get buttress
        // pieces.
        if (n.find("Single") != std::string::npos)
        {
            MakeStagePieces(PIECE_BUTTRESS,
                            {"%sbuttress", "%sbuttress_damage1", "%sbuttress_damage2", "%sbuttress_fall"});
            m_Shown.m_pButtress = GetPiece(PIECE_BUTTRESS);
        }
        MakePiece(PIECE_MACHICOLATIONS, CastleFormat("%sMachicolations", n).c_str());
    }
    // The slot holds a door for stone walls and a ladder for the others.
    MakePiece(PIECE_GROUND_DOOR, n.find("Stone") != std::string::npos ? "StoneDoor_Ground" : "WoodenWallInner_Ladder");
    m_Shown.m_pMain = GetPiece(PIECE_MAIN);
    m_Shown.m_pInner = GetPiece(PIECE_INNER);
    m_Shown.m_pOuter = GetPiece(PIECE_OUTER);
}

void cClientCastleWallComponentASM::SetMaterialVariant(const char* pName, int32_t variant)
{
    const std::string n = pName ? pName : m_Name;
    struct sVariantPiece
    {
        int32_t slot;
        std::string name;
    };
    // Materials are looked up by piece name, so these names have to follow the formats in
    // BuildPieces; the machicolations use one name for all walls. The cauldron, the ground door
    // and the siege ladder are not in the list and keep their materials.
    const sVariantPiece pieces[] = {
        {PIECE_MAIN, CastleFormat("%sTop", n)},
        {PIECE_INNER, CastleFormat("%sInner", n)},
        {PIECE_OUTER, CastleFormat("%sOuter", n)},
        {PIECE_INNER_DAMAGE1, CastleFormatVariant("%sIn_damage1_v%d", n, 1)},
        {PIECE_INNER_DAMAGE2, CastleFormatVariant("%sIn_damage2_v%d", n, 1)},
        {PIECE_INNER_DAMAGE3, CastleFormatVariant("%sIn_damage3_v%d", n, 1)},
        {PIECE_OUTER_DAMAGE1, CastleFormatVariant("%sOut_damage1_v%d", n, 1)},
        {PIECE_OUTER_DAMAGE2, CastleFormatVariant("%sOut_damage2_v%d", n, 1)},
        {PIECE_OUTER_DAMAGE3, CastleFormatVariant("%sOut_damage3_v%d", n, 1)},
        {PIECE_FALL, CastleFormat("%s_Fall", n)},
        {PIECE_CAP_LEFT, CastleFormat("%sCap_left", n)},
        {PIECE_CAP_RIGHT, CastleFormat("%sCap_Right", n)},
        {PIECE_CONNECTOR_3FT_LEFT, CastleFormat("%sConnector_3ft_Left", n)},
        {PIECE_CONNECTOR_3FT_RIGHT, CastleFormat("%sConnector_3ft_Right", n)},
        {PIECE_CONNECTOR_6FT_LEFT, CastleFormat("%sConnector_6ft_Left", n)},
        {PIECE_CONNECTOR_6FT_RIGHT, CastleFormat("%sConnector_6ft_Right", n)},
        {PIECE_CONNECTOR_3FT_LEFT_MACH, CastleFormat("%sConnector_3ft_Left_Mach", n)},
        {PIECE_CONNECTOR_3FT_RIGHT_MACH, CastleFormat("%sConnector_3ft_Right_Mach", n)},
        {PIECE_CONNECTOR_6FT_LEFT_MACH, CastleFormat("%sConnector_6ft_Left_Mach", n)},
        {PIECE_CONNECTOR_6FT_RIGHT_MACH, CastleFormat("%sConnector_6ft_Right_Mach", n)},
        {PIECE_BROKEN_EDGE_LEFT, CastleFormat("%s_brokenedge_left", n)},
        {PIECE_BROKEN_EDGE_RIGHT, CastleFormat("%s_brokenedge_Right", n)},
        {PIECE_BROKEN_EDGE_LEFT_MACH, CastleFormat("%s_brokenedge_left_mach", n)},
        {PIECE_BROKEN_EDGE_RIGHT_MACH, CastleFormat("%s_brokenedge_Right_mach", n)},
        {PIECE_CAP_LEFT_MACH, CastleFormat("%sCap_left_Mach", n)},
        {PIECE_CAP_RIGHT_MACH, CastleFormat("%sCap_Right_Mach", n)},
        {PIECE_BUTTRESS, CastleFormat("%sbuttress", n)},
        {PIECE_BUTTRESS_DAMAGE1, CastleFormat("%sbuttress_damage1", n)},
        {PIECE_BUTTRESS_DAMAGE2, CastleFormat("%sbuttress_damage2", n)},
        {PIECE_BUTTRESS_FALL, CastleFormat("%sbuttress_fall", n)},
        {PIECE_MACHICOLATIONS, "Machicolations"},
    };
    for (const sVariantPiece& piece : pieces)
        cClientModel::ApplyMaterialVariant(GetPiece(piece.slot), piece.name.c_str(), variant);
}

void cClientCastleWallComponentASM::ShowWallPieces(int32_t inner, int32_t outer, int32_t buttress)
{
    // A slot of -1 for the inner or outer side shows nothing there, but for the buttress it means
    // "leave as it is".
    m_Shown.m_pInner = GetPiece(inner);
    m_Shown.m_pOuter = GetPiece(outer);
    auto* graphic = dynamic_cast<cClientWallCastleComponentGraphic*>(GetCastleGraphic());
    if (graphic)
    {
        graphic->m_pInner = m_Shown.m_pInner;
        graphic->m_pOuter = m_Shown.m_pOuter;
    }
    if (buttress != -1 && HasButtress())
    {
        // The graphic uses one field for a buttress or a door, so it is exchanged only if it holds
        // the buttress now; a door stays. This must be worked out before m_Shown changes below.
        const bool shown = graphic && graphic->m_pButtressOrDoor == m_Shown.m_pButtress && m_Shown.m_pButtress;
        m_Shown.m_pButtress = GetPiece(buttress);
        if (shown)
            graphic->m_pButtressOrDoor = m_Shown.m_pButtress;
    }
}

void cClientCastleWallComponentASM::Update(float /*time*/)
{
    BuildAttachmentsOnce();
    float h = 0.0f, m = 0.0f;
    const bool known = GetHitPoints(h, m);
    if (known && h > 0.0f)
    {
        int32_t stage = m_iStage;
        // The limits are thirds. With a maximum of 300, 299 down to 200 is the first damage, below
        // 200 down to just above 100 the second, and 100 or less the third.
        if (h <= m / 3.0f)
            stage = STAGE_WALL_DAMAGE3;
        else if (h < 2.0f * m / 3.0f)
            stage = STAGE_WALL_DAMAGE2;
        else if (h < m)
            stage = STAGE_WALL_DAMAGE1;
        // Full hit points leave the stage unchanged and a lower stage is ignored, so a wall does
        // not look whole again.
        if (stage > m_iStage)
        {
            m_iStage = stage;
            // Turns the stage into an offset to the damage slots, so the three wall stages must
            // follow each other like the slots do. The first damage leaves the buttress alone.
            const int32_t k = stage - STAGE_WALL_DAMAGE1;  // 0, 1, 2
            ShowWallPieces(PIECE_INNER_DAMAGE1 + k, PIECE_OUTER_DAMAGE1 + k,
                           k == 0 ? -1 : k == 1 ? int32_t(PIECE_BUTTRESS_DAMAGE1) : int32_t(PIECE_BUTTRESS_DAMAGE2));
        }
    }
    else if (known)
    {
        if (m_iStage < STAGE_FALLING)
        {
            m_iStage = STAGE_FALLING;
            ShowMain(PIECE_FALL, false);
            // The fall piece stands for the whole wall, so the inner and outer sides are taken
            // away while the buttress gets a fall piece of its own.
            ShowWallPieces(-1, -1, PIECE_BUTTRESS_FALL);
        }
        else if (m_iStage == STAGE_FALLING)
        {
            m_iStage = STAGE_FALLEN;
            // Only the graphic's pointers are cleared; the pieces stay with the machine until it
            // is destroyed.
            if (auto* graphic = dynamic_cast<cClientWallCastleComponentGraphic*>(GetCastleGraphic()))
                graphic->m_pMachicolations = graphic->m_pCauldron = nullptr;
            if (HasButtress())
            {
                PlayPieceAnimation(GetPiece(PIECE_BUTTRESS_FALL), CastleFormat("%sButtress_Fall", m_Name).c_str(),
                                   false, 1.0f, 1);
                // With this flag the buttress disappears at once instead of falling, and
                // RemovePiece also clears the graphic's pointer to it.
                if (m_Layout.m_uFlags & LAYOUT_BUTTRESS_GOES)
                    RemovePiece(PIECE_BUTTRESS_FALL);
            }
            PlayCollapse(PIECE_FALL, "%s_Fall");
        }
    }
    UpdateFire();
    // Unknown hit points count as not alive here, so no ladder is drawn for such a wall.
    UpdateLadder(known && h > 0.0f);
}

void cClientCastleWallComponentASM::UpdateLadder(bool bAlive)
{
    cServerBattleCastleComponent* wall = GetComponent();
    cServerBattleContainer* container = wall ? wall->GetContainer() : nullptr;
    // Searched only while the slot is empty; once a raised ladder has been found, its model is
    // kept.
    if (!GetPiece(PIECE_LADDER) && container)
        for (const cServerBattleContainer::sLink& link : container->GetLinks())
        {
            cServerBattleGameObject* owner = link.other ? link.other->GetOwner() : nullptr;
            const auto* ladder = dynamic_cast<const cServerBattleCastleComponentLadder*>(owner);
            if (!ladder || !ladder->m_bRaised || !g_pGrannySystem)
                continue;
            // The height is rounded up to the next model: 10 takes the 10 ft ladder, 12 the 15 ft
            // one, and more than 15 the 25 ft one.
            const char16_t* file = ladder->m_iHeight <= 10   ? u"Graphics\\Castles\\BL SIEGE WEAPONS\\Ladder_10ft.gr2"
                                   : ladder->m_iHeight <= 15 ? u"Graphics\\Castles\\BL SIEGE WEAPONS\\Ladder_15ft.gr2"
                                                             : u"Graphics\\Castles\\BL SIEGE WEAPONS\\Ladder_25ft.gr2";
            cModelInstance* instance = cClientModel::NewInstance(file);
            // Gives up for this update; as the slot is still empty, the next one tries again.
            if (!instance)
                break;
            float at[3];
            ladder->GetData()->GetPosition3D(at);
            instance->SetPosition(at[0], at[1], at[2]);
            // The wall's rotation in radians, counted backwards, plus a half turn: 0.25 gives
            // -1.571 - 3.142, about -4.712.
            instance->SetFacing(-2.0f * std::numbers::pi_v<float> * GetRotation().ToFloat() - std::numbers::pi_v<float>);
            // Stored directly, since MakePiece takes a component name and not a file. In the slot
            // it is released with the other pieces by the destructor.
            m_pPieces[PIECE_LADDER] = instance;
            break;
        }
    // The ladder is not handed to the wall's graphic, so it has to be queued again at each update
    // to stay visible.
    if (bAlive && GetPiece(PIECE_LADDER))
        cClientModel::QueueInstance(GetPiece(PIECE_LADDER), cClientGraphic::GROUP_POLE);
}

void cClientCastleWallComponentASM::RebuildAttachments()
{
    auto* graphic = dynamic_cast<cClientWallCastleComponentGraphic*>(GetCastleGraphic());
    if (!graphic)
        return;
    const bool destroyed = !IsAliveOrEditor();
    const bool editor = CastleInCastleEditor();
    // The tiles just beyond the wall's two ends, along its length: the
    // footprint (its extent along x, then y) lies along y with no turn or a
    // half turn, along x turned a quarter or three quarters.
    int32_t width = 1, depth = 1;
    if (const cCastleComponentType* type = GetType())
        type->GetFootprint(GetRotation(), width, depth);
    const int32_t quarter = GetQuarterTurn();
    const bool alongY = quarter == 0 || quarter == 2;
    const int32_t x = m_Layout.m_iTileX, y = m_Layout.m_iTileY;
    // A wall at (10, 20) without a turn and 4 tiles deep looks at (10, 19) and (10, 24); turned by
    // a quarter and 4 wide, at (9, 20) and (14, 20).
    const int32_t ends[2][2] = {{alongY ? x : x - 1, alongY ? y - 1 : y},
                                {alongY ? x : x + std::max(width, 1), alongY ? y + std::max(depth, 1) : y}};
    // Which end is left: the first for no turn or a quarter, else the second.
    const bool firstIsLeft = quarter <= 1;
    for (int32_t e = 0; e < 2; ++e)
    {
        // After a half turn firstIsLeft is false, so the first end fills the right-hand fields and
        // the second the left-hand ones.
        const bool left = (e == 0) == firstIsLeft;
        cModelInstance** end = left ? &graphic->m_pLeftEnd : &graphic->m_pRightEnd;
        cModelInstance** second = left ? &graphic->m_pLeftSecond : &graphic->m_pRightSecond;
        *end = *second = nullptr;
        // Both fields were cleared just above, so a destroyed wall ends up with no end pieces.
        if (destroyed)
            continue;
        const cClientCastleComponentASM* neighbour = FindNeighbourAt(ends[e][0], ends[e][1]);
        // A living neighbour gets a connector or nothing. A fallen neighbour, or an empty tile
        // outside the castle editor, leaves a broken edge; an empty tile in the editor gets a
        // finished cap.
        if (neighbour && neighbour->IsAliveOrEditor())
        {
            const cCastleComponentType* type = neighbour->GetType();
            const bool gate = type && type->m_iKind == cCastleComponentType::KIND_GATE;
            const int32_t column4 = type ? type->m_iColumn4 : 0;
            // Gatehouses and types with 2 in this column take the wide connector, types with 3 the
            // narrow one. Another value leaves the end empty, as the two parts meet directly.
            if (gate || column4 == 2)
            {
                *end = GetPiece(left ? PIECE_CONNECTOR_6FT_LEFT : PIECE_CONNECTOR_6FT_RIGHT);
                if (m_bMachicolated)
                    *second = GetPiece(left ? PIECE_CONNECTOR_6FT_LEFT_MACH : PIECE_CONNECTOR_6FT_RIGHT_MACH);
            }
            else if (column4 == 3)
            {
                *end = GetPiece(left ? PIECE_CONNECTOR_3FT_LEFT : PIECE_CONNECTOR_3FT_RIGHT);
                if (m_bMachicolated)
                    *second = GetPiece(left ? PIECE_CONNECTOR_3FT_LEFT_MACH : PIECE_CONNECTOR_3FT_RIGHT_MACH);
            }
        }
        else if (neighbour || !editor)
            *end = GetPiece(m_bMachicolated ? (left ? PIECE_BROKEN_EDGE_LEFT_MACH : PIECE_BROKEN_EDGE_RIGHT_MACH)
                                            : (left ? PIECE_BROKEN_EDGE_LEFT : PIECE_BROKEN_EDGE_RIGHT));
        else
            *end = GetPiece(m_bMachicolated ? (left ? PIECE_CAP_LEFT_MACH : PIECE_CAP_RIGHT_MACH)
                                            : (left ? PIECE_CAP_LEFT : PIECE_CAP_RIGHT));
    }
}

void cClientCastleWallComponentASM::FlipWall()
{
    if (cServerBattleCastleComponent* component = GetComponent(); component && component->GetData())
    {
        cServerBattleGameObjectData* data = component->GetData();
        // Half a turn is 0x8000 raw, and the mask keeps the result below a full turn: 0xC000
        // becomes 0x14000 and then 0x4000.
        data->m_Facing = cFixed::FromRaw(int32_t(uint32_t(data->m_Facing.raw + 0x8000) & 0xFFFFu));
    }
    // Both rotations are turned, because GetRotation reads one or the other depending on whether a
    // layout was copied.
    m_Layout.m_Rotation = cFixed::FromRaw(int32_t(uint32_t(m_Layout.m_Rotation.raw + 0x8000) & 0xFFFFu));
    // Turning by a half swaps the left and right ends, so the end pieces have to be chosen again.
    RebuildAttachments();
}
