// The tactical battle's figures, their equipment and animations, and the
// siege engines, built as glTF models of simple shapes on the skeletons of
// BattleContent.h (gr2models writes them as ".gr2" files; tests build the
// same ones). Units are metres, y up, a figure facing +z on y = 0.
//
// A soldier's own texture ("peasants.dds") is the atlas of
// KingdomUnitModels.h with an alpha mask: the surcoat's cell is dark and
// fully opaque in alpha, every other cell transparent in alpha, so that the
// house colour the client tints it with lands on the surcoat alone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BattleContent.h"
#include "KingdomUnitModels.h"

namespace battle_units {

using gltf_build::Builder;
using kingdom_units::Cell;
using kingdom_units::Model;
using kingdom_units::Part;
using kingdom_units::Shift;
using kingdom_units::Turn;
using namespace kingdom_units;

// ---------------------------------------------------------------------------
// Textures

// An uncompressed 32-bit DDS file (A8R8G8B8) of the texels, rows top first.
inline std::vector<uint8_t> DdsBytes(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height)
{
    // The result is a 4-byte mark, a 124-byte header and then 4 bytes a texel. The header goes out
    // value by value in the fixed order of the format, so a put added or dropped shifts the fields
    // after it. argb has to hold width * height texels: the header states those dimensions
    // whatever the vector's real size is.
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v) {
        // Lowest byte first, as DDS files are laid out whatever the machine's own byte order. The
        // texel 0xFF282828 is written as 28 28 28 FF: blue, green, red, alpha.
        for (int b = 0; b < 4; ++b)
            out.push_back(uint8_t(v >> (8 * b)));
    };
    put(0x20534444u);  // "DDS "
    // The header's own size, the mark before it not counted: 7 values from here to the mipmap
    // count, 11 reserved, 8 of pixel format and 5 of capabilities are 31 values of 4 bytes, so
    // 124.
    put(124);
    put(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    put(height);
    put(width);
    // The pitch is the bytes of one row, without padding between rows. The two zeros after it are
    // the depth and the mipmap count: the file carries the full-size picture alone.
    put(width * 4);
    put(0);
    put(0);
    for (int i = 0; i < 11; ++i)
        put(0);
    // The pixel format block, which begins with its own size of 32 bytes. The four-character code
    // stays 0 because nothing is compressed; then come 32 bits a texel and the masks for red,
    // green, blue and alpha, which must agree with the 0xAARRGGBB packing of argb.
    put(32);
    put(0x41);  // RGB with alpha
    put(0);
    put(32);
    put(0x00FF0000u);
    put(0x0000FF00u);
    put(0x000000FFu);
    put(0xFF000000u);
    put(0x1000);  // a texture
    for (int i = 0; i < 4; ++i)
        put(0);
    for (uint32_t texel : argb)
        put(texel);
    return out;
}

// The atlas with the tint mask in alpha: the surcoat cell (kCloth) dark and
// opaque, every other cell transparent; a tinted material adds the house
// colour in proportion to alpha.
inline std::vector<uint32_t> TintMaskTexels()
{
    // The loops change this vector in place, so it keeps the atlas size that the texture
    // coordinates of the meshes are made for.
    std::vector<uint32_t> texels = AtlasTexels();
    for (int y = 0; y < kAtlasTexels; ++y)
        for (int x = 0; x < kAtlasTexels; ++x) {
            uint32_t& t = texels[size_t(y) * kAtlasTexels + x];
            // Cells are numbered row by row: a texel in the second row of cells and the third
            // column gives 1 * kCells + 2. The comparison with kCloth below depends on the Cell
            // values following the same numbering.
            const int cell = (y / kCellTexels) * kCells + x / kCellTexels;
            // Outside the surcoat just the alpha byte is cleared and the colour stays: 0xFF804020
            // becomes 0x00804020. A cell made fully black here would lose its look in the untinted
            // part of the picture.
            t = cell == kCloth ? 0xFF282828u : (t & 0x00FFFFFFu);
        }
    return texels;
}

// A picture ".gr2" of the tint-masked atlas (the engineer's texture).
inline Builder TintMaskPicture(const std::string& name)
{
    Builder b;
    // These texels are stored as a PNG inside the model file instead of going through DdsBytes.
    // The mask is the same one, so the engineer's apron, which is mapped to kCloth, falls in the
    // opaque cell.
    b.AddTexture(name + ".png", TintMaskTexels(), kAtlasTexels, kAtlasTexels);
    return b;
}

// ---------------------------------------------------------------------------
// The soldier skeleton

struct Soldier {
    // The numbers below are the node indices that Model::Bone returned. They hold nothing usable
    // until BuildSoldierBones has run, so it has to come before BuildSoldierMeshes and before an
    // animation's keys function.
    Model m{battle_content::kSoldierSkeleton};
    int pelvis, spine, head, leftArm, leftHand, rightArm, rightHand, leftLeg, rightLeg, carry, oil;
    int horse, horseHead, legs[4];
};

// Pelvis height above the ground in metres. 0.95 is also the length of the leg boxes on a figure
// on foot, so its soles rest on y = 0. SoldierAnimationFile hands the same two constants to the
// key functions; a height changed in one place alone would make a figure jump when an animation
// starts.
inline constexpr float kFootPelvis = 0.95f, kMountedPelvis = 1.75f;

// The bones of the skeleton; a mounted figure sits higher, on the horse.
inline void BuildSoldierBones(Soldier& s, bool mounted)
{
    Model& m = s.m;
    // Offsets are relative to the parent, and a parent must be made before its children because
    // they need its index. On foot the head bone is at 0.95 + 0.05 + 0.6 = 1.6 m and its 0.26 m
    // box ends at 1.86 m. The mounted offset of -0.1 in z is repeated in the mounted Shift keys of
    // the pelvis.
    s.pelvis = m.Bone("Bip01", -1, 0, mounted ? kMountedPelvis : kFootPelvis, mounted ? -0.1f : 0.0f);
    s.spine = m.Bone("Bip01 Spine", s.pelvis, 0, 0.05f, 0);
    s.head = m.Bone("Bip01 Head", s.spine, 0, 0.6f, 0);
    // The figure faces +z with y up, so +x is its left side. A hanging hand on foot is at 0.95 +
    // 0.05 + 0.52 - 0.55 = 0.97 m.
    s.leftArm = m.Bone("Bip01 L UpperArm", s.spine, 0.28f, 0.52f, 0);
    s.leftHand = m.Bone("Bip01 L Hand", s.leftArm, 0, -0.55f, 0.08f);
    s.rightArm = m.Bone("Bip01 R UpperArm", s.spine, -0.28f, 0.52f, 0);
    s.rightHand = m.Bone("Bip01 R Hand", s.rightArm, 0, -0.55f, 0.08f);
    s.leftLeg = m.Bone("Bip01 L Thigh", s.pelvis, 0.12f, 0, 0);
    s.rightLeg = m.Bone("Bip01 R Thigh", s.pelvis, -0.12f, 0, 0);
    s.carry = m.Bone("Point01", s.spine, 0, 0.3f, 0.45f);
    s.oil = m.Bone("Oil_Node", s.rightHand, 0, -0.1f, 0.35f);
    // The horse is a second root, not the rider's parent: turning or moving it leaves the rider
    // where he is, and an animation that shifts the horse has to key the pelvis too. The bones are
    // made for figures on foot as well, so the skeleton has the same nodes in both cases.
    s.horse = m.Bone("Horse", -1, 0, 1.05f, 0);
    s.horseHead = m.Bone("Horse Head", s.horse, 0, 0.3f, 0.95f);
    // The order front left, front right, back left, back right is relied on by HorseCycle, which
    // pairs 0 with 3, and by the gallop start, which lifts 0 and 1. The legs hang from 1.05 - 0.2
    // = 0.85 m, the length of their boxes, so the hooves touch the ground.
    const float legAt[4][2] = {{0.25f, 0.7f}, {-0.25f, 0.7f}, {0.25f, -0.7f}, {-0.25f, -0.7f}};
    const char* legNames[4] = {"Horse FL Leg", "Horse FR Leg", "Horse BL Leg", "Horse BR Leg"};
    for (int i = 0; i < 4; ++i)
        s.legs[i] = m.Bone(legNames[i], s.horse, legAt[i][0], -0.2f, legAt[i][1]);
}

// How a figure looks.
struct Look {
    // LookOf and MakeBattleUnitFiles fill this struct by position, so the order of the fields is
    // part of its use: two swapped fields of one type would still compile.
    Cell body;      // the torso under the surcoat
    Cell limbs;     // arms and legs
    int helm;       // 0 bare head, 1 cap, 2 helm, 3 great helm with a crest
    bool mounted;
    bool apron;     // an engineer's leather apron instead of a surcoat
};

// Puts one set of boxes on each body bone, in the bone's own coordinates, so a turning bone
// carries its boxes rigidly along. BuildSoldierBones must have been called with the same mounted
// value as look.mounted, since the leg boxes are shaped for that pelvis height. The parts share
// one material, whose name is also the texture's.
inline void BuildSoldierMeshes(Soldier& s, const Look& look, const std::string& material)
{
    Model& m = s.m;
    Part torso, head, armL, armR, legL, legR;
    torso.Box(-0.22f, 0, -0.14f, 0.22f, 0.6f, 0.14f, look.body);
    if (look.apron) {
        // The apron covers the front alone and uses the surcoat's cell, so it falls under the same
        // tint mask.
        torso.Box(-0.2f, -0.3f, 0.14f, 0.2f, 0.45f, 0.17f, kCloth);
    } else {
        // the surcoat, front and back, the house colour's cell
        torso.Box(-0.23f, -0.25f, 0.14f, 0.23f, 0.56f, 0.17f, kCloth);
        torso.Box(-0.23f, -0.25f, -0.17f, 0.23f, 0.56f, -0.14f, kCloth);
    }
    torso.Box(-0.24f, -0.02f, -0.16f, 0.24f, 0.08f, 0.16f, kBlack);  // the belt
    head.Box(-0.11f, 0, -0.11f, 0.11f, 0.26f, 0.11f, kSkin);
    // The boxes are measured from the head bone at the neck. The caps and helms are 0.02 m wider
    // than the head on each side, which keeps their faces from lying in the same plane as the
    // skin. Any other number, 0 included, leaves the head bare.
    switch (look.helm) {
    case 1: head.Box(-0.13f, 0.2f, -0.13f, 0.13f, 0.3f, 0.13f, kWood); break;
    case 2:
        head.Box(-0.13f, 0.14f, -0.13f, 0.13f, 0.32f, 0.13f, kSteel);
        head.Box(-0.02f, 0.02f, 0.11f, 0.02f, 0.2f, 0.14f, kSteel);  // the nasal
        break;
    case 3:
        head.Box(-0.13f, 0, -0.13f, 0.13f, 0.32f, 0.13f, kSteel);
        head.Box(-0.1f, 0.14f, 0.13f, 0.1f, 0.17f, 0.15f, kBlack);  // the visor's slit
        head.Box(-0.03f, 0.32f, -0.12f, 0.03f, 0.42f, 0.1f, kCloth);  // the crest
        break;
    default: break;
    }
    // The arm runs 0.05 m past the hand bone at -0.55 and 0.05 m above the shoulder, which hides a
    // gap when the arm turns.
    armL.Box(-0.07f, -0.6f, -0.07f, 0.07f, 0.05f, 0.07f, look.limbs);
    armR.Box(-0.07f, -0.6f, -0.07f, 0.07f, 0.05f, 0.07f, look.limbs);
    if (look.mounted) {
        // thighs forward along the horse's flanks, shins down
        legL.Box(0.0f, -0.16f, -0.05f, 0.16f, 0, 0.45f, look.limbs);
        legL.Box(0.06f, -0.75f, 0.3f, 0.2f, -0.1f, 0.45f, look.limbs);
        legR.Box(-0.16f, -0.16f, -0.05f, 0.0f, 0, 0.45f, look.limbs);
        legR.Box(-0.2f, -0.75f, 0.3f, -0.06f, -0.1f, 0.45f, look.limbs);
    } else {
        legL.Box(-0.09f, -0.95f, -0.1f, 0.09f, 0, 0.1f, look.limbs);
        legR.Box(-0.09f, -0.95f, -0.1f, 0.09f, 0, 0.1f, look.limbs);
        // The boots are 0.01 m wider than the legs and reach 0.06 m further forward, so they show
        // around the shin and make the toes.
        legL.Box(-0.1f, -0.95f, -0.1f, 0.1f, -0.85f, 0.16f, kBlack);  // boots
        legR.Box(-0.1f, -0.95f, -0.1f, 0.1f, -0.85f, 0.16f, kBlack);
    }
    m.Mesh(s.spine, torso, material);
    m.Mesh(s.head, head, material);
    m.Mesh(s.leftArm, armL, material);
    m.Mesh(s.rightArm, armR, material);
    m.Mesh(s.leftLeg, legL, material);
    m.Mesh(s.rightLeg, legR, material);
    // Figures on foot keep the horse's bones without a mesh on them, so tracks for those bones
    // still find a node but nothing is drawn.
    if (look.mounted) {
        Part horse, horseHead;
        horse.Box(-0.3f, -0.3f, -0.9f, 0.3f, 0.3f, 0.9f, kWood);
        horse.Box(-0.32f, -0.2f, -0.92f, 0.32f, 0.25f, 0.6f, kCloth);  // the caparison, in the house colour
        horse.Box(-0.05f, -0.2f, -1.3f, 0.05f, 0.15f, -0.9f, kBlack);  // the tail
        horseHead.Box(-0.13f, -0.1f, -0.1f, 0.13f, 0.5f, 0.2f, kWood);
        horseHead.Box(-0.11f, 0.25f, 0.2f, 0.11f, 0.5f, 0.65f, kWood);
        horseHead.Box(-0.03f, 0.3f, -0.15f, 0.03f, 0.6f, 0.0f, kBlack);  // the mane
        m.Mesh(s.horse, horse, material);
        m.Mesh(s.horseHead, horseHead, material);
        for (int leg : s.legs) {
            Part p;
            p.Box(-0.07f, -0.85f, -0.07f, 0.07f, 0.0f, 0.07f, kWood);
            p.Box(-0.08f, -0.85f, -0.08f, 0.08f, -0.75f, 0.08f, kBlack);
            m.Mesh(leg, p, material);
        }
    }
    // The name has to be the one given to the Mesh calls above, as it ties the material to its
    // texture.
    m.Texture(material);
}

// The figure of a unit type; textureName names its material.
inline Builder SoldierFigure(const Look& look, const std::string& textureName)
{
    Soldier s;
    BuildSoldierBones(s, look.mounted);
    BuildSoldierMeshes(s, look, textureName);
    // The builder is a member of a local object, so a plain return would copy it; std::move hands
    // its buffers over instead. The other builders that end this way do it for the same reason.
    return std::move(s.m.b);
}

// The look of a unit type of the table, by its name and basic type code
// (0 light and 1 heavy infantry, 2 missile, 3 light and 4 heavy cavalry).
inline Look LookOf(const std::string& name, int basicType)
{
    // Searching for "night" without its first letter matches both "Knight" and "knight".
    const bool knight = name.find("night") != std::string::npos || name == "Chevalier";
    // The starting look is that of heavy infantry and heavy cavalry, codes 1 and 4, which no
    // branch below replaces unless the name is "Peasants". The name is tested before the code, so
    // peasants are bare-headed and on foot whatever their type says.
    Look look{kSteel, kDarkSteel, 2, basicType == 3 || basicType == 4, false};
    if (name == "Peasants")
        look = {kWood, kSkin, 0, false, false};
    else if (basicType == 0)
        look = {kHull, kDarkSteel, 1, false, false};
    else if (basicType == 2)
        look = {kHull, kWood, 1, false, false};
    else if (basicType == 3)
        look = {kHull, kDarkSteel, 2, true, false};
    // This comes after the branches because they overwrite the whole look. A light cavalry row
    // with "Knight" in its name keeps its kHull body and its horse and has just the helm raised
    // from 2 to 3.
    if (knight)
        look.helm = 3;
    return look;
}

// ---------------------------------------------------------------------------
// Equipment

// One rigid piece of boxes with, optionally, a bone of its own at a point.
inline Builder Piece(const std::string& name, const std::vector<std::pair<std::vector<float>, Cell>>& boxes,
                     const char* bone = nullptr, float bx = 0, float by = 0, float bz = 0)
{
    // The extra bone is a child of node 0, the first node of the builder that Rigid returns, so it
    // moves with the piece. Its position is given in the piece's own coordinates.
    Builder b = Rigid(name, boxes);
    if (bone)
        b.AddNode(bone, 0, {bx, by, bz});
    return b;
}

// A weapon by the kind its unit type's name suggests: held in the right hand
// at the grip (the origin), blade or shaft up along +y.
inline Builder Weapon(const std::string& file, const std::string& unitName, int basicType)
{
    // The tests run from top to bottom and the first match decides. Missile troops are settled by
    // their code before the names are looked at; the pole and great weapon names come before the
    // cavalry test, so a mounted type with such a name gets that weapon and not the sword.
    const std::string name = file.substr(0, file.rfind('.'));
    auto has = [&unitName](const char* t) { return unitName.find(t) != std::string::npos; };
    if (basicType == 2) {
        // a bow (or crossbow) held upright
        if (has("Crossbow"))
            return Piece(name, {{{-0.03f, -0.1f, -0.05f, 0.03f, 0.05f, 0.6f}, kWood},
                                {{-0.35f, 0.0f, 0.5f, 0.35f, 0.04f, 0.55f}, kDarkSteel}});
        // The grip is at the middle of the stave, which reaches 0.7 m up and down from the hand;
        // the string is a thin white box 0.12 m behind it.
        return Piece(name, {{{-0.02f, -0.7f, 0.0f, 0.02f, 0.7f, 0.04f}, kWood},
                            {{-0.005f, -0.68f, -0.12f, 0.005f, 0.68f, -0.11f}, kWhite}});
    }
    // The shaft goes 0.6 m below the hand and 2.6 m above it, and the head ends at 2.85 m. With
    // the hand of a standing figure at 0.97 m the butt stays clear of the ground.
    if (has("Pikemen") || has("Spearmen") || has("Gallowglass"))
        return Piece(name, {{{-0.025f, -0.6f, -0.025f, 0.025f, 2.6f, 0.025f}, kWood},
                            {{-0.04f, 2.6f, -0.015f, 0.04f, 2.85f, 0.015f}, kSteel}});
    // The second test reads the file's name, not the unit's, and is in lower case:
    // "weapon_peasants.gr2" gets the club even though the unit is called "Peasants".
    if (has("Goedendag") || name.find("peasants") != std::string::npos)
        return Piece(name, {{{-0.03f, -0.2f, -0.03f, 0.03f, 1.1f, 0.03f}, kWood},
                            {{-0.06f, 1.1f, -0.06f, 0.06f, 1.35f, 0.06f}, kDarkSteel}});
    if (has("Highlanders") || has("Warriors"))
        return Piece(name, {{{-0.03f, -0.1f, -0.03f, 0.03f, 0.2f, 0.03f}, kWood},
                            {{-0.15f, 0.2f, -0.02f, 0.15f, 0.24f, 0.02f}, kDarkSteel},
                            {{-0.04f, 0.24f, -0.012f, 0.04f, 1.35f, 0.012f}, kSteel}});
    // The rider's sword is the one at the end of this function with a blade 0.05 m longer, ending
    // at 0.95 instead of 0.9.
    if (basicType == 3 || basicType == 4)
        return Piece(name, {{{-0.02f, -0.05f, -0.02f, 0.02f, 0.12f, 0.02f}, kWood},
                            {{-0.1f, 0.12f, -0.02f, 0.1f, 0.15f, 0.02f}, kGold},
                            {{-0.03f, 0.15f, -0.01f, 0.03f, 0.95f, 0.01f}, kSteel}});
    // a sword, an axe for the footmen
    if (has("Footmen"))
        return Piece(name, {{{-0.025f, -0.1f, -0.025f, 0.025f, 0.8f, 0.025f}, kWood},
                            {{-0.02f, 0.55f, 0.025f, 0.02f, 0.8f, 0.25f}, kSteel}});
    return Piece(name, {{{-0.02f, -0.05f, -0.02f, 0.02f, 0.12f, 0.02f}, kWood},
                        {{-0.1f, 0.12f, -0.02f, 0.1f, 0.15f, 0.02f}, kGold},
                        {{-0.03f, 0.15f, -0.01f, 0.03f, 0.9f, 0.01f}, kSteel}});
}

// A shield worn on the left forearm, its face forward (+z) and outward.
inline Builder Shield(const std::string& name, bool round)
{
    // The plates are thin in x and begin at x = 0.04, so they lie beside the hand on the figure's
    // outer left side, with the boss further out still. In the long shield a narrower second plate
    // below the first makes the foot of the shield.
    if (round)
        return Piece(name, {{{0.04f, -0.2f, -0.2f, 0.08f, 0.2f, 0.2f}, kWhite},
                            {{0.08f, -0.05f, -0.05f, 0.11f, 0.05f, 0.05f}, kDarkSteel}});
    return Piece(name, {{{0.04f, -0.35f, -0.22f, 0.08f, 0.3f, 0.22f}, kWhite},
                        {{0.04f, -0.5f, -0.12f, 0.08f, -0.35f, 0.12f}, kWhite},
                        {{0.08f, -0.05f, -0.04f, 0.1f, 0.05f, 0.04f}, kDarkSteel}});
}

// The arrow, its tip along +z: in hand and in flight, both with the bone
// Attach_Fire_Here at the tip.
inline Builder Arrow(const std::string& name)
{
    // The head ends at z = 0.42, and the bone is given the same 0.42: if the arrow's length
    // changes, both numbers have to change or the flame leaves the tip.
    return Piece(name, {{{-0.008f, -0.008f, -0.4f, 0.008f, 0.008f, 0.35f}, kWood},
                        {{-0.02f, -0.02f, 0.35f, 0.02f, 0.02f, 0.42f}, kDarkSteel},
                        {{-0.03f, -0.002f, -0.4f, 0.03f, 0.002f, -0.3f}, kWhite}},
                 "Attach_Fire_Here", 0, 0, 0.42f);
}

// Builds the ballista's bolt in the same way as Arrow, tip along +z with the bone at the end of
// the head, but 1.65 m long instead of 0.82 m. Here the tip and the bone share the value 0.85.
inline Builder Bolt(const std::string& name)
{
    return Piece(name, {{{-0.025f, -0.025f, -0.8f, 0.025f, 0.025f, 0.7f}, kWood},
                        {{-0.05f, -0.05f, 0.7f, 0.05f, 0.05f, 0.85f}, kDarkSteel},
                        {{-0.08f, -0.004f, -0.8f, 0.08f, 0.004f, -0.6f}, kWhite}},
                 "Attach_Fire_Here", 0, 0, 0.85f);
}

// A boulder of three crossed blocks; the flying one tumbles.
inline Builder Boulder(const std::string& name, bool flying)
{
    Model m(name);
    // The bone is at the centre of the blocks, so the tumbling turns the boulder about its own
    // middle.
    const int stone = m.Bone("Boulder", -1, 0, 0, 0);
    Part p;
    p.Box(-0.3f, -0.22f, -0.22f, 0.3f, 0.22f, 0.22f, kDarkSteel);
    p.Box(-0.22f, -0.3f, -0.22f, 0.22f, 0.3f, 0.22f, kDarkSteel);
    p.Box(-0.22f, -0.22f, -0.3f, 0.22f, 0.22f, 0.3f, kSteel);
    m.Mesh(stone, p, name);
    m.Texture(name);
    if (flying) {
        const int a = m.b.AddAnimation("Tumble");
        // The full circle is cut into quarter turns because a rotation key cannot tell 360 degrees
        // from 0: with two keys the boulder would stand still, and a step of 180 would leave the
        // direction open. The last key equals the first, so the second-long turn repeats without a
        // jolt.
        Turn(m.b, a, stone, 1, 0, 0, {0, 0.25f, 0.5f, 0.75f, 1}, {0, 90, 180, 270, 360});
    }
    return std::move(m.b);
}

// The model an animation plays on and its duration, beside its text tracks.
inline void SetAnimationExtras(Builder& b, int animation, const std::string& model, float duration)
{
    tinygltf::Value& extras = b.model.animations[size_t(animation)].extras;
    // Starts from the object already there, so the text tracks that AddAnimation stored for the
    // events survive; assigning a fresh object would lose them. The call therefore has to follow
    // AddAnimation, which also supplies the index. Extras that are not an object are replaced by a
    // new one.
    tinygltf::Value::Object object = extras.IsObject() ? extras.Get<tinygltf::Value::Object>() : tinygltf::Value::Object{};
    object["Model"] = tinygltf::Value(model);
    object["Duration"] = tinygltf::Value(double(duration));
    extras = tinygltf::Value(object);
}

// ---------------------------------------------------------------------------
// Animations of the soldier skeleton. Each file holds the skeleton's bones
// and one animation named after the file, for the scene BL_Soldier.

struct SoldierAnimation {
    // The name without its extension also becomes the animation's name, so renaming the file
    // renames both.
    const char* file;
    // Seconds. It is written to the extras as given and is not worked out from the keys, so a
    // change to the key times in the function below needs the same change here.
    float duration;
    bool mounted;  // the pelvis moves at the mounted height
    std::vector<Builder::TextEntry> events;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They get what
    // they need as arguments: the builder, the animation's index, the bones, and the pelvis height
    // for those that shift the pelvis.
    void (*keys)(Builder& b, int a, const Soldier& s, float pelvisY);
};

// A step cycle of the legs and arms over the period, the pelvis bobbing.
inline void StepCycle(Builder& b, int a, const Soldier& s, float period, float swing, float pelvisY, float bob)
{
    // Callers pass the same period as the animation's duration. First and last keys are equal, so
    // the cycle can loop. The right arm and the spine are left unkeyed, which lets the run and the
    // engineer's push add their own tracks for them without a second track on one bone.
    const std::vector<float> t = {0, period / 2, period};
    Turn(b, a, s.leftLeg, 1, 0, 0, t, {swing, -swing, swing});
    Turn(b, a, s.rightLeg, 1, 0, 0, t, {-swing, swing, -swing});
    // The left arm swings against the left leg at 0.7 of its angle: for the walk's 28 degrees that
    // is 19.6.
    Turn(b, a, s.leftArm, 1, 0, 0, t, {-swing * 0.7f, swing * 0.7f, -swing * 0.7f});
    // Shift keys are whole positions, x, y, z for each time, not offsets from the rest pose, so
    // pelvisY has to be in every key. The pelvis is highest at a quarter and three quarters of the
    // period, when the legs pass each other: walking, 0.95 m at 0 s and 0.98 m at 0.25 s.
    Shift(b, a, s.pelvis, {0, period / 4, period / 2, period * 3 / 4, period},
          {0, pelvisY, 0, 0, pelvisY + bob, 0, 0, pelvisY, 0, 0, pelvisY + bob, 0, 0, pelvisY, 0});
}

// The horse's legs trotting or galloping over the period.
inline void HorseCycle(Builder& b, int a, const Soldier& s, float period, float swing)
{
    const std::vector<float> t = {0, period / 2, period};
    for (int i = 0; i < 4; ++i) {
        // Diagonal legs move together: front left (0) with back right (3), front right (1) with
        // back left (2).
        const float sign = (i == 0 || i == 3) ? 1.0f : -1.0f;
        Turn(b, a, s.legs[i], 1, 0, 0, t, {sign * swing, -sign * swing, sign * swing});
    }
    // The body rocks by a tenth of the leg swing, 2 degrees at a walk and 4 at a gallop. The legs
    // and the head are its children and rock along; the rider is not.
    Turn(b, a, s.horse, 1, 0, 0, t, {-swing * 0.1f, swing * 0.1f, -swing * 0.1f});
}

// Returns the table of soldier, rider and engineer animations, from which MakeBattleUnitFiles
// writes one file per entry. The list is built at the first call and lives until the program ends,
// so references to its entries stay valid. Angles are in degrees: about x, a negative one lifts a
// hanging limb forwards and a positive one leans the spine forwards. A bone without a track keeps
// its rest pose.
inline const std::vector<SoldierAnimation>& SoldierAnimations()
{
    static const std::vector<SoldierAnimation> list = {
        {"BL_Soldier_Attack_1.gr2", 1.0f, false, {{0.45f, "Hit"}},
         [](Builder& b, int a, const Soldier& s, float) {
             // The arm is raised to -165, almost upright, by 0.35 s and is down at -40 by 0.55 s.
             // The "Hit" event at 0.45 s falls halfway through the blow, near -102 degrees.
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.35f, 0.55f, 1.0f}, {-20, -165, -40, -20});
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.35f, 0.55f, 1.0f}, {0, -8, 15, 0});
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.5f, 1.0f}, {-30, -45, -30});
         }},
        {"BL_Soldier_Attack_2.gr2", 1.0f, false, {{0.5f, "Hit"}},
         [](Builder& b, int a, const Soldier& s, float) {
             // Turning about z takes the arm sideways: -100 carries it out to the figure's right
             // and just above the shoulder, 30 brings it across the body.
             Turn(b, a, s.rightArm, 0, 0, 1, {0, 0.35f, 0.6f, 1.0f}, {0, -100, 30, 0});
             Turn(b, a, s.spine, 0, 1, 0, {0, 0.35f, 0.6f, 1.0f}, {0, 30, -30, 0});
         }},
        {"BL_Soldier_Attack_3.gr2", 0.9f, false, {{0.4f, "Hit"}},
         [](Builder& b, int a, const Soldier& s, float) {
             // The arm comes level at -95 at 0.45 s, just after the left leg has stepped forward
             // and the spine leaned in at 0.4 s, so the thrust has the body behind it when "Hit"
             // comes at 0.4 s.
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.25f, 0.45f, 0.9f}, {-40, -60, -95, -40});
             Turn(b, a, s.leftLeg, 1, 0, 0, {0, 0.4f, 0.9f}, {0, -30, 0});
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.4f, 0.9f}, {0, 15, 0});
         }},
        {"BL_Soldier_Shoot.gr2", 0.8f, false, {{0.1f, "detach"}},
         [](Builder& b, int a, const Soldier& s, float) {
             // The first keys repeat the last pose of BL_Soldier_Ready: both arms at -90 and the
             // spine at -20. Change one of the two files and the other has to follow, or the
             // archer jerks between drawing and loosing. Two equal keys hold the bow arm still for
             // the whole time.
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.8f}, {-90, -90});
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.1f, 0.4f, 0.8f}, {-90, -70, -30, -20});
             Turn(b, a, s.spine, 0, 1, 0, {0, 0.8f}, {-20, -5});
         }},
        {"BL_Soldier_Defend_1.gr2", 1.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             // The equal middle keys hold the shield up from 0.3 to 0.7 s, and the ends meet so
             // that the figure returns to where it began.
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.3f, 0.7f, 1.0f}, {-20, -80, -80, -20});
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.3f, 0.7f, 1.0f}, {0, -10, -10, 0});
         }},
        {"BL_Soldier_Defend_2.gr2", 1.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.rightArm, 0, 0, 1, {0, 0.3f, 0.7f, 1.0f}, {0, 60, 60, 0});
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.3f, 0.7f, 1.0f}, {-20, -90, -90, -20});
         }},
        {"BL_Soldier_Death_1.gr2", 1.2f, false, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             // The pelvis is the root of the body, so turning it lays the whole figure down; -90
             // is on the back. The step from -90 to -88 after 1.0 s is the body settling.
             Turn(b, a, s.pelvis, 1, 0, 0, {0, 0.5f, 1.0f, 1.2f}, {0, -30, -90, -88});
             // While the body turns, its root sinks from y to 0.15 and then 0.12 m, about half the
             // depth of the torso, and slides back 0.4 m. Without the sinking the figure would lie
             // in the air at hip height.
             Shift(b, a, s.pelvis, {0, 0.5f, 1.0f, 1.2f}, {0, y, 0, 0, y * 0.6f, -0.2f, 0, 0.15f, -0.4f, 0, 0.12f, -0.4f});
             Turn(b, a, s.rightArm, 0, 0, 1, {0, 1.0f}, {0, -60});
             Turn(b, a, s.leftArm, 0, 0, 1, {0, 1.0f}, {0, 60});
         }},
        {"BL_Soldier_Death_2.gr2", 1.2f, false, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             Turn(b, a, s.pelvis, 1, 0, 0, {0, 0.6f, 1.0f, 1.2f}, {0, 30, 90, 88});
             Shift(b, a, s.pelvis, {0, 0.6f, 1.0f, 1.2f}, {0, y, 0, 0, y * 0.5f, 0.2f, 0, 0.15f, 0.4f, 0, 0.12f, 0.4f});
             Turn(b, a, s.leftLeg, 1, 0, 0, {0, 0.6f, 1.2f}, {0, 30, 10});
         }},
        {"BL_Soldier_Idle_1.gr2", 2.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.spine, 1, 0, 0, {0, 1, 2}, {0, 3, 0});
             Turn(b, a, s.head, 0, 1, 0, {0, 1, 2}, {0, 10, 0});
         }},
        {"BL_Soldier_Idle_2.gr2", 2.5f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.head, 0, 1, 0, {0, 0.8f, 1.7f, 2.5f}, {0, 35, -35, 0});
         }},
        {"BL_Soldier_Idle_3.gr2", 2.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.6f, 1.4f, 2.0f}, {0, -25, -25, 0});
             Turn(b, a, s.spine, 0, 1, 0, {0, 1, 2}, {0, 10, 0});
         }},
        {"BL_Soldier_Walk.gr2", 1.0f, false, {{0.0f, "FootLeft"}, {0.5f, "FootRight"}},
         [](Builder& b, int a, const Soldier& s, float y) { StepCycle(b, a, s, 1.0f, 28, y, 0.03f); }},
        {"BL_Soldier_Run.gr2", 0.6f, false, {{0.0f, "FootLeft"}, {0.3f, "FootRight"}},
         [](Builder& b, int a, const Soldier& s, float y) {
             // StepCycle keys no spine, so the steady lean of 12 degrees can be added here as a
             // track of its own.
             StepCycle(b, a, s, 0.6f, 45, y, 0.07f);
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.6f}, {12, 12});
         }},
        {"BL_Soldier_Ready.gr2", 0.9f, false, {{0.3f, "attach"}},
         [](Builder& b, int a, const Soldier& s, float) {
             // "attach" comes at 0.3 s, while the right hand is still low at -40; both arms then
             // rise to -90, the pose in which BL_Soldier_Shoot begins.
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.3f, 0.9f}, {-20, -40, -90});
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.5f, 0.9f}, {-20, -70, -90});
             Turn(b, a, s.spine, 0, 1, 0, {0, 0.9f}, {0, -20});
         }},
        {"BL_Soldier_SetDown.gr2", 1.4f, false, {{0.9f, "detach"}},
         [](Builder& b, int a, const Soldier& s, float y) {
             // The bend is deepest at 0.9 s, with the spine at 40 degrees and the pelvis 0.25 m
             // lower, and that is when "detach" lets go of the load.
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.6f, 0.9f, 1.4f}, {0, 35, 40, 0});
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.6f, 0.9f, 1.4f}, {-20, -60, -70, -10});
             Shift(b, a, s.pelvis, {0, 0.9f, 1.4f}, {0, y, 0, 0, y - 0.25f, 0, 0, y, 0});
         }},
        {"BL_Soldier_Climb.gr2", 1.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             const std::vector<float> t = {0, 0.5f, 1.0f};
             // The arm and leg of one side reach up together while the other side is low, and they
             // change places at 0.5 s. Equal first and last keys let the climb repeat.
             Turn(b, a, s.leftArm, 1, 0, 0, t, {-160, -120, -160});
             Turn(b, a, s.rightArm, 1, 0, 0, t, {-120, -160, -120});
             Turn(b, a, s.leftLeg, 1, 0, 0, t, {-50, -10, -50});
             Turn(b, a, s.rightLeg, 1, 0, 0, t, {-10, -50, -10});
         }},
        {"BL_Mounted_Attack_1.gr2", 1.0f, true, {{0.45f, "Hit"}},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.35f, 0.55f, 1.0f}, {-20, -170, -30, -20});
             Turn(b, a, s.spine, 0, 1, 0, {0, 0.35f, 0.55f, 1.0f}, {0, 20, -20, 0});
         }},
        {"BL_Mounted_Attack_2.gr2", 1.0f, true, {{0.5f, "Hit"}},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.rightArm, 0, 0, 1, {0, 0.35f, 0.6f, 1.0f}, {0, -110, 20, 0});
             Turn(b, a, s.horseHead, 1, 0, 0, {0, 0.5f, 1.0f}, {0, -15, 0});
         }},
        {"BL_Mounted_Defend.gr2", 1.0f, true, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.3f, 0.7f, 1.0f}, {-20, -80, -80, -20});
             Turn(b, a, s.horse, 0, 1, 0, {0, 0.5f, 1.0f}, {0, 12, 0});
         }},
        {"BL_Mounted_Death.gr2", 1.4f, true, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             // Horse and rider are separate roots, so each is turned and shifted by its own
             // tracks. They share the key times 0, 0.8 and 1.4 s to fall together, and the rider
             // ends 0.9 m to the side, clear of the horse at 0.4 m on the other side.
             Turn(b, a, s.horse, 0, 0, 1, {0, 0.8f, 1.4f}, {0, 40, 88});
             // 1.05 is the horse's rest height from BuildSoldierBones; the first key has to match
             // it, since the keys are whole positions.
             Shift(b, a, s.horse, {0, 0.8f, 1.4f}, {0, 1.05f, 0, 0.2f, 0.8f, 0, 0.4f, 0.35f, 0});
             Turn(b, a, s.pelvis, 0, 0, 1, {0, 0.8f, 1.4f}, {0, 50, 90});
             Shift(b, a, s.pelvis, {0, 0.8f, 1.4f}, {0, y, -0.1f, -0.3f, y * 0.5f, -0.1f, -0.9f, 0.15f, -0.1f});
         }},
        {"BL_Mounted_Idle.gr2", 2.0f, true, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.horseHead, 1, 0, 0, {0, 1, 2}, {0, 20, 0});
             Turn(b, a, s.head, 0, 1, 0, {0, 1, 2}, {0, 15, 0});
         }},
        {"BL_Mounted_Walk.gr2", 1.0f, true, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             HorseCycle(b, a, s, 1.0f, 20);
             // The rider is not carried by the horse, so he gets his own rise of 0.03 m. The -0.1
             // in z repeats his seat from BuildSoldierBones; 0 there would slide him forwards.
             Shift(b, a, s.pelvis, {0, 0.5f, 1.0f}, {0, y, -0.1f, 0, y + 0.03f, -0.1f, 0, y, -0.1f});
         }},
        {"BL_Mounted_Gallop_Start.gr2", 0.6f, true, {},
         [](Builder& b, int a, const Soldier& s, float) {
             // The body tips back 20 degrees about its middle, lifting the forehand, while the two
             // front legs reach forwards; everything is back at 0 by 0.6 s for the gallop to take
             // over.
             Turn(b, a, s.horse, 1, 0, 0, {0, 0.3f, 0.6f}, {0, -20, 0});
             Turn(b, a, s.legs[0], 1, 0, 0, {0, 0.3f, 0.6f}, {0, -60, 0});
             Turn(b, a, s.legs[1], 1, 0, 0, {0, 0.3f, 0.6f}, {0, -60, 0});
         }},
        {"BL_Mounted_Gallop.gr2", 0.6f, true, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             HorseCycle(b, a, s, 0.6f, 40);
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.6f}, {15, 15});
             // Times 0, 0.3 and 0.6 fit the period given to HorseCycle, so the rider is highest in
             // the middle of the stride.
             Shift(b, a, s.pelvis, {0, 0.3f, 0.6f}, {0, y, -0.1f, 0, y + 0.1f, -0.1f, 0, y, -0.1f});
         }},
        {"BL_Engineer_Fire.gr2", 0.8f, false, {{0.3f, "detach"}},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.3f, 0.8f}, {-90, -10, -20});
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.3f, 0.8f}, {10, -10, 0});
         }},
        {"BL_Engineer_Push.gr2", 1.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             StepCycle(b, a, s, 1.0f, 25, y, 0.02f);
             Turn(b, a, s.spine, 1, 0, 0, {0, 1.0f}, {30, 30});
             // StepCycle has already keyed the left arm, so this one alone can be held forwards
             // against the engine without a second track for the same bone.
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 1.0f}, {-80, -80});
         }},
        {"BL_Engineer_Load.gr2", 1.6f, false, {{0.3f, "attach"}, {1.2f, "detach"}},
         [](Builder& b, int a, const Soldier& s, float y) {
             // "attach" at 0.3 s falls on the deepest bend, spine at 50 degrees and pelvis 0.2 m
             // lower, as the shot is picked up; "detach" at 1.2 s falls on the highest reach of
             // both arms, -110, as it is laid in.
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.3f, 0.8f, 1.2f, 1.6f}, {0, 50, 10, 30, 0});
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.3f, 0.8f, 1.2f, 1.6f}, {-10, -40, -80, -110, -10});
             Turn(b, a, s.leftArm, 1, 0, 0, {0, 0.3f, 0.8f, 1.2f, 1.6f}, {-10, -40, -80, -110, -10});
             Shift(b, a, s.pelvis, {0, 0.3f, 0.8f, 1.6f}, {0, y, 0, 0, y - 0.2f, 0, 0, y, 0, 0, y, 0});
         }},
        {"BL_Engineer_Alert.gr2", 1.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.head, 0, 1, 0, {0, 0.3f, 0.7f, 1.0f}, {0, 40, -40, 0});
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.5f, 1.0f}, {-40, -60, -40});
         }},
        {"BL_Engineer_Death.gr2", 1.2f, false, {},
         [](Builder& b, int a, const Soldier& s, float y) {
             Turn(b, a, s.pelvis, 1, 0, 0, {0, 0.6f, 1.2f}, {0, -40, -88});
             Shift(b, a, s.pelvis, {0, 0.6f, 1.2f}, {0, y, 0, 0, y * 0.5f, -0.2f, 0, 0.12f, -0.4f});
         }},
        {"BL_Engineer_Stand_1.gr2", 2.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) { Turn(b, a, s.spine, 1, 0, 0, {0, 1, 2}, {0, 4, 0}); }},
        {"BL_Engineer_Stand_2.gr2", 2.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.head, 0, 1, 0, {0, 0.7f, 1.4f, 2.0f}, {0, 30, -30, 0});
         }},
        {"BL_Engineer_Stand_3.gr2", 2.0f, false, {},
         [](Builder& b, int a, const Soldier& s, float) {
             Turn(b, a, s.rightArm, 0, 0, 1, {0, 0.5f, 1.5f, 2.0f}, {0, -40, -40, 0});
         }},
        {"BL_Engineer_PourOil.gr2", 2.0f, false, {{0.2f, "start"}, {0.8f, "Let_There_Be_Oil"}, {1.6f, "stop"}},
         [](Builder& b, int a, const Soldier& s, float) {
             // The arm is held at -100 from 0.8 to 1.6 s, the same span as between the events
             // "Let_There_Be_Oil" and "stop", so the cauldron stays tipped while the oil runs.
             // Moving an event means moving these keys too.
             Turn(b, a, s.rightArm, 1, 0, 0, {0, 0.5f, 0.8f, 1.6f, 2.0f}, {-30, -80, -100, -100, -30});
             Turn(b, a, s.spine, 1, 0, 0, {0, 0.8f, 1.6f, 2.0f}, {0, 20, 20, 0});
         }},
    };
    return list;
}

