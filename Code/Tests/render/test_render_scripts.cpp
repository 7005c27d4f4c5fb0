// The renderer's script functions, run as script text on a scene: the
// sunlight's channels and keys, the light functions and the camera functions,
// each with their bad operands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "FrameFixture.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "platform/win/WinControl.h"
#include "render/BaseMouseCursor.h"
#include "shell/GameOperatorTable.h"

namespace {

class RenderScriptTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartScene();
        m_pInterp = std::make_unique<GSInterpreter>(GetGameOperatorTable(), GetGameConstantTable(), 0, 0,
                                                    GS_NAME_CAPACITY);
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* pText) {
            m_Errors.push_back(U16ToUtf8(pText));
            return 1;
        };
    }
    void TearDown() override
    {
        m_pInterp.reset();
        for (int32_t source = 0; source < LIGHT_SOURCE_COUNT; ++source)
            SetLightFadeFactor(source, 1.0f);
        FrameTest::TearDown();
    }

    // Runs the text on an empty stack; the stack afterwards, bottom first,
    // integers as they are and reals with up to five significant digits.
    std::string Run(const std::string& text)
    {
        m_pInterp->ClearOperands();
        m_Errors.clear();
        m_pInterp->ExecuteString(Utf8ToU16(text));
        std::string out;
        for (int32_t i = m_pInterp->OperandCount() - 1; i >= 0; --i) {
            const GSObject& o = m_pInterp->OperandAt(i);
            char number[32];
            if (o.Code() == GS_REAL)
                std::snprintf(number, sizeof number, "%.5g", double(o.AsReal()));
            else
                std::snprintf(number, sizeof number, "%d", o.AsInt());
            out += (out.empty() ? "" : " ") + std::string(number);
        }
        return out;
    }

    // The reported errors, each cut to its text after the last " : ".
    std::string Errors() const
    {
        std::string out;
        for (const std::string& e : m_Errors) {
            const size_t at = e.rfind(" : ");
            out += (out.empty() ? "" : "; ") + (at == std::string::npos ? e : e.substr(at + 3));
        }
        return out;
    }

    static DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEADDEAD;
        g_pRenderStateManager->GetRenderState(state, &value);
        return value;
    }

    std::unique_ptr<GSInterpreter> m_pInterp;
    std::vector<std::string> m_Errors;
};

struct ScriptCase {
    const char* text;
    const char* stack;
    const char* errors;
};

// ---------------------------------------------------------------------------
// Sunlight

class SunlightTest : public RenderScriptTest
{
protected:
    // Ambient channel 0 and light channels 1 and 2; channel 1 turns its
    // start vector (0, 0, 1) about the x axis from 90 to -90 degrees; keys at
    // 0.25 and 0.75.
    void SetUpDay()
    {
        ASSERT_EQ(Run("2 -1 resetsunlights "
                      "1 0 0 1 1 0 0 90 -90 setupsunlight "
                      "0 0 0  0.2 0.4 0.6  1 1 1  0.25 setsunlightstep "
                      "1 1 1  1.0 0.8 0.6  0 0 0  0.75 setsunlightstep"),
                  "");
        ASSERT_EQ(Errors(), "");
    }
    Sunlight& Sun() { return m_pScene->GetSunlight(); }
    Light* SunLight(int32_t channel) { return m_pScene->FindLight(Sun().Channel(channel).m_iLightID); }
};

