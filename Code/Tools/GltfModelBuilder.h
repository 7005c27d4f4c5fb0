// Builds glTF models in code: a small builder over tinygltf, and the models of
// our own that Data/ ships (the dummy model and the sample walker). The model
// tool writes them as ".gr2" files at build time; tests build their own
// models with the same builder.
#pragma once

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d/ImageReader.h"

namespace gltf_build {

class Builder
{
public:
    Builder()
    {
        model.asset.version = "2.0";
        model.asset.generator = "gr2 model builder";
        model.buffers.emplace_back();
    }

    // A buffer view over a copy of the bytes, four-byte aligned in buffer 0.
    int AddView(const void* data, size_t bytes)
    {
        std::vector<unsigned char>& buffer = model.buffers[0].data;
        while (buffer.size() % 4)
            buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        buffer.insert(buffer.end(), static_cast<const unsigned char*>(data),
                      static_cast<const unsigned char*>(data) + bytes);
        model.bufferViews.push_back(view);
        return int(model.bufferViews.size()) - 1;
    }

    // An accessor over a copy of the bytes, in a view of its own.
    int AddAccessor(const void* data, size_t count, int componentType, int type, bool normalized = false)
    {
        tinygltf::Accessor accessor;
        accessor.bufferView = AddView(data, count * ElementSize(componentType, type));
        accessor.byteOffset = 0;
        accessor.componentType = componentType;
        accessor.count = count;
        accessor.type = type;
        accessor.normalized = normalized;
        if (type == TINYGLTF_TYPE_VEC3 && componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && count > 0) {
            const float* f = static_cast<const float*>(data);
            accessor.minValues = {f[0], f[1], f[2]};
            accessor.maxValues = {f[0], f[1], f[2]};
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) {
                    accessor.minValues[c] = std::min<double>(accessor.minValues[c], f[i * 3 + c]);
                    accessor.maxValues[c] = std::max<double>(accessor.maxValues[c], f[i * 3 + c]);
                }
        }
        if (type == TINYGLTF_TYPE_SCALAR && componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && count > 0) {
            const float* f = static_cast<const float*>(data);
            accessor.minValues = {f[0]};
            accessor.maxValues = {f[count - 1]};
        }
        model.accessors.push_back(accessor);
        return int(model.accessors.size()) - 1;
    }

    int AddFloats(const std::vector<float>& values, int type)
    {
        return AddAccessor(values.data(), values.size() / Components(type), TINYGLTF_COMPONENT_TYPE_FLOAT, type);
    }

    // A node under parent (-1: a root of the scene).
    int AddNode(const std::string& name, int parent, std::vector<double> translation = {})
    {
        tinygltf::Node node;
        node.name = name;
        node.translation = std::move(translation);
        model.nodes.push_back(node);
        const int index = int(model.nodes.size()) - 1;
        if (parent >= 0)
            model.nodes[parent].children.push_back(index);
        else
            Scene().nodes.push_back(index);
        return index;
    }

    struct Vertex {
        float position[3];
        float normal[3];
        float uv[2];
        uint8_t joints[4];
        float weights[4];
    };

