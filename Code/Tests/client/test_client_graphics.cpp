// The client graphic bases: drawing by detail level, instances and their
// release, the emitters on anchor bones, the decorations of armies and ships,
// and the marks of hidden objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/cCastleComponentDatabase.h"
#include "client/cClientGraphic.h"
#include "render/cMaterial.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceShipData.h"
#include "shell/util_Game.h"
#include "test_client_graphics_fixture.h"

namespace {

// Adds models with named bones to the graphics fixture. The bones stand at x 1, 2, 3 and so on in
// the order given, and that order decides which emitter is kept.
class ClientModelTest : public ClientGraphicsTest
{
protected:
    // A one-mesh model with further bones of the given names, 1 m apart.
    void WriteAnchoredModel(const std::string& file, const std::vector<std::string>& bones)
    {
        gltf_build::Builder b = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, "Anchored");
        double x = 1;
        for (const std::string& bone : bones)
            b.AddNode(bone, 0, {x++, 0, 0});
        WriteModel(file, b);
    }
};

TEST_F(ClientModelTest, AModelIsDrawnOnlyUpToTheCurrentDetailLevel)
{
    const struct {
        int8_t level;
        // Level 3 is still drawn and 4 is not, so the limit itself is included. A graphic is shown
        // when its level is at most the current one, which is 3 here.
        bool drawn;
    } cases[] = {{0, true}, {3, true}, {4, false}, {5, false}};
    for (const auto& c : cases) {
        FakeClientObject owner;
        cClientResourceGraphic graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(Model(kKnight)));
        graphic.m_iDetailLevel = c.level;
        graphic.DrawAt(1, 2, 3, cFixed::FromFloat(0.25f), cClientGraphic::GROUP_FIGURES);
        EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.m_pInstance), c.drawn ? 1 : 0)
            << "detail level " << int(c.level);
        // Ends the frame, so that the next case starts with empty queues.
        Frame(0.1);
    }
}

TEST_F(ClientModelTest, DrawAtPlacesAndFacesTheInstance)
{
    FakeClientObject owner;
    cClientModel graphic(&owner);
    // Drawing before a model is set must be harmless: with no instance to place, nothing is
    // queued.
    graphic.DrawAt(1, 2, 3, cFixed(), 2);  // no instance: nothing
    EXPECT_EQ(QueuedTotal(), 0);
    ASSERT_TRUE(graphic.SetModel(Model(kKnight)));
    // The direction is given in turns and the instance's facing in radians with the opposite sign:
    // 0.25 of a turn becomes -0.25 times 2 pi, about -1.571.
    graphic.DrawAt(10, 20, 5, cFixed::FromFloat(0.25f), 2);
    const float* p = graphic.m_pInstance->GetPosition();
    EXPECT_FLOAT_EQ(p[0], 10);
    EXPECT_FLOAT_EQ(p[1], 20);
    EXPECT_FLOAT_EQ(p[2], 5);
    // A quarter turn becomes a facing of a quarter turn the other way.
    EXPECT_NEAR(graphic.m_pInstance->GetFacing(), -3.14159265f / 2, 1e-5f);
    EXPECT_EQ(QueuedIn(2, graphic.m_pInstance), 1);
}

TEST_F(ClientModelTest, SetModelReleasesTheInstanceItReplaces)
{
    cModel* knight = Model(kKnight);
    // Each instance holds a reference to its model, so the count shows whether an instance was
    // deleted or lost.
    const int32_t references = knight->m_iReferences;
    {
        FakeClientObject owner;
        cClientModel graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(knight));
        cModelInstance* first = graphic.m_pInstance;
        ASSERT_TRUE(graphic.SetModel(knight));
        EXPECT_NE(graphic.m_pInstance, first);
        // Had the first instance been kept, the count would be 2 above the start. The new one is
        // made before this check, so 1 means the old one was released.
        EXPECT_EQ(knight->m_iReferences, references + 1);  // the first instance is gone
        // A null model is refused before anything is released, so the graphic keeps showing what
        // it had.
        EXPECT_FALSE(graphic.SetModel(nullptr));
        EXPECT_NE(graphic.m_pInstance, nullptr);
    }
    // Leaving the block destroys the graphic, and its destructor must give back the last
    // reference.
    EXPECT_EQ(knight->m_iReferences, references);
}

