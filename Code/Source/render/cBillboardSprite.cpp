#include "render/cBillboardSprite.h"

void ReleaseQuadBuffers()
{
    // No quad buffers exist yet.
}
