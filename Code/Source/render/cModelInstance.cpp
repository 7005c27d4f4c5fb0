/*
 * Keeps the placement, animations and pose of one drawn model copy. The placement setters take
 * game-order values and write them into m_World, whose axes run y, z, x. Update works at most once
 * per frame count: it moves the Granny clock, retires a finished control, samples the animations
 * into the model's local pose and builds the world pose from that and m_World. An attached
 * instance first updates its parent and then takes the bone's matrix as its own. AddAnimation
 * makes the controls, which are kept in a table by animation key, with at most one of them
 * current.
 */
#include "render/cModelInstance.h"

#include <cmath>
#include <cstring>

#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"

namespace {

constexpr float kModelHalfPi = D3DX_PI / 2.0f;
constexpr int32_t kControlBuckets = 8;

constexpr float kBrightnessCycle[11] = {1.0f, 0.87f, 0.98f, 0.95f, 0.88f, 1.0f, 0.95f, 0.97f, 0.89f, 0.93f, 0.96f};
// Shared by all callers of NextBrightnessFactor, so the factor one caller gets depends on how many
// calls came before it.
int32_t s_BrightnessPosition = 0;

}  // namespace

float NextBrightnessFactor()
{
    // Reads before stepping: after a reset the first call gives 1.0, the second 0.87, and the
    // twelfth wraps round to 1.0 again.
    const float f = kBrightnessCycle[s_BrightnessPosition];
    s_BrightnessPosition = (s_BrightnessPosition + 1) % 11;
    return f;
}

void ResetBrightnessCycle() { s_BrightnessPosition = 0; }

// ---------------------------------------------------------------------------
// cControl, cAnimation

cControl::~cControl() { GrannyFreeControl(m_pGrannyControl); }

cAnimation::~cAnimation() { GrannyFreeFile(m_pGrannyFile); }

// ---------------------------------------------------------------------------
// cModelInstance

cModelInstance::~cModelInstance()
{
    // Controls first: they are bound to the Granny instance.
    if (m_pControls) {
        cHashTableIterator<cControl*> it(*m_pControls);
        for (it.Reset(); !it.AtEnd(); it.Next())
            delete it.GetValue();
        m_pControls.reset();
    }
    if (m_pOverrideMaterial)
        m_pOverrideMaterial->Release();
    GrannyFreeModelInstance(m_pGrannyInstance);
    GrannyFreeWorldPose(m_pWorldPose);
    // The instance counts as a user of the model but does not own it, so only the count goes down
    // here.
    if (m_pModel)
        --m_pModel->m_iReferences;
}

// Stores the position twice, in game order and in matrix order: (1, 2, 3) puts 2, 3, 1 into the
// translation row. m_World is patched directly, so moving an instance needs no ComposeWorld and
// keeps its rotation and shear.
void cModelInstance::SetPosition(float x, float y, float z)
{
    m_Position[0] = x, m_Position[1] = y, m_Position[2] = z;
    m_MatrixPosition[0] = y, m_MatrixPosition[1] = z, m_MatrixPosition[2] = x;
    m_World._41 = y, m_World._42 = z, m_World._43 = x;
}

// The returned pointer is to the instance's own array, so it follows later SetPosition calls and
// ends with the instance.
const float* cModelInstance::GetPosition(float* pOut) const
{
    if (pOut)
        std::memcpy(pOut, m_Position, sizeof m_Position);
    return m_Position;
}

void cModelInstance::CopyPosition(float* pOut) const { std::memcpy(pOut, m_Position, sizeof m_Position); }

void cModelInstance::SetScale(float x, float y, float z)
{
    m_fScaleX = x, m_fScaleY = y, m_fScaleZ = z;
    m_bScaled = !(x == 1.0f && y == 1.0f && z == 1.0f);
    m_World._11 = x, m_World._22 = y, m_World._33 = z;
}

void cModelInstance::SetUScale(float u)
{
    m_fUScale = u;
    // Tests both factors, because either setter may be the one that brings the pair back to 1 or
    // away from it.
    m_bUVScaled = !(m_fUScale == 1.0f && m_fVScale == 1.0f);
}

void cModelInstance::SetVScale(float v)
{
    m_fVScale = v;
    m_bUVScaled = !(m_fUScale == 1.0f && m_fVScale == 1.0f);
}