TEST_F(SunlightTest, ResetMakesTheAmbientChannelAndDirectionalSunLights)
{
    SetUpDay();
    ASSERT_EQ(Sun().ChannelCount(), 3);
    EXPECT_EQ(Sun().Channel(0).m_iLightID, -1);
    for (int32_t channel : {1, 2}) {
        Light* l = SunLight(channel);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->m_iSource, LIGHT_SOURCE_SUNLIGHT);
        EXPECT_EQ(l->m_iKind, LIGHT_KIND_VECTOR);
        EXPECT_EQ(l->lightData.Type, D3DLIGHT_DIRECTIONAL);
        EXPECT_EQ(l->lightData.Position.z, 10.0f);
        EXPECT_EQ(Sun().Channel(channel).m_Keys.Count(), 2);
    }
    // A smaller count drops the last channel's light; every key goes.
    const int32_t dropped = Sun().Channel(2).m_iLightID;
    EXPECT_EQ(Run("1 -1 resetsunlights"), "");
    EXPECT_EQ(Sun().ChannelCount(), 2);
    EXPECT_EQ(m_pScene->FindLight(dropped), nullptr);
    EXPECT_NE(SunLight(1), nullptr);
    EXPECT_EQ(Sun().Channel(1).m_Keys.Count(), 0);
    // Channel 0 keeps its role when the ambient is no longer asked for.
    EXPECT_EQ(Run("2 0 resetsunlights"), "");
    EXPECT_EQ(Sun().Channel(0).m_iLightID, -1);
    EXPECT_NE(SunLight(1), nullptr);
    EXPECT_EQ(Find("SetLight("), -1);  // the graphics are paused: the lights wait for the frame

    // While the graphics run a new sun light goes to the device at once, at
    // its channel's index.
    gGraphics.pauseApp(false);
    gGraphics.pauseApp(false);
    m_pRec->Clear();
    EXPECT_EQ(Run("3 0 resetsunlights"), "");
    EXPECT_EQ(Sun().ChannelCount(), 3);
    EXPECT_GE(Find("SetLight(2,3)"), 0);
    EXPECT_GE(Find("LightEnable(2,1)"), 0);
    EXPECT_FALSE(SunLight(2)->m_bDirty);
}

TEST_F(SunlightTest, ChannelsFollowTheirKeys)
{
    SetUpDay();
    struct Case {
        float t;
        D3DCOLOR ambient;
        float r, g, b;
        float angleDegrees;  // of channel 1's direction
    };
    const Case cases[] = {
        {0.1f, 0xFF000000, 0.2f, 0.4f, 0.6f, 45},    // before the first key: its colour, t held at 0.25
        {0.25f, 0xFF000000, 0.2f, 0.4f, 0.6f, 45},
        {0.5f, 0xFF7F7F7F, 0.6f, 0.6f, 0.6f, 0},     // halfway: 0.5 x 255 = 127
        {0.9f, 0xFFFFFFFF, 1.0f, 0.8f, 0.6f, -45},   // after the last key: held at 0.75
        {0.3f, 0xFF191919, 0.28f, 0.44f, 0.6f, 36},  // back again from a later segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        char text[64];
        std::snprintf(text, sizeof text, "%g calcsunlight", double(c.t));
        EXPECT_EQ(Run(text), "");
        EXPECT_EQ(g_SunlightAmbient, c.ambient);
        EXPECT_EQ(RenderState(D3DRS_AMBIENT), c.ambient);
        Light* l = SunLight(1);
        EXPECT_NEAR(l->lightData.Diffuse.r, c.r, 1e-5f);
        EXPECT_NEAR(l->lightData.Diffuse.g, c.g, 1e-5f);
        EXPECT_NEAR(l->lightData.Diffuse.b, c.b, 1e-5f);
        EXPECT_TRUE(l->isactive);
        EXPECT_TRUE(l->m_bDirty);
        // (0, 0, 1) about x by the angle: (0, -sin, cos).
        const float a = c.angleDegrees * 0.017453293f;
        EXPECT_NEAR(l->lightData.Direction.y, -std::sin(a), 1e-4f);
        EXPECT_NEAR(l->lightData.Direction.z, std::cos(a), 1e-4f);
        // Channel 2 kept its construction geometry: (0, 0, 1) about x from 1.6 to -1.6 radians.
        const float a2 = 1.6f + (std::fmin(std::fmax(c.t, 0.25f), 0.75f)) * -3.2f;
        EXPECT_NEAR(SunLight(2)->lightData.Direction.z, std::cos(a2), 1e-4f);
    }

    // Outside 0 ... 1 every sun light goes off; the ambient stays.
    EXPECT_EQ(Run("1.5 calcsunlight"), "");
    EXPECT_FALSE(SunLight(1)->isactive);
    EXPECT_FALSE(SunLight(2)->isactive);
    EXPECT_EQ(g_SunlightAmbient, 0xFF191919u);
    EXPECT_EQ(Run("0.5 calcsunlight"), "");
    EXPECT_TRUE(SunLight(1)->isactive);

    // The game's tick wraps the time over the period of 60.
    struct Tick {
        double time;
        D3DCOLOR ambient;
    };
    for (const Tick& tick : {Tick{90, 0xFF7F7F7F}, Tick{60, 0xFFFFFFFF}, Tick{120, 0xFF000000}}) {
        SCOPED_TRACE(testing::Message() << "time " << tick.time);
        Sun().Update(tick.time);
        EXPECT_EQ(g_SunlightAmbient, tick.ambient);
    }
    gGame.m_uTickPauseFlags = 0x20;
    Sun().Update(90);
    EXPECT_EQ(g_SunlightAmbient, 0xFF000000u);
}

