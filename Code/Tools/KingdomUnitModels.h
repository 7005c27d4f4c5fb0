// The kingdom map's figures and their pieces, built as glTF models of simple
// shapes (mkunits writes them as ".gr2" files; tests build the same ones):
//   Graphics/Battle Level/Soldiers/Meshes/High/Knight_WLDR.gr2   the knight that stands for an army
//   Graphics/Battle Level/Soldiers/Meshes/Textures/Knight.gr2    its texture (a picture)
//   Graphics/Resource Level/Units/                               its six animations, the pennant,
//                                                                the three poles, the boat standing
//                                                                and moving
//   Graphics/Battle Level/Soldiers/Meshes/Medium/                the knight's sword
//   Graphics/Battle Level/ENVIRONMENT/Special Effects/           the shadow and the selection rings
//   Graphics/Resource Level/Environment/...                      the building flag, the border flag,
//                                                                its texture and the region arrow
//   Graphics/Castles/BL CASTLE PIECES/BL_CastleKeepFlagpole.gr2  the flag pole
// Units are metres, y up, a figure facing +z and standing on y = 0. Every
// model takes its colours from one texture of 4 x 4 cells; every box of a
// model takes its texture coordinates from the cell of its colour. Rigid parts
// hang on the bones they move with; cloths are chains of bones that wave.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GltfModelBuilder.h"

namespace kingdom_units {

using gltf_build::Builder;
using Vertex = Builder::Vertex;

inline constexpr float kPi = 3.14159265f;
inline constexpr int kCellTexels = 8, kCells = 4, kAtlasTexels = kCellTexels * kCells;

// The colours of the atlas cells (ARGB), light enough to be tinted.
enum Cell : int { kSteel, kDarkSteel, kCloth, kSkin, kWood, kGold, kWhite, kBlack, kSail, kHull, kRed, kBlue };
inline constexpr uint32_t kCellColours[kCells * kCells] = {
    0xFFC8CCD4, 0xFF707884, 0xFFF0F0F0, 0xFFE0B090, 0xFF8A5A2A, 0xFFE0C040, 0xFFFFFFFF, 0xFF202020,
    0xFFF4ECD8, 0xFF9A6A3A, 0xFFE03020, 0xFF3050D0, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080,
};

inline std::vector<uint32_t> AtlasTexels()
{
    std::vector<uint32_t> texels(size_t(kAtlasTexels) * kAtlasTexels);
    for (int y = 0; y < kAtlasTexels; ++y)
        for (int x = 0; x < kAtlasTexels; ++x) {
            uint32_t c = kCellColours[(y / kCellTexels) * kCells + x / kCellTexels];
            // A faint seam at each cell's edge, so that plain faces show their shape.
            if (x % kCellTexels == 0 || y % kCellTexels == 0)
                c = (c & 0xFF000000u) | (((c >> 1) & 0x7F7F7F) + 0x303030);
            texels[size_t(y) * kAtlasTexels + x] = c;
        }
    return texels;
}

// Boxes of one bone's mesh.
struct Part {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    void Box(float x0, float y0, float z0, float x1, float y1, float z1, Cell cell)
    {
        const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
        const float u0 = float(cell % kCells) / kCells, v0 = float(cell / kCells) / kCells;
        const float inset = 1.5f / kAtlasTexels, span = 1.0f / kCells - 2 * inset;
        gltf_build::AppendBox(vertices, indices, lo, hi, [&](Vertex& v) {
            v.uv[0] = u0 + inset + v.uv[0] * span;
            v.uv[1] = v0 + inset + v.uv[1] * span;
        });
    }
};

// A model under construction: a scene of the model's name, its bones and
// their rigid meshes, and the atlas texture.
struct Model {
    Builder b;
    int root;

