#include "render/BaseMouseCursor.h"

bool BaseMouseCursor::Release()
{
    // No images or models are loaded yet.
    return true;
}
