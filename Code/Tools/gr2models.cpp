// Writes the models of our own that the game ships, as ".gr2" files (glTF
// binaries): gr2models <output folder> makes
//   <output>/Graphics/DummyModel.GR2  the model that stands in for a missing file
//   <output>/Graphics/Walker.GR2      the rigged sample with its "Walk" animation
// and the tactical battle's content (BattleContent.h), from the unit type and
// castle component tables staged in <output>/Graphics/: the soldiers and
// their textures, the engineer, equipment, siege engines, animations, and a
// model for every row of the castle component table, and the battle screen's
// unit portraits (UnitPortraits.h).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BattleContent.h"
#include "BattleUnitModels.h"
#include "CastlePieceModels.h"
#include "GltfModelBuilder.h"
#include "ToolFiles.h"
#include "UnitPortraits.h"

namespace {

bool Write(const std::filesystem::path& path, const gltf_build::Builder& builder)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::vector<uint8_t> bytes = builder.Glb();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "gr2models: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool WriteBattleContent(const std::filesystem::path& root)
{
    const auto types = battle_units::UnitTypeRows(ReadToolTable((root / "Graphics" / "Unittypes.txt").string()));
    const auto components = ReadToolTable((root / "Graphics" / "CastleModels.txt").string());
    if (types.empty() || components.empty()) {
        std::fprintf(stderr, "gr2models: no unit types or castle components under %s\n", root.string().c_str());
        return false;
    }
    bool ok = true;
    for (const auto& [path, builder] : battle_units::MakeBattleUnitFiles(types))
        ok &= Write(root / path, builder);
    for (const auto& [path, bytes] : battle_units::MakeBattleUnitTextures(types)) {
        std::error_code ec;
        std::filesystem::create_directories((root / path).parent_path(), ec);
        ok &= WriteToolOutput((root / path).string(), bytes);
    }
    std::vector<std::string> names;
    for (const auto& cells : components)
        if (cells.size() > 1 && cells[1] != "CUSTOM")
            names.push_back(cells[0]);
    for (const auto& cells : components) {
        if (cells.size() < 6)
            continue;
        std::string model = cells[5];
        for (char& c : model)
            c = c == '\\' ? '/' : c;
        ok &= Write(root / model, castle_pieces::CastlePiece(cells[0], names));
    }
    ok &= Write(root / battle_content::kNonCastleBuildingFolder / battle_content::kGarrisonFlagAnimation,
                castle_pieces::GarrisonFlagAnimation());
    // the battle screen's unit portraits
    for (const auto& [path, builder] : unit_portraits::MakeUnitPortraits(types))
        ok &= Write(root / path, builder);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gr2models <output folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const bool ok = Write(root / "Graphics" / "DummyModel.GR2", gltf_build::MakeDummyModel()) &&
                    Write(root / "Graphics" / "Walker.GR2", gltf_build::MakeWalkerModel()) &&
                    WriteBattleContent(root);
    return ok ? 0 : 1;
}
