// BaseScene: the base of the game's one scene. It owns the camera, the world,
// view and projection matrix stacks and their commit through the render-state
// cache, the projection set-up, the material commit with its one-entry cache,
// the scene's lights and light sets, the state of the camera controls, and the
// device-state set-up that runs at start-up and after every device reset.
//
// Light: one fixed-function Direct3D light of the scene, sent to the device at
// its position in the scene's light list.
#pragma once

#include <cstdint>

#include "core/cHashTable.h"
#include "core/cPtrList.h"
#include "platform/d3d/D3DTypes.h"
#include "platform/d3d/D3DXMath.h"
#include "render/cCamera.h"

class BaseGraphics;
class BaseMouseCursor;
class BaseScene;
class cByteReader;
class cByteWriter;

// ---------------------------------------------------------------------------
// Lights

enum
{
    LIGHT_KIND_POINT = 0,
    LIGHT_KIND_VECTOR = 1,
    LIGHT_KIND_SPOT = 2,
};

// The source of a light selects its fade factor.
enum
{
    LIGHT_SOURCE_GENERAL = 0,
    LIGHT_SOURCE_SPECIAL_EFFECT = 1,
    LIGHT_SOURCE_SCRIPT = 2,
    LIGHT_SOURCE_SCENE = 3,
    LIGHT_SOURCE_SUNLIGHT = 4,
    LIGHT_SOURCE_COUNT = 5,
};

// "point", "vector", "spot"; "" for another kind.
const char* LightKindName(int32_t kind);

// The program-wide fade factor of a light source (1.0 at start). Outside
// 0-4 there is no factor: the getter gives 1.0 and the setter refuses.
float GetLightFade(int32_t source);
bool SetLightFadeFactor(int32_t source, float factor);

// A D3DLIGHT8 as the 104-byte little-endian record of the light-set files.
constexpr size_t kLightRecordSize = 104;
bool ReadLightRecord(cByteReader& in, D3DLIGHT8& light);
void WriteLightRecord(cByteWriter& out, const D3DLIGHT8& light);

class Light
{
public:
    Light(int32_t source, int32_t id);

    // Sends the light record and its enable state at a device light index;
    // the first failure is returned and the light stays dirty.
    HRESULT commit(DWORD dwLightIndex);
    // After a device reset: commit at the light's position in the list.
    HRESULT restore(BaseScene* pScene, DWORD dwLightCount);
    HRESULT Disable(DWORD dwLightIndex);

    void SetPosition(const D3DXVECTOR3& position);
    void SetDirection(const D3DXVECTOR3& direction);

    // Loads a light-set record: the light becomes a dirty user light whose
    // base colour is the record's Diffuse colour. A record of another type
    // than point, spot or directional is copied, but kind and flags stay.
    void read(const D3DLIGHT8& record);
    // The record with the base colour in place of the Diffuse colour.
    void write(cByteWriter& out) const;

    // Diffuse r, g, b := base colour times the source's fade factor, Diffuse
    // alpha := base alpha.
    void ApplyFade();

    int32_t m_iKind = LIGHT_KIND_POINT;
    int32_t m_iSource;
    bool m_bUser = false;
    bool m_bDirty = true;
    bool isactive = true;
    int32_t m_iLightID;
    D3DLIGHT8 lightData;
    D3DCOLORVALUE m_BaseColor{1.0f, 1.0f, 1.0f, 0.0f};
};

// ---------------------------------------------------------------------------
// Material records

// A Direct3D material of the scene.
class cSceneMaterial
{
public:
    HRESULT commit();
    const D3DMATERIAL8* getMaterialData() const { return &materialData; }

    D3DMATERIAL8 materialData{};
};

// ---------------------------------------------------------------------------
// Containers

// A doubly linked list that owns its items, newest first, with an index from
// an integer key to the list node and a next-key counter starting at 1.
template <typename T>
class cKeyedList
{
public:
    using Node = cPtrListNode<T*>;

    explicit cKeyedList(int32_t buckets) { m_index.Init(buckets); }
    ~cKeyedList() { DeleteAll(); }
    cKeyedList(const cKeyedList&) = delete;
    cKeyedList& operator=(const cKeyedList&) = delete;

    int32_t NextKey() const { return m_iNextKey; }
    int32_t TakeKey() { return m_iNextKey++; }
    void ResetKeys() { m_iNextKey = 1; }