// Makes a builder with bones but no meshes and fills in the one animation of spec. The order
// matters: the bones give the indices for the keys, AddAnimation gives the index that both the key
// function and SetAnimationExtras need.
inline Builder SoldierAnimationFile(const SoldierAnimation& spec)
{
    Soldier s;
    BuildSoldierBones(s, spec.mounted);
    const std::string file = spec.file;
    const std::string name = file.substr(0, file.rfind('.'));
    const int a = s.m.b.AddAnimation(name, spec.events);
    // spec.mounted chose the skeleton above and chooses the height here, so that the keys of the
    // pelvis start from where its bone rests.
    spec.keys(s.m.b, a, s, spec.mounted ? kMountedPelvis : kFootPelvis);
    SetAnimationExtras(s.m.b, a, battle_content::kSoldierSkeleton, spec.duration);
    return std::move(s.m.b);
}

// ---------------------------------------------------------------------------
// Siege engines, on the skeleton BL_SiegeEngine

enum class EngineKind { Catapult, Mangonel, Trebuchet, Ballista, Ram, Tower, Cauldron };

struct Engine {
    // The model carries the common skeleton's name, while the file and its texture use the
    // engine's own.
    Model m{battle_content::kEngineSkeleton};
    // -1 means that the engine has no such bone: a cauldron has just the body, a trebuchet and a
    // ballista have no wheels. EngineModel tests for this before it adds meshes.
    int body = -1, arm = -1, projectile = -1, wheelFront = -1, wheelBack = -1;
};

