// Drawing models on the null device: the render lists with their presets,
// order and limits, CPU skinning into the ring buffers, the model database
// and the shared-animation table, and the camera-facing batch.
#include <gtest/gtest.h>

#include <cstring>

#include "ModelFixture.h"
#include "render/cFacingModelBatch.h"
#include "render/cMergedModelBatch.h"
#include "render/cModelManager.h"
#include "render/cSharedAnimationManager.h"
#include "render/cStaticModelBatch.h"

namespace {

struct Vertex {
    float p[3], n[3], uv[2];
};

// The vertices of the draw, as the device read them.
std::vector<Vertex> Vertices(const platform::d3d::NullDraw& draw)
{
    std::vector<Vertex> out(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(Vertex));
    return out;
}

TEST_F(ModelTest, EachListGetsItsRenderStatePreset)
{
    Start();
    struct Case {
        int32_t list;
        DWORD lighting, zEnable, alphaBlend, alphaRef, srcBlend;
    };
    const Case cases[] = {
        {0, TRUE, TRUE, FALSE, 0, D3DBLEND_ONE},        {1, TRUE, FALSE, TRUE, 31, D3DBLEND_SRCALPHA},
        {6, FALSE, TRUE, TRUE, 31, D3DBLEND_SRCALPHA},  {7, TRUE, TRUE, TRUE, 31, D3DBLEND_SRCALPHA},
        {9, TRUE, FALSE, TRUE, 31, D3DBLEND_SRCALPHA},
    };
    for (const Case& c : cases) {
        ApplyModelListStates(c.list);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW)) << c.list;
        EXPECT_EQ(RenderState(D3DRS_ZBIAS), 1u) << c.list;
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), c.lighting) << c.list;
        EXPECT_EQ(RenderState(D3DRS_ZENABLE), c.zEnable) << c.list;
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.alphaBlend) << c.list;
        EXPECT_EQ(RenderState(D3DRS_ALPHAREF), c.alphaRef) << c.list;
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.srcBlend) << c.list;
    }
    // List 1 leaves the depth function as list 0 set it.
    g_pRenderStateManager->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    ApplyModelListStates(1);
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), DWORD(D3DCMP_ALWAYS));
}

TEST_F(ModelTest, ListsDrawEachInstanceOnceAndEmpty)
{
    Start();
    cModel* dummy = m_pSystem->GetDummyModel();
    cModelInstance* a = Instance(dummy);
    cModelInstance* b = Instance(dummy);
    m_pSystem->QueueForRender(a, 0);
    m_pSystem->QueueForRender(a, 5);  // queued twice: drawn once, in the first list
    m_pSystem->QueueForRender(b, 3);
    m_pSystem->QueueForRender(b, 10);  // no such list
    m_pSystem->QueueForRender(b, -1);
    EXPECT_EQ(ModelDrawState().modelsQueued, 3);
    Frame(0.1);
    EXPECT_EQ(m_pRec->draws.size(), 2u);
    EXPECT_EQ(ModelDrawState().modelsDrawn, 2);
    for (int32_t list = 0; list < cGrannySystem::kRenderLists; ++list)
        EXPECT_EQ(m_pSystem->GetRenderCount(list), 0) << list;
    // The rigid cube's world transform is its bone's composite matrix: the
    // instance's placement (game (1, 2, 3) is render (2, 3, 1)).
    a->SetPosition(1, 2, 3);
    m_pSystem->QueueForRender(a, 0);
    Frame(0.1);
    EXPECT_FLOAT_EQ(CachedTransform(D3DTS_WORLD)._41, 2.0f);
    EXPECT_FLOAT_EQ(CachedTransform(D3DTS_WORLD)._42, 3.0f);
    EXPECT_FLOAT_EQ(CachedTransform(D3DTS_WORLD)._43, 1.0f);
    ResetModelCounters();
    EXPECT_EQ(ModelDrawState().modelsQueued, 0);
    EXPECT_EQ(ModelDrawState().modelsDrawn, 0);
}

