/*
 * Runs particle effects from text files: reads their settings, spawns and ages particles and draws
 * them as textured quads. An emitter links its particles into a list, taking the records from one
 * fixed pool in g_ParticleEmitterList, which also holds the live emitters and the ones submitted
 * for a single frame. Update ages the particles first and then emits new ones; RenderAll sets the
 * common states and lets each emitter write its quads into a shared dynamic vertex buffer. An
 * emitter may own a chained emitter, which it moves, emits and draws along with itself. Pool and
 * batch are shared, so records must be returned and locked space drawn in order.
 */
#include "render/cParticleEmitter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "platform/win/WinApi.h"
#include "render/DirectXInfo.h"
#include "render/cDXShader.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTextureManager.h"

cParticleEmitterList g_ParticleEmitterList;

namespace
{
constexpr DWORD kParticleFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Three position floats, a 4-byte colour and two texture floats: 12 + 4 + 8. A quad of four
// vertices takes 96 bytes.
constexpr UINT kVertexBytes = 24;
constexpr UINT kQuadBytes = 4 * kVertexBytes;
constexpr uint32_t kStartCapacity = 4096;
constexpr uint32_t kCapacityStep = 1024;
constexpr float kEmitterDegToRad = 0.017453293f;
constexpr float kEmitterHalfPi = 1.5707964f;

// ---------------------------------------------------------------------------
// Effect file values

enum Key
{
    kKeyGravity,
    kKeySpawnDir1,
    kKeySpawnDir2,
    kKeyStartColor1,
    kKeyStartColor2,
    kKeyEndColor1,
    kKeyEndColor2,
    kKeyEmitRate,
    kKeyEmitRadius,
    kKeyLifetime,
    kKeyWidthSize,
    kKeyHeightSize,
    kKeyDuration,
    kKeyTexture,
    kKeyInitialRotation,
    kKeyRotateIncrement,
    kKeyAddOrBlend,
    kKeyUseColorForAlpha,
    kKeyWidthSizeIncrement,
    kKeyHeightSizeIncrement,
    kKeyAlwaysFaceCamera,
    kKeyInitialFacing,
    kKeyEmitFromPrevPos,
    kKeyAlphaFadeTime,
    kKeyAlphaReverseFadeTime,
    kKeyChainedEmitterName,
    kKeyChainedEmitterStartTime,
    kKeyLinkChainToParticles,
};

struct KeyName
{
    const char* name;
    Key key;
};

// Searched without regard to case. "Size" and "SizeIncrement" are other spellings of the width
// keys and leave the height alone.
constexpr KeyName kKeys[] = {
    {"Gravity", kKeyGravity},
    {"SpawnDir1", kKeySpawnDir1},
    {"SpawnDir2", kKeySpawnDir2},
    {"StartColor1", kKeyStartColor1},
    {"StartColor2", kKeyStartColor2},
    {"EndColor1", kKeyEndColor1},
    {"EndColor2", kKeyEndColor2},
    {"EmitRate", kKeyEmitRate},
    {"EmitRadius", kKeyEmitRadius},
    {"Lifetime", kKeyLifetime},
    {"Size", kKeyWidthSize},
    {"WidthSize", kKeyWidthSize},
    {"HeightSize", kKeyHeightSize},
    {"Duration", kKeyDuration},
    {"Texture", kKeyTexture},
    {"InitialRotation", kKeyInitialRotation},
    {"RotateIncrement", kKeyRotateIncrement},
    {"AddOrBlend", kKeyAddOrBlend},
    {"UseColorForAlpha", kKeyUseColorForAlpha},
    {"SizeIncrement", kKeyWidthSizeIncrement},
    {"WidthSizeIncrement", kKeyWidthSizeIncrement},
    {"HeightSizeIncrement", kKeyHeightSizeIncrement},
    {"AlwaysFaceCamera", kKeyAlwaysFaceCamera},
    {"InitialFacing", kKeyInitialFacing},
    {"EmitFromPrevPos", kKeyEmitFromPrevPos},
    {"AlphaFadeTime", kKeyAlphaFadeTime},
    {"AlphaReverseFadeTime", kKeyAlphaReverseFadeTime},
    {"ChainedEmitterName", kKeyChainedEmitterName},
    {"ChainedEmitterStartTime", kKeyChainedEmitterStartTime},
    {"LinkChainToParticles", kKeyLinkChainToParticles},
};

// The leading decimal number of a text; 0 without one.
float Number(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

// count components "(a,b,...)": each is the text up to the next "," (the
// last up to ")"); a missing separator reads the rest of the text and stays
// in place. Each component text is cut to 255 characters.
void Components(const char* text, float* out, int count)
{
    // Without an opening bracket the components are read from the start of the text.
    const char* p = std::strchr(text, '(');
    p = p ? p + 1 : text;
    for (int i = 0; i < count; ++i)
    {
        // As a missing separator does not move p, the single number in "(5)" read as a pair serves
        // for both: the first component finds no comma and reads "5)", the second reads "5",
        // giving {5, 5}.
        const char* sep = std::strchr(p, i == count - 1 ? ')' : ',');
        const size_t length = sep ? size_t(sep - p) : std::strlen(p);
        char component[kMaxParticleComponentText + 1];
        const size_t kept = length < kMaxParticleComponentText ? length : kMaxParticleComponentText;
        std::memcpy(component, p, kept);
        component[kept] = 0;
        out[i] = Number(component);
        if (sep)
            p = sep + 1;
    }
}

void Pair(const char* text, sParticleRange& out)
{
    float v[2];
    Components(text, v, 2);
    out = {v[0], v[1]};
}

void Triple(const char* text, D3DXVECTOR3& out)
{
    float v[3];
    Components(text, v, 3);
    out = {v[0], v[1], v[2]};
}

// The whole cell must match apart from case, so "1" or "yes" counts as false where "True" is
// expected.
bool Flag(const char* text, const char* word) { return strcasecmp(text, word) == 0; }

// Cuts the text at the limit; strnlen does not look beyond it.
std::string Bounded(const char* text) { return std::string(text, strnlen(text, kMaxParticleNameLength)); }

float Random(float lo, float hi) { return static_cast<float>(g_randomGenerator.FloatRange(lo, hi)); }

// Alpha changes by rate per second while the particle's age lies in the part
// [s, e] of its life.
void Fade(cParticle& p, float dt, const sParticleRange& window, float rate)
{
    const float s = window.min, e = window.max;
    // An empty, reversed or negative window means no fading.
    if (s == e || !(s < e) || s < 0.0f || e < 0.0f)
        return;
    // The age as a part of the lifetime. Step has just removed particles at or past their end, so
    // it stays below 1.
    const float life = p.age / p.lifetime;
    if (life < s || life > e)
        return;
    p.alpha += rate * dt;
    // The alpha ends up in one byte of the vertex colour, so it is held within 0 to 255.
    if (p.alpha < 0.0f)
        p.alpha = 0.0f;
    if (p.alpha > 255.0f)
        p.alpha = 255.0f;
}

// Spreads the amount evenly over the window's length in seconds. With a window of 0.5 to 1, a
// lifetime of 2 and an amount of 200, the window lasts one second and the rate is 200 per second.
// An empty or reversed window gives 0, which also avoids a division by zero.
float FadeRate(const sParticleRange& window, float amount, float lifetime)
{
    const float s = window.min, e = window.max;
    return s != e && s < e ? amount / ((e - s) * lifetime) : 0.0f;
}


// ---------------------------------------------------------------------------
// The quad batch

struct cParticleQuadBatch
{
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    // Counted in quads, like writePosition; byte, vertex and index offsets are derived from these
    // two.
    uint32_t capacity = 0;
    uint32_t writePosition = 0;
    bool locked = false;
} s_EmitterBatch;

// False once the particle system is gone (emitters deleted at exit).
bool s_bListAlive = false;
}  // namespace

// ---------------------------------------------------------------------------
// cParticleEmitterData

cParticleEmitterData::cParticleEmitterData(float x, float y, float z)
    : m_vPosition(x, y, z), m_vPreviousPosition(x, y, z)
{
}

// Column 0 names a setting and later columns give its value, so m_iKey carries the choice from one
// call to the next. With several value cells in a row the last one stands.
bool cParticleEmitterData::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        // Reset first, so the values after an unknown name fall into the default case and do not
        // change the previous setting.
        m_iKey = -1;
        for (const KeyName& k : kKeys)
            if (strcasecmp(cell, k.name) == 0)
                m_iKey = k.key;
        return true;
    }
    switch (m_iKey)
    {
    case kKeyGravity: Triple(cell, m_vGravity); break;
    case kKeySpawnDir1: Triple(cell, m_vSpawnDir1); break;
    case kKeySpawnDir2: Triple(cell, m_vSpawnDir2); break;
    case kKeyStartColor1: Components(cell, m_StartColor1, 4); break;
    case kKeyStartColor2: Components(cell, m_StartColor2, 4); break;
    case kKeyEndColor1: Components(cell, m_EndColor1, 4); break;
    case kKeyEndColor2: Components(cell, m_EndColor2, 4); break;
    case kKeyEmitRate: Pair(cell, m_EmitRate); break;
    case kKeyEmitRadius: Triple(cell, m_vEmitRadius); break;
    case kKeyLifetime: Pair(cell, m_Lifetime); break;
    case kKeyWidthSize: Pair(cell, m_WidthSize); break;
    case kKeyHeightSize: Pair(cell, m_HeightSize); break;
    case kKeyDuration: m_iDuration = static_cast<int32_t>(std::strtol(cell, nullptr, 10)); break;
    case kKeyTexture: m_Texture = Bounded(cell); break;
    case kKeyInitialRotation: Pair(cell, m_InitialRotation); break;
    case kKeyRotateIncrement: m_fRotateIncrement = Number(cell); break;
    // Any word other than "add" selects blending.
    case kKeyAddOrBlend: m_bAddOrBlend = Flag(cell, "add"); break;
    case kKeyUseColorForAlpha: m_bUseColorForAlpha = Flag(cell, "True"); break;
    case kKeyWidthSizeIncrement: m_fWidthSizeIncrement = Number(cell); break;
    case kKeyHeightSizeIncrement: m_fHeightSizeIncrement = Number(cell); break;
    case kKeyAlwaysFaceCamera: m_bAlwaysFaceCamera = Flag(cell, "True"); break;
    case kKeyInitialFacing: m_fInitialFacing = Number(cell); break;
    case kKeyEmitFromPrevPos: m_bEmitFromPrevPos = Flag(cell, "True"); break;
    case kKeyAlphaFadeTime: Pair(cell, m_AlphaFadeTime); break;
    case kKeyAlphaReverseFadeTime: Pair(cell, m_AlphaReverseFadeTime); break;
    case kKeyChainedEmitterName: m_ChainedEmitterName = Cp1252ToU16(Bounded(cell)); break;
    case kKeyChainedEmitterStartTime: m_fChainedEmitterStartTime = Number(cell); break;
    case kKeyLinkChainToParticles: m_bLinkChainToParticles = Flag(cell, "True"); break;
    default: break;  // no key, or one that is not known
    }
    return true;
}