// The crew places of a kind: how many, and where they stand (x, z).
inline std::vector<std::pair<float, float>> CrewPlaces(EngineKind kind, float scale)
{
    std::vector<std::pair<float, float>> places;
    switch (kind) {
    case EngineKind::Catapult:
    case EngineKind::Mangonel:
        // The places are in metres at scale 1, in pairs to the right and left of the engine. Their
        // order decides the letters: the first is A. A cauldron gets an empty list here, as its
        // one place is made in EngineModel.
        places = {{1.3f, -1.2f}, {-1.3f, -1.2f}, {1.3f, 0.8f}, {-1.3f, 0.8f}};
        break;
    case EngineKind::Trebuchet: places = {{2.2f, -2.0f}, {-2.2f, -2.0f}, {2.2f, 1.5f}, {-2.2f, 1.5f}}; break;
    case EngineKind::Ballista: places = {{0.9f, -1.0f}, {-0.9f, -1.0f}}; break;
    case EngineKind::Ram: places = {{0.5f, -1.6f}, {-0.5f, -1.6f}, {0.5f, 0.2f}, {-0.5f, 0.2f}}; break;
    case EngineKind::Tower: places = {{0.8f, -2.3f}, {-0.8f, -2.3f}, {0.0f, -2.6f}, {1.6f, -2.3f}}; break;
    case EngineKind::Cauldron: break;
    }
    for (auto& p : places)
        p = {p.first * scale, p.second * scale};
    return places;
}

