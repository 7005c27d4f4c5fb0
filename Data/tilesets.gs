; The terrain tile set and the overlay tile set of every map kind, the
; kingdom map's tile size and the elevation ranges of the map bitmaps. Run by
; start.gs (and by mapimport before a kingdom map is imported).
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

; A kingdom map tile is 3 x 3 feet (the terrain's face normals are made for
; it); the map's grid takes the size when it is made, at import and at load.
0 3.0 3.0 setmaptilesize
; A combat map tile is 6 x 6 feet.
1 6.0 6.0 setmaptilesize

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
count depth sub { pop } repeat

; Grass
terrain 64 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 65 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 66 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 67 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 68 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 69 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 70 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 71 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 72 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 73 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 74 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 75 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 76 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 77 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 78 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 79 0 1 1 1 1 1 1 1 1 4 tileset_add_rule
terrain 4 0 -2147483648 -2147483647 1 -2147483647 1 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 5 0 1 -2147483647 -2147483648 -2147483647 1 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 6 0 1 -2147483647 1 -2147483647 -2147483648 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 7 0 1 -2147483647 1 -2147483647 1 -2147483647 -2147483648 -2147483647 1 tileset_add_rule
terrain 20 0 -2147483648 -2147483647 -2147483648 -2147483647 1 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 21 0 1 -2147483647 -2147483648 -2147483647 -2147483648 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 22 0 1 -2147483647 1 -2147483647 -2147483648 -2147483647 -2147483648 -2147483647 1 tileset_add_rule
terrain 23 0 -2147483648 -2147483647 1 -2147483647 1 -2147483647 -2147483648 -2147483647 1 tileset_add_rule
terrain 36 0 1 -2147483648 1 -2147483647 1 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 37 0 1 -2147483647 1 -2147483648 1 -2147483647 1 -2147483647 1 tileset_add_rule
terrain 38 0 1 -2147483647 1 -2147483647 1 -2147483648 1 -2147483647 1 tileset_add_rule
terrain 39 0 1 -2147483647 1 -2147483647 1 -2147483647 1 -2147483648 1 tileset_add_rule
; Meadow
terrain 64 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 65 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 66 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 67 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 68 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 69 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 70 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 71 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 72 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 73 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 74 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 75 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 76 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 77 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 78 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 79 1 2 2 2 2 2 2 2 2 4 tileset_add_rule
terrain 4 1 -2147483648 -2147483646 2 -2147483646 2 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 5 1 2 -2147483646 -2147483648 -2147483646 2 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 6 1 2 -2147483646 2 -2147483646 -2147483648 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 7 1 2 -2147483646 2 -2147483646 2 -2147483646 -2147483648 -2147483646 1 tileset_add_rule
terrain 20 1 -2147483648 -2147483646 -2147483648 -2147483646 2 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 21 1 2 -2147483646 -2147483648 -2147483646 -2147483648 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 22 1 2 -2147483646 2 -2147483646 -2147483648 -2147483646 -2147483648 -2147483646 1 tileset_add_rule
terrain 23 1 -2147483648 -2147483646 2 -2147483646 2 -2147483646 -2147483648 -2147483646 1 tileset_add_rule
terrain 36 1 2 -2147483648 2 -2147483646 2 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 37 1 2 -2147483646 2 -2147483648 2 -2147483646 2 -2147483646 1 tileset_add_rule
terrain 38 1 2 -2147483646 2 -2147483646 2 -2147483648 2 -2147483646 1 tileset_add_rule
terrain 39 1 2 -2147483646 2 -2147483646 2 -2147483646 2 -2147483648 1 tileset_add_rule
; Rock
terrain 64 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 65 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 66 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 67 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 68 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 69 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 70 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 71 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 72 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 73 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 74 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 75 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 76 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 77 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 78 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 79 2 4 4 4 4 4 4 4 4 4 tileset_add_rule
terrain 4 2 -2147483648 -2147483644 4 -2147483644 4 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 5 2 4 -2147483644 -2147483648 -2147483644 4 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 6 2 4 -2147483644 4 -2147483644 -2147483648 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 7 2 4 -2147483644 4 -2147483644 4 -2147483644 -2147483648 -2147483644 1 tileset_add_rule
terrain 20 2 -2147483648 -2147483644 -2147483648 -2147483644 4 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 21 2 4 -2147483644 -2147483648 -2147483644 -2147483648 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 22 2 4 -2147483644 4 -2147483644 -2147483648 -2147483644 -2147483648 -2147483644 1 tileset_add_rule
terrain 23 2 -2147483648 -2147483644 4 -2147483644 4 -2147483644 -2147483648 -2147483644 1 tileset_add_rule
terrain 36 2 4 -2147483648 4 -2147483644 4 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 37 2 4 -2147483644 4 -2147483648 4 -2147483644 4 -2147483644 1 tileset_add_rule
terrain 38 2 4 -2147483644 4 -2147483644 4 -2147483648 4 -2147483644 1 tileset_add_rule
terrain 39 2 4 -2147483644 4 -2147483644 4 -2147483644 4 -2147483648 1 tileset_add_rule
terrain 96 97 112 113 2 -1 2 2 2 tileset_add_macrotile
terrain 98 99 114 115 2 -1 2 2 2 tileset_add_macrotile
; Hills
terrain 64 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 65 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 66 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 67 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 68 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 69 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 70 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 71 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 72 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 73 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 74 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 75 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 76 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 77 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 78 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 79 3 8 8 8 8 8 8 8 8 4 tileset_add_rule
terrain 4 3 -2147483648 -2147483640 8 -2147483640 8 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 5 3 8 -2147483640 -2147483648 -2147483640 8 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 6 3 8 -2147483640 8 -2147483640 -2147483648 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 7 3 8 -2147483640 8 -2147483640 8 -2147483640 -2147483648 -2147483640 1 tileset_add_rule
terrain 20 3 -2147483648 -2147483640 -2147483648 -2147483640 8 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 21 3 8 -2147483640 -2147483648 -2147483640 -2147483648 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 22 3 8 -2147483640 8 -2147483640 -2147483648 -2147483640 -2147483648 -2147483640 1 tileset_add_rule
terrain 23 3 -2147483648 -2147483640 8 -2147483640 8 -2147483640 -2147483648 -2147483640 1 tileset_add_rule
terrain 36 3 8 -2147483648 8 -2147483640 8 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 37 3 8 -2147483640 8 -2147483648 8 -2147483640 8 -2147483640 1 tileset_add_rule
terrain 38 3 8 -2147483640 8 -2147483640 8 -2147483648 8 -2147483640 1 tileset_add_rule
terrain 39 3 8 -2147483640 8 -2147483640 8 -2147483640 8 -2147483648 1 tileset_add_rule
terrain 96 97 112 113 3 -1 2 2 2 tileset_add_macrotile
terrain 98 99 114 115 3 -1 2 2 2 tileset_add_macrotile
; Forest floor
terrain 64 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 65 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 66 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 67 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 68 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 69 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 70 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 71 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 72 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 73 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 74 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 75 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 76 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 77 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 78 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 79 4 16 16 16 16 16 16 16 16 4 tileset_add_rule
terrain 4 4 -2147483648 -2147483632 16 -2147483632 16 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 5 4 16 -2147483632 -2147483648 -2147483632 16 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 6 4 16 -2147483632 16 -2147483632 -2147483648 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 7 4 16 -2147483632 16 -2147483632 16 -2147483632 -2147483648 -2147483632 1 tileset_add_rule
terrain 20 4 -2147483648 -2147483632 -2147483648 -2147483632 16 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 21 4 16 -2147483632 -2147483648 -2147483632 -2147483648 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 22 4 16 -2147483632 16 -2147483632 -2147483648 -2147483632 -2147483648 -2147483632 1 tileset_add_rule
terrain 23 4 -2147483648 -2147483632 16 -2147483632 16 -2147483632 -2147483648 -2147483632 1 tileset_add_rule
terrain 36 4 16 -2147483648 16 -2147483632 16 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 37 4 16 -2147483632 16 -2147483648 16 -2147483632 16 -2147483632 1 tileset_add_rule
terrain 38 4 16 -2147483632 16 -2147483632 16 -2147483648 16 -2147483632 1 tileset_add_rule
terrain 39 4 16 -2147483632 16 -2147483632 16 -2147483632 16 -2147483648 1 tileset_add_rule
; Sand
terrain 64 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 65 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 66 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 67 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 68 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 69 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 70 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 71 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 72 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 73 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 74 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 75 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 76 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 77 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 78 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 79 5 32 32 32 32 32 32 32 32 4 tileset_add_rule
terrain 4 5 -2147483648 -2147483616 32 -2147483616 32 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 5 5 32 -2147483616 -2147483648 -2147483616 32 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 6 5 32 -2147483616 32 -2147483616 -2147483648 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 7 5 32 -2147483616 32 -2147483616 32 -2147483616 -2147483648 -2147483616 1 tileset_add_rule
terrain 20 5 -2147483648 -2147483616 -2147483648 -2147483616 32 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 21 5 32 -2147483616 -2147483648 -2147483616 -2147483648 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 22 5 32 -2147483616 32 -2147483616 -2147483648 -2147483616 -2147483648 -2147483616 1 tileset_add_rule
terrain 23 5 -2147483648 -2147483616 32 -2147483616 32 -2147483616 -2147483648 -2147483616 1 tileset_add_rule
terrain 36 5 32 -2147483648 32 -2147483616 32 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 37 5 32 -2147483616 32 -2147483648 32 -2147483616 32 -2147483616 1 tileset_add_rule
terrain 38 5 32 -2147483616 32 -2147483616 32 -2147483648 32 -2147483616 1 tileset_add_rule
terrain 39 5 32 -2147483616 32 -2147483616 32 -2147483616 32 -2147483648 1 tileset_add_rule
; Road
terrain 64 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 65 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 66 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 67 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 68 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 69 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 70 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 71 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 72 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 73 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 74 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 75 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 76 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 77 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 78 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 79 6 64 64 64 64 64 64 64 64 4 tileset_add_rule
terrain 4 6 -2147483648 -2147483584 64 -2147483584 64 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 5 6 64 -2147483584 -2147483648 -2147483584 64 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 6 6 64 -2147483584 64 -2147483584 -2147483648 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 7 6 64 -2147483584 64 -2147483584 64 -2147483584 -2147483648 -2147483584 1 tileset_add_rule
terrain 20 6 -2147483648 -2147483584 -2147483648 -2147483584 64 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 21 6 64 -2147483584 -2147483648 -2147483584 -2147483648 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 22 6 64 -2147483584 64 -2147483584 -2147483648 -2147483584 -2147483648 -2147483584 1 tileset_add_rule
terrain 23 6 -2147483648 -2147483584 64 -2147483584 64 -2147483584 -2147483648 -2147483584 1 tileset_add_rule
terrain 36 6 64 -2147483648 64 -2147483584 64 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 37 6 64 -2147483584 64 -2147483648 64 -2147483584 64 -2147483584 1 tileset_add_rule
terrain 38 6 64 -2147483584 64 -2147483584 64 -2147483648 64 -2147483584 1 tileset_add_rule
terrain 39 6 64 -2147483584 64 -2147483584 64 -2147483584 64 -2147483648 1 tileset_add_rule
; Shallow water
terrain 64 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 65 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 66 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 67 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 68 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 69 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 70 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 71 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 72 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 73 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 74 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 75 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 76 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 77 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 78 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 79 7 128 128 128 128 128 128 128 128 4 tileset_add_rule
terrain 4 7 -2147483648 -2147483520 128 -2147483520 128 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 5 7 128 -2147483520 -2147483648 -2147483520 128 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 6 7 128 -2147483520 128 -2147483520 -2147483648 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 7 7 128 -2147483520 128 -2147483520 128 -2147483520 -2147483648 -2147483520 1 tileset_add_rule
terrain 20 7 -2147483648 -2147483520 -2147483648 -2147483520 128 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 21 7 128 -2147483520 -2147483648 -2147483520 -2147483648 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 22 7 128 -2147483520 128 -2147483520 -2147483648 -2147483520 -2147483648 -2147483520 1 tileset_add_rule
terrain 23 7 -2147483648 -2147483520 128 -2147483520 128 -2147483520 -2147483648 -2147483520 1 tileset_add_rule
terrain 36 7 128 -2147483648 128 -2147483520 128 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 37 7 128 -2147483520 128 -2147483648 128 -2147483520 128 -2147483520 1 tileset_add_rule
terrain 38 7 128 -2147483520 128 -2147483520 128 -2147483648 128 -2147483520 1 tileset_add_rule
terrain 39 7 128 -2147483520 128 -2147483520 128 -2147483520 128 -2147483648 1 tileset_add_rule
; Deep water
terrain 64 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 65 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 66 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 67 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 68 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 69 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 70 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 71 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 72 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 73 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 74 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 75 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 76 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 77 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 78 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 79 8 256 256 256 256 256 256 256 256 4 tileset_add_rule
terrain 4 8 -2147483648 -2147483392 256 -2147483392 256 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 5 8 256 -2147483392 -2147483648 -2147483392 256 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 6 8 256 -2147483392 256 -2147483392 -2147483648 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 7 8 256 -2147483392 256 -2147483392 256 -2147483392 -2147483648 -2147483392 1 tileset_add_rule
terrain 20 8 -2147483648 -2147483392 -2147483648 -2147483392 256 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 21 8 256 -2147483392 -2147483648 -2147483392 -2147483648 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 22 8 256 -2147483392 256 -2147483392 -2147483648 -2147483392 -2147483648 -2147483392 1 tileset_add_rule
terrain 23 8 -2147483648 -2147483392 256 -2147483392 256 -2147483392 -2147483648 -2147483392 1 tileset_add_rule
terrain 36 8 256 -2147483648 256 -2147483392 256 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 37 8 256 -2147483392 256 -2147483648 256 -2147483392 256 -2147483392 1 tileset_add_rule
terrain 38 8 256 -2147483392 256 -2147483392 256 -2147483648 256 -2147483392 1 tileset_add_rule
terrain 39 8 256 -2147483392 256 -2147483392 256 -2147483392 256 -2147483648 1 tileset_add_rule
terrain 96 97 112 113 8 -1 2 2 2 tileset_add_macrotile
terrain 98 99 114 115 8 -1 2 2 2 tileset_add_macrotile

