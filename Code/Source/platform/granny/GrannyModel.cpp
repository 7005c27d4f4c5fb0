// Data types, mesh copies, bindings, deformers, poses and the basis
// conversion of the granny/ layer.
#include "platform/granny/GrannyModel.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/granny/GrannyMath.h"

using namespace granny_math;

// ---------------------------------------------------------------------------
// Math

namespace granny_math {

// The 3 x 3 part is inverted as its adjugate over the determinant, and the translation follows
// from that result. The last column of m is taken as 0, 0, 0, 1 without a check. out may not alias
// m: row 3 of m is still read while row 3 of out is being written.
bool InvertAffine4x4(float out[4][4], const float m[4][4])
{
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // The limit is absolute, so a very small scale counts as singular too: a uniform scale of 1e-7
    // has a determinant of 1e-21. A NaN passes the first comparison, which is why the finite test
    // is needed. Nothing has been written to out at this point.
    if (std::fabs(det) < 1e-20f || !std::isfinite(det))
        return false;
    const float s = 1.0f / det;
    float r[3][3] = {{(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s},
                     {(f * g - d * i) * s, (a * i - c * g) * s, (c * d - a * f) * s},
                     {(d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out[row][col] = r[row][col];
        out[row][3] = 0.0f;
    }
    // From v' = v * R + t follows v = v' * R^-1 - t * R^-1. With a scale of 2 and a translation of
    // (4, 0, 0), the inverse translation is (-2, 0, 0).
    for (int col = 0; col < 3; ++col)
        out[3][col] = -(m[3][0] * r[0][col] + m[3][1] * r[1][col] + m[3][2] * r[2][col]);
    out[3][3] = 1.0f;
    return true;
}

// q is not normalized here, so another length would bring scale into the matrix. For a quarter
// turn about z (z = w = 0.7071), out[0][1] is 1 and out[1][0] is -1, so the row vector (1, 0, 0)
// goes to (0, 1, 0).
void QuaternionToMatrix(float out[3][3], const float q[4])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Rotation of column vectors, transposed for row vectors.
    out[0][0] = 1 - 2 * (y * y + z * z);
    out[1][0] = 2 * (x * y - z * w);
    out[2][0] = 2 * (x * z + y * w);
    out[0][1] = 2 * (x * y + z * w);
    out[1][1] = 1 - 2 * (x * x + z * z);
    out[2][1] = 2 * (y * z - x * w);
    out[0][2] = 2 * (x * z - y * w);
    out[1][2] = 2 * (y * z + x * w);
    out[2][2] = 1 - 2 * (x * x + y * y);
}

// Solves first for a component that is large, then divides by it to get the other three, so that s
// stays well away from zero for a rotation. A half turn about x has the diagonal (1, -1, -1) and
// trace -1: the second branch gets s = 4, x = 1 and w = 0.
void MatrixToQuaternion(float q[4], const float m[3][3])
{
    // c[r][c] is the column-vector matrix.
    auto c = [m](int r, int col) { return m[col][r]; };
    const float trace = c(0, 0) + c(1, 1) + c(2, 2);
    // Here s is four times w. The identity has trace 3, so s = 4 and q = (0, 0, 0, 1).
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (c(2, 1) - c(1, 2)) / s;
        q[1] = (c(0, 2) - c(2, 0)) / s;
        q[2] = (c(1, 0) - c(0, 1)) / s;
    } else if (c(0, 0) > c(1, 1) && c(0, 0) > c(2, 2)) {
        // For a matrix that is not an exact rotation the sum can fall to zero or below; the floor
        // keeps the square root real and the divisions finite. The two branches below do the same.
        const float s = std::sqrt(std::max(1.0f + c(0, 0) - c(1, 1) - c(2, 2), 1e-12f)) * 2.0f;
        q[3] = (c(2, 1) - c(1, 2)) / s;
        q[0] = 0.25f * s;
        q[1] = (c(0, 1) + c(1, 0)) / s;
        q[2] = (c(0, 2) + c(2, 0)) / s;
    } else if (c(1, 1) > c(2, 2)) {
        const float s = std::sqrt(std::max(1.0f + c(1, 1) - c(0, 0) - c(2, 2), 1e-12f)) * 2.0f;
        q[3] = (c(0, 2) - c(2, 0)) / s;
        q[0] = (c(0, 1) + c(1, 0)) / s;
        q[1] = 0.25f * s;
        q[2] = (c(1, 2) + c(2, 1)) / s;
    } else {
        const float s = std::sqrt(std::max(1.0f + c(2, 2) - c(0, 0) - c(1, 1), 1e-12f)) * 2.0f;
        q[3] = (c(1, 0) - c(0, 1)) / s;
        q[0] = (c(0, 2) + c(2, 0)) / s;
        q[1] = (c(1, 2) + c(2, 1)) / s;
        q[2] = 0.25f * s;
    }
    // Takes out the length error left by rounding or by an input that was not a pure rotation.
    NormalizeQuaternion(q);
}

void TransformToMatrix(float out[4][4], const granny_transform& t)
{
    float rotation[3][3], linear[3][3];
    QuaternionToMatrix(rotation, t.Orientation);
    // The order matters: with row vectors the left factor acts first, so scale-shear works along
    // the axes before the rotation. Swapping the factors changes the result for any non-uniform
    // scale.
    Multiply3x3(linear, t.ScaleShear, rotation);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = linear[r][c];
        out[r][3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        out[3][c] = t.Position[c];
    out[3][3] = 1.0f;
}

}  // namespace granny_math

// ---------------------------------------------------------------------------
// Data types

const granny_data_type_definition GrannyP3VertexType[] = {
    {GrannyReal32Member, "Position", 3},
    {GrannyEndMember, nullptr, 0},
};
// 32 bytes a vertex: position at 0, normal at 12, texture coordinates at 24. GrannyDeformVertices
// writes this layout as 8 floats, so a change here must be made there too.
const granny_data_type_definition GrannyPNT332VertexType[] = {
    {GrannyReal32Member, "Position", 3},
    {GrannyReal32Member, "Normal", 3},
    {GrannyReal32Member, "TextureCoordinates0", 2},
    {GrannyEndMember, nullptr, 0},
};
// 36 bytes a vertex; the four weight bytes push the normal to offset 16.
const granny_data_type_definition GrannyPWNT3132VertexType[] = {
    {GrannyReal32Member, "Position", 3},
    {GrannyNormalUInt8Member, "BoneWeights", 4},
    {GrannyReal32Member, "Normal", 3},
    {GrannyReal32Member, "TextureCoordinates0", 2},
    {GrannyEndMember, nullptr, 0},
};
// 40 bytes a vertex: weights at 12, bone indices at 16, normal at 20, texture coordinates at 32.
// The Source struct in GrannyDeformVertices and the normal offset in GrannyTransformFile repeat
// these numbers.
const granny_data_type_definition GrannyPWNT3432VertexType[] = {
    {GrannyReal32Member, "Position", 3},
    {GrannyNormalUInt8Member, "BoneWeights", 4},
    {GrannyUInt8Member, "BoneIndices", 4},
    {GrannyReal32Member, "Normal", 3},
    {GrannyReal32Member, "TextureCoordinates0", 2},
    {GrannyEndMember, nullptr, 0},
};

// A width below 1 counts as one element. A member type without a case here has size 0, so it takes
// no room in a vertex.
int32_t GrannyGetMemberTypeSize(const granny_data_type_definition* member)
{
    const int32_t width = std::max(member->ArrayWidth, 1);
    switch (member->Type) {
    case GrannyStringMember: return int32_t(sizeof(const char*)) * width;
    case GrannyReal32Member: return 4 * width;
    case GrannyUInt8Member:
    case GrannyNormalUInt8Member: return width;
    default: return 0;
    }
}

// Members are packed without padding, so the sum is also the stride and the offsets are running
// sums. GrannyPWNT3432VertexType gives 12 + 4 + 4 + 12 + 8 = 40; a null type gives 0.
int32_t GrannyGetTotalObjectSize(const granny_data_type_definition* type)
{
    int32_t size = 0;
    for (; type && type->Type != GrannyEndMember; ++type)
        size += GrannyGetMemberTypeSize(type);
    return size;
}

// For each destination member the source table is walked from its start, with in advancing to the
// matching member. Going from PWNT3432 to PNT332, the normal moves from offset 20 to 12 and the
// weights are dropped. Type and name must both agree, since no number is converted. Both tables
// must finish with a GrannyEndMember entry.
void GrannyConvertSingleObject(const granny_data_type_definition* sourceType, const void* source,
                               const granny_data_type_definition* destType, void* dest)
{
    uint8_t* out = static_cast<uint8_t*>(dest);
    for (; destType->Type != GrannyEndMember; ++destType) {
        const int32_t size = GrannyGetMemberTypeSize(destType);
        // Clearing first gives zeros to a member the source lacks, and to the tail of one that is
        // wider than its source: 3 floats copied into 4 leave the last at 0.
        std::memset(out, 0, size_t(size));
        const uint8_t* in = static_cast<const uint8_t*>(source);
        for (const granny_data_type_definition* s = sourceType; s->Type != GrannyEndMember; ++s) {
            const int32_t sourceSize = GrannyGetMemberTypeSize(s);
            if (s->Type == destType->Type && std::strcmp(s->Name, destType->Name) == 0) {
                std::memcpy(out, in, size_t(std::min(size, sourceSize)));
                break;
            }
            in += sourceSize;
        }
        out += size;
    }
}

// ---------------------------------------------------------------------------
// Names

namespace {
// One callback serves every name comparison in the process; while it is null, names are compared
// exactly, case included.
granny_string_comparison_callback s_Compare = nullptr;
}

void GrannySetStringComparisonCallback(granny_string_comparison_callback callback) { s_Compare = callback; }

// Two null names match, and a null never matches a real name. The callback is therefore never
// given a null; it reports a match by returning 0, as strcmp does.
bool GrannyNamesMatch(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return s_Compare ? s_Compare(a, b) == 0 : std::strcmp(a, b) == 0;
}

// ---------------------------------------------------------------------------
// Meshes

int32_t GrannyGetMeshVertexCount(const granny_mesh* mesh) { return mesh ? mesh->VertexCount : 0; }
// Unlike the two count functions beside it, this one needs a mesh that is not null.
const granny_data_type_definition* GrannyGetMeshVertexType(const granny_mesh* mesh) { return mesh->VertexType; }
const void* GrannyGetMeshVertices(const granny_mesh* mesh) { return mesh->Vertices.data(); }
int32_t GrannyGetMeshIndexCount(const granny_mesh* mesh) { return mesh ? int32_t(mesh->Indices.size()) : 0; }
bool GrannyMeshIsRigid(const granny_mesh* mesh) { return !mesh->Skinned; }

void GrannyCopyMeshVertices(const granny_mesh* mesh, const granny_data_type_definition* type, void* dest)
{
    if (mesh->Vertices.empty())
        return;
    const int32_t from = GrannyGetTotalObjectSize(mesh->VertexType);
    const int32_t to = GrannyGetTotalObjectSize(type);
    // Types are compared by address. A separate table with equal contents takes the
    // member-by-member path below, so dest must have room for VertexCount times the size of type
    // either way.
    if (type == mesh->VertexType) {
        std::memcpy(dest, mesh->Vertices.data(), mesh->Vertices.size());
        return;
    }
    // Other types take the members both types share, by name.
    for (int32_t i = 0; i < mesh->VertexCount; ++i)
        GrannyConvertSingleObject(mesh->VertexType, &mesh->Vertices[size_t(i) * size_t(from)], type,
                                  static_cast<uint8_t*>(dest) + size_t(i) * size_t(to));
}

void GrannyCopyMeshIndices(const granny_mesh* mesh, int32_t bytesPerIndex, void* dest)
{
    if (mesh->Indices.empty())
        return;
    // Every width other than 4 is written as 16 bits and keeps only the low half: index 65537
    // would become 1. A caller must ask for 4 bytes when the mesh uses indices above 65535.
    if (bytesPerIndex == 4) {
        std::memcpy(dest, mesh->Indices.data(), mesh->Indices.size() * 4);
        return;
    }
    uint16_t* out = static_cast<uint16_t*>(dest);
    for (size_t i = 0; i < mesh->Indices.size(); ++i)
        out[i] = uint16_t(mesh->Indices[i]);
}

int32_t GrannyGetMeshTriangleGroupCount(const granny_mesh* mesh) { return int32_t(mesh->TriangleGroups.size()); }
const granny_tri_material_group* GrannyGetMeshTriangleGroups(const granny_mesh* mesh)
{
    return mesh->TriangleGroups.data();
}

// ---------------------------------------------------------------------------
// Bindings

struct granny_mesh_binding {
    // One entry for each bone binding of the mesh, in the same order; the value is a bone index in
    // the target skeleton. GrannyDeformVertices takes such a table as matrixIndices.
    std::vector<int32_t> ToBoneIndices;
};

// Searches the target skeleton by name for every bone of the mesh. The source skeleton is ignored,
// and a null target sends all bones to index 0. The caller owns the result and releases it with
// GrannyFreeMeshBinding.
granny_mesh_binding* GrannyNewMeshBinding(const granny_mesh* mesh, const granny_skeleton*, const granny_skeleton* to)
{
    auto* binding = new granny_mesh_binding;
    for (const granny_bone_binding& b : mesh->BoneBindings) {
        int32_t index = 0;  // a bone the skeleton lacks follows the root
        if (to)
            for (size_t i = 0; i < to->Bones.size(); ++i)
                if (GrannyNamesMatch(to->Bones[i].Name.c_str(), b.BoneName.c_str())) {
                    // The first bone with a matching name wins, so later duplicates are never
                    // bound.
                    index = int32_t(i);
                    break;
                }
        binding->ToBoneIndices.push_back(index);
    }
    return binding;
}

void GrannyFreeMeshBinding(granny_mesh_binding* binding) { delete binding; }
int32_t GrannyGetMeshBindingBoneCount(const granny_mesh_binding* binding)
{
    return binding ? int32_t(binding->ToBoneIndices.size()) : 0;
}
const int32_t* GrannyGetMeshBindingToBoneIndices(const granny_mesh_binding* binding)
{
    // The table is not changed after it is built, so the pointer holds until the binding is freed.
    return binding ? binding->ToBoneIndices.data() : nullptr;
}

// ---------------------------------------------------------------------------
// Deformers

struct granny_mesh_deformer {
    int32_t Type;
};

granny_mesh_deformer* GrannyNewMeshDeformer(const granny_data_type_definition* sourceType,
                                            const granny_data_type_definition* destType, int32_t deformationType)
{
    // The deformer handles this one pair, and the tables are compared by address, so a copy of
    // either is refused. GrannyDeformVertices relies on this check for its fixed strides of 40 and
    // 32 bytes.
    if (sourceType != GrannyPWNT3432VertexType || destType != GrannyPNT332VertexType)
        return nullptr;
    return new granny_mesh_deformer{deformationType};
}

void GrannyFreeMeshDeformer(granny_mesh_deformer* deformer) { delete deformer; }

// Blends up to four bone matrices into one by weight, then moves the vertex once with the result.
// Bone numbers in a vertex are local to the mesh; matrixIndices turns them into positions in the
// matrix buffer, which holds 16 floats a matrix. No index is checked against either array.
void GrannyDeformVertices(const granny_mesh_deformer* deformer, const int32_t* matrixIndices,
                          const float* matrixBuffer4x4, int32_t vertexCount, const void* sourceVertices,
                          void* destVertices)
{
    // Must match GrannyPWNT3432VertexType byte for byte. The two groups of four bytes keep the
    // floats on 4-byte boundaries, so the compiler adds no padding and the size is 40.
    struct Source {
        float p[3];
        uint8_t w[4];
        uint8_t i[4];
        float n[3];
        float uv[2];
    };
    platform::granny::ScopedWorkTimer timer(platform::granny::MutableWorkCounters().deformSeconds);
    platform::granny::MutableWorkCounters().deformedVertices += vertexCount;
    const bool normals = deformer->Type == GrannyDeformPositionNormal;
    const Source* in = static_cast<const Source*>(sourceVertices);
    float* out = static_cast<float*>(destVertices);
    for (int32_t v = 0; v < vertexCount; ++v, ++in, out += 8) {
        float m[12] = {};  // rows 0..2 of the 3 x 3 part, then the translation
        for (int k = 0; k < 4; ++k) {
            // A slot with no weight is skipped before its bone index is used, so unused slots may
            // hold any index.
            if (!in->w[k])
                continue;
            // The weights are not normalized: they must add up to 255, as in 128 + 127, or the
            // position is scaled along with the blended matrix.
            const float w = in->w[k] * (1.0f / 255.0f);
            // For example, local bone 2 with matrixIndices[2] = 7 reads from float 112. The fourth
            // column of each matrix is skipped because an affine matrix has 0, 0, 0, 1 there.
            const float* b = matrixBuffer4x4 + 16 * matrixIndices[in->i[k]];
            m[0] += w * b[0], m[1] += w * b[1], m[2] += w * b[2];
            m[3] += w * b[4], m[4] += w * b[5], m[5] += w * b[6];
            m[6] += w * b[8], m[7] += w * b[9], m[8] += w * b[10];
            m[9] += w * b[12], m[10] += w * b[13], m[11] += w * b[14];
        }
        const float x = in->p[0], y = in->p[1], z = in->p[2];
        out[0] = x * m[0] + y * m[3] + z * m[6] + m[9];
        out[1] = x * m[1] + y * m[4] + z * m[7] + m[10];
        out[2] = x * m[2] + y * m[5] + z * m[8] + m[11];
        if (normals) {
            // Normals are directions, so the translation is left out. They are not brought back to
            // unit length, so a blend of different rotations or a scaled bone changes their
            // length.
            const float a = in->n[0], b = in->n[1], c = in->n[2];
            out[3] = a * m[0] + b * m[3] + c * m[6];
            out[4] = a * m[1] + b * m[4] + c * m[7];
            out[5] = a * m[2] + b * m[5] + c * m[8];
        } else {
            out[3] = in->n[0], out[4] = in->n[1], out[5] = in->n[2];
        }
        out[6] = in->uv[0];
        out[7] = in->uv[1];
    }
}

// ---------------------------------------------------------------------------
// Poses

struct granny_local_pose {
    std::vector<granny_transform> Transforms;
};

// World places each bone; Composite is the bone's inverse bind matrix times World, which takes a
// vertex from its bind position to its posed one. Both are kept as flat arrays so that they can be
// handed out whole.
struct granny_world_pose {
    std::vector<float> World;      // 16 floats a bone
    std::vector<float> Composite;  // 16 floats a bone
};

granny_local_pose* GrannyNewLocalPose(int32_t boneCount)
{
    auto* pose = new granny_local_pose;
    // A negative count gives an empty pose.
    pose->Transforms.resize(size_t(std::max(boneCount, 0)));
    return pose;
}
void GrannyFreeLocalPose(granny_local_pose* pose) { delete pose; }
int32_t GrannyGetLocalPoseBoneCount(const granny_local_pose* pose) { return int32_t(pose->Transforms.size()); }
granny_transform* GrannyGetLocalPoseTransform(granny_local_pose* pose, int32_t bone)
{
    // The index is not checked. The pointer refers into the pose and lasts only as long as the
    // pose does.
    return &pose->Transforms[size_t(bone)];
}

granny_world_pose* GrannyNewWorldPose(int32_t boneCount)
{
    auto* pose = new granny_world_pose;
    const size_t n = size_t(std::max(boneCount, 0));
    pose->World.resize(n * 16);
    pose->Composite.resize(n * 16);
    // Bones that GrannyBuildWorldPose has not reached yet read as identity instead of all zeros,
    // which would collapse vertices to a point.
    for (size_t b = 0; b < n; ++b) {
        Identity4x4(reinterpret_cast<float(*)[4]>(&pose->World[b * 16]));
        Identity4x4(reinterpret_cast<float(*)[4]>(&pose->Composite[b * 16]));
    }
    return pose;
}
void GrannyFreeWorldPose(granny_world_pose* pose) { delete pose; }
int32_t GrannyGetWorldPoseBoneCount(const granny_world_pose* pose)
{
    return pose ? int32_t(pose->World.size() / 16) : 0;
}

// Goes through the bones in index order, because a child multiplies by its parent's finished world
// matrix. Bones outside the range keep their old matrices, so when building a part, the parents in
// front of it must already be up to date.
void GrannyBuildWorldPose(const granny_skeleton* skeleton, int32_t firstBone, int32_t boneCount,
                          const granny_local_pose* localPose, const float* offset4x4, granny_world_pose* worldPose)
{
    if (!skeleton || !localPose || !worldPose)
        return;
    platform::granny::ScopedWorkTimer timer(platform::granny::MutableWorkCounters().poseSeconds);
    float identity[4][4];
    Identity4x4(identity);
    const float(*offset)[4] = offset4x4 ? reinterpret_cast<const float(*)[4]>(offset4x4) : identity;
    // The range is cut to what the skeleton and both poses hold, so poses of different sizes can
    // be combined.
    const int32_t end = std::min({firstBone + boneCount, int32_t(skeleton->Bones.size()),
                                  int32_t(localPose->Transforms.size()), GrannyGetWorldPoseBoneCount(worldPose)});
    for (int32_t b = std::max(firstBone, 0); b < end; ++b) {
        float local[4][4];
        TransformToMatrix(local, localPose->Transforms[size_t(b)]);
        auto* world = reinterpret_cast<float(*)[4]>(&worldPose->World[size_t(b) * 16]);
        const int32_t parent = skeleton->Bones[size_t(b)].ParentIndex;
        // Only a parent with a lower index has been computed by now. A bone with any other parent
        // value is placed by the offset, as a root is.
        if (parent >= 0 && parent < b)
            Multiply4x4(world, local, reinterpret_cast<const float(*)[4]>(&worldPose->World[size_t(parent) * 16]));
        else
            Multiply4x4(world, local, offset);
        // The inverse bind matrix comes first: it takes the vertex into the bone's space, and
        // world takes it out again. A bone bound at x = 5 and now at x = 8 gives -5 + 8, a shift
        // of 3.
        Multiply4x4(reinterpret_cast<float(*)[4]>(&worldPose->Composite[size_t(b) * 16]),
                    skeleton->Bones[size_t(b)].InverseWorld4x4, world);
    }
}

float* GrannyGetWorldPose4x4(granny_world_pose* pose, int32_t bone) { return &pose->World[size_t(bone) * 16]; }
// Matrices lie one after another, 16 floats a bone, in the layout GrannyDeformVertices expects of
// its matrix buffer.
float* GrannyGetWorldPose4x4Array(granny_world_pose* pose) { return pose->World.data(); }
float* GrannyGetWorldPoseComposite4x4Array(granny_world_pose* pose) { return pose->Composite.data(); }

// ---------------------------------------------------------------------------
// Basis conversion

bool GrannyComputeBasisConversion(const granny_file_info* file, float desiredUnitsPerMeter,
                                  const float desiredOrigin[3], const float desiredRight[3],
                                  const float desiredUp[3], const float desiredBack[3], float affine3[3],
                                  float linear3x3[9], float inverseLinear3x3[9])
{
    const granny_art_tool_info* from = file ? file->ArtToolInfo : nullptr;
    // Each refusal comes before the three outputs are written, so on false the caller's arrays are
    // unchanged.
    if (!from || from->UnitsPerMeter <= 0.0f || desiredUnitsPerMeter <= 0.0f)
        return false;
    // A file vector v = c * F (rows of F: the file's right, up, back); its
    // coefficients c = v * F^-1 give the desired vector c * D, scaled.
    float fileBasis[4][4], inverse[4][4];
    Identity4x4(fileBasis);
    for (int c = 0; c < 3; ++c) {
        fileBasis[0][c] = from->RightVector[c];
        fileBasis[1][c] = from->UpVector[c];
        fileBasis[2][c] = from->BackVector[c];
    }
    // Fails when the file's three axes do not span space, for instance when two of them are equal.
    if (!InvertAffine4x4(inverse, fileBasis))
        return false;
    // A file with 1 unit per meter and a wish for 100 gives a scale of 100, so a length of 2
    // becomes 200.
    const float scale = desiredUnitsPerMeter / from->UnitsPerMeter;
    float desired[3][3];
    for (int c = 0; c < 3; ++c) {
        desired[0][c] = desiredRight[c];
        desired[1][c] = desiredUp[c];
        desired[2][c] = desiredBack[c];
    }
    float linear[4][4], inverseLinear[4][4];
    Identity4x4(linear);
    // linear is scale * F^-1 * D. With a scale of 100, a file up of (0, 1, 0) and a desired up of
    // (0, 0, 1), the vector (0, 2, 0) becomes (0, 0, 200).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            linear[r][c] = scale * (inverse[r][0] * desired[0][c] + inverse[r][1] * desired[1][c] +
                                    inverse[r][2] * desired[2][c]);
    if (!InvertAffine4x4(inverseLinear, linear))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            linear3x3[r * 3 + c] = linear[r][c];
            inverseLinear3x3[r * 3 + c] = inverseLinear[r][c];
        }
    // Chosen so that the file's origin lands exactly on desiredOrigin once linear has been applied
    // to it.
    for (int c = 0; c < 3; ++c)
        affine3[c] = desiredOrigin[c] - (from->Origin[0] * linear[0][c] + from->Origin[1] * linear[1][c] +
                                         from->Origin[2] * linear[2][c]);
    return true;
}