// ---------------------------------------------------------------------------
// cParticle and the pool

bool cParticle::Step(float dt)
{
    // Ages first: a particle that reaches its lifetime is reported dead without being moved again.
    age += dt;
    if (age >= lifetime)
        return false;
    position += dt * velocity;
    // Growth is in proportion to the present size, so it compounds: width 10 with growth 0.5 and a
    // step of 0.1 becomes 10.5, and the next step adds to that.
    width += dt * widthGrowth * width;
    height += dt * heightGrowth * height;
    rotation += dt * rotationSpeed;
    return true;
}

CRecyclingArray::CRecyclingArray()
    : m_pRecords(new cParticle[kParticlePoolSize]), m_pInUse(new bool[kParticlePoolSize]())
{
}

// Hands out a free record reset to the template, or null when the pool is full. The search starts
// at the slot given last and wraps at the end, so it usually passes over few used slots.
cParticle* CRecyclingArray::New()
{
    if (m_iUsedCount >= kParticlePoolSize)
        return nullptr;
    int32_t slot = m_iSearchStart;
    for (int32_t steps = 0; steps < kParticlePoolSize && m_pInUse[slot]; ++steps)
        slot = slot + 1 == kParticlePoolSize ? 0 : slot + 1;
    if (m_pInUse[slot])
        return nullptr;
    m_pRecords[slot] = m_Template;
    m_pInUse[slot] = true;
    ++m_iUsedCount;
    m_iSearchStart = slot;
    return &m_pRecords[slot];
}

