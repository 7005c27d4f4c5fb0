; The battle map of a combat on the kingdom map, run from "start.gs": the tiles
; searched around the combat for shallow water (a river) and for deep water (a
; coast), the weights of the eight neighbouring tiles and of the tile itself in
; the vote on the ground, and the height difference within which a neighbour
; counts as level (four or more level neighbours: flat ground).
1 SetRiverTileRadiusCheck
1 SetCoastTileRadiusCheck
0.25 SetAdjacentTileTerrainWeight
1.0 SetEncounterTileTerrainWeight
5.0 SetTerrainElevationTolerance
