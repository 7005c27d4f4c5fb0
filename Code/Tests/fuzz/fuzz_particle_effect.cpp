// libFuzzer target for the particle effect reader: arbitrary bytes as an
// effect file. The texts stay within their bounds and the fields a file sets
// are read without running past the cell.
#include "render/cParticleEmitter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cParticleEmitterData d(0.0f, 0.0f, 0.0f);
    d.LoadText(data, size);
    if (d.m_Texture.size() > kMaxParticleNameLength || d.m_ChainedEmitterName.size() > kMaxParticleNameLength)
        std::abort();
    return 0;
}
