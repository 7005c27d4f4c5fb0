// Client graphics: what draws one client object every frame.
//
// cClientGraphic is the base of every graphic: it knows the client object it
// draws (not owned) and keeps the selected and highlighted marks that
// SetMarks sets for one frame and Draw clears.
//
// cClientModel owns one model instance (null until SetModel) and at most one
// particle emitter. A model carries a detail level (0 at creation); it is
// drawn only while the current model detail level (kCurrentDetailLevel, 3) is
// not below it, so a model of detail level 4 is never drawn.
//
// cClientAnimatedModel adds what animated figures carry: attached weapons and
// items, two projectile instances and the current projectile, the shadow and
// the two selection indicators, the untinted material and the hidden byte
// (set: nothing is drawn or moved). It owns all of them.
//
// cClientResourceGraphic (trees and map objects of the kingdom map) and
// cClientBuildingModel (buildings placed on a map) only draw differently.
// cClientVectorGraphic draws a battle unit as a line symbol.
//
// Every graphic draws through the one Granny system (g_pGrannySystem); with
// none, nothing is queued.
#pragma once

#include <cstdint>
#include <memory>

#include "core/cFixed.h"

class cClientGameObject;
class cMaterial;
class cModel;
class cModelInstance;
class cParticleEmitter;
class cUnitType;

class cClientGraphic
{
public:
    // Render groups of the Granny system's lists.
    enum : int32_t
    {
        GROUP_GROUND = 0,
        GROUP_SHADOW = 1,
        GROUP_POLE = 2,  // mounted lances, flag poles
        GROUP_RINGS = 3,
        GROUP_FIGURES = 4,
        GROUP_ITEMS = 5,  // weapons, projectiles, carried items
        GROUP_BLENDED = 6,
        GROUP_MODELS = 7,
    };

    explicit cClientGraphic(cClientGameObject* pOwner) : m_pOwner(pOwner) {}
    virtual ~cClientGraphic() = default;
    cClientGraphic(const cClientGraphic&) = delete;
    cClientGraphic& operator=(const cClientGraphic&) = delete;

    virtual void Draw() = 0;
    // The marks for the current frame; the base keeps none.
    virtual void SetMarks(bool /*selected*/, bool /*highlighted*/) {}
    virtual cClientGameObject* GetClientObject() const { return m_pOwner; }
    virtual cModelInstance* GetModelInstance() const { return nullptr; }
    // The per-tick movement step; the base does nothing.
    virtual void Move() {}

    bool IsOwnerHidden() const;

    cClientGameObject* m_pOwner;
    uint8_t m_bSelectedMark = 0;
    uint8_t m_bHighlightedMark = 0;
};

// The model angle (radians, the other way round) of a facing in turns.
float ModelFacing(cFixed facing);

class cClientModel : public cClientGraphic
{
public:
    static constexpr int32_t kCurrentDetailLevel = 3;

    // Out of line: the emitter it owns is only declared here.
    explicit cClientModel(cClientGameObject* pOwner);
    ~cClientModel() override;

