// Particle effects and their drawing.
//
// An effect is a table file "ParticleEffects\<name>.txt" of key and value
// rows (see cParticleEmitterData). A cParticleEmitter reads one into its
// data, emits particles around its position, moves, grows, turns and fades
// them, and may start a chained emitter. Every particle comes from the one
// fixed pool of 30000 records inside the particle system
// (g_ParticleEmitterList): a full pool makes spawning stop for that emission,
// reported by return value.
//
// Chains: an effect may start a chained emitter, which may start its own. A
// chain that would come back to an effect already in it (an effect that
// chains to itself, or A to B to A) or grow past kMaxParticleChainDepth
// emitters is refused once per emitter and logged to the debugger output; the
// emitter goes on without it.
//
// Drawing: every particle is one textured quad, camera-facing or flat in the
// ground plane, in a dynamic vertex buffer shared by all emitters and used as
// a ring (no-overwrite locks, a discard when full). The 16-bit indices
// address at most kMaxParticleQuadsPerDraw quads, so an emitter with more
// particles draws in several calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/cDynArray.h"
#include "core/cTabDelimitedFile.h"
#include "platform/d3d/D3DXMath.h"

class cMaterial;

constexpr int32_t kParticlePoolSize = 30000;
constexpr uint32_t kMaxParticleQuadsPerDraw = 16384;
constexpr size_t kMaxParticleComponentText = 255;
constexpr size_t kMaxParticleNameLength = 259;
// The most emitters one chain holds, its first emitter included.
constexpr int32_t kMaxParticleChainDepth = 8;

struct sParticleRange
{
    float min, max;
};

// The settings of one effect. Rows are "key<TAB>value"; keys are compared
// without case; a row whose key is not known is ignored. Values: a number (its
// leading decimal number, 0 without one), a pair, triple or quad "(a,b,c)"
// (text before "(" ignored; a missing separator repeats the rest of the text
// for every later component, so "5" gives (5, 5)), a flag ("True"; for
// "AddOrBlend" the text "add"), or a name (at most 259 characters, longer
// ones cut).
class cParticleEmitterData : public cTabDelimitedFile
{
public:
    cParticleEmitterData(float x, float y, float z);
    virtual ~cParticleEmitterData() = default;

    bool ReadCell(int32_t column, const char* cell) override;
    virtual void SetPreviousPosition(const D3DXVECTOR3& position) { m_vPreviousPosition = position; }
    virtual void SetPosition(const D3DXVECTOR3& position) { m_vPosition = position; }
    virtual void SetDuration(int32_t duration) { m_iDuration = duration; }

