// A container standing on a battle grid without a battle round it, for the
// path planner's tests and fuzz target: an owner at a world point facing
// along x, doors given in the owner's frame, their skeleton rays drawn into
// the grid's map and the doors made usable.
#pragma once

#include <memory>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cSkeletonMap.h"

namespace battle_path_fixture
{
class cOwner final : public cServerBattleGameObject
{
public:
    bool IsAlive() const override { return true; }
    int32_t GetPlayerID() const override { return 0; }
    bool IsWithinRange(float, const float*) const override { return false; }
};

struct sPathContainer
{
    cOwner owner;
    std::unique_ptr<cServerBattleContainer> container;

    sPathContainer(float x, float y)
    {
        auto* data = new cServerBattleGameObjectData();
        data->m_Position[0] = x;
        data->m_Position[1] = y;
        owner.SetData(data);
        container = std::make_unique<cServerBattleContainer>(&owner);
    }
    // A door (owner frame, world units); its ray is drawn from the inner
    // point away from the outer one.
    void AddDoor(cBattleGrid& grid, float outerX, float outerY, float innerX, float innerY)
    {
        container->AddDoor(outerX, outerY, innerX, innerY, 3.0f);
        const int32_t door = int32_t(container->GetDoors().size()) - 1;
        float outer[2], inner[2];
        container->GetDoorPoints(door, outer, inner);
        grid.GetSkeletonMap().SetRay(true, cVector2f(inner[0] / 6.0f, inner[1] / 6.0f),
                                     cVector2f(inner[0] - outer[0], inner[1] - outer[1]), container.get(), door);
        container->SetDoorsUsable(true);
    }
};
}  // namespace battle_path_fixture
