; The terrain tile set and the overlay tile set of every map kind, and the
; elevation ranges of the map bitmaps. Run by start.gs.
;
; Terrain textures are grids of 16 x 8 cells of 32 pixels (Graphics\Terrain\,
; drawn by mkterrain): 64..79 whole ground, 4..7 open to the north, east, south
; and west, 20..23 outer corners, 36..39 inner corners, 96 and 98 the first
; cells of 2 x 2 macro tiles. Rule masks, one per direction from north
; clockwise: 1 << type demands the type, -2147483648 its absence, their sum
; either, -1 anything.

8 dict begin
/terrain tileset_new def
terrain 1 0 16 8 0 tileset_setup
0 terrain tileset_assign_to_map 1 terrain tileset_assign_to_map 2 terrain tileset_assign_to_map

; id type red green blue name movement-flags movement-value third texture; each
; pushes its type mask (nothing when its name has no text), dropped below.
count /depth exch def
terrain 0 60 140 40 "T_Terrain_Grass" 1 3 0 "Graphics\\Terrain\\Grass00.tga" tileset_set_terrain_type
terrain 1 120 180 60 "T_Terrain_Meadow" 1 3 0 "Graphics\\Terrain\\Meadow00.tga" tileset_set_terrain_type
terrain 2 128 128 128 "T_Terrain_Rock" 4 0 0 "Graphics\\Terrain\\Rock00.tga" tileset_set_terrain_type
terrain 3 140 120 80 "T_Terrain_Hills" 1 1 0 "Graphics\\Terrain\\Hills00.tga" tileset_set_terrain_type
terrain 4 40 90 30 "T_Terrain_ForestFloor" 1 2 0 "Graphics\\Terrain\\ForestFloor00.tga" tileset_set_terrain_type
terrain 5 220 200 140 "T_Terrain_Sand" 1 3 0 "Graphics\\Terrain\\Sand00.tga" tileset_set_terrain_type
terrain 6 160 140 100 "T_Terrain_Road" 1 5 0 "Graphics\\Terrain\\Road00.tga" tileset_set_terrain_type
terrain 7 70 130 200 "T_Terrain_ShallowWater" 2 4 0 "Graphics\\Terrain\\ShallowWater00.tga" tileset_set_terrain_type
terrain 8 30 60 140 "T_Terrain_DeepWater" 2 5 0 "Graphics\\Terrain\\DeepWater00.tga" tileset_set_terrain_type

; Grass
terrain 64 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 65 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 66 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