    // Inserts at the head of the list and into the index; false (nothing
    // changed) when a node cannot be allocated.
    bool AddHead(int32_t key, T* item)
    {
        Node* node = m_list.AddHead(item);
        if (!node)
            return false;
        if (!m_index.Insert(key, node)) {
            m_list.RemoveNode(node);
            return false;
        }
        return true;
    }

    Node* FindNode(int32_t key) const { return m_index.Find(key); }
    T* Find(int32_t key) const
    {
        const Node* node = m_index.Find(key);
        return node ? node->item : nullptr;
    }

    // Takes the node out of list and index; the item is returned, not freed.
    T* Detach(int32_t key)
    {
        Node* node = m_index.Remove(key);
        if (!node)
            return nullptr;
        T* item = node->item;
        m_list.RemoveNode(node);
        return item;
    }

    Node* Head() const { return m_list.Head(); }
    Node* Tail() const { return m_list.Tail(); }
    int Count() const { return m_list.Count(); }

    // Deletes every item and node; the key counter keeps its value.
    void DeleteAll()
    {
        for (Node* node = m_list.Head(); node; node = node->next)
            delete node->item;
        m_list.RemoveAll();
        m_index.RemoveAll();
    }

private:
    cPtrList<T*> m_list;
    cHashTable<Node*> m_index;
    int32_t m_iNextKey = 1;
};

// Used as one current matrix: LoadMatrix makes the first entry current.
class cMatrixStack
{
public:
    static constexpr int kMaxDepth = 32;

    struct Entry
    {
        D3DXMATRIX matrix;
    };

    cMatrixStack();

    void LoadMatrix(const D3DXMATRIX& matrix);
    Entry& get() { return *m_pCurrent; }
    const Entry& get() const { return *m_pCurrent; }
    int32_t Depth() const { return m_iDepth; }

private:
    Entry m_Entries[kMaxDepth];
    int32_t m_iDepth = 0;
    Entry* m_pCurrent;
};

// An entry of the scene's sprite table; it owns two buffers.
struct sSceneSprite
{
    uint8_t* m_pFirst = nullptr;
    uint8_t* m_pSecond = nullptr;
    ~sSceneSprite()
    {
        delete[] m_pFirst;
        delete[] m_pSecond;
    }
};

// ---------------------------------------------------------------------------

// The current scene: set when a scene is reset, used by the script light and
// camera functions.
BaseScene* GetCurrentBaseScene();

