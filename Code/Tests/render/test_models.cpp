// Models and instances of the Granny system on the null device: loading with
// bounds, properties and bones, the caches and their references, the dummy
// model, animation controls with loops, speeds and text events, bone
// attachment, and the device buffers around a reset.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "ModelFixture.h"
#include "core/NameHash.h"
#include "render/cFacingModelBatch.h"
#include "render/cMaterialManager.h"
#include "render/cModelManager.h"

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(ModelTest, TheSkinnedWalkerLoadsWithBoundsBonesAndItsMaterialName)
{
    Start();
    cModel* walker = Load(u"Graphics\\Walker.GR2");
    ASSERT_NE(walker, m_pSystem->GetDummyModel());
    EXPECT_EQ(walker->m_iMeshCount, 1);
    EXPECT_EQ(walker->m_MaterialName, "Walker");
    EXPECT_FALSE(walker->m_bAlwaysFaceCamera);
    // Arms reach 0.45 m to each side (render z), the head 1.05 m up (render y);
    // render x is the depth of the body, 0.12 m.
    EXPECT_NEAR(walker->m_Bounds[0], -0.12f * kFeet, 1e-4f);
    EXPECT_NEAR(walker->m_Bounds[1], 0.0f, 1e-4f);
    EXPECT_NEAR(walker->m_Bounds[2], 0.12f * kFeet, 1e-4f);
    EXPECT_NEAR(walker->m_Bounds[3], 1.05f * kFeet, 1e-4f);
    EXPECT_NEAR(walker->m_fMaxZ, 0.45f * kFeet, 1e-4f);
    EXPECT_EQ(walker->GetBoneCount(), 4);
    EXPECT_EQ(walker->FindBone("SPINE"), 2);
    EXPECT_EQ(walker->FindBone("head"), 3);
    EXPECT_EQ(walker->FindBone("Tail"), -1);
    EXPECT_EQ(walker->m_pBoneTable->BucketCount(), 3);  // the largest prime not above 4
    const cMesh& mesh = *walker->m_Meshes[0];
    EXPECT_FALSE(mesh.m_bRigid);
    EXPECT_FALSE(mesh.m_bShaderSkinned);
    EXPECT_EQ(mesh.m_pVertexBuffer, nullptr) << "skinned on the CPU: no static vertices";
    EXPECT_NE(mesh.m_pDeformer, nullptr);
    EXPECT_NE(mesh.m_pIndexBuffer, nullptr);
    // The file's own texture makes the material.
    ASSERT_NE(walker->m_pMaterial, nullptr);
    EXPECT_NE(walker->m_pMaterial, g_pMaterialManager->GetDummy());
    EXPECT_NE(walker->m_pMaterial->GetTexture(0), nullptr);
}

TEST_F(ModelTest, RigidModelsTakeTheirBoundsAndPropertiesFromTheirVertices)
{
    struct Case {
        const char* properties;
        std::vector<std::array<float, 3>> points;
        float bounds[4];
        bool faces;
        const char* material;
    };
    const Case cases[] = {
        // The bounds start at zero: x between 2 and 5 gives minX 0.
        {"Material=Stone", {RenderPoint(2, 1, 0), RenderPoint(5, 2, 0), RenderPoint(3, 3, 1)}, {0, 0, 5, 3}, false,
         "Stone"},
        // A camera-facing rectangle (-1, -3, 2, 4) becomes the square (-3, -3, 4, 4).
        {"AlwaysFaceCamera = true", {RenderPoint(-1, -3, 0), RenderPoint(2, 4, 0), RenderPoint(0, 0, 0)},
         {-3, -3, 4, 4}, true, ""},
        {"alwaysfacecamera = FALSE", {RenderPoint(-1, -3, 0), RenderPoint(2, 4, 0), RenderPoint(0, 0, 0)},
         {-1, -3, 2, 4}, false, ""},
        {"Material = Walls.tga and more", {RenderPoint(1, 1, 1), RenderPoint(1, 1, 1), RenderPoint(1, 1, 1)},
         {0, 0, 1, 1}, false, "Walls.tga and more"},
    };
    int n = 0;
    for (const Case& c : cases) {
        WriteModel("Graphics/Prop" + std::to_string(n) + ".GR2", RigidModel(c.points, c.properties));
        ++n;
    }
    Start();
    n = 0;
    for (const Case& c : cases) {
        cModel* model = Load(u"Graphics\\Prop" + WidenBytes(std::to_string(n++)) + u".GR2");
        ASSERT_NE(model, m_pSystem->GetDummyModel()) << c.properties;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(model->m_Bounds[i], c.bounds[i], 1e-4f) << c.properties << " bound " << i;
        EXPECT_EQ(model->m_bAlwaysFaceCamera, c.faces) << c.properties;
        EXPECT_EQ(model->m_MaterialName, c.material) << c.properties;
        ASSERT_EQ(model->m_Meshes.size(), 1u);
        EXPECT_TRUE(model->m_Meshes[0]->m_bRigid);
        EXPECT_NE(model->m_Meshes[0]->m_pVertexBuffer, nullptr);
        EXPECT_EQ(model->m_Meshes[0]->m_pDeformer, nullptr);
    }
}

