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

; The view presets of the battle map, from over a company's heads to high
; above the field: map, preset, yaw, pitch (degrees), distance, a value, field
; of view (degrees). Distances are feet: the map's tiles are 6 feet wide.
1 0 45 40 110 0 60 setmapzoomlevelinfo
1 1 45 45 160 0 60 setmapzoomlevelinfo
1 2 45 50 220 0 60 setmapzoomlevelinfo
1 3 45 60 300 0 60 setmapzoomlevelinfo
1 4 45 70 400 0 60 setmapzoomlevelinfo