// Ignores null, pointers outside the pool and slots already free, so the used count cannot drop
// twice for one record. The record's contents stay, but the next New may overwrite them.
void CRecyclingArray::Delete(cParticle* pParticle)
{
    if (m_iUsedCount <= 0 || pParticle < &m_pRecords[0] || pParticle >= &m_pRecords[0] + kParticlePoolSize)
        return;
    const ptrdiff_t slot = pParticle - &m_pRecords[0];
    if (!m_pInUse[slot])
        return;
    m_pInUse[slot] = false;
    --m_iUsedCount;
}

void CRecyclingArray::Clear()
{
    // Only the marks are cleared. Lists still pointing into the pool would then share records with
    // new particles, so emitters have to drop theirs first.
    std::memset(m_pInUse.get(), 0, kParticlePoolSize);
    m_iUsedCount = 0;
    m_iSearchStart = 0;
}

// ---------------------------------------------------------------------------
// cParticleEmitter

cParticleEmitter::cParticleEmitter(const char* pPath, float x, float y, float z, cParticleEmitter* pChainParent)
    : m_pData(std::make_unique<cParticleEmitterData>(x, y, z)), m_EffectPath(pPath ? pPath : ""),
      m_pChainParent(pChainParent)
{
    // Must come before the material is fetched, because the texture name is one of the settings it
    // reads.
    m_pData->Load(pPath);
    if (g_pMaterialManager)
    {
        const std::u16string texture = Cp1252ToU16(m_pData->m_Texture);
        // The texture class is a global that holds only for this request, hence the return to 0
        // right after it.
        g_iTextureClass = 2;
        m_pMaterial = g_pMaterialManager->GetMaterial(texture.c_str(), nullptr, cMaterial::kTypeParticle, false);
        g_iTextureClass = 0;
    }
}

cParticleEmitter::~cParticleEmitter()
{
    // An emitter deleted at exit may outlive the global list. Its pool is then gone, so particles
    // are neither returned nor the lists searched.
    if (s_bListAlive)
    {
        Reset();
        g_ParticleEmitterList.Forget(this);
    }
    // The reference GetMaterial gave the emitter.
    if (m_pMaterial)
        m_pMaterial->Release();
}

