; The view and the light of the kingdom map, run when a game starts on it.

; The view presets of the kingdom map, from close over the land to high above
; it: map, preset, yaw, pitch (degrees), distance, a value, field of view
; (degrees). Distances are world units: the map's tiles are 3 units wide.
0 0 45 40 60 0 60 setmapzoomlevelinfo
0 1 45 45 82 0 60 setmapzoomlevelinfo
0 2 45 50 112 0 60 setmapzoomlevelinfo
0 3 45 60 165 0 60 setmapzoomlevelinfo
0 4 45 70 240 0 60 setmapzoomlevelinfo
; The wheel zooms between these distances (minimum, maximum).
45 300 setcameradistance
; A game opens close over the land (the start looks at the player's own parcel).
1 setzoomlevel

; The ambient colour (channel 0) and one sun (channel 1). The game's clock
; takes the sun once round the land in a game year, from where it stands
; when a game begins; its light is warmest half a year on.
1 1 resetsunlights
1  0.55 -0.6 -0.55  0 1 0  0 360 setupsunlight
; Keys: ambient red, green, blue; sun red, green, blue; time.
0.30 0.30 0.34  1.00 0.93 0.80  0.0 setsunlightstep
0.32 0.28 0.26  1.00 0.80 0.60  0.5 setsunlightstep
0.30 0.30 0.34  1.00 0.93 0.80  1.0 setsunlightstep
0 calcsunlight
; From now on the game's clock moves the sun.
1 enableSunlight

; A game whose setup chose no house is played as the scenario's first house.
currentuser 0 lt { setdefaultuser } if