    // Hidden owner: nothing. A battle object's model is drawn at its place
    // on the ground in group 2 (DrawAt); the emitter runs while the object
    // burns and is told to stop after 100 emissions otherwise.
    void Draw() override;
    cModelInstance* GetModelInstance() const override { return m_pInstance; }
    // A new instance of the model; the one held before is released. False
    // (nothing changes) for a null model or without a Granny system.
    virtual bool SetModel(cModel* pModel);
    // Nothing above the detail level or without an instance; otherwise the
    // instance is faced (facing × −2π), placed and queued in the group.
    virtual void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup);
    // The instance becomes one of the model the castle component table names
    // for the type name; false and nothing changes for an unknown name. With
    // animate, an animation of the same file loops at a random speed 0.4..0.697.
    virtual bool SetModelByName(const char* pName) { return SetModelByName(pName, false); }
    bool SetModelByName(const char* pName, bool bAnimate);
    // One of the three texture variants of the component type's model file
    // (model records of the model database) on the instance. Always true.
    virtual bool SetMaterialByName(const char* pName, int32_t variant);
    // The emitters on the anchor bones: "PARTICLE_ANCHOR_SMOKE" makes
    // "ChimneySmoke", a bone "Emitter_<effect>" makes <effect>; each made
    // emitter replaces the one kept before it.
    void AttachParticleEmitters();
    // Deletes the instance held at *ppInstance (if any) and clears it.
    static void ReleaseInstance(cModelInstance** ppInstance);
    // Replaces the kept emitter (the old one is deleted).
    void SetParticleEmitter(cParticleEmitter* pEmitter);
    bool IsDrawnAtDetailLevel() const { return m_iDetailLevel <= kCurrentDetailLevel; }
    // The emitter of a burning object (burn level above 0) runs, its radius z
    // the level; otherwise it stops after its hundredth emission.
    void RunEmitter(int32_t burnLevel);

    // The model of a file, null when it cannot be had (no Granny system, or
    // the file is missing and the dummy model stands in).
    static cModel* LoadModelFile(const char16_t* pFileName);
    // A new instance of the file's model, null when it cannot be had.
    static cModelInstance* NewInstance(const char16_t* pFileName);
    // A new instance of the model the castle component table names for the
    // type name (the loaded model kept in the type record); with animate its
    // own animation loops at a random speed 0.4..0.697. Null for an unknown
    // name.
    static cModelInstance* NewComponentInstance(const char* pName, bool bAnimate);
    // Queues the instance (when there is one) in the render group.
    static void QueueInstance(cModelInstance* pInstance, int32_t renderGroup);
    // As QueueInstance, for a part of a figure that many figures share: it
    // may be drawn merged with the like parts beside it in the group.
    static void QueueMergedInstance(cModelInstance* pInstance, int32_t renderGroup);
    // Gives the instance the material, taking over one reference of it (a
    // material the instance already has gives that reference back).
    static void ApplyMaterial(cModelInstance* pInstance, cMaterial* pMaterial);
    // The animation of the model's own file added to the instance and looped
    // for ever at the speed; false when the file has none for the model.
    static bool LoopOwnAnimation(cModelInstance* pInstance, const char16_t* pFileName, float speed);

    cModelInstance* m_pInstance = nullptr;
    std::unique_ptr<cParticleEmitter> m_pEmitter;
    int8_t m_iDetailLevel = 0;

    // ---- castle component machines
    // SetMaterialByName for any instance (a castle piece the machine owns):
    // the variant's texture of the component type's model record.
    static void ApplyMaterialVariant(cModelInstance* pInstance, const char* pName, int32_t variant);
};

class cClientAnimatedModel : public cClientModel
{
public:
    explicit cClientAnimatedModel(cClientGameObject* pOwner) : cClientModel(pOwner) {}
    ~cClientAnimatedModel() override;

    // The body in group 4 (6 with a blended texture; a battle engine in 7),
    // its weapon, shield and lance, the shadow in group 1 and the marks'
    // rings in group 3; nothing when hidden, above the detail level or
    // without an instance. Marks are cleared (cClientBattleGraphics.cpp).
    void Draw() override;
    // Stores both marks unless the owner is hidden.
    void SetMarks(bool selected, bool highlighted) override;
    // Places a battle unit's model: at the server position (between two ticks
    // at the slow game speed), up a ladder, on a wall; once dead it falls or
    // sinks and is hidden below the ground. Nothing when hidden, without an
    // instance or without a battle object (kingdom-map armies and ships are
    // placed by their Draw).
    void Move() override;
    // Nothing for a null model; otherwise the instance, then CreateDecorations.
    bool SetModel(cModel* pModel) override;
    // The shadow and the two selection indicators, for an owner that shows
    // an army or a ship.
    virtual void CreateDecorations();
    virtual void SetSelectionScale(float x, float y, float z);
    virtual bool IsHighlighted() const { return false; }
    void SetShadowScale(float x, float y, float z);
    void SetHighlightScale(float x, float y, float z);
    // Instance i (0 in hand, 1 in flight) becomes current at the place of the
    // one current before, detached.
    void SetCurrentProjectile(int32_t index);

    // Attaches a new instance of the file's model to the bone of the body;
    // null when the model cannot be had (nothing attached then).
    cModelInstance* AttachModel(const char16_t* pFileName, const char* pBone);
    // Re-attaches an instance to a bone of the body (no bone: stays as it is).
    bool AttachInstance(cModelInstance* pInstance, const char* pBone);

