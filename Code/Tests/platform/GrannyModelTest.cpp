// The model side of the granny/ layer: glTF content becomes skeletons, meshes
// and animations in the game basis; instances sample their controls into
// poses; hostile content is refused as a whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "../../Tools/GltfModelBuilder.h"
#include "platform/granny/GrannyModel.h"

namespace {

// Checks how glTF models load, pose over time and get refused when damaged. File builds a model in
// memory, reads its bytes back and converts it to the game's axes; Posed adds an instance, a local
// and a world pose and a looping control. The pose tests set the model clock, sample the controls
// into the local pose and build the world pose from it, in that order, before reading a bone or
// deforming vertices. The refusal test damages the walker before it is read, and the last test
// sends it through the packing tool on disk.
const float kRight[3] = {0, 0, 1}, kUp[3] = {0, 1, 0}, kBack[3] = {1, 0, 0}, kOrigin[3] = {0, 0, 0};

// A built model read back from its GLB bytes and converted to the game basis
// (3.281 units a metre).
struct File {
    granny_file* file = nullptr;
    granny_file_info* info = nullptr;
    // A refused file leaves info null and skips the conversion, so a test has to check info before
    // it looks inside. The byte vector ends with this constructor while the file lives on.
    explicit File(const gltf_build::Builder& b)
    {
        const std::vector<uint8_t> bytes = b.Glb();
        file = GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data());
        info = GrannyGetFileInfo(file);
        if (!info)
            return;
        float affine[3], linear[9], inverse[9];
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return a value and a
        // constructor cannot.
        EXPECT_TRUE(GrannyComputeBasisConversion(info, 3.281f, kOrigin, kRight, kUp, kBack, affine, linear, inverse));
        // Changes the loaded contents in place, so whatever a test reaches through info is already
        // in the game's axes and in feet.
        GrannyTransformFile(info, affine, linear, inverse, 1e-5f, 1e-5f, 0);
    }
    ~File() { GrannyFreeFile(file); }
};

// Linear search by exact name; the first match wins and -1 means no such bone. Posed::Bone passes
// the result on unchecked, so its callers must name a bone the skeleton has.
int BoneIndex(const granny_skeleton* s, const char* name)
{
    for (size_t i = 0; i < s->Bones.size(); ++i)
        if (s->Bones[i].Name == name)
            return int(i);
    return -1;
}

