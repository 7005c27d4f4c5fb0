// The Granny system: the one object that reads ".gr2" models and animations,
// converts them into the game's basis, caches them, creates model instances
// and draws them through ten render lists once per frame.
//
// A cModel is one loaded file: its first model, its meshes prepared for
// drawing, its material, its bone-name table and its bounds (render axes:
// x and z span the ground, y is the height). A cMesh is one mesh of a model,
// drawn rigid, skinned by the vertex shader, or skinned on the CPU into the
// two ring buffers.
//
// Caches are keyed by the name hash and compare the names too, so two names
// with one hash are two assets. A missing or unreadable model file yields the
// dummy model "Graphics\DummyModel.GR2"; an unreadable name is remembered and
// not read again; a file without models is cached as a model without meshes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cHashTable.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/granny/GrannyModel.h"
#include "render/cDXVertexBuffer.h"

class cMaterial;
class cMaterialManager;
class cModel;
class cModelInstance;
class cAnimation;
class cModelManager;
class cSharedAnimationManager;
class cFacingModelBatch;
class cMergedModelBatch;
class cStaticModelBatch;
struct cModelDatabaseEntry;

// Appends one formatted 8-bit line (at most 4095 characters) to
// "Logs\debug_Granny.txt".
void GrannyDebugPrintf(const char* format, ...);

// The game's basis: 3.281 units a metre, right (0, 0, 1), up (0, 1, 0),
// back (1, 0, 0), unless a caller gives its own axes. Converts every file read.
void ConvertFileToGameBasis(granny_file_info* info, const float* right, const float* up, const float* back);


// ---------------------------------------------------------------------------
// Drawing state shared by the Granny system, instances and the facing batch.
struct cModelDrawState
{
    static constexpr int32_t kRingVertices = 16384;
    static constexpr UINT kVertexBytes = 32;
    static constexpr DWORD kModelFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

    int32_t frameCounter = 0;
    float modelClock = 0.0f;
    float frameSeconds = 0.0f;
    float billboardPitch = 0.0f;
    float billboardYaw = 0.0f;
    D3DXMATRIX billboardMatrix;
    cDXVertexBuffer rings[2];
    int32_t ringIndex = 0;
    int32_t ringPosition = 0;
    IDirect3DVertexBuffer8* lastVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* lastIndexBuffer = nullptr;
    int32_t lastBaseVertex = -1;
    int32_t modelsQueued = 0;
    int32_t modelsDrawn = 0;
    bool shadersAvailable = false;
};
cModelDrawState& ModelDrawState();
// Billboard pitch and yaw from degrees, and the billboard matrix
// RotationY(-pitch) * RotationZ(yaw).
void SetBillboardAngles(float pitchDegrees, float yawDegrees);
// Sets both model counters back to 0 (the debug overlay does it each time it shows them).
void ResetModelCounters();
// count vertices in a ring buffer: the buffer and the first vertex. A
// CPU-skinned mesh must have fewer than 16384 vertices.
cDXVertexBuffer* AllocateRingVertices(int32_t count, int32_t* firstVertex);
// The render-state preset of a render list (0 to 9): cull mode (every list
// culls clockwise triangles), z bias, lighting, depth, blending and alpha test.
void ApplyModelListStates(int32_t list);
constexpr DWORD kModelListCullMode = D3DCULL_CW;
// count model vertices (kModelFVF, 32 bytes each) from source to dest (the
// same place or apart) moved by the matrix: positions by it, normals by its
// inverse transpose (unnormalised), as the device moves them with the matrix
// as the world transform. With pick, vertex k of dest is source vertex pick[k].
void TransformModelVertices(const D3DXMATRIX& matrix, const void* source, void* dest, int32_t count,
                            const uint16_t* pick = nullptr);

// ---------------------------------------------------------------------------
class cMesh
{
public:
    cMesh() = default;
    virtual ~cMesh();
    cMesh(const cMesh&) = delete;
    cMesh& operator=(const cMesh&) = delete;

    void Init(granny_mesh* pMesh, cModel* pModel, cMaterial* pMaterial);

