// The graphic of a siege engine of a battle: an animated model with three
// damage models (intact, heavily damaged "_HDamage", rubble "_Rubble"; the
// cauldron has only the intact one) and up to six crew figures, each a client
// object of its own standing at a node bone of the engine.
//
// The instance the base draws and moves (m_pInstance) is always the model of
// the current damage stage; the graphic owns all three and deletes them with
// itself. The crew objects are not owned.
#pragma once

#include <cstdint>
#include <string>

#include "client/cClientGraphic.h"

class cClientSiegeWeaponGraphic : public cClientAnimatedModel
{
public:
    static constexpr int32_t kCrewPlaces = 6;
    static constexpr const char16_t* kEngineFolder = u"Graphics\\Castles\\BL SIEGE WEAPONS\\";
    enum : int32_t
    {
        STAGE_INTACT = 0,
        STAGE_HEAVY_DAMAGE = 1,
        STAGE_RUBBLE = 2,
        kDamageStages = 3,
    };

    explicit cClientSiegeWeaponGraphic(cClientGameObject* pOwner);
    ~cClientSiegeWeaponGraphic() override;

    // The engine's models from kEngineFolder: "<name>.gr2", and unless the
    // class is "Cauldron" "<name>_HDamage.gr2" and "<name>_Rubble.gr2".
    // Stage 0 with the intact model current (it gets the decorations). False
    // when the intact model cannot be had.
    bool LoadDamageModels(const char* pEngineName, const char* pClass);
    // Nothing when the stage is current or its model is missing; otherwise
    // the stage's model takes the place and facing of the current one and
    // the crew figures move onto it, each at its node (a figure whose node
    // the new model lacks stays where it was).
    void SetDamageStage(int32_t stage);
    int32_t GetDamageStage() const { return m_iDamageStage; }

    // Crew place 0..5: the figure's client object and the node bone of the
    // engine it stands at (null clears the place); the figure is drawn as a
    // crew. Places outside 0..5 are ignored.
    void SetCrew(int32_t place, cClientGameObject* pCrew, const char* pNode);
    cClientGameObject* GetCrew(int32_t place) const;
    const char* GetCrewNode(int32_t place) const;

    cModelInstance* m_pDamageModels[kDamageStages] = {nullptr, nullptr, nullptr};
    int32_t m_iDamageStage = STAGE_INTACT;
    cClientGameObject* m_pCrew[kCrewPlaces] = {};
    std::string m_CrewNodes[kCrewPlaces];
};
