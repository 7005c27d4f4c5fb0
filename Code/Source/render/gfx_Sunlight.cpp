/*
 * Moves the sun through a day: script functions build a list of channels and fill it with colour
 * keys, and an evaluation step turns a day time into light colours, light directions and the
 * ambient render state. Reset comes first because it creates the lights and drops the old keys;
 * SetupChannel and AddKey then fill the channels, and Calculate reads them. Update feeds Calculate
 * from a running clock, while calcsunlight feeds it a time from a script. The key segment found
 * last is kept between calls, so the next search starts there.
 */
#include "render/gfx_Sunlight.h"

#include <cmath>

#include "core/GSInterpreter.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/util_Game.h"

D3DCOLOR g_SunlightAmbient = 0;

namespace {

constexpr float kTiny = 1e-6f;
constexpr float kSunDegToRad = 0.017453292f;
constexpr uint32_t kTickPauseSunlight = 0x20;

// A vector no longer than kTiny stays as it is, since dividing by a length near zero would give
// infinite or NaN components.
void NormaliseIfLong(D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    if (length > kTiny)
        v /= length;
}

// The low byte of a colour component times 255, truncated toward zero.
uint32_t SunColorByte(float component)
{
    // The cast goes through a signed integer because converting a negative float straight to
    // unsigned is undefined. Values wrap and are not clamped: 0.5 gives 127, 1.0 gives 255, and
    // 1.5 gives 382, which the mask cuts to 126.
    return static_cast<uint32_t>(static_cast<int32_t>(component * 255.0f)) & 0xFF;
}

bool GraphicsRunning(const BaseGraphics& g)
{
    return g.IsInitialized() && !g.IsRecovering() && g.IsRunning() && !g.IsShutDown();
}

} // namespace

Sunlight::Sunlight(BaseScene* pScene) : m_pScene(pScene)
{
    m_Channels.reserve(1);
    g_SunlightAmbient = 0;
}

void Sunlight::Release()
{
    m_Channels.clear();
    m_Channels.shrink_to_fit();
}

int32_t Sunlight::Reset(int32_t count, bool keepAmbient)
{
    // Summed in 64 bits so that INT32_MAX plus the ambient channel cannot overflow before the
    // range test. A count of 2 with keepAmbient gives 3 channels: ambient at index 0, lights at 1
    // and 2.
    const int64_t n = int64_t{count} + (keepAmbient ? 1 : 0);
    if (n < 0 || n > INT32_MAX)
        return ChannelCount();
    m_iCurrentStep = 0;
    const int32_t oldCount = ChannelCount();
    if (n < oldCount) {
        // The lights have to go before resize destroys the channels, which hold the IDs needed to
        // remove them.
        for (int32_t i = static_cast<int32_t>(n); i < oldCount; ++i)
            if (m_Channels[size_t(i)].m_iLightID != -1 && m_pScene)
                m_pScene->RemoveLight(m_Channels[size_t(i)].m_iLightID);
        m_Channels.resize(size_t(n));
    } else {
        m_Channels.resize(size_t(n));
        // Channels below oldCount keep their light, vectors and angles, so keepAmbient does not
        // turn an existing light channel 0 into an ambient one.
        for (int32_t i = oldCount; i < n; ++i) {
            SunlightChannel& channel = m_Channels[size_t(i)];
            if (keepAmbient && i == 0) {
                channel.m_iLightID = -1;
                continue;
            }
            Light* l = m_pScene ? m_pScene->CreateLight(LIGHT_SOURCE_SUNLIGHT) : nullptr;
            if (!l)
                continue;  // out of memory: the channel keeps no light
            l->m_iKind = LIGHT_KIND_VECTOR;
            l->m_bDirty = true;
            l->lightData.Type = D3DLIGHT_DIRECTIONAL;
            l->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 10.0f));
            channel.m_iLightID = l->m_iLightID;
            BaseGraphics* pGraphics = m_pScene->GetGraphics();
            if (pGraphics && GraphicsRunning(*pGraphics))
                CheckDXResult(l->commit(DWORD(i)), "l->commit(i)", "gfx_Sunlight", 74);
        }
    }
    for (SunlightChannel& channel : m_Channels)
        channel.m_Keys.Clear();
    return ChannelCount();
}

