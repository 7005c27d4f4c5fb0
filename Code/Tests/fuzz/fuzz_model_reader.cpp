// libFuzzer target for the model side of the granny layer: the input is a
// glTF JSON text, a zero byte, then the bytes of the BIN chunk; together they
// make a GLB file that is read as a ".gr2" model file. An accepted file is
// converted to the game basis, and every model is instanced, posed, animated
// by every animation and skinned: nothing the file says may reach outside
// what was read, and every index handed out lies inside its mesh.
#include "FuzzScratchFolder.h"
#include "platform/granny/GlbWriter.h"
#include "platform/granny/GrannyModel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Turns each input into a GLB in memory and drives the model reader over whatever it accepts. The
// scratch folder is set up once, before the first input. Each run then splits the bytes, builds
// the file, reads it and hands its info to Exercise, which walks models, then their animations,
// then their meshes. Broken rules end in an abort, and the file is freed only after Exercise has
// finished with the info.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzscratch::UseScratchFolder();
    return 0;
}

namespace {

void Exercise(granny_file_info* info)
{
    // The basis conversion comes before any instance or pose is made, so the sampling and skinning
    // below work on converted data.
    const float origin[3] = {0, 0, 0}, right[3] = {0, 0, 1}, up[3] = {0, 1, 0}, back[3] = {1, 0, 0};
    float affine[3], linear[9], inverse[9];
    if (GrannyComputeBasisConversion(info, 3.281f, origin, right, up, back, affine, linear, inverse))
        GrannyTransformFile(info, affine, linear, inverse, 1e-5f, 1e-5f, 0);
    for (int32_t m = 0; m < info->ModelCount; ++m) {
        const granny_model* model = info->Models[m];
        const int32_t bones = int32_t(model->Skeleton->Bones.size());
        for (int32_t b = 0; b < bones; ++b)
            if (model->Skeleton->Bones[size_t(b)].ParentIndex >= b)
                std::abort();  // parents come first
        granny_model_instance* instance = GrannyInstantiateModel(model);
        granny_local_pose* local = GrannyNewLocalPose(bones);
        granny_world_pose* world = GrannyNewWorldPose(bones);
        for (int32_t a = 0; a < info->AnimationCount; ++a) {
            // An animation with no track group for this model's name is skipped, so group is a
            // found index by the time it is used as a target.
            int32_t group = -1;
            if (!GrannyFindTrackGroupForModel(info->Animations[a], model->Name.c_str(), &group))
                continue;
            granny_controlled_animation_builder* builder = GrannyBeginControlledAnimation(0.0f, info->Animations[a]);
            GrannySetTrackGroupTarget(builder, group, instance);
            if (granny_control* control = GrannyEndControlledAnimation(builder))
                GrannySetControlLoopCount(control, 0);
        }
        // The world pose is rebuilt for each time, so the meshes below are deformed with the pose
        // at 5.0.
        for (float t : {0.0f, 0.37f, 5.0f}) {
            GrannySetModelClock(instance, t);
            GrannySampleModelAnimations(instance, 0, bones, local);
            GrannyBuildWorldPose(model->Skeleton, 0, bones, local, nullptr, world);
        }
        for (const granny_mesh* mesh : model->MeshBindings) {
            const int32_t vertices = GrannyGetMeshVertexCount(mesh);
            std::vector<uint16_t> indices(size_t(GrannyGetMeshIndexCount(mesh)));
            GrannyCopyMeshIndices(mesh, 2, indices.data());
            // An index must be below the vertex count, so a mesh without vertices may have no
            // indices at all.
            for (uint16_t i : indices)
                if (i >= vertices)
                    std::abort();
            for (int32_t g = 0; g < GrannyGetMeshTriangleGroupCount(mesh); ++g) {
                const granny_tri_material_group& group = GrannyGetMeshTriangleGroups(mesh)[g];
                // A group counts in triangles: one with TriFirst 2 and TriCount 3 ends at index (2
                // + 3) * 3 = 15, so the mesh needs at least 15 indices.
                if (group.TriFirst < 0 || size_t(group.TriFirst + group.TriCount) * 3 > indices.size())
                    std::abort();
            }
            // Eight floats a vertex: three of position, three of normal and two of texture
            // coordinates. The plain copy and the deformer both write here.
            std::vector<float> out(size_t(vertices) * 8);
            GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, out.data());
            granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, model->Skeleton, model->Skeleton);
            const int32_t* toBone = GrannyGetMeshBindingToBoneIndices(binding);
            // These entries pick matrices from the world pose, which has one per bone, so they are
            // checked before the deformer uses them.
            for (int32_t b = 0; b < GrannyGetMeshBindingBoneCount(binding); ++b)
                if (toBone[b] < 0 || toBone[b] >= bones)
                    std::abort();
            // No deformer for this vertex layout is an accepted outcome; the skinning is then
            // skipped.
            if (granny_mesh_deformer* deformer = GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh),
                                                                       GrannyPNT332VertexType, 2)) {
                GrannyDeformVertices(deformer, toBone, GrannyGetWorldPoseComposite4x4Array(world), vertices,
                                     GrannyGetMeshVertices(mesh), out.data());
                GrannyFreeMeshDeformer(deformer);
            }
            GrannyFreeMeshBinding(binding);
        }
        GrannyFreeModelInstance(instance);
        GrannyFreeLocalPose(local);
        GrannyFreeWorldPose(world);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit of 1048576 bytes also bounds the sizes cast to int32_t.
    if (size > 1 << 20)
        return 0;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    // Only the first zero splits the input: with 10 bytes and a zero at offset 4, the JSON gets 4
    // bytes and the BIN chunk 5. Without a zero everything is JSON and bin stays empty.
    const size_t jsonSize = zero ? size_t(zero - data) : size;
    std::string json(reinterpret_cast<const char*>(data), jsonSize);
    std::vector<uint8_t> bin;
    if (zero)
        bin.assign(zero + 1, data + size);
    const std::vector<uint8_t> glb = platform::granny::MakeGlb(std::move(json), std::move(bin));
    granny_file* file = GrannyReadEntireFileFromMemory(int32_t(glb.size()), glb.data());
    if (granny_file_info* info = GrannyGetFileInfo(file))
        Exercise(info);
    GrannyFreeFile(file);
    return 0;
}
