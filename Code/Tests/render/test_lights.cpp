// Lights of the scene: IDs and list order, the per-frame commit with at most
// five device lights, removal, fading, flushing user lights, reading light
// records, and the light-set files with their text twin.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <vector>

#include "SceneFixture.h"
#include "core/ByteStream.h"

namespace {

// The fade factors belong to no scene but are kept globally for each light source, so one left at
// 0.5 would dim the lights of later tests. TearDown sets them all back to 1.
class LightTest : public SceneTest
{
protected:
    void TearDown() override
    {
        for (int32_t source = 0; source < LIGHT_SOURCE_COUNT; ++source)
            SetLightFadeFactor(source, 1.0f);
        SceneTest::TearDown();
    }

    // A light with a position that tells it apart on the device.
    Light* Make(Scene& scene, int32_t source, float x)
    {
        // CreateLight returns null for an unknown source and the result is used unchecked, so
        // callers pass valid sources only.
        Light* light = scene.CreateLight(source);
        light->SetPosition(D3DXVECTOR3(x, 0, 0));
        return light;
    }

    float DevicePositionX(DWORD index) const
    {
        // The light is read from the device, not from the scene, so the tests see what a commit
        // really sent to that index.
        D3DLIGHT8 light{};
        m_pDev->GetLight(index, &light);
        return light.Position.x;
    }

