// The game's own mouse cursor. The scene owns it and feeds it the mouse
// position.
#pragma once

#include <cstdint>

class Scene;

class BaseMouseCursor
{
public:
    virtual ~BaseMouseCursor() = default;

    // Frees the cursor's images and models.
    bool Release();
    // The per-frame update with the scene, and the drawing: the world pass
    // after the scene, the screen pass over the dialogs. The cursor's
    // pictures and models come later: nothing is drawn yet.
    virtual void Update(Scene* pScene);
    virtual bool Draw(bool bWorldPass);
    int32_t m_iUpdates = 0;

    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool overInterface = false;  // the dialog system took the last mouse message
};
