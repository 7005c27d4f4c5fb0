// The battle's own content as the renderer reads it: the figures, engines,
// equipment and castle pieces gr2models writes load as models with the bones
// the client looks for; the animations bind to the models they are made for
// and carry their events; every piece the castle machines name is a row of
// the castle component table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "../../Tools/BattleContent.h"
#include "../../Tools/BattleUnitModels.h"
#include "../../Tools/CastlePieceModels.h"
#include "../../Tools/ToolFiles.h"
#include "ModelFixture.h"
#include "battle/cCastleComponentDatabase.h"
#include "platform/d3d/ImageReader.h"

namespace {

const std::string kSource = GAME_SOURCE_DIR;

// GoogleTest makes a fresh fixture for each test, so both tables are read and the unit files
// written anew every time. Castle pieces are left out of that: the tests that need them write them
// just before loading.
class BattleContentTest : public ModelTest
{
protected:
    // The base fixture comes first, then the tables, because MakeBattleUnitFiles builds its list
    // of files from the rows in types. The unit files are in place before Start is called.
    void SetUp() override
    {
        ModelTest::SetUp();
        types = battle_units::UnitTypeRows(ReadToolTable(kSource + "/Data/Graphics/Unittypes.txt"));
        // The rows are kept whole, CUSTOM ones included. A test that wants only the built pieces
        // has to skip the CUSTOM rows itself.
        for (const auto& cells : ReadToolTable(kSource + "/Data/Graphics/CastleModels.txt"))
            components.push_back(cells);
        // CUSTOM rows give no name here. The resulting list goes to CastlePiece as its second
        // argument, so it must be complete before the first piece is built.
        for (const auto& cells : components)
            if (cells[1] != "CUSTOM")
                componentNames.push_back(cells[0]);
        for (const auto& [path, builder] : battle_units::MakeBattleUnitFiles(types))
            WriteModel(path, builder);
        Start();
    }

    cModel* LoadFile(const std::string& path)
    {
        cModel* model = Load(Utf8ToU16(path));
        EXPECT_NE(model, nullptr) << path;
        EXPECT_NE(model, m_pSystem->LoadModel(u"Graphics/DummyModel.GR2")) << path << " is the dummy";
        return model;
    }

    // Nothing is checked here, unlike in LoadFile, so a caller has to test the result for null
    // before binding it.
    cAnimation* LoadAnimationFile(const std::string& path)
    {
        return m_pSystem->LoadAnimation(Utf8ToU16(path).c_str());
    }

    // The texts come out in the order of m_Events with duplicates kept, so comparing two lists
    // also compares order and number. The times of the events are not looked at.
    static std::vector<std::string> EventTexts(const cAnimation* animation)
    {
        std::vector<std::string> texts;
        for (const cAnimationEvent& e : animation->m_Events)
            texts.push_back(e.text);
        return texts;
    }

