// Builds the models, meshes, skeletons and animations of a ".gr2" file from its
// glTF content, checking everything against the file on the way.
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "platform/granny/GrannyMath.h"
#include "platform/granny/GrannyModel.h"

using namespace granny_math;

namespace {

// Caps applied before memory is taken for file data. An accessor over 4,194,304 elements is
// refused in ViewAccessor, so the size products computed from a count stay small.
constexpr size_t kMaxAccessorCount = 1u << 22;
constexpr size_t kMaxKeys = 1u << 16;
constexpr size_t kMaxTextEntries = 4096;
// Bytes kept of a text entry. Longer text is cut to this length and accepted, while passing the
// other limits here fails the load.
constexpr size_t kMaxTextLength = 259;

struct Failure {
    std::string* error;
    // Returns false in every case, so a caller can write "return f.Fail(...)" and report and stop
    // in one step. The index is printed only when it is 0 or more: a bad index of -1 gives the
    // message without a number. A null error pointer drops the reason but still fails.
    bool Fail(const char* what, int index = -1)
    {
        if (error) {
            char text[160];
            if (index >= 0)
                std::snprintf(text, sizeof text, "%s (%d)", what, index);
            else
                std::snprintf(text, sizeof text, "%s", what);
            *error = text;
        }
        return false;
    }
};

// The sign is tested before the cast, since -1, which glTF indices use here for "not set", would
// otherwise turn into a huge size_t. Callers rely on -1 being out of range to reject missing
// references.
template <typename T>
bool InRange(int index, const std::vector<T>& v)
{
    return index >= 0 && static_cast<size_t>(index) < v.size();
}

// Returns 0 for types this reader does not take, such as MAT2 and MAT3. ViewAccessor turns that 0
// into a refusal.
int ComponentCount(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// Bytes of one component, or 0 for an unsupported type, which ViewAccessor refuses. Read functions
// can therefore use the size in their address arithmetic without testing it again.
int ComponentSize(int componentType)
{
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// The bytes of one accessor, checked against its view and buffer.
struct AccessorView {
    // Points into the glTF buffer and owns nothing, so a view is usable only while the parsed
    // model stays alive and unchanged.
    const uint8_t* data = nullptr;
    size_t count = 0;
    // Bytes from one element to the next, already resolved: the element size when the buffer view
    // gives no stride.
    size_t stride = 0;
    int components = 0;
    int componentType = 0;
    bool normalized = false;
};

// Checks the chain accessor, buffer view, buffer from the outside in, and writes out only when all
// of it fits. ReadComponent and ReadIndex do no bounds checks of their own, so every read has to
// go through a view that passed here, with element below count and component below components.
// Sparse accessors are refused because their replacement values would need a second set of ranges.
bool ViewAccessor(const tinygltf::Model& gltf, int index, int type, AccessorView& out)
{
    if (!InRange(index, gltf.accessors))
        return false;
    const tinygltf::Accessor& a = gltf.accessors[index];
    if (a.sparse.isSparse || a.type != type || a.count > kMaxAccessorCount)
        return false;
    const int components = ComponentCount(a.type);
    const int componentSize = ComponentSize(a.componentType);
    if (components == 0 || componentSize == 0 || !InRange(a.bufferView, gltf.bufferViews))
        return false;
    const tinygltf::BufferView& view = gltf.bufferViews[a.bufferView];
    if (!InRange(view.buffer, gltf.buffers))
        return false;
    const size_t bufferSize = gltf.buffers[view.buffer].data.size();
    // Compares the length with what remains after the offset rather than adding the two, because
    // the sum of two large file values could wrap around and pass.
    if (view.byteOffset > bufferSize || view.byteLength > bufferSize - view.byteOffset)
        return false;
    const size_t element = size_t(components) * size_t(componentSize);
    const size_t stride = view.byteStride ? view.byteStride : element;
    // A stride below the element size would make elements overlap. Testing byteOffset here also
    // keeps the subtraction for the available bytes from wrapping below zero.
    if (stride < element || stride > 252 || a.byteOffset > view.byteLength)
        return false;
    if (a.count > 0) {
        const size_t available = view.byteLength - a.byteOffset;
        // (count - 1) * stride + element <= available, without overflow.
        if (element > available || (a.count - 1) > (available - element) / stride)
            return false;
    }
    out.data = gltf.buffers[view.buffer].data.data() + view.byteOffset + a.byteOffset;
    out.count = a.count;
    out.stride = stride;
    out.components = components;
    out.componentType = a.componentType;
    out.normalized = a.normalized;
    return true;
}

// Reads one component as a float, scaling normalized integers to 0..1 or -1..1. Bytes are copied
// or assembled one by one because the stride and offsets are not required to align the value. The
// element and component must lie inside the checked view.
float ReadComponent(const AccessorView& v, size_t element, int component)
{
    const uint8_t* p = v.data + element * v.stride + size_t(component) * size_t(ComponentSize(v.componentType));
    switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return v.normalized ? p[0] / 255.0f : float(p[0]);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const int8_t s = int8_t(p[0]);
        // The signed range has one more negative value than positive ones: -128 / 127 is about
        // -1.008, so the result is clamped to -1. The 16-bit case does the same for -32768.
        return v.normalized ? std::max(s / 127.0f, -1.0f) : float(s);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        const uint16_t u = uint16_t(p[0] | p[1] << 8);
        return v.normalized ? u / 65535.0f : float(u);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        const int16_t s = int16_t(p[0] | p[1] << 8);
        return v.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t u;
        std::memcpy(&u, p, 4);
        return float(u);
    }
    }
    return 0.0f;
}

// Integer counterpart of ReadComponent for joint and vertex indices. A float holds whole numbers
// exactly only up to 16,777,216, so indices do not go through it, and the normalized flag is
// ignored. An unsupported component type gives UINT32_MAX, which the callers' range checks reject.
uint32_t ReadIndex(const AccessorView& v, size_t element, int component)
{
    const uint8_t* p = v.data + element * v.stride + size_t(component) * size_t(ComponentSize(v.componentType));
    switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return uint32_t(p[0] | p[1] << 8);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t u;
        std::memcpy(&u, p, 4);
        return u;
    }
    }
    return UINT32_MAX;
}

