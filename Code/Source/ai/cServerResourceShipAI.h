// A ship's AI: it asks the path finder for sea routes (request kind 6, answer
// kind 7), sails them tile by tile (two moves that end beside the ship merge
// into one diagonal step), carries the army on board with it and lands it on
// the destination parcel's site.
#pragma once

#include <cstdint>

#include "ai/cServerResourceAI.h"

class cBaseMap;
class cServerResourceShipData;
struct cPathResult;

class cServerResourceShipAI : public cServerResourceAI
{
public:
    using cServerResourceAI::cServerResourceAI;

    void Tick() override;
    // The ship's route request from one tile index to another (its routes are
    // released first); false when the path finder refused it.
    bool FindMove(const cBaseMap* map, cServerResourceShipData& ship, int32_t fromTile, int32_t toTile);
    // A route the path finder found for this ship (no moves: none found; a
    // voyage to a destination parcel whose site cannot be reached is given up).
    virtual void ProcessPath(const cPathResult& result);

    // One tick of the step under way; true once the ship stands on its target.
    bool StepAlongPath();
    // Starts the step toward the neighbour tile in direction 0..7.
    void BeginStep(int32_t direction);
    // The direction to step in for the consumed move: the neighbour the move
    // and the next one reach together when that is one (the next is consumed
    // too), else the move's own.
    int32_t MergeMoves(int32_t direction);
    // One tick of turning toward the target heading; true when already there.
    bool TurnToward();

private:
    cServerResourceShipData& Data() const;
};