; Roads on overlay page 6: the road page is 16 x 16 cells, cell N + 2E + 4S + 8W
; for a road leaving through those sides; the roads imported from a map's road
; bitmap (value 8, two above the page) draw the same cells eight rows lower.
/overlay overlay_tileset_new def
overlay 1 0 16 16 overlay_tileset_setup
overlay 0 "Graphics\\Terrain\\Roads00.tga" overlay_tileset_add_graphic
overlay 0 6 160 140 100 6 "T_Overlay_Road" overlay_tileset_set_terrain_type
count depth sub { pop } repeat
overlay 0 6 -2147483648 -1 -2147483648 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 1 6 64 -1 -2147483648 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 2 6 -2147483648 -1 64 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 3 6 64 -1 64 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 4 6 -2147483648 -1 -2147483648 -1 64 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 5 6 64 -1 -2147483648 -1 64 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 6 6 -2147483648 -1 64 -1 64 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 7 6 64 -1 64 -1 64 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 8 6 -2147483648 -1 -2147483648 -1 -2147483648 -1 64 -1 1 overlay_tileset_add_rule
overlay 9 6 64 -1 -2147483648 -1 -2147483648 -1 64 -1 1 overlay_tileset_add_rule
overlay 10 6 -2147483648 -1 64 -1 -2147483648 -1 64 -1 1 overlay_tileset_add_rule
overlay 11 6 64 -1 64 -1 -2147483648 -1 64 -1 1 overlay_tileset_add_rule
overlay 12 6 -2147483648 -1 -2147483648 -1 64 -1 64 -1 1 overlay_tileset_add_rule
overlay 13 6 64 -1 -2147483648 -1 64 -1 64 -1 1 overlay_tileset_add_rule
overlay 14 6 -2147483648 -1 64 -1 64 -1 64 -1 1 overlay_tileset_add_rule
overlay 15 6 64 -1 64 -1 64 -1 64 -1 1 overlay_tileset_add_rule

