// ipqpack: writes an ".ipq" archive (the game's "gs.ipq" and "tdf.ipq") from
// files and folders.
//
//   ipqpack -o <archive> [--plain] [--scramble] <file or folder>...
//
// A folder adds every file below it, in name order. Members are named by file
// name and extension only (the game looks them up without folders and without
// regard to case), so two files whose names differ only by folder or case are
// refused. With --scramble the game scripts (".gs") are packed scrambled with
// the script key stream the game descrambles them with.
#include "core/GSScramble.h"
#include "core/TextUtil.h"
#include "core/cArchive.h"
#include "core/cArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options
{
    std::string output;
    bool plain = false;
    bool scramble = false;
    std::vector<fs::path> inputs;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: ipqpack -o <archive> [--plain] [--scramble] <file or folder>...\n"
                 "  -o <archive>  the archive file to write\n"
                 "  --plain       store the members plain (by default they are stored scrambled)\n"
                 "  --scramble    scramble game scripts (.gs) as the game's script files are scrambled\n");
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            options.output = argv[++i];
        else if (arg == "--plain")
            options.plain = true;
        else if (arg == "--scramble")
            options.scramble = true;
        else if (!arg.empty() && arg[0] == '-')
            return false;
        else
            options.inputs.emplace_back(arg);
    }
    return !options.output.empty() && !options.inputs.empty();
}

// The files named on the command line, folders expanded in name order.
bool CollectFiles(const std::vector<fs::path>& inputs, std::vector<fs::path>& files)
{
    for (const fs::path& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            std::vector<fs::path> found;
            for (fs::recursive_directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec))
                    found.push_back(it->path());
            if (ec) {
                std::fprintf(stderr, "ipqpack: cannot list %s: %s\n", input.c_str(), ec.message().c_str());
                return false;
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(input, ec)) {
            files.push_back(input);
        } else {
            std::fprintf(stderr, "ipqpack: %s is neither a file nor a folder\n", input.c_str());
            return false;
        }
    }
    return true;
}

bool ReadHostFile(const fs::path& path, std::vector<uint8_t>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The script scrambling of a ".gs" file; an empty file stays as it is.
bool ScrambleScript(std::vector<uint8_t>& data)
{
    if (data.empty())
        return true;
    std::u16string text = WidenBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!GSScramble(text))
        return false;
    const std::string bytes = NarrowToBytes(text);
    data.assign(bytes.begin(), bytes.end());
    return true;
}

bool IsScript(const fs::path& file)
{
    return WStrICmp(Utf8ToU16(file.extension().string()), u".gs") == 0;
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    return !out.fail();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    std::vector<fs::path> files;
    if (!CollectFiles(options.inputs, files))
        return 1;

    cArchiveWriter writer(!options.plain);
    for (const fs::path& file : files) {
        const std::u16string name = Utf8ToU16(file.filename().string());
        if (writer.HasMember(name)) {
            std::fprintf(stderr, "ipqpack: %s: a member of that name is already in the archive\n", file.c_str());
            return 1;
        }
        std::vector<uint8_t> data;
        if (!ReadHostFile(file, data)) {
            std::fprintf(stderr, "ipqpack: cannot read %s\n", file.c_str());
            return 1;
        }
        if (options.scramble && IsScript(file) && !ScrambleScript(data)) {
            std::fprintf(stderr, "ipqpack: %s cannot be scrambled: its first byte is 0x80 or more\n", file.c_str());
            return 1;
        }
        if (!writer.AddMember(name, data.data(), data.size())) {
            std::fprintf(stderr,
                         "ipqpack: %s: name longer than 255 characters, more than %u members, or the archive "
                         "passes 4 GiB\n",
                         file.c_str(), kArchiveMaxMembers);
            return 1;
        }
    }
    if (!WriteHostFile(options.output, writer.Build())) {
        std::fprintf(stderr, "ipqpack: cannot write %s\n", options.output.c_str());
        return 1;
    }
    std::printf("ipqpack: %s: %d members\n", options.output.c_str(), writer.Count());
    return 0;
}
