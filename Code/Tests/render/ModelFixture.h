// A scene on the null device with a started Granny system, the dummy model in
// the installation folder, a clock that moves only when a test says so, and
// helpers that write model files and tables for the system to read.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "../../Tools/GltfModelBuilder.h"
#include "SceneFixture.h"
#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"

class ModelTest : public SceneTest
{
protected:
    static constexpr float kFeet = 3.281f;  // game units a metre

    void SetUp() override
    {
        SceneTest::SetUp();
        // The cache may hold a vertex format an earlier test's device had.
        FreshRenderStateCache(m_pDev);
        platform::granny::UseManualClock(true);
        ResetBrightnessCycle();
        WriteModel("Graphics/DummyModel.GR2", gltf_build::MakeDummyModel());
        WriteModel("Graphics/Walker.GR2", gltf_build::MakeWalkerModel());
    }

    void TearDown() override
    {
        for (cModelInstance* instance : m_Instances)
            delete instance;
        m_Instances.clear();
        m_pSystem.reset();
        platform::granny::UseManualClock(false);
        SceneTest::TearDown();
    }

    // Starts the Granny system (with the model database when given).
    void Start(const char* database = nullptr, float pitch = 0.0f, float yaw = 0.0f)
    {
        m_pSystem = std::make_unique<cGrannySystem>();
        ASSERT_TRUE(m_pSystem->Init(pitch, yaw, database, 2));
        m_pRec->Clear();
    }

    void WriteInstallFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path path = m_Folder / "install" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        cFileSystem::InvalidateCache();
    }

    void WriteModel(const std::string& name, const gltf_build::Builder& b) const { WriteInstallFile(name, b.Glb()); }

    void WriteTable(const std::string& name, const std::string& text) const
    {
        WriteInstallFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    cModel* Load(const std::u16string& name, bool counted = false)
    {
        return m_pSystem->LoadModel(name.c_str(), nullptr, nullptr, nullptr, counted);
    }

    // An instance the fixture deletes at the end.
    cModelInstance* Instance(cModel* model)
    {
        cModelInstance* instance = m_pSystem->CreateModelInstance(model);
        m_Instances.push_back(instance);
        return instance;
    }

    // One frame of seconds: draws the queued lists and moves the clocks.
    void Frame(double seconds)
    {
        platform::granny::AdvanceManualClock(seconds);
        D3DXMATRIX view;
        D3DXMatrixIdentity(&view);
        m_pDev->BeginScene();
        m_pSystem->RenderFrame(0.0f, 0.0f, view);
        m_pDev->EndScene();
    }

    // A rigid one-mesh model whose vertices lie at the given glTF points, with
    // the user-properties text.
    static gltf_build::Builder RigidModel(const std::vector<std::array<float, 3>>& points,
                                          const std::string& properties = {}, const std::string& name = "Prop")
    {
        gltf_build::Builder b;
        b.Scene().name = name;
        const int node = b.AddNode(name, -1);
        std::vector<gltf_build::Builder::Vertex> vertices;
        std::vector<uint16_t> indices;
        for (const auto& p : points) {
            gltf_build::Builder::Vertex v{};
            std::memcpy(v.position, p.data(), sizeof v.position);
            v.normal[1] = 1.0f;
            indices.push_back(uint16_t(vertices.size()));
            vertices.push_back(v);
        }
        while (indices.size() % 3)
            indices.push_back(0);
        b.AddMesh(node, name, vertices, indices, {}, {}, properties);
        return b;
    }

    // The glTF point whose game-basis (render) position is (x, y, z).
    static std::array<float, 3> RenderPoint(float x, float y, float z)
    {
        return {-z / kFeet, y / kFeet, -x / kFeet};
    }

    std::unique_ptr<cGrannySystem> m_pSystem;
    std::vector<cModelInstance*> m_Instances;
};
