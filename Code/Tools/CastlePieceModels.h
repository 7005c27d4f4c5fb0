// The castle's pieces, built as glTF models of simple shapes: for every row
// of Graphics/CastleModels.txt a model "CastleModels/<name>.GR2" (the
// component types and the pieces their machines put together: damage
// stages, falls, caps, connectors, broken edges, doors, gates, drawbridges,
// chains and the flags in the owner's heraldry). gr2models writes them; the
// tests build the same ones. Units are metres, y up; a piece stands centred
// on its footprint (one tile 1.83 m, six feet), its outer face towards +z.
// Pieces with an animation (falls, the gate's and drawbridge's moves, the
// flags) hold it in their own file, for the scene the piece that plays it
// shows (BattleContent.h lists them).
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BattleContent.h"
#include "BattleUnitModels.h"
#include "KingdomUnitModels.h"

namespace castle_pieces {

using gltf_build::Builder;
using namespace kingdom_units;
using battle_units::SetAnimationExtras;

inline constexpr float kTile = 1.83f;

inline bool Has(const std::string& s, const char* t) { return s.find(t) != std::string::npos; }
inline bool Ends(const std::string& s, const std::string& t)
{
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The shape of a component type.
struct Body {
    float width, depth, height;  // metres, x, z and y
    bool stone;
};

inline Body BodyOf(const std::string& type)
{
    const bool stone = Has(type, "Stone");
    // The footprints of Graphics/CastleModels.txt: a wall six tiles long, a
    // tower four square, a gatehouse six by four, a keep six square.
    if (Has(type, "Wall_"))
        return {6 * kTile, 1.1f, stone ? 4.6f : 3.05f, stone};
    if (Has(type, "Tower_"))
        return {4 * kTile, 4 * kTile, stone ? 7.0f : 5.5f, stone};
    if (Has(type, "Gatehouse_"))
        return {6 * kTile, 4 * kTile, stone ? 7.0f : 5.5f, stone};
    if (Has(type, "Keep_"))
        return {6 * kTile, 6 * kTile, stone ? 12.0f : 9.0f, stone};
    return {2 * kTile, 2 * kTile, 3.5f, false};
}

// The eight door and flag places round a tower or gatehouse, in the order
// the castle machines number them, each with its side's outward turn.
inline constexpr const char* kSidePlaces[8] = {"W02", "W01", "N01", "N02", "E01", "E02", "S02", "S01"};
inline constexpr const char* kGroundPlaces[8] = {"SW", "W01", "NW", "N01", "NE", "E01", "SE", "S01"};

struct Place {
    float x, z, turn;  // turn: degrees about y, +z outward after it
};

// Side place i of a body w x d: two places on each of the four sides.
inline Place SidePlace(int i, float w, float d)
{
    const float a = i % 2 == 0 ? -0.25f : 0.25f;
    switch (i / 2) {
    case 0: return {a * w, -d / 2, 180};
    case 1: return {w / 2, a * d, 90};
    case 2: return {-a * w, d / 2, 0};
    default: return {-w / 2, -a * d, 270};
    }
}

// Ground place i: the corners and the middles of the sides, going round.
inline Place GroundPlace(int i, float w, float d)
{
    const float xs[8] = {-0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, -0.5f, -0.5f};
    const float zs[8] = {-0.5f, -0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f};
    const float turns[8] = {225, 180, 135, 90, 45, 0, 315, 270};
    return {xs[i] * w, zs[i] * d, turns[i]};
}

inline int TurnedBone(Model& m, const std::string& name, int parent, float x, float y, float z, float turn)
{
    const int bone = m.Bone(name, parent, x, y, z);
    std::vector<float> q;
    AxisAngle(0, 1, 0, turn, q);
    m.b.model.nodes[size_t(bone)].rotation = {q[0], q[1], q[2], q[3]};
    return bone;
}

// The attachment bones of towers and gatehouses: wall doors at the three
// wall heights, ground doors and hanging flags.
inline void AddSideBones(Model& m, const Body& body)
{
    const std::pair<int, float> heights[3] = {{10, 3.05f}, {15, 4.57f}, {25, 7.62f}};
    for (int i = 0; i < 8; ++i) {
        const Place p = SidePlace(i, body.width, body.depth);
        for (const auto& [feet, y] : heights)
            TurnedBone(m, "Door_Attachment_" + std::to_string(feet) + "F_" + kSidePlaces[i], -1, p.x,
                       std::min(y, body.height - 2.0f), p.z, p.turn);
        TurnedBone(m, std::string("HangingFlag_Attachment_Node_") + kSidePlaces[i], -1, p.x, body.height * 0.8f,
                   p.z, p.turn);
        const Place g = GroundPlace(i, body.width, body.depth);
        TurnedBone(m, std::string("Door_Attachment_0F_") + kGroundPlaces[i], -1, g.x, 0, g.z, g.turn);
    }
}

// Battlements along the top edge at height y, across the width, at depth z.
inline void Battlements(Part& p, float w, float y, float z0, float z1, Cell cell, bool palisade)
{
    const int count = std::max(2, int(w / 0.6f));
    const float step = w / float(count);
    for (int i = 0; i < count; ++i) {
        const float x0 = -w / 2 + step * float(i) + step * 0.15f, x1 = x0 + step * (palisade ? 0.85f : 0.55f);
        p.Box(x0, y, z0, x1, y + (palisade ? 0.6f : 0.7f), z1, cell);
    }
}

// A block of a tower, gatehouse or keep at a damage stage (0 intact, 1, 2).
inline void Block(Part& p, float x0, float x1, float z0, float z1, float h, bool stone, int damage)
{
    const Cell wall = stone ? kSteel : kWood;
    const float top = damage == 2 ? h * 0.62f : h;
    p.Box(x0, 0, z0, x1, top, z1, wall);
    p.Box(x0 - 0.08f, top - 0.3f, z0 - 0.08f, x1 + 0.08f, top, z1 + 0.08f, stone ? kDarkSteel : kHull);
    const float w = x1 - x0, d = z1 - z0;
    if (damage < 2) {
        for (int side = 0; side < 4; ++side) {
            const int count = std::max(2, int((side % 2 ? d : w) / 0.7f));
            for (int i = 0; i < count; ++i) {
                if (damage == 1 && (i + side) % 3 == 0)
                    continue;  // broken merlons
                const float s0 = float(i) / float(count), s1 = s0 + 0.55f / float(count);
                switch (side) {
                case 0: p.Box(x0 + w * s0, top, z1 - 0.25f, x0 + w * s1, top + 0.7f, z1 + 0.08f, wall); break;
                case 1: p.Box(x1 - 0.25f, top, z0 + d * s0, x1 + 0.08f, top + 0.7f, z0 + d * s1, wall); break;
                case 2: p.Box(x0 + w * s0, top, z0 - 0.08f, x0 + w * s1, top + 0.7f, z0 + 0.25f, wall); break;
                default: p.Box(x0 - 0.08f, top, z0 + d * s0, x0 + 0.25f, top + 0.7f, z0 + d * s1, wall); break;
                }
            }
        }
    } else {
        // jagged stumps of the upper storey
        p.Box(x0, top, z0, x0 + w * 0.3f, top + 1.2f, z0 + d * 0.4f, wall);
        p.Box(x1 - w * 0.25f, top, z1 - d * 0.5f, x1, top + 0.8f, z1, wall);
    }
    if (damage >= 1) {
        // scorched, cracked faces
        p.Box(x0 + w * 0.2f, top * 0.3f, z1, x0 + w * 0.5f, top * 0.7f, z1 + 0.02f, kBlack);
        p.Box(x1, top * 0.2f, z0 + d * 0.3f, x1 + 0.02f, top * 0.5f, z0 + d * 0.6f, kBlack);
    }
    // arrow slits on the outer face
    for (float s : {0.3f, 0.7f})
        p.Box(x0 + w * s - 0.05f, top * 0.55f, z1, x0 + w * s + 0.05f, top * 0.75f, z1 + 0.02f, kBlack);
}

// A piece on one bone "Piece" under the root, with a fall animation of
// the piece's name when animated.
inline Builder FallingPiece(const std::string& name, const Part& part, bool fall)
{
    Model m(name);
    const int bone = m.Bone("Piece", -1, 0, 0, 0);
    m.Mesh(bone, part, name);
    m.Texture(name);
    if (fall) {
        const int a = m.b.AddAnimation(name);
        Turn(m.b, a, bone, 1, 0, 0, {0, 0.8f, 1.5f, 2.5f}, {0, 8, 30, 80});
        Shift(m.b, a, bone, {0, 0.8f, 1.5f, 2.5f}, {0, 0, 0, 0, -0.3f, 0, 0, -1.5f, 0, 0, -4.0f, 0});
        SetAnimationExtras(m.b, a, name, 2.5f);
    }
    return std::move(m.b);
}

// ---------------------------------------------------------------------------
// Walls

// The part of a wall piece by its suffix (after the type's name).
inline Part WallPart(const std::string& suffix, const Body& b)
{
    Part p;
    const float w = b.width, t = b.depth, h = b.height;
    const Cell wall = b.stone ? kSteel : kWood;
    const Cell dark = b.stone ? kDarkSteel : kHull;
    auto damaged = [&](float z0, float z1, int n) {
        const float top = h * (1.0f - 0.22f * float(n));
        p.Box(-w / 2, 0, z0, w / 2, top, z1, wall);
        p.Box(-w / 2 + w * 0.1f * float(n), top, z0, -w / 2 + w * 0.45f, top + 0.35f * float(4 - n), z1, wall);
        p.Box(-w / 4, h * 0.2f, z1 > 0 ? z1 : z0 - 0.02f, w / 6, top * 0.8f, z1 > 0 ? z1 + 0.02f : z0, kBlack);
    };
    if (suffix == "Top") {
        p.Box(-w / 2, h - 0.12f, -t / 2, w / 2, h, t / 2, dark);  // the walk
        Battlements(p, w, h, t / 2 - 0.3f, t / 2, wall, !b.stone);
    } else if (suffix == "Inner") {
        p.Box(-w / 2, 0, -t / 2, w / 2, h - 0.12f, 0, wall);
    } else if (suffix == "Outer") {
        p.Box(-w / 2, 0, 0, w / 2, h - 0.12f, t / 2, wall);
        if (b.stone)
            p.Box(-w / 2, 0, t / 2, w / 2, 0.6f, t / 2 + 0.2f, dark);  // the plinth
    } else if (suffix.rfind("In_damage", 0) == 0) {
        damaged(-t / 2, 0, suffix[9] - '0');
    } else if (suffix.rfind("Out_damage", 0) == 0) {
        damaged(0, t / 2, suffix[10] - '0');
    } else if (suffix == "_Fall") {
        p.Box(-w / 2, 0, -t / 2, w / 2, h, t / 2, wall);
        p.Box(-w / 4, h * 0.3f, t / 2, w / 4, h * 0.8f, t / 2 + 0.02f, kBlack);
    } else if (Has(suffix, "Cap_")) {
        const bool left = Has(suffix, "left");
        const float x = left ? -w / 2 : w / 2;
        p.Box(x - 0.2f, 0, -t / 2 - 0.1f, x + 0.2f, h + 0.5f, t / 2 + 0.1f, dark);
        if (Has(suffix, "Mach"))
            p.Box(x - 0.2f, h - 0.6f, t / 2, x + 0.2f, h + 0.5f, t / 2 + 0.4f, dark);
    } else if (Has(suffix, "Connector_")) {
        const bool left = Has(suffix, "Left");
        const float length = Has(suffix, "6ft") ? kTile : kTile / 2;
        const float x0 = left ? -w / 2 - length : w / 2, x1 = x0 + length;
        p.Box(x0, 0, -t / 2, x1, h - 0.12f, t / 2, wall);
        p.Box(x0, h - 0.12f, -t / 2, x1, h, t / 2, dark);
        if (Has(suffix, "Mach"))
            p.Box(x0, h - 0.6f, t / 2, x1, h - 0.1f, t / 2 + 0.4f, dark);
        else
            p.Box(x0 + length * 0.2f, h, t / 2 - 0.3f, x0 + length * 0.6f, h + 0.7f, t / 2, wall);
    } else if (Has(suffix, "brokenedge")) {
        const bool left = Has(suffix, "left");
        const float s = left ? -1.0f : 1.0f, x = s * w / 2;
        // a stepped, ragged end
        for (int i = 0; i < 3; ++i) {
            const float x0 = x - s * 0.25f * float(i + 1), x1 = x - s * 0.25f * float(i);
            p.Box(std::min(x0, x1), 0, -t / 2, std::max(x0, x1), h * (0.4f + 0.2f * float(i)), t / 2, dark);
        }
        if (Has(suffix, "mach"))
            p.Box(std::min(x, x - s * 0.6f), h * 0.75f, t / 2, std::max(x, x - s * 0.6f), h * 0.85f, t / 2 + 0.4f,
                  kBlack);
    } else if (suffix == "Machicolations") {
        p.Box(-w / 2, h - 0.6f, t / 2, w / 2, h - 0.1f, t / 2 + 0.45f, dark);
        for (float s : {-0.3f, 0.0f, 0.3f})
            p.Box(w * s - 0.08f, h - 0.9f, t / 2 + 0.1f, w * s + 0.08f, h - 0.6f, t / 2 + 0.45f, dark);
        Battlements(p, w, h - 0.1f, t / 2 + 0.25f, t / 2 + 0.45f, wall, false);
    } else {
        p.Box(-w / 2, 0, -t / 2, w / 2, h, t / 2, wall);
    }
    return p;
}

inline Builder WallPiece(const std::string& name, const std::string& type)
{
    const Body b = BodyOf(type);
    const std::string suffix = name.substr(type.size());
    if (suffix.empty()) {
        // the type's own model: the whole wall, as the castle editor shows it
        Part p = WallPart("Inner", b);
        const Part outer = WallPart("Outer", b), top = WallPart("Top", b);
        for (const Part* q : {&outer, &top}) {
            const uint16_t base = uint16_t(p.vertices.size());
            p.vertices.insert(p.vertices.end(), q->vertices.begin(), q->vertices.end());
            for (uint16_t i : q->indices)
                p.indices.push_back(uint16_t(base + i));
        }
        return FallingPiece(name, p, false);
    }
    Builder built = FallingPiece(name, WallPart(suffix, b), suffix == "_Fall");
    if (suffix == "Inner" || suffix.rfind("In_damage", 0) == 0)
        built.AddNode(b.stone ? "Door_Attachment" : "Ladder_Attachment", 0, {0, 0, -b.depth / 2});
    return built;
}

// ---------------------------------------------------------------------------
// Towers, gatehouses, keeps

inline Part TowerPart(const Body& b, int damage)
{
    Part p;
    Block(p, -b.width / 2, b.width / 2, -b.depth / 2, b.depth / 2, b.height, b.stone, damage);
    return p;
}

// A stone tower's cap: a pyramid roof of shrinking tiers.
inline Part CapPart(const Body& b, int damage)
{
    Part p;
    const int tiers = damage == 2 ? 2 : 5;
    for (int i = 0; i < tiers; ++i) {
        const float s = 1.1f - 0.2f * float(i), y = b.height + 0.7f + 0.5f * float(i);
        if (damage == 1 && i == 4)
            continue;
        p.Box(-b.width / 2 * s, y, -b.depth / 2 * s, b.width / 2 * s, y + 0.5f, b.depth / 2 * s, i % 2 ? kRed : kHull);
    }
    return p;
}

inline Part GatehousePart(const Body& b, int damage)
{
    Part p;
    const float w = b.width, d = b.depth, passage = 2.4f;
    Block(p, -w / 2, -passage / 2, -d / 2, d / 2, b.height, b.stone, damage);
    Block(p, passage / 2, w / 2, -d / 2, d / 2, b.height, b.stone, damage);
    if (damage < 2) {
        const Cell wall = b.stone ? kSteel : kWood;
        p.Box(-passage / 2, 3.4f, -d / 2, passage / 2, b.height - 0.3f, d / 2, wall);  // over the passage
        p.Box(-passage / 2, b.height - 0.3f, -d / 2, passage / 2, b.height, d / 2, b.stone ? kDarkSteel : kHull);
        p.Box(-passage / 2, 3.3f, d / 2, passage / 2, 3.45f, d / 2 + 0.05f, kBlack);  // the lintel's shadow
    }
    return p;
}

inline Part KeepPart(const Body& b, int damage)
{
    Part p;
    Block(p, -b.width / 2, b.width / 2, -b.depth / 2, b.depth / 2, b.height, b.stone, damage);
    // corner turrets
    if (damage < 2)
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const float x = sx * (b.width / 2 - 0.6f), z = sz * (b.depth / 2 - 0.6f);
                p.Box(x - 0.75f, b.height, z - 0.75f, x + 0.75f, b.height + 1.6f, z + 0.75f, b.stone ? kSteel : kWood);
            }
    p.Box(-0.9f, 0, b.depth / 2, 0.9f, 2.6f, b.depth / 2 + 0.05f, kHull);  // the door
    return p;
}

// type + suffix of a tower, gatehouse or keep ("", "_Damage1", "_Damage2",
// "_Fall", "_Cap", "_Cap_Damage1", "_Cap_Damage2", "_Cap_Fall").
inline Builder BlockPiece(const std::string& name, const std::string& type)
{
    const Body b = BodyOf(type);
    const std::string suffix = name.substr(type.size());
    const bool cap = suffix.rfind("_Cap", 0) == 0;
    const std::string stage = cap ? suffix.substr(4) : suffix;
    const int damage = stage == "_Damage1" ? 1 : stage == "_Damage2" || stage == "_Fall" ? 2 : 0;
    Part p;
    if (cap)
        p = CapPart(b, damage);
    else if (Has(type, "Gatehouse"))
        p = GatehousePart(b, damage);
    else if (Has(type, "Keep"))
        p = KeepPart(b, damage);
    else
        p = TowerPart(b, damage);
    Builder built = FallingPiece(name, p, stage == "_Fall");
    if (cap)
        return built;
    Model m{""};
    m.b = std::move(built);
    m.root = 0;
    if (Has(type, "Keep")) {
        TurnedBone(m, "HangingFlag_Attachment_NodeA", -1, 0, b.height * 0.75f, b.depth / 2 + 0.05f, 0);
        m.Bone("Flag_Attachment_Node", -1, 0, b.height + (damage == 2 ? -4.0f : 0.0f), 0);
    } else {
        AddSideBones(m, b);
        if (Has(type, "Gatehouse")) {
            TurnedBone(m, "HangingFlag_Attachment_NodeA", -1, -b.width / 3, b.height * 0.8f, b.depth / 2 + 0.05f, 0);
            TurnedBone(m, "HangingFlag_Attachment_NodeB", -1, b.width / 3, b.height * 0.8f, b.depth / 2 + 0.05f, 0);
            m.Bone("Drawbridge_Attachment_Node", -1, 0, 0, b.depth / 2);
        }
    }
    return std::move(m.b);
}

// ---------------------------------------------------------------------------
// Gates, drawbridges and chains. P is "StoneGatehouse" or "WoodenGatehouse".

inline constexpr float kDrawbridgeLength = 3.3f, kChainTop = 3.5f, kPortcullisRise = 2.9f;

inline Part DrawbridgePart(bool stone, bool broken)
{
    Part p;
    p.Box(-1.15f, 0, 0, 1.15f, broken ? 2.2f : kDrawbridgeLength, 0.18f, kWood);
    for (float y : {0.5f, 1.6f, 2.7f})
        if (!broken || y < 2.0f)
            p.Box(-1.15f, y, 0.18f, 1.15f, y + 0.12f, 0.24f, stone ? kDarkSteel : kHull);
    return p;
}

inline Part PortcullisPart(bool stone)
{
    Part p;
    const Cell bar = stone ? kDarkSteel : kWood;
    for (float x = -1.05f; x <= 1.06f; x += 0.35f)
        p.Box(x - 0.04f, 0, -0.04f, x + 0.04f, 3.2f, 0.04f, bar);
    for (float y : {0.6f, 1.5f, 2.4f, 3.1f})
        p.Box(-1.1f, y, -0.05f, 1.1f, y + 0.08f, 0.05f, bar);
    return p;
}

// The chain on each side: one unit long down the bone's -y, stretched by
// the bone's scale.
inline Part ChainPart()
{
    Part p;
    for (float x : {-1.1f, 1.1f})
        p.Box(x - 0.03f, -1.0f, -0.03f, x + 0.03f, 0, 0.03f, kBlack);
    return p;
}

// The chain bone's turn (degrees about x) and length for the drawbridge
// lowered by the angle (0 raised, 90 flat).
inline std::pair<float, float> ChainPose(float angle)
{
    const float r = angle * kPi / 180.0f;
    const float ty = kDrawbridgeLength * std::cos(r) - kChainTop, tz = kDrawbridgeLength * std::sin(r);
    const float length = std::max(0.05f, std::sqrt(ty * ty + tz * tz));
    // -y turned by a about x gives (0, -cos a, -sin a): a = atan2(-tz, -ty)
    return {std::atan2(-tz, -ty) * 180.0f / kPi, length};
}

inline void ChainKeys(Builder& b, int a, int bone, const std::vector<float>& times, const std::vector<float>& angles)
{
    std::vector<float> turns, scales;
    for (float angle : angles) {
        const auto [turn, length] = ChainPose(angle);
        AxisAngle(1, 0, 0, turn, turns);
        scales.insert(scales.end(), {1, length, 1});
    }
    b.AddChannel(a, bone, "rotation", times, turns);
    b.AddChannel(a, bone, "scale", times, scales);
}

// The pieces of a gate family: name = P + "_Door" ... (BattleContent.h).
inline Builder GatePiece(const std::string& name)
{
    const bool stone = Has(name, "Stone");
    const std::string p = stone ? "StoneGatehouse" : "WoodenGatehouse";
    const std::string suffix = name.rfind(p, 0) == 0 ? name.substr(p.size()) : name;
    auto hinged = [&](const std::string& scene, float angle, bool broken) {
        Model m(scene);
        const int hinge = m.Bone("Hinge", -1, 0, 0, 0);
        std::vector<float> q;
        AxisAngle(1, 0, 0, angle, q);
        m.b.model.nodes[size_t(hinge)].rotation = {q[0], q[1], q[2], q[3]};
        m.Mesh(hinge, DrawbridgePart(stone, broken), scene);
        m.Texture(scene);
        return m;
    };
    auto portcullis = [&](const std::string& scene, float rise) {
        Model m(scene);
        const int bone = m.Bone("Portcullis", -1, 0, rise, -0.35f);
        m.Mesh(bone, PortcullisPart(stone), scene);
        m.Texture(scene);
        return m;
    };
    auto chains = [&](const std::string& scene, float angle) {
        Model m(scene);
        const int bone = m.Bone("Chain", -1, 0, kChainTop, 0.05f);
        const auto [turn, length] = ChainPose(angle);
        std::vector<float> q;
        AxisAngle(1, 0, 0, turn, q);
        m.b.model.nodes[size_t(bone)].rotation = {q[0], q[1], q[2], q[3]};
        m.b.model.nodes[size_t(bone)].scale = {1, length, 1};
        m.Mesh(bone, ChainPart(), scene);
        m.Texture(scene);
        return m;
    };
    // An animation file: the bones of the scene it plays on, and its keys.
    auto animation = [&](Model m, const std::string& target, float duration, auto keys) {
        const int a = m.b.AddAnimation(name);
        keys(m.b, a);
        SetAnimationExtras(m.b, a, target, duration);
        return std::move(m.b);
    };
    const std::string door = p + "_Door", gate = p + "_Gate";
    if (suffix == "_Door")
        return std::move(hinged(door, 0, false).b);
    if (suffix == "_Door_Opened")
        return std::move(hinged(name, 90, false).b);
    if (suffix == "_Door_Open" || suffix == "_Door_Close") {
        const bool open = suffix == "_Door_Open";
        return animation(hinged(name, 0, false), door, 3.0f, [&](Builder& b, int a) {
            Turn(b, a, 1, 1, 0, 0, {0, 1.5f, 3.0f}, open ? std::vector<float>{0, 45, 90} : std::vector<float>{90, 45, 0});
        });
    }
    if (suffix == "_Door_Fall")
        return animation(hinged(name, 0, true), name, 1.5f, [&](Builder& b, int a) {
            Turn(b, a, 1, 1, 0, 0, {0, 0.8f, 1.5f}, {0, 60, 95});
            Shift(b, a, 1, {0, 1.5f}, {0, 0, 0, 0, -0.6f, 0.3f});
        });
    if (suffix == "_Gate")
        return std::move(portcullis(gate, 0).b);
    if (suffix == "_Gate_Opened")
        return std::move(portcullis(name, kPortcullisRise).b);
    if (suffix == "_Gate_Open" || suffix == "_Gate_Close") {
        const bool open = suffix == "_Gate_Open";
        return animation(portcullis(name, open ? 0 : kPortcullisRise), open ? gate : gate + "_Opened", 3.0f,
                         [&](Builder& b, int a) {
                             const float from = open ? 0 : kPortcullisRise, to = open ? kPortcullisRise : 0;
                             Shift(b, a, 1, {0, 3.0f}, {0, from, -0.35f, 0, to, -0.35f});
                         });
    }
    if (suffix == "_Gate_Fall")
        return animation(portcullis(name, 0), name, 1.2f, [&](Builder& b, int a) {
            Turn(b, a, 1, 1, 0, 0, {0, 0.6f, 1.2f}, {0, 40, 85});
        });
    if (suffix == "_Chains")
        return std::move(chains(name, 0).b);
    if (suffix == "_Chains_Open" || suffix == "_Chains_Close") {
        const bool open = suffix == "_Chains_Open";
        return animation(chains(name, open ? 0 : 90), "Gatehouse_Chains", 3.0f, [&](Builder& b, int a) {
            ChainKeys(b, a, 1, {0, 0.75f, 1.5f, 2.25f, 3.0f},
                      open ? std::vector<float>{0, 22.5f, 45, 67.5f, 90} : std::vector<float>{90, 67.5f, 45, 22.5f, 0});
        });
    }
    if (name == "Gatehouse_Chains")
        return std::move(chains(name, 0).b);
    // the connector: the plank that joins the lowered drawbridge to the far bank
    return Rigid(name, {{{-1.15f, -0.05f, kDrawbridgeLength, 1.15f, 0.1f, kDrawbridgeLength + 0.8f}, kWood}});
}

// ---------------------------------------------------------------------------
// Doors

inline Builder DoorPiece(const std::string& name)
{
    const bool stone = Has(name, "Stone");
    if (name == "WoodenWallInner_Ladder") {
        // a ladder leaning from the ground up the wall's inner face (-z)
        std::vector<std::pair<std::vector<float>, Cell>> boxes;
        for (int i = 0; i < 9; ++i) {
            const float y = 0.34f * float(i), z = -1.0f + 0.11f * float(i);
            boxes.push_back({{-0.3f, y, z - 0.05f, -0.24f, y + 0.36f, z + 0.05f}, kWood});
            boxes.push_back({{0.24f, y, z - 0.05f, 0.3f, y + 0.36f, z + 0.05f}, kWood});
            boxes.push_back({{-0.24f, y + 0.15f, z - 0.02f, 0.24f, y + 0.19f, z + 0.02f}, kWood});
        }
        return Rigid(name, boxes);
    }
    const float h = Has(name, "Ground") ? 2.3f : 2.0f;
    return Rigid(name, {{{-0.55f, 0, 0, 0.55f, h, 0.1f}, stone ? kDarkSteel : kWood},
                        {{-0.5f, 0, 0.1f, 0.5f, h - 0.1f, 0.16f}, kHull},
                        {{0.3f, h * 0.45f, 0.16f, 0.38f, h * 0.5f, 0.2f}, kGold}});
}

// ---------------------------------------------------------------------------
// Flags: cloths whose texture coordinates span the whole cloth (0..1), so that
// the heraldry's pattern cell covers it.

inline void ClothBox(Part& p, float x0, float y0, float x1, float y1, float clothLeft, float clothTop, float clothW,
                     float clothH)
{
    const float lo[3] = {x0, y0, -0.01f}, hi[3] = {x1, y1, 0.01f};
    gltf_build::AppendBox(p.vertices, p.indices, lo, hi, [&](Vertex& v) {
        v.uv[0] = (v.position[0] - clothLeft) / clothW;
        v.uv[1] = (clothTop - v.position[1]) / clothH;
    });
}

// The looping "Wave" of a chain of cloth bones about x (ax 1) or y (ay 1):
// each bone swings by the amplitude over the period, a little behind the one
// before it.
inline void WaveChain(Builder& b, const std::vector<int>& bones, float ax, float ay, float period, float amplitude,
                      const std::string& scene)
{
    const int a = b.AddAnimation("Wave");
    for (size_t i = 0; i < bones.size(); ++i) {
        std::vector<float> times, degrees;
        for (int key = 0; key <= 4; ++key) {
            const float t = float(key) * period / 4;
            times.push_back(t);
            degrees.push_back(amplitude * std::sin((t + 0.3f * float(i)) / period * 2 * kPi));
        }
        Turn(b, a, bones[i], ax, ay, 0, times, degrees);
    }
    SetAnimationExtras(b, a, scene, period);
}

// A banner hanging from its node down the wall, in segments that sway.
inline Builder HangingFlag(const std::string& name, bool damaged)
{
    Model m(name);
    const float width = 1.0f, height = damaged ? 1.4f : 2.2f;
    const int segments = 4;
    const float step = height / float(segments);
    int parent = -1;
    std::vector<int> bones;
    for (int i = 0; i < segments; ++i) {
        const int bone = m.Bone(name + "_Seg" + std::to_string(i + 1), parent, 0, i == 0 ? -0.1f : -step, 0.08f * (i == 0));
        Part p;
        const float top = -step * float(i);  // in cloth coordinates
        const float inset = damaged && i == segments - 1 ? 0.25f : 0.0f;
        ClothBox(p, -width / 2 + inset, -step, width / 2 - inset * 0.5f, 0, -width / 2, -top, width, height);
        // the box lies in the segment's frame: shift its texture by the segment's place
        for (Vertex& v : p.vertices)
            v.uv[1] = (-v.position[1] + step * float(i)) / height;
        m.Mesh(bone, p, name);
        bones.push_back(bone);
        parent = bone;
    }
    m.Texture(name);
    WaveChain(m.b, bones, 1, 0, 2.0f, 6.0f, name);
    return std::move(m.b);
}

// A flag flying from the top of its pole (the pole stands on the node); its
// scene and bones are named after scene (flags that share one waving
// animation share it), its texture after name.
inline Builder PoleFlag(const std::string& name, bool damaged, float top, const std::string& scene)
{
    Model m(scene);
    const float width = damaged ? 0.9f : 1.5f, height = 0.9f;
    const int segments = 3;
    const float step = width / float(segments);
    int parent = -1;
    std::vector<int> bones;
    for (int i = 0; i < segments; ++i) {
        const int bone = m.Bone(scene + "_Seg" + std::to_string(i + 1), parent, i == 0 ? 0.05f : step, i == 0 ? top : 0, 0);
        Part p;
        const float drop = damaged && i == segments - 1 ? 0.3f : 0.0f;
        ClothBox(p, 0, -height + drop, step, 0, 0, 0, width, height);
        for (Vertex& v : p.vertices)
            v.uv[0] = (v.position[0] + step * float(i)) / width;
        m.Mesh(bone, p, name);
        bones.push_back(bone);
        parent = bone;
    }
    m.Texture(name);
    WaveChain(m.b, bones, 0, 1, 1.2f, 22.0f, scene);
    return std::move(m.b);
}

inline constexpr float kKeepPoleHeight = 3.2f;

inline Builder FlagPiece(const std::string& name)
{
    const bool damaged = Ends(name, "_Dam");
    if (Has(name, "HangingFlagPole"))
        return Rigid(name, {{{-0.6f, -0.12f, 0.02f, 0.6f, -0.06f, 0.12f}, kWood},
                            {{-0.65f, -0.14f, 0.0f, -0.58f, -0.04f, 0.14f}, kGold},
                            {{0.58f, damaged ? -0.3f : -0.14f, 0.0f, 0.65f, -0.04f, 0.14f}, kGold}});
    if (Has(name, "HangingFlag"))
        return HangingFlag(name, damaged);
    if (Has(name, "KeepFlagPole")) {
        const float h = damaged ? kKeepPoleHeight * 0.7f : kKeepPoleHeight;
        return Rigid(name, {{{-0.05f, 0, -0.05f, 0.05f, h, 0.05f}, kWood},
                            {{-0.08f, h, -0.08f, 0.08f, h + 0.12f, 0.08f}, kGold}});
    }
    if (Has(name, "GarrisonBarracks_Flag"))
        return PoleFlag(name, false, 1.2f, "GarrisonBarracks_Flag");
    return PoleFlag(name, damaged, (damaged ? kKeepPoleHeight * 0.7f : kKeepPoleHeight) + 0.05f, name);
}

// The barracks flag's waving, for every "GarrisonBarracks_Flag_*" model.
inline Builder GarrisonFlagAnimation()
{
    Builder b = PoleFlag("GarrisonBarracks_Flag", false, 1.2f, "GarrisonBarracks_Flag");
    b.model.meshes.clear();
    for (auto& node : b.model.nodes)
        node.mesh = -1;
    b.model.images.clear();
    b.model.textures.clear();
    return b;
}

// ---------------------------------------------------------------------------
// Buildings

inline Builder BuildingPiece(const std::string& name, const std::string& type)
{
    const Body b = BodyOf(type.empty() ? name : type);
    const float w = b.width * 0.85f, d = b.depth * 0.85f;
    std::vector<std::pair<std::vector<float>, Cell>> boxes;
    if (name == "Well") {
        boxes = {{{-0.6f, 0, -0.6f, 0.6f, 0.8f, 0.6f}, kSteel},
                 {{-0.45f, 0.7f, -0.45f, 0.45f, 0.82f, 0.45f}, kBlue},
                 {{-0.6f, 0.8f, -0.05f, -0.5f, 2.0f, 0.05f}, kWood},
                 {{0.5f, 0.8f, -0.05f, 0.6f, 2.0f, 0.05f}, kWood},
                 {{-0.8f, 2.0f, -0.5f, 0.8f, 2.2f, 0.5f}, kRed}};
        return Rigid(name, boxes);
    }
    if (name == "OpenAir_Market") {
        for (float x : {-0.35f, 0.35f})
            for (float z : {-0.35f, 0.35f})
                boxes.push_back({{x * w - 0.06f, 0, z * d - 0.06f, x * w + 0.06f, 2.2f, z * d + 0.06f}, kWood});
        boxes.push_back({{-w / 2, 2.2f, -d / 2, w / 2, 2.35f, d / 2}, kCloth});
        boxes.push_back({{-w / 3, 0, -d / 6, w / 3, 0.9f, d / 6}, kWood});
        return Rigid(name, boxes);
    }
    const Cell walls = Has(name, "Chapel") || Has(name, "GreatHall") ? kSteel : kSail;
    const Cell roof = Has(name, "Granary") ? kGold : Has(name, "Blacksmith") || Has(name, "Kitchen") ? kDarkSteel : kRed;
    const float h = Has(name, "GreatHall") ? 3.4f : 2.6f;
    boxes.push_back({{-w / 2, 0, -d / 2, w / 2, h, d / 2}, walls});
    for (int i = 0; i < 4; ++i) {
        const float s = 1.05f - 0.25f * float(i);
        boxes.push_back({{-w / 2 * 1.05f, h + 0.4f * float(i), -d / 2 * s, w / 2 * 1.05f, h + 0.4f * float(i + 1),
                          d / 2 * s},
                         roof});
    }
    boxes.push_back({{-0.45f, 0, d / 2, 0.45f, 1.9f, d / 2 + 0.05f}, kHull});
    if (Has(name, "Chapel"))
        boxes.push_back({{-0.4f, h, d / 2 - 0.8f, 0.4f, h + 3.0f, d / 2}, kSteel});
    if (Has(name, "Blacksmith") || Has(name, "Kitchen"))
        boxes.push_back({{w / 4, h, -0.3f, w / 4 + 0.5f, h + 2.2f, 0.3f}, kDarkSteel});
    Builder built = Rigid(name, boxes);
    if (name == "GarrisonBarracks")
        built.AddNode("Flag_Attachment_Node", 0, {0, h + 1.6f, 0});
    return built;
}

// ---------------------------------------------------------------------------
// Every piece by its name; types are the component type names of the table
// (its rows but the pieces of kind CUSTOM; the longest that begins the name
// is the piece's type).

inline std::string TypeOf(const std::string& name, const std::vector<std::string>& types)
{
    std::string best;
    for (const std::string& t : types)
        if (name.rfind(t, 0) == 0 && t.size() > best.size() && (Has(t, "Wall_") || Has(t, "Tower_") ||
                                                                  Has(t, "Gatehouse_") || Has(t, "Keep_")))
            best = t;
    return best;
}

inline Builder CastlePiece(const std::string& name, const std::vector<std::string>& types)
{
    if (Has(name, "Gatehouse_Door") || Has(name, "Gatehouse_Gate") || Has(name, "Gatehouse_Chains") ||
        name == "Drawbridgeconnector")
        return GatePiece(name);
    if (Has(name, "Door_") || name == "WoodenWallInner_Ladder")
        return DoorPiece(name);
    if (Has(name, "Flag"))
        return FlagPiece(name);
    if (name == "Ballista" || name == "Catapult" || name == "Mangonel") {
        const battle_units::EngineKind kind = name == "Ballista"   ? battle_units::EngineKind::Ballista
                                              : name == "Mangonel" ? battle_units::EngineKind::Mangonel
                                                                   : battle_units::EngineKind::Catapult;
        return battle_units::EngineModel(name, kind, name, 0.6f, 0);
    }
    if (name == "Cauldron_Main")
        return battle_units::EngineModel(name, battle_units::EngineKind::Cauldron, "Cauldron", 0.8f, 0);
    if (name == "Machicolations")
        return FallingPiece(name, WallPart("Machicolations", BodyOf("Wall_Stone")), false);
    const std::string type = TypeOf(name, types);
    if (Has(type, "Wall_"))
        return WallPiece(name, type);
    if (!type.empty())
        return BlockPiece(name, type);
    return BuildingPiece(name, "");
}

// The pieces the castle machines make of a component type (beside the
// type's own model).
inline std::vector<std::string> PiecesOfType(const std::string& type, const std::string& kind, bool machicolated)
{
    std::vector<std::string> pieces;
    auto add = [&](const std::string& suffix) { pieces.push_back(type + suffix); };
    if (kind == "WALL") {
        for (const char* s : {"Top", "Inner", "In_damage1_v1", "In_damage2_v1", "In_damage3_v1", "Outer",
                              "Out_damage1_v1", "Out_damage2_v1", "Out_damage3_v1", "_Fall", "Cap_left", "Cap_Right",
                              "Connector_3ft_Left", "Connector_3ft_Right", "Connector_6ft_Left", "Connector_6ft_Right"})
            add(s);
        if (machicolated)
            for (const char* s : {"Connector_3ft_Left_Mach", "Connector_3ft_Right_Mach", "Connector_6ft_Left_Mach",
                                  "Connector_6ft_Right_Mach", "_brokenedge_left", "_brokenedge_Right",
                                  "_brokenedge_left_mach", "_brokenedge_Right_mach", "Cap_left_Mach",
                                  "Cap_Right_Mach", "Machicolations"})
                add(s);
        else
            for (const char* s : {"_brokenedge_left", "_brokenedge_Right"})
                add(s);
        return pieces;
    }
    if (kind == "TOWER" || kind == "GATE" || kind == "KEEP") {
        for (const char* s : {"_Damage1", "_Damage2", "_Fall"})
            add(s);
        if (kind == "TOWER" && Has(type, "Stone"))
            for (const char* s : {"_Cap", "_Cap_Damage1", "_Cap_Damage2", "_Cap_Fall"})
                add(s);
    }
    return pieces;
}

}  // namespace castle_pieces