// Float values of an accessor (any component type, as glTF reads it); false
// when a value is not finite.
bool ReadFloats(const tinygltf::Model& gltf, int index, int type, std::vector<float>& out, size_t* count)
{
    AccessorView v;
    if (!ViewAccessor(gltf, index, type, v))
        return false;
    // Packs the values tightly whatever the stride was, so callers can address element e at e *
    // components. On failure out may be partly filled and count is left as it was.
    out.resize(v.count * size_t(v.components));
    for (size_t e = 0; e < v.count; ++e)
        for (int c = 0; c < v.components; ++c) {
            const float f = ReadComponent(v, e, c);
            // Refusing NaN and infinity here lets the code that uses these values, such as the
            // time ordering test and the weight rounding, do without such checks.
            if (!Finite(f))
                return false;
            out[e * size_t(v.components) + size_t(c)] = f;
        }
    *count = v.count;
    return true;
}

bool IsIndexType(int componentType)
{
    return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

// ---------------------------------------------------------------------------
// Extras

const tinygltf::Value* Member(const tinygltf::Value& object, const char* key)
{
    if (!object.IsObject() || !object.Has(key))
        return nullptr;
    return &object.Get(key);
}

// Every string member of an extras object becomes a string member of the
// mesh's extended data, in key order.
void AddStringMembers(granny_mesh& mesh, const tinygltf::Value& extras)
{
    if (!extras.IsObject())
        return;
    for (const std::string& key : extras.Keys()) {
        const tinygltf::Value& value = extras.Get(key);
        if (!value.IsString())
            continue;
        mesh.ExtendedNames.push_back(key);
        mesh.ExtendedStrings.push_back(value.Get<std::string>());
    }
}

// Builds a type description and a matching object, an array with one string pointer per member,
// from the collected names and strings. It has to run after the last AddStringMembers call: the
// pointers refer to characters owned by those vectors, and a later push_back could move them.
// Copying a granny_mesh would leave the copy pointing into the original's storage.
void FinishExtendedData(granny_mesh& mesh)
{
    mesh.ExtendedType.clear();
    mesh.ExtendedObject.clear();
    for (size_t i = 0; i < mesh.ExtendedNames.size(); ++i) {
        mesh.ExtendedType.push_back({GrannyStringMember, mesh.ExtendedNames[i].c_str(), 1});
        mesh.ExtendedObject.push_back(mesh.ExtendedStrings[i].c_str());
    }
    // The end member closes the list for code that walks the type. It also keeps both vectors
    // non-empty, so Type and Object are set even for a mesh without strings.
    mesh.ExtendedType.push_back({GrannyEndMember, nullptr, 0});
    mesh.ExtendedObject.push_back(nullptr);
    mesh.ExtendedData.Type = mesh.ExtendedType.data();
    mesh.ExtendedData.Object = mesh.ExtendedObject.data();
}

// ---------------------------------------------------------------------------
// Nodes

std::string NodeName(const tinygltf::Model& gltf, int node)
{
    const std::string& name = gltf.nodes[node].name;
    if (!name.empty())
        return name;
    return "node" + std::to_string(node);
}

// Reads the node's matrix if it has 16 values, and its separate translation, rotation and scale
// otherwise. Absent parts keep the identity defaults, while arrays of a wrong length or values
// that are not finite fail.
bool NodeTransform(const tinygltf::Node& node, granny_transform& t)
{
    t = granny_transform();
    if (node.matrix.size() == 16) {
        float m[4][4];
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = float(node.matrix[i]);  // column-major = row-vector rows
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!Finite(m[r][c]))
                    return false;
        float rot[3][3];
        for (int r = 0; r < 3; ++r) {
            // The length of each of the first three rows is the scale on that axis, and the row
            // divided by it is the rotation row: {0, 2, 0} gives scale 2 and {0, 1, 0}. A row of
            // almost no length has no direction to recover and would divide by zero, so it is
            // refused.
            const float length = std::sqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
            if (length < 1e-12f)
                return false;
            t.ScaleShear[r][r] = length;
            for (int c = 0; c < 3; ++c)
                rot[r][c] = m[r][c] / length;
        }
        MatrixToQuaternion(t.Orientation, rot);
        for (int c = 0; c < 3; ++c)
            t.Position[c] = m[3][c];
        return true;
    }
    if (!node.matrix.empty() || (!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) || (!node.scale.empty() && node.scale.size() != 3))
        return false;
    for (size_t i = 0; i < node.translation.size(); ++i)
        t.Position[i] = float(node.translation[i]);
    for (size_t i = 0; i < node.rotation.size(); ++i)
        t.Orientation[i] = float(node.rotation[i]);
    for (size_t i = 0; i < node.scale.size(); ++i)
        t.ScaleShear[i][i] = float(node.scale[i]);
    for (float v : t.Position)
        if (!Finite(v))
            return false;
    for (float v : t.Orientation)
        if (!Finite(v))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!Finite(t.ScaleShear[i][i]))
            return false;
    // Orientation is brought to unit length after the finite check, since file values need not be
    // exactly normalized.
    NormalizeQuaternion(t.Orientation);
    return true;
}

