#include "client/cClientCastleGraphics.h"

#include "render/cModelInstance.h"

cClientCastleComponentGraphic::~cClientCastleComponentGraphic() { m_pInstance = nullptr; }
void cClientCastleComponentGraphic::DrawAt(float, float, float, cFixed, int32_t) {}
bool cClientCastleComponentGraphic::SetModelByName(const char*) { return false; }
void cClientCastleComponentGraphic::SetHangingFlag(cModelInstance**, cModelInstance**, const char*) {}
void cClientCastleComponentGraphic::SetKeepFlag(cModelInstance**, cModelInstance**, const char*) {}
void cClientCastleComponentGraphic::ApplyHeraldry(cModelInstance*, cModelInstance*, const char*) {}
const cServerBattleCastleComponent* cClientCastleComponentGraphic::GetServerComponent() const { return nullptr; }
bool cClientCastleComponentGraphic::IsDamaged() const { return false; }
void cClientCastleComponentGraphic::QueuePiece(cModelInstance*, int32_t, float) {}
void cClientCastleComponentGraphic::SetDoor(cModelInstance**, const char*, const char*) {}
void cClientCastleComponentGraphic::SetFlag(cModelInstance**, cModelInstance**, const char*, const char16_t*,
                                            const char16_t*, const char16_t*, const char16_t*)
{
}

void cClientWallCastleComponentGraphic::DrawAt(float, float, float, cFixed, int32_t) {}
bool cClientWallCastleComponentGraphic::SetModelByName(const char*) { return false; }
bool cClientWallCastleComponentGraphic::SetMaterialByName(const char*, int32_t) { return true; }
void cClientWallCastleComponentGraphic::AttachPiece(const char*) {}
void cClientWallCastleComponentGraphic::DetachPiece(const char*) {}

cClientTowerCastleComponentGraphic::~cClientTowerCastleComponentGraphic() {}
void cClientTowerCastleComponentGraphic::DrawAt(float, float, float, cFixed, int32_t) {}
void cClientTowerCastleComponentGraphic::AttachPiece(const char*) {}
void cClientTowerCastleComponentGraphic::DetachPiece(const char*) {}
void cClientTowerCastleComponentGraphic::SetWallDoor(int32_t, const char*, const char*) {}
void cClientTowerCastleComponentGraphic::SetGroundDoor(int32_t, const char*, const char*) {}
void cClientTowerCastleComponentGraphic::SetHangingFlagAt(int32_t, const char*) {}
void cClientTowerCastleComponentGraphic::ReleaseDoors() {}
void cClientTowerCastleComponentGraphic::ReleaseFlags() {}

cClientKeepCastleComponentGraphic::~cClientKeepCastleComponentGraphic() {}
void cClientKeepCastleComponentGraphic::DrawAt(float, float, float, cFixed, int32_t) {}
bool cClientKeepCastleComponentGraphic::SetModelByName(const char*) { return false; }
void cClientKeepCastleComponentGraphic::RemoveKeepFlag() {}

cClientGateCastleComponentGraphic::~cClientGateCastleComponentGraphic() {}
void cClientGateCastleComponentGraphic::DrawAt(float, float, float, cFixed, int32_t) {}
bool cClientGateCastleComponentGraphic::SetModelByName(const char*) { return false; }
void cClientGateCastleComponentGraphic::SetWallDoor(int32_t, const char*, const char*) {}
void cClientGateCastleComponentGraphic::SetGroundDoor(int32_t, const char*, const char*) {}
void cClientGateCastleComponentGraphic::ReleaseDoors() {}
void cClientGateCastleComponentGraphic::SetDrawbridgePieces(cModelInstance*, cModelInstance*, bool) {}

cClientBuildingCastleComponentGraphic::~cClientBuildingCastleComponentGraphic() {}
void cClientBuildingCastleComponentGraphic::DrawAt(float, float, float, cFixed, int32_t) {}
bool cClientBuildingCastleComponentGraphic::SetModelByName(const char*) { return false; }
