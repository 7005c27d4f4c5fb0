#include "shell/util_Game.h"

#include "platform/win/WinApi.h"

cGame gGame;

cBaseGame* GetBaseGame()
{
    return &gGame;
}

int32_t cBaseGame::MessageBox(const char16_t* pText, const char16_t* pCaption, uint32_t uStyle, bool)
{
    // There is no game window yet: the box has no owner.
    return MessageBoxW(nullptr, pText, pCaption, uStyle | MB_TOPMOST);
}

cTileset* cGame::GetCurrentMapTileset() const
{
    const cBaseMap* pMap = m_MapList.GetCurrentMap();
    return pMap ? static_cast<cTileset*>(m_Tilesets.GetForCurrentMap(pMap->GetMapKind())) : nullptr;
}