class BaseScene
{
public:
    // The first three sizes are the bucket counts of the sprite table, the
    // material list and the light list (rounded up to powers of two); the
    // other four are not used.
    BaseScene(int32_t spriteBuckets, int32_t materialBuckets, int32_t lightBuckets, int32_t unused1,
              int32_t unused2, int32_t unused3, int32_t unused4);
    virtual ~BaseScene();
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    // Slot order of the system.
    virtual bool initialize(bool bFirstTime, BaseGraphics* pGraphics);
    virtual bool release();
    virtual void DisableLights();
    virtual bool AdvanceTime();
    virtual void InvalidateView();
    virtual void SetupProjection();
    virtual bool UpdateCamera();
    virtual bool OnLeftButtonDown(int32_t x, int32_t y);
    virtual bool OnRightButtonDown(int32_t x, int32_t y);
    virtual bool OnMiddleButtonDown(int32_t x, int32_t y);
    virtual bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t heldMs);
    virtual bool OnRightButtonUp(int32_t x, int32_t y, uint32_t heldMs);
    virtual bool OnMiddleButtonUp(int32_t x, int32_t y, uint32_t heldMs);
    virtual bool OnLeftDoubleClick(int32_t x, int32_t y);
    virtual bool OnInputHook1(int32_t x, int32_t y);
    virtual bool OnInputHook2(int32_t x, int32_t y);
    virtual bool OnInputHook3(int32_t value);
    virtual bool OnInputHook4(int32_t value);
    virtual bool OnInputHook5(int32_t value);
    virtual bool OnMouseMove(int32_t x, int32_t y);

    void Reset();

    // Transforms
    bool CommitWorldTransform();
    bool CommitViewTransform();
    bool CommitProjectionTransform();
    void UpdateViewFromCamera();
    void ComputeClipPlanes(float& fNear, float& fFar) const;
    void ResetView();
    void ResetProjection();

    // Materials: a one-entry cache of the material sent last. A null
    // material only clears the cache.
    bool CommitMaterial(const cSceneMaterial* pMaterial);
    void SetLightingMode(DWORD flags);

    // Lights
    Light* CreateLight(int32_t source);
    Light* FindLight(int32_t id) const;
    void RemoveLight(int32_t id);
    Light* GetNextLight(const Light* pLight) const;
    Light* GetPreviousLight(const Light* pLight) const;
    void SetLightFade(int32_t source, float factor);
    void flushLights(bool bUserOnly);
    // The per-frame commit: every dirty light at its position in the list;
    // the first failure ends the walk.
    HRESULT CommitDirtyLights();
    bool SaveLightSet(int32_t n);
    bool LoadLightSet(int32_t n);

    // Saved games: the camera record.
    void SaveCamera(cByteWriter& out) const;
    bool LoadCamera(cByteReader& in);

    // True when the free-camera flag is set or no castle editor (editor mode
    // 3) is active; camera moves that leave the map are undone only when false.
    bool IsCameraUnrestricted() const;

    void SetCursorState(bool flag, int32_t x, int32_t y);
    BaseGraphics* GetGraphics() const { return m_pGraphics; }
    cCamera* GetCamera() const { return m_pCamera; }

    float m_fFocalLength = 0.0f;
    float m_fInvFocalLength = 0.0f;
    float m_fHalfWidth = 0.0f;
    float m_fHalfHeight = 0.0f;
    float m_fInvAspect = 1.0f;
    bool m_bReleased = false;
    float m_fSceneTime = 0.0f;
    float m_fTimeStep = 1.0f;
    float m_fLastTimeStep = 0.0f;
    float m_fTanHalfFov = 0.0f;
    float m_fViewportX = 0.0f;
    float m_fViewportY = 0.0f;
    float m_fViewportWidth = 0.0f;
    float m_fViewportHeight = 0.0f;
    cKeyedList<cSceneMaterial> m_Materials;
    cKeyedList<Light> m_Lights;
    cHashTable<sSceneSprite*> m_Sprites;
    BaseGraphics* m_pGraphics = nullptr;
    const cSceneMaterial* m_pCommittedMaterial;  // kNoMaterial: none
    int32_t m_iFrameCounter = 0;
    int32_t m_iLightCommitFrame = 0;
    int32_t m_iFramesSinceInitialize = 0;
    uint32_t m_dwInitializeTick = 0;
    cCamera* m_pCamera = nullptr;
    float m_fNearPlaneMin = 200.0f;
    float m_fFarPlaneMax = 10000.0f;
    float m_fCameraDistanceMax = 360.0f;
    float m_fCameraDistanceMin = 150.0f;
    float m_fViewAngleMin = 20.0f;
    float m_fViewAngleMax = 45.0f;
    uint32_t m_dwFileAmbient = 0;
    BaseMouseCursor* m_pCursor = nullptr;
    uint32_t m_dwTransformFlags = 0;
    bool m_bFreeCamera = false;
    cMatrixStack worldMatrixStack;
    cMatrixStack viewMatrixStack;
    cMatrixStack projMatrixStack;
    float m_fRotationRate = 0.043633234f;
    float m_fMoveSpeed = 30.0f;
    float m_fSpeedFactor = 30.0f;
    bool m_bViewDirty = true;
    bool m_bTurnLeft = false, m_bTurnRight = false, m_bTurnUp = false, m_bTurnDown = false;
    float m_fPitchInput = 0.0f;
    float m_fZoomInput = 0.0f;
    bool m_bScrollLeft = false, m_bScrollRight = false, m_bScrollUp = false, m_bScrollDown = false;
    bool m_bZoomIn = false, m_bZoomOut = false;
    bool m_bPerspective = true;
    bool m_bPerspectiveRequested = true;
    float m_fFieldOfView = 1.0471976f;
    float m_fFieldOfViewRate = 0.017453292f;
    bool m_bFovApply = false, m_bFovDecrease = false, m_bFovIncrease = false;
    bool m_bFaster = false, m_bSlower = false;
    int32_t m_iOverlayMode = 0;

    // The committed-material value that means "none".
    static const cSceneMaterial* const kNoMaterial;
};