// One model per scene: its nodes depth first are the skeleton's bones.
struct SceneBones {
    // The position in this vector is the bone index, shared with restWorld and the skeleton's
    // Bones. CollectScene appends to all three for each node, so they must stay the same length.
    std::vector<int> nodes;           // bone -> node
    std::map<int, int> boneOfNode;    // node -> bone
    // Rest matrix of each bone in model space, the node's transform combined with those of all its
    // ancestors.
    std::vector<std::array<std::array<float, 4>, 4>> restWorld;
};

// Walks the scene with an explicit stack and gives each node the next bone index when it is
// popped. A parent is therefore numbered before its children, which keeps ParentIndex below the
// bone's own index and guarantees that the parent's rest matrix exists when the child needs it.
bool CollectScene(const tinygltf::Model& gltf, const tinygltf::Scene& scene, granny_skeleton& skeleton,
                  SceneBones& bones, Failure& f)
{
    std::vector<std::pair<int, int>> stack;  // node, parent bone
    // Nodes are pushed last to first so that they pop in file order. If root 0 has children 3 and
    // 1, and 3 has child 5, the bones are nodes 0, 3, 5, 1.
    for (auto it = scene.nodes.rbegin(); it != scene.nodes.rend(); ++it)
        stack.push_back({*it, -1});
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        if (!InRange(node, gltf.nodes))
            return f.Fail("node index out of range", node);
        // A node has one bone and one parent, so a second visit is refused. This also ends the
        // walk when the children form a cycle.
        if (bones.boneOfNode.count(node))
            return f.Fail("node reached twice", node);
        if (int32_t(skeleton.Bones.size()) >= kGrannyMaxBones)
            return f.Fail("too many bones");
        const int bone = int(skeleton.Bones.size());
        bones.boneOfNode[node] = bone;
        bones.nodes.push_back(node);
        granny_bone b;
        b.Name = NodeName(gltf, node);
        b.ParentIndex = parent;
        if (!NodeTransform(gltf.nodes[node], b.LocalTransform))
            return f.Fail("bad node transform", node);
        float local[4][4], world[4][4];
        TransformToMatrix(local, b.LocalTransform);
        if (parent >= 0) {
            float parentWorld[4][4];
            std::memcpy(parentWorld, bones.restWorld[parent].data(), sizeof parentWorld);
            // With row vectors the local matrix comes first: v * local * parentWorld.
            Multiply4x4(world, local, parentWorld);
        } else {
            std::memcpy(world, local, sizeof world);
        }
        std::array<std::array<float, 4>, 4> w;
        std::memcpy(w.data(), world, sizeof world);
        bones.restWorld.push_back(w);
        // This inverse is the default bind matrix, and a skin may replace it later. A transform
        // that cannot be inverted, such as one with zero scale, gets the identity instead of
        // failing the load.
        if (!InvertAffine4x4(b.InverseWorld4x4, world))
            Identity4x4(b.InverseWorld4x4);
        skeleton.Bones.push_back(std::move(b));
        const std::vector<int>& children = gltf.nodes[node].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, bone});
    }
    return true;
}