TEST_F(ModelTest, AListHoldsAtMost4096Instances)
{
    Start();
    cModelInstance* instance = Instance(m_pSystem->GetDummyModel());
    for (int i = 0; i < 4097; ++i)
        m_pSystem->QueueForRender(instance, 2);
    EXPECT_EQ(m_pSystem->GetRenderCount(2), 4096);
    EXPECT_EQ(ModelDrawState().modelsQueued, 4097);
    Frame(0.1);
    EXPECT_EQ(m_pRec->draws.size(), 1u) << "one instance, drawn once a frame";
}

TEST_F(ModelTest, ListsSortByMaterialThenModelAndSkipRepeatedBuffers)
{
    WriteModel("Graphics/Crate.GR2", RigidModel({RenderPoint(0, 0, 0), RenderPoint(1, 0, 0), RenderPoint(0, 1, 0)}));
    Start();
    cModel* crate = Load(u"Graphics\\Crate.GR2");
    cModel* dummy = m_pSystem->GetDummyModel();
    std::vector<cModelInstance*> queued;
    for (int i = 0; i < 6; ++i)
        queued.push_back(Instance(i % 2 ? crate : dummy));
    for (cModelInstance* instance : queued)
        m_pSystem->QueueForRender(instance, 0);
    // What the sort gives: keys ascending, models ascending within a key.
    std::vector<cModelInstance*> expected = queued;
    std::stable_sort(expected.begin(), expected.end(), [](const cModelInstance* x, const cModelInstance* y) {
        auto key = [](const cModelInstance* i) { return reinterpret_cast<uintptr_t>(i->m_pModel->m_Meshes[0]->m_pMaterial); };
        if (key(x) != key(y))
            return key(x) < key(y);
        return reinterpret_cast<uintptr_t>(x->m_pModel) < reinterpret_cast<uintptr_t>(y->m_pModel);
    });
    Frame(0.1);
    ASSERT_EQ(m_pRec->draws.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(m_pRec->draws[i].primitiveCount, expected[i]->m_pModel == dummy ? 12u : 1u) << i;
    // Instances of one model share their buffers: two stream and index changes in all.
    EXPECT_EQ(m_pRec->Count("SetStreamSource"), 2u);
    EXPECT_EQ(m_pRec->Count("SetIndices"), 2u);
}

TEST_F(ModelTest, SkinnedInstancesAreDeformedIntoTheRings)
{
    Start();
    cModel* walker = Load(u"Graphics\\Walker.GR2");
    cAnimation* walk = m_pSystem->LoadAnimation(u"Graphics\\Walker.GR2");
    cModelInstance* still = Instance(walker);
    cModelInstance* moving = Instance(walker);
    moving->AddAnimation(walk, true, 1.0f, 0, 0.0f, nullptr, nullptr);
    moving->SetUScale(2.0f);
    Frame(0.25);  // the spine leans 30 degrees
    m_pSystem->QueueForRender(still, 4);
    m_pSystem->QueueForRender(moving, 4);
    Frame(0.0);
    ASSERT_EQ(m_pRec->draws.size(), 2u);
    const std::string ring =
        "Lock(VB#" + std::to_string(platform::d3d::ResourceSerial(ModelDrawState().rings[0].GetBuffer()));
    EXPECT_TRUE(m_pRec->Contains(ring + ",0,3840,0x00002800)")) << "the first vertices discard the ring";
    EXPECT_TRUE(m_pRec->Contains(ring + ",3840,3840,0x00001800)")) << "the next ones append";
    // Which draw is which follows the sort; the still one has the rest pose.
    const cModelInstance* first = m_pSystem->GetRenderEntry(4, 0);
    const std::vector<Vertex> v0 = Vertices(m_pRec->draws[first == still ? 0 : 1]);
    const std::vector<Vertex> v1 = Vertices(m_pRec->draws[first == still ? 1 : 0]);
    ASSERT_EQ(v0.size(), 120u);
    ASSERT_EQ(v1.size(), 120u);
    float headMoved = 0.0f;
    for (size_t i = 48; i < 72; ++i)
        headMoved = std::max(headMoved, std::fabs(v1[i].p[2] - v0[i].p[2]));
    EXPECT_GT(headMoved, 0.5f);
    EXPECT_NEAR(v0[0].p[1], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v1[1].uv[0], 2.0f * v0[1].uv[0]);
    EXPECT_FLOAT_EQ(v1[1].uv[1], v0[1].uv[1]);
    const D3DXMATRIX world = CachedTransform(D3DTS_WORLD);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&world));
}

