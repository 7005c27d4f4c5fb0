// The client side of a castle built into a battle: each piece's component
// that the battle already has gets its client object, with the copy of its
// layout cell and the layout's cultural variance, and its attachments.
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientCastleGraphics.h"
#include "client/cClientGame.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kSide = 64;
constexpr int32_t kClientProgressSection = 31;

// An attachment: its model's name and the piece's flag bit; the weapons and
// the cauldron are shown only in the castle editor.
struct sAttachment
{
    const char* name;
    uint32_t flag;
    bool editorOnly;
};
constexpr sAttachment kAttachments[] = {
    {"Machicolations", cCastleLayoutPiece::FLAG_MACHICOLATIONS, false},
    {"Buttress", cCastleLayoutPiece::FLAG_BUTTRESS, false},
    {"Ground_Door", cCastleLayoutPiece::FLAG_GROUND_DOOR, false},
    {"Cauldron_Main", cCastleLayoutPiece::FLAG_CAULDRON, true},
    {"Catapult", cCastleLayoutPiece::FLAG_CATAPULT, true},
    {"Mangonel", cCastleLayoutPiece::FLAG_MANGONEL, true},
    {"Ballista", cCastleLayoutPiece::FLAG_BALLISTA, true},
    {"TowerCap", cCastleLayoutPiece::FLAG_TOWER_CAP, false},
};

// The battle's component of the piece: registered in the combat map record
// under its type's name hash and the cell index, else (a battle scenario's
// castle, which has no record) the battle's castle component on the piece's tile.
cServerBattleCastleComponent* FindComponent(cServerResourceBattleData* battleData, const cCastleLayoutPiece& piece,
                                            int32_t index)
{
    if (cServerCombatMap* record = battleData ? battleData->m_pCombatMap : nullptr)
    {
        const cCombatMapGatehouse* entry = record->FindGatehouse(piece.m_pComponentType->m_iNameHash, index);
        return entry ? entry->component : nullptr;
    }
    const cServerBattle* battle = battleData ? battleData->m_pBattle
                                  : g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle
                                                            : nullptr;
    for (cServerBattleGameObject* object = battle ? battle->GetFirstObject() : nullptr; object;
         object = object->m_pNextObject)
        if (cServerBattleCastleComponent* component = object->AsCastleComponent();
            component && component->m_iTileX == piece.m_iX && component->m_iTileY == piece.m_iY)
            return component;
    return nullptr;
}

// The client battle info of the battle data (the stand-alone battle's
// without one).
cClientResourceBattleInfo* InfoOf(cServerResourceBattleData* battleData)
{
    if (!battleData)
        return gGame.m_pStandAloneBattleInfo.get();
    auto* object = g_pClientBattleList ? g_pClientBattleList->FindOrCreateBattleObject(battleData->GetID()) : nullptr;
    return object ? object->GetBattleInfo() : nullptr;
}
}  // namespace

cClientGameObject* cCastleLayout::CreateClientComponent(cServerResourceBattleData* battleData, int32_t index) const
{
    const cCastleLayoutPiece* piece = GetPiece(index);
    if (!g_pClientGame || !piece || piece->m_iKind == -1 || !piece->m_pComponentType)
        return nullptr;
    cServerBattleCastleComponent* component = FindComponent(battleData, *piece, index);
    if (!component)
        return nullptr;
    cClientGameObject* object = g_pClientGame->CreateBattleCastleComponent(component, piece->m_pComponentType,
                                                                          InfoOf(battleData), 0);
    if (!object)
        return nullptr;
    DressClientComponent(object, *piece, m_iCulturalVariance, false);
    return object;
}

void cCastleLayout::DressClientComponent(cClientGameObject* object, const cCastleLayoutPiece& piece, int32_t variance,
                                         bool weapons)
{
    if (auto* machine = dynamic_cast<cClientCastleComponentASM*>(object->m_pASM))
    {
        machine->CopyLayoutPiece(piece);
        machine->SetMaterialVariant(piece.m_pComponentType->m_Name.c_str(), variance);
    }
    const bool castleEditor = GetMapEditor().m_cEditMode == cMapEditor::kCastleEditMode;
    for (const sAttachment& a : kAttachments)
        if ((piece.m_uFlags & a.flag) &&
            (!a.editorOnly || castleEditor || (weapons && a.flag != cCastleLayoutPiece::FLAG_CAULDRON)))
            AttachModel(object, a.name);
}

int32_t cCastleLayout::CreateClientComponents(cServerResourceBattleData* battleData) const
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(int32_t(m_Pieces.size()), kClientProgressSection);
    int32_t made = 0;
    for (const cCastleLayoutPiece& piece : m_Pieces)
    {
        if (piece.m_iX < 0 || piece.m_iX >= kSide || piece.m_iY < 0 || piece.m_iY >= kSide)
            continue;
        if (CreateClientComponent(battleData, piece.m_iX + kSide * piece.m_iY))
            ++made;
        if (gpCurrentProgressBar)
        {
            gpCurrentProgressBar->Iterate(1);
            gpCurrentProgressBar->Update();
        }
    }
    return made;
}

bool cCastleLayout::AttachModel(cClientGameObject* clientObject, const char* name)
{
    auto* graphic = clientObject ? dynamic_cast<cClientCastleComponentGraphic*>(clientObject->m_pGraphic) : nullptr;
    if (!graphic || !name)
        return false;
    graphic->AttachPiece(name);
    return true;
}

bool cCastleLayout::DetachModel(cClientGameObject* clientObject, const char* name)
{
    auto* graphic = clientObject ? dynamic_cast<cClientCastleComponentGraphic*>(clientObject->m_pGraphic) : nullptr;
    if (!graphic || !name)
        return false;
    graphic->DetachPiece(name);
    return true;
}
