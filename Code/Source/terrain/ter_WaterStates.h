// Fixed-function states of the water passes, for devices without shaders: the
// shallow water, the ocean (two scrolling texture layers mixed by a pulsing texture
// factor) and the rivers (texture scroll per river segment).
#pragma once

#include <cstdint>

class IRenderStateManager;
class cMaterial;

// What the ocean pass keeps between frames.
struct sOceanPulseState
{
    float accumulated = 0.0f;  // A: the sum of the pulses
    float phaseSum = 0.0f;     // B: the pulse at each change of phase from 0 to 1
    int32_t phase = 0;
    int32_t lastLevel = 0;     // the texture factor level last set
    float lastPulse = 0.0f;
};

// The pulse of the ocean's second layer at time t: 0.5 at t = 0.
float OceanPulse(float t);

void SetShallowWaterFixedStates(IRenderStateManager& rs, float t, bool statesOnly, cMaterial* material);
void ResetShallowWaterStates(IRenderStateManager& rs);
// blendFactorAlpha: the device can blend stages by the texture factor's alpha.
void SetOceanFixedStates(IRenderStateManager& rs, sOceanPulseState& state, float t, bool statesOnly,
                         cMaterial* material, bool blendFactorAlpha);
void SetRiverFixedStates(IRenderStateManager& rs, float t, bool statesOnly, cMaterial* material);
// Scrolls the two river layers at time t; nothing while the river shaders exist.
void RiverSegmentCallback(IRenderStateManager& rs, float t, float firstSpeed, float secondSpeed, bool shadersExist);
void ResetDeepWaterStates(IRenderStateManager& rs);