namespace {

// Holds one basis change in the forms its methods need: points use L and a, normals use Li, 3 x 3
// parts use both L and Li, and whole matrices use A and Ai. Li is taken from the caller while Ai
// is computed, so the two 3 x 3 inputs must really be inverses of each other.
struct Basis {
    float L[3][3], Li[3][3], a[3];
    float A[4][4], Ai[4][4];  // the affine matrix and its inverse

    Basis(const float affine3[3], const float linear3x3[9], const float inverseLinear3x3[9])
    {
        Identity4x4(A);
        Identity4x4(Ai);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                L[r][c] = A[r][c] = linear3x3[r * 3 + c];
                Li[r][c] = inverseLinear3x3[r * 3 + c];
            }
        for (int c = 0; c < 3; ++c)
            a[c] = A[3][c] = affine3[c];
        if (!InvertAffine4x4(Ai, A))
            Identity4x4(Ai);
    }

    // withAffine is for positions in the file's space. An offset between two points passes false,
    // since moving the origin does not change it.
    void Point(float p[3], bool withAffine) const
    {
        float out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = p[0] * L[0][c] + p[1] * L[1][c] + p[2] * L[2][c] + (withAffine ? a[c] : 0.0f);
        std::memcpy(p, out, sizeof out);
    }

    // Normals take the inverse transpose, then unit length.
    void Normal(float n[3]) const
    {
        // The inverse transpose keeps a normal at right angles to its surface under uneven scale.
        // If L doubles x, (1, 1, 0) becomes (0.5, 1, 0) and then (0.447, 0.894, 0).
        float out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = n[0] * Li[c][0] + n[1] * Li[c][1] + n[2] * Li[c][2];
        const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        // A normal of zero length is left as it is to avoid dividing by zero.
        for (int c = 0; c < 3; ++c)
            n[c] = length > 1e-12f ? out[c] / length : out[c];
    }