void cModelInstance::ComposeWorld(const D3DXMATRIX* pShear)
{
    D3DXMATRIX rx, ry, rz, s, t;
    D3DXMatrixRotationX(&rx, m_fPitch);
    D3DXMatrixRotationY(&ry, m_fYaw);
    D3DXMatrixRotationZ(&rz, m_fRoll);
    D3DXMatrixScaling(&s, m_fScaleX, m_fScaleY, m_fScaleZ);
    D3DXMatrixTranslation(&t, m_MatrixPosition[0], m_MatrixPosition[1], m_MatrixPosition[2]);
    // Vectors are rows, so the leftmost matrix acts first: pitch, yaw, roll, then scale along the
    // matrix axes, then translation, which the scale therefore leaves alone. A shear goes in front
    // and acts on the unrotated model.
    m_World = rx * ry * rz * s * t;
    if (pShear)
        m_World = *pShear * m_World;
}

void cModelInstance::SetFacing(float radians)
{
    // Facing 0 is stored as a yaw of minus half pi; GetFacing reverses this and gives 0 back. The
    // matrix is rebuilt without a shear, so one set by SetShearedWorld is lost here.
    m_fYaw = -radians - kModelHalfPi;
    ComposeWorld(nullptr);
}

float cModelInstance::GetFacing() const { return -(m_fYaw + kModelHalfPi); }

void cModelInstance::SetShearedWorld(float shear, int32_t variant)
{
    D3DXMATRIX h;
    D3DXMatrixIdentity(&h);
    // With row vectors _32 adds shear times z to y, and _12 adds shear times x to y. The shear is
    // not stored in a field; it lives only in m_World until the next rebuild.
    if (variant == 0)
        h._32 = shear;
    else
        h._12 = shear;
    ComposeWorld(&h);
}

const float* cModelInstance::GetModelBounds() const { return m_pModel ? m_pModel->m_Bounds : nullptr; }

// Gives a square in the model's own coordinates that covers its bounds at any turn about their
// centre. Bounds 0, 0, 6, 8 have the centre (3, 4) and a diagonal of 10, so the square is -2, -1,
// 8, 9. The instance's position is not added. Without a model the result is null and pOut stays
// untouched.
float* cModelInstance::GetBoundingSquare(float* pOut) const
{
    if (!m_pModel)
        return nullptr;
    const float* b = m_pModel->m_Bounds;
    const float cx = (b[0] + b[2]) * 0.5f, cy = (b[1] + b[3]) * 0.5f;
    const float dx = b[2] - b[0], dy = b[3] - b[1];
    float half = std::sqrt(dx * dx + dy * dy) * 0.5f;
    if (m_bScaled)
        half *= m_fScaleY;
    pOut[0] = cx - half, pOut[1] = cy - half, pOut[2] = cx + half, pOut[3] = cy + half;
    return pOut;
}

// Takes over one reference from the caller: none is added here, and the held one is released on
// replacement or in the destructor. Null goes back to the meshes' own materials.
void cModelInstance::SetMaterial(cMaterial* pMaterial)
{
    if (m_pOverrideMaterial && m_pOverrideMaterial != pMaterial)
        m_pOverrideMaterial->Release();
    m_pOverrideMaterial = pMaterial;
}

int32_t cModelInstance::AttachToBone(cModelInstance* pParent, int32_t bone)
{
    // The parent's bone count is returned whether or not the attachment was made, so a caller
    // learns of a refusal by comparing its index with the result. A refused call leaves an earlier
    // attachment in place.
    const int32_t count = pParent ? GrannyGetWorldPoseBoneCount(pParent->m_pWorldPose) : 0;
    if (pParent && bone >= 0 && bone < count) {
        m_pParent = pParent;
        m_iParentBone = bone;
    }
    return count;
}

cModelInstance* cModelInstance::Detach()
{
    // m_World is not rebuilt, so the instance stays where the bone last put it until something
    // sets its matrix.
    cModelInstance* parent = m_pParent;
    m_pParent = nullptr;
    m_iParentBone = -1;
    return parent;
}

bool cModelInstance::GetBonePosition(const char* boneName, float* pOut)
{
    if (!m_pModel)
        return false;
    const int32_t bone = m_pModel->FindBone(boneName);
    if (bone == -1)
        return false;
    return GetBonePositionByIndex(bone, pOut);
}