    std::unique_ptr<cDXVertexBuffer> m_pVertexBuffer;  // null for a mesh skinned on the CPU
    IDirect3DIndexBuffer8* m_pIndexBuffer = nullptr;
    bool m_bRigid = false;
    bool m_bShaderSkinned = false;
    cMaterial* m_pMaterial = nullptr;  // the model's (not counted here)
    granny_mesh* m_pGrannyMesh = nullptr;
    granny_mesh_binding* m_pBinding = nullptr;
    granny_mesh_deformer* m_pDeformer = nullptr;
};

// The bone-name table of a model: a prime number of buckets for the bone count.
class cBoneTable
{
public:
    struct Entry
    {
        std::string name;  // at most 255 characters
        int32_t hash;
        int32_t bone;
        Entry* next;
    };

    explicit cBoneTable(const granny_skeleton& skeleton);
    ~cBoneTable();
    cBoneTable(const cBoneTable&) = delete;
    cBoneTable& operator=(const cBoneTable&) = delete;

    int32_t Find(const char* name) const;
    int32_t BucketCount() const { return int32_t(m_Buckets.size()); }
    // The first entry of bucket b (then along next), null for an empty or
    // unknown bucket: the table's order, bucket by bucket.
    const Entry* BucketHead(int32_t b) const
    {
        return b >= 0 && b < BucketCount() ? m_Buckets[size_t(b)] : nullptr;
    }

private:
    std::vector<Entry*> m_Buckets;
};

class cModel
{
public:
    cModel() = default;
    virtual ~cModel();
    cModel(const cModel&) = delete;
    cModel& operator=(const cModel&) = delete;

    // Bone index of the name (without case), -1 without it or without a skeleton.
    int32_t FindBone(const char* name) const;
    int32_t GetBoneCount() const;
    // Sets the Granny model and builds the bone-name table.
    void SetGrannyModel(granny_model* pModel);

    std::vector<std::unique_ptr<cMesh>> m_Meshes;
    granny_model* m_pGrannyModel = nullptr;
    int32_t m_iReferences = 0;
    int32_t m_iMeshCount = 0;
    std::unique_ptr<cBoneTable> m_pBoneTable;
    cMaterial* m_pMaterial = nullptr;
    std::string m_MaterialName;
    granny_file* m_pGrannyFile = nullptr;
    granny_local_pose* m_pLocalPose = nullptr;
    bool m_bAlwaysFaceCamera = false;
    float m_Bounds[4] = {0, 0, 0, 0};  // minX, minY, maxX, maxY
    float m_fMaxZ = 0.0f;
    const cModelDatabaseEntry* m_pDatabaseEntry = nullptr;
    std::u16string m_Name;  // the name it is cached under
};

class cAnimation;

class cGrannySystem
{
public:
    static constexpr int32_t kRenderLists = 10;
    static constexpr int32_t kRenderListCapacity = 4096;

    cGrannySystem();
    virtual ~cGrannySystem();
    cGrannySystem(const cGrannySystem&) = delete;
    cGrannySystem& operator=(const cGrannySystem&) = delete;

    bool Init(float pitchDegrees, float yawDegrees, const char* databasePath, int32_t detailLevel);
    // The cached model of the file (no reference added), else the file read
    // (a reference added when countReference), else the dummy model.
    cModel* LoadModel(const char16_t* fileName, const float* right = nullptr, const float* up = nullptr,
                      const float* back = nullptr, bool countReference = false);
    cAnimation* LoadAnimation(const char16_t* fileName, const float* right = nullptr, const float* up = nullptr,
                              const float* back = nullptr);
    cModelInstance* CreateModelInstance(cModel* pModel);
    void QueueForRender(cModelInstance* pInstance, int32_t list);
    // As QueueForRender, for an instance that stands still from frame to
    // frame (a map object): one that can be merged (cStaticModelBatch) and is
    // queued into list 0 is drawn by the still-model batch, any other is
    // queued as QueueForRender queues it.
    void QueueStaticForRender(cModelInstance* pInstance, int32_t list);
    // As QueueForRender, for an instance that may be drawn merged with others
    // (a figure and its parts): instances queued so that stand next to each
    // other in a list's order and draw with one material are drawn by the
    // merged batch (cMergedModelBatch) in one draw call, in their place in
    // the list; one that cannot be merged is drawn as QueueForRender's are.
    void QueueMergedForRender(cModelInstance* pInstance, int32_t list);
    void RenderFrame(float pitchDegrees, float yawDegrees, const D3DXMATRIX& viewMatrix);
    void PurgeUnusedModels();
    void Shutdown();
    HRESULT ReleaseDeviceBuffers();
    HRESULT RestoreDeviceBuffers();
    // Clears the per-frame statistics the frame starts with.
    void ClearFrameStatistics() { m_iVertexShaderCalls = 0; }