    std::vector<uint8_t> ReadUserFile(const std::string& name) const
    {
        // A file that cannot be opened gives an empty vector, so callers check the size or the
        // content before they rely on it.
        std::ifstream in(UserFile(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    void WriteUserFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories(UserFile(name).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when the cache is dropped.
        std::ofstream(UserFile(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
        cFileSystem::InvalidateCache();
    }

    // A user light of the script source, as the script functions make them.
    Light* MakeUserLight(Scene& scene, float x)
    {
        Light* light = Make(scene, LIGHT_SOURCE_SCRIPT, x);
        // CreateLight leaves the flag false even for the script source. It has to be set here for
        // the light to be flushed or saved as a user light.
        light->m_bUser = true;
        return light;
    }
};

TEST_F(LightTest, IdsGrowAndTheListKeepsTheNewestFirst)
{
    Scene scene;
    Light* first = scene.CreateLight(LIGHT_SOURCE_GENERAL);
    EXPECT_EQ(first->m_iLightID, 1);
    scene.RemoveLight(1);
    EXPECT_EQ(scene.FindLight(1), nullptr);
    // The removed light had ID 1 and the list is empty again, yet this one gets 2: an ID is not
    // handed out twice.
    Light* a = scene.CreateLight(LIGHT_SOURCE_GENERAL);
    Light* b = scene.CreateLight(LIGHT_SOURCE_SUNLIGHT);
    EXPECT_EQ(a->m_iLightID, 2);
    EXPECT_EQ(b->m_iLightID, 3);
    EXPECT_EQ(scene.FindLight(3), b);
    EXPECT_EQ(scene.FindLight(0), nullptr);
    EXPECT_EQ(scene.CreateLight(5), nullptr);  // no such source
    EXPECT_EQ(scene.CreateLight(-1), nullptr);

    // Null as the starting point means an end of the list: the head for GetNextLight, the tail for
    // GetPreviousLight. Stepping past the other end gives null again.
    EXPECT_EQ(scene.GetNextLight(nullptr), b);
    EXPECT_EQ(scene.GetNextLight(b), a);
    EXPECT_EQ(scene.GetNextLight(a), nullptr);
    EXPECT_EQ(scene.GetPreviousLight(nullptr), a);
    EXPECT_EQ(scene.GetPreviousLight(a), b);
    EXPECT_EQ(scene.GetPreviousLight(b), nullptr);

    // A new light has the defaults.
    EXPECT_EQ(a->m_iKind, LIGHT_KIND_POINT);
    EXPECT_EQ(a->lightData.Type, D3DLIGHT_POINT);
    EXPECT_TRUE(a->m_bDirty);
    EXPECT_TRUE(a->isactive);
    EXPECT_FALSE(a->m_bUser);
    EXPECT_EQ(a->lightData.Direction.z, -1.0f);
    // About the square root of the largest float, the greatest range Direct3D 8 allows a light.
    EXPECT_EQ(a->lightData.Range, 1.8446743e19f);
    EXPECT_EQ(a->lightData.Attenuation0, 1.0f);
    // 35 degrees in radians, the outer cone angle that the text file shows for a default light.
    EXPECT_EQ(a->lightData.Phi, 0.6108652f);
    EXPECT_EQ(a->lightData.Diffuse.r, 1.0f);
    EXPECT_EQ(a->lightData.Diffuse.a, 0.0f);
}

TEST_F(LightTest, AtMostFiveLightsReachTheDeviceEachFrame)
{
    Scene scene;
    std::vector<Light*> lights;
    for (int i = 0; i < 7; ++i)
        lights.push_back(Make(scene, LIGHT_SOURCE_GENERAL, 100.0f + i));
    // Positions: the newest (lights[6]) is 0, lights[1] is 5, lights[0] is 6.
    scene.render();
    // Position p holds lights[6 - p], whose x is 100 + (6 - p). Position 0 thus shows 106 and
    // position 4 shows 102.
    for (DWORD position = 0; position < 5; ++position) {
        EXPECT_EQ(DevicePositionX(position), 106.0f - position);
        EXPECT_FALSE(lights[6 - position]->m_bDirty);
    }
    // The sixth light does not appear in the count: it was refused before any call reached the
    // device.
    EXPECT_EQ(m_pRec->Count("SetLight"), 5u);
    EXPECT_EQ(m_pRec->Count("LightEnable"), 5u);
    EXPECT_TRUE(lights[1]->m_bDirty);  // position 5 failed
    EXPECT_TRUE(lights[0]->m_bDirty);  // behind it: not tried this frame
    EXPECT_EQ(GetLastDXError().m_hr, D3DERR_INVALIDCALL);
    EXPECT_EQ(GetLastDXError().m_Expression, "pLight->commit(dwLightCount)");
    // The counter goes up even though the commit broke off at the sixth light.
    EXPECT_EQ(scene.m_iLightCommitFrame, 1);

    // Every frame the sixth fails again; clean lights are not sent again.
    const uint32_t failures = GetLastDXError().m_uCount;
    m_pRec->Clear();
    scene.render();
    EXPECT_EQ(m_pRec->Count("SetLight"), 0u);
    EXPECT_TRUE(lights[1]->m_bDirty);
    EXPECT_EQ(GetLastDXError().m_uCount, failures + 2);  // the cache's refusal and the commit
    EXPECT_EQ(scene.m_iLightCommitFrame, 2);
}

// A light's index on the device is its position in the list. The three lights start as front 0,
// middle 1 and back 2, and the removal changes the index of the back one.
TEST_F(LightTest, RemovingALightMovesTheOnesBehindItUp)
{
    Scene scene;
    Light* back = Make(scene, LIGHT_SOURCE_GENERAL, 1);
    Light* middle = Make(scene, LIGHT_SOURCE_GENERAL, 2);
    Light* front = Make(scene, LIGHT_SOURCE_GENERAL, 3);
    back->isactive = true;
    scene.render();
    EXPECT_EQ(DevicePositionX(2), 1.0f);
    m_pRec->Clear();

    scene.RemoveLight(middle->m_iLightID);
    // All three indices are switched off, not just that of the removed light, because the
    // assignment is about to change.
    for (const char* line : {"LightEnable(0,0)", "LightEnable(1,0)", "LightEnable(2,0)"})
        EXPECT_TRUE(m_pRec->Contains(line)) << line;
    // Only lights marked dirty are sent, so both that remain must be marked, or they would stay
    // dark after the disabling above. This includes the front light, whose position is unchanged.
    EXPECT_TRUE(back->m_bDirty);
    EXPECT_TRUE(front->m_bDirty);
    scene.RemoveLight(99);  // no such light: nothing happens
    EXPECT_EQ(m_pRec->Count("LightEnable"), 3u);

    scene.render();
    EXPECT_EQ(DevicePositionX(0), 3.0f);
    EXPECT_EQ(DevicePositionX(1), 1.0f);  // the back light at its new position
    BOOL enabled = FALSE;
    m_pDev->GetLightEnable(1, &enabled);
    EXPECT_EQ(enabled, TRUE);

    // A disabled light is not marked for sending when another goes.
    Light* off = Make(scene, LIGHT_SOURCE_GENERAL, 4);
    off->isactive = false;
    // A new light starts out dirty. This frame clears the mark even though the light is inactive,
    // so the check after the removal shows that no new mark was set.
    scene.render();
    scene.RemoveLight(front->m_iLightID);
    EXPECT_FALSE(off->m_bDirty);
    EXPECT_TRUE(back->m_bDirty);
}

TEST_F(LightTest, FadeDimsTheLightsOfOneSource)
{
    Scene scene;
    Light* script = scene.CreateLight(LIGHT_SOURCE_SCRIPT);
    // Only the base colour is set; the colour sent to the device is still the default white until
    // a fade is applied.
    script->m_BaseColor = D3DCOLORVALUE{0.8f, 0.6f, 0.4f, 0.3f};
    Light* sun = scene.CreateLight(LIGHT_SOURCE_SUNLIGHT);
    // The frame clears the dirty marks, so a mark seen afterwards comes from the fade.
    scene.render();

    scene.SetLightFade(LIGHT_SOURCE_SCRIPT, 0.5f);
    // The fade multiplies the base colour, 0.8 x 0.5 = 0.4, and not the current colour, which was
    // 1 and would have given 0.5.
    EXPECT_FLOAT_EQ(script->lightData.Diffuse.r, 0.4f);
    EXPECT_FLOAT_EQ(script->lightData.Diffuse.g, 0.3f);
    EXPECT_FLOAT_EQ(script->lightData.Diffuse.b, 0.2f);
    EXPECT_EQ(script->lightData.Diffuse.a, 0.3f);  // the alpha is not faded
    EXPECT_TRUE(script->m_bDirty);
    EXPECT_EQ(sun->lightData.Diffuse.r, 1.0f);
    EXPECT_FALSE(sun->m_bDirty);

    // A new light starts at its base colour whatever the fade.
    Light* fresh = scene.CreateLight(LIGHT_SOURCE_SCRIPT);
    EXPECT_EQ(fresh->lightData.Diffuse.r, 1.0f);

    scene.SetLightFade(LIGHT_SOURCE_SCRIPT, 1.0f);
    // Each fade starts again from the base colour, so returning to 1 restores it exactly and
    // repeated fades add up no rounding error.
    EXPECT_EQ(script->lightData.Diffuse.r, 0.8f);
    EXPECT_EQ(script->lightData.Diffuse.g, 0.6f);
    EXPECT_EQ(script->lightData.Diffuse.b, 0.4f);

    // A source outside the table is refused.
    scene.SetLightFade(7, 0.1f);
    scene.SetLightFade(-1, 0.1f);
    // A source outside the table reads as not faded, and no listed light is touched.
    EXPECT_EQ(GetLightFade(7), 1.0f);
    EXPECT_EQ(script->lightData.Diffuse.r, 0.8f);
}

TEST_F(LightTest, FlushRemovesOnlyUserLights)
{
    Scene scene;
    Light* keep = Make(scene, LIGHT_SOURCE_GENERAL, 1);
    MakeUserLight(scene, 2);
    Light* kept2 = Make(scene, LIGHT_SOURCE_SUNLIGHT, 3);
    MakeUserLight(scene, 4);
    scene.render();
    // One remaining light is marked by hand and the other left clean. The last two checks then
    // show that the flush leaves the marks of the lights it keeps as they were, unlike
    // RemoveLight.
    keep->m_bDirty = true;
    m_pRec->Clear();
    scene.flushLights(true);
    // The user lights sat at positions 0 and 2.
    EXPECT_TRUE(m_pRec->Contains("LightEnable(0,0)"));
    EXPECT_TRUE(m_pRec->Contains("LightEnable(2,0)"));
    // Only the indices of the removed lights are switched off; those of the kept lights, 1 and 3,
    // are left alone.
    EXPECT_EQ(m_pRec->Count("LightEnable"), 2u);
    EXPECT_EQ(scene.GetNextLight(nullptr), kept2);
    EXPECT_EQ(scene.GetNextLight(kept2), keep);
    EXPECT_EQ(scene.GetNextLight(keep), nullptr);
    EXPECT_FALSE(kept2->m_bDirty);
    EXPECT_TRUE(keep->m_bDirty);
}

TEST_F(LightTest, ReadingARecordMapsItsTypeToTheKind)
{
    struct Case {
        uint32_t type;
        int32_t kind;
        bool accepted;
    };
    // Types 1 to 3 are the light types of Direct3D. 0 and 7 lie outside on either side and leave
    // the kind at the default of a new light.
    const Case cases[] = {
        {D3DLIGHT_POINT, LIGHT_KIND_POINT, true},
        {D3DLIGHT_SPOT, LIGHT_KIND_SPOT, true},
        {D3DLIGHT_DIRECTIONAL, LIGHT_KIND_VECTOR, true},
        {0, LIGHT_KIND_POINT, false},
        {7, LIGHT_KIND_POINT, false},
    };
    SetLightFadeFactor(LIGHT_SOURCE_SCRIPT, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        Scene scene;
        Light* light = scene.CreateLight(LIGHT_SOURCE_SCRIPT);
        // A new light is dirty from the start, so the mark is cleared to show whether reading sets
        // it.
        light->m_bDirty = false;
        D3DLIGHT8 record{};
        record.Type = static_cast<D3DLIGHTTYPE>(c.type);
        record.Diffuse = D3DCOLORVALUE{0.8f, 0.4f, 0.2f, 0.6f};
        record.Range = 42.0f;
        light->read(record);
        EXPECT_EQ(light->m_iKind, c.kind);
        EXPECT_EQ(light->m_bUser, c.accepted);
        EXPECT_EQ(light->m_bDirty, c.accepted);
        EXPECT_EQ(light->lightData.Range, 42.0f);  // copied in any case
        EXPECT_EQ(static_cast<uint32_t>(light->lightData.Type), c.type);
        EXPECT_EQ(light->m_BaseColor.r, 0.8f);
        // An accepted record is faded at once, 0.8 x 0.5 = 0.4, while a refused one keeps the
        // colour as it was read. The base colour is taken over in both cases.
        EXPECT_FLOAT_EQ(light->lightData.Diffuse.r, c.accepted ? 0.4f : 0.8f);
        EXPECT_EQ(light->lightData.Diffuse.a, 0.6f);
    }
}

TEST_F(LightTest, LightSetRoundTripsThroughTheDataFile)
{
    // With a fade of 0.5 the base colour and the device colour differ, so the test can tell which
    // of them is saved.
    SetLightFadeFactor(LIGHT_SOURCE_SCRIPT, 0.5f);
    Scene scene;
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, 0x80FF4000);
    Light* older = MakeUserLight(scene, 1);
    older->m_BaseColor = D3DCOLORVALUE{1.0f, 0.5f, 0.25f, 0.75f};
    older->ApplyFade();
    older->lightData.Type = D3DLIGHT_SPOT;
    older->m_iKind = LIGHT_KIND_SPOT;
    older->lightData.Direction = D3DVECTOR{0, -1, 0};
    older->lightData.Attenuation1 = 0.125f;
    // Neither this light nor the next may reach the file: a saved light must be a user light and
    // have the script source.
    Make(scene, LIGHT_SOURCE_GENERAL, 50)->m_bUser = true;  // a user light of another source
    Make(scene, LIGHT_SOURCE_SCRIPT, 60);                     // a script light that is no user light
    Light* newer = MakeUserLight(scene, 2);
    // Being inactive does not keep a light out of the file; it is the first of the two records
    // read back below.
    newer->isactive = false;
    ASSERT_TRUE(scene.SaveLightSet(3));

    const std::vector<uint8_t> bin = ReadUserFile("lightsave3.bin");
    // Four bytes of version, four of ambient light, then two records, although the scene holds
    // four lights.
    ASSERT_EQ(bin.size(), 8u + 2 * kLightRecordSize);
    cByteReader in(bin.data(), bin.size());
    int32_t version = 0;
    uint32_t ambient = 0;
    in.ReadS32(version);
    in.ReadU32(ambient);
    EXPECT_EQ(version, 100);
    EXPECT_EQ(ambient, 0x80FF4000u);
    D3DLIGHT8 first{}, second{};
    ASSERT_TRUE(ReadLightRecord(in, first));
    ASSERT_TRUE(ReadLightRecord(in, second));
    EXPECT_EQ(first.Position.x, 2.0f);  // list order: the newest first
    EXPECT_EQ(second.Position.x, 1.0f);
    EXPECT_EQ(second.Diffuse.g, 0.5f);  // the base colour, not the faded one
    EXPECT_EQ(second.Type, D3DLIGHT_SPOT);

    Scene loaded;
    Light* stale = MakeUserLight(loaded, 9);
    const int32_t staleId = stale->m_iLightID;
    Light* other = Make(loaded, LIGHT_SOURCE_SUNLIGHT, 8);
    // The ambient state is cleared so that the value found after loading can only come from the
    // file.
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, 0);
    ASSERT_TRUE(loaded.LoadLightSet(3));
    EXPECT_EQ(loaded.FindLight(staleId), nullptr);  // the user lights went first
    EXPECT_EQ(loaded.m_dwFileAmbient, 0x80FF4000u);
    EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0x80FF4000u);
    // Each loaded light went to the head: the file's order reversed.
    Light* a = loaded.GetNextLight(nullptr);
    Light* b = loaded.GetNextLight(a);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(loaded.GetNextLight(b), other);
    EXPECT_EQ(a->lightData.Position.x, 1.0f);
    EXPECT_EQ(b->lightData.Position.x, 2.0f);
    EXPECT_EQ(a->m_iSource, LIGHT_SOURCE_SCRIPT);
    EXPECT_TRUE(a->m_bUser);
    EXPECT_TRUE(a->m_bDirty);
    EXPECT_EQ(a->m_iKind, LIGHT_KIND_SPOT);
    EXPECT_EQ(a->m_BaseColor.g, 0.5f);
    // Base green 0.5 times the fade 0.5. Had the faded 0.25 been saved, loading would have given
    // 0.125.
    EXPECT_FLOAT_EQ(a->lightData.Diffuse.g, 0.25f);  // faded again on loading
    EXPECT_EQ(a->lightData.Attenuation1, 0.125f);
    EXPECT_EQ(a->lightData.Direction.y, -1.0f);
    EXPECT_GT(a->m_iLightID, other->m_iLightID);  // new IDs
}

TEST_F(LightTest, LightSetFileVariants)
{
    D3DLIGHT8 record{};
    record.Type = D3DLIGHT_DIRECTIONAL;
    record.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 0};
    record.Position = D3DVECTOR{7, 0, 0};
    // Builds a file byte by byte, so that the ambient word can be missing or the last record cut
    // short, which SaveLightSet would not produce.
    auto file = [&](int32_t version, bool withAmbient, int records, size_t extra) {
        cByteWriter out;
        out.WriteS32(version);
        if (withAmbient)
            out.WriteU32(0x11223344);
        for (int i = 0; i < records; ++i)
            WriteLightRecord(out, record);
        for (size_t i = 0; i < extra; ++i)
            out.WriteU8(0xAB);
        return out.Take();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool result;
        int lights;
        uint32_t fileAmbient;
    };
    const Case cases[] = {
        {"version 0 has no ambient word", file(0, false, 2, 0), true, 2, 0},
        {"a partial last record is dropped", file(100, true, 1, 50), true, 1, 0x11223344},
        {"only the version", file(100, false, 0, 0), false, 0, 0},
        {"a short version", std::vector<uint8_t>{1, 0}, false, 0, 0},
        {"an empty set", file(100, true, 0, 0), true, 0, 0x11223344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteUserFile("lightsave4.bin", c.bytes);
        Scene scene;
        // The old light shows when the flush happens: it is gone even if the version or the
        // ambient word cannot be read.
        MakeUserLight(scene, 1);
        EXPECT_EQ(scene.LoadLightSet(4), c.result);
        EXPECT_EQ(scene.m_Lights.Count(), c.lights);  // the old user light is gone in every case
        // A file without an ambient word leaves the new scene's value at 0, whether the load
        // succeeds as with version 0 or fails as with version 100.
        EXPECT_EQ(scene.m_dwFileAmbient, c.fileAmbient);
        if (c.lights) {
            EXPECT_EQ(scene.GetNextLight(nullptr)->lightData.Position.x, 7.0f);
            EXPECT_EQ(scene.GetNextLight(nullptr)->m_iKind, LIGHT_KIND_VECTOR);
        }
    }

    // A missing file changes nothing.
    Scene scene;
    // Unlike the damaged files above, a missing one is noticed before the user lights are flushed,
    // so the light stays.
    Light* light = MakeUserLight(scene, 1);
    EXPECT_FALSE(scene.LoadLightSet(77));
    EXPECT_EQ(scene.GetNextLight(nullptr), light);
}

TEST_F(LightTest, TextTwinDescribesTheSet)
{
    Scene scene;
    // The text gives alpha first and rounds to two digits: 0x80 / 255 becomes 0.5 and 0x40 / 255
    // becomes 0.25, hence < 0.5, 1, 0.25, 0 >.
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, 0x80FF4000);
    Light* light = MakeUserLight(scene, 1);
    // Red, green and blue in the text come from this base colour. The alpha shown is 0 and not
    // 0.75, as in the light's own data, which no fade has refreshed.
    light->m_BaseColor = D3DCOLORVALUE{1.0f, 0.5f, 0.25f, 0.75f};
    light->lightData.Position = D3DVECTOR{1, 2, 3};
    // With two significant digits, 100 is printed as 1e+02.
    light->lightData.Range = 100.0f;
    light->lightData.Attenuation1 = 0.5f;
    Light* off = MakeUserLight(scene, 2);
    off->isactive = false;
    // The type and the kind are separate fields, and a change made by hand has to set both to keep
    // them in step.
    off->lightData.Type = D3DLIGHT_DIRECTIONAL;
    off->m_iKind = LIGHT_KIND_VECTOR;
    ASSERT_TRUE(scene.SaveLightSet(1));

    const std::vector<uint8_t> bytes = ReadUserFile("lightsave1.txt");
    // The file was read in binary mode, so the carriage returns stay in the text and are compared
    // too.
    const std::string text(bytes.begin(), bytes.end());
    const std::string expected =
        "Lighting file version 100\r\n"
        "Ambient light:                               < 0.5, 1, 0.25, 0 >\r\n"
        "Light ID:                                    2\r\n"
        "Type:                                        vector\r\n"
        "Color:                                       < 0, 1, 1, 1 >\r\n"
        "Position:                                    < 2, 0, 0 >\r\n"
        "Direction:                                   < 0, 0, -1 >\r\n"
        "Range:                                       1.8e+19\r\n"
        "Attenuation (constant, linear, quadratic):   1, 0, 0\r\n"
        "Spot falloff:                                1\r\n"
        "Spot inner angle (deg):                      10\r\n"
        "Spot outer angle (deg):                      35\r\n"
        "Flags:  \r\n"
        "\r\n"
        "Light ID:                                    1\r\n"
        "Type:                                        point\r\n"
        "Color:                                       < 0, 1, 0.5, 0.25 >\r\n"
        "Position:                                    < 1, 2, 3 >\r\n"
        "Direction:                                   < 0, 0, -1 >\r\n"
        "Range:                                       1e+02\r\n"
        "Attenuation (constant, linear, quadratic):   1, 0.5, 0\r\n"
        "Spot falloff:                                1\r\n"
        "Spot inner angle (deg):                      10\r\n"
        "Spot outer angle (deg):                      35\r\n"
        "Flags:  active  \r\n"
        "\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(LightTest, AFailedSaveKeepsThePreviousSet)
{
    Scene scene;
    MakeUserLight(scene, 1);
    ASSERT_TRUE(scene.SaveLightSet(2));
    const std::vector<uint8_t> oldBin = ReadUserFile("lightsave2.bin");
    const std::vector<uint8_t> oldTxt = ReadUserFile("lightsave2.txt");
    ASSERT_FALSE(oldBin.empty());

    // The disk takes no file larger than a few bytes: the save fails.
    MakeUserLight(scene, 2);
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    // Writing beyond the limit raises SIGXFSZ, which would end the process. When it is ignored,
    // the write returns an error instead, so this has to come before the limit is lowered.
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // 16 bytes leave room for the version and the ambient word but not for a whole record.
    limit.rlim_cur = 16;
    // The hard limit stays as it was, because an ordinary process that lowers it cannot raise it
    // again.
    limit.rlim_max = saved.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool result = scene.SaveLightSet(2);
    // The limit holds for the whole process, so it is lifted before any check could write output,
    // and only then does the signal get its old handler back.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(result);
    EXPECT_EQ(ReadUserFile("lightsave2.bin"), oldBin);
    EXPECT_EQ(ReadUserFile("lightsave2.txt"), oldTxt);

    Scene loaded;
    ASSERT_TRUE(loaded.LoadLightSet(2));
    // The one light of the first save, not the two the scene holds now.
    EXPECT_EQ(loaded.m_Lights.Count(), 1);

    // The data file cannot be replaced: the text twin written before it is
    // taken back.
    std::filesystem::create_directories(UserFile("lightsave5.bin"));
    // With a file inside, the folder can neither be replaced by a file nor removed by a plain
    // delete, so putting the data file in place must fail.
    std::ofstream(UserFile("lightsave5.bin") / "keep") << "x";
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(scene.SaveLightSet(5));
    EXPECT_FALSE(std::filesystem::exists(UserFile("lightsave5.txt")));
    // The second attempt starts with a text file already there. Taking the new text back now means
    // restoring the old content, where the first attempt had to leave no file at all.
    std::ofstream(UserFile("lightsave5.txt")) << "old text";
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(scene.SaveLightSet(5));
    const std::vector<uint8_t> text = ReadUserFile("lightsave5.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), "old text");
}

} // namespace