TEST(GrannyModelTest, TheBasisConversionMirrorsGltfIntoTheGameAxesInFeet)
{
    // No field is set, so the expected numbers below rest on the defaults of granny_art_tool_info
    // describing glTF's axes in metres.
    granny_art_tool_info gltf;
    granny_file_info info{};
    info.ArtToolInfo = &gltf;
    float affine[3], linear[9], inverse[9];
    ASSERT_TRUE(GrannyComputeBasisConversion(&info, 3.281f, kOrigin, kRight, kUp, kBack, affine, linear, inverse));
    // (x, y, z) in metres becomes (-z, y, -x) in feet.
    const float expected[9] = {0, 0, -3.281f, 0, 3.281f, 0, -3.281f, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(linear[i], expected[i], 1e-5f) << i;
    // The matrix is a mirrored axis swap times 3.281 and equals its own transpose, so dividing
    // each entry by the squared scale gives the inverse: 3.281 / 10.765 is 0.3048, the metres in a
    // foot.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(inverse[i], expected[i] / (3.281f * 3.281f), 1e-5f) << i;
}

TEST(GrannyModelTest, TheWalkerLoadsWithItsBonesSkinAndTextTrack)
{
    File f(gltf_build::MakeWalkerModel());
    ASSERT_NE(f.info, nullptr);
    ASSERT_EQ(f.info->ModelCount, 1);
    const granny_model* model = f.info->Models[0];
    EXPECT_EQ(model->Name, "Walker");
    ASSERT_EQ(model->Skeleton->Bones.size(), 4u);
    EXPECT_EQ(model->Skeleton->Bones[2].Name, "Spine");
    EXPECT_EQ(model->Skeleton->Bones[2].ParentIndex, 1);
    ASSERT_EQ(model->MeshBindings.size(), 1u);
    const granny_mesh* mesh = model->MeshBindings[0];
    EXPECT_FALSE(GrannyMeshIsRigid(mesh));
    // Five boxes. Each has 6 faces of 4 corners, 24 vertices, since corners are not shared between
    // faces; two triangles a face make 36 indices.
    EXPECT_EQ(GrannyGetMeshVertexCount(mesh), 5 * 24);
    EXPECT_EQ(GrannyGetMeshIndexCount(mesh), 5 * 36);
    EXPECT_EQ(GrannyGetTotalObjectSize(GrannyGetMeshVertexType(mesh)), 40);
    // Three bindings against four bones: the mesh lists just the bones it is skinned to. Spine is
    // binding 1 but bone 2, so a vertex's joint number must go through the binding-to-bone table
    // before it can pick a matrix.
    ASSERT_EQ(mesh->BoneBindings.size(), 3u);
    EXPECT_EQ(mesh->BoneBindings[1].BoneName, "Spine");
    // The mesh's extras become a string member of its extended data.
    ASSERT_EQ(mesh->ExtendedData.Type[0].Type, GrannyStringMember);
    EXPECT_STREQ(mesh->ExtendedData.Type[0].Name, "UserDefinedProperties");
    // The type describes the object's memory: its first member is a string pointer at offset 0, so
    // the object is read as an array of char pointers.
    EXPECT_STREQ(static_cast<const char* const*>(mesh->ExtendedData.Object)[0], "Material = Walker");

    ASSERT_EQ(f.info->AnimationCount, 1);
    const granny_animation* walk = f.info->Animations[0];
    EXPECT_FLOAT_EQ(walk->Duration, 1.0f);
    int32_t group = -1;
    EXPECT_TRUE(GrannyFindTrackGroupForModel(walk, "Walker", &group));
    EXPECT_EQ(group, 0);
    EXPECT_FALSE(GrannyFindTrackGroupForModel(walk, "Horse", &group));
    ASSERT_EQ(walk->TrackGroups[0]->TextTracks.size(), 1u);
    const auto& entries = walk->TrackGroups[0]->TextTracks[0].Entries;
    ASSERT_EQ(entries.size(), 2u);
    // Text entries keep their own times, in seconds within the one-second walk; the packing test
    // at the end looks at the first entry of the same track.
    EXPECT_FLOAT_EQ(entries[1].TimeStamp, 0.75f);
    EXPECT_EQ(entries[1].Text, "FootRight");
}

// The head's world position (render axes) after the clock reaches t.
struct Posed {
    File file{gltf_build::MakeWalkerModel()};
    granny_model_instance* instance = nullptr;
    granny_local_pose* local = nullptr;
    granny_world_pose* world = nullptr;
    granny_control* control = nullptr;

    // Needs a walker that loaded, as file.info is used unchecked. Both poses are sized by the
    // skeleton's bone count, the same count Bone samples and builds.
    Posed()
    {
        const granny_model* model = file.info->Models[0];
        instance = GrannyInstantiateModel(model);
        const int32_t bones = int32_t(model->Skeleton->Bones.size());
        local = GrannyNewLocalPose(bones);
        world = GrannyNewWorldPose(bones);
        // The control starts at clock 0 and drives nothing until a track group is aimed at the
        // instance, which has to happen before the builder is ended.
        granny_controlled_animation_builder* b = GrannyBeginControlledAnimation(0.0f, file.info->Animations[0]);
        GrannySetTrackGroupTarget(b, 0, instance);
        control = GrannyEndControlledAnimation(b);
        // A loop count of 0 repeats without end, which lets the pose test ask for 1.25 s of a
        // one-second walk.
        GrannySetControlLoopCount(control, 0);
    }
    // The file member is destroyed after this body has run, so the instance is freed while the
    // model it was made from still exists.
    ~Posed()
    {
        GrannyFreeModelInstance(instance);
        GrannyFreeLocalPose(local);
        GrannyFreeWorldPose(world);
    }
    // Runs the whole chain for time t and returns the bone's translation: entries 12 to 14 of a
    // row-major 4x4 matrix, its fourth row. The pointer reaches into the pose that the next call
    // rebuilds. Some tests call it just to fill that pose.
    const float* Bone(const char* name, float t)
    {
        GrannySetModelClock(instance, t);
        const granny_skeleton* s = file.info->Models[0]->Skeleton;
        GrannySampleModelAnimations(instance, 0, int32_t(s->Bones.size()), local);
        GrannyBuildWorldPose(s, 0, int32_t(s->Bones.size()), local, nullptr, world);
        return GrannyGetWorldPose4x4(world, BoneIndex(s, name)) + 12;
    }
};

TEST(GrannyModelTest, SampledPosesFollowTheKeysAndLoop)
{
    Posed p;
    const float up = 0.8f * 3.281f;  // the head's rest height in feet
    struct Case {
        float t, x, y, z;
    };
    // The spine leans 30 degrees about glTF z, which is the render x axis
    // (mirrored), so the head moves along render z by 0.4 sin 30 (ft).
    const float lean = 0.4f * 3.281f * 0.5f;
    // A 0.4 m length tilted by 30 degrees loses 0.4 * (1 - cos 30) of its height: 0.054 m, or
    // 0.176 ft.
    const float drop = 0.4f * 3.281f * (1.0f - std::cos(3.14159265f / 6.0f));
    // At 0.25 s the head sinks by drop while the body rises 0.05 m: 2.625 - 0.176 + 0.164 gives
    // 2.613 ft. The walk lasts one second, so 1.25 s has to give the same pose as 0.25 s.
    const Case cases[] = {
        {0.0f, 0, up, 0},
        {0.25f, 0, up - drop + 0.05f * 3.281f, lean},
        {0.5f, 0, up, 0},
        {0.75f, 0, up - drop + 0.05f * 3.281f, -lean},
        {1.25f, 0, up - drop + 0.05f * 3.281f, lean},  // second loop
    };
    for (const Case& c : cases) {
        const float* head = p.Bone("Head", c.t);
        EXPECT_NEAR(head[0], c.x, 1e-4f) << c.t;
        EXPECT_NEAR(head[1], c.y, 1e-4f) << c.t;
        // Compares the size of the lean alone, so the signs of z in the table do not count here;
        // the check after the loop covers the direction.
        EXPECT_NEAR(std::fabs(head[2]), std::fabs(c.z), 1e-4f) << c.t;
    }
    // The two sides lean opposite ways.
    EXPECT_LT(p.Bone("Head", 0.25f)[2] * p.Bone("Head", 0.75f)[2], 0.0f);
}

TEST(GrannyModelTest, ClocksRunAtTheControlSpeedAndCompleteAfterTheirLoops)
{
    Posed p;
    GrannySetControlLoopCount(p.control, 2);
    GrannySetControlSpeed(p.control, 2.0f);
    GrannySetModelClock(p.instance, 0.5f);
    // Half a second at double speed is 1.0 s of local time. That is one finished loop, so the
    // index is 1 and the second of the two loops is still to run.
    EXPECT_FLOAT_EQ(GrannyGetControlRawLocalClock(p.control), 1.0f);
    EXPECT_EQ(GrannyGetControlLoopIndex(p.control), 1);
    EXPECT_FALSE(GrannyControlIsComplete(p.control));
    GrannySetControlSpeed(p.control, 0.5f);
    GrannySetModelClock(p.instance, 2.5f);
    // A new speed counts from the clock at which it is set: 1.0 so far plus 2.0 s at half speed
    // makes 2.0. Applied from the start it would give 1.25. Two loops of one second are then used
    // up, so the control is complete.
    EXPECT_FLOAT_EQ(GrannyGetControlRawLocalClock(p.control), 2.0f);
    EXPECT_TRUE(GrannyControlIsComplete(p.control));
    EXPECT_FLOAT_EQ(GrannyGetControlLocalClock(p.control), 1.0f);  // held at the end
    // A masked-out bone keeps its rest pose.
    granny_track_mask* mask = GrannyNewTrackMask(1.0f, 4);
    // Bone 2 is Spine, whose tilt is what moves the head sideways. The other three bones keep the
    // weight 1.
    GrannySetTrackMaskBoneWeight(mask, 2, 0.0f);
    granny_controlled_animation_builder* b = GrannyBeginControlledAnimation(2.5f, p.file.info->Animations[0]);
    GrannySetTrackGroupTarget(b, 0, p.instance);
    GrannySetTrackGroupModelMask(b, 0, mask);
    granny_control* masked = GrannyEndControlledAnimation(b);
    // Freed before anything is sampled, so the masked control has to work without the caller's
    // mask.
    GrannyFreeTrackMask(mask);
    // The first control still holds the end of its walk; switched off, it cannot blend into the
    // pose, and the masked control acts alone.
    GrannySetControlActive(p.control, false);
    GrannySetControlLoopCount(masked, 0);
    // The masked control began at 2.5, so clock 2.75 is 0.25 s into its walk, where an unmasked
    // head would be 0.656 ft off centre.
    EXPECT_NEAR(p.Bone("Head", 2.75f)[2], 0.0f, 1e-5f);
    GrannyFreeControl(masked);
}

TEST(GrannyModelTest, DeformedVerticesFollowTheirBones)
{
    Posed p;
    const granny_mesh* mesh = p.file.info->Models[0]->MeshBindings[0];
    // Ties the mesh's bone bindings to bones of the skeleton being posed; the deformer reads the
    // resulting index table.
    granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, nullptr, p.file.info->Models[0]->Skeleton);
    granny_mesh_deformer* deformer =
        GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
    ASSERT_NE(deformer, nullptr);
    // A deformer is refused for a source type it cannot skin from, and the caller gets null rather
    // than an object that does nothing.
    EXPECT_EQ(GrannyNewMeshDeformer(GrannyPNT332VertexType, GrannyPNT332VertexType, 2), nullptr);
    // Eight floats a vertex: three of position, three of normal, two of texture coordinates. 120
    // vertices make 960 floats.
    std::vector<float> out(size_t(GrannyGetMeshVertexCount(mesh)) * 8), rest(out.size());
    p.Bone("Head", 0.0f);
    GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, rest.data());
    // The composite matrices carry a vertex from its rest position straight to its posed one. At
    // time 0 the pose is the rest pose, so the output must equal the plain copy in rest.
    GrannyDeformVertices(deformer, GrannyGetMeshBindingToBoneIndices(binding),
                         GrannyGetWorldPoseComposite4x4Array(p.world), GrannyGetMeshVertexCount(mesh),
                         GrannyGetMeshVertices(mesh), out.data());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], rest[i], 1e-4f) << "the rest pose deforms nothing, at " << i;
    // At 0.25 s the top of the head (vertex of the third box) has moved with the head bone.
    p.Bone("Head", 0.25f);
    GrannyDeformVertices(deformer, GrannyGetMeshBindingToBoneIndices(binding),
                         GrannyGetWorldPoseComposite4x4Array(p.world), GrannyGetMeshVertexCount(mesh),
                         GrannyGetMeshVertices(mesh), out.data());
    float moved = 0.0f;
    // Float 2 of each vertex is z, the direction of the lean. The largest shift over the box's 24
    // vertices is kept, as they do not all move equally far.
    for (size_t v = 48; v < 72; ++v)
        moved = std::max(moved, std::fabs(out[v * 8 + 2] - rest[v * 8 + 2]));
    // The head bone itself shifts by 0.4 * 3.281 * 0.5, about 0.656 ft, so half a foot shows real
    // movement without fixing the exact shape.
    EXPECT_GT(moved, 0.5f);
    GrannyFreeMeshDeformer(deformer);
    GrannyFreeMeshBinding(binding);
}

