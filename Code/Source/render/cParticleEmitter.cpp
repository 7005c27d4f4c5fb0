#include "render/cParticleEmitter.h"

void ReleaseParticleQuadBuffers()
{
    // No particle buffers exist yet.
}