TEST_F(ModelTest, TheBillboardFollowsTheFrameAngles)
{
    Start(nullptr, 0.0f, 0.0f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&ModelDrawState().billboardMatrix));
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    m_pSystem->RenderFrame(30.0f, 90.0f, view);
    D3DXMATRIX ry, rz;
    D3DXMatrixRotationY(&ry, -30.0f * D3DX_PI / 180.0f);
    D3DXMatrixRotationZ(&rz, D3DX_PI / 2.0f);
    const D3DXMATRIX expected = ry * rz;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ModelDrawState().billboardMatrix(r, c), expected(r, c), 1e-6f);
    EXPECT_EQ(ModelDrawState().frameCounter, 1);
}

// ---------------------------------------------------------------------------
// Databases

TEST_F(ModelTest, ModelDatabaseRowsLoad)
{
    const std::string longTexture(1024, 't');
    WriteTable("Graphics/ModelDB.txt",
               "; model\ttexture\tbrightness\tbone\talt1\talt2\tpreload\r\n"
               "Knight.GR2\tKnight.tga\t100\tHand_R\tKnightB.tga\tKnightC.tga\t0\r\n"
               "Tree.gr2\t\t0\r\n"
               "\tOrphan.tga\r\n"
               "Walker.GR2\t" + longTexture + "\t55.5\t\t\t\t1\r\n");
    WriteModel("Graphics/Battle Level/Soldiers/Meshes/Medium/Walker.GR2", gltf_build::MakeWalkerModel());
    Start("Graphics\\ModelDB.txt");
    const cModelManager& db = *m_pSystem->GetModelDatabase();
    EXPECT_EQ(db.GetRowCount(), 4);
    const cModelDatabaseEntry* knight = db.Find("knight.gr2");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->texture, "Knight.tga");
    EXPECT_FLOAT_EQ(knight->brightness, 100.0f);
    EXPECT_EQ(knight->attachBone, "Hand_R");
    EXPECT_EQ(knight->texture1, "KnightB.tga");
    EXPECT_EQ(knight->texture2, "KnightC.tga");
    const cModelDatabaseEntry* tree = db.Find("Tree.gr2");
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->texture.has_value()) << "an empty cell leaves the field null";
    EXPECT_FLOAT_EQ(tree->brightness, 0.0f);
    const cModelDatabaseEntry* orphan = db.Find("");
    ASSERT_NE(orphan, nullptr) << "an empty first cell is an entry under hash 0";
    EXPECT_EQ(orphan->texture, "Orphan.tga");
    const cModelDatabaseEntry* walker = db.Find("Walker.GR2");
    ASSERT_NE(walker, nullptr);
    EXPECT_FALSE(walker->texture.has_value()) << "1024 characters are too many";
    EXPECT_FLOAT_EQ(walker->brightness, 55.5f);
    EXPECT_EQ(db.Find("Horse.GR2"), nullptr);
    // The preloaded model is cached with its reference and its entry.
    cModel* preloaded = m_pSystem->FindCachedModel(u"Graphics/Battle Level/Soldiers/Meshes/Medium/Walker.GR2");
    ASSERT_NE(preloaded, nullptr);
    EXPECT_EQ(preloaded->m_iReferences, 1);
    EXPECT_EQ(preloaded->m_pDatabaseEntry, walker);
    // A database brightness gives instances the brightness cycle.
    EXPECT_FLOAT_EQ(Instance(preloaded)->m_fBrightness, 1.0f);
    EXPECT_FLOAT_EQ(Instance(preloaded)->m_fBrightness, 0.87f);
    EXPECT_FLOAT_EQ(Instance(preloaded)->m_fBrightness, 0.98f);
}