int32_t cParticleEmitter::ParticleCount() const
{
    int32_t n = 0;
    for (const cParticle* p = m_pParticles; p; p = p->next)
        ++n;
    return n;
}

int32_t cParticleEmitter::ChainDepth() const
{
    int32_t depth = 0;
    for (const cParticleEmitter* e = m_pChainParent; e; e = e->m_pChainParent)
        ++depth;
    return depth;
}

// Tells why a chained effect may not start, or returns null when it may. A new emitter is updated
// as soon as it is made and can start its own chain at once, so without these tests an effect
// naming itself would recurse without end.
const char* cParticleEmitter::ChainRefusal(const std::string& chainedPath) const
{
    if (chainedPath.empty())
        return "its path is too long";
    // Effect files are found without regard to case, so names are compared so.
    for (const cParticleEmitter* e = this; e; e = e->m_pChainParent)
        if (strcasecmp(e->m_EffectPath.c_str(), chainedPath.c_str()) == 0)
            return "the chain comes back to an effect already in it";
    // With ChainDepth() emitters above it, this one makes depth + 1 and the new one depth + 2. A
    // first emitter has depth 0, so its chain would be 2 long.
    if (ChainDepth() + 2 > kMaxParticleChainDepth)
        return "the chain would grow too long";
    return nullptr;
}

bool cParticleEmitter::Update(float dt, float density)
{
    // Ageing goes before emission, so particles spawned in this step are not aged by the same dt.
    UpdateParticles(dt, density);
    Emit(dt, density);
    if (!IsFinished())
        return false;
    Reset();
    return true;
}

bool cParticleEmitter::IsFinished()
{
    return m_iEmitCount > m_pData->m_iDuration && !m_pParticles && (!m_pChained || m_pChained->IsFinished());
}

void cParticleEmitter::Reset()
{
    // The chained emitter goes first and returns its own particles in its destructor.
    // m_bChainRefused is not cleared, so a refused chain stays refused when the emitter runs
    // again.
    m_pChained.reset();
    for (cParticle* p = m_pParticles; p;)
    {
        // Read before the record is given back, since a freed record is no longer this emitter's.
        cParticle* next = p->next;
        g_ParticleEmitterList.m_Pool.Delete(p);
        p = next;
    }
    m_pParticles = nullptr;
    m_iEmitCount = 0;
    m_fEmitRemainder = 0.0f;
}

bool cParticleEmitter::Emit(float dt, float density)
{
    cParticleEmitterData& d = *m_pData;
    // The duration counts calls of Emit, not seconds: with 3, three calls emit and the fourth
    // returns false. At 0 or below the count is not advanced and this limit does not apply.
    if (d.m_iDuration > 0)
    {
        if (m_iEmitCount >= d.m_iDuration)
            return false;
        ++m_iEmitCount;
    }
    // The start time is compared with the call count for exact equality: 5 starts the chain in the
    // fifth counted call, while 2.5 matches no call. An existing or refused chain is not tried
    // again.
    if (static_cast<float>(m_iEmitCount) == d.m_fChainedEmitterStartTime && !m_pChained && !m_bChainRefused)
    {
        const std::string chainedPath = cParticleEmitterList::EffectPath(d.m_ChainedEmitterName.c_str());
        if (const char* why = ChainRefusal(chainedPath))
        {
            // Remembered so that the refusal is reported once and not at each later call.
            m_bChainRefused = true;
            const std::string line = "cParticleEmitter::Emit: chained effect \"" +
                                     U16ToCp1252(d.m_ChainedEmitterName) + "\" of \"" + m_EffectPath +
                                     "\" refused: " + why + "\n";
            OutputDebugStringA(line.c_str());
        }
        else
            m_pChained.reset(
                g_ParticleEmitterList.AddEmitter(d.m_ChainedEmitterName.c_str(), d.m_vPosition, false, this));
    }
    const float rate = Random(d.m_EmitRate.min, d.m_EmitRate.max);
    // An effect may ask for any rate: more particles than the pool holds can
    // never be spawned in one step, and a rate that is no number spawns none.
    float x = rate * dt * density;
    // Written as a negated test so that a value that is not a number also becomes 0. The upper
    // limit keeps the conversion to an integer in range.
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > float(kParticlePoolSize))
        x = float(kParticlePoolSize);
    int32_t n = static_cast<int32_t>(x);
    // Keeps the fraction for later calls. With a rate of 12, a dt of 0.125 and density 1, x is
    // 1.5: the first call spawns 1 and keeps 0.5, the second spawns 1 and keeps 1.0, which is not
    // above 1, and the third reaches 1.5, spawns 2 and keeps 0.5.
    m_fEmitRemainder += x - static_cast<float>(n);
    if (m_fEmitRemainder > 1.0f)
    {
        const int32_t carried = static_cast<int32_t>(m_fEmitRemainder);
        n += carried;
        m_fEmitRemainder -= static_cast<float>(carried);
    }
    // Ends at the first failure, since the pool is full; the particles not spawned are not carried
    // over.
    for (int32_t i = 0; i < n; ++i)
        if (!SpawnParticle(dt))
            break;
    if (m_pChained)
    {
        // The old position must be saved before the new one is set, because a chained effect that
        // emits from its previous position spreads its particles between the two.
        m_pChained->m_pData->SetPreviousPosition(m_pChained->m_pData->m_vPosition);
        m_pChained->m_pData->SetPosition(d.m_vPosition);
        m_pChained->Emit(dt, density);
    }
    return true;
}