// Working vertex for both kinds of mesh. Rigid meshes leave the weights and indices at zero and
// drop them when the vertices are stored.
struct PWNT3432 {
    float position[3];
    uint8_t weights[4];
    uint8_t indices[4];
    float normal[3];
    float uv[2];
};
struct PNT332 {
    float position[3];
    float normal[3];
    float uv[2];
};
// Whole structs are copied into the byte arrays that the vertex types describe, so padding or a
// reordered field would shift every member for readers of those arrays.
static_assert(sizeof(PWNT3432) == 40 && sizeof(PNT332) == 32);

// Four weights as bytes that add up to 255.
void QuantizeWeights(const float w[4], uint8_t out[4])
{
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += std::max(w[i], 0.0f);
    if (sum <= 0.0f) {
        out[0] = 255, out[1] = out[2] = out[3] = 0;
        return;
    }
    int total = 0, largest = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = uint8_t(std::lround(std::max(w[i], 0.0f) / sum * 255.0f));
        total += out[i];
        if (out[i] > out[largest])
            largest = i;
    }
    // Rounding can leave the total slightly off 255, and the difference goes to the largest
    // weight, where it shows least. Four weights of 0.25 each round to 64, a total of 256, so the
    // first drops to 63.
    out[largest] = uint8_t(out[largest] + (255 - total));
}