bool Sunlight::SetupChannel(int32_t index, const D3DXVECTOR3& start, const D3DXVECTOR3& axis, float startAngle,
                            float endAngle)
{
    if (index < 0 || index >= ChannelCount())
        return false;
    SunlightChannel& channel = Channel(index);
    // The ambient channel has no direction to store, yet this counts as success; false is left for
    // a bad index.
    if (channel.m_iLightID == -1)
        return true;
    channel.m_vStart = start;
    channel.m_vAxis = axis;
    channel.m_fStartAngle = startAngle;
    channel.m_fEndAngle = endAngle;
    // The rotation in Calculate holds only for an axis of length 1.
    NormaliseIfLong(channel.m_vAxis);
    NormaliseIfLong(channel.m_vStart);
    return true;
}

bool Sunlight::AddKey(int32_t index, const SunlightKey& key)
{
    // Channel() does no range check, so the caller must pass an index from 0 to ChannelCount() -
    // 1.
    cDynArray<SunlightKey>& keys = Channel(index).m_Keys;
    int32_t j = 0;
    // Stopping at the first key that is not earlier keeps the times ascending, as the search in
    // Calculate requires. With keys at 0, 0.5 and 1, a new key at 0.5 goes to index 1.
    while (j < keys.Count() && keys[j].time < key.time)
        ++j;
    return keys.InsertAt(j, key);
}

void Sunlight::Calculate(float t, GSInterpreter* pInterp)
{
    if (m_Channels.empty() || m_Channels[0].m_Keys.Count() < 2 || !m_pScene)
        return;
    // Only lights are switched off here; the ambient colour and m_iCurrentStep stay as they were.
    if (t < 0.0f || t > 1.0f) {
        for (const SunlightChannel& channel : m_Channels) {
            if (channel.m_iLightID == -1)
                continue;
            Light* l = m_pScene->FindLight(channel.m_iLightID);
            if (l && l->isactive) {
                l->isactive = false;
                l->m_bDirty = true;
            }
        }
        return;
    }

    const cDynArray<SunlightKey>& times = m_Channels[0].m_Keys;
    const int32_t keyCount = times.Count();
    int32_t k = m_iCurrentStep;
    // The remembered segment may lie past the present keys. k must not exceed keyCount - 2,
    // because times[k + 1] is read below.
    if (k < 0 || k > keyCount - 2)
        k = 0;
    // Walks from the last segment to the one that holds t, back or forward one key at a time. With
    // keys at 0, 0.5 and 1, t = 0.6 and k = 0, the second test moves k to 1 and the next pass ends
    // the loop. Before the first or after the last key, t itself is clamped to that key's time,
    // which also holds the light's angle still, since the angle is computed from t below.
    for (;;) {
        while (t < times[k].time) {
            if (k == 0) {
                t = times[0].time;
                break;
            }
            --k;
        }
        if (t > times[k + 1].time) {
            if (k + 2 >= keyCount) {
                k = keyCount - 2;
                t = times[keyCount - 1].time;
                break;
            }
            ++k;
            continue;
        }
        break;
    }
    m_iCurrentStep = k;

    // Two keys of the same time: the earlier key's colour.
    const float span = times[k + 1].time - times[k].time;
    // For keys at 0.5 and 1.0, t = 0.6 gives f = 0.2.
    const float f = span > 0.0f ? (t - times[k].time) / span : 0.0f;

    for (const SunlightChannel& channel : m_Channels) {
        // setsunlightstep can stop at a bad operand after filling some channels, so key counts may
        // differ; this keeps k + 1 inside the channel's own keys.
        if (channel.m_Keys.Count() < k + 2)
            continue;
        const SunlightKey& a = channel.m_Keys[k];
        const SunlightKey& b = channel.m_Keys[k + 1];
        const float r = a.r + f * (b.r - a.r);
        const float g = a.g + f * (b.g - a.g);
        const float bl = a.b + f * (b.b - a.b);
        const float al = a.a + f * (b.a - a.a);
        if (channel.m_iLightID == -1) {
            // Alpha 1, red 1, green 0.5 and blue 0 pack to 0xFFFF7F00.
            const D3DCOLOR word = (SunColorByte(al) << 24) | (SunColorByte(r) << 16) | (SunColorByte(g) << 8) | SunColorByte(bl);
            g_SunlightAmbient = word;
            g_pRenderStateManager->SetDefaultRenderState(D3DRS_AMBIENT, word);
            g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, word);
            continue;
        }
        Light* l = m_pScene->FindLight(channel.m_iLightID);
        if (!l)
            continue;
        l->m_BaseColor = D3DCOLORVALUE{r, g, bl, al};
        l->ApplyFade();
        // Brings back a light that a day time outside the range had switched off.
        l->isactive = true;
        l->m_bDirty = true;
        // The colour has already been applied at this point; only the direction is skipped. Update
        // passes no interpreter, so nothing is reported from there.
        if (l->m_iKind != LIGHT_KIND_VECTOR) {
            if (pInterp)
                pInterp->ReportError(u"can't deal with non-vector sun lights, man!");
            continue;
        }
        // With the default angles 1.6 and -1.6, t = 0.25 gives 0.8 radians.
        const float theta = channel.m_fStartAngle + t * (channel.m_fEndAngle - channel.m_fStartAngle);
        const D3DXVECTOR3& v = channel.m_vStart;
        const D3DXVECTOR3& u = channel.m_vAxis;
        D3DXVECTOR3 cross;
        D3DXVec3Cross(&cross, &u, &v);
        const float c = std::cos(theta), s = std::sin(theta);
        // Rodrigues' formula for turning v about the unit axis u by theta. The default vectors,
        // start (0, 0, 1) and axis (1, 0, 0), give (0, -sin theta, cos theta).
        D3DXVECTOR3 direction = v * c + cross * s + u * (D3DXVec3Dot(&u, &v) * (1.0f - c));
        NormaliseIfLong(direction);
        l->SetDirection(direction);
    }
}

