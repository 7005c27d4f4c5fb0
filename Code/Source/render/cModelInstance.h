// Model instances, animation controls and animations.
//
// A cModelInstance is one drawn copy of a cModel: its own world matrix,
// position (game order x, y, z with z the height; the matrix holds it as
// y, z, x), scale, facing, texture-coordinate scale, override material, a
// Granny instance with its world pose, the controls playing on it, and an
// optional attachment to a bone of another instance. A cAnimation is one
// loaded animation file with the time-stamped events of its text tracks; a
// cControl runs an animation on one instance.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "core/cHashTable.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/granny/GrannyModel.h"

class cMaterial;
class cMesh;
class cModel;

class cControl
{
public:
    explicit cControl(granny_control* pControl) : m_pGrannyControl(pControl) {}
    virtual ~cControl();
    cControl(const cControl&) = delete;
    cControl& operator=(const cControl&) = delete;

    granny_control* m_pGrannyControl;
};

struct cAnimationEvent
{
    char text[260];    // at most 259 characters
    float time;        // seconds into the animation
    int32_t lastFired; // kept by the users of the events; -1 at load
};

class cAnimation
{
public:
    cAnimation() = default;
    virtual ~cAnimation();
    cAnimation(const cAnimation&) = delete;
    cAnimation& operator=(const cAnimation&) = delete;

    std::list<cAnimationEvent> m_Events;
    granny_animation* m_pGrannyAnimation = nullptr;  // null when the file was unreadable
    int32_t m_iKey = 0;
    granny_file* m_pGrannyFile = nullptr;
    char m_SharedMeshName[260] = {};
    bool m_bIsShared = false;
    cModel* m_pSharedModel = nullptr;
    std::u16string m_Name;       // the name it is cached under
};

class cModelInstance
{
public:
    cModelInstance() { D3DXMatrixIdentity(&m_World); }
    virtual ~cModelInstance();
    cModelInstance(const cModelInstance&) = delete;
    cModelInstance& operator=(const cModelInstance&) = delete;

    void SetPosition(float x, float y, float z);
    const float* GetPosition(float* pOut = nullptr) const;
    void CopyPosition(float* pOut) const;
    void SetScale(float x, float y, float z);
    void SetUScale(float u);
    void SetVScale(float v);
    void SetFacing(float radians);
    float GetFacing() const;
    void SetShearedWorld(float shear, int32_t variant);
    const float* GetModelBounds() const;
    float* GetBoundingSquare(float* pOut) const;
    void SetMaterial(cMaterial* pMaterial);
    int32_t AttachToBone(cModelInstance* pParent, int32_t bone);
    cModelInstance* Detach();
    bool IsAttached() const { return m_pParent != nullptr && m_iParentBone != -1; }
    bool GetBonePosition(const char* boneName, float* pOut);
    bool GetBonePositionByIndex(int32_t bone, float* pOut);
    cControl* AddAnimation(cAnimation* pAnimation, bool bActive, float speed, int32_t loopCount, float startTime,
                           const granny_track_mask* pMask, cModelInstance* pBasisInstance);
    void StartAnimation(int32_t key, int32_t loopCount, float speed);
    cControl* FindControl(int32_t key) const;
    void SetCurrentControl(cControl* pControl);
    // Returns the control it cleared as current (see the rules in the .cpp).
    cControl* StopCurrentControl();
    void Update();
    // Brings the Granny instance's clock to the frame's model clock, once a
    // frame (Update does it too).
    void UpdateClock();
    // Poses and draws the instance unless it was drawn this frame already.
    void Render();
    // Poses and draws it, drawn before or not (its render list decided).
    void DrawMeshes();

    D3DXMATRIX m_World;
    cModelInstance* m_pParent = nullptr;
    int32_t m_iParentBone = -1;
    float m_fScaleX = 1.0f, m_fScaleY = 1.0f, m_fScaleZ = 1.0f;
    float m_fPitch = 0.0f, m_fYaw = 0.0f, m_fRoll = 0.0f;
    float m_MatrixPosition[3] = {0, 0, 0};
    float m_Position[3] = {0, 0, 0};
    float m_fUScale = 1.0f, m_fVScale = 1.0f;
    bool m_bUVScaled = false;
    bool m_bScaled = false;
    cModel* m_pModel = nullptr;
    cMaterial* m_pOverrideMaterial = nullptr;
    // The material a mesh of the instance draws with: the override, else the mesh's own.
    cMaterial* GetMeshMaterial(const cMesh& mesh) const;
    float m_fBrightness = 1.0f;
    granny_model_instance* m_pGrannyInstance = nullptr;
    granny_world_pose* m_pWorldPose = nullptr;
    std::unique_ptr<cHashTable<cControl*>> m_pControls;
    cControl* m_pCurrentControl = nullptr;
    cControl* m_pStoppedControl = nullptr;
    // Frames at which the instance was drawn, posed and clocked; -1 before
    // the first, so that an instance is drawn and posed in frame 0 too.
    int32_t m_iLastRenderedFrame = -1;
    int32_t m_iLastUpdatedFrame = -1;
    int32_t m_iLastClockFrame = -1;

private:
    void RefreshPose();
    void ComposeWorld(const D3DXMATRIX* pShear);
};

// The next brightness factor of the shared cycle of eleven.
float NextBrightnessFactor();
void ResetBrightnessCycle();