// Builds the mesh of one node, joining all its triangle primitives into one vertex array, one
// index array and a triangle group per primitive. A glTF mesh used by two nodes is built once for
// each, because names, bindings and rigid vertex positions depend on the node. On failure the mesh
// may be half filled and the caller drops it.
bool BuildMesh(const tinygltf::Model& gltf, int node, int bone, const SceneBones& bones,
               const granny_skeleton& skeleton, granny_mesh& mesh, Failure& f)
{
    const tinygltf::Node& n = gltf.nodes[node];
    if (!InRange(n.mesh, gltf.meshes))
        return f.Fail("mesh index out of range", n.mesh);
    const tinygltf::Mesh& m = gltf.meshes[n.mesh];
    mesh.Name = m.name.empty() ? NodeName(gltf, node) : m.name;
    const tinygltf::Skin* skin = nullptr;
    if (n.skin >= 0) {
        if (!InRange(n.skin, gltf.skins))
            return f.Fail("skin index out of range", n.skin);
        skin = &gltf.skins[n.skin];
        // The joint limit of 256 is what lets a joint index fit the single byte it gets in the
        // vertex.
        if (skin->joints.empty() || int32_t(skin->joints.size()) > kGrannyMaxBones)
            return f.Fail("bad joint count", n.skin);
        for (int joint : skin->joints) {
            auto it = bones.boneOfNode.find(joint);
            if (it == bones.boneOfNode.end())
                return f.Fail("joint outside the scene", joint);
            // Bindings are added in the skin's joint order, so the joint indices in the vertices
            // are positions in BoneBindings and not skeleton bone indices.
            mesh.BoneBindings.push_back({skeleton.Bones[it->second].Name});
        }
    } else {
        mesh.BoneBindings.push_back({skeleton.Bones[bone].Name});
    }
    mesh.Skinned = skin != nullptr;
    mesh.VertexType = mesh.Skinned ? GrannyPWNT3432VertexType : GrannyPNT332VertexType;

    // Rigid vertices are kept in model space: the node's rest world matrix is
    // applied here, so that its bone's composite matrix places them.
    float world[4][4], normalMatrix[3][3];
    std::memcpy(world, bones.restWorld[bone].data(), sizeof world);
    {
        float inverse[4][4];
        if (!InvertAffine4x4(inverse, world))
            Identity4x4(inverse);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                normalMatrix[r][c] = inverse[c][r];
    }

    std::vector<PWNT3432> vertices;
    for (const tinygltf::Primitive& p : m.primitives) {
        // A mode of -1 means the file gave none, which is taken as triangles. Points, lines,
        // strips and fans are skipped without an error and add no vertices.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
            continue;
        // A missing attribute gives -1, which the accessor check refuses. POSITION is thus
        // required, as are JOINTS_0 and WEIGHTS_0 on a skinned mesh, while normals and texture
        // coordinates are tested for first and may be absent.
        auto attribute = [&p](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        std::vector<float> positions, normals, uvs, weights;
        size_t count = 0, other = 0;
        if (!ReadFloats(gltf, attribute("POSITION"), TINYGLTF_TYPE_VEC3, positions, &count))
            return f.Fail("bad POSITION accessor");
        if (attribute("NORMAL") >= 0 &&
            (!ReadFloats(gltf, attribute("NORMAL"), TINYGLTF_TYPE_VEC3, normals, &other) || other != count))
            return f.Fail("bad NORMAL accessor");
        if (attribute("TEXCOORD_0") >= 0 &&
            (!ReadFloats(gltf, attribute("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, uvs, &other) || other != count))
            return f.Fail("bad TEXCOORD_0 accessor");
        AccessorView joints;
        if (skin) {
            if (!ViewAccessor(gltf, attribute("JOINTS_0"), TINYGLTF_TYPE_VEC4, joints) || joints.count != count ||
                (joints.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                 joints.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
                return f.Fail("bad JOINTS_0 accessor");
            if (!ReadFloats(gltf, attribute("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, weights, &other) || other != count)
                return f.Fail("bad WEIGHTS_0 accessor");
        }
        // The limit covers the whole mesh, not one primitive, since all primitives share one index
        // range that has to fit 16 bits.
        if (vertices.size() + count > size_t(kGrannyMaxMeshVertices))
            return f.Fail("too many vertices in a mesh");
        const uint32_t base = uint32_t(vertices.size());
        for (size_t i = 0; i < count; ++i) {
            PWNT3432 v{};
            std::memcpy(v.position, &positions[i * 3], 12);
            if (!normals.empty())
                std::memcpy(v.normal, &normals[i * 3], 12);
            else
                v.normal[1] = 1.0f;
            if (!uvs.empty())
                std::memcpy(v.uv, &uvs[i * 2], 8);
            if (skin) {
                for (int k = 0; k < 4; ++k) {
                    const uint32_t j = ReadIndex(joints, i, k);
                    // Checked for all four slots, even those with zero weight, so every stored
                    // index refers to an existing bone binding.
                    if (j >= skin->joints.size())
                        return f.Fail("joint index out of range", int(j));
                    v.indices[k] = uint8_t(j);
                }
                // Skinned vertices keep the positions and normals from the file; only the rigid
                // branch applies the node's rest matrix.
                QuantizeWeights(&weights[i * 4], v.weights);
            } else {
                float p[3], q[3];
                for (int c = 0; c < 3; ++c) {
                    p[c] = v.position[0] * world[0][c] + v.position[1] * world[1][c] + v.position[2] * world[2][c] +
                           world[3][c];
                    q[c] = v.normal[0] * normalMatrix[0][c] + v.normal[1] * normalMatrix[1][c] +
                           v.normal[2] * normalMatrix[2][c];
                }
                std::memcpy(v.position, p, 12);
                std::memcpy(v.normal, q, 12);
            }
            vertices.push_back(v);
        }
        granny_tri_material_group group;
        // A primitive without a material has -1 in glTF and is put on material 0.
        group.MaterialIndex = std::max(p.material, 0);
        group.TriFirst = int32_t(mesh.Indices.size() / 3);
        if (p.indices >= 0) {
            AccessorView indices;
            if (!ViewAccessor(gltf, p.indices, TINYGLTF_TYPE_SCALAR, indices) ||
                !IsIndexType(indices.componentType) || indices.count % 3 != 0)
                return f.Fail("bad index accessor");
            for (size_t i = 0; i < indices.count; ++i) {
                const uint32_t index = ReadIndex(indices, i, 0);
                // File indices count from the primitive's own first vertex, so they are tested
                // against its count and only then shifted by base. If earlier primitives gave 24
                // vertices, index 3 is stored as 27.
                if (index >= count)
                    return f.Fail("vertex index out of range", int(std::min<uint32_t>(index, INT32_MAX)));
                mesh.Indices.push_back(base + index);
            }
        } else {
            if (count % 3 != 0)
                return f.Fail("vertex count of a primitive without indices");
            // Without an index accessor, each run of three vertices is a triangle, so plain
            // ascending indices are written.
            for (size_t i = 0; i < count; ++i)
                mesh.Indices.push_back(base + uint32_t(i));
        }
        group.TriCount = int32_t(mesh.Indices.size() / 3) - group.TriFirst;
        // A group without triangles is left out, though the primitive's vertices stay in the mesh.
        if (group.TriCount > 0)
            mesh.TriangleGroups.push_back(group);
    }

    mesh.VertexCount = int32_t(vertices.size());
    if (mesh.Skinned) {
        mesh.Vertices.resize(vertices.size() * sizeof(PWNT3432));
        if (!vertices.empty())
            std::memcpy(mesh.Vertices.data(), vertices.data(), mesh.Vertices.size());
    } else {
        mesh.Vertices.resize(vertices.size() * sizeof(PNT332));
        for (size_t i = 0; i < vertices.size(); ++i) {
            PNT332 v;
            std::memcpy(v.position, vertices[i].position, 12);
            std::memcpy(v.normal, vertices[i].normal, 12);
            std::memcpy(v.uv, vertices[i].uv, 8);
            std::memcpy(&mesh.Vertices[i * sizeof(PNT332)], &v, sizeof v);
        }
    }
    AddStringMembers(mesh, m.extras);
    AddStringMembers(mesh, n.extras);
    FinishExtendedData(mesh);
    return true;
}

// Replaces the default inverse matrices of a skin's joints with those from the file. The bound
// flags are shared by all skins of a scene, so the result depends on bone order. The file may hold
// more matrices than joints, and the extra ones are ignored.
bool BuildSkinBindMatrices(const tinygltf::Model& gltf, const tinygltf::Skin& skin, const SceneBones& bones,
                           granny_skeleton& skeleton, std::vector<bool>& bound, Failure& f)
{
    if (skin.inverseBindMatrices < 0)
        return true;  // identity bind matrices
    std::vector<float> matrices;
    size_t count = 0;
    if (!ReadFloats(gltf, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4, matrices, &count) ||
        count < skin.joints.size())
        return f.Fail("bad inverse bind matrices");
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        auto it = bones.boneOfNode.find(skin.joints[j]);
        if (it == bones.boneOfNode.end())
            return f.Fail("joint outside the scene", skin.joints[j]);
        if (bound[it->second])
            continue;  // the first skin that names a joint gives its bind matrix
        bound[it->second] = true;
        float* m = &skeleton.Bones[it->second].InverseWorld4x4[0][0];
        // Copied without transposing: glTF's column-major layout with column vectors has the same
        // 16 values in the same order as rows with row vectors.
        for (int i = 0; i < 16; ++i)
            m[i] = matrices[j * 16 + size_t(i)];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Animations

bool BuildTextTracks(const tinygltf::Value& extras, granny_track_group& group, Failure& f)
{
    const tinygltf::Value* tracks = Member(extras, "TextTracks");
    if (!tracks)
        return true;
    if (!tracks->IsArray())
        return f.Fail("TextTracks is not an array");
    for (size_t t = 0; t < tracks->ArrayLen(); ++t) {
        const tinygltf::Value& track = tracks->Get(int(t));
        if (!track.IsObject())
            return f.Fail("a text track is not an object", int(t));
        granny_text_track text;
        if (const tinygltf::Value* name = Member(track, "Name"); name && name->IsString())
            text.Name = name->Get<std::string>();
        const tinygltf::Value* entries = Member(track, "Entries");
        if (!entries || !entries->IsArray() || entries->ArrayLen() > kMaxTextEntries)
            return f.Fail("bad text track entries", int(t));
        for (size_t e = 0; e < entries->ArrayLen(); ++e) {
            const tinygltf::Value& entry = entries->Get(int(e));
            const tinygltf::Value* time = Member(entry, "Time");
            const tinygltf::Value* value = Member(entry, "Text");
            if (!time || !time->IsNumber() || !value || !value->IsString())
                return f.Fail("bad text track entry", int(e));
            granny_text_track_entry out;
            out.TimeStamp = float(time->GetNumberAsDouble());
            // Tested after the conversion, because a large double that is finite can become
            // infinity as a float.
            if (!Finite(out.TimeStamp))
                return f.Fail("bad text track time", int(e));
            out.Text = value->Get<std::string>().substr(0, kMaxTextLength);
            text.Entries.push_back(std::move(out));
        }
        group.TextTracks.push_back(std::move(text));
    }
    return true;
}

// Fills one curve from a sampler and raises duration to its last key time if that is later. Since
// the curve is overwritten, a second channel with the same node and path replaces the first. An
// empty input is refused, which keeps times.back() valid.
bool BuildCurve(const tinygltf::Model& gltf, const tinygltf::AnimationSampler& sampler, int type, int dimension,
                granny_curve& curve, float& duration, Failure& f)
{
    std::vector<float> times, values;
    size_t keyCount = 0, valueCount = 0;
    if (!ReadFloats(gltf, sampler.input, TINYGLTF_TYPE_SCALAR, times, &keyCount) || keyCount == 0 ||
        keyCount > kMaxKeys)
        return f.Fail("bad animation input");
    for (size_t i = 0; i < keyCount; ++i)
        if (times[i] < 0.0f || (i > 0 && times[i] < times[i - 1]))
            return f.Fail("animation times out of order");
    if (!ReadFloats(gltf, sampler.output, type, values, &valueCount))
        return f.Fail("bad animation output");
    const bool cubic = sampler.interpolation == "CUBICSPLINE";
    // A cubic spline stores three values per key, in-tangent, value and out-tangent, so 10 keys
    // need 30 outputs.
    if (valueCount != keyCount * (cubic ? 3 : 1))
        return f.Fail("animation output count");
    const int width = ComponentCount(type);
    curve.Dimension = dimension;
    curve.Step = sampler.interpolation == "STEP";
    curve.Knots = times;
    curve.Controls.clear();
    for (size_t k = 0; k < keyCount; ++k) {
        // A cubic spline keeps its values and drops its tangents.
        const float* v = &values[(cubic ? k * 3 + 1 : k) * size_t(width)];
        if (dimension == 9) {
            // Scale is widened to a 3 x 3 matrix with the three factors on the diagonal, matching
            // granny_transform's ScaleShear.
            const float s[9] = {v[0], 0, 0, 0, v[1], 0, 0, 0, v[2]};
            curve.Controls.insert(curve.Controls.end(), s, s + 9);
        } else if (dimension == 4) {
            float q[4] = {v[0], v[1], v[2], v[3]};
            NormalizeQuaternion(q);
            curve.Controls.insert(curve.Controls.end(), q, q + 4);
        } else {
            curve.Controls.insert(curve.Controls.end(), v, v + 3);
        }
    }
    duration = std::max(duration, times.back());
    return true;
}

// Turns one glTF animation into an animation with a single track group. The group's name says
// which model it drives: the "Model" string in the extras, or the default scene's name. Channels
// of one node are gathered into one track.
bool BuildAnimation(const tinygltf::Model& gltf, const tinygltf::Animation& a, const std::string& defaultModel,
                    granny_model_content& content, Failure& f)
{
    auto group = std::make_unique<granny_track_group>();
    group->Name = defaultModel;
    if (const tinygltf::Value* model = Member(a.extras, "Model"); model && model->IsString())
        group->Name = model->Get<std::string>();
    auto animation = std::make_unique<granny_animation>();
    animation->Name = a.name;
    std::map<int, size_t> trackOfNode;
    float duration = 0.0f;
    for (const tinygltf::AnimationChannel& channel : a.channels) {
        // Morph target weights have no counterpart in a transform track, so these channels are
        // skipped before any of their indices are checked.
        if (channel.target_path == "weights")
            continue;
        if (!InRange(channel.target_node, gltf.nodes) || !InRange(channel.sampler, a.samplers))
            return f.Fail("bad animation channel");
        // The map keeps positions rather than pointers, because TransformTracks can move its
        // elements as it grows. For a new node the stored position is the one its track is about
        // to take.
        auto [it, added] = trackOfNode.try_emplace(channel.target_node, group->TransformTracks.size());
        if (added) {
            granny_transform_track track;
            track.Name = NodeName(gltf, channel.target_node);
            group->TransformTracks.push_back(std::move(track));
        }
        granny_transform_track& track = group->TransformTracks[it->second];
        const tinygltf::AnimationSampler& sampler = a.samplers[channel.sampler];
        bool ok;
        if (channel.target_path == "translation")
            ok = BuildCurve(gltf, sampler, TINYGLTF_TYPE_VEC3, 3, track.PositionCurve, duration, f);
        else if (channel.target_path == "rotation")
            ok = BuildCurve(gltf, sampler, TINYGLTF_TYPE_VEC4, 4, track.OrientationCurve, duration, f);
        else if (channel.target_path == "scale")
            ok = BuildCurve(gltf, sampler, TINYGLTF_TYPE_VEC3, 9, track.ScaleShearCurve, duration, f);
        else
            return f.Fail("unknown animation path");
        if (!ok)
            return false;
    }
    if (!BuildTextTracks(a.extras, *group, f))
        return false;
    // Text entries can lie after the last key, so they lengthen the animation too.
    for (const granny_text_track& text : group->TextTracks)
        for (const granny_text_track_entry& e : text.Entries)
            duration = std::max(duration, e.TimeStamp);
    if (const tinygltf::Value* d = Member(a.extras, "Duration"); d && d->IsNumber()) {
        const float given = float(d->GetNumberAsDouble());
        if (!Finite(given) || given < 0.0f)
            return f.Fail("bad animation duration");
        // A given duration replaces the computed one even when it is shorter, so keys may lie
        // beyond the end.
        duration = given;
    }
    animation->Duration = duration;
    animation->TimeStep = 1.0f / 30.0f;
    animation->TrackGroups.push_back(group.get());
    content.TrackGroupStore.push_back(std::move(group));
    content.Animations.push_back(animation.get());
    content.AnimationStore.push_back(std::move(animation));
    return true;
}

}  // namespace

// Builds each scene into a skeleton and a model, adds the bind matrices of the skins and the
// meshes of the nodes, then builds the animations. The Store vectors own the objects, and the
// plain vectors and cross references point at them; the objects sit on the heap, so these pointers
// survive the growth of the vectors. An error string is written only on failure.
bool GrannyBuildModelContent(const tinygltf::Model& gltf, granny_model_content& content, std::string* error)
{
    content = granny_model_content();
    Failure f{error};
    if (gltf.nodes.size() > size_t(kGrannyMaxNodes))
        return f.Fail("too many nodes");
    // Covers the whole file, including nodes that no scene reaches. Root indices are checked
    // later, in CollectScene.
    for (const tinygltf::Node& node : gltf.nodes)
        for (int child : node.children)
            if (!InRange(child, gltf.nodes))
                return f.Fail("child index out of range", child);

    bool ok = true;
    for (size_t s = 0; ok && s < gltf.scenes.size(); ++s) {
        const tinygltf::Scene& scene = gltf.scenes[s];
        auto skeleton = std::make_unique<granny_skeleton>();
        auto model = std::make_unique<granny_model>();
        skeleton->Name = model->Name = scene.name;
        SceneBones bones;
        if (!CollectScene(gltf, scene, *skeleton, bones, f)) {
            ok = false;
            break;
        }
        // One flag per bone, set once a skin has supplied its bind matrix.
        std::vector<bool> bound(skeleton->Bones.size(), false);
        for (size_t b = 0; ok && b < bones.nodes.size(); ++b) {
            const tinygltf::Node& node = gltf.nodes[bones.nodes[b]];
            if (node.skin >= 0) {
                if (!InRange(node.skin, gltf.skins))
                    ok = f.Fail("skin index out of range", node.skin);
                else
                    ok = BuildSkinBindMatrices(gltf, gltf.skins[node.skin], bones, *skeleton, bound, f);
            }
        }
        for (size_t b = 0; ok && b < bones.nodes.size(); ++b) {
            if (gltf.nodes[bones.nodes[b]].mesh < 0)
                continue;
            auto mesh = std::make_unique<granny_mesh>();
            ok = BuildMesh(gltf, bones.nodes[b], int(b), bones, *skeleton, *mesh, f);
            if (ok) {
                // The raw pointers are taken before the move, which leaves the local unique_ptr
                // empty.
                model->MeshBindings.push_back(mesh.get());
                content.Meshes.push_back(mesh.get());
                content.MeshStore.push_back(std::move(mesh));
            }
        }
        if (!ok)
            break;
        model->Skeleton = skeleton.get();
        content.Skeletons.push_back(skeleton.get());
        content.SkeletonStore.push_back(std::move(skeleton));
        content.Models.push_back(model.get());
        content.ModelStore.push_back(std::move(model));
    }
    // A missing or invalid default scene falls back to the first one. With no scenes at all the
    // index is not used and the default model name is empty.
    const int defaultScene = InRange(gltf.defaultScene, gltf.scenes) ? gltf.defaultScene : 0;
    const std::string defaultModel = gltf.scenes.empty() ? std::string() : gltf.scenes[defaultScene].name;
    for (size_t a = 0; ok && a < gltf.animations.size(); ++a)
        ok = BuildAnimation(gltf, gltf.animations[a], defaultModel, content, f);
    if (!ok) {
        std::string reason = error ? *error : std::string();
        // Objects from earlier scenes and animations may already be stored, so everything is
        // dropped and the caller gets an empty content rather than part of a file.
        content = granny_model_content();
        if (error)
            *error = reason;
        return false;
    }
    return true;
}