; Fields on overlay pages 0..4, all drawn from the field page (page texture 1).
; A field's crops lie on page 0, 1 or 2; their stage (the value above the page)
; picks the band: young crops in cells 0..47, grown 64..111, ripe 128..175, by
; the field's shape (0 inside, 3 4 5 the north corner, side and corner, 19 and
; 21 west and east sides, 24 25 26 the south ones, 27..30 the corners of a
; square field, 31 a field of one tile, 40..43 the west, east, north and south
; ends of a field of two). Rubble on page 3 in cells 240..247, tree stumps on
; page 4 in cells 248..255.
overlay 1 "Graphics\\Terrain\\Fields00.tga" overlay_tileset_add_graphic
overlay 1 0 200 170 60 0 "T_Overlay_Crops" overlay_tileset_set_terrain_type
overlay 1 1 200 170 60 1 "T_Overlay_Crops" overlay_tileset_set_terrain_type
overlay 1 2 200 170 60 2 "T_Overlay_Crops" overlay_tileset_set_terrain_type
overlay 1 3 120 110 100 3 "T_Overlay_Rubble" overlay_tileset_set_terrain_type
overlay 1 4 110 80 50 4 "T_Overlay_Stumps" overlay_tileset_set_terrain_type
count depth sub { pop } repeat
; Rivers on overlay page 5, drawn from the river page (page texture 2): cell
; N + 2E + 4S + 8W for a river leaving through those sides, banked on the
; others. The matching lays a river tile with river above it as 154, one with
; river to its left as 170, and runs of fords as 148 149 (side by side) or
; 164 165 (one above the other); these cells are drawn on the same page.
overlay 2 "Graphics\\Terrain\\Rivers00.tga" overlay_tileset_add_graphic
overlay 2 5 70 130 200 5 "T_MapEditor_River" overlay_tileset_set_terrain_type
count depth sub { pop } repeat
overlay 0 5 -2147483648 -1 -2147483648 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 1 5 32 -1 -2147483648 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 2 5 -2147483648 -1 32 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 3 5 32 -1 32 -1 -2147483648 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 4 5 -2147483648 -1 -2147483648 -1 32 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 5 5 32 -1 -2147483648 -1 32 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 6 5 -2147483648 -1 32 -1 32 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 7 5 32 -1 32 -1 32 -1 -2147483648 -1 1 overlay_tileset_add_rule
overlay 8 5 -2147483648 -1 -2147483648 -1 -2147483648 -1 32 -1 1 overlay_tileset_add_rule
overlay 9 5 32 -1 -2147483648 -1 -2147483648 -1 32 -1 1 overlay_tileset_add_rule
overlay 10 5 -2147483648 -1 32 -1 -2147483648 -1 32 -1 1 overlay_tileset_add_rule
overlay 11 5 32 -1 32 -1 -2147483648 -1 32 -1 1 overlay_tileset_add_rule
overlay 12 5 -2147483648 -1 -2147483648 -1 32 -1 32 -1 1 overlay_tileset_add_rule
overlay 13 5 32 -1 -2147483648 -1 32 -1 32 -1 1 overlay_tileset_add_rule
overlay 14 5 -2147483648 -1 32 -1 32 -1 32 -1 1 overlay_tileset_add_rule
overlay 15 5 32 -1 32 -1 32 -1 32 -1 1 overlay_tileset_add_rule
0 overlay overlay_tileset_assign_to_map 1 overlay overlay_tileset_assign_to_map 2 overlay overlay_tileset_assign_to_map

; Elevation bitmaps: the low byte of a pixel, in eight bands from the sea bed up.
clearelevationranges
0 31 -4 addelevationrange
32 63 -1 addelevationrange
64 95 0 addelevationrange
96 127 1 addelevationrange
128 159 2 addelevationrange
160 191 4 addelevationrange
192 223 6 addelevationrange
224 255 9 addelevationrange
end
