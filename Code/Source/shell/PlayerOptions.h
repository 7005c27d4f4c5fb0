// The options screens' script functions over the player options (GameInfo)
// and the game options record, and the GAMEINFO_, MESSAGETYPE_, LAN_ and
// NETWORK_ script constants.
#pragma once

#include <cstdint>

struct GSOperatorEntry;
struct GSConstantEntry;

// Graphics and debug switches of the game object that scripts read and
// write (get_gopt_..., set_gopt_...); not stored. The setters keep the
// ranges: trees, posts and terrain texture 0..3, sprite and terrain stage
// 0..1, tick pause flags any value.
struct cGameOptions
{
    int32_t m_iTrees = 3;
    int32_t m_iPosts = 3;
    int32_t m_iTerrainTexture = 3;
    int32_t m_iSprite = 1;
    int32_t m_iSpare = 1;
    int32_t m_iTerrainStage = 1;
    int32_t m_iTickPauseFlags = 0;
    int32_t m_Spare[3] = {0, 0, 0};
};

cGameOptions& GetGameOptions();

// The option buttons of the message options screen shown as the flags are.
void ShowOptionButtons();

extern const GSOperatorEntry g_PlayerOptionFunctions[];
extern const GSConstantEntry g_PlayerOptionConstants[];