    cModel* GetDummyModel() const { return m_pDummyModel; }
    cModelManager* GetModelDatabase() const { return m_pModelDatabase.get(); }
    cSharedAnimationManager* GetSharedAnimations() const { return m_pSharedAnimations.get(); }
    cFacingModelBatch* GetFacingBatch() const { return m_pFacingBatch.get(); }
    cStaticModelBatch* GetStaticBatch() const { return m_pStaticBatch.get(); }
    cMergedModelBatch* GetMergedBatch() const { return m_pMergedBatch.get(); }
    int32_t GetDetailLevel() const { return m_iDetailLevel; }
    int32_t GetModelCount() const { return m_iModelCount; }
    int32_t GetAnimationCount() const { return m_iAnimationCount; }
    int32_t GetRenderCount(int32_t list) const { return m_RenderCounts[list]; }
    cModelInstance* GetRenderEntry(int32_t list, int32_t index) const
    {
        return m_RenderLists[list][size_t(index)].instance;
    }
    // The cached model or animation of a name, or null; nothing is read.
    cModel* FindCachedModel(const char16_t* fileName) const;
    cAnimation* FindCachedAnimation(const char16_t* fileName) const;

    struct Camera
    {
        float nearClipPlane = 0.0f;
        float farClipPlane = 0.0f;
        float fovY = 0.0f;
        float distance = 0.0f;
    };
    const Camera& GetCamera() const { return m_Camera; }

    // The model counters the scene's debug overlay shows and clears: the
    // module-level modelsQueued and modelsDrawn.
    int32_t& m_iSubmitted;
    int32_t& m_iRendered;
    int32_t m_iVertexShaderCalls = 0;
    int32_t m_iFramesRendered = 0;  // frames this object drew

private:
    // A queued instance and what the frame does with it.
    struct RenderEntry
    {
        cModelInstance* instance;
        bool merged;  // queued to be merged
        int32_t run;  // a run of the merged batch, else kDrawAlone or kDrawnBefore
    };
    static constexpr int32_t kDrawAlone = -1;
    static constexpr int32_t kDrawnBefore = -2;

    void Queue(cModelInstance* pInstance, int32_t list, bool merged);
    void SortList(int32_t list);
    // Decides, in drawing order, which entries are drawn (each instance in
    // the first list that holds it) and how, and writes the merged runs.
    void PlanFrame();
    cModel* ReadModel(const char16_t* fileName, const float* right, const float* up, const float* back);
    void CreateRings();

    granny_system_clock m_StartClock;
    granny_system_clock m_FrameClock;
    Camera m_Camera;
    cModel* m_pDummyModel = nullptr;
    cMaterialManager* m_pMaterialManager = nullptr;
    std::unique_ptr<cModelManager> m_pModelDatabase;
    std::unique_ptr<cSharedAnimationManager> m_pSharedAnimations;
    std::unique_ptr<cFacingModelBatch> m_pFacingBatch;
    std::unique_ptr<cStaticModelBatch> m_pStaticBatch;
    std::unique_ptr<cMergedModelBatch> m_pMergedBatch;
    cHashTable<cModel*> m_ModelCache;
    int32_t m_iModelCount = 0;
    cHashTable<cAnimation*> m_AnimationCache;
    int32_t m_iAnimationCount = 0;
    std::vector<RenderEntry> m_RenderLists[kRenderLists];
    int32_t m_RenderCounts[kRenderLists] = {};
    int32_t m_iDetailLevel = 2;
};

// The game's Granny system; null until the game shell creates it.
extern cGrannySystem* g_pGrannySystem;
// The length of the last frame in seconds (frameSeconds), for animation and camera timing.
extern float g_fFrameSeconds;