bool cParticleEmitter::SpawnParticle(float)
{
    // The record arrives as a copy of the pool's template, so fields not set below keep the
    // template's values.
    cParticle* p = g_ParticleEmitterList.m_Pool.New();
    if (!p)
        return false;
    const cParticleEmitterData& d = *m_pData;
    p->lifetime = Random(d.m_Lifetime.min, d.m_Lifetime.max);
    p->width = Random(d.m_WidthSize.min, d.m_WidthSize.max);
    p->height = Random(d.m_HeightSize.min, d.m_HeightSize.max);
    p->widthGrowth = d.m_fWidthSizeIncrement;
    p->heightGrowth = d.m_fHeightSizeIncrement;
    p->rotation = Random(d.m_InitialRotation.min, d.m_InitialRotation.max);
    p->rotationSpeed = d.m_fRotateIncrement;
    // Each component is drawn on its own, so the directions fill the box between the two vectors
    // and not just the line joining them.
    p->velocity.x = Random(d.m_vSpawnDir1.x, d.m_vSpawnDir2.x);
    p->velocity.y = Random(d.m_vSpawnDir1.y, d.m_vSpawnDir2.y);
    p->velocity.z = Random(d.m_vSpawnDir1.z, d.m_vSpawnDir2.z);
    if (d.m_bEmitFromPrevPos)
    {
        // A random point on the line travelled since the previous position, which closes the gaps
        // behind a fast emitter.
        const float t = Random(0.0f, 1.0f);
        p->position = d.m_vPreviousPosition + t * (d.m_vPosition - d.m_vPreviousPosition);
    }
    else
    {
        const D3DXVECTOR3& r = d.m_vEmitRadius;
        p->position.x = d.m_vPosition.x + Random(-r.x, r.x);
        p->position.y = d.m_vPosition.y + Random(-r.y, r.y);
        p->position.z = d.m_vPosition.z + Random(-r.z, r.z);
    }
    p->red = Random(d.m_StartColor1[0], d.m_StartColor2[0]);
    p->green = Random(d.m_StartColor1[1], d.m_StartColor2[1]);
    p->blue = Random(d.m_StartColor1[2], d.m_StartColor2[2]);
    p->alpha = Random(d.m_StartColor1[3], d.m_StartColor2[3]);
    const float endAlpha = Random(d.m_EndColor1[3], d.m_EndColor2[3]);
    // The distance between start and end alpha in whole units, without its sign: 255 to 55.5 gives
    // 199. The direction comes from the window used: AlphaFadeTime lowers the alpha,
    // AlphaReverseFadeTime raises it.
    const float amount = std::fabs(std::trunc(endAlpha - p->alpha));
    p->fadeOutRate = FadeRate(d.m_AlphaFadeTime, amount, p->lifetime);
    p->fadeInRate = FadeRate(d.m_AlphaReverseFadeTime, amount, p->lifetime);
    p->next = m_pParticles;
    m_pParticles = p;
    return true;
}

bool cParticleEmitter::UpdateParticles(float dt, float density)
{
    const cParticleEmitterData& d = *m_pData;
    // Points at the link that leads to the current particle, so the first particle and later ones
    // are unlinked in the same way. After a removal it stays put and already leads to the next
    // particle.
    cParticle** link = &m_pParticles;
    while (cParticle* p = *link)
    {
        if (!p->Step(dt))
        {
            *link = p->next;
            g_ParticleEmitterList.m_Pool.Delete(p);
            continue;
        }
        // Added after Step, so this step's movement used the old velocity and gravity shows from
        // the next one.
        p->velocity += dt * d.m_vGravity;
        Fade(*p, dt, d.m_AlphaFadeTime, -p->fadeOutRate);
        Fade(*p, dt, d.m_AlphaReverseFadeTime, p->fadeInRate);
        if (d.m_bLinkChainToParticles && m_pChained)
        {
            m_pChained->m_pData->SetPosition(p->position);
            m_pChained->UpdateParticles(dt, density);
        }
        link = &p->next;
    }
    // A linked chain is advanced inside the loop above and must not be stepped a second time here.
    if (d.m_bLinkChainToParticles)
        return true;
    return m_pChained ? m_pChained->UpdateParticles(dt, density) : false;
}

// ---------------------------------------------------------------------------
// Drawing

void InitParticleQuadBuffers()
{
    // Set before the call, which takes the size to create from this field.
    s_EmitterBatch.capacity = kStartCapacity;
    CreateParticleQuadBuffers();
}

