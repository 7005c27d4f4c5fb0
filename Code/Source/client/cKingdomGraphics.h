// The graphics of the kingdom map's animated objects, all animated models:
//
// cClientResourceBorderGraphic: a border post with up to two waving kingdom
//   flags and two region arrows on its attachment bones, each switched by a
//   bit of its flag byte; the do-not-draw bit hides the whole piece.
// cClientResourceBuildingGraphic: a parcel building with its upgrade and
//   damaged models (castles), a heraldic flag on a pole and the kingdom-map
//   selection rings.
// cClientResourceShipGraphic: a ship's standing model (the main instance)
//   and its moving model, shown while the ship moves.
// cClientResourceArmyGraphic: the knight figure of an army with its pennant
//   on a pole (in the left hand, or planted on the pole node), its sword and
//   the red and white selection rings.
//
// Models are loaded through the Granny system and tinted through the material
// manager; a model that cannot be had leaves its part out.
#pragma once

#include <cstdint>

#include "client/cClientGraphic.h"

class cMaterial;
class cServerResourceArmyData;
class cServerResourceObject;
class cServerResourceShipData;

class cClientResourceBorderGraphic : public cClientAnimatedModel
{
public:
    enum : uint8_t
    {
        FLAG_1_ON = 0x01,
        FLAG_2_ON = 0x02,
        DO_NOT_DRAW = 0x04,
        FLAGS_ADDED = 0x08,
        ARROWS_ADDED = 0x10,
    };
    static const char16_t* const kFlagModel;
    static const char16_t* const kArrowModel;
    static const char16_t* const kFlagTexture;

    using cClientAnimatedModel::cClientAnimatedModel;
    ~cClientResourceBorderGraphic() override;

    // Marks the flags added; when on, flag i (1 or 2) waves on its pole bone.
    void AddFlag(int32_t i, bool bOn);
    // Marks the arrows added and attaches region arrow i (1 or 2).
    void AddArrow(int32_t i);
    void ColourFlag(int32_t i, uint32_t colour);
    void ColourArrow(int32_t i, uint32_t colour);
    // The post in group 7, flags and arrows in group 4; nothing when the
    // owner is hidden, the do-not-draw bit is set or without an instance.
    void Draw() override;

    cModelInstance* m_pFlags[2] = {nullptr, nullptr};
    cModelInstance* m_pArrows[2] = {nullptr, nullptr};
    uint8_t m_uFlags = 0;
};

class cClientResourceBuildingGraphic : public cClientAnimatedModel
{
public:
    enum : uint8_t
    {
        BUILDING_CLASSIFIED = 0x01,
        BUILDING_CASTLE = 0x02,
        UPGRADE_ATTACHED = 0x04,
        DAMAGED_ATTACHED = 0x08,
    };
    static constexpr float kLargeFlagScale = 3.5f;
    static constexpr float kSmallFlagScale = 1.5f;

    using cClientAnimatedModel::cClientAnimatedModel;
    ~cClientResourceBuildingGraphic() override;

    // As the animated model, with the kingdom-map selection rings.
    bool SetModel(cModel* pModel) override;
    // "<name>_Upgrade" and "<name>_Damaged" of the map object types, when
    // they exist, become the upgrade and damaged models at the client game's
    // kingdom model scale (m_fKingdomScale without a client game).
    void LoadVariants(const char* pName);
    // Makes the flag pole and cloth once (scale 3.5 large, else 1.5) and
    // dresses the cloth in the house's first (variant) or second flag material.
    void SetFlagHeraldry(int32_t player, bool bLarge, bool bVariant);
    void DetachFlag();
    // Attaches pole and cloth at "attachment_node_flag" of the instance.
    void AttachFlagTo(cModelInstance* pInstance);
    // The model shown for the parcel's display values (castles).
    cModelInstance* GetShownModel() const;
    // Lit for this frame (a lesson's blinking parcel) or held lit.
    bool IsHighlighted() const override { return m_bHighlight != 0 || m_bHighlightedMark != 0; }
    void Draw() override;

    cModelInstance* m_pDamaged = nullptr;
    cModelInstance* m_pUpgrade = nullptr;
    cModelInstance* m_pFlagPole = nullptr;
    cModelInstance* m_pFlagCloth = nullptr;
    cModelInstance* m_pFlagCarrier = nullptr;  // the model the flag is attached to
    float m_fKingdomScale = 0.5f;
    uint8_t m_uFlags = 0;
};

class cClientResourceShipGraphic : public cClientAnimatedModel
{
public:
    static const char16_t* const kStandModel;
    static const char16_t* const kMovingModel;
    enum : uint32_t
    {
        SHIP_MOVING = 0x100,
    };

    using cClientAnimatedModel::cClientAnimatedModel;
    ~cClientResourceShipGraphic() override;

    // Both instances in the ship model's texture tinted with the house colour.
    void SetHouseColour(int32_t player);
    // The moving model tinted with the colour (0xRRGGBB), both models
    // playing their own animation in a loop.
    void LoadMovingModel(uint32_t colour);
    // The moving model while the ship moves, else the standing one, at the
    // ship's position and heading in group 4.
    void Draw() override;
    cModelInstance* GetShownModel() const;

    cModelInstance* m_pMoving = nullptr;
};

class cClientResourceArmyGraphic : public cClientAnimatedModel
{
public:
    enum : uint8_t
    {
        ARMY_SELECTED = 0x01,
        PENNANT_PLANTED = 0x02,
    };
    static const char* const kHandBone;      // "Bip01 L Hand"
    static const char* const kPoleNode;      // "Banner_Pole_Node"
    static const char* const kSwordBone;     // "Bip01 R Hand"

    using cClientAnimatedModel::cClientAnimatedModel;
    ~cClientResourceArmyGraphic() override;

    // As the animated model, and the red and white rings.
    bool SetModel(cModel* pModel) override;
    // The selected indicator and both rings.
    void SetSelectionScale(float x, float y, float z) override;
    // The pole for the pole count and the pennant in the house's pattern
    // material, both in the left hand, the pennant waving.
    void BuildPennant(int32_t player);
    void PlantPennant();
    void TakePennant();
    void SetPoleCount(int32_t n);
    void DrawSword();
    void DropSword(bool bTakePennant);
    bool IsPennantInHand() const;
    bool IsPennantPlanted() const { return (m_uFlags & PENNANT_PLANTED) != 0; }
    void SetResourceObjectSelected(bool bSelected);
    bool IsResourceObjectSelected() const { return (m_uFlags & ARMY_SELECTED) != 0; }
    // The knight, its sword, pole and pennant at the army's position; an
    // army kept in a castle building is not drawn. Every part is queued to be
    // drawn merged with the like parts of the other armies.
    void Draw() override;

    cModelInstance* m_pPennant = nullptr;
    cModelInstance* m_pPole = nullptr;
    cModelInstance* m_pRedRing = nullptr;
    cModelInstance* m_pWhiteRing = nullptr;
    int32_t m_iPoleCount = 0;
    uint8_t m_uFlags = 0;
};

// The pole file of a pole count ("...Pennant_Pole0<n + 1>.gr2").
void GetArmyPoleFile(int32_t poleCount, char16_t* pOut, int32_t outSize);