    std::vector<battle_units::UnitTypeRow> types;
    // Raw cells of CastleModels.txt. The tests use cell 0 as the piece's name, cell 1 as its type
    // and cell 6 as a flag that is set when it reads "1".
    std::vector<std::vector<std::string>> components;
    std::vector<std::string> componentNames;
};

// Each soldier is checked against the whole list, so a man on foot must have the Horse bone too. A
// skeleton that dropped it for infantry would fail.
const char* const kSoldierBones[] = {"Bip01",      "Bip01 Spine", "Bip01 Head", "bip01 L Hand", "bip01 R Hand",
                                     "Bip01 L UpperArm", "Point01", "Oil_Node", "Horse"};

TEST_F(BattleContentTest, EveryUnitTypeHasAFigureOfSixFeetOnTheSharedSkeleton)
{
    int soldiers = 0;
    for (const auto& t : types) {
        // Codes 0 to 4 are the soldiers; rows from 5 up are not figures on this skeleton and have
        // their own test. The texture test below draws the line at the same code.
        if (battle_units::BasicTypeCode(t.basicType) >= 5)
            continue;
        ++soldiers;
        cModel* model = LoadFile(std::string(battle_content::kMeshFolder) + t.mesh);
        ASSERT_NE(model, nullptr);
        // FindBone gives an index, and a negative one when the name is not there. Index 0 is a
        // valid bone, hence the comparison with >= 0.
        for (const char* bone : kSoldierBones)
            EXPECT_GE(model->FindBone(bone), 0) << t.mesh << " lacks " << bone;
        // The scene every soldier animation is made for.
        EXPECT_EQ(model->m_pGrannyModel->Name, battle_content::kSoldierSkeleton) << t.mesh;
        // Six feet tall on foot; a rider on his horse stands higher.
        const float height = model->m_Bounds[3];  // the highest point, game units up
        // The row's basic type decides which range applies. A height of 6.0 passes on foot (5.5 to
        // 7.0) but fails for a rider (7.5 to 10.0), so a cavalry mesh built without its horse is
        // caught.
        const bool mounted = t.basicType == "LightCavalry" || t.basicType == "HeavyCavalry";
        EXPECT_GT(height, mounted ? 7.5f : 5.5f) << t.mesh;
        EXPECT_LT(height, mounted ? 10.0f : 7.0f) << t.mesh;
        // the weapon, and the shield the row names
        LoadFile(std::string(battle_content::kEquipmentFolder) + t.weapon);
        // A row without a second weapon either leaves the cell empty or has NULL somewhere in it,
        // so the text is searched rather than compared whole.
        if (t.secondWeapon.find("NULL") == std::string::npos && !t.secondWeapon.empty())
            LoadFile(std::string(battle_content::kEquipmentFolder) + t.secondWeapon);
    }
    // Without this count an empty or misread table would pass, since the loop would have nothing
    // to check. At least 26 soldier rows are needed.
    EXPECT_GT(soldiers, 25);
    // The engineer's mesh is named by a constant instead of a row, so he gets the bone check
    // separately. His height and skeleton name are not tested here.
    cModel* engineer = LoadFile(std::string(battle_content::kMeshFolder) + battle_content::kEngineerMesh);
    ASSERT_NE(engineer, nullptr);
    for (const char* bone : kSoldierBones)
        EXPECT_GE(engineer->FindBone(bone), 0) << bone;
}

TEST_F(BattleContentTest, SoldierTexturesTintOnlyTheSurcoat)
{
    // The textures are pairs of path and DDS bytes held in memory. Pixels are examined in the
    // first one only; for the others the test looks just at the path.
    const auto textures = battle_units::MakeBattleUnitTextures(types);
    ASSERT_FALSE(textures.empty());
    const std::vector<uint8_t>& bytes = textures.front().second;
    platform::d3d::DdsInfo info;
    std::string error;
    ASSERT_TRUE(platform::d3d::ReadDdsInfo(bytes.data(), bytes.size(), info, error)) << error;
    // The offsets computed below take kAtlasTexels as the length of a row, so the width has to
    // match before any alpha value means something.
    EXPECT_EQ(info.width, uint32_t(kingdom_units::kAtlasTexels));
    // Alpha (the share of the house colour) is full on the surcoat's cell and
    // nothing elsewhere.
    auto alphaAt = [&](int cell) {
        // Cells are numbered row by row, kCells to a row: the remainder gives the column and the
        // quotient the row. The 3 texels added step inside the cell, away from its border.
        const int x = (cell % kingdom_units::kCells) * kingdom_units::kCellTexels + 3;
        const int y = (cell / kingdom_units::kCells) * kingdom_units::kCellTexels + 3;
        // A DDS file starts with 128 bytes of magic and header, then come 4 bytes a texel with
        // alpha last. Cell 0 is sampled at x = 3, y = 3, which is byte 128 + (3 * kAtlasTexels +
        // 3) * 4 + 3.
        return bytes[128 + (size_t(y) * kingdom_units::kAtlasTexels + size_t(x)) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(kingdom_units::kCloth), 255);
    for (int cell : {kingdom_units::kSteel, kingdom_units::kSkin, kingdom_units::kWood})
        EXPECT_EQ(alphaAt(cell), 0) << cell;
    // every soldier type's texture, under the name its row gives
    std::set<std::string> paths;
    for (const auto& f : textures)
        paths.insert(f.first);
    for (const auto& t : types) {
        if (battle_units::BasicTypeCode(t.basicType) < 5) {
            // Rows may share one texture: the set holds each path once, so the count is 1 if the
            // file is made and 0 if it is not.
            EXPECT_EQ(paths.count(std::string(battle_content::kTextureFolder) + t.texture), 1u) << t.texture;
        }
    }
}

TEST_F(BattleContentTest, SiegeEnginesHaveTheirDamageModelsAndCrewNodes)
{
    struct Case {
        const char* mesh;
        // A sample of the places that must exist, not the full list: the catapult names only A and
        // D.
        std::vector<std::string> nodes;  // the crew places, and the first one missing
        // A name that must not be found. Mostly it is a letter past the listed places; for the ram
        // it is place A with the words in the other order, which pins down the spelling.
        const char* missing;
    } kCases[] = {
        {"trebuchet_unit",
         {"Alignment_Trebuchet_A_Node", "Alignment_Trebuchet_B_Node", "Alignment_Trebuchet_C_Node",
          "Alignment_Trebuchet_D_Node"},
         "Alignment_Trebuchet_E_Node"},
        {"catapult_unit", {"Alignment_Catapult_A_Node", "Alignment_Catapult_D_Node"}, "Alignment_Catapult_E_Node"},
        {"siege_tower_unit", {"Alignment_Tower_Node_A", "Alignment_Tower_Node_D"}, "Alignment_Tower_Node_E"},
        {"battering_ram_unit", {"Alignment_Ram_Node_A", "Alignment_Ram_Node_D"}, "Alignment_Ram_A_Node"},
        {"ballista_unit", {"Alignment_Ballista_A_Node", "Alignment_Ballista_B_Node"}, "Alignment_Ballista_C_Node"},
        {"tower_mangonel", {"Alignment_Mangonel_A_Node"}, "Alignment_Mangonel_E_Node"},
    };
    const std::string folder = battle_content::kSiegeFolder;
    // Six engines in three stages make 18 models, for instance catapult_unit.gr2,
    // catapult_unit_HDamage.gr2 and catapult_unit_Rubble.gr2. Even the rubble has to keep the crew
    // places and the projectile bone.
    for (const Case& c : kCases)
        for (const char* stage : {"", "_HDamage", "_Rubble"}) {
            cModel* model = LoadFile(folder + c.mesh + stage + ".gr2");
            ASSERT_NE(model, nullptr);
            // The animation test plays on the undamaged catapult alone. This name check is what
            // ties the other engines and their damage stages to the same skeleton.
            EXPECT_EQ(model->m_pGrannyModel->Name, battle_content::kEngineSkeleton);
            EXPECT_GE(model->FindBone("projectile"), 0) << c.mesh << stage;
            for (const std::string& node : c.nodes)
                EXPECT_GE(model->FindBone(node.c_str()), 0) << c.mesh << stage << " " << node;
            EXPECT_LT(model->FindBone(c.missing), 0) << c.mesh << stage;
        }
    // The cauldron: one model, its crew's place and no alignment nodes.
    cModel* cauldron = LoadFile(folder + "cauldron_unit.gr2");
    ASSERT_NE(cauldron, nullptr);
    EXPECT_GE(cauldron->FindBone("Cauldron_Main"), 0);
    EXPECT_LT(cauldron->FindBone("Alignment_Cauldron_A_Node"), 0);
    // File lookups are cached, so the cache is dropped first to make the next answer come from the
    // folder as it stands now.
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(cFileSystem::Exists(Utf8ToU16(folder + "cauldron_unit_HDamage.gr2").c_str()));
}

TEST_F(BattleContentTest, EquipmentLoadsWithTheBonesItIsFollowedBy)
{
    const std::string equipment = battle_content::kEquipmentFolder;
    // The result is not needed: LoadFile's own checks, neither null nor the dummy, are the test
    // for these files.
    for (const char* file : battle_content::kEquipmentFiles)
        LoadFile(equipment + file);
    // the crews' boulder is named in lower case: the file is found all the same
    LoadFile(equipment + "BL_projectile_boulder.gr2");
    for (const char* arrow : {"Arrow_Loading_M.gr2", "Arrow_In_Flight_M.gr2", "Ballista_Bolt_M.gr2"})
        EXPECT_GE(LoadFile(equipment + arrow)->FindBone("Attach_Fire_Here"), 0) << arrow;
    const std::string siege = battle_content::kSiegeFolder;
    LoadFile(siege + battle_content::kMantlet);
    LoadFile(siege + battle_content::kCauldronSmall);
    for (const char* ladder : battle_content::kLadders)
        LoadFile(siege + ladder);
    // The flying boulder tumbles by an animation of its own file.
    cAnimation* tumble = LoadAnimationFile(equipment + "BL_projectile_Boulder_fly.gr2");
    ASSERT_NE(tumble, nullptr);
    // The same file is read twice, as an animation above and as a model here. AddAnimation gives
    // null when the animation does not fit the model, so any other result proves that the two
    // halves match.
    EXPECT_NE(Instance(LoadFile(equipment + "BL_projectile_Boulder_fly.gr2"))->AddAnimation(tumble, true, 1, 0, 0,
                                                                                          nullptr, nullptr),
              nullptr);
}

TEST_F(BattleContentTest, AnimationsBindToTheirSkeletonsAndCarryTheirEvents)
{
    // One bowman and one catapult stand for the rest, which works because the tests above hold the
    // other figures and engines to the same two skeleton names.
    cModelInstance* soldier = Instance(LoadFile(std::string(battle_content::kMeshFolder) + "bowmen.gr2"));
    cModelInstance* engine =
        Instance(LoadFile(std::string(battle_content::kSiegeFolder) + "catapult_unit.gr2"));
    for (const char* file : battle_content::kSoldierAnimations) {
        cAnimation* a = LoadAnimationFile(std::string(battle_content::kSoldierAnimationFolder) + file);
        ASSERT_NE(a, nullptr) << file;
        EXPECT_NE(soldier->AddAnimation(a, false, 1, 1, 0, nullptr, nullptr), nullptr) << file;
        // The refusal matters as much as the binding: if an engine took a soldier's animation, the
        // check on the line before would prove nothing about the skeleton.
        EXPECT_EQ(engine->AddAnimation(a, false, 1, 1, 0, nullptr, nullptr), nullptr) << file;
    }
    for (const char* file : battle_content::kEngineAnimations) {
        cAnimation* a = LoadAnimationFile(std::string(battle_content::kSiegeAnimationFolder) + file);
        ASSERT_NE(a, nullptr) << file;
        EXPECT_NE(engine->AddAnimation(a, false, 1, 1, 0, nullptr, nullptr), nullptr) << file;
    }
    // The events the machines time their moments by.
    const struct {
        const char* folder;
        const char* file;
        // The complete list in order. An extra event fails just as a missing one does, and so
        // would "stop" coming before "start".
        std::vector<std::string> events;
    } kEvents[] = {
        {battle_content::kSoldierAnimationFolder, "BL_Engineer_PourOil.gr2", {"start", "Let_There_Be_Oil", "stop"}},
        {battle_content::kSoldierAnimationFolder, "BL_Engineer_Load.gr2", {"attach", "detach"}},
        {battle_content::kSoldierAnimationFolder, "BL_Soldier_SetDown.gr2", {"detach"}},
        {battle_content::kSoldierAnimationFolder, "BL_Soldier_Ready.gr2", {"attach"}},
        {battle_content::kSiegeAnimationFolder, "BL_Engine_Fire.gr2", {"detach"}},
        {battle_content::kSiegeAnimationFolder, "BL_Engine_Load.gr2", {"attach"}},
        {battle_content::kSiegeAnimationFolder, "BL_Ballista_Load.gr2", {"attach", "detach"}},
    };
    for (const auto& c : kEvents)
        EXPECT_EQ(EventTexts(LoadAnimationFile(std::string(c.folder) + c.file)), c.events) << c.file;
}

TEST_F(BattleContentTest, EveryPieceTheCastleMachinesNameIsARowWithItsModel)
{
    // The game's own reader parses the table here, while components came from the tools' reader.
    // Looking up names from one in the other shows that both understand the file alike.
    cCastleComponentDatabase db;
    std::ifstream in(kSource + "/Data/Graphics/CastleModels.txt", std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::vector<uint8_t> table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(db.LoadText(table.data(), table.size()));
    ASSERT_GT(db.GetCount(), 100);
    // The list begins with the shared pieces, and each row then adds the pieces of its type and
    // its own name. A name may come up more than once; its file is then simply written and loaded
    // again.
    std::vector<std::string> wanted(std::begin(battle_content::kSharedCastlePieces),
                                    std::end(battle_content::kSharedCastlePieces));
    for (const auto& cells : components) {
        if (cells[1] == "CUSTOM")
            continue;
        // A row must have at least seven cells to get here, as cell 6 is read as the flag.
        for (const std::string& piece : castle_pieces::PiecesOfType(cells[0], cells[1], cells[6] == "1"))
            wanted.push_back(piece);
        wanted.push_back(cells[0]);
    }
    for (const std::string& name : wanted) {
        const cCastleComponentType* type = db.FindComponent(name.c_str());
        ASSERT_NE(type, nullptr) << name << " is no row of the table";
        std::string file = U16ToUtf8(type->m_ModelName);
        // Table paths may use backslashes, which are ordinary characters in a file name on Linux.
        // A\B.GR2 becomes A/B.GR2, so the file lands in the folder and not beside it under an odd
        // name.
        std::replace(file.begin(), file.end(), '\\', '/');
        // The path comes from the table but the shape from the piece's name, so this also shows
        // that CastlePiece can build what is named.
        WriteModel(file, castle_pieces::CastlePiece(name, componentNames));
        LoadFile(file);
    }
}

TEST_F(BattleContentTest, CastlePiecesHaveTheirAttachmentBones)
{
    const struct {
        const char* piece;
        std::vector<std::string> bones;
    } kCases[] = {
        {"Tower_Stone",
         {"Door_Attachment_10F_W02", "Door_Attachment_15F_N01", "Door_Attachment_25F_S01", "Door_Attachment_0F_SW",
          "Door_Attachment_0F_E01", "HangingFlag_Attachment_Node_E02"}},
        {"Tower_Wood_Damage2", {"Door_Attachment_15F_E01", "HangingFlag_Attachment_Node_W01"}},
        {"Gatehouse_Stone",
         {"Drawbridge_Attachment_Node", "HangingFlag_Attachment_NodeA", "HangingFlag_Attachment_NodeB",
          "Door_Attachment_15F_N02"}},
        {"Gatehouse_Wood_Damage1", {"Drawbridge_Attachment_Node", "HangingFlag_Attachment_NodeB"}},
        {"Keep_Stone", {"HangingFlag_Attachment_NodeA", "Flag_Attachment_Node"}},
        {"Keep_Wood_Damage2", {"Flag_Attachment_Node"}},
        {"Wall_StoneInner", {"Door_Attachment"}},
        {"Wall_WoodInner", {"Ladder_Attachment"}},
        {"Wall_WoodIn_damage2_v1", {"Ladder_Attachment"}},
    };
    // These files are named after the piece directly, without the table. Damaged variants are
    // among the cases because attachments must survive damage: Wall_WoodIn_damage2_v1 still needs
    // its Ladder_Attachment.
    for (const auto& c : kCases) {
        WriteModel(std::string("CastleModels/") + c.piece + ".GR2", castle_pieces::CastlePiece(c.piece, componentNames));
        cModel* model = LoadFile(std::string("CastleModels/") + c.piece + ".GR2");
        ASSERT_NE(model, nullptr);
        for (const std::string& bone : c.bones)
            EXPECT_GE(model->FindBone(bone.c_str()), 0) << c.piece << " lacks " << bone;
    }
}

TEST_F(BattleContentTest, GateAndFlagAnimationsPlayOnThePiecesThatShowThem)
{
    // piece shown, animation file played on it
    const std::pair<const char*, const char*> kCases[] = {
        {"StoneGatehouse_Door", "StoneGatehouse_Door_Open"},
        {"StoneGatehouse_Door", "StoneGatehouse_Door_Close"},
        {"WoodenGatehouse_Gate", "WoodenGatehouse_Gate_Open"},
        {"WoodenGatehouse_Gate_Opened", "WoodenGatehouse_Gate_Close"},
        {"Gatehouse_Chains", "StoneGatehouse_Chains_Open"},
        {"Gatehouse_Chains", "WoodenGatehouse_Chains_Close"},
        {"StoneGatehouse_Door_Fall", "StoneGatehouse_Door_Fall"},
        {"Wall_Stone_Fall", "Wall_Stone_Fall"},
        {"Tower_Stone_Cap_Fall", "Tower_Stone_Cap_Fall"},
        {"CastleHangingFlag", "CastleHangingFlag"},
        {"CastleKeepFlag_Dam", "CastleKeepFlag_Dam"},
    };
    for (const auto& [piece, animationPiece] : kCases) {
        // Both files are written before either is loaded. In the last five cases piece and
        // animation are one file, which is written twice with the same content.
        for (const char* name : {piece, animationPiece})
            WriteModel(std::string("CastleModels/") + name + ".GR2", castle_pieces::CastlePiece(name, componentNames));
        cModelInstance* instance = Instance(LoadFile(std::string("CastleModels/") + piece + ".GR2"));
        // An animation lives in a castle piece file of its own, so the file loaded as a model
        // above and the one loaded here can differ, as with Gatehouse_Chains and its two
        // movements.
        cAnimation* a = LoadAnimationFile(std::string("CastleModels/") + animationPiece + ".GR2");
        ASSERT_NE(a, nullptr) << animationPiece;
        EXPECT_NE(instance->AddAnimation(a, true, 1, 1, 0, nullptr, nullptr), nullptr) << piece << " / " << animationPiece;
    }
    // The garrison flags share the barracks flag's waving.
    WriteModel(std::string(battle_content::kNonCastleBuildingFolder) + battle_content::kGarrisonFlagAnimation,
               castle_pieces::GarrisonFlagAnimation());
    // One flag is tried for the whole group. Its model and the waving come from different
    // builders, so the binding below fails if their skeletons drift apart.
    WriteModel("CastleModels/GarrisonBarracks_Flag_Bowmen.GR2",
               castle_pieces::CastlePiece("GarrisonBarracks_Flag_Bowmen", componentNames));
    cAnimation* wave = LoadAnimationFile(std::string(battle_content::kNonCastleBuildingFolder) +
                                         battle_content::kGarrisonFlagAnimation);
    ASSERT_NE(wave, nullptr);
    EXPECT_NE(Instance(LoadFile("CastleModels/GarrisonBarracks_Flag_Bowmen.GR2"))
                  ->AddAnimation(wave, true, 1, 0, 0, nullptr, nullptr),
              nullptr);
}

}  // namespace