    // A one-primitive mesh on the node; skinned when joints are given.
    int AddMesh(int node, const std::string& name, const std::vector<Vertex>& vertices,
                const std::vector<uint16_t>& indices, const std::vector<int>& joints = {},
                const std::vector<float>& inverseBind = {}, const std::string& properties = {})
    {
        std::vector<float> positions, normals, uvs, weights;
        std::vector<uint8_t> jointBytes;
        for (const Vertex& v : vertices) {
            positions.insert(positions.end(), v.position, v.position + 3);
            normals.insert(normals.end(), v.normal, v.normal + 3);
            uvs.insert(uvs.end(), v.uv, v.uv + 2);
            jointBytes.insert(jointBytes.end(), v.joints, v.joints + 4);
            weights.insert(weights.end(), v.weights, v.weights + 4);
        }
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = AddFloats(positions, TINYGLTF_TYPE_VEC3);
        primitive.attributes["NORMAL"] = AddFloats(normals, TINYGLTF_TYPE_VEC3);
        primitive.attributes["TEXCOORD_0"] = AddFloats(uvs, TINYGLTF_TYPE_VEC2);
        primitive.indices =
            AddAccessor(indices.data(), indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
        if (!joints.empty()) {
            primitive.attributes["JOINTS_0"] = AddAccessor(jointBytes.data(), vertices.size(),
                                                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4);
            primitive.attributes["WEIGHTS_0"] = AddFloats(weights, TINYGLTF_TYPE_VEC4);
            tinygltf::Skin skin;
            skin.joints = joints;
            if (!inverseBind.empty())
                skin.inverseBindMatrices = AddFloats(inverseBind, TINYGLTF_TYPE_MAT4);
            model.skins.push_back(skin);
            model.nodes[node].skin = int(model.skins.size()) - 1;
        }
        tinygltf::Mesh mesh;
        mesh.name = name;
        mesh.primitives.push_back(primitive);
        if (!properties.empty()) {
            tinygltf::Value::Object extras;
            extras["UserDefinedProperties"] = tinygltf::Value(properties);
            mesh.extras = tinygltf::Value(extras);
        }
        model.meshes.push_back(mesh);
        model.nodes[node].mesh = int(model.meshes.size()) - 1;
        return model.nodes[node].mesh;
    }

    struct TextEntry {
        float time;
        std::string text;
    };

    // An animation; channels are added with AddChannel.
    int AddAnimation(const std::string& name, const std::vector<TextEntry>& events = {},
                     const std::string& trackName = "Events")
    {
        tinygltf::Animation animation;
        animation.name = name;
        if (!events.empty()) {
            tinygltf::Value::Array entries;
            for (const TextEntry& e : events) {
                tinygltf::Value::Object entry;
                entry["Time"] = tinygltf::Value(double(e.time));
                entry["Text"] = tinygltf::Value(e.text);
                entries.push_back(tinygltf::Value(entry));
            }
            tinygltf::Value::Object track;
            track["Name"] = tinygltf::Value(trackName);
            track["Entries"] = tinygltf::Value(entries);
            tinygltf::Value::Object extras;
            extras["TextTracks"] = tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(track)});
            animation.extras = tinygltf::Value(extras);
        }
        model.animations.push_back(animation);
        return int(model.animations.size()) - 1;
    }

    // path: "translation" (3 floats a key), "rotation" (4) or "scale" (3).
    void AddChannel(int animation, int node, const std::string& path, const std::vector<float>& times,
                    const std::vector<float>& values)
    {
        tinygltf::AnimationSampler sampler;
        sampler.input = AddFloats(times, TINYGLTF_TYPE_SCALAR);
        sampler.output = AddFloats(values, path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
        tinygltf::Animation& a = model.animations[animation];
        a.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = int(a.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = path;
        a.channels.push_back(channel);
    }

    // A PNG image of ARGB texels (rows top first) and a texture over it.
    int AddTexture(const std::string& name, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> png;
        if (!platform::d3d::EncodePng(argb, width, height, png))
            return -1;
        tinygltf::Image image;
        image.name = name;
        image.mimeType = "image/png";
        image.bufferView = AddView(png.data(), png.size());
        model.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = int(model.images.size()) - 1;
        model.textures.push_back(texture);
        return int(model.textures.size()) - 1;
    }

    tinygltf::Scene& Scene()
    {
        if (model.scenes.empty()) {
            model.scenes.emplace_back();
            model.defaultScene = 0;
        }
        return model.scenes[0];
    }

    // The whole model as GLB bytes.
    std::vector<uint8_t> Glb() const
    {
        tinygltf::TinyGLTF writer;
        std::ostringstream out;
        writer.WriteGltfSceneToStream(&model, out, false, true);
        const std::string bytes = out.str();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    tinygltf::Model model;

private:
    static size_t Components(int type)
    {
        switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        }
        return 1;
    }
    static size_t ElementSize(int componentType, int type)
    {
        const size_t size = componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                                    componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT
                                ? 4
                                : componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                                          componentType == TINYGLTF_COMPONENT_TYPE_SHORT
                                      ? 2
                                      : 1;
        return size * Components(type);
    }
};

// Axis-aligned box from lo to hi, four vertices a face with outward normals;
// every vertex takes the weights the callback gives for its position.
template <typename Weights>
void AppendBox(std::vector<Builder::Vertex>& vertices, std::vector<uint16_t>& indices, const float lo[3],
               const float hi[3], Weights weights)
{
    // For each face: the axis it faces, its sign, and its two spanning axes
    // ordered so that the corners run counter-clockwise seen from outside.
    struct Face {
        int axis;
        float sign;
        int u, v;
    };
    const Face faces[6] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    for (const Face& f : faces) {
        const uint16_t base = uint16_t(vertices.size());
        const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corner) {
            Builder::Vertex v{};
            v.position[f.axis] = f.sign > 0 ? hi[f.axis] : lo[f.axis];
            v.position[f.u] = c[0] ? hi[f.u] : lo[f.u];
            v.position[f.v] = c[1] ? hi[f.v] : lo[f.v];
            v.normal[f.axis] = f.sign;
            v.uv[0] = c[0];
            v.uv[1] = 1.0f - c[1];
            weights(v);
            vertices.push_back(v);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
}

// The model that stands in for a missing file: a rigid cube of half a metre
// on the ground.
inline Builder MakeDummyModel()
{
    Builder b;
    b.Scene().name = "DummyModel";
    const int node = b.AddNode("DummyModel", -1);
    std::vector<Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    const float lo[3] = {-0.25f, 0.0f, -0.25f}, hi[3] = {0.25f, 0.5f, 0.25f};
    AppendBox(vertices, indices, lo, hi, [](Builder::Vertex&) {});
    b.AddMesh(node, "DummyModel", vertices, indices, {}, {}, "Material = DummyTexture");
    return b;
}

// A quaternion about the glTF z axis (x, y, z, w).
inline void AboutZ(float degrees, float q[4])
{
    const float half = degrees * 3.14159265f / 360.0f;
    q[0] = 0, q[1] = 0, q[2] = std::sin(half), q[3] = std::cos(half);
}

// The sample walker: a column of three skinned segments on the bones Hips,
// Spine and Head with arms on the spine, and its one-second animation "Walk":
// the spine sways 30 degrees to each side, the hips bob, and the text track
// "Events" says "FootLeft" at 0.25 s and "FootRight" at 0.75 s.
inline Builder MakeWalkerModel()
{
    Builder b;
    b.Scene().name = "Walker";
    const int root = b.AddNode("Walker", -1);
    const int hips = b.AddNode("Hips", root);
    const int spine = b.AddNode("Spine", hips, {0, 0.4, 0});
    const int head = b.AddNode("Head", spine, {0, 0.4, 0});
    const float boneY[3] = {0.0f, 0.4f, 0.8f};

    std::vector<Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    // Each vertex follows the bone of its height, blended across the joints.
    auto weigh = [&](Builder::Vertex& v) {
        const float y = v.position[1];
        const int lower = y < 0.4f ? 0 : y < 0.8f ? 1 : 2;
        const float into = (y - boneY[lower]) / 0.4f;
        v.joints[0] = uint8_t(lower);
        v.joints[1] = uint8_t(std::min(lower + 1, 2));
        v.weights[0] = lower == 2 ? 1.0f : 1.0f - 0.5f * into;
        v.weights[1] = lower == 2 ? 0.0f : 0.5f * into;
    };
    const float segments[3][2][3] = {{{-0.15f, 0.0f, -0.1f}, {0.15f, 0.4f, 0.1f}},
                                     {{-0.2f, 0.4f, -0.12f}, {0.2f, 0.8f, 0.12f}},
                                     {{-0.12f, 0.8f, -0.12f}, {0.12f, 1.05f, 0.12f}}};
    for (const auto& s : segments)
        AppendBox(vertices, indices, s[0], s[1], weigh);
    // Arms on the spine.
    const float arms[2][2][3] = {{{-0.45f, 0.6f, -0.05f}, {-0.2f, 0.7f, 0.05f}},
                                 {{0.2f, 0.6f, -0.05f}, {0.45f, 0.7f, 0.05f}}};
    for (const auto& a : arms)
        AppendBox(vertices, indices, a[0], a[1], [](Builder::Vertex& v) {
            v.joints[0] = 1;
            v.weights[0] = 1.0f;
        });
    std::vector<float> inverseBind;
    for (float y : boneY) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -y, 0, 1};
        inverseBind.insert(inverseBind.end(), m, m + 16);
    }
    b.AddMesh(root, "WalkerBody", vertices, indices, {hips, spine, head}, inverseBind, "Material = Walker");
    // A checker of tan and dark red, four texels a square.
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            texels[y * 16 + x] = ((x / 4 + y / 4) & 1) ? 0xFF902020u : 0xFFD8B080u;
    b.AddTexture("Walker.png", texels, 16, 16);

    const int walk = b.AddAnimation("Walk", {{0.25f, "FootLeft"}, {0.75f, "FootRight"}});
    std::vector<float> times = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<float> sway;
    for (float degrees : {0.0f, 30.0f, 0.0f, -30.0f, 0.0f}) {
        float q[4];
        AboutZ(degrees, q);
        sway.insert(sway.end(), q, q + 4);
    }
    b.AddChannel(walk, spine, "rotation", times, sway);
    b.AddChannel(walk, hips, "translation", times, {0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0});
    return b;
}

}  // namespace gltf_build