TEST_F(ModelTest, CachesShareModelsByNameAndCountOnlyFirstLoads)
{
    Start();
    cModel* dummy = m_pSystem->GetDummyModel();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->m_iReferences, 1);
    EXPECT_EQ(dummy->m_iMeshCount, 1);
    // Names differ in case and slashes only in the file layer; the cache
    // compares without case.
    cModel* first = Load(u"Graphics\\Walker.GR2", true);
    EXPECT_EQ(first->m_iReferences, 1);
    EXPECT_EQ(Load(u"GRAPHICS\\walker.gr2", true), first);
    EXPECT_EQ(first->m_iReferences, 1) << "a cached model gets no reference";
    // A missing file gives the dummy; counted loads of it add references.
    EXPECT_EQ(Load(u"Graphics\\Nothing.GR2", true), dummy);
    EXPECT_EQ(Load(u"Graphics\\Nothing.GR2", true), dummy);
    EXPECT_EQ(dummy->m_iReferences, 3);
    // Purging keeps the dummy and the referenced model, deletes the rest.
    WriteModel("Graphics/Spare.GR2", RigidModel({RenderPoint(1, 1, 1), RenderPoint(2, 2, 2), RenderPoint(0, 3, 0)}));
    Load(u"Graphics\\Spare.GR2");
    const int32_t count = m_pSystem->GetModelCount();
    m_pSystem->PurgeUnusedModels();
    EXPECT_EQ(m_pSystem->GetModelCount(), count - 1);
    EXPECT_EQ(m_pSystem->FindCachedModel(u"Graphics\\Spare.GR2"), nullptr);
    EXPECT_EQ(m_pSystem->FindCachedModel(u"Graphics\\Walker.GR2"), first);
}

TEST_F(ModelTest, NamesWithOneHashAreTwoModels)
{
    // "ba" and "a" + U+00E4 hash alike (98 * 131 + 97 = 97 * 131 + 228).
    const std::u16string a = u"Graphics\\ba.GR2", b = u"Graphics\\a\u00e4.GR2";
    ASSERT_EQ(HashWideName(a.c_str()), HashWideName(b.c_str()));
    WriteModel("Graphics/ba.GR2", RigidModel({RenderPoint(1, 1, 1), RenderPoint(1, 2, 1), RenderPoint(1, 1, 2)}, "", "One"));
    WriteModel("Graphics/a\xc3\xa4.GR2",
               RigidModel({RenderPoint(7, 7, 7), RenderPoint(7, 8, 7), RenderPoint(7, 7, 8)}, "", "Two"));
    Start();
    cModel* one = Load(a);
    cModel* two = Load(b);
    ASSERT_NE(one, two);
    EXPECT_EQ(one->m_pGrannyModel->Name, "One");
    EXPECT_EQ(two->m_pGrannyModel->Name, "Two");
    EXPECT_EQ(Load(a), one);
    EXPECT_EQ(Load(b), two);
}

