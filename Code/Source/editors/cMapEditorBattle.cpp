#include <memory>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "core/GSInterpreter.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"

namespace
{
// Used for both dimensions, so the editor's battle grid is 64 by 64.
constexpr int32_t kEditorGridSize = 64;
}

// Returns the battle already held in m_pBattle if there is one, so repeated calls share one
// battle; null means creation failed and nothing else was touched.
cServerBattle* cMapEditor::CreateBattleServer()
{
    if (m_pBattle)
        return m_pBattle;
    // Battle 0 from tick 0 with seed 0, sides 0 and 1, like a battle of its own.
    m_pBattle = GetServerGame().CreateServerBattle(0, 0, 0, -1, -1, 0, 0, 1, 0);
    if (!m_pBattle)
        return nullptr;
    if (g_pResourceBattleSystem)
        g_pResourceBattleSystem->m_pStandAloneBattle = m_pBattle;
    // The grid's ownership moves to the battle here, so it needs no cleanup in
    // DestroyBattleServer.
    m_pBattle->SetBattleGrid(std::make_unique<cBattleGrid>(kEditorGridSize, kEditorGridSize));
    return m_pBattle;
}

// The castle layout is reset first, even when no battle exists. The battle system's pointer is
// cleared only if it still names this battle.
void cMapEditor::DestroyBattleServer()
{
    if (m_pCastleLayout)
        m_pCastleLayout->Reset();
    if (!m_pBattle)
        return;
    // The battle system's reference goes with the battle.
    if (g_pResourceBattleSystem && g_pResourceBattleSystem->m_pStandAloneBattle == m_pBattle)
        g_pResourceBattleSystem->m_pStandAloneBattle = nullptr;
    GetServerGame().DestroyServerBattle(m_pBattle);
    m_pBattle = nullptr;
}

namespace
{
// Takes no operands and pushes no result.
int32_t SF_createbattleserver(GSInterpreter*)
{
    GetMapEditor().CreateBattleServer();
    return 0;
}
}  // namespace

const GSOperatorEntry g_CastleEditorBattleFunctions[] = {
    {"createbattleserver", SF_createbattleserver},
    {nullptr, nullptr},
};
