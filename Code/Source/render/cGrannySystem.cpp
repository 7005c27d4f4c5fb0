/*
 * Loads Granny models and animations, converts them to the game's axes, caches them by name, and
 * owns the shared drawing resources around them. A request goes to the cache first; on a miss the
 * file is read, converted, measured or mined for events, inserted in the cache and partly freed
 * again. Init must run before loading, because it gives the caches their buckets and creates the
 * database and the dummy model. Reference counts on models decide what PurgeUnusedModels may
 * delete, while Shutdown deletes whatever the caches still hold. The ring buffers, draw counters
 * and shader flag live in the state returned by ModelDrawState, which other drawing code shares.
 */
#include "render/cGrannySystem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/FileSystem.h"
#include "core/NameHash.h"
#include "core/Primes.h"
#include "core/TextUtil.h"
#include "render/DirectXInfo.h"
#include "render/cDeviceCaps.h"
#include "render/cFacingModelBatch.h"
#include "render/cMergedModelBatch.h"
#include "render/cStaticModelBatch.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cModelManager.h"
#include "render/cSharedAnimationManager.h"
#include "render/cTextureManager.h"

cGrannySystem* g_pGrannySystem = nullptr;
float g_fFrameSeconds = 0.0f;

namespace {

constexpr float kUnitsPerMeter = 3.281f;
const float kOrigin[3] = {0, 0, 0};
const float kDefaultRight[3] = {0, 0, 1};
const float kDefaultUp[3] = {0, 1, 0};
const float kDefaultBack[3] = {1, 0, 0};
constexpr int32_t kCacheBuckets = 99;          // 128 buckets
constexpr int32_t kDatabaseBuckets = 157;      // 256
constexpr int32_t kSharedBuckets = 109;        // 128
constexpr size_t kMaxNarrowName = 259;
constexpr size_t kMaxBoneName = 255;
const char16_t* const kDummyModelName = u"Graphics\\DummyModel.GR2";


// Walks both strings until the lowered characters differ or both end, so the sign gives an order
// and 0 means equal without case. Init also hands this to Granny as its string comparison, so the
// library's own name matching changes with it.
int ComparePropertyNames(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // The cast keeps bytes above 127 from reaching LowerNameChar as negative numbers where
        // char is signed.
        const int ca = LowerNameChar(static_cast<unsigned char>(*a));
        const int cb = LowerNameChar(static_cast<unsigned char>(*b));
        if (ca != cb || !ca)
            return ca - cb;
    }
}

// The text may go on after the prefix, so "TRUE" accepts "true" and "Truex" alike. A text shorter
// than the prefix fails at its terminator, and an empty prefix matches everything.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!*text || LowerNameChar(static_cast<unsigned char>(*text)) != LowerNameChar(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// The value of "Key = value": what follows the first "=", one space skipped.
const char* PropertyValue(const char* text)
{
    // "Material = stone" and "Material=stone" both give "stone". With two spaces after the sign
    // the second one stays in the value, and the value runs to the end of the string.
    const char* equals = std::strchr(text, '=');
    if (!equals)
        return nullptr;
    ++equals;
    if (*equals == ' ')
        ++equals;
    return equals;
}