// The model database is keyed by the name hash alone: of "ba" and "a" + 0xE4,
// which hash alike, the row read last answers for both.
TEST(ModelDatabase, NamesOfOneHashShareTheEntryReadLast)
{
    ASSERT_EQ(HashNarrowName("ba"), HashNarrowName("a\xe4"));
    cModelManager db;
    db.Init(16, nullptr);
    const std::string rows = "ba\tFirst.tga\r\na\xe4\tSecond.tga\r\nother\tThird.tga\r\n";
    ASSERT_TRUE(db.LoadText(reinterpret_cast<const uint8_t*>(rows.data()), rows.size()));
    for (const char* name : {"ba", "BA", "a\xe4"}) {
        const cModelDatabaseEntry* e = db.Find(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->texture, "Second.tga") << name;
    }
    EXPECT_EQ(db.Find("other")->texture, "Third.tga");
    EXPECT_EQ(db.Find("none"), nullptr);
}

TEST_F(ModelTest, UnreadableFilesGiveTheDummyAndAreTriedAgain)
{
    WriteInstallFile("Graphics/Broken.GR2", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    // A file without models (an animation only) and one with a hostile accessor.
    gltf_build::Builder animationOnly = gltf_build::MakeWalkerModel();
    animationOnly.model.scenes.clear();
    WriteModel("Graphics/WalkOnly.GR2", animationOnly);
    gltf_build::Builder hostile = gltf_build::MakeWalkerModel();
    hostile.model.accessors[0].count = 1u << 20;
    WriteModel("Graphics/Hostile.GR2", hostile);
    Start();
    cModel* dummy = m_pSystem->GetDummyModel();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Load(u"Graphics\\Broken.GR2"), dummy);
        EXPECT_EQ(Load(u"Graphics\\Hostile.GR2"), dummy);
    }
    // Each request reads the file again (a file put right is then taken).
    const std::string log = ReadText(UserFile("Logs/debug_Granny.txt"));
    EXPECT_EQ(CountOf(log, "File refused: Graphics\\Broken.GR2"), 2u) << log;
    EXPECT_EQ(CountOf(log, "File refused: Graphics\\Hostile.GR2"), 2u) << log;
    // The file without models is one cached model without meshes.
    cModel* empty = Load(u"Graphics\\WalkOnly.GR2");
    EXPECT_NE(empty, dummy);
    EXPECT_EQ(empty->m_iMeshCount, 0);
    EXPECT_EQ(Load(u"Graphics\\WalkOnly.GR2"), empty);
    EXPECT_EQ(CountOf(ReadText(UserFile("Logs/debug_Granny.txt")), "Warning: multiple models in file"), 1u);
    // Animations: an unreadable file is kept as an animation without data
    // (the cache owns it; an answer nobody owns would be lost on every
    // request), a file without animations answers null and keeps nothing.
    cAnimation* broken = m_pSystem->LoadAnimation(u"Graphics\\Broken.GR2");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->m_pGrannyAnimation, nullptr);
    EXPECT_EQ(m_pSystem->LoadAnimation(u"Graphics\\Broken.GR2"), broken);
    EXPECT_EQ(m_pSystem->LoadAnimation(u"Graphics\\DummyModel.GR2"), nullptr);
    EXPECT_EQ(m_pSystem->LoadAnimation(u"Graphics\\DummyModel.GR2"), nullptr);
    EXPECT_EQ(CountOf(ReadText(UserFile("Logs/debug_Granny.txt")), "File refused: Graphics\\Broken.GR2"), 3u)
        << "twice as a model, once as an animation";
    EXPECT_EQ(m_pSystem->GetAnimationCount(), 0);
    EXPECT_EQ(Instance(dummy)->AddAnimation(broken, true, 1.0f, 0, 0.0f, nullptr, nullptr), nullptr);
}

TEST_F(ModelTest, TheDummyStandsInForAMissingFileAndDraws)
{
    Start();
    cModelInstance* instance = Instance(Load(u"Graphics\\Missing\\Knight.GR2", true));
    EXPECT_EQ(instance->m_pModel, m_pSystem->GetDummyModel());
    m_pSystem->QueueForRender(instance, 0);
    Frame(0.1);
    EXPECT_EQ(m_pRec->Count("DrawIndexedPrimitive"), 1u);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 12u);  // a cube
}