TEST_F(ClientModelTest, ReleaseInstanceDeletesAndClears)
{
    cModelInstance* instance = m_pSystem->CreateModelInstance(Model(kKnight));
    // The call takes the address of the pointer so that it can clear it. This is what makes a
    // second call on the same variable harmless.
    cClientModel::ReleaseInstance(&instance);
    EXPECT_EQ(instance, nullptr);
    cClientModel::ReleaseInstance(&instance);  // nothing held: nothing happens
    cClientModel::ReleaseInstance(nullptr);
}

TEST_F(ClientModelTest, TheEmitterOfTheLastAnchorBoneIsKept)
{
    const struct {
        std::vector<std::string> bones;
        // "PARTICLE_ANCHOR_SMOKE" has a fixed effect. For a bone with "Emitter_" in its name, also
        // in the middle, the rest names the file: "Tower_Emitter_Sparks" gives Sparks.txt. With
        // two anchors the later bone wins, and other bones give nothing.
        const char* effect;  // null: no emitter
    } cases[] = {
        {{"PARTICLE_ANCHOR_SMOKE"}, "ParticleEffects\\ChimneySmoke.txt"},
        {{"PARTICLE_ANCHOR_SMOKE", "Emitter_TorchFire"}, "ParticleEffects\\TorchFire.txt"},
        {{"Tower_Emitter_Sparks"}, "ParticleEffects\\Sparks.txt"},
        {{"Roof", "Door"}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file name of its own, so that a model loaded for an earlier case can't
        // be taken for this one.
        const std::string file = "Graphics/Anchored" + std::to_string(n++) + ".gr2";
        WriteAnchoredModel(file, c.bones);
        FakeClientObject owner;
        cClientResourceGraphic graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(Model(Utf8ToU16(file).c_str())));
        graphic.AttachParticleEmitters();
        if (!c.effect) {
            EXPECT_EQ(graphic.m_pEmitter, nullptr);
            continue;
        }
        ASSERT_NE(graphic.m_pEmitter, nullptr) << c.effect;
        EXPECT_EQ(graphic.m_pEmitter->m_EffectPath, c.effect);
    }
}

TEST_F(ClientModelTest, AModelWithoutInstanceGetsNoEmitter)
{
    FakeClientObject owner;
    cClientResourceGraphic graphic(&owner);
    graphic.AttachParticleEmitters();
    EXPECT_EQ(graphic.m_pEmitter, nullptr);
}

TEST_F(ClientModelTest, OnlyArmiesAndShipsGetShadowAndSelectionIndicators)
{
    cServerArmyList armies;
    const float origin[3] = {0, 0, 0};
    // The test owns the army it gets from CreateArmy. The list is declared first and so outlives
    // it.
    std::unique_ptr<cServerResourceArmy> army(armies.CreateArmy(7, origin));
    cServerResourceShip ship;
    cServerResourceTree tree(std::make_unique<cServerResourceObjectData>());
    const struct {
        cServerResourceObject* server;
        bool decorated;
    } cases[] = {{army.get(), true}, {&ship, true}, {&tree, false}, {nullptr, false}};
    for (const auto& c : cases) {
        FakeClientObject owner;
        // The server object is set before the model, since its kind decides whether the
        // decorations are made. A tree or a null server object gets none.
        owner.server = c.server;
        cClientAnimatedModel graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(Model(kKnight)));
        EXPECT_EQ(graphic.m_pShadow != nullptr, c.decorated);
        EXPECT_EQ(graphic.m_pSelectedIndicator != nullptr, c.decorated);
        EXPECT_EQ(graphic.m_pHighlightedIndicator != nullptr, c.decorated);
        if (!c.decorated)
            continue;
        // The three setters are told apart by their values. Each must reach its own instance, so a
        // mix-up between shadow, selection and highlight would show at once.
        graphic.SetShadowScale(0.85f, 0.85f, 0.85f);
        graphic.SetSelectionScale(0.17f, 0.17f, 0.17f);
        graphic.SetHighlightScale(0.2f, 0.2f, 0.2f);
        EXPECT_FLOAT_EQ(graphic.m_pShadow->m_fScaleX, 0.85f);
        EXPECT_FLOAT_EQ(graphic.m_pSelectedIndicator->m_fScaleY, 0.17f);
        EXPECT_FLOAT_EQ(graphic.m_pHighlightedIndicator->m_fScaleZ, 0.2f);
    }
}

