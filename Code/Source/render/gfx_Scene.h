// Scene: the game's one scene, a BaseScene that renders the frame.
#pragma once

#include "render/ter_BaseScene.h"

class Scene : public BaseScene
{
public:
    Scene();

    // One frame's scene pass, inside BeginScene and EndScene.
    HRESULT render();
};
