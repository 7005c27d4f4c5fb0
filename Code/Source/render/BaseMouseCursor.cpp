#include "render/BaseMouseCursor.h"

bool BaseMouseCursor::Release()
{
    // No images or models are loaded yet.
    return true;
}

void BaseMouseCursor::Update(Scene*) { ++m_iUpdates; }

bool BaseMouseCursor::Draw(bool) { return true; }
