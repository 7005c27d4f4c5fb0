// libFuzzer target for the particle effect reader: arbitrary bytes as effect
// files. The texts stay within their bounds and the fields a file sets are
// read without running past the cell. Then the bytes, split at each byte 0x01
// into up to three files "ParticleEffects\fz0.txt" .. "fz2.txt" of a scratch
// installation folder, run as an emitter of fz0 for a few frames: files that
// chain to each other (to themselves, in a cycle, or one after the other)
// make chains that must stay within kMaxParticleChainDepth, and any rate,
// count or size must keep the particles within the pool.
#include "render/cParticleEmitter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzScratchFolder.h"
#include "core/FileSystem.h"

namespace
{
constexpr int kFuzzEffectFiles = 3;

// The run's scratch folder (in memory where the machine allows) as the
// installation folder, with the effects folder in it.
const std::filesystem::path& FuzzFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = fuzzscratch::UseScratchFolder();
        std::filesystem::create_directories(f / "ParticleEffects");
        return f;
    }();
    return folder;
}

void WriteFuzzEffects(const uint8_t* data, size_t size)
{
    const std::filesystem::path folder = FuzzFolder() / "ParticleEffects";
    size_t start = 0;
    for (int i = 0; i < kFuzzEffectFiles; ++i)
    {
        size_t end = start;
        while (end < size && data[end] != 0x01)
            ++end;
        std::ofstream out(folder / ("fz" + std::to_string(i) + ".txt"), std::ios::binary | std::ios::trunc);
        if (start < size)
            out.write(reinterpret_cast<const char*>(data + start), std::streamsize(end - start));
        start = end < size ? end + 1 : size;
    }
    cFileSystem::InvalidateCache();
}

int32_t FuzzChainLength(const cParticleEmitter* e)
{
    int32_t n = 0;
    for (; e; e = e->m_pChained.get())
        ++n;
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        cParticleEmitterData d(0.0f, 0.0f, 0.0f);
        d.LoadText(data, size);
        if (d.m_Texture.size() > kMaxParticleNameLength || d.m_ChainedEmitterName.size() > kMaxParticleNameLength)
            std::abort();
    }

    WriteFuzzEffects(data, size);
    std::unique_ptr<cParticleEmitter> e(g_ParticleEmitterList.AddEmitter(u"fz0", D3DXVECTOR3(1, 2, 3), true));
    if (!e)
        std::abort();
    for (int frame = 0; frame < 4; ++frame)
    {
        g_ParticleEmitterList.UpdateAll(0.25f, 1.0f);
        g_ParticleEmitterList.SubmitEmitter(e.get());
        if (FuzzChainLength(e.get()) > kMaxParticleChainDepth)
            std::abort();
        const int32_t used = g_ParticleEmitterList.m_Pool.UsedCount();
        if (used < 0 || used > kParticlePoolSize)
            std::abort();
    }
    e.reset();
    g_ParticleEmitterList.Clear();
    if (g_ParticleEmitterList.m_Pool.UsedCount() != 0)
        std::abort();
    return 0;
}