// enableSunlight lets the game's tick move the sun with the game clock (the
// day time the tick gives is the part of the game year gone by); the scene's
// time goes on with every tick either way.
TEST_F(SunlightTest, TheGamesTickMovesTheSunWhileItIsEnabled)
{
    SetUpDay();
    EXPECT_EQ(Run("0.5 calcsunlight"), "");
    const float time = m_pScene->m_fSceneTime;
    m_pScene->TickGame(0.75);  // not enabled yet: the sun stays
    EXPECT_EQ(g_SunlightAmbient, 0xFF7F7F7Fu);
    EXPECT_GT(m_pScene->m_fSceneTime, time);
    EXPECT_EQ(Run("1 enableSunlight"), "");
    EXPECT_EQ(Sun().m_uFlags & Sunlight::kEnabled, Sunlight::kEnabled);
    m_pScene->TickGame(0.75);
    EXPECT_EQ(g_SunlightAmbient, 0xFFFFFFFFu);
    m_pScene->TickGame(0.25);
    EXPECT_EQ(g_SunlightAmbient, 0xFF000000u);
    EXPECT_EQ(Run("0 enableSunlight"), "");
    EXPECT_EQ(Sun().m_uFlags & Sunlight::kEnabled, 0u);
    m_pScene->TickGame(0.75);
    EXPECT_EQ(g_SunlightAmbient, 0xFF000000u);
}

TEST_F(SunlightTest, KeysOfEqualTimesAndColoursAboveOne)
{
    ASSERT_EQ(Run("1 -1 resetsunlights "
                  "0.1 0.1 0.1  0.1 0.2 0.3  0.5 setsunlightstep "
                  "1.5 1 1  0.7 0.8 0.9  0.5 setsunlightstep"),
              "");
    // The later key went before the earlier one of the same time; the
    // evaluation takes it instead of dividing by a zero span.
    EXPECT_EQ(Run("0.5 calcsunlight"), "");
    Light* l = m_pScene->FindLight(m_pScene->GetSunlight().Channel(1).m_iLightID);
    EXPECT_EQ(l->lightData.Diffuse.r, 0.7f);
    EXPECT_EQ(l->lightData.Diffuse.b, 0.9f);
    // 1.5 x 255 = 382: its low byte, 126, is the red of the ambient word.
    EXPECT_EQ(g_SunlightAmbient, 0xFF7EFFFFu);

    // One key in channel 0: nothing is evaluated, even outside 0 ... 1.
    ASSERT_EQ(Run("1 -1 resetsunlights 0 0 0 1 1 1 0.5 setsunlightstep 2 calcsunlight"), "");
    EXPECT_TRUE(m_pScene->FindLight(m_pScene->GetSunlight().Channel(1).m_iLightID)->isactive);
}