bool cModelInstance::GetBonePositionByIndex(int32_t bone, float* pOut)
{
    if (bone < 0 || bone >= GrannyGetWorldPoseBoneCount(m_pWorldPose))
        return false;
    // Brings the pose up to the current frame first; if the instance was posed in this frame
    // already, the position is the one of that pose.
    Update();
    // Each bone has 16 floats, so bone 2 starts at float 32. Its translation is in elements 12 to
    // 14 in matrix order y, z, x, which is why x is read from 14.
    const float* m = GrannyGetWorldPose4x4Array(m_pWorldPose) + size_t(bone) * 16;
    pOut[0] = m[14];  // m43
    pOut[1] = m[12];  // m41
    pOut[2] = m[13];  // m42
    return true;
}

// Poses at once with the present clock and m_World, without the frame test, billboard or parent
// steps of Update. The local pose belongs to the model and serves as working space; the lasting
// result is m_pWorldPose.
void cModelInstance::RefreshPose()
{
    if (!m_pModel || !m_pModel->m_pGrannyModel || !m_pModel->m_pLocalPose)
        return;
    const int32_t bones = m_pModel->GetBoneCount();
    GrannySampleModelAnimations(m_pGrannyInstance, 0, bones, m_pModel->m_pLocalPose);
    GrannyBuildWorldPose(m_pModel->m_pGrannyModel->Skeleton, 0, bones, m_pModel->m_pLocalPose, &m_World._11,
                         m_pWorldPose);
}

cControl* cModelInstance::AddAnimation(cAnimation* pAnimation, bool bActive, float speed, int32_t loopCount,
                                       float startTime, const granny_track_mask* pMask, cModelInstance* pBasisInstance)
{
    // Marks the frame as posed, so an Update later in this frame returns early and the new control
    // first shows in the next one.
    m_iLastUpdatedFrame = ModelDrawState().frameCounter;
    RefreshPose();
    if (!pAnimation || !m_pModel || !m_pModel->m_pGrannyModel)
        return nullptr;
    // An animation has at most one control per instance. The existing one is returned as it is,
    // with the speed, loop count and active state of this call ignored.
    if (cControl* existing = FindControl(pAnimation->m_iKey))
        return existing;
    int32_t group = -1;
    // The track group is looked up by the model's name; an animation without a group for this
    // model gets no control.
    if (!GrannyFindTrackGroupForModel(pAnimation->m_pGrannyAnimation, m_pModel->m_pGrannyModel->Name.c_str(),
                                      &group))
        return nullptr;
    granny_controlled_animation_builder* builder =
        GrannyBeginControlledAnimation(startTime, pAnimation->m_pGrannyAnimation);
    if (!builder)
        return nullptr;
    GrannySetTrackGroupTarget(builder, group, m_pGrannyInstance);
    if (pMask)
        GrannySetTrackGroupModelMask(builder, group, pMask);
    if (pBasisInstance && pBasisInstance->m_pModel && pBasisInstance->m_pModel != m_pModel)
        GrannySetTrackGroupBasisTransform(builder, group, pBasisInstance->m_pModel->m_pGrannyModel,
                                          m_pModel->m_pGrannyModel);
    granny_control* control = GrannyEndControlledAnimation(builder);
    if (!control)
        return nullptr;
    // The table is made with the first control, so instances that are never animated carry none.
    // It owns the cControl objects, which the destructor deletes.
    if (!m_pControls) {
        m_pControls = std::make_unique<cHashTable<cControl*>>();
        m_pControls->Init(kControlBuckets);
    }
    cControl* pControl = new cControl(control);
    m_pControls->Insert(pAnimation->m_iKey, pControl);
    GrannySetControlRawLocalClock(control, 0.0f);
    GrannySetControlActive(control, bActive);
    GrannySetControlLoopCount(control, loopCount);
    GrannySetControlSpeed(control, speed);
    if (bActive)
        SetCurrentControl(pControl);
    return pControl;
}

cControl* cModelInstance::FindControl(int32_t key) const { return m_pControls ? m_pControls->Find(key) : nullptr; }