// Reads the "UserDefinedProperties" members of a mesh's extended data.
void ReadUserProperties(const granny_mesh* mesh, cModel& model)
{
    // The extended data is a type description and a raw object side by side; without either there
    // is nothing to walk.
    const granny_data_type_definition* member = mesh->ExtendedData.Type;
    const uint8_t* data = static_cast<const uint8_t*>(mesh->ExtendedData.Object);
    if (!member || !data)
        return;
    // The data pointer moves by the size of the current member before the member pointer moves on.
    // Swapping the two steps would add the size of the wrong member and misread all that follows.
    // The continue statements below still pass through this step.
    for (; member->Type != GrannyEndMember; data += GrannyGetMemberTypeSize(member), ++member) {
        if (member->Type != GrannyStringMember || std::strcmp(member->Name, "UserDefinedProperties") != 0)
            continue;
        const char* text = nullptr;
        // The string pointer is copied out bytewise, since a packed object need not align its
        // members for a direct pointer read.
        std::memcpy(&text, data, sizeof text);
        if (!text)
            continue;
        // One string sets one property, chosen by how it starts. ReadModel calls this for each
        // mesh with the same model, so when several meshes set a property the last one wins.
        if (StartsWithNoCase(text, "Material")) {
            if (const char* value = PropertyValue(text))
                model.m_MaterialName = value;
        } else if (StartsWithNoCase(text, "AlwaysFaceCamera")) {
            if (const char* value = PropertyValue(text))
                model.m_bAlwaysFaceCamera = StartsWithNoCase(value, "TRUE");
        }
    }
}

// The 8-bit name of a wide file name (at most 259 characters) and its file part.
std::string GrannyNarrowName(const char16_t* fileName)
{
    std::string name = NarrowToBytes(fileName ? std::u16string_view(fileName) : std::u16string_view());
    if (name.size() > kMaxNarrowName)
        name.resize(kMaxNarrowName);
    return name;
}

// The result points into the given string, so it is valid only while that string lives unchanged.
// "Graphics\DummyModel.GR2" has its last separator at index 8, so the result starts at 9,
// "DummyModel.GR2"; a name without separators is returned whole.
const char* FilePart(const std::string& name)
{
    const size_t slash = name.find_last_of("\\/");
    return name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// The cache entry of a name: equal hash and equal name.
template <typename T>
T* FindByName(const cHashTable<T*>& table, int32_t hash, const char16_t* name)
{
    // A table that has not been given buckets yet has no chain to look at, so the lookup answers
    // null.
    if (!table.BucketCount())
        return nullptr;
    for (auto* node = table.BucketHead(uint32_t(hash) & table.Mask()); node; node = node->next)
        if (node->key == hash && NameEqualsNoCase(node->value->m_Name.c_str(), name))
            return node->value;
    return nullptr;
}

}  // namespace