// The crew node names of a kind whose basic type text is typeText.
inline std::string CrewNode(EngineKind kind, const std::string& typeText, int i)
{
    // Index 0 is A, 1 is B. With "Catapult" and 0 the result is "Alignment_Catapult_A_Node"; with
    // "Ram" and 1 it is "Alignment_Ram_Node_B". typeText goes in as it stands in the table, so its
    // spelling there is part of the node's name.
    const char letter = char('A' + i);
    if (kind == EngineKind::Tower || kind == EngineKind::Ram)
        return "Alignment_" + typeText + "_Node_" + letter;
    return "Alignment_" + typeText + "_" + letter + "_Node";
}

// stage 0 intact, 1 heavily damaged, 2 rubble.
inline Builder EngineModel(const std::string& name, EngineKind kind, const std::string& typeText, float scale,
                           int stage)
{
    // Boxes are gathered in the four parts while the switch makes the bones; the meshes are added
    // after it. Dimensions are written for scale 1 and multiplied by k, bones and boxes alike, so
    // a smaller engine keeps its proportions.
    Engine e;
    Model& m = e.m;
    const float k = scale;
    const Cell wood = stage == 0 ? kWood : kHull;
    Part body, arm, front, back;
    // Makes a pair of wheels and their axle around the origin, so that turning the wheel bone
    // about x spins them in place. The radius comes in already multiplied by k. The bones are 0.35
    // * k high and the radius is the same, so the wheels stand on the ground.
    auto wheels = [&](float z, Part& p, float r) {
        p.Box(-0.9f * k, -r, -r, -0.75f * k, r, r, kDarkSteel);
        p.Box(0.75f * k, -r, -r, 0.9f * k, r, r, kDarkSteel);
        p.Box(-0.75f * k, -0.04f, -0.04f, 0.75f * k, 0.04f, 0.04f, kWood);
        (void)z;
    };
    e.body = m.Bone("Engine_Body", -1, 0, 0, 0);
    if (stage == 2) {
        // a heap of broken timbers
        body.Box(-1.0f * k, 0, -1.4f * k, 0.6f * k, 0.25f * k, 1.2f * k, kHull);
        body.Box(-0.4f * k, 0.2f * k, -0.8f * k, 1.0f * k, 0.45f * k, -0.3f * k, kWood);
        body.Box(-0.2f * k, 0.1f * k, 0.3f * k, 0.3f * k, 0.7f * k, 0.5f * k, kBlack);
        body.Box(0.5f * k, 0, 0.6f * k, 1.2f * k, 0.2f * k, 1.6f * k, kDarkSteel);
        m.Mesh(e.body, body, name);
        // The heap has no mesh for these two bones, but they are kept so that an arm and a
        // projectile node can still be found by name.
        e.arm = m.Bone("Engine_Arm", e.body, 0, 0.3f * k, 0);
        e.projectile = m.Bone("projectile", e.arm, 0, 0, 0);
    } else {
        switch (kind) {
        case EngineKind::Catapult:
        case EngineKind::Mangonel: {
            body.Box(-0.65f * k, 0.3f * k, -1.8f * k, -0.5f * k, 0.55f * k, 1.8f * k, wood);
            body.Box(0.5f * k, 0.3f * k, -1.8f * k, 0.65f * k, 0.55f * k, 1.8f * k, wood);
            body.Box(-0.65f * k, 0.3f * k, -0.1f * k, 0.65f * k, 0.55f * k, 0.1f * k, wood);
            body.Box(-0.65f * k, 0.55f * k, 0.3f * k, -0.5f * k, 1.5f * k, 0.45f * k, wood);
            body.Box(0.5f * k, 0.55f * k, 0.3f * k, 0.65f * k, 1.5f * k, 0.45f * k, wood);
            body.Box(-0.65f * k, 1.4f * k, 0.3f * k, 0.65f * k, 1.55f * k, 0.45f * k, kCloth);  // the padded stop
            // The pivot is low on the frame and the arm lies back along -z. Turned by about 90
            // degrees it stands upright and meets the padded stop between the posts.
            e.arm = m.Bone("Engine_Arm", e.body, 0, 0.7f * k, 0.3f * k);
            arm.Box(-0.08f * k, -0.08f * k, -2.0f * k, 0.08f * k, 0.08f * k, 0.1f * k, wood);
            if (kind == EngineKind::Catapult)
                arm.Box(-0.25f * k, 0.0f, -2.1f * k, 0.25f * k, 0.15f * k, -1.6f * k, kDarkSteel);  // the bucket
            else
                arm.Box(-0.18f * k, 0.0f, -2.05f * k, 0.18f * k, 0.08f * k, -1.7f * k, kWood);  // the spoon
            // The z of -1.85 is the middle of the bucket, which runs from -2.1 to -1.6. As a child
            // of the arm the node travels with the throw.
            e.projectile = m.Bone("projectile", e.arm, 0, 0.3f * k, -1.85f * k);
            e.wheelFront = m.Bone("Wheel_Front", e.body, 0, 0.35f * k, 1.3f * k);
            e.wheelBack = m.Bone("Wheel_Back", e.body, 0, 0.35f * k, -1.3f * k);
            wheels(0, front, 0.35f * k);
            // A damaged catapult or mangonel has lost its back wheels. The bone stays for the
            // moving animation, and the empty part is skipped when the meshes are added.
            if (stage == 0)
                wheels(0, back, 0.35f * k);
            break;
        }
        case EngineKind::Trebuchet: {
            body.Box(-1.4f * k, 0, -2.5f * k, -1.2f * k, 0.3f * k, 2.5f * k, wood);
            body.Box(1.2f * k, 0, -2.5f * k, 1.4f * k, 0.3f * k, 2.5f * k, wood);
            body.Box(-1.4f * k, 0, -0.15f * k, 1.4f * k, 0.3f * k, 0.15f * k, wood);
            for (float x : {-1.3f, 1.3f}) {
                body.Box((x - 0.1f) * k, 0.3f * k, -1.2f * k, (x + 0.1f) * k, 4.2f * k, -1.0f * k, wood);
                body.Box((x - 0.1f) * k, 0.3f * k, 1.0f * k, (x + 0.1f) * k, 4.2f * k, 1.2f * k, wood);
                body.Box((x - 0.12f) * k, 3.9f * k, -1.2f * k, (x + 0.12f) * k, 4.2f * k, 1.2f * k, wood);
            }
            // The pivot is 4.0 high, inside the top rails at 3.9 to 4.2. The long end points back
            // and the counterweight is on the short front end, so the turn that raises the sling
            // lowers the weight.
            e.arm = m.Bone("Engine_Arm", e.body, 0, 4.0f * k, 0);
            arm.Box(-0.12f * k, -0.12f * k, -4.5f * k, 0.12f * k, 0.12f * k, 1.6f * k, wood);
            arm.Box(-0.6f * k, -1.3f * k, 1.0f * k, 0.6f * k, -0.1f * k, 2.0f * k, kDarkSteel);  // the counterweight
            arm.Box(-0.3f * k, -0.6f * k, -4.7f * k, 0.3f * k, -0.4f * k, -4.2f * k, kCloth);     // the sling
            e.projectile = m.Bone("projectile", e.arm, 0, -0.3f * k, -4.45f * k);
            break;
        }
        case EngineKind::Ballista: {
            body.Box(-0.1f * k, 0, -0.1f * k, 0.1f * k, 0.9f * k, 0.1f * k, wood);
            body.Box(-0.6f * k, 0, -0.6f * k, 0.6f * k, 0.12f * k, 0.6f * k, wood);
            body.Box(-0.15f * k, 0.9f * k, -1.0f * k, 0.15f * k, 1.1f * k, 1.0f * k, wood);      // the stock
            body.Box(-1.1f * k, 0.95f * k, 0.7f * k, 1.1f * k, 1.05f * k, 0.85f * k, kDarkSteel);  // the bow
            e.arm = m.Bone("Engine_Arm", e.body, 0, 1.1f * k, 0);
            // On the ballista the arm bone is the slider and moves by Shift along z; on the other
            // engines that have an arm it turns.
            arm.Box(-0.12f * k, 0, -0.9f * k, 0.12f * k, 0.08f * k, -0.6f * k, kSteel);  // the slider
            e.projectile = m.Bone("projectile", e.arm, 0, 0.1f * k, 0.0f);
            break;
        }
        case EngineKind::Ram: {
            for (float x : {-0.9f, 0.9f})
                for (float z : {-2.2f, 2.2f})
                    body.Box((x - 0.08f) * k, 0.3f * k, (z - 0.08f) * k, (x + 0.08f) * k, 2.2f * k, (z + 0.08f) * k,
                             wood);
            body.Box(-1.1f * k, 2.2f * k, -2.4f * k, 1.1f * k, 2.4f * k, 2.4f * k, stage == 0 ? kHull : kBlack);  // the roof
            body.Box(-0.2f * k, 2.4f * k, -2.4f * k, 0.2f * k, 2.6f * k, 2.4f * k, kWood);
            // The pivot is under the roof and the beam hangs about a metre below it. The ropes
            // fill the space between, from the beam's top at -0.85 to the pivot at 0, so beam and
            // ropes swing as one.
            e.arm = m.Bone("Engine_Arm", e.body, 0, 2.1f * k, 0);
            arm.Box(-0.18f * k, -1.2f * k, -2.6f * k, 0.18f * k, -0.85f * k, 2.4f * k, kWood);
            arm.Box(-0.25f * k, -1.27f * k, 2.4f * k, 0.25f * k, -0.78f * k, 2.8f * k, kDarkSteel);  // the ram's head
            arm.Box(-0.03f * k, -0.85f * k, -1.5f * k, 0.03f * k, 0, -1.4f * k, kBlack);             // the ropes
            arm.Box(-0.03f * k, -0.85f * k, 1.4f * k, 0.03f * k, 0, 1.5f * k, kBlack);
            e.projectile = m.Bone("projectile", e.arm, 0, -1.0f * k, 2.6f * k);
            e.wheelFront = m.Bone("Wheel_Front", e.body, 0, 0.35f * k, 1.6f * k);
            e.wheelBack = m.Bone("Wheel_Back", e.body, 0, 0.35f * k, -1.6f * k);
            wheels(0, front, 0.35f * k);
            wheels(0, back, 0.35f * k);
            break;
        }
        case EngineKind::Tower: {
            body.Box(-1.5f * k, 0.3f * k, -1.5f * k, 1.5f * k, 9.0f * k, 1.5f * k, wood);
            body.Box(-1.6f * k, 3.0f * k, -1.6f * k, 1.6f * k, 3.2f * k, 1.6f * k, kDarkSteel);
            body.Box(-1.6f * k, 6.0f * k, -1.6f * k, 1.6f * k, 6.2f * k, 1.6f * k, kDarkSteel);
            body.Box(-1.6f * k, 1.0f * k, 1.5f * k, 1.6f * k, 8.0f * k, 1.6f * k, stage == 0 ? kHull : kBlack);  // the hides
            for (float x : {-1.4f, -0.7f, 0.0f, 0.7f, 1.4f})
                body.Box((x - 0.15f) * k, 9.0f * k, -1.5f * k, (x + 0.15f) * k, 9.5f * k, 1.5f * k, wood);
            // The bone is the hinge at the bridge's lower edge, on the front of the tower. The
            // bridge stands up from it, so a quarter turn about x lays it out forwards.
            e.arm = m.Bone("Engine_Arm", e.body, 0, 8.2f * k, 1.6f * k);
            arm.Box(-1.2f * k, 0, -0.1f * k, 1.2f * k, 2.2f * k, 0.1f * k, wood);  // the bridge, raised
            // The far edge of the bridge: 2.2 up from the hinge while raised, 2.2 in front of it
            // once dropped.
            e.projectile = m.Bone("projectile", e.arm, 0, 2.2f * k, 0);
            e.wheelFront = m.Bone("Wheel_Front", e.body, 0, 0.35f * k, 1.0f * k);
            e.wheelBack = m.Bone("Wheel_Back", e.body, 0, 0.35f * k, -1.0f * k);
            wheels(0, front, 0.35f * k);
            wheels(0, back, 0.35f * k);
            break;
        }
        case EngineKind::Cauldron: {
            body.Box(-0.5f * k, 0, -0.5f * k, 0.5f * k, 0.3f * k, 0.5f * k, kDarkSteel);  // the brazier
            body.Box(-0.35f * k, 0.3f * k, -0.35f * k, 0.35f * k, 0.4f * k, 0.35f * k, kRed);
            body.Box(-0.45f * k, 0.4f * k, -0.45f * k, 0.45f * k, 0.95f * k, 0.45f * k, kBlack);  // the pot
            body.Box(-0.4f * k, 0.95f * k, -0.4f * k, 0.4f * k, 0.98f * k, 0.4f * k, kGold);      // the oil
            break;
        }
        }
        if (stage == 1) {
            // scorched planks hanging off the frame
            body.Box(-0.4f * k, 0.2f * k, -0.4f * k, 0.6f * k, 0.3f * k, 0.8f * k, kBlack);
            body.Box(0.3f * k, 0.5f * k, -1.0f * k, 0.45f * k, 1.3f * k, -0.85f * k, kBlack);
        }
        m.Mesh(e.body, body, name);
        // An engine without an arm, the cauldron, has the index -1 here and gets no mesh.
        if (e.arm >= 0 && !arm.vertices.empty())
            m.Mesh(e.arm, arm, name);
        if (e.wheelFront >= 0)
            m.Mesh(e.wheelFront, front, name);
        if (e.wheelBack >= 0 && !back.vertices.empty())
            m.Mesh(e.wheelBack, back, name);
    }
    // A root on the ground behind the cauldron. CrewPlaces returns nothing for this kind, so the
    // loop below adds no lettered places beside it.
    if (kind == EngineKind::Cauldron)
        m.Bone("Cauldron_Main", -1, 0, 0, -0.75f * k);
    const auto places = CrewPlaces(kind, scale);
    // The crew places are roots too, with -1 for a parent: the body rocks while the engine moves
    // and sags when it is destroyed, and as its children they would tilt with it. They are made
    // for the rubble as well.
    for (size_t i = 0; i < places.size(); ++i)
        m.Bone(CrewNode(kind, typeText, int(i)), -1, places[i].first, 0, places[i].second);
    m.Texture(name);
    if (stage == 1 && e.arm >= 0) {
        // the arm hangs askew: its rest pose turned
        std::vector<float> q;
        // q has the order x, y, z, w that glTF uses for a node's rotation. For 12 degrees about z
        // it is about (0, 0, 0.105, 0.995).
        AxisAngle(0, 0, 1, 12, q);
        m.b.model.nodes[size_t(e.arm)].rotation = {q[0], q[1], q[2], q[3]};
    }
    return std::move(m.b);
}