// Buffers in the default pool have to be released before a Direct3D device can be reset. The
// capacity goes to 0 as well, so a later lock finds too little room and creates the buffers again.
void ReleaseParticleQuadBuffers()
{
    ReleaseAndClear(s_EmitterBatch.vertexBuffer);
    ReleaseAndClear(s_EmitterBatch.indexBuffer);
    s_EmitterBatch.capacity = 0;
    s_EmitterBatch.writePosition = 0;
}

uint32_t ParticleQuadCapacity() { return s_EmitterBatch.capacity; }

bool CreateParticleQuadBuffers()
{
    // Saved because the release below sets it to 0.
    const uint32_t capacity = s_EmitterBatch.capacity;
    ReleaseParticleQuadBuffers();
    s_EmitterBatch.capacity = capacity;
    IDirect3DDevice8* device = DirectXDevice();
    if (!device || capacity == 0)
        return false;
    // 96 bytes of vertices and six 16-bit indices a quad: 4096 quads take 393216 and 49152 bytes.
    // If either buffer fails, both are released, so the batch is never left with one of them.
    if (FAILED(device->CreateVertexBuffer(capacity * kQuadBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kParticleFvf,
                                          D3DPOOL_DEFAULT, &s_EmitterBatch.vertexBuffer)) ||
        FAILED(device->CreateIndexBuffer(capacity * 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                         &s_EmitterBatch.indexBuffer)))
    {
        ReleaseParticleQuadBuffers();
        return false;
    }
    BYTE* bytes = nullptr;
    if (FAILED(s_EmitterBatch.indexBuffer->Lock(0, capacity * 12, &bytes, 0)))
    {
        ReleaseParticleQuadBuffers();
        return false;
    }
    uint16_t* index = reinterpret_cast<uint16_t*>(bytes);
    for (uint32_t q = 0; q < capacity; ++q)
    {
        // The first vertex of quad q. The last index is 4q + 3, which fits 16 bits up to quad
        // 16383.
        const uint16_t b = static_cast<uint16_t>(4 * q);
        // Two triangles over corners 0, 3, 1 and 1, 3, 2; quad 1 gets 4, 7, 5 and 5, 7, 6. The
        // pattern is the same for each quad, so the index buffer is filled once and not touched
        // while drawing.
        const uint16_t pattern[6] = {b, uint16_t(b + 3), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 3),
                                     uint16_t(b + 2)};
        std::memcpy(index + 6 * q, pattern, sizeof pattern);
    }
    s_EmitterBatch.indexBuffer->Unlock();
    s_EmitterBatch.writePosition = 0;
    return true;
}

// Returns memory for n quads at the write position, or null for no quads, too many or a failed
// lock. After a success the caller must unlock the buffer, draw, and only then advance
// writePosition, which the draw still needs.
uint8_t* LockParticleQuads(uint32_t n)
{
    if (n == 0 || n > kMaxParticleQuadsPerDraw)
        return nullptr;
    // A promise to Direct3D that vertices of earlier draws stay untouched, so it need not wait for
    // them.
    DWORD flags = D3DLOCK_NOOVERWRITE;
    if (n > s_EmitterBatch.capacity || !s_EmitterBatch.vertexBuffer)
    {
        uint32_t capacity = s_EmitterBatch.capacity;
        // Grows in steps of 1024: from 4096, a request for 5000 gives 5120. The limit below cannot
        // fall under n, which was tested against it above.
        while (capacity < n)
            capacity += kCapacityStep;
        s_EmitterBatch.capacity = capacity < kMaxParticleQuadsPerDraw ? capacity : kMaxParticleQuadsPerDraw;
        if (!CreateParticleQuadBuffers())
            return nullptr;
    }
    else if (s_EmitterBatch.writePosition + n > s_EmitterBatch.capacity)
    {
        // No room is left behind the write position, for instance 4000 + 200 with a capacity of
        // 4096. Discarding lets the driver supply fresh memory, so writing can restart at 0 while
        // earlier draws still read the old contents.
        s_EmitterBatch.writePosition = 0;
        flags = D3DLOCK_DISCARD;
    }
    BYTE* bytes = nullptr;
    if (FAILED(s_EmitterBatch.vertexBuffer->Lock(s_EmitterBatch.writePosition * kQuadBytes, n * kQuadBytes, &bytes, flags)))
        return nullptr;
    return bytes;
}