void Sunlight::Update(double time)
{
    // While paused, the lights keep the state of the last evaluation. kEnabled is not tested here,
    // so that is left to the caller.
    if (gGame.m_uTickPauseFlags & kTickPauseSunlight)
        return;
    // With a period of 60, time 150 gives 2.5 and wraps to 0.5. Exactly 1.0 is kept as the end of
    // the day, and a negative time is not wrapped, so Calculate switches the lights off.
    double x = time / m_dPeriod;
    if (x > 1.0)
        x -= std::trunc(x);
    Calculate(static_cast<float>(x));
}

// ---------------------------------------------------------------------------
// Script functions

namespace {

Sunlight* CurrentSunlight()
{
    Scene* pScene = dynamic_cast<Scene*>(GetCurrentBaseScene());
    return pScene ? &pScene->GetSunlight() : nullptr;
}

// A number as a float; a bad operand raises error 14.
bool PopNumber(GSInterpreter* p, float& f)
{
    int32_t i, f8;
    if (GSObject::ToNumbers(p->PopObject(), i, f8, f))
        return true;
    p->RaiseErrorCode(14);
    return false;
}

bool PopInt(GSInterpreter* p, int32_t& value)
{
    int32_t f8;
    float f;
    if (GSObject::ToNumbers(p->PopObject(), value, f8, f))
        return true;
    p->RaiseErrorCode(14);
    return false;
}

int32_t SF_resetsunlights(GSInterpreter* p)
{
    int32_t keep = 0, count = 0;
    if (!PopInt(p, keep) || !PopInt(p, count))
        return 0;
    // A count that would make the list negative is refused: nothing changes.
    if (int64_t{count} + (keep != 0 ? 1 : 0) < 0)
        return 0;
    if (Sunlight* pSun = CurrentSunlight())
        pSun->Reset(count, keep != 0);
    return 0;
}

int32_t SF_setupsunlight(GSInterpreter* p)
{
    float endAngle, startAngle, ax, ay, az, sx, sy, sz;
    int32_t index;
    // Operands come off the stack in reverse, so the script passes index, start vector, axis,
    // start angle and end angle, the angles in degrees. The first bad operand ends the popping.
    if (!PopNumber(p, endAngle) || !PopNumber(p, startAngle) || !PopNumber(p, az) || !PopNumber(p, ay) ||
        !PopNumber(p, ax) || !PopNumber(p, sz) || !PopNumber(p, sy) || !PopNumber(p, sx) || !PopInt(p, index))
        return 0;
    Sunlight* pSun = CurrentSunlight();
    if (!pSun)
        return 0;
    // An index outside the channels, or the ambient channel, changes nothing.
    pSun->SetupChannel(index, D3DXVECTOR3(sx, sy, sz), D3DXVECTOR3(ax, ay, az), startAngle * kSunDegToRad,
                       endAngle * kSunDegToRad);
    return 0;
}

int32_t SF_setsunlightstep(GSInterpreter* p)
{
    float time;
    if (!PopNumber(p, time))
        return 0;
    Sunlight* pSun = CurrentSunlight();
    if (!pSun)
        return 0;
    // Counts down because the script passes the colours from channel 0 upward and the time last.
    // Two channels take r0 g0 b0 r1 g1 b1 time, and the three values popped first belong to
    // channel 1.
    for (int32_t c = pSun->ChannelCount() - 1; c >= 0; --c) {
        SunlightKey key{time, 0.0f, 0.0f, 0.0f, Sunlight::kKeyAlpha};
        if (!PopNumber(p, key.b) || !PopNumber(p, key.g) || !PopNumber(p, key.r))
            return 0;
        if (!pSun->AddKey(c, key)) {
            p->RaiseErrorCode(2);
            return 0;
        }
    }
    return 0;
}

int32_t SF_calcsunlight(GSInterpreter* p)
{
    float t;
    int32_t i, f8;
    if (!GSObject::ToNumbers(p->PopObject(), i, f8, t)) {
        p->RaiseErrorCode(14);
        GetBaseGame()->MessageBox(u"calcsunlight", u"Error", 0, false);
        return 0;
    }
    // The time is not wrapped as in Update, so a script can pass a value outside 0 to 1 to switch
    // the sun lights off.
    if (Sunlight* pSun = CurrentSunlight())
        pSun->Calculate(t, p);
    return 0;
}

// on enableSunlight: sets (on not 0) or clears the sunlight's enabled bit,
// which lets the game's tick evaluate it. A missing or bad operand reports
// its error and shows "SF_enableSunlight".
int32_t SF_enableSunlight(GSInterpreter* p)
{
    if (p->OperandCount() < 1) {
        p->PopObject();  // raises the underflow
        GetBaseGame()->MessageBox(u"SF_enableSunlight", u"Error", 0, false);
        return 0;
    }
    int32_t on = 0, f8;
    float f;
    if (!GSObject::ToNumbers(p->PopObject(), on, f8, f)) {
        p->RaiseErrorCode(14);
        GetBaseGame()->MessageBox(u"SF_enableSunlight", u"Error", 0, false);
        return 0;
    }
    if (Sunlight* pSun = CurrentSunlight()) {
        // Only the bit changes; the lights and the ambient colour stay as last set.
        if (on != 0)
            pSun->m_uFlags |= Sunlight::kEnabled;
        else
            pSun->m_uFlags &= ~Sunlight::kEnabled;
    }
    return 0;
}

} // namespace

const GSOperatorEntry g_SunlightFunctions[] = {
    {"enableSunlight", SF_enableSunlight},
    {"resetsunlights", SF_resetsunlights},
    {"setupsunlight", SF_setupsunlight},
    {"setsunlightstep", SF_setsunlightstep},
    {"calcsunlight", SF_calcsunlight},
    {nullptr, nullptr},
};