// Animations of the engine skeleton.
struct EngineAnimation {
    // As with the soldiers, the file's name without its extension is the animation's name, and the
    // duration is stated beside the keys, not taken from them.
    const char* file;
    float duration;
    std::vector<Builder::TextEntry> events;
    // The engine's bones come as plain indices, and a function leaves unnamed those it does not
    // use. No captures are possible, as this is a plain function pointer.
    void (*keys)(Builder& b, int a, int body, int arm, int front, int back);
};

// Returns the table of engine animations, built once at the first call and kept until the program
// ends. The throwing engines, the ballista, the ram and the tower share one skeleton, so the arm
// track means something different in their files: a throw, a slide, a swing or a falling bridge.
inline const std::vector<EngineAnimation>& EngineAnimations()
{
    static const std::vector<EngineAnimation> list = {
        // the throwing arm swings up against the stop; the shot leaves at the top
        {"BL_Engine_Fire.gr2", 1.0f, {{0.35f, "detach"}},
         [](Builder& b, int a, int, int arm, int, int) {
             // The arm lies back along -z, so a positive turn about x raises it. It passes upright
             // to 100 at 0.35 s, when "detach" lets the shot go, and springs back to rest at 95,
             // the angle from which BL_Engine_Load starts.
             Turn(b, a, arm, 1, 0, 0, {0, 0.35f, 0.5f, 1.0f}, {0, 100, 95, 95});
         }},
        {"BL_Engine_Stand.gr2", 2.0f, {},
         [](Builder& b, int a, int, int arm, int, int) { Turn(b, a, arm, 1, 0, 0, {0, 2.0f}, {0, 0}); }},
        {"BL_Engine_Move.gr2", 1.0f, {},
         [](Builder& b, int a, int body, int, int front, int back) {
             // Quarter turns, for the same reason as in Boulder: 0 and 360 degrees are one
             // rotation. The wheels turn once a second towards +z; with a radius of 0.35 m that
             // fits a speed of about 2.2 m a second.
             const std::vector<float> t = {0, 0.25f, 0.5f, 0.75f, 1.0f};
             const std::vector<float> d = {0, 90, 180, 270, 360};
             Turn(b, a, front, 1, 0, 0, t, d);
             Turn(b, a, back, 1, 0, 0, t, d);
             Turn(b, a, body, 0, 0, 1, {0, 0.5f, 1.0f}, {0, 1.5f, 0});
         }},
        {"BL_Engine_Destroyed.gr2", 1.5f, {},
         [](Builder& b, int a, int body, int arm, int, int) {
             Turn(b, a, body, 0, 0, 1, {0, 1.0f, 1.5f}, {0, 10, 12});
             Turn(b, a, arm, 1, 0, 0, {0, 1.0f, 1.5f}, {0, -20, -25});
         }},
        // the arm is wound down into the loaded pose; the shot is laid in
        {"BL_Engine_Load.gr2", 2.0f, {{1.0f, "attach"}},
         [](Builder& b, int a, int, int arm, int, int) {
             // Begins at the 95 degrees where BL_Engine_Fire ends. The shot is attached at 1.0 s
             // with the arm halfway down at 40, and rides with it to 0.
             Turn(b, a, arm, 1, 0, 0, {0, 1.0f, 2.0f}, {95, 40, 0});
         }},
        // the ballista's slider snaps forward and is drawn back
        {"BL_Ballista_Fire.gr2", 0.8f, {{0.1f, "detach"}},
         [](Builder& b, int a, int, int arm, int, int) {
             // Shift keys are whole positions, so each carries the height 1.1 that
             // EngineAnimationFile gives the arm bone. The slider covers its 1.2 m in a tenth of a
             // second and then stays forward.
             Shift(b, a, arm, {0, 0.1f, 0.8f}, {0, 1.1f, 0, 0, 1.1f, 1.2f, 0, 1.1f, 1.2f});
         }},
        {"BL_Ballista_Load.gr2", 1.5f, {{0.3f, "attach"}, {1.4f, "detach"}},
         [](Builder& b, int a, int, int arm, int, int) {
             // The way back from 1.2 to 0, beginning where BL_Ballista_Fire leaves the slider.
             Shift(b, a, arm, {0, 1.5f}, {0, 1.1f, 1.2f, 0, 1.1f, 0});
         }},
        // the ram's beam swings back and strikes
        {"BL_Ram_Fire.gr2", 1.2f, {{0.8f, "detach"}},
         [](Builder& b, int a, int, int arm, int, int) {
             Turn(b, a, arm, 1, 0, 0, {0, 0.5f, 0.8f, 1.2f}, {0, -25, 20, 0});
         }},
        // the tower's bridge drops onto the wall
        {"BL_Tower_Fire.gr2", 1.5f, {{1.2f, "detach"}},
         [](Builder& b, int a, int, int arm, int, int) {
             // The bridge stands upright at 0 and is past its fall at 1.2 s, when "detach" comes;
             // the small return to 88 is its bounce on the wall.
             Turn(b, a, arm, 1, 0, 0, {0, 1.2f, 1.5f}, {0, 90, 88});
         }},
    };
    return list;
}