    // M' = L^-1 * M * L on a 3 x 3 part.
    void Conjugate3x3(float m[3][3]) const
    {
        // Reading left to right for row vectors: go back to the old basis, apply m there, return
        // to the new one. The temporaries are needed because Multiply3x3 may not write over its
        // inputs.
        float t[3][3], u[3][3];
        Multiply3x3(t, Li, m);
        Multiply3x3(u, t, L);
        std::memcpy(m, u, sizeof u);
    }

    // Conjugating keeps the determinant, so even a basis change that mirrors an axis gives a
    // proper rotation. With z mirrored, a turn about x comes out as the opposite turn.
    void Orientation(float q[4]) const
    {
        float r[3][3];
        QuaternionToMatrix(r, q);
        Conjugate3x3(r);
        // A uniform scale cancels out; anything else is folded back into a rotation.
        MatrixToQuaternion(q, r);
    }

    // A child's position is an offset from its parent, so only a root takes the affine part.
    void Transform(granny_transform& t, bool root) const
    {
        Point(t.Position, root);
        Orientation(t.Orientation);
        Conjugate3x3(t.ScaleShear);
    }

    void Matrix4x4(float m[4][4]) const
    {
        float t[4][4];
        Multiply4x4(t, Ai, m);
        Multiply4x4(m, t, A);
    }
};

}  // namespace