TEST_F(ModelTest, SharedAnimationRowsLoadTheirMeshesAndMarkTheirAnimations)
{
    WriteModel("Graphics/Battle Level/Soldiers/Meshes/High/Walker.GR2", gltf_build::MakeWalkerModel());
    WriteModel("Graphics/Anims/Walk.GR2", gltf_build::MakeWalkerModel());
    WriteTable("Graphics/SharedAnimDB.txt",
               "Walk.GR2\tWalker.GR2\r\n"
               "\tSkipped.GR2\r\n"
               "Run.GR2\t" + std::string(240, 'x') + ".GR2\r\n");
    Start();
    cSharedAnimationManager& shared = *m_pSystem->GetSharedAnimations();
    ASSERT_TRUE(shared.Load("Graphics\\SharedAnimDB.txt"));
    EXPECT_EQ(shared.GetRowCount(), 2);
    const cSharedAnimationEntry* walk = shared.Find("WALK.gr2");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->meshPath, "Graphics/Battle Level/Soldiers/Meshes/High/Walker.GR2");
    ASSERT_NE(walk->model, nullptr);
    EXPECT_NE(walk->model, m_pSystem->GetDummyModel());
    EXPECT_EQ(walk->model->m_iReferences, 1);
    const cSharedAnimationEntry* run = shared.Find("Run.GR2");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->model, nullptr) << "a path over 255 characters loads nothing";
    EXPECT_EQ(m_pSystem->FindCachedModel(u"Graphics/Battle Level/Soldiers/Meshes/High/Skipped.GR2"), nullptr);
    cAnimation* animation = m_pSystem->LoadAnimation(u"Graphics\\Anims\\Walk.GR2");
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->m_bIsShared);
    EXPECT_EQ(animation->m_pSharedModel, walk->model);
    EXPECT_STREQ(animation->m_SharedMeshName, walk->meshPath.c_str());
}

// ---------------------------------------------------------------------------
// The camera-facing batch

class FacingTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        WriteModel("Graphics/Soldier.GR2",
                   RigidModel({RenderPoint(-1, 0, 0), RenderPoint(1, 2, 0), RenderPoint(0, 1, 0)},
                              "AlwaysFaceCamera = TRUE", "Soldier"));
        WriteTable("Graphics/ModelDB.txt", "Soldier.GR2\t\t100\r\n");
        Start("Graphics\\ModelDB.txt");
        m_pSoldier = Load(u"Graphics\\Soldier.GR2");
        ASSERT_TRUE(m_pSoldier->m_bAlwaysFaceCamera);
    }

    void FrameWithView(const D3DXMATRIX& view)
    {
        platform::granny::AdvanceManualClock(0.1);
        m_pDev->BeginScene();
        m_pSystem->RenderFrame(0.0f, 0.0f, view);
        m_pDev->EndScene();
    }

    cModel* m_pSoldier = nullptr;
};

struct FacingVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