TEST_F(SunlightTest, BadOperands)
{
    SetUpDay();
    const std::vector<ScriptCase> cases = {
        // A count or index out of range does nothing and reports nothing.
        {"-3 0 resetsunlights", "", ""},
        {"-1 -1 resetsunlights", "", ""},  // no light channels: the ambient channel alone
        {"3 0 0 1 1 0 0 90 -90 setupsunlight", "", ""},
        {"-1 0 0 1 1 0 0 90 -90 setupsunlight", "", ""},
        {"0 0 0 1 1 0 0 90 -90 setupsunlight", "", ""},  // the ambient channel has no geometry
        {"/x enableSunlight", "", "Invalid Operand Type"},
        {"enableSunlight", "", "Operand Stack Underflow"},
        {"/x 0 resetsunlights", "", "Invalid Operand Type"},
        {"1 0 0 1 /x 0 0 90 -90 setupsunlight", "1 0 0 1", "Invalid Operand Type"},  // the rest stays
        {"/x calcsunlight", "", "Invalid Operand Type"},
        {"calcsunlight", "", "Operand Stack Underflow; Invalid Operand Type"},
        {"1 /x 0.5 setsunlightstep", "1", "Invalid Operand Type"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.text);
        SetUpDay();
        EXPECT_EQ(Run(c.text), c.stack);
        EXPECT_EQ(Errors(), c.errors);
    }
    EXPECT_EQ(platform::win::LastMessageBox().text, "calcsunlight");
    EXPECT_EQ(platform::win::LastMessageBox().caption, "Error");
    // The day set up by SetUpDay is untouched by the refused count and indexes.
    SetUpDay();
    const D3DXVECTOR3 axis = Sun().Channel(1).m_vAxis;
    EXPECT_EQ(Run("-3 0 resetsunlights 3 0 0 1 0 1 0 10 -10 setupsunlight"), "");
    EXPECT_EQ(Sun().ChannelCount(), 3);
    EXPECT_EQ(Sun().Channel(1).m_vAxis, axis);
    EXPECT_EQ(Sun().Channel(1).m_Keys.Count(), 2);

    // A short step keeps the keys it gave the channels it reached first.
    SetUpDay();
    EXPECT_EQ(Run("0.5 0.5 0.5 0.5 setsunlightstep"), "");
    EXPECT_EQ(Errors(), "Operand Stack Underflow; Invalid Operand Type");
    EXPECT_EQ(m_pScene->GetSunlight().Channel(2).m_Keys.Count(), 3);
    EXPECT_EQ(m_pScene->GetSunlight().Channel(1).m_Keys.Count(), 2);
    EXPECT_EQ(Run("0.5 calcsunlight"), "");  // channels with unequal keys are evaluated safely

    // A sun light made into a point light keeps its colour change and is reported.
    SetUpDay();
    Light* l = m_pScene->FindLight(m_pScene->GetSunlight().Channel(1).m_iLightID);
    l->m_iKind = LIGHT_KIND_POINT;
    EXPECT_EQ(Run("0.5 calcsunlight"), "");
    EXPECT_EQ(Errors(), "can't deal with non-vector sun lights, man!");
    EXPECT_NEAR(l->lightData.Diffuse.r, 0.6f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Lights

TEST_F(RenderScriptTest, LightFunctions)
{
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, 0x80336699);
    const std::vector<ScriptCase> cases = {
        {"addlight addlight", "1 2", ""},
        {"addlight addlight getnextlight", "1 1", ""},  // the newer light is the head
        {"addlight addlight pop getnextlight", "-1", ""},
        {"addlight addlight pop getprevlight", "2", ""},
        {"addlight addlight clear 99 getnextlight", "2", ""},  // no such light: the head
        {"addlight dup getlightpos 4 -1 roll getlightdir", "0 0 2 0 1 0", ""},
        {"addlight dup 1 2.5 3 setlightpos getlightpos", "1 2.5 3", ""},
        {"0 getlightcolor", "0.2 0.4 0.6", ""},
        {"0 1 0 0.2 setlightcolor 0 getlightcolor", "1 0 0.2", ""},
        {"addlight dup 0.5 0.25 1 setlightcolor getlightcolor", "0.5 0.25 1", ""},
        {"2 0 0 0 0 0 1 addlighttypeat getlighttype", "2", ""},
        {"1 1 2 3 4 5 6 addlighttypeat dup getlightpos 4 -1 roll getlightdir", "1 2 3 4 5 6", ""},
        {"addlight dup 1 setlighttype getlighttype", "1", ""},
        {"addlight dup 0.5 setlightinnerangle dup 0.75 setlightouterangle dup 2 setlightfalloff "
         "dup getlightinnerangle exch dup getlightouterangle exch getlightfalloff",
         "0.5 0.75 2", ""},
        {"addlight dup 1 0.5 0.25 100000000000000000000.0 setlightattenuation getlightattenuation", "1 0.5 0.25 1.8447e+19", ""},
        {"addlight dup 0 setlightenabled getlightenabled", "0", ""},
        {"addlight getlightenabled", "-1", ""},
        {"addlight getlightsource", "2", ""},
        {"addlight dimlights getlightenabled", "0", ""},
        {"addlight dup getlightisshown exch getlighttarget", "0 -1", ""},
        {"99 getlighttype 99 getlightpos 99 getlightisshown", "", ""},
        {"addlight removelight 1 getlightpos", "", ""},
        {"addlight flushuserlights 1 getlighttype", "1", ""},  // only the ID addlight pushed
        {"4 getlightfade 2 0.5 setlightfade 2 getlightfade", "1 0.5", ""},
        {"addlight 1 2 setlightisshown 1 2 setlighttarget 1 getlightspecular", "1", ""},
        // Bad operands.
        {"/x getlightpos", "", "Invalid Operand Type"},
        {"addlight /x 2 3 setlightpos 1 getlightpos", "0 2 3", "Invalid Operand Type"},
        {"addlight /x 0 0 setlightdir 1 getlightdir", "1 0 1 0", "Invalid Operand Type"},
        {"getlightcolor", "0.2 0.4 0.6", "Operand Stack Underflow; Invalid Operand Type"},
        {"5 getlightfade -1 0.5 setlightfade", "", "Subscript Out of Range; Subscript Out of Range"},
        {"addlight getlightnodenames", "", "light must be created in scene (i.e. in 3DI or GEO file)"},
        {"addlight addlight clear /x getnextlight", "2", "Invalid Operand Type"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.text);
        m_pScene->flushLights(false);
        m_pScene->m_Lights.ResetKeys();
        g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, 0x80336699);
        EXPECT_EQ(Run(c.text), c.stack);
        EXPECT_EQ(Errors(), c.errors);
    }
    // The ambient's alpha byte stays when the colour is set through ID 0.
    Run("0 1 0 0.2 setlightcolor");
    EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0x80FF0033u);
}

