// The client side of a castle built into a battle.
#include "editors/cCastleLayoutList.h"

cClientGameObject* cCastleLayout::CreateClientComponent(cServerResourceBattleData*, int32_t) const { return nullptr; }

int32_t cCastleLayout::CreateClientComponents(cServerResourceBattleData*) const { return 0; }

bool cCastleLayout::AttachModel(cClientGameObject*, const char*) { return false; }

bool cCastleLayout::DetachModel(cClientGameObject*, const char*) { return false; }
