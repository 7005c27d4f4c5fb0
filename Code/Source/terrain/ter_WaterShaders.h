// The shaders of the deep water passes: the ocean pair and the river pair, each a
// counted singleton for the whole program, made on the first grid build on a
// device with shaders. A pair that cannot be made leaves no singleton, and its
// pass draws with the fixed-function stages.
//
// Vertex shaders read their vertices in their own layouts (ocean 48 bytes: position,
// normal, 1 - alpha with the slow layer's offsets, the fast layer's offsets, colour;
// river 52 bytes: position, normal, 1 - alpha with the offsets, u, v and speed,
// colour with the foam in red) and take the constants of the tables below in Apply;
// pixel shaders apply their material (ripples, sky, clouds; the river also foam),
// the blend states and the ripple rotation.
#pragma once

#include <cstdint>

#include "render/cDXShader.h"

class cMaterial;

// Each water shader has the operations Create (Load: assemble its sources),
// Apply (time), Deactivate and Activate (Bind). Deactivate takes a pixel shader
// off the device; a vertex shader's does nothing (the next draw sets its own).

class cOceanWaterVS : public cDXVertexShader
{
public:
    static constexpr uint32_t kVertexSize = 48;
    cOceanWaterVS();
    // scale 1 := 1 / (k x base x 8).
    void SetScale(int32_t k);
    void Apply(float time) override;
    void Deactivate() {}
    void Unbind() override { Deactivate(); }
    float GetFirstFrequency() const { return m_fScale1; }
    float GetSecondFrequency() const { return m_fScale2; }

private:
    float m_fBase = 3.0f;
    float m_fScale1 = 1.0f / 96.0f;
    float m_fScale2 = 1.0f / 360.0f;
};

class cRiverWaterVS : public cDXVertexShader
{
public:
    static constexpr uint32_t kVertexSize = 52;
    cRiverWaterVS();
    void Apply(float time) override;
    void Deactivate() {}
    void Unbind() override { Deactivate(); }

    // The current map's two river scale factors.
    float m_fScaleA = 1.0f, m_fScaleB = 1.0f;

private:
    float m_fScale1 = 1.0f / 96.0f;
    float m_fScale2 = 1.0f / 360.0f;
};

// What the two deep water pixel shaders share: their multi-texture material
// (ripples, sky, clouds; the river adds foam), the blend states, the ripple
// rotation of stage 1 and the constants c0 and c1.
class cWaterPixelShader : public cDXPixelShader
{
public:
    ~cWaterPixelShader() override;
    bool Load() override;
    void Apply(float time) override;
    void Deactivate();
    void Unbind() override { Deactivate(); }

protected:
    cWaterPixelShader(const char16_t* file, const char16_t* materialName, bool river);
    // Pixel shader constant c1.
    virtual void GetColourConstant(float out[4]) const = 0;

private:
    const char16_t* m_pMaterialName;
    cMaterial* m_pWaterMaterial = nullptr;
    bool m_bRiver;
};

// "MoatWaterPS11.psh" with the material "_DEEPMOATSHADER_"; c1 is the water
// tweak table's "c1p".
class cOceanWaterPS : public cWaterPixelShader
{
public:
    cOceanWaterPS();

protected:
    void GetColourConstant(float out[4]) const override;
};

// "RiverWaterPS11.psh" with the material "_RIVERWATERSHADER_"; c1 is fixed.
class cRiverWaterPS : public cWaterPixelShader
{
public:
    cRiverWaterPS();

protected:
    void GetColourConstant(float out[4]) const override;
};

// The shallow water pair: the vertex shader lights the shallow cells and drifts the
// glint (the lit shaders' constants and c17); the pixel shader applies the tile
// grid's shallow water material combined for it, blends and alpha-tests.
class cShallowWaterVS : public cDXVertexShader
{
public:
    static constexpr uint32_t kVertexSize = 40;
    explicit cShallowWaterVS(float tileWidth);
    void Apply(float time) override;
    void Deactivate() {}
    void Unbind() override { Deactivate(); }
    float GetTileWidth() const { return m_fTileWidth; }

private:
    float m_fTileWidth;
};

class cShallowWaterPS : public cDXPixelShader
{
public:
    explicit cShallowWaterPS(cMaterial* shallowMaterial);
    ~cShallowWaterPS() override;
    bool Load() override;
    void Apply(float time) override;
    void Deactivate();
    void Unbind() override { Deactivate(); }

private:
    cMaterial* m_pSource;
    cMaterial* m_pCombined = nullptr;
};

// Get-or-create: one more use of the singleton, or null when it cannot be made.
cOceanWaterVS* GetOceanWaterVS(float tileWidth);
cRiverWaterVS* GetRiverWaterVS(float tileWidth);
cOceanWaterPS* GetOceanWaterPS();
cRiverWaterPS* GetRiverWaterPS();
cShallowWaterVS* GetShallowWaterVS(float tileWidth);
// shallowMaterial: the tile grid's shallow water material the combined one is made from.
cShallowWaterPS* GetShallowWaterPS(cMaterial* shallowMaterial);
// Deletes the four singletons whatever their uses (program end, and before a new
// device).
void ReleaseWaterShaders();
// The singletons as they are (null when none exists), without a use.
cOceanWaterVS* FindOceanWaterVS();
cRiverWaterVS* FindRiverWaterVS();
cOceanWaterPS* FindOceanWaterPS();
cRiverWaterPS* FindRiverWaterPS();
