#include "editors/cMapEditor.h"

#include "battle/cServerBattleGameObject.h"

cServerBattleCastleComponent* cMapEditor::FindCastlePieceAt(int32_t x, int32_t y) const
{
    for (cServerBattleCastleComponent* piece : m_Pieces)
        if (piece->m_iTileX == x && piece->m_iTileY == y)
            return piece;
    return nullptr;
}

cMapEditor& GetMapEditor()
{
    static cMapEditor s_Editor;
    return s_Editor;
}
