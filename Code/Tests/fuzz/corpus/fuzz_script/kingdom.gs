
; The view presets of the kingdom map, from close over the land to high above
; it: map, preset, yaw, pitch (degrees), distance, a value, field of view
; (degrees).
0 0 45 40 40 0 60 setmapzoomlevelinfo
0 1 45 45 55 0 60 setmapzoomlevelinfo
0 2 45 50 75 0 60 setmapzoomlevelinfo
0 3 45 60 110 0 60 setmapzoomlevelinfo
0 4 45 70 160 0 60 setmapzoomlevelinfo
; The wheel zooms between these distances (minimum, maximum).
30 200 setcameradistance
; A game opens close over the land (the start looks at the player's own parcel).
1 setzoomlevel

; The ambient colour (channel 0) and one sun (channel 1), turning from the
; east to the west over the day.
1 1 resetsunlights
1  0.55 -0.6 -0.55  0 1 0  40 -40 setupsunlight
; Keys: ambient red, green, blue; sun red, green, blue; time.
0.30 0.30 0.34  1.00 0.93 0.80  0.0 setsunlightstep
0.30 0.30 0.34  1.00 0.93 0.80  1.0 setsunlightstep
0.5 calcsunlight