namespace
{
void SetBlendStates(const cParticleEmitterData& d)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    // Quads with a fixed facing can be seen from behind, so neither side is culled.
    rs->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    rs->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rs->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    rs->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rs->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rs->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // When the colour serves as alpha in blend mode, the alpha comes from the vertex alone and the
    // texture's alpha is left out.
    const bool colorIsAlpha = d.m_bUseColorForAlpha && !d.m_bAddOrBlend;
    rs->SetTextureStageState(0, D3DTSS_ALPHAOP, colorIsAlpha ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    rs->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    rs->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    rs->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rs->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // The source is weighted by its colour or its alpha. Adding keeps the whole background, while
    // blending takes away the matching part of it.
    rs->SetRenderState(D3DRS_SRCBLEND, d.m_bUseColorForAlpha ? D3DBLEND_SRCCOLOR : D3DBLEND_SRCALPHA);
    rs->SetRenderState(D3DRS_DESTBLEND, d.m_bAddOrBlend          ? D3DBLEND_ONE
                                        : d.m_bUseColorForAlpha ? D3DBLEND_INVSRCCOLOR
                                                                : D3DBLEND_INVSRCALPHA);
}

DWORD ParticleColor(const cParticle& p)
{
    auto channel = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * (1.0f / 255.0f) * 255.0f)); };
    // The masks stop a channel above 255 from spilling into its neighbour. Alpha needs none, as
    // its extra bits are shifted out at the top.
    return (channel(p.alpha) << 24) | ((channel(p.red) & 0xFF) << 16) | ((channel(p.green) & 0xFF) << 8) |
           (channel(p.blue) & 0xFF);
}

struct ParticleVertex
{
    float x, y, z;
    DWORD color;
    float u, v;
};
// The size is both the stride and the base of the buffer sizes, so a field added to the vertex has
// to change kVertexBytes and the vertex format too.
static_assert(sizeof(ParticleVertex) == kVertexBytes);
}  // namespace

// Fills and draws count quads from the particle list, advancing from.
void cParticleEmitter::DrawQuads(const D3DXVECTOR3& right, const D3DXVECTOR3& up, const D3DXVECTOR3& forward,
                                 cParticle*& from, uint32_t count)
{
    uint8_t* memory = LockParticleQuads(count);
    // Without memory nothing is drawn and the caller's position in the list does not move.
    if (!memory)
        return;
    ParticleVertex* v = reinterpret_cast<ParticleVertex*>(memory);
    uint32_t written = 0;
    for (; from && written < count; from = from->next, ++written, v += 4)
    {
        const cParticle& p = *from;
        // Half sizes, because the quad is built outward from the particle's position as its
        // centre.
        D3DXVECTOR3 r = right * (p.width * 0.5f);
        D3DXVECTOR3 u = up * (p.height * 0.5f);
        if (p.rotation != 0.0f)
        {
            D3DXMATRIX turn;
            D3DXMatrixRotationAxis(&turn, &forward, p.rotation * kEmitterDegToRad);
            D3DXVECTOR3 rr, uu;
            // Transformed as directions, without translation.
            D3DXVec3TransformNormal(&rr, &r, &turn);
            D3DXVec3TransformNormal(&uu, &u, &turn);
            r = rr;
            u = uu;
        }
        const DWORD color = ParticleColor(p);
        // The corners run round the quad in the order that the texture coordinates and the index
        // pattern expect; changing one needs the others changed too.
        const D3DXVECTOR3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                                        p.position - r + u};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            v[i] = {corners[i].x, corners[i].y, corners[i].z, color, uv[i][0], uv[i][1]};
    }
    s_EmitterBatch.vertexBuffer->Unlock();
    cRenderStateManager* rs = g_pRenderStateManager;
    if (m_pMaterial)
        m_pMaterial->Apply(ModelDrawState().modelClock, false);  // the renderer's running clock
    // Comes after the material, so the effect's own blend settings override what the material has
    // set.
    SetBlendStates(*m_pData);
    rs->SetIndices(s_EmitterBatch.indexBuffer, 0);
    rs->SetStreamSource(0, s_EmitterBatch.vertexBuffer, kVertexBytes);
    // A material with a vertex shader keeps it; otherwise the fixed vertex format is selected.
    if (!m_pMaterial || !m_pMaterial->m_pVertexShader)
        rs->SetVertexShader(kParticleFvf);
    // The indices count from the start of the buffer, so the base vertex is 0 and the range is
    // given in full: at write position 10 with 3 quads, 12 vertices from 40, indices from 60 and 6
    // triangles.
    if (IDirect3DDevice8* device = DirectXDevice())
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, s_EmitterBatch.writePosition * 4, written * 4,
                                     s_EmitterBatch.writePosition * 6, written * 2);
    s_EmitterBatch.writePosition += count;
}

void cParticleEmitter::Render(const D3DXMATRIX& view)
{
    // Done before the early return, so a chain is still drawn when this emitter has no particles
    // left.
    if (m_pChained)
        m_pChained->Render(view);
    const int32_t n = ParticleCount();
    if (n == 0 || !g_pRenderStateManager)
        return;
    D3DXVECTOR3 right, up;
    if (m_pData->m_bAlwaysFaceCamera)
    {
        // Takes the camera's axes from the columns of the view matrix. World axes there run y, z,
        // x while particles are kept as x, y, z, so the third row supplies the first component.
        right = {view._31, view._11, view._21};
        up = {view._32, view._12, view._22};
    }
    else
    {
        // A fixed quad lies flat in the x-y plane: facing 90 gives angle 0, with right (1, 0, 0)
        // and up (0, 1, 0).
        const float angle = m_pData->m_fInitialFacing * kEmitterDegToRad - kEmitterHalfPi;
        right = {std::cos(angle), -std::sin(angle), 0.0f};
        up = {std::sin(angle), std::cos(angle), 0.0f};
    }
    D3DXVECTOR3 forward(view._33, view._13, view._23);
    cParticle* from = m_pParticles;
    // The 16-bit indices reach kMaxParticleQuadsPerDraw quads: more particles
    // take more draws.
    for (uint32_t left = uint32_t(n); left > 0;)
    {
        const uint32_t count = left < kMaxParticleQuadsPerDraw ? left : kMaxParticleQuadsPerDraw;
        DrawQuads(right, up, forward, from, count);
        left -= count;
    }
}