void GrannyDebugPrintf(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The log is opened and closed for each message, so the text has left the C library's buffer
    // when the call returns. If the file cannot be opened the message is dropped.
    if (FILE* f = cFileSystem::Open(u"Logs\\debug_Granny.txt", "a")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// The change is made in place on the file's data, so it has to happen before vertices are measured
// or copied into buffers. A length of 2 metres becomes 6.562 units.
void ConvertFileToGameBasis(granny_file_info* info, const float* right, const float* up, const float* back)
{
    float affine[3], linear[9], inverseLinear[9];
    // The back axis decides whether the caller's axes count at all: with back null, a given right
    // and up are ignored and the three defaults apply. With back given, a null right or up is
    // replaced by its own default.
    const bool given = back != nullptr;
    if (GrannyComputeBasisConversion(info, kUnitsPerMeter, kOrigin, given && right ? right : kDefaultRight,
                                     given && up ? up : kDefaultUp, given ? back : kDefaultBack, affine, linear,
                                     inverseLinear))
        GrannyTransformFile(info, affine, linear, inverseLinear, 1e-5f, 1e-5f, 0);
}


// ---------------------------------------------------------------------------
// cBoneTable

cBoneTable::cBoneTable(const granny_skeleton& skeleton)
{
    const int32_t bones = int32_t(skeleton.Bones.size());
    // The bucket count is kept at 1 or more even for a skeleton without bones, because Find and
    // the loop below take the hash modulo this size.
    m_Buckets.assign(size_t(std::max(PrimeAtMost(std::max(bones, 1)), 1)), nullptr);
    for (int32_t b = 0; b < bones; ++b) {
        std::string name = skeleton.Bones[size_t(b)].Name.substr(0, kMaxBoneName);
        const int32_t hash = HashNarrowName(name.c_str());
        Entry*& head = m_Buckets[uint32_t(hash) % m_Buckets.size()];
        // New entries go to the front of their chain, so of two bones with equal names the later
        // one is found. With "Hand" as bones 3 and 9, Find answers 9.
        head = new Entry{std::move(name), hash, b, head};
    }
}

cBoneTable::~cBoneTable()
{
    for (Entry*& head : m_Buckets)
        FreeChain(head);
}

int32_t cBoneTable::Find(const char* name) const
{
    if (!name)
        return -1;
    // The key is cut like the stored names before hashing; otherwise a name longer than 255
    // characters would hash differently from its own entry.
    const std::string key = std::string(name).substr(0, kMaxBoneName);
    const int32_t hash = HashNarrowName(key.c_str());
    for (const Entry* e = m_Buckets[uint32_t(hash) % m_Buckets.size()]; e; e = e->next)
        if (e->hash == hash && ComparePropertyNames(e->name.c_str(), key.c_str()) == 0)
            return e->bone;
    return -1;
}

// ---------------------------------------------------------------------------
// cModel, cMesh

cModel::~cModel()
{
    if (m_pMaterial)
        m_pMaterial->Release();
    // The meshes must go before the file, because their bindings and deformers were made from its
    // data. Left to the member destructors, they would be destroyed only after this body had freed
    // the file.
    m_Meshes.clear();
    GrannyFreeFile(m_pGrannyFile);
    GrannyFreeLocalPose(m_pLocalPose);
}

int32_t cModel::FindBone(const char* name) const { return m_pBoneTable ? m_pBoneTable->Find(name) : -1; }

int32_t cModel::GetBoneCount() const
{
    return m_pGrannyModel && m_pGrannyModel->Skeleton ? int32_t(m_pGrannyModel->Skeleton->Bones.size()) : 0;
}

void cModel::SetGrannyModel(granny_model* pModel)
{
    m_pGrannyModel = pModel;
    // The old table is dropped first, so a model without a skeleton ends with no table and
    // FindBone answers -1 rather than indices of an earlier skeleton.
    m_pBoneTable.reset();
    if (pModel && pModel->Skeleton)
        m_pBoneTable = std::make_unique<cBoneTable>(*pModel->Skeleton);
}

cMesh::~cMesh()
{
    GrannyFreeMeshBinding(m_pBinding);
    GrannyFreeMeshDeformer(m_pDeformer);
    m_pVertexBuffer.reset();
    if (m_pIndexBuffer)
        m_pIndexBuffer->Release();
}

// Prepares one mesh for drawing by copying its indices, and where possible its vertices, into
// device buffers. SetGrannyModel must have run on pModel, since the skeleton is taken from there,
// and the file's mesh data must still be loaded.
void cMesh::Init(granny_mesh* pMesh, cModel* pModel, cMaterial* pMaterial)
{
    m_pGrannyMesh = pMesh;
    const granny_skeleton* skeleton = pModel->m_pGrannyModel ? pModel->m_pGrannyModel->Skeleton : nullptr;
    // The same skeleton is passed as source and target, so the mesh is bound to the pose of its
    // own model.
    m_pBinding = GrannyNewMeshBinding(pMesh, skeleton, skeleton);
    IDirect3DDevice8* device = DirectXDevice();
    const int32_t indexCount = GrannyGetMeshIndexCount(pMesh);
    // Indices are 16 bits wide, so 300 of them take 600 bytes. Without a device, or when creation
    // fails, the mesh is left without an index buffer and the rest of the setup goes on.
    if (indexCount > 0 && device &&
        SUCCEEDED(device->CreateIndexBuffer(UINT(indexCount) * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                            D3DPOOL_MANAGED, &m_pIndexBuffer))) {
        BYTE* data = nullptr;
        if (SUCCEEDED(m_pIndexBuffer->Lock(0, 0, &data, 0)) && data) {
            GrannyCopyMeshIndices(pMesh, 2, data);
            m_pIndexBuffer->Unlock();
        }
    }
    m_bRigid = GrannyMeshIsRigid(pMesh);
    m_bShaderSkinned = false;
    const int32_t vertexCount = GrannyGetMeshVertexCount(pMesh);
    // Creates the vertex buffer and copies the mesh into it in the wanted layout. It answers true
    // only when the data was written; after a failure the pointer is null again, so an unfilled
    // buffer is never kept.
    auto fill = [&](const granny_data_type_definition* type, bool noFVF, DWORD fvf, UINT stride) {
        m_pVertexBuffer = std::make_unique<cDXVertexBuffer>();
        BYTE* data = nullptr;
        if (FAILED(m_pVertexBuffer->initialize(UINT(vertexCount), noFVF, fvf, stride, true, false, true, nullptr)) ||
            FAILED(m_pVertexBuffer->lock(&data, 0)) || !data) {
            m_pVertexBuffer.reset();
            return false;
        }
        GrannyCopyMeshVertices(pMesh, type, data);
        m_pVertexBuffer->unlock();
        return true;
    };
    if (m_bRigid) {
        // The stride of 32 bytes is position 12, normal 12 and one texture coordinate pair 8,
        // which must agree with both the FVF and the Granny vertex type.
        if (vertexCount > 0)
            fill(GrannyPNT332VertexType, false, cModelDrawState::kModelFVF, cModelDrawState::kVertexBytes);
    } else {
        // The shader path needs shaders in use and a bone count within the device's limits, both
        // ends included. A failed fill leaves m_bShaderSkinned false, so the mesh falls back to
        // CPU skinning.
        const uint32_t bones = uint32_t(GrannyGetMeshBindingBoneCount(m_pBinding));
        if (vertexCount > 0 && ShadersInUse() && bones >= g_pDeviceCaps->m_uMinSkinBones &&
            bones <= g_pDeviceCaps->m_uMaxSkinBones)
            m_bShaderSkinned = fill(GrannyPWNT3132VertexType, true, 0, 36);
        // The deformer is made for each mesh that is not rigid, even one skinned by the shader. It
        // writes the same vertex layout that the rings are created with.
        m_pDeformer = GrannyNewMeshDeformer(GrannyGetMeshVertexType(pMesh), GrannyPNT332VertexType,
                                            GrannyDeformPositionNormal);
    }
    m_pMaterial = pMaterial;
}

// ---------------------------------------------------------------------------
// cGrannySystem

cGrannySystem::cGrannySystem()
    : m_iSubmitted(ModelDrawState().modelsQueued), m_iRendered(ModelDrawState().modelsDrawn)
{
    g_pGrannySystem = this;
    GrannyGetSystemSeconds(&m_StartClock);
    // The lists are resized, not just reserved, so each index below the capacity can be read from
    // the start and holds a null instance.
    for (auto& list : m_RenderLists)
        list.resize(kRenderListCapacity, RenderEntry{nullptr, false, kDrawAlone});
}

cGrannySystem::~cGrannySystem()
{
    Shutdown();
    // The global is cleared only if it still names this object; a system created later has taken
    // it over and keeps it.
    if (g_pGrannySystem == this)
        g_pGrannySystem = nullptr;
}

void cGrannySystem::CreateRings()
{
    cModelDrawState& state = ModelDrawState();
    // Each ring holds 16384 vertices of 32 bytes, 524288 bytes in all.
    for (cDXVertexBuffer& ring : state.rings)
        ring.initialize(cModelDrawState::kRingVertices, false, cModelDrawState::kModelFVF,
                        cModelDrawState::kVertexBytes, true, true, true, nullptr);
    state.ringIndex = state.ringPosition = 0;
}

bool cGrannySystem::Init(float pitchDegrees, float yawDegrees, const char* databasePath, int32_t detailLevel)
{
    GrannyVersionsMatch_(2, 4, 0, 1);
    m_iDetailLevel = detailLevel;
    GrannySetLogCallback(nullptr, nullptr);
    // Set before the first file is read, so that name lookups inside Granny ignore case from the
    // beginning.
    GrannySetStringComparisonCallback(ComparePropertyNames);

    granny_camera camera;
    GrannyInitializeDefaultCamera(&camera);
    m_Camera.nearClipPlane = 1.0f;
    m_Camera.farClipPlane = 1000.0f;
    m_Camera.fovY = camera.FOVY - 0.5233334f;
    m_Camera.distance = 100.0f;

    cModelDrawState& state = ModelDrawState();
    state.frameCounter = 0;
    state.modelClock = state.frameSeconds = 0.0f;
    // Null buffers and a base vertex of -1 match no real binding, so nothing remembered from
    // earlier drawing can pass for the current one.
    state.lastVertexBuffer = nullptr;
    state.lastIndexBuffer = nullptr;
    state.lastBaseVertex = -1;
    state.modelsQueued = state.modelsDrawn = 0;
    SetBillboardAngles(pitchDegrees, yawDegrees);
    GrannyGetSystemSeconds(&m_StartClock);
    // The pointer is taken once, so the material manager must exist before Init; with null here
    // ReadModel gives its models no material.
    m_pMaterialManager = g_pMaterialManager;

    m_ModelCache.Init(kCacheBuckets);
    m_AnimationCache.Init(kCacheBuckets);
    m_pModelDatabase = std::make_unique<cModelManager>();
    m_pModelDatabase->Init(kDatabaseBuckets, this);
    m_pSharedAnimations = std::make_unique<cSharedAnimationManager>();
    m_pSharedAnimations->Init(kSharedBuckets, this);
    m_pFacingBatch = std::make_unique<cFacingModelBatch>();
    m_pFacingBatch->CreateBuffers(cFacingModelBatch::kCapacityStep);
    m_pStaticBatch = std::make_unique<cStaticModelBatch>();
    m_pMergedBatch = std::make_unique<cMergedModelBatch>();

    CreateRings();
    // The database is filled before the dummy is loaded, because ReadModel looks up the entry once
    // and stores it in the model.
    if (databasePath)
        m_pModelDatabase->Load(databasePath);

    m_pDummyModel = LoadModel(kDummyModelName, nullptr, nullptr, nullptr, true);
    if (!m_pDummyModel) {
        // Without its file the dummy is a model without meshes, so that a
        // missing model never yields null.
        m_pDummyModel = new cModel;
        m_pDummyModel->m_Name = kDummyModelName;
        m_pDummyModel->m_iReferences = 1;
        // Being in the cache, the empty dummy is found by later requests for its name and is
        // deleted by Shutdown like any other model.
        m_ModelCache.Insert(HashWideName(kDummyModelName), m_pDummyModel);
        ++m_iModelCount;
    }
    // Set after the dummy was loaded. While this flag is still false, ReadModel chooses material
    // type 1 even if shaders are in use.
    state.shadersAvailable = ShadersInUse();
    return true;
}

cModel* cGrannySystem::FindCachedModel(const char16_t* fileName) const
{
    return FindByName(m_ModelCache, HashWideName(fileName), fileName);
}

cAnimation* cGrannySystem::FindCachedAnimation(const char16_t* fileName) const
{
    return FindByName(m_AnimationCache, HashWideName(fileName), fileName);
}

cModel* cGrannySystem::LoadModel(const char16_t* fileName, const float* right, const float* up, const float* back,
                                 bool countReference)
{
    if (!fileName)
        fileName = u"";
    // A cached model keeps the axes it was first read with; the axes of this call are not applied.
    // Three counted requests for one readable file add one reference in total, by the first call.
    if (cModel* cached = FindCachedModel(fileName))
        return cached;
    cModel* model = nullptr;
    // A missing or unreadable file gives the dummy; it is not remembered, so
    // each request tries the file again.
    if (cFileSystem::Exists(fileName))
        model = ReadModel(fileName, right, up, back);
    if (!model)
        model = m_pDummyModel;
    if (model && countReference)
        ++model->m_iReferences;
    return model;
}

// Builds a model in a fixed order: read, convert, measure, choose the material, create the meshes,
// cache, and free file sections. Null means the file could not be read, and then nothing is
// cached.
cModel* cGrannySystem::ReadModel(const char16_t* fileName, const float* right, const float* up, const float* back)
{
    const std::string name = GrannyNarrowName(fileName);
    // The whole path is searched, so a folder name counts, and the match depends on case.
    const bool specialEffect = name.find("Special Effects") != std::string::npos;
    // The database is asked by file name without its folder, so files of one name in different
    // folders share an entry.
    const cModelDatabaseEntry* entry = m_pModelDatabase ? m_pModelDatabase->Find(FilePart(name)) : nullptr;
    const int32_t hash = HashWideName(fileName);

    granny_file* file = GrannyReadEntireFile(name.c_str());
    granny_file_info* info = GrannyGetFileInfo(file);
    if (!info) {
        GrannyFreeFile(file);
        return nullptr;
    }
    auto* model = new cModel;
    model->m_Name = fileName;
    model->m_pGrannyFile = file;
    model->m_pDatabaseEntry = entry;
    if (info->ModelCount != 1)
        GrannyDebugPrintf("Warning: multiple models in file '%s'.\n", name.c_str());
    ConvertFileToGameBasis(info, right, up, back);

    if (info->ModelCount >= 1) {
        model->SetGrannyModel(info->Models[0]);
        granny_model* granny = model->m_pGrannyModel;
        model->m_iMeshCount = int32_t(granny->MeshBindings.size());
        float* bounds = model->m_Bounds;
        // The box starts at zero and only grows, so it contains the origin. Vertices with x from 2
        // to 5 give the range 0 to 5, and m_fMaxZ is never negative.
        bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0.0f;
        model->m_fMaxZ = 0.0f;
        for (granny_mesh* mesh : granny->MeshBindings) {
            ReadUserProperties(mesh, *model);
            const int32_t stride = GrannyGetTotalObjectSize(GrannyGetMeshVertexType(mesh));
            const uint8_t* vertices = static_cast<const uint8_t*>(GrannyGetMeshVertices(mesh));
            for (int32_t v = 0; v < GrannyGetMeshVertexCount(mesh); ++v) {
                float p[3];
                // Meshes may use different vertex layouts, so Granny extracts the position of each
                // vertex as three floats.
                GrannyConvertSingleObject(GrannyGetMeshVertexType(mesh), vertices + size_t(v) * size_t(stride),
                                          GrannyP3VertexType, p);
                // One vertex cannot lie beyond both ends, because the minimum stays at or below
                // zero and the maximum at or above it; hence the else.
                if (p[0] < bounds[0])
                    bounds[0] = p[0];
                else if (p[0] > bounds[2])
                    bounds[2] = p[0];
                if (p[1] < bounds[1])
                    bounds[1] = p[1];
                else if (p[1] > bounds[3])
                    bounds[3] = p[1];
                model->m_fMaxZ = std::max(model->m_fMaxZ, p[2]);
            }
        }
        // Whether the model faces the camera is known only after all meshes were read. Its box is
        // then made square: -1, 0, 3, 2 becomes -1, -1, 3, 3.
        if (model->m_bAlwaysFaceCamera) {
            const float lo = std::min(bounds[0], bounds[1]), hi = std::max(bounds[2], bounds[3]);
            bounds[0] = bounds[1] = lo;
            bounds[2] = bounds[3] = hi;
        }
        int32_t type;
        const bool prelit = entry && entry->brightness != 0.0f;
        // The first match wins. Without shaders the type is 1, whatever the model; a special
        // effect comes before brightness. An entry with brightness 0.8 gives 3 for a camera-facing
        // model and 4 otherwise, and brightness 0 counts as not prelit.
        if (!ShadersInUse() || !ModelDrawState().shadersAvailable)
            type = 1;
        else if (specialEffect)
            type = 6;
        else if (prelit)
            type = model->m_bAlwaysFaceCamera ? 3 : 4;
        else
            type = 7;
        g_iTextureClass = 0;
        cMaterial* material = nullptr;
        if (m_pMaterialManager) {
            // A texture named in the database takes precedence over the first texture in the file.
            if (entry && entry->texture) {
                const std::u16string texture = WidenBytes(*entry->texture);
                material = m_pMaterialManager->GetMaterial(texture.c_str(), nullptr, type, true);
            } else if (info->TextureCount > 0) {
                material = m_pMaterialManager->GetMaterialFromGrannyTexture(info->Textures[0], fileName, type, true);
            }
            // The dummy material is counted by hand, to balance the Release in the model's
            // destructor.
            if (!material && (material = m_pMaterialManager->GetDummy()))
                ++material->m_iReferences;
        }
        model->m_pMaterial = material;
        for (granny_mesh* mesh : granny->MeshBindings) {
            auto& m = model->m_Meshes.emplace_back(std::make_unique<cMesh>());
            m->Init(mesh, model, material);
        }
        model->m_pLocalPose = GrannyNewLocalPose(model->GetBoneCount());
    }
    // A file without models is cached too (a model without meshes), so that
    // it is read once and freed with the cache.
    m_ModelCache.Insert(hash, model);
    ++m_iModelCount;
    // The sections may go only now that the meshes have copied their vertices and indices and the
    // material is made. The file object itself stays until the model is deleted, as m_pGrannyModel
    // points into it.
    for (int32_t section : {1, 2, 4, 5})
        GrannyFreeFileSection(file, section);
    return model;
}

cAnimation* cGrannySystem::LoadAnimation(const char16_t* fileName, const float* right, const float* up,
                                         const float* back)
{
    if (!fileName)
        fileName = u"";
    if (cAnimation* cached = FindCachedAnimation(fileName))
        return cached;
    const int32_t hash = HashWideName(fileName);
    const std::string name = GrannyNarrowName(fileName);
    auto* animation = new cAnimation;
    animation->m_Name = fileName;
    animation->m_iKey = hash;
    granny_file* file = GrannyReadEntireFile(name.c_str());
    granny_file_info* info = GrannyGetFileInfo(file);
    if (info) {
        ConvertFileToGameBasis(info, right, up, back);
        // The file is handed over before the animation count is checked, so that deleting the
        // animation also frees the file.
        animation->m_pGrannyFile = file;
        if (info->AnimationCount < 1) {
            // A file without animations: nothing is kept, the answer is null.
            delete animation;  // frees the file with it
            return nullptr;
        } else {
            animation->m_pGrannyAnimation = info->Animations[0];
            // The text entries of all groups and tracks become one list in file order; they are
            // not sorted by time here.
            for (granny_track_group* group : animation->m_pGrannyAnimation->TrackGroups)
                for (const granny_text_track& track : group->TextTracks)
                    for (const granny_text_track_entry& e : track.Entries) {
                        // The event starts zeroed and at most size minus one characters are
                        // copied, so a longer text is cut but still terminated.
                        cAnimationEvent event{};
                        std::strncpy(event.text, e.Text.c_str(), sizeof event.text - 1);
                        event.time = e.TimeStamp;
                        event.lastFired = -1;
                        animation->m_Events.push_back(event);
                    }
            for (int32_t section : {1, 2, 4, 5})
                GrannyFreeFileSection(file, section);
        }
    }
    // An unreadable file is cached too (an animation without Granny
    // animation), so that it is not read again and lost on every request.
    m_AnimationCache.Insert(hash, animation);
    // Only entries with a Granny animation are counted, so the count can be lower than the number
    // of cached entries.
    if (animation->m_pGrannyAnimation)
        ++m_iAnimationCount;
    if (const cSharedAnimationEntry* shared = m_pSharedAnimations ? m_pSharedAnimations->Find(FilePart(name)) : nullptr) {
        std::strncpy(animation->m_SharedMeshName, shared->meshPath.c_str(), sizeof animation->m_SharedMeshName - 1);
        animation->m_bIsShared = true;
        animation->m_pSharedModel = shared->model;
    }
    return animation;
}

cModelInstance* cGrannySystem::CreateModelInstance(cModel* pModel)
{
    if (!pModel)
        return nullptr;
    auto* instance = new cModelInstance;
    instance->m_pGrannyInstance = GrannyInstantiateModel(pModel->m_pGrannyModel);
    instance->m_pWorldPose = GrannyNewWorldPose(pModel->GetBoneCount());
    instance->m_pModel = pModel;
    // Only models whose database entry has a brightness other than zero draw a factor; other
    // instances keep their default.
    if (pModel->m_pDatabaseEntry && pModel->m_pDatabaseEntry->brightness != 0.0f)
        instance->m_fBrightness = NextBrightnessFactor();
    // This reference keeps the model from being purged while the instance uses it.
    ++pModel->m_iReferences;
    return instance;
}

// Deletes cached models that nobody counts. A model loaded without countReference and without an
// instance has 0 references, so a bare pointer to it must not be held across this call.
void cGrannySystem::PurgeUnusedModels()
{
    for (uint32_t b = 0; b < m_ModelCache.BucketCount(); ++b) {
        auto* head = m_ModelCache.BucketHead(b);
        for (auto* node = head; node;) {
            // The next node is read first, because removing the value takes the current node out
            // of the chain.
            auto* next = node->next;
            cModel* model = node->value;
            // The dummy stays whatever its count, since LoadModel hands it out for files that
            // fail.
            if (model != m_pDummyModel && model->m_iReferences <= 0) {
                m_ModelCache.RemoveValue(model);
                --m_iModelCount;
                delete model;
            }
            node = next;
        }
    }
}

// Models go before the database, whose entries they point to. Pointers are nulled and caches
// emptied along the way, because the destructor calls this again after an explicit Shutdown.
void cGrannySystem::Shutdown()
{
    cHashTableIterator<cModel*> models(m_ModelCache);
    for (models.Reset(); !models.AtEnd(); models.Next())
        delete models.GetValue();
    m_ModelCache.RemoveAll();
    m_iModelCount = 0;
    // The dummy was a cache entry and has just been deleted with the others, so only the pointer
    // is left to clear.
    m_pDummyModel = nullptr;
    cHashTableIterator<cAnimation*> animations(m_AnimationCache);
    for (animations.Reset(); !animations.AtEnd(); animations.Next())
        delete animations.GetValue();
    m_AnimationCache.RemoveAll();
    m_iAnimationCount = 0;
    for (cDXVertexBuffer& ring : ModelDrawState().rings)
        ring.ReleaseBuffer();
    m_pFacingBatch.reset();
    m_pStaticBatch.reset();
    m_pMergedBatch.reset();
    m_pModelDatabase.reset();
    m_pSharedAnimations.reset();
    m_pMaterialManager = nullptr;
}

// The meshes' index buffers are left alone: they are in the managed pool, which Direct3D restores
// by itself after a device reset. The batches exist only between Init and Shutdown, hence the null
// checks.
HRESULT cGrannySystem::ReleaseDeviceBuffers()
{
    for (cDXVertexBuffer& ring : ModelDrawState().rings)
        ring.ReleaseBuffer();
    if (m_pFacingBatch)
        m_pFacingBatch->ReleaseBuffers();
    if (m_pMergedBatch)
        m_pMergedBatch->ReleaseBuffers();
    return D3D_OK;
}

HRESULT cGrannySystem::RestoreDeviceBuffers()
{
    for (cDXVertexBuffer& ring : ModelDrawState().rings) {
        const HRESULT hr = ring.Recreate();
        // The first ring that fails is released and its error returned; rings after it are not
        // tried.
        if (FAILED(hr)) {
            ring.ReleaseBuffer();
            return hr;
        }
    }
    return D3D_OK;
}