    explicit Model(const std::string& name)
    {
        b.Scene().name = name;
        root = b.AddNode(name, -1);
    }
    int Bone(const std::string& name, int parent, float x, float y, float z)
    {
        return b.AddNode(name, parent < 0 ? root : parent, {x, y, z});
    }
    void Mesh(int bone, const Part& part, const std::string& material)
    {
        b.AddMesh(bone, b.model.nodes[bone].name + "_Mesh", part.vertices, part.indices, {}, {},
                  "Material = " + material);
    }
    void Texture(const std::string& name) { b.AddTexture(name + ".png", AtlasTexels(), kAtlasTexels, kAtlasTexels); }
};

inline void AxisAngle(float ax, float ay, float az, float degrees, std::vector<float>& out)
{
    const float half = degrees * kPi / 360.0f, s = std::sin(half);
    out.insert(out.end(), {ax * s, ay * s, az * s, std::cos(half)});
}

// A rotation channel about one axis through the keys (times, degrees).
inline void Turn(Builder& b, int animation, int bone, float ax, float ay, float az, const std::vector<float>& times,
          const std::vector<float>& degrees)
{
    std::vector<float> values;
    for (float d : degrees)
        AxisAngle(ax, ay, az, d, values);
    b.AddChannel(animation, bone, "rotation", times, values);
}

inline void Shift(Builder& b, int animation, int bone, const std::vector<float>& times, const std::vector<float>& xyz)
{
    b.AddChannel(animation, bone, "translation", times, xyz);
}

// ---------------------------------------------------------------------------
// The knight

struct Knight {
    Model m{"Knight_WLDR"};
    int pelvis, spine, head, leftArm, leftHand, rightArm, rightHand, leftLeg, rightLeg, poleNode;
};

// The bones of the knight; with meshes for the figure, without for its
// animation files (which only need the bones their tracks name).
inline void BuildKnightBones(Knight& k, bool meshes)
{
    Model& m = k.m;
    k.pelvis = m.Bone("Bip01", -1, 0, 0.95f, 0);
    k.spine = m.Bone("Bip01 Spine", k.pelvis, 0, 0.05f, 0);
    k.head = m.Bone("Bip01 Head", k.spine, 0, 0.6f, 0);
    k.leftArm = m.Bone("Bip01 L UpperArm", k.spine, 0.28f, 0.52f, 0);
    k.leftHand = m.Bone("Bip01 L Hand", k.leftArm, 0, -0.55f, 0.08f);
    k.rightArm = m.Bone("Bip01 R UpperArm", k.spine, -0.28f, 0.52f, 0);
    k.rightHand = m.Bone("Bip01 R Hand", k.rightArm, 0, -0.55f, 0.08f);
    k.leftLeg = m.Bone("Bip01 L Thigh", k.pelvis, 0.12f, 0, 0);
    k.rightLeg = m.Bone("Bip01 R Thigh", k.pelvis, -0.12f, 0, 0);
    k.poleNode = m.Bone("Banner_Pole_Node", -1, 0.55f, 0, 0.45f);
    if (!meshes)
        return;
    Part torso, helm, armL, armR, legL, legR;
    torso.Box(-0.22f, 0, -0.14f, 0.22f, 0.6f, 0.14f, kSteel);
    torso.Box(-0.24f, 0.0f, -0.16f, 0.24f, 0.12f, 0.16f, kCloth);  // the belt of the surcoat
    torso.Box(-0.2f, 0.15f, 0.14f, 0.2f, 0.55f, 0.17f, kCloth);    // the surcoat's front
    helm.Box(-0.13f, 0, -0.13f, 0.13f, 0.3f, 0.13f, kSteel);
    helm.Box(-0.1f, 0.12f, 0.13f, 0.1f, 0.16f, 0.15f, kBlack);     // the visor's slit
    helm.Box(-0.03f, 0.3f, -0.12f, 0.03f, 0.38f, 0.1f, kCloth);    // the crest
    armL.Box(-0.07f, -0.6f, -0.07f, 0.07f, 0.05f, 0.07f, kDarkSteel);
    armR.Box(-0.07f, -0.6f, -0.07f, 0.07f, 0.05f, 0.07f, kDarkSteel);
    legL.Box(-0.09f, -0.95f, -0.1f, 0.09f, 0, 0.1f, kDarkSteel);
    legR.Box(-0.09f, -0.95f, -0.1f, 0.09f, 0, 0.1f, kDarkSteel);
    legL.Box(-0.1f, -0.95f, -0.1f, 0.1f, -0.85f, 0.16f, kBlack);
    legR.Box(-0.1f, -0.95f, -0.1f, 0.1f, -0.85f, 0.16f, kBlack);
    m.Mesh(k.spine, torso, "Knight");
    m.Mesh(k.head, helm, "Knight");
    m.Mesh(k.leftArm, armL, "Knight");
    m.Mesh(k.rightArm, armR, "Knight");
    m.Mesh(k.leftLeg, legL, "Knight");
    m.Mesh(k.rightLeg, legR, "Knight");
    m.Texture("Knight");
}

// The six animations of the army figure, each in a file of its own that
// holds the knight's bones.
struct KnightAnimation {
    const char* file;
    const char* name;
    float duration;
    void (*keys)(Builder& b, int a, const Knight& k);
};

inline const KnightAnimation kKnightAnimations[] = {
    // Standing with the pennant held up, breathing and looking about.
    {"RL_Master_of_Arms_Pennant_Ready.gr2", "Pennant_Ready", 2.0f,
     [](Builder& b, int a, const Knight& k) {
         Turn(b, a, k.leftArm, 1, 0, 0, {0, 1, 2}, {-30, -55, -30});
         Turn(b, a, k.head, 0, 1, 0, {0, 0.5f, 1.5f, 2}, {0, 25, -25, 0});
         Shift(b, a, k.spine, {0, 1, 2}, {0, 0.05f, 0, 0, 0.09f, 0, 0, 0.05f, 0});
     }},
    // Marching with the pennant carried over the shoulder.
    {"RL_Master_of_Arms_Pennant_Carry.gr2", "Pennant_Carry", 1.0f,
     [](Builder& b, int a, const Knight& k) {
         Turn(b, a, k.leftLeg, 1, 0, 0, {0, 0.5f, 1}, {30, -30, 30});
         Turn(b, a, k.rightLeg, 1, 0, 0, {0, 0.5f, 1}, {-30, 30, -30});
         Turn(b, a, k.rightArm, 1, 0, 0, {0, 0.5f, 1}, {-25, 25, -25});
         Turn(b, a, k.leftArm, 1, 0, 0, {0, 0.5f, 1}, {-20, -25, -20});
         Shift(b, a, k.pelvis, {0, 0.25f, 0.5f, 0.75f, 1},
               {0, 0.95f, 0, 0, 1.0f, 0, 0, 0.95f, 0, 0, 1.0f, 0, 0, 0.95f, 0});
     }},
    // Hacking with the sword, the pennant planted beside him.
    {"RL_Master_of_Arms_Attack.gr2", "Attack", 0.8f,
     [](Builder& b, int a, const Knight& k) {
         Turn(b, a, k.rightArm, 1, 0, 0, {0, 0.3f, 0.5f, 0.8f}, {-150, -160, 10, -150});
         Turn(b, a, k.spine, 0, 1, 0, {0, 0.3f, 0.5f, 0.8f}, {0, 20, -25, 0});
         Turn(b, a, k.leftArm, 0, 0, 1, {0, 0.4f, 0.8f}, {20, 30, 20});
     }},
    // Driving the pole into the ground before him.
    {"Banner_Plant.gr2", "Banner_Plant", 1.6f,
     [](Builder& b, int a, const Knight& k) {
         Turn(b, a, k.leftArm, 1, 0, 0, {0, 0.6f, 1.2f, 1.6f}, {-35, -120, -70, 0});
         Turn(b, a, k.spine, 1, 0, 0, {0, 0.6f, 1.2f, 1.6f}, {0, 10, 25, 0});
     }},
    // Pulling the pole out of the ground again.
    {"Banner_UnPlant.gr2", "Banner_UnPlant", 1.6f,
     [](Builder& b, int a, const Knight& k) {
         Turn(b, a, k.leftArm, 1, 0, 0, {0, 0.4f, 1.0f, 1.6f}, {0, -70, -120, -35});
         Turn(b, a, k.spine, 1, 0, 0, {0, 0.4f, 1.0f, 1.6f}, {0, 25, 10, 0});
     }},
    // Both arms raised, a jump of joy.
    {"Banner_Victory.gr2", "Banner_Victory", 2.0f,
     [](Builder& b, int a, const Knight& k) {
         Turn(b, a, k.rightArm, 0, 0, 1, {0, 0.5f, 1.5f, 2}, {0, -160, -160, 0});
         Turn(b, a, k.leftArm, 0, 0, 1, {0, 0.5f, 1.5f, 2}, {0, 160, 160, 0});
         Shift(b, a, k.pelvis, {0, 0.6f, 0.8f, 1.0f, 1.2f, 2},
               {0, 0.95f, 0, 0, 1.25f, 0, 0, 0.95f, 0, 0, 1.25f, 0, 0, 0.95f, 0, 0, 0.95f, 0});
     }},
};

inline Builder KnightAnimationFile(const KnightAnimation& spec)
{
    Knight k;
    BuildKnightBones(k, false);
    const int a = k.m.b.AddAnimation(spec.name);
    spec.keys(k.m.b, a, k);
    tinygltf::Value::Object extras;
    extras["Model"] = tinygltf::Value(std::string("Knight_WLDR"));
    extras["Duration"] = tinygltf::Value(double(spec.duration));
    k.m.b.model.animations[size_t(a)].extras = tinygltf::Value(extras);
    return k.m.b;
}

// A cloth of segments on a chain of bones that waves in a loop of the period;
// it hangs from the height `top` above the point it is attached at.
inline Builder WavingCloth(const std::string& name, float width, float height, int segments, Cell cell, float period,
                           float amplitude, float top)
{
    Model m(name);
    std::vector<int> bones;
    int parent = -1;
    const float step = width / float(segments);
    for (int i = 0; i < segments; ++i) {
        const bool first = i == 0;
        const int bone = m.Bone(name + "_Seg" + std::to_string(i + 1), parent, first ? 0.03f : step, first ? top : 0, 0);
        Part p;
        p.Box(0, -height, -0.01f, step, 0, 0.01f, cell);
        m.Mesh(bone, p, name);
        bones.push_back(bone);
        parent = bone;
    }
    m.Texture(name);
    const int a = m.b.AddAnimation("Wave");
    for (size_t i = 0; i < bones.size(); ++i) {
        const float phase = float(i) * 0.25f * period;
        std::vector<float> times, degrees;
        for (int key = 0; key <= 4; ++key) {
            times.push_back(float(key) * period / 4);
            degrees.push_back(amplitude * std::sin((float(key) * period / 4 + phase) / period * 2 * kPi));
        }
        Turn(m.b, a, bones[i], 0, 1, 0, times, degrees);
    }
    return m.b;
}

// One rigid piece of the given boxes.
inline Builder Rigid(const std::string& name, const std::vector<std::pair<std::vector<float>, Cell>>& boxes)
{
    Model m(name);
    Part p;
    for (const auto& [box, cell] : boxes)
        p.Box(box[0], box[1], box[2], box[3], box[4], box[5], cell);
    m.Mesh(m.root, p, name);
    m.Texture(name);
    return m.b;
}

// A flat ring on the ground (the selection rings and the shadow), lifted by
// the height above it so that it stays over the ground when scaled down.
inline Builder Ring(const std::string& name, Cell cell, float outer, float inner, float height = 0.02f)
{
    Model m(name);
    Part p;
    constexpr int kSides = 16;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2 * kPi * float(i) / kSides, a1 = 2 * kPi * float(i + 1) / kSides;
        const uint16_t base = uint16_t(p.vertices.size());
        const float u = (float(cell % kCells) + 0.5f) / kCells, v = (float(cell / kCells) + 0.5f) / kCells;
        for (auto [r, a] : {std::pair{outer, a0}, {outer, a1}, {inner, a1}, {inner, a0}}) {
            Vertex vx{};
            vx.position[0] = r * std::cos(a);
            vx.position[1] = height;
            vx.position[2] = r * std::sin(a);
            vx.normal[1] = 1;
            vx.uv[0] = u, vx.uv[1] = v;
            p.vertices.push_back(vx);
        }
        for (uint16_t k : {0, 2, 1, 0, 3, 2})
            p.indices.push_back(uint16_t(base + k));
    }
    m.Mesh(m.root, p, name);
    m.Texture(name);
    return m.b;
}