TEST_F(RenderScriptTest, LightColourAndFade)
{
    ASSERT_EQ(Run("2 0.5 setlightfade addlight dup 0.8 0.4 0.2 setlightcolor"), "1");
    Light* l = m_pScene->FindLight(1);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->m_bUser);
    EXPECT_FLOAT_EQ(l->m_BaseColor.r, 0.8f);
    EXPECT_FLOAT_EQ(l->lightData.Diffuse.r, 0.4f);
    EXPECT_FLOAT_EQ(l->lightData.Diffuse.b, 0.1f);
    EXPECT_TRUE(l->m_bDirty);

    // Light sets through the script, and the line for a missing set.
    EXPECT_EQ(Run("3 savelights flushuserlights 3 loadlights 1 getnextlight"), "2");  // loaded with a new ID
    EXPECT_EQ(m_pScene->m_Lights.Count(), 1);
    EXPECT_EQ(Run("77 loadlights"), "");
    EXPECT_EQ(Errors(), "Could not open light save file!");
}

// ---------------------------------------------------------------------------
// Camera

TEST_F(RenderScriptTest, CameraFunctions)
{
    const std::vector<ScriptCase> cases = {
        {"5 1 setcamerazooming", "", ""},
        {"/x 1 setcamerazooming", "", "Invalid Operand Type"},
        {"4 1 setcamerascrolling", "", "invalid direction: 0=up, 1=right, 2=ddown, 3=left"},
        {"-1 1 setcameraturning", "", "invalid direction: 0=up, 1=right, 2=ddown, 3=left"},
        {"/x setcamerarotrate", "", "Invalid Operand Type"},
        {"setcameramove", "", "Operand Stack Underflow; Invalid Operand Type"},
        {"1 /x 3 setcamerapos", "", "Invalid Operand Type"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Run(c.text), c.stack);
        EXPECT_EQ(Errors(), c.errors);
    }
    EXPECT_TRUE(m_pScene->m_bZoomIn);
    EXPECT_FALSE(m_pScene->m_bScrollRight);
    EXPECT_EQ(m_pScene->m_fMoveSpeed, 5.0f);
    EXPECT_EQ(m_pScene->GetCamera()->GetPosition(), D3DXVECTOR3(1, 0, 3));  // the bad y taken as 0

    struct Flag {
        const char* text;
        bool Scene::*flag;
    };
    const Flag flags[] = {
        {"0 0 setcamerazooming", &Scene::m_bZoomOut},  {"0 0 setcamerascrolling", &Scene::m_bScrollUp},
        {"1 0 setcamerascrolling", &Scene::m_bScrollRight}, {"2 0 setcamerascrolling", &Scene::m_bScrollDown},
        {"3 0 setcamerascrolling", &Scene::m_bScrollLeft},  {"0 0 setcameraturning", &Scene::m_bTurnUp},
        {"1 0 setcameraturning", &Scene::m_bTurnRight},     {"2 0 setcameraturning", &Scene::m_bTurnDown},
        {"3 0 setcameraturning", &Scene::m_bTurnLeft},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.text);
        std::string on = f.text;
        on.replace(on.find(" 0 "), 3, " 1 ");
        Run(on);
        EXPECT_TRUE((*m_pScene).*f.flag);
        Run(f.text);
        EXPECT_FALSE((*m_pScene).*f.flag);
    }

    Run("0.1 setcamerarotrate 7 setcameramove 100 200 setcameradistance 10 80 setcameraviewangle");
    EXPECT_FLOAT_EQ(m_pScene->m_fRotationRate, 0.1f);
    EXPECT_EQ(m_pScene->m_fMoveSpeed, 7.0f);
    EXPECT_EQ(m_pScene->m_fCameraDistanceMin, 100.0f);
    EXPECT_EQ(m_pScene->m_fCameraDistanceMax, 200.0f);
    EXPECT_EQ(m_pScene->m_fViewAngleMin, 10.0f);
    EXPECT_EQ(m_pScene->m_fViewAngleMax, 80.0f);
    EXPECT_EQ(Errors(), "");
}