    D3DXVECTOR3 m_vGravity{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vSpawnDir1{-1.0f, -1.0f, -1.0f};
    D3DXVECTOR3 m_vSpawnDir2{1.0f, 1.0f, 1.0f};
    float m_StartColor1[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float m_StartColor2[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float m_EndColor1[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float m_EndColor2[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    sParticleRange m_EmitRate{1.0f, 10.0f};
    D3DXVECTOR3 m_vEmitRadius{1.0f, 1.0f, 1.0f};
    sParticleRange m_Lifetime{20.0f, 100.0f};
    sParticleRange m_WidthSize{20.0f, 100.0f};
    sParticleRange m_HeightSize{20.0f, 100.0f};
    int32_t m_iDuration = 1;
    std::string m_Texture;
    sParticleRange m_InitialRotation{0.0f, 0.0f};
    float m_fRotateIncrement = 0.0f;
    bool m_bAddOrBlend = true;
    bool m_bUseColorForAlpha = false;
    float m_fWidthSizeIncrement = 0.0f;
    float m_fHeightSizeIncrement = 0.0f;
    bool m_bAlwaysFaceCamera = true;
    float m_fInitialFacing = 0.0f;
    bool m_bEmitFromPrevPos = false;
    sParticleRange m_AlphaFadeTime{-1.0f, -1.0f};
    sParticleRange m_AlphaReverseFadeTime{-1.0f, -1.0f};
    std::u16string m_ChainedEmitterName;
    float m_fChainedEmitterStartTime = -1.0f;
    bool m_bLinkChainToParticles = false;
    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR3 m_vPreviousPosition;

private:
    int32_t m_iKey = -1;  // the key of the current row, -1 for none or an unknown one
};

class cParticle
{
public:
    virtual ~cParticle() = default;
    // Ages the particle; false when it has died (nothing else changes then).
    bool Step(float dt);

    float width = 1.0f, height = 1.0f;
    float widthGrowth = 0.0f, heightGrowth = 0.0f;
    float lifetime = 1.0f;
    float age = 0.0f;
    float fadeOutRate = 0.0f, fadeInRate = 0.0f;
    float rotation = 0.0f;
    float rotationSpeed = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
    cParticle* next = nullptr;
};

// The fixed pool of particles. New answers null when every record is in use;
// it never allocates.
class CRecyclingArray
{
public:
    CRecyclingArray();
    cParticle* New();
    // Records outside the pool and free records are ignored.
    void Delete(cParticle* pParticle);
    void Clear();
    int32_t UsedCount() const { return m_iUsedCount; }

private:
    int32_t m_iUsedCount = 0;
    std::unique_ptr<cParticle[]> m_pRecords;
    std::unique_ptr<bool[]> m_pInUse;
    int32_t m_iSearchStart = 0;
    cParticle m_Template;
};

class cParticleEmitter
{
public:
    // Loads the effect file (a missing file leaves the defaults) and the
    // material of its texture. pChainParent: the emitter whose chained
    // emitter this one becomes, or null.
    cParticleEmitter(const char* pPath, float x, float y, float z, cParticleEmitter* pChainParent = nullptr);
    virtual ~cParticleEmitter();
    cParticleEmitter(const cParticleEmitter&) = delete;
    cParticleEmitter& operator=(const cParticleEmitter&) = delete;

    // Moves the particles and emits; true (after a Reset) when finished.
    virtual bool Update(float dt, float density);
    virtual void Render(const D3DXMATRIX& view);
    virtual void Reset();
    virtual bool Emit(float dt, float density);
    virtual bool IsFinished();
    virtual bool UpdateParticles(float dt, float density);
    // False when the pool has no free record.
    virtual bool SpawnParticle(float dt);

    int32_t GetEmitRadius() const { return static_cast<int32_t>(m_pData->m_vEmitRadius.x); }
    void SetEmitRadiusZ(int32_t z) { m_pData->m_vEmitRadius.z = static_cast<float>(z); }
    int32_t ParticleCount() const;
    // The emitters above this one in its chain (0 for one that no emitter
    // started).
    int32_t ChainDepth() const;

    cMaterial* m_pMaterial = nullptr;
    float m_fEmitRemainder = 0.0f;
    cParticle* m_pParticles = nullptr;
    int32_t m_iEmitCount = 0;
    std::unique_ptr<cParticleEmitterData> m_pData;
    std::unique_ptr<cParticleEmitter> m_pChained;
    std::string m_EffectPath;                      // "ParticleEffects\<name>.txt"
    cParticleEmitter* m_pChainParent = nullptr;    // the emitter that owns this one as its chain
    bool m_bChainRefused = false;                  // the chained effect was refused and logged

private:
    // Null when the chained effect may start; else why it may not.
    const char* ChainRefusal(const std::string& chainedPath) const;
    void DrawQuads(const D3DXVECTOR3& right, const D3DXVECTOR3& up, const D3DXVECTOR3& forward,
                   cParticle*& from, uint32_t count);
};

// The particle system: the live emitters it updates itself, the emitters
// submitted for this frame's drawing, and the particle pool. The emitters
// belong to their owners; an emitter that is deleted leaves both lists.
class cParticleEmitterList
{
public:
    cParticleEmitterList();
    ~cParticleEmitterList();

    // "ParticleEffects\<name>.txt" at the position, updated once by 0.1 s;
    // null when the path does not fit in 260 characters. pChainParent: the
    // emitter that starts this one as its chained emitter (its own Emit
    // passes itself), known to the new emitter before its first update.
    cParticleEmitter* AddEmitter(const char16_t* pName, const D3DXVECTOR3& position, bool bAddToLive,
                                 cParticleEmitter* pChainParent = nullptr);
    // The path AddEmitter reads for an effect name; empty when it does not fit.
    static std::string EffectPath(const char16_t* pName);
    void SubmitEmitter(cParticleEmitter* pEmitter);
    void UpdateAll(float dt, float density);
    void RenderAll(const D3DXMATRIX& view);
    void Clear();
    // Takes the emitter out of both lists (its destructor calls it).
    void Forget(cParticleEmitter* pEmitter);

    cDynArray<cParticleEmitter*> m_LiveEmitters;
    cDynArray<cParticleEmitter*> m_DrawList;
    CRecyclingArray m_Pool;
    // The effects density of the last UpdateAll, used by the updates that
    // AddEmitter and SubmitEmitter run.
    float m_fDensity = 1.0f;
};

extern cParticleEmitterList g_ParticleEmitterList;

// The shared quad buffers: created at graphics start-up (4096 quads),
// released before a device reset and when all particles are cleared, and
// made again by the next draw.
void InitParticleQuadBuffers();
void ReleaseParticleQuadBuffers();
bool CreateParticleQuadBuffers();
// Vertex memory for n quads (24-byte vertices, 4 a quad), or null; n is at
// most kMaxParticleQuadsPerDraw.
uint8_t* LockParticleQuads(uint32_t n);
uint32_t ParticleQuadCapacity();