TEST_F(FacingTest, QueuedSoldiersBecomeOneDrawOfQuads)
{
    cFacingModelBatch& batch = *m_pSystem->GetFacingBatch();
    cModelInstance* a = Instance(m_pSoldier);
    cModelInstance* b = Instance(m_pSoldier);
    a->SetPosition(10, 20, 0);
    b->SetPosition(30, 40, 5);
    EXPECT_FLOAT_EQ(a->m_fBrightness, 1.0f);
    EXPECT_FLOAT_EQ(b->m_fBrightness, 0.87f);
    m_pSystem->QueueForRender(a, 6);
    m_pSystem->QueueForRender(b, 6);
    m_pSystem->QueueForRender(b, 6);  // twice: one quad
    EXPECT_EQ(batch.GetEntryCount(), 2);
    EXPECT_EQ(batch.GetGroupCount(), 1);
    EXPECT_EQ(m_pSystem->GetRenderCount(6), 0);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    FrameWithView(view);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    const platform::d3d::NullDraw& draw = m_pRec->draws[0];
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.fvf, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    ASSERT_EQ(draw.vertices.size(), 8 * sizeof(FacingVertex));
    std::vector<FacingVertex> v(8);
    std::memcpy(v.data(), draw.vertices.data(), draw.vertices.size());
    // Most recent first: b, then a. Identity view: right = (0, 1, 0) and
    // up = (0, 0, 1) in game order; the square bounds are (-1, -1, 2, 2).
    EXPECT_EQ(v[0].colour, 0xFFDDDDDDu) << "100 x 0.87 x 2.55 = 221";
    EXPECT_EQ(v[4].colour, cFacingModelBatch::Colour(100.0f, 1.0f));
    const float bx = 30 - 1.55f, by = 40 - 1.55f, bz = 5;
    // Corner A = minX * right + maxY * up, with (u, v) (0, 0); written in render order (y, z, x).
    EXPECT_NEAR(v[0].x, by - 1.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, bz + 2.0f, 1e-4f);
    EXPECT_NEAR(v[0].z, bx, 1e-4f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    EXPECT_NEAR(v[2].x, by + 2.0f, 1e-4f);
    EXPECT_NEAR(v[2].y, bz - 1.0f, 1e-4f);
    EXPECT_EQ(batch.GetEntryCount(), 0);
    EXPECT_EQ(ModelDrawState().modelsDrawn, 2);
}

TEST_F(FacingTest, TheBatchTakes2048EntriesAndGrowsItsBuffersBy256)
{
    cFacingModelBatch& batch = *m_pSystem->GetFacingBatch();
    std::vector<cModelInstance*> soldiers;
    for (int i = 0; i < 2049; ++i)
        soldiers.push_back(Instance(m_pSoldier));
    for (int i = 0; i < 300; ++i)
        m_pSystem->QueueForRender(soldiers[size_t(i)], 6);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    FrameWithView(view);
    EXPECT_EQ(batch.GetCapacity(), 512);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 600u);
    for (cModelInstance* soldier : soldiers)
        m_pSystem->QueueForRender(soldier, 6);
    EXPECT_EQ(batch.GetEntryCount(), 2048) << "the 2049th is not drawn";
    m_pRec->Clear();
    FrameWithView(view);
    EXPECT_EQ(batch.GetCapacity(), 2048);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 4096u);
    // Released before a reset, made again at the next frame with entries.
    m_pSystem->ReleaseDeviceBuffers();
    EXPECT_EQ(batch.GetCapacity(), 0);
    m_pSystem->QueueForRender(soldiers[0], 6);
    FrameWithView(view);
    EXPECT_EQ(batch.GetCapacity(), 256);
    EXPECT_EQ(cFacingModelBatch::Colour(100.0f, 0.87f), 0xFFDDDDDDu);
}