// ---------------------------------------------------------------------------
// Instances

TEST_F(ModelTest, InstancePlacementScaleAndFacing)
{
    Start();
    cModelInstance* instance = Instance(Load(u"Graphics\\Walker.GR2"));
    EXPECT_EQ(Load(u"Graphics\\Walker.GR2")->m_iReferences, 1) << "the instance holds one";
    instance->SetScale(2, 2, 2);
    instance->SetPosition(1, 2, 3);
    EXPECT_TRUE(instance->m_bScaled);
    EXPECT_FLOAT_EQ(instance->m_World._11, 2);
    EXPECT_FLOAT_EQ(instance->m_World._33, 2);
    EXPECT_FLOAT_EQ(instance->m_World._41, 2);  // (y, z, x)
    EXPECT_FLOAT_EQ(instance->m_World._42, 3);
    EXPECT_FLOAT_EQ(instance->m_World._43, 1);
    instance->SetFacing(0.0f);
    EXPECT_FLOAT_EQ(instance->m_fYaw, -D3DX_PI / 2);
    EXPECT_NEAR(instance->GetFacing(), 0.0f, 1e-6f);
    instance->SetFacing(1.0f);
    EXPECT_NEAR(instance->GetFacing(), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(instance->m_World._42, 3);
    // A swaying map object: the shear goes into row 3, column 2 (variant 0)
    // or row 1, column 2 (variant 1) of the matrix applied first.
    instance->SetScale(1, 1, 1);
    instance->SetFacing(-D3DX_PI / 2);  // yaw 0
    instance->SetShearedWorld(0.5f, 0);
    EXPECT_NEAR(instance->m_World._32, 0.5f, 1e-6f);
    instance->SetShearedWorld(0.25f, 1);
    EXPECT_NEAR(instance->m_World._12, 0.25f, 1e-6f);
    EXPECT_NEAR(instance->m_World._32, 0.0f, 1e-6f);
    instance->SetScale(2, 2, 2);
    instance->SetUScale(1.0f);
    EXPECT_FALSE(instance->m_bUVScaled);
    instance->SetVScale(0.5f);
    EXPECT_TRUE(instance->m_bUVScaled);
    float square[4];
    ASSERT_NE(instance->GetBoundingSquare(square), nullptr);
    const float* b = instance->GetModelBounds();
    const float half = std::hypot(b[2] - b[0], b[3] - b[1]) * 0.5f * 2.0f;
    EXPECT_NEAR(square[0], (b[0] + b[2]) / 2 - half, 1e-4f);
    EXPECT_NEAR(square[3], (b[1] + b[3]) / 2 + half, 1e-4f);
    // Models without a database brightness give brightness 1 and leave the cycle alone.
    EXPECT_FLOAT_EQ(instance->m_fBrightness, 1.0f);
    EXPECT_FLOAT_EQ(NextBrightnessFactor(), 1.0f);
    EXPECT_FLOAT_EQ(NextBrightnessFactor(), 0.87f);
}

// The events of an animation whose time the control's local clock passed
// since the last call, in order, fired as the game's state machines do.
struct EventWatch {
    const cAnimation* animation;
    const cControl* control;
    float lastClock = 0.0f;
    std::vector<std::string> Poll()
    {
        std::vector<std::string> fired;
        const float clock = GrannyGetControlRawLocalClock(control->m_pGrannyControl);
        const float duration = GrannyGetControlDuration(control->m_pGrannyControl);
        for (int loop = int(std::floor(lastClock / duration)); loop <= int(std::floor(clock / duration)); ++loop)
            for (const cAnimationEvent& e : animation->m_Events) {
                const float at = loop * duration + e.time;
                if (at > lastClock && at <= clock)
                    fired.push_back(e.text);
            }
        lastClock = clock;
        return fired;
    }
};

TEST_F(ModelTest, AnInstancePlaysLoopsChangesSpeedAndFiresItsEvents)
{
    Start();
    cModelInstance* walker = Instance(Load(u"Graphics\\Walker.GR2"));
    cAnimation* walk = m_pSystem->LoadAnimation(u"Graphics\\Walker.GR2");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->m_Events.size(), 2u);
    EXPECT_STREQ(walk->m_Events.front().text, "FootLeft");
    EXPECT_FLOAT_EQ(walk->m_Events.front().time, 0.25f);
    EXPECT_EQ(walk->m_Events.front().lastFired, -1);
    EXPECT_EQ(m_pSystem->LoadAnimation(u"Graphics\\Walker.GR2"), walk);
    cControl* control = walker->AddAnimation(walk, true, 1.0f, 0, 0.0f, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(walker->m_pCurrentControl, control);
    EXPECT_EQ(walker->AddAnimation(walk, true, 1.0f, 0, 0.0f, nullptr, nullptr), control) << "one control a key";
    EXPECT_EQ(walker->FindControl(walk->m_iKey), control);

    EventWatch watch{walk, control};
    struct Step {
        double seconds;
        float speed;  // set before the frame
        std::vector<std::string> fired;
    };
    const Step steps[] = {
        {0.2, 1.0f, {}},
        {0.1, 1.0f, {"FootLeft"}},            // 0.3
        {0.5, 1.0f, {"FootRight"}},           // 0.8
        {0.5, 1.0f, {"FootLeft"}},            // 1.3, second loop
        {0.25, 2.0f, {"FootRight"}},          // 1.8
        {0.25, 2.0f, {"FootLeft"}},           // 2.3
        {1.0, 0.5f, {"FootRight"}},           // 2.8 at half speed
    };
    for (const Step& step : steps) {
        GrannySetControlSpeed(control->m_pGrannyControl, step.speed);
        walker->Update();  // draws as the render lists would
        m_pSystem->QueueForRender(walker, 0);
        Frame(step.seconds);
        walker->Update();
        EXPECT_EQ(watch.Poll(), step.fired) << "at " << watch.lastClock;
    }
    EXPECT_NEAR(GrannyGetControlRawLocalClock(control->m_pGrannyControl), 2.8f, 1e-4f);
}

TEST_F(ModelTest, StoppingStartingAndCompletingControls)
{
    Start();
    cModelInstance* walker = Instance(Load(u"Graphics\\Walker.GR2"));
    cAnimation* walk = m_pSystem->LoadAnimation(u"Graphics\\Walker.GR2");
    cControl* control = walker->AddAnimation(walk, true, 1.5f, 3, 0.0f, nullptr, nullptr);
    granny_control* g = control->m_pGrannyControl;
    Frame(0.5);
    walker->Update();
    // The first stop rewinds and deactivates; the second clears the current control.
    EXPECT_EQ(walker->StopCurrentControl(), nullptr);
    EXPECT_EQ(walker->m_pCurrentControl, control);
    EXPECT_FALSE(GrannyGetControlActive(g));
    EXPECT_FLOAT_EQ(GrannyGetControlRawLocalClock(g), 0.0f);
    EXPECT_EQ(GrannyGetControlLoopCount(g), 1);
    EXPECT_EQ(walker->StopCurrentControl(), control);
    EXPECT_EQ(walker->m_pCurrentControl, nullptr);
    // Starting with -1 and 0.0 keeps the loop count and the speed.
    GrannySetControlLoopCount(g, 4);
    walker->StartAnimation(walk->m_iKey, -1, 0.0f);
    EXPECT_EQ(walker->m_pCurrentControl, control);
    EXPECT_TRUE(GrannyGetControlActive(g));
    EXPECT_EQ(GrannyGetControlLoopCount(g), 4);
    EXPECT_FLOAT_EQ(GrannyGetControlSpeed(g), 1.5f);
    walker->StartAnimation(walk->m_iKey, 1, 1.0f);
    EXPECT_EQ(GrannyGetControlLoopCount(g), 1);
    walker->StartAnimation(12345, 1, 1.0f);  // no such control: nothing happens
    EXPECT_EQ(walker->m_pCurrentControl, control);
    // A control whose loops are done is stopped by the next update (it was
    // the control stopped last, so it stops being current).
    for (int i = 0; i < 12; ++i) {
        Frame(0.1);
        walker->Update();
    }
    EXPECT_TRUE(GrannyControlIsComplete(g));
    EXPECT_EQ(walker->m_pCurrentControl, nullptr);
}

TEST_F(ModelTest, AnAttachmentFollowsTheAnimatedBone)
{
    WriteModel("Graphics/Sword.GR2", RigidModel({RenderPoint(0, 0, 0), RenderPoint(0, 1, 0), RenderPoint(0.1f, 1, 0)},
                                                "", "Sword"));
    Start();
    cModelInstance* walker = Instance(Load(u"Graphics\\Walker.GR2"));
    cModelInstance* sword = Instance(Load(u"Graphics\\Sword.GR2"));
    walker->SetPosition(10, 20, 0);
    cAnimation* walk = m_pSystem->LoadAnimation(u"Graphics\\Walker.GR2");
    ASSERT_NE(walker->AddAnimation(walk, true, 1.0f, 0, 0.0f, nullptr, nullptr), nullptr);
    const int32_t head = walker->m_pModel->FindBone("Head");
    EXPECT_EQ(sword->AttachToBone(walker, 4), 4) << "bone == count: not attached";
    EXPECT_FALSE(sword->IsAttached());
    EXPECT_EQ(sword->AttachToBone(walker, head), 4);
    EXPECT_TRUE(sword->IsAttached());
    float lastZ = 0.0f;
    for (double t : {0.0, 0.25, 0.25, 0.25}) {
        Frame(t);
        m_pSystem->QueueForRender(sword, 0);  // the sword first: it poses its parent itself
        m_pSystem->QueueForRender(walker, 0);
        Frame(0.0);
        float bone[3];
        ASSERT_TRUE(walker->GetBonePosition("Head", bone));
        // The sword's world matrix is the head's; the bone position reads
        // back in game order.
        EXPECT_NEAR(sword->m_World._41, bone[1], 1e-4f);
        EXPECT_NEAR(sword->m_World._42, bone[2], 1e-4f);
        EXPECT_NEAR(sword->m_World._43, bone[0], 1e-4f);
        // The walker stands at game (10, 20); the spine leans sideways, along game x.
        EXPECT_NEAR(bone[1], 20.0f, 1e-3f);
        EXPECT_LE(std::fabs(bone[0] - 10.0f), 0.4f * kFeet * 0.5f + 1e-3f);
        lastZ = bone[2];
    }
    EXPECT_LT(lastZ, 0.8f * kFeet) << "the head dips while the spine leans";
    EXPECT_FALSE(walker->GetBonePosition("Tail", nullptr));
    EXPECT_FALSE(walker->GetBonePositionByIndex(-1, nullptr));
    EXPECT_EQ(sword->Detach(), walker);
    EXPECT_FALSE(sword->IsAttached());
}

TEST_F(ModelTest, RingBuffersGoAroundADeviceReset)
{
    Start();
    cModelDrawState& state = ModelDrawState();
    ASSERT_NE(state.rings[0].GetBuffer(), nullptr);
    m_pSystem->ReleaseDeviceBuffers();
    EXPECT_EQ(state.rings[0].GetBuffer(), nullptr);
    EXPECT_EQ(state.rings[1].GetBuffer(), nullptr);
    EXPECT_EQ(m_pSystem->GetFacingBatch()->GetCapacity(), 0);
    EXPECT_EQ(m_pSystem->RestoreDeviceBuffers(), D3D_OK);
    EXPECT_NE(state.rings[1].GetBuffer(), nullptr);
    // Two meshes of 10000 CPU-skinned vertices: ring 0 from 0, then ring 1 from 0.
    int32_t first = -1;
    EXPECT_EQ(AllocateRingVertices(10000, &first), &state.rings[0]);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(AllocateRingVertices(10000, &first), &state.rings[1]);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(AllocateRingVertices(100, &first), &state.rings[1]);
    EXPECT_EQ(first, 10000);
}

}  // namespace