// Converts skeletons, meshes and animation curves in place; the last three arguments are ignored.
// ArtToolInfo is not updated, so nothing records that the file was converted, and a second call
// would convert it again.
void GrannyTransformFile(granny_file_info* file, const float affine3[3], const float linear3x3[9],
                         const float inverseLinear3x3[9], float, float, int32_t)
{
    if (!file)
        return;
    const Basis basis(affine3, linear3x3, inverseLinear3x3);
    for (granny_skeleton* skeleton : std::span(file->Skeletons, size_t(file->SkeletonCount)))
        for (granny_bone& bone : skeleton->Bones) {
            basis.Transform(bone.LocalTransform, bone.ParentIndex < 0);
            basis.Matrix4x4(bone.InverseWorld4x4);
        }
    for (granny_mesh* mesh : std::span(file->Meshes, size_t(file->MeshCount))) {
        const int32_t stride = GrannyGetTotalObjectSize(mesh->VertexType);
        // These are the normal offsets of GrannyPWNT3432VertexType and GrannyPNT332VertexType. A
        // mesh stored in any other layout would need its own offset here.
        const int32_t normalOffset = mesh->Skinned ? 20 : 12;
        for (int32_t v = 0; v < mesh->VertexCount; ++v) {
            uint8_t* vertex = &mesh->Vertices[size_t(v) * size_t(stride)];
            float p[3], n[3];
            // Vertices are raw bytes, so the floats are copied out and back instead of being used
            // through a cast pointer.
            std::memcpy(p, vertex, 12);
            std::memcpy(n, vertex + normalOffset, 12);
            basis.Point(p, true);
            basis.Normal(n);
            std::memcpy(vertex, p, 12);
            std::memcpy(vertex + normalOffset, n, 12);
        }
    }
    for (granny_animation* animation : std::span(file->Animations, size_t(file->AnimationCount)))
        for (granny_track_group* group : animation->TrackGroups)
            for (granny_transform_track& track : group->TransformTracks) {
                // Each key is 3 floats here, 4 for orientations and 9 for scale-shear, and each
                // size must be a whole multiple of that. With 7 position floats, k = 2 would still
                // pass and read up to element 8. Empty curves are skipped.
                for (size_t k = 0; k * 3 < track.PositionCurve.Controls.size(); ++k)
                    basis.Point(&track.PositionCurve.Controls[k * 3], false);
                for (size_t k = 0; k * 4 < track.OrientationCurve.Controls.size(); ++k)
                    basis.Orientation(&track.OrientationCurve.Controls[k * 4]);
                for (size_t k = 0; k * 9 < track.ScaleShearCurve.Controls.size(); ++k)
                    basis.Conjugate3x3(reinterpret_cast<float(*)[3]>(&track.ScaleShearCurve.Controls[k * 9]));
            }
}