// The transport boat: hull, mast and sail; rocking while it stands, pitching
// with a billowing sail while it sails. Its material names the file that holds
// its texture (the model's own), which the game tints with the owner's colour.
inline Builder Boat(const std::string& name, bool moving)
{
    const std::string material = "Graphics\\Resource Level\\Units\\" + name + ".gr2";
    Model m(name);
    const int hull = m.Bone("Hull", -1, 0, 0, 0);
    const int mast = m.Bone("Mast", hull, 0, 0.5f, 0.3f);
    const int sail = m.Bone("Sail", mast, 0, 1.0f, 0.05f);
    Part h, ms, s;
    h.Box(-0.8f, 0, -2.2f, 0.8f, 0.55f, 2.0f, kHull);
    h.Box(-0.5f, 0.1f, 2.0f, 0.5f, 0.6f, 2.6f, kHull);      // the bow
    h.Box(-0.85f, 0.5f, -2.25f, 0.85f, 0.6f, 2.05f, kWood);  // the gunwale
    ms.Box(-0.07f, 0, -0.07f, 0.07f, 2.6f, 0.07f, kWood);
    s.Box(-1.0f, -0.2f, -0.03f, 1.0f, 1.4f, 0.03f, kSail);
    m.Mesh(hull, h, material);
    m.Mesh(mast, ms, material);
    m.Mesh(sail, s, material);
    m.Texture(name);
    const int a = m.b.AddAnimation(moving ? "Sail" : "Rock");
    if (moving) {
        Turn(m.b, a, hull, 1, 0, 0, {0, 0.5f, 1, 1.5f, 2}, {0, -5, 0, 5, 0});
        Shift(m.b, a, sail, {0, 1, 2}, {0, 1.0f, 0.05f, 0, 1.0f, 0.35f, 0, 1.0f, 0.05f});
    } else {
        Turn(m.b, a, hull, 0, 0, 1, {0, 1, 2, 3, 4}, {0, 4, 0, -4, 0});
    }
    return m.b;
}