TEST(GrannyModelTest, HostileContentIsRefusedWithAReason)
{
    using Edit = std::function<void(tinygltf::Model&)>;
    struct Case {
        const char* what;
        Edit edit;
    };
    // Each edit damages one thing in a valid walker. The offset near the top of size_t is there
    // because adding a length to it wraps round to a small number that a simple end check would
    // accept.
    const Case cases[] = {
        {"accessor count past its view", [](tinygltf::Model& m) { m.accessors[0].count += 1; }},
        {"huge accessor count", [](tinygltf::Model& m) { m.accessors[0].count = size_t(1) << 40; }},
        {"accessor offset past its view", [](tinygltf::Model& m) { m.accessors[0].byteOffset = 1u << 30; }},
        {"view past its buffer", [](tinygltf::Model& m) { m.bufferViews.back().byteLength += 64; }},
        {"view offset overflow", [](tinygltf::Model& m) { m.bufferViews[0].byteOffset = ~size_t(0) - 2; }},
        {"bad buffer index", [](tinygltf::Model& m) { m.bufferViews[1].buffer = 7; }},
        {"bad view index", [](tinygltf::Model& m) { m.accessors[1].bufferView = -3; }},
        {"wrong accessor type", [](tinygltf::Model& m) { m.accessors[0].type = TINYGLTF_TYPE_VEC2; }},
        {"vertex index past the vertices",
         [](tinygltf::Model& m) {
             // Sets the low two bytes of the first index. Whether indices are 16 or 32 bits wide,
             // the value is then at least 65535, far beyond the 120 vertices.
             const tinygltf::Accessor& a = m.accessors[m.meshes[0].primitives[0].indices];
             const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
             m.buffers[0].data[v.byteOffset] = 0xFF;
             m.buffers[0].data[v.byteOffset + 1] = 0xFF;
         }},
        {"joint index past the skin",
         [](tinygltf::Model& m) {
             // Joint numbers count within the skin, not the skeleton. The mesh binds three bones,
             // so 9 is out of range.
             const tinygltf::Accessor& a = m.accessors[m.meshes[0].primitives[0].attributes["JOINTS_0"]];
             m.buffers[0].data[m.bufferViews[a.bufferView].byteOffset] = 9;
         }},
        {"a node that is its own child", [](tinygltf::Model& m) { m.nodes[2].children.push_back(1); }},
        {"child out of range", [](tinygltf::Model& m) { m.nodes[1].children.push_back(99); }},
        {"scene root out of range", [](tinygltf::Model& m) { m.scenes[0].nodes.push_back(-1); }},
        {"joint outside the scene", [](tinygltf::Model& m) { m.skins[0].joints[0] = int(m.nodes.size()); }},
        {"skin out of range", [](tinygltf::Model& m) { m.nodes[0].skin = 5; }},
        {"mesh out of range", [](tinygltf::Model& m) { m.nodes[0].mesh = 5; }},
        {"sparse accessor", [](tinygltf::Model& m) { m.accessors[0].sparse.isSparse = true; }},
        {"times out of order",
         [](tinygltf::Model& m) {
             // Moves the first key to 5 s, later than the keys after it, while the number of keys
             // and their storage stay valid.
             const tinygltf::Accessor& a = m.accessors[m.animations[0].samplers[0].input];
             float late = 5.0f;
             std::memcpy(&m.buffers[0].data[m.bufferViews[a.bufferView].byteOffset], &late, 4);
         }},
        {"sampler out of range", [](tinygltf::Model& m) { m.animations[0].channels[0].sampler = 12; }},
        {"animated node out of range", [](tinygltf::Model& m) { m.animations[0].channels[0].target_node = 40; }},
        {"text track not an array",
         [](tinygltf::Model& m) {
             tinygltf::Value::Object extras;
             extras["TextTracks"] = tinygltf::Value(3);
             m.animations[0].extras = tinygltf::Value(extras);
         }},
        {"non-finite node translation", [](tinygltf::Model& m) { m.nodes[2].translation = {0, NAN, 0}; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so damage from one edit cannot hide whether the next is
        // noticed.
        gltf_build::Builder b = gltf_build::MakeWalkerModel();
        c.edit(b.model);
        granny_model_content content;
        std::string error;
        EXPECT_FALSE(GrannyBuildModelContent(b.model, content, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A failure must not leave half a model behind: the output stays empty even when the fault
        // lies in the animation, the last part a reader would reach.
        EXPECT_TRUE(content.Models.empty() && content.Meshes.empty() && content.Animations.empty()) << c.what;
        // Read as a file it is refused whole.
        const std::vector<uint8_t> bytes = b.Glb();
        EXPECT_EQ(GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data()), nullptr) << c.what;
    }
}

TEST(GrannyModelTest, AMeshWithoutVerticesCopiesNothing)
{
    // Default-made, so there is no vertex or index data. The null destinations show that each copy
    // returns before writing, for both vertex layouts and both index sizes.
    const granny_mesh mesh;  // a primitive may hold no vertices
    EXPECT_EQ(GrannyGetMeshVertexCount(&mesh), 0);
    GrannyCopyMeshVertices(&mesh, GrannyPNT332VertexType, nullptr);
    GrannyCopyMeshVertices(&mesh, GrannyP3VertexType, nullptr);
    GrannyCopyMeshIndices(&mesh, 2, nullptr);
    GrannyCopyMeshIndices(&mesh, 4, nullptr);
}

TEST(GrannyModelTest, TheWriterPacksAGltfTextModelIntoAFileTheReaderTakes)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gr2pack_model_test";
    std::filesystem::create_directories(folder);
    gltf_build::Builder b = gltf_build::MakeWalkerModel();
    // The four flags of the write call below mean: embed images, leave the buffer in its own file,
    // indent the text, and write text rather than GLB.
    tinygltf::TinyGLTF writer;
    // A text glTF with its buffer in a file beside it, as editors write them.
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&b.model, (folder / "walker.gltf").string(), true, false, true, false));
    const std::string out = (folder / "Walker.GR2").string();
    // Runs the tool from the build folder, so gr2pack has to be built before this test runs. A
    // non-zero exit status fails the test.
    const std::string command = std::string(GAME_BINARY_DIR) + "/tools/gr2pack -o " + out + " --model " +
                                (folder / "walker.gltf").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    granny_file* file = GrannyReadEntireFileFromMemory(int32_t(bytes.size()), bytes.data());
    ASSERT_NE(file, nullptr);
    const granny_file_info* info = GrannyGetFileInfo(file);
    EXPECT_EQ(info->ModelCount, 1);
    EXPECT_EQ(info->Models[0]->Skeleton->Bones.size(), 4u);
    EXPECT_EQ(info->TextureCount, 1);
    ASSERT_EQ(info->AnimationCount, 1);
    // Text tracks travel in the animation's extras, so this shows that the extras survive the
    // writer, the tool and the reader.
    EXPECT_EQ(info->Animations[0]->TrackGroups[0]->TextTracks[0].Entries[0].Text, "FootLeft");
    GrannyFreeFile(file);
    std::filesystem::remove_all(folder);
}

}  // namespace
