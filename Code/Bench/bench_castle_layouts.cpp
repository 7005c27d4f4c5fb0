// Reading the castle layouts at start-up: the layout list loaded from a folder
// of 200 layout files (variants of a castle of some 300 pieces on the game's
// component table), beside reading the same files' bytes alone (the floor).
// Prints the best of several rounds of each and the ratio to the floor.
//
//   bench_castle_layouts [rounds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"
#include "shell/util_Game.h"

namespace
{
using Clock = std::chrono::steady_clock;
// Below 256, so every variant gets its own left and top shift in BuildVariant.
constexpr int kFiles = 200;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A castle of walls round a square, towers at the corners and rows of
// buildings inside; the variant shifts it and changes its buildings.
void BuildVariant(int variant, const cCastleComponentDatabase& types, cEditorCastleLayout& layout)
{
    static const char* const kBuildings[] = {"GarrisonBarracks_HeavyInfantry", "Granary", "Blacksmith", "Chapel",
                                             "Kitchen", "GarrisonBarracks_Bowmen", "GreatHall", "OpenAir_Market"};
    layout.Reset();
    // The low four bits of the variant shift x and the next four shift y: variant 199 gives left
    // 11 and top 16.
    const int32_t side = 40, left = 4 + variant % 16, top = 4 + (variant / 16) % 16;
    // A name the table lacks still yields an occupied piece, with kind -1 and a null type, so the
    // piece count does not depend on the table.
    const auto put = [&](int32_t x, int32_t y, const char* name, uint32_t flags) {
        const cCastleComponentType* type = types.FindComponent(name);
        layout.SetPiece(cCastleLayout::CellIndex(x, y), type ? type->m_iKind : -1,
                        cCastleLayoutPiece::FLAG_OCCUPIED | flags, cFixed::FromRaw(0x4000), type, 0, 0);
    };
    for (int32_t i = 0; i < side; ++i)
    {
        // True for i = 3, 10, 17, 24, 31 and 38, so six cauldrons each on the top and right walls.
        const uint32_t cauldron = i % 7 == 3 ? uint32_t(cCastleLayoutPiece::FLAG_CAULDRON) : 0u;
        put(left + i, top, "Wall_Stone", cauldron);
        put(left + i, top + side - 1, "Wall_Stone", 0);
        put(left, top + i, "Wall_Stone", 0);
        put(left + side - 1, top + i, "Wall_Stone", cauldron);
    }
    // Bit 0 of the corner picks the column and bit 1 the row, at offsets 0 or 38. Three of the
    // towers replace a wall piece put above, so the walls must come first.
    for (int32_t corner = 0; corner < 4; ++corner)
        put(left + (corner & 1) * (side - 2), top + (corner >> 1) * (side - 2), "Tower_Stone",
            cCastleLayoutPiece::FLAG_BALLISTA);
    put(left + 10, top + 10, "Keep_Stone", 0);
    // Fourteen columns by ten rows at a step of two tiles, from (left + 4, top + 18) to (left +
    // 30, top + 36), which stays inside the walls at offset 39. Adding the variant rotates which
    // building comes first.
    for (int32_t b = 0; b < 140; ++b)
        put(left + 3 + (b % 14) * 2 + 1, top + 18 + (b / 14) * 2, kBuildings[(b + variant) % 8], 0);
    // The flag is or-ed in, so whatever the cell already holds stays.
    for (int32_t x = 0; x < 12; ++x)
        layout.GetPiece(cCastleLayout::CellIndex(left + 14 + x, top + side - 3))->m_uFlags |=
            cCastleLayoutPiece::FLAG_COBBLESTONE;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // mkdtemp writes the real name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/bench-castles-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;
    cFileSystem::SetInstallFolder(folder.string());
    cFileSystem::SetUserFolder(folder.string());

    // Opened directly from the source tree, because the install folder now points at the empty
    // temporary one.
    std::ifstream table(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/CastleModels.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
    // A missing file leaves the text empty; a failed parse and a table without components both end
    // here.
    if (!gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()) ||
        gGame.m_pCastleComponents->GetCount() == 0)
    {
        std::fprintf(stderr, "bench_castle_layouts: no component table\n");
        return 1;
    }
    std::vector<std::u16string> paths;
    size_t bytesTotal = 0;
    int32_t pieces = 0;
    for (int i = 0; i < kFiles; ++i)
    {
        cEditorCastleLayout layout;
        BuildVariant(i, *gGame.m_pCastleComponents, layout);
        cByteWriter out;
        layout.WriteTo(out);
        char name[64];
        std::snprintf(name, sizeof name, "Castles\\Castle_%03d.cas", i);
        // Widening char by char is enough because the name is plain ASCII.
        paths.push_back(std::u16string(name, name + std::char_traits<char>::length(name)));
        if (!cFileSystem::WriteWholeFile(paths.back(), out.Data(), out.Size()))
            return 1;
        bytesTotal += out.Size();
    }

    cCastleLayoutList& list = cCastleLayoutList::Get();
    double best = 1e9, floor = 1e9;
    long check = 0;
    for (int r = 0; r < rounds; ++r)
    {
        Clock::time_point t0 = Clock::now();
        list.LoadAll();
        best = std::min(best, Seconds(t0));
        // Reset in each round, so the printed figure is the total of one load and not of all
        // rounds.
        pieces = 0;
        for (const auto& entry : list.GetEntries())
        {
            pieces += entry->m_pLayout->GetPieceCount();
            // Summed and printed at the end so that the loaded data is really used; this walk lies
            // outside both timings.
            check += entry->m_iPrice;
        }
        t0 = Clock::now();
        for (const std::u16string& path : paths)
        {
            // A new vector for each file, so the floor includes its allocation too.
            std::vector<uint8_t> bytes;
            cFileSystem::ReadWholeFile(path, bytes);
            check += long(bytes.size());
        }
        floor = std::min(floor, Seconds(t0));
    }
    // The file count is what the last LoadAll left in the list, while the average size is over the
    // files written.
    std::printf("castle layouts at start-up, %zu files of %zu bytes with %d pieces in all: LoadAll %.3f ms, "
                "bytes alone %.3f ms, ratio %.2f (check %ld)\n",
                list.GetEntries().size(), bytesTotal / size_t(kFiles), pieces, best * 1e3, floor * 1e3, best / floor,
                check);
    list.Clear();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
