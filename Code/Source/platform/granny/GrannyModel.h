// The model side of the granny/ layer: skeletons, meshes with their vertex
// and index copies, rigid and skinned meshes, bindings, deformers, model
// instances with local and world poses, controlled animations with clocks,
// speeds, loops and masks, text tracks, and the basis conversion.
//
// Everything here is built from the glTF content of a ".gr2" file (see
// README.md in this folder for which glTF fields carry what) by
// GrannyBuildModelContent, which checks every index, count and accessor range
// against the file first: content that does not hold together is refused as a
// whole, never read past.
//
// Matrices are 4 x 4 floats in the renderer's convention: row vectors
// (v' = v * M), translation in the fourth row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/granny/GrannyApi.h"

namespace tinygltf {
class Model;
}


// ---------------------------------------------------------------------------
// Data types: the member lists that describe vertex layouts and extended data.
enum granny_member_type : int32_t {
    GrannyEndMember = 0,
    GrannyStringMember = 8,
    GrannyReal32Member = 10,
    GrannyUInt8Member = 12,
    GrannyNormalUInt8Member = 14,
};

struct granny_data_type_definition {
    int32_t Type;           // granny_member_type
    const char* Name;
    int32_t ArrayWidth;     // elements of the member (1 for a single value)
};

// Position only (12 bytes).
extern const granny_data_type_definition GrannyP3VertexType[];
// Position, normal, one texture coordinate pair (32 bytes): the renderer's
// XYZ | NORMAL | TEX1 vertex.
extern const granny_data_type_definition GrannyPNT332VertexType[];
// Position, four 8-bit bone weights packed in one 32-bit value, normal,
// texture coordinates (36 bytes): the shader-skinning vertex.
extern const granny_data_type_definition GrannyPWNT3132VertexType[];
// Position, four 8-bit weights, four 8-bit bone indices, normal, texture
// coordinates (40 bytes): how skinned meshes keep their vertices.
extern const granny_data_type_definition GrannyPWNT3432VertexType[];

// Bytes of one member (a string member is one pointer).
int32_t GrannyGetMemberTypeSize(const granny_data_type_definition* member);
// Bytes of an object of the type (the sum over its members).
int32_t GrannyGetTotalObjectSize(const granny_data_type_definition* type);
// Copies the members the two types share by name; destination members the
// source lacks are zero.
void GrannyConvertSingleObject(const granny_data_type_definition* sourceType, const void* source,
                               const granny_data_type_definition* destType, void* dest);

struct granny_variant {
    const granny_data_type_definition* Type = nullptr;
    void* Object = nullptr;
};