    // movement state
    const void* m_pLastContainer = nullptr;
    float m_PreviousPosition[3] = {0, 0, 0};
    float m_TargetPosition[3] = {0, 0, 0};
    int32_t m_iTargetTick = 0;
    float m_fPreviousRotation = 0.0f;
    float m_fTargetRotation = 0.0f;

    cModelInstance* m_pWeapon = nullptr;
    cModelInstance* m_pItem = nullptr;
    cModelInstance* m_pSecondWeapon = nullptr;
    cModelInstance* m_pSword = nullptr;
    cModelInstance* m_pPoleItem = nullptr;
    cModelInstance* m_pProjectiles[2] = {nullptr, nullptr};
    cModelInstance* m_pCurrentProjectile = nullptr;
    cModelInstance* m_pShadow = nullptr;
    cModelInstance* m_pSelectedIndicator = nullptr;
    cModelInstance* m_pHighlightedIndicator = nullptr;
    cMaterial* m_pUntintedMaterial = nullptr;
    uint8_t m_bHidden = 0;
    uint8_t m_bHighlight = 0;

    // ---- battle unit graphics: equipment (cClientBattleGraphics.cpp). The
    // client game equips a soldier in this order: weapons, projectiles, pole
    // item, then sword and shield for ranged soldiers. Files without a folder
    // are in kSoldierMeshFolder; an item whose model cannot be had is left out.
    static constexpr const char16_t* kSoldierMeshFolder = u"Graphics/Battle Level/Soldiers/Meshes/Medium/";
    // Projectile in hand and in flight for a type with a range: arrows for a
    // soldier, bolts for a ballista, boulders for other engines (the flying
    // boulder tumbles in its own animation). The one in hand becomes current.
    void AddProjectiles(const cUnitType* pType);
    // The type's weapon mesh at the bone of its model record ("Bip01 L Hand"
    // without one); a right-hand weapon brings the type's shield, tinted with
    // the colour (0xRRGGBB).
    void AddWeapons(const cUnitType* pType, uint32_t colour);
    // Mantlet, stakes' spear or, for a mounted type, the lance.
    void AddPoleItem(const cUnitType* pType);
    // The long sword and the small round shield of a ranged soldier.
    void AddSwordAndShield();
    // The cauldron a cauldron crew carries, as its weapon.
    void AddCauldron();
    // What a crew figure loads into its engine ("Ballista", "Trebuchet",
    // "Mangonel", "Catapult"); it becomes the current projectile.
    void AddEngineProjectile(const char* pEngineName);
    // A crew figure of a siege engine: drawn with the figures, even in a keep.
    uint8_t m_bCrew = 0;
    // The instance of the file attached to the bone (none: left unattached)
    // and stored at *ppSlot; the instance held there before is released.
    // Null, the slot empty, when the model cannot be had.
    cModelInstance* EquipItem(cModelInstance** ppSlot, const char16_t* pFileName, const char* pBone);
};

// The model's first texture record blends (drawn in GROUP_BLENDED).
bool ModelHasBlendedTexture(const cModelInstance* pInstance);

class cClientResourceGraphic : public cClientModel
{
public:
    explicit cClientResourceGraphic(cClientGameObject* pOwner) : cClientModel(pOwner) {}
    ~cClientResourceGraphic() override = default;
    // Group 6 when the model's first texture record blends, else 7; the
    // emitter runs.
    void Draw() override;
};

class cClientBuildingModel : public cClientModel
{
public:
    explicit cClientBuildingModel(cClientGameObject* pOwner) : cClientModel(pOwner) {}
    ~cClientBuildingModel() override = default;
    // The emitter runs (the placing on a battle map comes with the battle
    // graphics).
    void Draw() override;

    float m_fPlacementHeight = 0.0f;
};

class cClientVectorGraphic : public cClientGraphic
{
public:
    explicit cClientVectorGraphic(cClientGameObject* pOwner) : cClientGraphic(pOwner) {}
    ~cClientVectorGraphic() override = default;
    // Draws nothing until the battle units it shows come with the battle
    // graphics; the marks are cleared.
    void Draw() override;
    // Kept only for a living unit (none yet).
    void SetMarks(bool selected, bool highlighted) override;

    float m_fRed = 0.0f, m_fGreen = 0.0f, m_fBlue = 0.0f;  // 0..255
    float m_fSymbolSize = 0.0f;
};
