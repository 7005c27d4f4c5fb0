#include "editors/cMapEditor.h"

#include "battle/cServerBattleGameObject.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"
#include "shell/util_Game.h"

#include <string>

cServerBattleCastleComponent* cMapEditor::FindCastlePieceAt(int32_t x, int32_t y) const
{
    for (cServerBattleCastleComponent* piece : m_Pieces)
        if (piece->m_iTileX == x && piece->m_iTileY == y)
            return piece;
    return nullptr;
}

int32_t cMapEditor::CellIndexAt(int32_t x, int32_t y) const
{
    if (gGame.m_iEditorMode == kCastleEditMode)
    {
        int32_t originX = 0, originY = 0;
        GetCastleOrigin(originX, originY);
        x -= originX;
        y -= originY;
    }
    return cCastleLayout::CellIndex(x, y);
}

cMapEditor& GetMapEditor()
{
    static cMapEditor s_Editor;
    return s_Editor;
}

bool cMapEditor::LoadScenario(const char16_t* pFileName, ScenarioHeader& header)
{
    header = ScenarioHeader();
    if (!pFileName)
        return false;
    ++m_iScenarioReads;
    return cFileSystem::Exists(u"Scenarios\\" + std::u16string(pFileName));
}
