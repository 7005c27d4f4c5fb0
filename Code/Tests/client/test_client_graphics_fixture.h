// A started Granny system on the null device with the kingdom map's figures
// (the models mkunits ships) in the installation folder, and client objects
// of a small fake kind that tell the graphics whether they are hidden, which
// server object they show and which graphic is theirs.
#pragma once

#include <memory>
#include <string>

#include "../../Tools/KingdomUnitModels.h"
#include "../render/ModelFixture.h"
#include "battle/cCastleComponentDatabase.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectAccess.h"
#include "render/cModelInstance.h"
#include "shell/util_Game.h"

struct FakeClientObject : cClientGameObject
{
    bool hidden = false;
    cServerResourceObject* server = nullptr;
    cClientGraphic* graphic = nullptr;
};

class ClientGraphicsTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        for (const auto& [path, builder] : kingdom_units::MakeKingdomUnitFiles())
            WriteModel(path, builder);
        Start();
        sClientObjectReaders readers;
        readers.isHidden = [](const cClientGameObject* o) { return static_cast<const FakeClientObject*>(o)->hidden; };
        readers.serverObject = [](const cClientGameObject* o) {
            return static_cast<const FakeClientObject*>(o)->server;
        };
        readers.graphic = [](const cClientGameObject* o) {
            return static_cast<const FakeClientObject*>(o)->graphic;
        };
        SetClientObjectReaders(readers);
    }

    void TearDown() override
    {
        if (m_bComponentsLoaded)
            gGame.m_pCastleComponents = std::move(m_pSavedComponents);
        SetClientObjectReaders({});
        ModelTest::TearDown();
    }

    // The installation folder's castle component table stands in for the
    // game's until the test ends.
    void LoadCastleComponents()
    {
        if (!m_bComponentsLoaded)
            m_pSavedComponents = std::move(gGame.m_pCastleComponents);
        m_bComponentsLoaded = true;
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    }

    cModel* Model(const char16_t* name)
    {
        cModel* model = cClientModel::LoadModelFile(name);
        EXPECT_NE(model, nullptr) << "no model " << U16ToUtf8(name);
        return model;
    }

    // How many times the instance is queued in the render list.
    int32_t QueuedIn(int32_t list, const cModelInstance* instance) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < m_pSystem->GetRenderCount(list); ++i)
            count += m_pSystem->GetRenderEntry(list, i) == instance;
        return count;
    }

    int32_t QueuedTotal() const
    {
        int32_t count = 0;
        for (int32_t list = 0; list < cGrannySystem::kRenderLists; ++list)
            count += m_pSystem->GetRenderCount(list);
        return count;
    }

    std::unique_ptr<cCastleComponentDatabase> m_pSavedComponents;
    bool m_bComponentsLoaded = false;

    static constexpr const char16_t* kKnight = u"Graphics\\Battle Level\\Soldiers\\Meshes\\High\\Knight_WLDR.gr2";
    static constexpr const char16_t* kBoat = u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Stand.gr2";
};