// The counterpart of SoldierAnimationFile for engines: bones, then the animation, then its keys
// and extras, with no meshes.
inline Builder EngineAnimationFile(const EngineAnimation& spec)
{
    // The bones every engine shares; the animation binds to them by name.
    Engine e;
    e.body = e.m.Bone("Engine_Body", -1, 0, 0, 0);
    // One arm height serves for files that engines with different arms use. Turn keys hold no
    // position, so they do not depend on it; the ballista's Shift keys do, and repeat this 1.1.
    e.arm = e.m.Bone("Engine_Arm", e.body, 0, 1.1f, 0);
    e.projectile = e.m.Bone("projectile", e.arm, 0, 0, 0);
    e.wheelFront = e.m.Bone("Wheel_Front", e.body, 0, 0.35f, 1.3f);
    e.wheelBack = e.m.Bone("Wheel_Back", e.body, 0, 0.35f, -1.3f);
    const std::string file = spec.file;
    const int a = e.m.b.AddAnimation(file.substr(0, file.rfind('.')), spec.events);
    spec.keys(e.m.b, a, e.body, e.arm, e.wheelFront, e.wheelBack);
    SetAnimationExtras(e.m.b, a, battle_content::kEngineSkeleton, spec.duration);
    return std::move(e.m.b);
}