TEST_F(RenderScriptTest, CameraPlacementProjectionAndReset)
{
    // Placed by position, the eye survives the next view update.
    Run("0 0 0 setscenecenter 30 40 0 setcamerapos");
    m_pScene->UpdateViewFromCamera();
    EXPECT_NEAR(m_pScene->GetCamera()->GetPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(m_pScene->GetCamera()->GetPosition().y, 40.0f, 1e-3f);
    EXPECT_NEAR(m_pScene->GetCameraDistance(), 50.0f, 1e-3f);
    EXPECT_TRUE(m_pScene->m_bViewChanged);

    // A negative angle asks for the orthographic projection with the same field of view.
    Run("-60 setcameraperspective");
    EXPECT_FALSE(m_pScene->m_bPerspectiveRequested);
    EXPECT_NEAR(m_pScene->m_fFieldOfView, 1.0471976f, 1e-6f);
    EXPECT_TRUE(m_pScene->m_bPerspective);  // taken by the next camera update
    gGame.m_bGameRunning = true;
    EXPECT_TRUE(m_pScene->UpdateCamera());
    EXPECT_FALSE(m_pScene->m_bPerspective);
    Run("90 setcameraperspective");
    EXPECT_TRUE(m_pScene->m_bPerspectiveRequested);
    EXPECT_NEAR(m_pScene->m_fFieldOfView, 1.5707964f, 1e-6f);

    // The clip limits reach the projection.
    Run("50 20000 setcameraclip");
    EXPECT_EQ(m_pScene->m_fNearPlaneMin, 50.0f);
    EXPECT_EQ(m_pScene->m_fFarPlaneMax, 20000.0f);

    // resetview puts camera and projection back; the base scroll speed reaches new scenes.
    EXPECT_EQ(Run("resetview 2.5 setbasescrollspeed"), "");
    EXPECT_TRUE(m_pScene->m_bPerspective);
    EXPECT_NEAR(m_pScene->m_fFieldOfView, 1.0471976f, 1e-6f);
    EXPECT_EQ(m_pScene->GetCamera()->GetPosition(), m_pScene->GetCamera()->GetDefaultPosition());
    EXPECT_EQ(g_fBaseScrollSpeed, 2.5f);
    EXPECT_EQ(Scene().m_fSpeedFactor, 2.5f);
    EXPECT_EQ(Run("/x setbasescrollspeed"), "");
    EXPECT_EQ(Errors(), "Invalid Operand Type");
    g_fBaseScrollSpeed = 5.0f;
}

} // namespace