TEST_F(ClientModelTest, AnimatedModelShowsTheMarksOfOneFrameUnlessHidden)
{
    cServerArmyList armies;
    const float origin[3] = {0, 0, 0};
    std::unique_ptr<cServerResourceArmy> army(armies.CreateArmy(7, origin));
    FakeClientObject owner;
    owner.server = army.get();
    cClientAnimatedModel graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(Model(kKnight)));

    // Marks are a request for the next Draw only, which uses them up. Whoever wants a ring to stay
    // must set the marks again before each frame.
    graphic.SetMarks(true, true);
    graphic.Draw();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_FIGURES, graphic.m_pInstance), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pSelectedIndicator), 1);
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_RINGS, graphic.m_pHighlightedIndicator), 1);
    Frame(0.1);
    graphic.Draw();  // the marks were for one frame
    EXPECT_EQ(m_pSystem->GetRenderCount(cClientGraphic::GROUP_RINGS), 0);
    Frame(0.1);

    owner.hidden = true;
    // For a hidden owner the mark is refused when it is set and not just left out when drawing, so
    // it can't show up later when the object appears again.
    graphic.SetMarks(true, false);
    EXPECT_EQ(graphic.m_bSelectedMark, 0);
    graphic.m_bHidden = 1;
    graphic.Draw();
    EXPECT_EQ(QueuedTotal(), 0);
}

TEST_F(ClientModelTest, AnimatedModelDeletesEveryExtraIncludingAStrayCurrentProjectile)
{
    cModel* knight = Model(kKnight);
    const int32_t references = knight->m_iReferences;
    {
        FakeClientObject owner;
        cClientAnimatedModel graphic(&owner);
        ASSERT_TRUE(graphic.SetModel(knight));
        // The members that may each hold an instance of their own. All are filled from one model,
        // so a single forgotten one leaves the reference count too high.
        cModelInstance** extras[] = {&graphic.m_pWeapon,       &graphic.m_pItem,     &graphic.m_pSecondWeapon,
                                     &graphic.m_pSword,        &graphic.m_pPoleItem, &graphic.m_pProjectiles[0],
                                     &graphic.m_pProjectiles[1], &graphic.m_pShadow};
        for (cModelInstance** extra : extras)
            *extra = m_pSystem->CreateModelInstance(knight);
        // The current projectile points at the instance in slot 1 and is no further instance. Main
        // piece plus eight extras make 9 references, and the destructor must not delete the shared
        // one twice.
        graphic.SetCurrentProjectile(1);
        EXPECT_EQ(graphic.m_pCurrentProjectile, graphic.m_pProjectiles[1]);
        EXPECT_EQ(knight->m_iReferences, references + 9);
    }
    EXPECT_EQ(knight->m_iReferences, references);
}

TEST_F(ClientModelTest, ResourceGraphicOfAHiddenOwnerDrawsNothing)
{
    FakeClientObject owner;
    cClientResourceGraphic graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(Model(kBoat)));
    graphic.Draw();
    EXPECT_EQ(QueuedIn(cClientGraphic::GROUP_MODELS, graphic.m_pInstance), 1);
    Frame(0.1);
    // The graphic asks its owner at each Draw, so hiding the object takes effect without any call
    // to the graphic.
    owner.hidden = true;
    graphic.Draw();
    EXPECT_EQ(QueuedTotal(), 0);
}

TEST_F(ClientModelTest, SetModelByNameOfAnUnknownComponentKeepsTheInstance)
{
    FakeClientObject owner;
    cClientModel graphic(&owner);
    ASSERT_TRUE(graphic.SetModel(Model(kKnight)));
    cModelInstance* instance = graphic.m_pInstance;
    EXPECT_FALSE(graphic.SetModelByName("NoSuchComponent"));
    // The call returns true even for a name the table does not know, so the result does not tell
    // whether a material was set. The override material has to be checked itself.
    EXPECT_TRUE(graphic.SetMaterialByName("NoSuchComponent", 1));
    EXPECT_EQ(graphic.m_pInstance, instance);
    EXPECT_EQ(graphic.m_pInstance->m_pOverrideMaterial, nullptr);
}

// ---------------------------------------------------------------------------
// Models named by the castle component table, and their texture variants from
// the model database.