// ---------------------------------------------------------------------------
// Every file, by the unit type rows (name, mesh, texture, basic type text,
// weapon mesh, second weapon mesh).

struct UnitTypeRow {
    // Texts as they stand in the table; an empty one means that the row has no such cell.
    std::string name, mesh, texture, basicType, weapon, secondWeapon;
};

// The rows of the unit type table (cells as ReadToolTable gives them).
inline std::vector<UnitTypeRow> UnitTypeRows(const std::vector<std::vector<std::string>>& table)
{
    std::vector<UnitTypeRow> rows;
    for (const auto& cells : table) {
        // A row that is too short gives an empty text in place of reading past its end; the column
        // of the second weapon, 36, lies far to the right.
        auto at = [&cells](size_t i) { return i < cells.size() ? cells[i] : std::string(); };
        rows.push_back({at(0), at(1), at(2), at(4), at(5), at(36)});
    }
    return rows;
}

// Turns the basic type text into its place in the list. The numbers are used directly elsewhere:
// below 5 is a soldier, and MakeBattleUnitFiles switches on 5 to 11, so the order of the names
// must not change. The comparison is exact, letter case included, and a text that is not in the
// list counts as 0, light infantry.
inline int BasicTypeCode(const std::string& text)
{
    static const char* kNames[] = {"LightInfantry", "HeavyInfantry", "Missile",  "LightCavalry",
                                   "HeavyCavalry",  "Cauldron",      "Tower",    "Ram",
                                   "Ballista",      "Catapult",      "Mangonel", "Trebuchet"};
    for (int i = 0; i < 12; ++i)
        if (text == kNames[i])
            return i;
    return 0;
}

