// The sunlight of the scene: its day cycle drives directional lights and the
// global ambient colour.
//
// A channel drives one directional light of the scene (source 4, sunlight) or,
// with light ID -1, the ambient colour. Every channel holds colour keys over a
// day time from 0 to 1; all channels hold keys at the same times, and the key
// segment is searched in the times of channel 0. A light channel's direction
// turns its start vector about its axis from the start angle (day time 0) to
// the end angle (day time 1).
#pragma once

#include <cstdint>
#include <vector>

#include "core/GSObject.h"
#include "core/cDynArray.h"
#include "platform/d3d/D3DTypes.h"
#include "platform/d3d/D3DXMath.h"

class BaseScene;
class GSInterpreter;

// The ambient colour the sunlight keeps (A in the top byte, then R, G, B); the
// scene sends it as D3DRS_AMBIENT at every initialisation.
extern D3DCOLOR g_SunlightAmbient;

struct SunlightKey
{
    float time;
    float r, g, b, a;
};

struct SunlightChannel
{
    SunlightChannel() { m_Keys.SetGrowStep(1); }

    int32_t m_iLightID = -1;  // -1: the ambient channel
    D3DXVECTOR3 m_vStart{0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_vAxis{1.0f, 0.0f, 0.0f};
    float m_fStartAngle = 1.6f;  // radians at day time 0
    float m_fEndAngle = -1.6f;   // radians at day time 1
    cDynArray<SunlightKey> m_Keys;  // ascending times
};

class Sunlight
{
public:
    // The alpha of every key that setsunlightstep adds.
    static constexpr float kKeyAlpha = 1.0f;
    // Bit 0 of the flags: the game's tick evaluates the sunlight.
    static constexpr uint32_t kEnabled = 1;

    // The scene whose light list holds the sun lights.
    explicit Sunlight(BaseScene* pScene);
    ~Sunlight() { Release(); }
    Sunlight(const Sunlight&) = delete;
    Sunlight& operator=(const Sunlight&) = delete;

    // Destroys every channel with its keys; the lights stay in the scene.
    void Release();
    // count light channels, after one ambient channel when keepAmbient and
    // channel 0 is new. Dropped channels take their lights out of the scene;
    // new light channels get a new directional light at (0, 0, 10), sent at
    // once while the graphics run. Every key goes. Returns the channel count;
    // a count that would make the list negative changes nothing.
    int32_t Reset(int32_t count, bool keepAmbient);
    // Angles in radians. Nothing for the ambient channel or an index outside
    // the list (false).
    bool SetupChannel(int32_t index, const D3DXVECTOR3& start, const D3DXVECTOR3& axis, float startAngle,
                      float endAngle);
    // Inserts a key of this time into the channel, before any key of an equal
    // time; false when the storage cannot grow.
    bool AddKey(int32_t channel, const SunlightKey& key);
    // Sets colours and directions at day time t (0 ... 1); outside that range
    // every enabled sun light is switched off. Needs two keys in channel 0.
    // A sun light of another kind than vector is reported to the interpreter.
    void Calculate(float t, GSInterpreter* pInterp = nullptr);
    // The tick's entry: the day time is time / period, wrapped into 0 ... 1.
    void Update(double time);

    int32_t ChannelCount() const { return static_cast<int32_t>(m_Channels.size()); }
    SunlightChannel& Channel(int32_t index) { return m_Channels[static_cast<size_t>(index)]; }

    int32_t m_iCurrentStep = 0;
    std::vector<SunlightChannel> m_Channels;
    double m_dPeriod = 60.0;
    uint32_t m_uFlags = 0;

private:
    BaseScene* m_pScene;
};

// enableSunlight, resetsunlights, setupsunlight, setsunlightstep, calcsunlight
// (null-terminated); they act on the current scene's sunlight. A bad index or
// count changes nothing and reports no error.
extern const GSOperatorEntry g_SunlightFunctions[];
