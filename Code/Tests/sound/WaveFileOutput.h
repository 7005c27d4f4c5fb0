// OpenAL Soft's wave-file output for tests that listen to what the game
// plays: the output chosen (before the sound opens) to write into a file of
// the process's own, and what the file holds.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace wave_output
{
// A file in the temporary folder named for the test and this process.
inline std::filesystem::path TempFile(const std::string& stem, const char* extension)
{
    return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + extension);
}

// The wave-file output writing into `file` (removed first).
inline void Use(const std::filesystem::path& file)
{
    const std::filesystem::path conf = TempFile(file.stem().string() + "_alsoft", ".conf");
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << file.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    std::filesystem::remove(file);
}

inline size_t FileSize(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size_t(size);
}

// The bytes of the file that are not zero, from the offset on (past its header).
inline size_t LoudBytes(const std::filesystem::path& file, size_t from)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t n = 0;
    for (size_t i = std::max<size_t>(from, 256); i < bytes.size(); ++i)
        n += bytes[i] != 0;
    return n;
}
}  // namespace wave_output