// Cuts at the last dot: "Mantlet.gr2" gives "Mantlet". Without a dot rfind returns npos and the
// whole name is kept.
inline std::string WithoutExtension(const std::string& file) { return file.substr(0, file.rfind('.')); }

// Changes A to Z alone and leaves other bytes as they are, so the result does not depend on the
// locale. It serves for comparing paths; the files keep their own spelling.
inline std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

// Collects the path and model of each file, first those the table's rows call for, then the fixed
// ones: engineer, equipment, ladders and animations. Rows can share a mesh or a weapon, in which
// case the first row decides how it looks. Nothing is written to disk here; the caller gets the
// builders.
inline std::vector<std::pair<std::string, Builder>> MakeBattleUnitFiles(const std::vector<UnitTypeRow>& types)
{
    namespace bc = battle_content;
    std::vector<std::pair<std::string, Builder>> files;
    auto add = [&files](const std::string& path, Builder b) { files.emplace_back(path, std::move(b)); };
    const std::string mesh = bc::kMeshFolder, textures = bc::kTextureFolder, equipment = bc::kEquipmentFolder;
    const std::string siege = bc::kSiegeFolder;
    std::vector<std::string> made;
    // True the first time a path is asked for, and it notes the path as a side effect. Paths that
    // differ in letter case alone count as the same.
    auto once = [&made](const std::string& path) {
        const std::string key = Lower(path);
        for (const std::string& m : made)
            if (m == key)
                return false;
        made.push_back(key);
        return true;
    };
    for (const UnitTypeRow& t : types) {
        const int code = BasicTypeCode(t.basicType);
        if (code < 5) {
            // The test for an empty name stands before once, so a row without a mesh does not
            // enter the bare folder as made. The material is named after the row's texture without
            // its extension, the file that MakeBattleUnitTextures makes for the same row.
            if (!t.mesh.empty() && once(mesh + t.mesh))
                add(mesh + t.mesh, SoldierFigure(LookOf(t.name, code), WithoutExtension(t.texture)));
            if (!t.weapon.empty() && once(equipment + t.weapon))
                add(equipment + t.weapon, Weapon(t.weapon, t.name, code));
            // A cell with "NULL" anywhere in it means that there is no second weapon. What the
            // column names is built as a long shield; the round one is made once, further down.
            if (!t.secondWeapon.empty() && t.secondWeapon.find("NULL") == std::string::npos &&
                once(equipment + t.secondWeapon))
                add(equipment + t.secondWeapon, Shield(WithoutExtension(t.secondWeapon), false));
            continue;
        }
        // siege engines: the three damage models
        const std::string base = WithoutExtension(t.mesh);
        // Tests the beginning of the unit's name, with the space, and not its type: such an engine
        // keeps its own kind and is built at 0.7 of the size, crew places included.
        const bool tower = t.name.find("Tower ") == 0;
        // Code 9, the catapult, has no case of its own and keeps this value.
        EngineKind kind = EngineKind::Catapult;
        switch (code) {
        case 5: kind = EngineKind::Cauldron; break;
        case 6: kind = EngineKind::Tower; break;
        case 7: kind = EngineKind::Ram; break;
        case 8: kind = EngineKind::Ballista; break;
        case 10: kind = EngineKind::Mangonel; break;
        case 11: kind = EngineKind::Trebuchet; break;
        default: break;
        }
        const float scale = tower ? 0.7f : 1.0f;
        // One entry stands for the up to three models of an engine, so the path is noted without
        // extension or suffix. A second row with the same mesh is passed over whole.
        if (base.empty() || !once(siege + base))
            continue;
        add(siege + base + ".gr2", EngineModel(base, kind, t.basicType, scale, 0));
        if (kind != EngineKind::Cauldron) {
            add(siege + base + "_HDamage.gr2", EngineModel(base + "_HDamage", kind, t.basicType, scale, 1));
            add(siege + base + "_Rubble.gr2", EngineModel(base + "_Rubble", kind, t.basicType, scale, 2));
        }
    }
    // the engineer
    Look engineer{kWood, kHull, 1, false, true};
    // The figure's material name and the picture's name in the next line come from the same
    // constant, which is how the engineer finds his texture.
    add(mesh + bc::kEngineerMesh, SoldierFigure(engineer, WithoutExtension(bc::kEngineerTexture)));
    add(textures + bc::kEngineerTexture, TintMaskPicture(WithoutExtension(bc::kEngineerTexture)));
    add(textures + "Shield_Texture.gr2", Picture("Shield_Texture"));
    // equipment
    add(equipment + "Arrow_Loading_M.gr2", Arrow("Arrow_Loading_M"));
    add(equipment + "Arrow_In_Flight_M.gr2", Arrow("Arrow_In_Flight_M"));
    add(equipment + "Ballista_Bolt_M.gr2", Bolt("Ballista_Bolt_M"));
    add(equipment + "Ballista_Bolt_In_Flight_M.gr2", Bolt("Ballista_Bolt_In_Flight_M"));
    add(equipment + "BL_projectile_Boulder.gr2", Boulder("BL_projectile_Boulder", false));
    add(equipment + "BL_projectile_Boulder_fly.gr2", Boulder("BL_projectile_Boulder_fly", true));
    add(equipment + "Spear_M.gr2", Piece("Spear_M", {{{-0.04f, -0.3f, -0.04f, 0.04f, 1.5f, 0.04f}, kWood},
                                                      {{-0.06f, -0.5f, -0.06f, 0.06f, -0.3f, 0.06f}, kDarkSteel}}));
    add(equipment + "Lance_M.gr2", Piece("Lance_M", {{{-0.03f, -0.03f, -1.0f, 0.03f, 0.03f, 2.6f}, kWood},
                                                      {{-0.08f, -0.08f, -0.2f, 0.08f, 0.08f, 0.0f}, kDarkSteel},
                                                      {{-0.01f, -0.02f, 2.6f, 0.01f, 0.02f, 2.9f}, kSteel},
                                                      {{-0.005f, 0.03f, 2.0f, 0.005f, 0.25f, 2.5f}, kCloth}}));
    add(equipment + "Long_sword_M.gr2", Piece("Long_sword_M", {{{-0.02f, -0.05f, -0.02f, 0.02f, 0.15f, 0.02f}, kWood},
                                                                {{-0.12f, 0.15f, -0.02f, 0.12f, 0.18f, 0.02f}, kGold},
                                                                {{-0.03f, 0.18f, -0.01f, 0.03f, 1.05f, 0.01f}, kSteel}}));
    add(equipment + "Small_round_shield_M.GR2", Shield("Small_round_shield_M", true));
    add(siege + bc::kMantlet, Piece("Mantlet", {{{-0.8f, 0, -0.05f, 0.8f, 1.7f, 0.05f}, kWood},
                                                {{-0.8f, 0, -0.05f, -0.7f, 1.75f, 0.05f}, kHull},
                                                {{0.7f, 0, -0.05f, 0.8f, 1.75f, 0.05f}, kHull},
                                                {{-0.05f, 0, -0.6f, 0.05f, 0.1f, 0.0f}, kHull}}));
    add(siege + bc::kCauldronSmall, Piece("Cauldron_Small", {{{-0.15f, -0.3f, 0.0f, 0.15f, -0.05f, 0.3f}, kBlack},
                                                            {{-0.02f, -0.05f, 0.1f, 0.02f, 0.05f, 0.2f}, kDarkSteel}}));
    // Metres, in the same order as bc::kLadders: the index below pairs each height with its file.
    const float ladderHeights[3] = {3.05f, 4.57f, 7.62f};  // 10, 15 and 25 feet
    for (int i = 0; i < 3; ++i) {
        const float h = ladderHeights[i];
        std::vector<std::pair<std::vector<float>, Cell>> boxes = {{{-0.3f, 0, -0.04f, -0.24f, h, 0.04f}, kWood},
                                                                  {{0.24f, 0, -0.04f, 0.3f, h, 0.04f}, kWood}};
        // Rungs every 0.35 m from 0.3 m up, as long as they begin below the top. The 3.05 m ladder
        // gets 8 of them, the last at 2.75 m.
        for (float y = 0.3f; y < h; y += 0.35f)
            boxes.push_back({{-0.24f, y, -0.025f, 0.24f, y + 0.04f, 0.025f}, kWood});
        add(siege + bc::kLadders[i], Rigid(WithoutExtension(bc::kLadders[i]), boxes));
    }
    // animations
    for (const SoldierAnimation& a : SoldierAnimations())
        add(std::string(bc::kSoldierAnimationFolder) + a.file, SoldierAnimationFile(a));
    for (const EngineAnimation& a : EngineAnimations())
        add(std::string(bc::kSiegeAnimationFolder) + a.file, EngineAnimationFile(a));
    return files;
}

// The soldier textures are DDS files, written as bytes.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> MakeBattleUnitTextures(
    const std::vector<UnitTypeRow>& types)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const UnitTypeRow& t : types) {
        // Engines are left out, as EngineModel names a texture inside each model, and so are rows
        // that name no texture.
        if (BasicTypeCode(t.basicType) >= 5 || t.texture.empty())
            continue;
        const std::string path = std::string(battle_content::kTextureFolder) + t.texture;
        bool seen = false;
        // Compares without regard to letter case, as once does for the models, so two rows that
        // spell one texture differently give a single file, under the first spelling.
        for (const auto& f : files)
            seen |= Lower(f.first) == Lower(path);
        // Each file has the same picture; the types differ in the cells their meshes use and in
        // the name under which the texture is looked up.
        if (!seen)
            files.emplace_back(path, DdsBytes(TintMaskTexels(), kAtlasTexels, kAtlasTexels));
    }
    return files;
}

}  // namespace battle_units
