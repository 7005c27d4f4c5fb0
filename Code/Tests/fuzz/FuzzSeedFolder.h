// Seeds that tests write for the fuzz targets: with GAME_FUZZ_SEEDS naming the
// corpus folder (Code/Tests/fuzz/corpus), a test that has made well-formed
// bytes the game's own way (a saved game, a saved block) keeps them as
// <folder>/<target>/<name>. Without it nothing is written.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzzseeds
{
// Writes the bytes from the offset on; nothing when the folder is not named or
// no byte is left.
inline void KeepSeed(const char* pTarget, const std::string& name, const std::vector<uint8_t>& bytes,
                     size_t offset = 0)
{
    const char* pFolder = std::getenv("GAME_FUZZ_SEEDS");
    if (!pFolder || bytes.size() <= offset)
        return;
    const std::filesystem::path folder = std::filesystem::path(pFolder) / pTarget;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data() + offset), std::streamsize(bytes.size() - offset));
}
}  // namespace fuzzseeds