// Instances that stand still are drawn merged: their meshes moved into world
// space (normals by the inverse transpose), one draw per material and ground
// cell in the view; the same queue again keeps the merged buffers, a moved
// instance builds them anew; an instance that can move is drawn on its own.
TEST_F(ModelTest, StillInstancesAreDrawnMergedByCellInView)
{
    Start();
    cModel* dummy = m_pSystem->GetDummyModel();
    auto placed = [&](float x, float y) {
        cModelInstance* instance = Instance(dummy);
        instance->SetPosition(x, y, 0.0f);
        instance->SetScale(0.5f, 0.5f, 0.5f);
        return instance;
    };
    // The cube drawn alone: its vertices as the mesh holds them and its world.
    cModelInstance* alone = placed(10, 0);
    m_pSystem->QueueForRender(alone, 0);
    Frame(0.1);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    const std::vector<Vertex> mesh = Vertices(m_pRec->draws[0]);
    const D3DXMATRIX world = CachedTransform(D3DTS_WORLD);

    // With the identity view: game x is the depth, so (-10, 0) lies behind.
    cModelInstance* near = placed(10, 0);
    cModelInstance* far = placed(40, 5);  // another cell
    cModelInstance* behind = placed(-10, 0);
    auto queue = [&] {
        for (cModelInstance* instance : {near, far, behind})
            m_pSystem->QueueStaticForRender(instance, 0);
    };
    ResetModelCounters();
    m_pRec->Clear();
    queue();
    Frame(0.1);
    cStaticModelBatch& batch = *m_pSystem->GetStaticBatch();
    EXPECT_EQ(ModelDrawState().modelsQueued, 3);
    EXPECT_EQ(ModelDrawState().modelsDrawn, 2) << "the one behind the camera is not drawn";
    ASSERT_EQ(m_pRec->draws.size(), 2u);
    EXPECT_EQ(batch.GetCellCount(), 3);
    EXPECT_FLOAT_EQ(CachedTransform(D3DTS_WORLD)._41, 0.0f);
    const std::vector<Vertex> merged = Vertices(m_pRec->draws[0]);
    ASSERT_EQ(merged.size(), mesh.size());
    for (size_t i = 0; i < mesh.size(); ++i) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, reinterpret_cast<const D3DXVECTOR3*>(mesh[i].p), &world);
        EXPECT_NEAR(merged[i].p[0], p.x, 1e-4f) << i;
        EXPECT_NEAR(merged[i].p[1], p.y, 1e-4f) << i;
        EXPECT_NEAR(merged[i].p[2], p.z, 1e-4f) << i;
        // A half-size world doubles the normal, as the device's inverse transpose would.
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(merged[i].n[a], 2.0f * mesh[i].n[a], 1e-4f) << i;
        EXPECT_EQ(merged[i].uv[0], mesh[i].uv[0]) << i;
    }
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, m_pRec->draws[1].primitiveCount);

    queue();
    Frame(0.1);
    EXPECT_EQ(batch.GetBuildCount(), 1) << "the same queue keeps the buffers";
    far->SetPosition(41, 5, 0);
    queue();
    Frame(0.1);
    EXPECT_EQ(batch.GetBuildCount(), 2);

    // One that follows a bone is queued as any other.
    behind->AttachToBone(near, 0);
    EXPECT_FALSE(cStaticModelBatch::CanMerge(*behind));
    EXPECT_TRUE(cStaticModelBatch::CanMerge(*near));
    m_pRec->Clear();
    m_pSystem->QueueStaticForRender(behind, 0);
    EXPECT_EQ(m_pSystem->GetRenderCount(0), 1);
    m_pSystem->QueueStaticForRender(near, 1);
    EXPECT_EQ(m_pSystem->GetRenderCount(1), 1) << "only list 0 merges";
    Frame(0.1);
}