// ---------------------------------------------------------------------------
// cParticleEmitterList

cParticleEmitterList::cParticleEmitterList()
{
    s_bListAlive = true;
    m_LiveEmitters.SetGrowStep(4);
    m_DrawList.SetGrowStep(4);
}

cParticleEmitterList::~cParticleEmitterList() { s_bListAlive = false; }

std::string cParticleEmitterList::EffectPath(const char16_t* pName)
{
    std::string path = "ParticleEffects\\" + U16ToCp1252(pName ? pName : u"") + ".txt";
    // Folder and extension take 20 characters, so names of 240 or more yield an empty path, which
    // callers treat as a refusal.
    if (path.size() >= 260)
        path.clear();
    return path;
}

cParticleEmitter* cParticleEmitterList::AddEmitter(const char16_t* pName, const D3DXVECTOR3& position, bool bAddToLive,
                                                   cParticleEmitter* pChainParent)
{
    const std::string path = EffectPath(pName);
    if (path.empty())
        return nullptr;
    cParticleEmitter* emitter = new cParticleEmitter(path.c_str(), position.x, position.y, position.z, pChainParent);
    // The live list holds a plain pointer and does not delete the emitter; its destructor takes it
    // out again through Forget. A chained emitter stays out of the list and is owned by its
    // parent.
    if (bAddToLive)
        m_LiveEmitters.Add(emitter);
    // Runs a first tenth of a second, so an effect can have particles before its first regular
    // update.
    emitter->Update(0.1f, m_fDensity);
    return emitter;
}

// For an emitter to be drawn in the next RenderAll only. A repeated submission is not listed
// twice, but each call updates the emitter again.
void cParticleEmitterList::SubmitEmitter(cParticleEmitter* pEmitter)
{
    if (!pEmitter)
        return;
    auto submit = [&](cParticleEmitter* e) {
        for (cParticleEmitter* d : m_DrawList)
            if (d == e)
                return;
        m_DrawList.Add(e);
    };
    submit(pEmitter);
    if (pEmitter->m_pChained)
        submit(pEmitter->m_pChained.get());
    pEmitter->Update(g_fFrameSeconds, m_fDensity);
}

void cParticleEmitterList::UpdateAll(float dt, float density)
{
    // Kept for emitters updated outside this loop, by AddEmitter and SubmitEmitter.
    m_fDensity = density;
    for (int32_t i = 0; i < m_LiveEmitters.Count();)
    {
        if (m_LiveEmitters[i]->Update(dt, density))
            m_LiveEmitters.RemoveAtUnordered(i);  // the last one moves here and is visited next
        else
            ++i;
    }
}

void cParticleEmitterList::RenderAll(const D3DXMATRIX& view)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    if (rs)
    {
        rs->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        rs->SetRenderState(D3DRS_LIGHTING, FALSE);
        rs->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        rs->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        // Particles are hidden by the scene but write no depth, so they do not cut holes into one
        // another.
        rs->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        // Turns game order x, y, z into the renderer's y, z, x, so vertices can be written with
        // the particles' own coordinates.
        const D3DXMATRIX toRender(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
        rs->SetTransform(D3DTS_WORLD, &toRender);
    }
    for (cParticleEmitter* e : m_LiveEmitters)
        e->Render(view);
    for (cParticleEmitter* e : m_DrawList)
        e->Render(view);
    // Submissions last for one frame; an emitter that is to stay visible has to be submitted
    // again.
    m_DrawList.Free();
    if (rs)
    {
        rs->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        rs->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        rs->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    }
}

void cParticleEmitterList::Clear()
{
    // Returns the live emitters' particles before the pool is cleared, so their lists do not point
    // at records handed out anew. The emitters themselves are not deleted.
    for (cParticleEmitter* e : m_LiveEmitters)
        e->Reset();
    m_LiveEmitters.SetCount(0, false);
    ReleaseParticleQuadBuffers();
    m_Pool.Clear();
}

void cParticleEmitterList::Forget(cParticleEmitter* pEmitter)
{
    // Repeated until no entry is left. The draw list matters as well: a submitted chained emitter
    // can be destroyed by its parent's Reset before the frame is drawn.
    while (m_LiveEmitters.RemoveValue(pEmitter))
    {
    }
    while (m_DrawList.RemoveValue(pEmitter))
    {
    }
}