// A picture ".gr2": one image of the atlas.
inline Builder Picture(const std::string& name)
{
    Builder b;
    b.AddTexture(name + ".png", AtlasTexels(), kAtlasTexels, kAtlasTexels);
    return b;
}

// Every file: its path under the installation folder and its model.
inline std::vector<std::pair<std::string, Builder>> MakeKingdomUnitFiles()
{
    std::vector<std::pair<std::string, Builder>> files;
    auto add = [&files](const std::string& path, Builder b) { files.emplace_back(path, std::move(b)); };
    const std::string root = "Graphics/";
    const std::string soldiers = root + "Battle Level/Soldiers/Meshes/";
    const std::string units = root + "Resource Level/Units/";
    const std::string effects = root + "Battle Level/ENVIRONMENT/Special Effects/";
    const std::string terrain = root + "Resource Level/Environment/Terrain/Terrain Elements/";

    Knight knight;
    BuildKnightBones(knight, true);
    add(soldiers + "High/Knight_WLDR.gr2", std::move(knight.m.b));
    add(soldiers + "Textures/Knight.gr2", Picture("Knight"));
    for (const KnightAnimation& a : kKnightAnimations)
        add(units + a.file, KnightAnimationFile(a));
    add(units + "RL_Master_of_Arms_pennant.gr2",
                WavingCloth("RL_Master_of_Arms_pennant", 0.6f, 0.35f, 3, kWhite, 1.2f, 25.0f, 1.95f));
    for (int n = 1; n <= 3; ++n) {
        const float top = 1.6f + 0.4f * float(n);
        std::vector<std::pair<std::vector<float>, Cell>> boxes = {{{-0.03f, -1.0f, -0.03f, 0.03f, top, 0.03f}, kWood}};
        for (int knob = 0; knob < n; ++knob)  // a gilt band for each pole of rank
            boxes.push_back({{-0.045f, top - 0.12f - 0.2f * float(knob), -0.045f, 0.045f,
                              top - 0.06f - 0.2f * float(knob), 0.045f},
                             kGold});
        add(units + ("RL_Master_of_Arms_Pennant_Pole0" + std::to_string(n) + ".gr2"),
                    Rigid("RL_Master_of_Arms_Pennant_Pole0" + std::to_string(n), boxes));
    }
    add(soldiers + "Medium/RL_Master_of_Arms_Broad_sword_M.gr2",
                Rigid("RL_Master_of_Arms_Broad_sword_M", {{{-0.02f, -0.05f, -0.02f, 0.02f, 0.12f, 0.02f}, kWood},
                                                         {{-0.1f, 0.12f, -0.02f, 0.1f, 0.15f, 0.02f}, kGold},
                                                         {{-0.03f, 0.15f, -0.01f, 0.03f, 0.95f, 0.01f}, kSteel}}));
    add(units + "RL_Transport_Boat_Stand.gr2", Boat("RL_Transport_Boat_Stand", false));
    add(units + "RL_Transport_Boat_Forward.gr2", Boat("RL_Transport_Boat_Forward", true));

    add(effects + "Shadow01.gr2", Ring("Shadow01", kBlack, 0.6f, 0.0f));
    // The rings are drawn scaled down to the figure they mark (0.17 for the
    // kingdom map's armies and ships, 0.2 for soldiers): made at about five
    // times a figure's footprint and lifted as far, they lie round its feet
    // just over the ground.
    const std::pair<const char*, Cell> rings[] = {{"Selection Indicator_Green", kSteel},
                                                  {"Selection Indicator_Yellow", kGold},
                                                  {"Selection Indicator_Red", kRed},
                                                  {"Selection Indicator_White", kWhite},
                                                  {"RL_Selection Indicator_Green", kSteel},
                                                  {"RL_Selection Indicator_Yellow", kGold}};
    for (const auto& [name, cell] : rings)
        add(effects + (std::string(name) + ".gr2"), Ring(name, cell, 3.0f, 2.5f, 0.12f));

    add(root + "Resource Level/Environment/Buildings/RL_BuildingFlag.gr2",
                WavingCloth("RL_BuildingFlag", 0.5f, 0.3f, 3, kWhite, 1.5f, 20.0f, 0.6f));
    add(root + "Castles/BL CASTLE PIECES/BL_CastleKeepFlagpole.gr2",
                Rigid("BL_CastleKeepFlagpole", {{{-0.02f, 0.0f, -0.02f, 0.02f, 0.62f, 0.02f}, kWood},
                                                {{-0.035f, 0.62f, -0.035f, 0.035f, 0.67f, 0.035f}, kGold}}));
    add(terrain + "RL_KingdomBorder_Flag.gr2",
                WavingCloth("RL_KingdomBorder_Flag", 0.4f, 0.25f, 2, kWhite, 1.0f, 20.0f, 0.0f));
    add(terrain + "RL_KingdomBorder_texture.gr2", Picture("RL_KingdomBorder_texture"));
    add(terrain + "RL_RegionBorder_Arrow.gr2",
                Rigid("RL_RegionBorder_Arrow", {{{-0.03f, 0, -0.3f, 0.03f, 0.06f, 0.15f}, kWhite},
                                                {{-0.12f, 0, 0.15f, 0.12f, 0.06f, 0.3f}, kWhite}}));
    return files;
}

}  // namespace kingdom_units
