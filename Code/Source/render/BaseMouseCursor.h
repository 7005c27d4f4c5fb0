// The game's own mouse cursor. The scene owns it and feeds it the mouse
// position.
#pragma once

#include <cstdint>

class BaseMouseCursor
{
public:
    virtual ~BaseMouseCursor() = default;

    // Frees the cursor's images and models.
    bool Release();

    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool overInterface = false;  // the dialog system took the last mouse message
};