namespace {

TEST_F(RenderScriptTest, RenderDialogs3DDrawsOneFrame)
{
    const std::vector<ScriptCase> cases = {
        {"renderdialogs3D", "", "Operand Stack Underflow; Invalid Operand Type"},
        {"/x renderdialogs3D", "", "Invalid Operand Type"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.text);
        const UINT presents = m_pRec->presents;
        EXPECT_EQ(Run(c.text), c.stack);
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(m_pRec->presents, presents);
    }
    struct Shown {
        const char* text;
        bool mouse;  // the number is not 0 as an integer
    };
    for (const Shown& c : {Shown{"1 renderdialogs3D", true}, Shown{"0.5 renderdialogs3D", false},
                           Shown{"3 2 div renderdialogs3D", true}, Shown{"0 renderdialogs3D", false}}) {
        SCOPED_TRACE(c.text);
        const UINT presents = m_pRec->presents;
        const int32_t updates = m_pScene->GetMouseCursor()->m_iUpdates;
        EXPECT_EQ(Run(c.text), "");
        EXPECT_EQ(m_pRec->presents, presents + 1);
        EXPECT_EQ(m_pScene->GetMouseCursor()->m_iUpdates, updates + (c.mouse ? 1 : 0));
    }
    // The scene material went to the device when the scene started.
    D3DMATERIAL8 material{};
    m_pDev->GetMaterial(&material);
    EXPECT_EQ(material.Power, 50.0f);
    EXPECT_EQ(material.Specular.r, 0.2f);
}

} // namespace

TEST_F(RenderScriptTest, CursorCallbackKeepsANonNullObject)
{
    BaseMouseCursor* cursor = m_pScene->GetMouseCursor();
    EXPECT_EQ(Run("setcursorcallback"), "");
    EXPECT_EQ(Errors(), "Operand Stack Underflow");
    EXPECT_EQ(cursor->callbackType, 0u);
    EXPECT_EQ(Run("42 setcursorcallback"), "");
    EXPECT_EQ(cursor->callbackType & GS_TYPEMASK, uint32_t(GS_INTEGER));
    EXPECT_EQ(cursor->callbackValue, 42u);
    EXPECT_EQ(Run("setcursorcallback"), "");  // nothing popped leaves the callback
    EXPECT_EQ(cursor->callbackValue, 42u);
}