void cModelInstance::StartAnimation(int32_t key, int32_t loopCount, float speed)
{
    cControl* control = FindControl(key);
    if (!control)
        return;
    // Comes before the settings below because it may stop this very control, which rewinds it,
    // makes it inactive and sets one loop. A loop count of -1 or a speed of 0 then leaves that
    // value as it stands after the switch.
    SetCurrentControl(control);
    GrannySetControlRawLocalClock(control->m_pGrannyControl, 0.0f);
    GrannySetControlActive(control->m_pGrannyControl, true);
    if (loopCount != -1)
        GrannySetControlLoopCount(control->m_pGrannyControl, loopCount);
    if (speed != 0.0f)
        GrannySetControlSpeed(control->m_pGrannyControl, speed);
}

void cModelInstance::SetCurrentControl(cControl* pControl)
{
    StopCurrentControl();
    m_pCurrentControl = pControl;
}

// The first stop rewinds the current control, makes it inactive with one
// loop and remembers it as stopped (it stays current); a stop of the control
// stopped last clears it as current and returns it.
cControl* cModelInstance::StopCurrentControl()
{
    if (!m_pCurrentControl)
        return nullptr;
    if (m_pCurrentControl == m_pStoppedControl) {
        cControl* control = m_pCurrentControl;
        m_pCurrentControl = nullptr;
        return control;
    }
    granny_control* control = m_pCurrentControl->m_pGrannyControl;
    GrannySetControlRawLocalClock(control, 0.0f);
    GrannySetControlActive(control, false);
    GrannySetControlLoopCount(control, 1);
    m_pStoppedControl = m_pCurrentControl;
    return nullptr;
}

void cModelInstance::Update()
{
    cModelDrawState& state = ModelDrawState();
    if (m_iLastUpdatedFrame == state.frameCounter)
        return;
    // Set before any work, so a ring of attached instances ends when the call comes back to one
    // already marked.
    m_iLastUpdatedFrame = state.frameCounter;
    // The clock must move before the completion test, which would otherwise judge the control by
    // the previous frame's time.
    UpdateClock();
    if (m_pCurrentControl && GrannyControlIsComplete(m_pCurrentControl->m_pGrannyControl))
        StopCurrentControl();
    if (!m_pModel || !m_pModel->m_pGrannyModel || !m_pModel->m_pLocalPose)
        return;
    const int32_t bones = m_pModel->GetBoneCount();
    GrannySampleModelAnimations(m_pGrannyInstance, 0, bones, m_pModel->m_pLocalPose);
    // Facing the camera goes before an attachment: the rotation comes from the frame's billboard
    // matrix, and only scale and position are the instance's own.
    if (m_pModel->m_bAlwaysFaceCamera) {
        D3DXMATRIX s, t;
        D3DXMatrixScaling(&s, m_fScaleX, m_fScaleY, m_fScaleZ);
        D3DXMatrixTranslation(&t, m_MatrixPosition[0], m_MatrixPosition[1], m_MatrixPosition[2]);
        m_World = state.billboardMatrix * s * t;
    } else if (m_pParent && m_iParentBone != -1) {
        // The parent is posed first, so the attachment follows its bone this frame.
        m_pParent->Update();
        std::memcpy(&m_World, GrannyGetWorldPose4x4(m_pParent->m_pWorldPose, m_iParentBone), sizeof(float) * 16);
        if (m_bScaled) {
            m_World._11 *= m_fScaleX;
            m_World._22 *= m_fScaleY;
            m_World._33 *= m_fScaleZ;
        }
    }
    // Built last, when m_World is final for the frame, because it is the matrix under which the
    // bones are placed.
    GrannyBuildWorldPose(m_pModel->m_pGrannyModel->Skeleton, 0, bones, m_pModel->m_pLocalPose, &m_World._11,
                         m_pWorldPose);
}

// Has a frame mark of its own, so the clock can be moved without posing and Update will not move
// it a second time.
void cModelInstance::UpdateClock()
{
    const cModelDrawState& state = ModelDrawState();
    if (m_iLastClockFrame == state.frameCounter)
        return;
    m_iLastClockFrame = state.frameCounter;
    GrannySetModelClock(m_pGrannyInstance, state.modelClock);
}

cMaterial* cModelInstance::GetMeshMaterial(const cMesh& mesh) const
{
    return m_pOverrideMaterial ? m_pOverrideMaterial : mesh.m_pMaterial;
}