class ComponentModelTest : public ClientModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the files below are written into the place it prepares.
        ClientModelTest::SetUp();
        // The tower's model plays an animation of its own file.
        gltf_build::Builder tower = RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, "Tower_Test");
        // The animation moves this node and is stored in the model's own file, so the tower can
        // play it without a separate animation.
        const int flag = tower.AddNode("Flag", 0, {0, 1, 0});
        const int wave = tower.AddAnimation("Wave");
        tower.AddChannel(wave, flag, "translation", {0, 1}, {0, 1, 0, 0, 2, 0});
        WriteModel("CastleModels/Tower_Test.GR2", tower);
        WriteModel("Graphics/Tex_Plain.gr2", kingdom_units::Picture("Tex_Plain"));
        WriteModel("Graphics/Tex_Burnt.gr2", kingdom_units::Picture("Tex_Burnt"));
        WriteTable("Graphics/CastleModels.txt",
                   "Tower_Test\tTOWER\t2\t2\t20\tCastleModels\\Tower_Test.GR2\t0\t1\t0\t40\t8\t400\t100\t0\t0\t20\t0\t0\r\n");
        // The row is found by the model's file name and offers two textures, plain and burnt. The
        // third place is left empty, which the variant test uses.
        WriteTable("Graphics/ModelDB.txt", "Tower_Test.GR2\tGraphics\\Tex_Plain.gr2\t0\t\tGraphics\\Tex_Burnt.gr2\t\t0\r\n");
        LoadCastleComponents();
        // The model database is named at the start, so its file must be on disk before this call.
        Start("Graphics\\ModelDB.txt");
    }
};

TEST_F(ComponentModelTest, TheComponentNameGivesTheModelStillOrAnimated)
{
    for (bool animate : {false, true}) {
        FakeClientObject owner;
        cClientModel graphic(&owner);
        // The graphic starts with another model, so the test also shows that a component name
        // replaces the instance already there.
        ASSERT_TRUE(graphic.SetModel(Model(kKnight)));
        // The flag decides whether the model's own animation is started. Without it the instance
        // has no current control at all, rather than a stopped one.
        ASSERT_TRUE(graphic.SetModelByName("tower_test", animate));  // names without case
        ASSERT_NE(graphic.m_pInstance, nullptr);
        const cCastleComponentType* type = gGame.m_pCastleComponents->FindComponent("Tower_Test");
        EXPECT_EQ(graphic.m_pInstance->m_pModel, type->m_pLoadedModel);
        EXPECT_EQ(type->m_pLoadedModel, cClientModel::LoadModelFile(u"CastleModels\\Tower_Test.GR2"));
        if (!animate) {
            EXPECT_EQ(graphic.m_pInstance->m_pCurrentControl, nullptr);
            continue;
        }
        ASSERT_NE(graphic.m_pInstance->m_pCurrentControl, nullptr);
        // The speed is drawn at random within a range, so only its limits can be checked.
        const float speed = GrannyGetControlSpeed(graphic.m_pInstance->m_pCurrentControl->m_pGrannyControl);
        EXPECT_GE(speed, 0.4f);
        EXPECT_LE(speed, 0.6971f);
    }
}

TEST_F(ComponentModelTest, AVariantTakesOneOfTheModelsTextures)
{
    const struct {
        int32_t variant;
        // Variant 0 is the first texture and 1 the second. Variant 2 names an empty place, 3 lies
        // past the end and -1 before the start; these leave the material alone, and the call still
        // returns true.
        const char16_t* texture;  // null: the instance keeps its material
    } cases[] = {{0, u"Graphics\\Tex_Plain.gr2"}, {1, u"Graphics\\Tex_Burnt.gr2"}, {2, nullptr}, {3, nullptr},
                 {-1, nullptr}};
    for (const auto& c : cases) {
        FakeClientObject owner;
        cClientModel graphic(&owner);
        ASSERT_TRUE(graphic.SetModelByName("Tower_Test"));
        EXPECT_TRUE(graphic.SetMaterialByName("Tower_Test", c.variant));
        const cMaterial* material = graphic.m_pInstance->m_pOverrideMaterial;
        if (!c.texture) {
            EXPECT_EQ(material, nullptr) << "variant " << c.variant;
            continue;
        }
        ASSERT_NE(material, nullptr) << "variant " << c.variant;
        // The cache name may hold more than the path, so the texture is looked for inside it and
        // not compared as a whole.
        EXPECT_EQ(material->m_CacheName.find(c.texture) != std::u16string::npos, true)
            << "variant " << c.variant << ": " << U16ToUtf8(material->m_CacheName);
    }
}

}  // namespace