// Instances queued to be merged that stand together in a list's order and
// share a material are drawn with one draw: their triangles moved into world
// space, in the list's order, with the world transform identity. What the
// device would not draw is left out: with the identity view and projection a
// prop's clockwise triangle (culled) and its triangle beyond the right side.
TEST_F(ModelTest, MergedInstancesOfOneMaterialBecomeOneDrawOfWhatTheDeviceWouldDraw)
{
    const std::vector<std::array<float, 3>> points = {
        RenderPoint(0, 0, 0),      RenderPoint(0.5f, 0, 0), RenderPoint(0, 0.5f, 0),   // anticlockwise: drawn
        RenderPoint(0, 0, 0),      RenderPoint(0, 0.5f, 0), RenderPoint(0.5f, 0, 0),   // clockwise: culled
        RenderPoint(2.0f, 0, 0),   RenderPoint(2.5f, 0, 0), RenderPoint(2.0f, 0.5f, 0),  // beyond the view
    };
    WriteModel("Graphics/Prop.GR2", RigidModel(points));
    Start();
    cModel* prop = Load(u"Graphics\\Prop.GR2");
    cModelInstance* a = Instance(prop);
    cModelInstance* b = Instance(prop);
    cModelInstance* alone = Instance(prop);
    b->SetPosition(0.0f, 0.25f, -0.5f);  // render (0.25, -0.5, 0)
    ASSERT_TRUE(cMergedModelBatch::CanMerge(*a));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pDev->SetTransform(D3DTS_VIEW, &identity);
    m_pDev->SetTransform(D3DTS_PROJECTION, &identity);

    m_pSystem->QueueMergedForRender(a, 4);
    m_pSystem->QueueMergedForRender(b, 4);
    m_pSystem->QueueMergedForRender(a, 5);  // drawn once, in the first list
    Frame(0.1);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(ModelDrawState().modelsDrawn, 2);
    const platform::d3d::NullDraw& draw = m_pRec->draws[0];
    ASSERT_EQ(draw.primitiveCount, 2u);
    const std::vector<Vertex> v = Vertices(draw);
    ASSERT_EQ(v.size(), 6u) << "only the vertices of drawn triangles";
    const float expected[6][3] = {{0, 0, 0},     {0.5f, 0, 0},     {0, 0.5f, 0},
                                  {0.25f, -0.5f, 0}, {0.75f, -0.5f, 0}, {0.25f, 0, 0}};
    for (size_t i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v[draw.indices[i]].p[k], expected[i][k], 1e-4f) << i << " " << k;
    const D3DXMATRIX world = CachedTransform(D3DTS_WORLD);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&world));
    const cMergedModelBatch& batch = *m_pSystem->GetMergedBatch();
    EXPECT_EQ(batch.GetRunCount(), 1);
    EXPECT_EQ(batch.GetTriangleCount(), 2);

    // One queued on its own between them splits the run and keeps its place;
    // the Granny system's lists keep their order for a material and model.
    m_pRec->Clear();
    m_pSystem->QueueMergedForRender(a, 4);
    m_pSystem->QueueForRender(alone, 4);
    m_pSystem->QueueMergedForRender(b, 4);
    Frame(0.1);
    ASSERT_EQ(m_pRec->draws.size(), 3u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 1u);
    EXPECT_EQ(m_pRec->draws[1].primitiveCount, 3u) << "drawn alone, as the device gets it";
    EXPECT_EQ(m_pRec->draws[2].primitiveCount, 1u);
    EXPECT_NEAR(Vertices(m_pRec->draws[2])[0].p[0], 0.25f, 1e-4f);
    EXPECT_EQ(m_pSystem->GetMergedBatch()->GetRunCount(), 2);
}

// What cannot be merged is drawn as the lists draw it (a skinned model
// through the rings); after a lost device the batch makes its buffers again.
TEST_F(ModelTest, MergedQueuesFallBackAndSurviveALostDevice)
{
    Start();
    cModel* walker = Load(u"Graphics\\Walker.GR2");
    cModelInstance* skinned = Instance(walker);
    cModelInstance* cube = Instance(m_pSystem->GetDummyModel());
    cube->SetScale(0.1f, 0.1f, 0.1f);
    EXPECT_FALSE(cMergedModelBatch::CanMerge(*skinned));
    m_pSystem->QueueMergedForRender(skinned, 4);
    m_pSystem->QueueMergedForRender(cube, 4);
    Frame(0.1);
    ASSERT_EQ(m_pRec->draws.size(), 2u);
    EXPECT_EQ(ModelDrawState().modelsDrawn, 2);
    const std::string ring =
        "Lock(VB#" + std::to_string(platform::d3d::ResourceSerial(ModelDrawState().rings[0].GetBuffer()));
    EXPECT_TRUE(m_pRec->Contains(ring + ",0,3840,0x00002800)"));
    const UINT cubeTriangles = m_pRec->draws[m_pSystem->GetRenderEntry(4, 0) == cube ? 0 : 1].primitiveCount;
    EXPECT_GT(cubeTriangles, 0u);

    m_pSystem->ReleaseDeviceBuffers();
    EXPECT_EQ(m_pSystem->GetMergedBatch()->GetVertexBuffer(), nullptr);
    m_pRec->Clear();
    m_pSystem->QueueMergedForRender(cube, 4);
    Frame(0.1);
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, cubeTriangles);
    EXPECT_NE(m_pSystem->GetMergedBatch()->GetVertexBuffer(), nullptr);
}

}  // namespace