// ---------------------------------------------------------------------------
// Skeletons
struct granny_transform {
    float Position[3] = {0, 0, 0};
    float Orientation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
    float ScaleShear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

struct granny_bone {
    std::string Name;
    int32_t ParentIndex = -1;  // below the bone's own index, -1 for a root
    granny_transform LocalTransform;
    float InverseWorld4x4[4][4];
};

struct granny_skeleton {
    std::string Name;
    std::vector<granny_bone> Bones;
};

// ---------------------------------------------------------------------------
// Meshes
struct granny_tri_material_group {
    int32_t MaterialIndex = 0;
    int32_t TriFirst = 0;
    int32_t TriCount = 0;
};

struct granny_bone_binding {
    std::string BoneName;
};

struct granny_mesh {
    std::string Name;
    const granny_data_type_definition* VertexType = GrannyPNT332VertexType;
    std::vector<uint8_t> Vertices;
    int32_t VertexCount = 0;
    std::vector<uint32_t> Indices;       // three a triangle, each below VertexCount
    std::vector<granny_tri_material_group> TriangleGroups;
    std::vector<granny_bone_binding> BoneBindings;  // a rigid mesh has one
    bool Skinned = false;
    granny_variant ExtendedData;
    // Storage behind ExtendedData.
    std::vector<granny_data_type_definition> ExtendedType;
    std::vector<std::string> ExtendedNames;
    std::vector<std::string> ExtendedStrings;
    std::vector<const char*> ExtendedObject;
};

struct granny_model {
    std::string Name;
    granny_skeleton* Skeleton = nullptr;
    std::vector<granny_mesh*> MeshBindings;
};

// ---------------------------------------------------------------------------
// Animations
struct granny_curve {
    int32_t Dimension = 0;        // 3 position, 4 orientation, 9 scale-shear
    bool Step = false;            // hold each key until the next one
    std::vector<float> Knots;     // key times in seconds, ascending
    std::vector<float> Controls;  // Dimension values a key
};

struct granny_transform_track {
    std::string Name;             // the bone it drives
    granny_curve PositionCurve;
    granny_curve OrientationCurve;
    granny_curve ScaleShearCurve;
};

struct granny_text_track_entry {
    float TimeStamp = 0;
    std::string Text;
};

struct granny_text_track {
    std::string Name;
    std::vector<granny_text_track_entry> Entries;
};

struct granny_track_group {
    std::string Name;  // the model it animates
    std::vector<granny_transform_track> TransformTracks;
    std::vector<granny_text_track> TextTracks;
};

struct granny_animation {
    std::string Name;
    float Duration = 0;
    float TimeStep = 0;
    std::vector<granny_track_group*> TrackGroups;
};

// ---------------------------------------------------------------------------
// The models, meshes, skeletons and animations of one file.
struct granny_art_tool_info {
    float UnitsPerMeter = 1.0f;
    float Origin[3] = {0, 0, 0};
    float RightVector[3] = {-1, 0, 0};
    float UpVector[3] = {0, 1, 0};
    float BackVector[3] = {0, 0, -1};
};

struct granny_model_content {
    granny_art_tool_info ArtToolInfo;
    std::vector<std::unique_ptr<granny_skeleton>> SkeletonStore;
    std::vector<std::unique_ptr<granny_mesh>> MeshStore;
    std::vector<std::unique_ptr<granny_model>> ModelStore;
    std::vector<std::unique_ptr<granny_track_group>> TrackGroupStore;
    std::vector<std::unique_ptr<granny_animation>> AnimationStore;
    // The same objects as the file info lists them.
    std::vector<granny_skeleton*> Skeletons;
    std::vector<granny_mesh*> Meshes;
    std::vector<granny_model*> Models;
    std::vector<granny_animation*> Animations;
};

// Largest counts the reader accepts from a file.
constexpr int32_t kGrannyMaxBones = 256;
constexpr int32_t kGrannyMaxMeshVertices = 65535;  // 16-bit indices
constexpr int32_t kGrannyMaxNodes = 4096;

// Fills content from a parsed glTF file. False, with a reason in error and
// content empty, when any index, count, accessor or range does not fit the
// file or the limits above.
bool GrannyBuildModelContent(const tinygltf::Model& gltf, granny_model_content& content, std::string* error);

// ---------------------------------------------------------------------------
// Basis conversion. Each basis is given by its units per metre, origin and
// right, up and back vectors; the results are the affine part (3 floats), the
// linear part and its inverse (3 x 3, row-vector form: v' = v * L + a).
bool GrannyComputeBasisConversion(const granny_file_info* file, float desiredUnitsPerMeter,
                                  const float desiredOrigin[3], const float desiredRight[3],
                                  const float desiredUp[3], const float desiredBack[3], float affine3[3],
                                  float linear3x3[9], float inverseLinear3x3[9]);
// Transforms every vertex, bone, bind matrix and animation key of the file;
// the tolerances and flags are accepted and not used.
void GrannyTransformFile(granny_file_info* file, const float affine3[3], const float linear3x3[9],
                         const float inverseLinear3x3[9], float affineTolerance, float linearTolerance,
                         int32_t flags);

// ---------------------------------------------------------------------------
// Mesh queries and copies
int32_t GrannyGetMeshVertexCount(const granny_mesh* mesh);
const granny_data_type_definition* GrannyGetMeshVertexType(const granny_mesh* mesh);
const void* GrannyGetMeshVertices(const granny_mesh* mesh);
int32_t GrannyGetMeshIndexCount(const granny_mesh* mesh);
bool GrannyMeshIsRigid(const granny_mesh* mesh);
// Every vertex converted to the type, one after another.
void GrannyCopyMeshVertices(const granny_mesh* mesh, const granny_data_type_definition* type, void* dest);
// Every index at bytesPerIndex (2 or 4) bytes.
void GrannyCopyMeshIndices(const granny_mesh* mesh, int32_t bytesPerIndex, void* dest);
int32_t GrannyGetMeshTriangleGroupCount(const granny_mesh* mesh);
const granny_tri_material_group* GrannyGetMeshTriangleGroups(const granny_mesh* mesh);

// Bindings: the mesh's bones found in a skeleton by name.
struct granny_mesh_binding;
granny_mesh_binding* GrannyNewMeshBinding(const granny_mesh* mesh, const granny_skeleton* from,
                                          const granny_skeleton* to);
void GrannyFreeMeshBinding(granny_mesh_binding* binding);
int32_t GrannyGetMeshBindingBoneCount(const granny_mesh_binding* binding);
const int32_t* GrannyGetMeshBindingToBoneIndices(const granny_mesh_binding* binding);

// Deformers: CPU skinning from a mesh's vertex type to a destination type.
enum granny_deformation_type : int32_t {
    GrannyDeformPosition = 1,
    GrannyDeformPositionNormal = 2,
};
struct granny_mesh_deformer;
// Null unless the source holds bone weights and indices and the destination is
// GrannyPNT332VertexType.
granny_mesh_deformer* GrannyNewMeshDeformer(const granny_data_type_definition* sourceType,
                                            const granny_data_type_definition* destType, int32_t deformationType);
void GrannyFreeMeshDeformer(granny_mesh_deformer* deformer);
// Each destination vertex = the source vertex under the weighted sum of the
// matrices matrices[indices[i]] of its bones i (indices: the mesh binding's).
void GrannyDeformVertices(const granny_mesh_deformer* deformer, const int32_t* matrixIndices,
                          const float* matrixBuffer4x4, int32_t vertexCount, const void* sourceVertices,
                          void* destVertices);

// ---------------------------------------------------------------------------
// Poses
struct granny_local_pose;
struct granny_world_pose;
granny_local_pose* GrannyNewLocalPose(int32_t boneCount);
void GrannyFreeLocalPose(granny_local_pose* pose);
int32_t GrannyGetLocalPoseBoneCount(const granny_local_pose* pose);
granny_transform* GrannyGetLocalPoseTransform(granny_local_pose* pose, int32_t bone);
granny_world_pose* GrannyNewWorldPose(int32_t boneCount);
void GrannyFreeWorldPose(granny_world_pose* pose);
int32_t GrannyGetWorldPoseBoneCount(const granny_world_pose* pose);
// World matrices of bones first .. first + count - 1 from the local pose, the
// roots under offset4x4 (identity when null); the composite of each bone is
// its inverse bind matrix times its world matrix.
void GrannyBuildWorldPose(const granny_skeleton* skeleton, int32_t firstBone, int32_t boneCount,
                          const granny_local_pose* localPose, const float* offset4x4, granny_world_pose* worldPose);
float* GrannyGetWorldPose4x4(granny_world_pose* pose, int32_t bone);
float* GrannyGetWorldPose4x4Array(granny_world_pose* pose);
float* GrannyGetWorldPoseComposite4x4Array(granny_world_pose* pose);

// ---------------------------------------------------------------------------
// Instances, controls and masks
struct granny_model_instance;
struct granny_control;
struct granny_controlled_animation_builder;

struct granny_track_mask {
    std::vector<float> BoneWeights;  // per bone of the model, 0 to 1
};
granny_track_mask* GrannyNewTrackMask(float defaultWeight, int32_t boneCount);
void GrannyFreeTrackMask(granny_track_mask* mask);
void GrannySetTrackMaskBoneWeight(granny_track_mask* mask, int32_t bone, float weight);

granny_model_instance* GrannyInstantiateModel(const granny_model* model);
// Frees the instance and the controls still bound to it.
void GrannyFreeModelInstance(granny_model_instance* instance);
const granny_model* GrannyGetSourceModel(const granny_model_instance* instance);
// Advances every control of the instance to the model clock.
void GrannySetModelClock(granny_model_instance* instance, float seconds);
// The rest pose with every active control's tracks blended over it by weight.
void GrannySampleModelAnimations(granny_model_instance* instance, int32_t firstBone, int32_t boneCount,
                                 granny_local_pose* localPose);

// True (and the group's index) when the animation has a track group whose name
// equals the model's (compared with the string comparison in use).
bool GrannyFindTrackGroupForModel(const granny_animation* animation, const char* modelName,
                                  int32_t* trackGroupIndex);
granny_controlled_animation_builder* GrannyBeginControlledAnimation(float startTime,
                                                                    const granny_animation* animation);
void GrannySetTrackGroupTarget(granny_controlled_animation_builder* builder, int32_t trackGroupIndex,
                               granny_model_instance* instance);
void GrannySetTrackGroupModelMask(granny_controlled_animation_builder* builder, int32_t trackGroupIndex,
                                  const granny_track_mask* mask);
// The tracks were made for fromModel's rest pose: each bone's position keys
// are moved by the difference between the two models' rest positions.
void GrannySetTrackGroupBasisTransform(granny_controlled_animation_builder* builder, int32_t trackGroupIndex,
                                       const granny_model* fromModel, const granny_model* toModel);
// The control, bound to its instance; null when no target was set.
granny_control* GrannyEndControlledAnimation(granny_controlled_animation_builder* builder);
void GrannyFreeControl(granny_control* control);

void GrannySetControlRawLocalClock(granny_control* control, float seconds);
float GrannyGetControlRawLocalClock(const granny_control* control);
// The local clock inside the current loop (0 .. duration).
float GrannyGetControlLocalClock(const granny_control* control);
void GrannySetControlActive(granny_control* control, bool active);
bool GrannyGetControlActive(const granny_control* control);
// 0 loops for ever.
void GrannySetControlLoopCount(granny_control* control, int32_t loopCount);
int32_t GrannyGetControlLoopCount(const granny_control* control);
// The loop the local clock is in, from 0.
int32_t GrannyGetControlLoopIndex(const granny_control* control);
void GrannySetControlSpeed(granny_control* control, float speed);
float GrannyGetControlSpeed(const granny_control* control);
void GrannySetControlWeight(granny_control* control, float weight);
float GrannyGetControlDuration(const granny_control* control);
// Seconds of model clock left until the control completes at its speed: 0
// once complete, infinity for a control that never completes (looping for
// ever, or at speed 0).
float GrannyGetControlDurationLeft(const granny_control* control);
bool GrannyControlIsComplete(const granny_control* control);

// ---------------------------------------------------------------------------
// Names: the comparison bone and track-group names use (exact until set).
using granny_string_comparison_callback = int (*)(const char* a, const char* b);
void GrannySetStringComparisonCallback(granny_string_comparison_callback callback);
bool GrannyNamesMatch(const char* a, const char* b);

// ---------------------------------------------------------------------------
// Clocks: real seconds since an arbitrary start, or, for tests, a clock that
// moves only when told to.
struct granny_system_clock {
    double Seconds = 0.0;
};
void GrannyGetSystemSeconds(granny_system_clock* clock);
float GrannyGetSecondsElapsed(const granny_system_clock* start, const granny_system_clock* end);
// Ends the frame's performance counters (there are none to keep here).
void GrannyResetCounters();

// The library's version check and log: the version always matches, and log
// messages go to the callback (none: dropped).
bool GrannyVersionsMatch_(int32_t major, int32_t minor, int32_t customization, int32_t build);
using granny_log_callback = void (*)(int32_t type, int32_t origin, const char* message, void* userData);
void GrannySetLogCallback(granny_log_callback callback, void* userData);

// A camera record; nothing draws through it.
struct granny_camera {
    float NearClipPlane = 0.1f;
    float FarClipPlane = 1000.0f;
    float FOVY = 0.7853982f;  // a quarter turn over two
    float Offset[3] = {0, 0, 0};
};
void GrannyInitializeDefaultCamera(granny_camera* camera);

namespace platform::granny {
void UseManualClock(bool manual);
void AdvanceManualClock(double seconds);

// Time spent in the library's work since the program started (never reset):
// sampling animations, building world poses and deforming vertices.
struct WorkCounters {
    double sampleSeconds = 0.0;
    double poseSeconds = 0.0;
    double deformSeconds = 0.0;
    int64_t deformedVertices = 0;
};
const WorkCounters& GetWorkCounters();
// Adds the seconds since it was made to one counter when it ends.
class ScopedWorkTimer
{
public:
    explicit ScopedWorkTimer(double& counter);
    ~ScopedWorkTimer();
    ScopedWorkTimer(const ScopedWorkTimer&) = delete;
    ScopedWorkTimer& operator=(const ScopedWorkTimer&) = delete;

private:
    double& m_Counter;
    int64_t m_Start;
};
WorkCounters& MutableWorkCounters();
}  // namespace platform::granny
