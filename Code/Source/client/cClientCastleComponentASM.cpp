#include "client/cClientCastleComponentASM.h"

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "editors/cCastleLayoutList.h"

cClientCastleComponentASM::cClientCastleComponentASM(cClientGameObject* pOwner) : cClientASM(pOwner), m_iStage(0) {}

cClientCastleComponentASM::~cClientCastleComponentASM()
{
    for (int32_t slot = 0; slot < PIECE_COUNT; ++slot)
        RemovePiece(slot);
}

void cClientCastleComponentASM::Update(float /*time*/) { UpdateFire(); }

void cClientCastleComponentASM::CopyLayoutPiece(const cCastleLayoutPiece& piece)
{
    m_Layout.m_iTileX = piece.m_iX;
    m_Layout.m_iTileY = piece.m_iY;
    m_Layout.m_iValue = piece.m_iKind;
    m_Layout.m_uFlags = piece.m_uFlags;
    m_Layout.m_uGroundDoorMask = piece.m_BattleFlags;
    m_Layout.m_uFlagMask = piece.m_SecondByte;
    m_Layout.m_Rotation = piece.m_Rotation;
    m_Layout.m_pType = piece.m_pComponentType;
}

cModelInstance* cClientCastleComponentASM::MakePiece(int32_t slot, const char* /*pName*/, const char* /*pAnimationName*/)
{
    RemovePiece(slot);
    return nullptr;
}

void cClientCastleComponentASM::RemovePiece(int32_t slot)
{
    if (slot >= 0 && slot < PIECE_COUNT)
        cClientModel::ReleaseInstance(&m_pPieces[slot]);
}

void cClientCastleComponentASM::PlayPieceAnimation(cModelInstance* /*pInstance*/, const char* /*pName*/,
                                                   bool /*bRandomise*/, float /*speed*/, int32_t /*loopCount*/)
{
}

bool cClientCastleComponentASM::IsPieceAnimationDone(cModelInstance* /*pInstance*/, const char* /*pName*/)
{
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
    if (!data)
        return false;
    hitPoints = data->m_HitPoints.ToFloat();
    maxHitPoints = data->m_MaxHitPoints.ToFloat();
    return true;
}

const cCastleComponentType* cClientCastleComponentASM::GetType() const { return m_Layout.m_pType; }

void cClientCastleNonWallComponentASM::BuildPieces(const char* pName) { m_Name = pName ? pName : ""; }

void cClientCastleNonWallComponentASM::SetMaterialVariant(const char* /*pName*/, int32_t /*variant*/) {}

void cClientCastleNonWallComponentASM::UpdateStage() { UpdateFire(); }

void cClientCastleTowerComponentASM::Update(float /*time*/) { UpdateStage(); }

void cClientCastleTowerComponentASM::BuildPieces(const char* pName) { cClientCastleNonWallComponentASM::BuildPieces(pName); }

void cClientCastleTowerComponentASM::RebuildAttachments() {}

void cClientCastleTowerComponentASM::ToggleGroundDoorAt(int32_t /*tileX*/, int32_t /*tileY*/) {}

void cClientCastleTowerComponentASM::ToggleFlagAt(int32_t /*tileX*/, int32_t /*tileY*/) {}

void cClientCastleGateComponentASM::Update(float /*time*/) { UpdateStage(); }

void cClientCastleGateComponentASM::BuildPieces(const char* pName) { cClientCastleNonWallComponentASM::BuildPieces(pName); }

void cClientCastleGateComponentASM::RebuildAttachments() {}

void cClientCastleGateComponentASM::ToggleGroundDoorAt(int32_t /*tileX*/, int32_t /*tileY*/) {}

void cClientCastleGateComponentASM::UpdateDrawbridge(bool /*bOpenWanted*/, bool /*bBroken*/, bool /*bDrawbridge*/) {}

bool cClientCastleGateComponentASM::IsDrawbridge() const { return false; }

void cClientCastleKeepComponentASM::Update(float /*time*/) { UpdateStage(); }

cClientCastleWallComponentASM::cClientCastleWallComponentASM(cClientGameObject* pOwner, bool bMachicolated)
    : cClientCastleComponentASM(pOwner), m_bMachicolated(bMachicolated)
{
}

void cClientCastleWallComponentASM::Update(float /*time*/) { UpdateFire(); }

void cClientCastleWallComponentASM::BuildPieces(const char* pName) { m_Name = pName ? pName : ""; }

void cClientCastleWallComponentASM::SetMaterialVariant(const char* /*pName*/, int32_t /*variant*/) {}

void cClientCastleWallComponentASM::RebuildAttachments() {}

void cClientCastleWallComponentASM::FlipWall() { RebuildAttachments(); }
