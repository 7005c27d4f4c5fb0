; The view and the light of the kingdom map, run when a game starts on it.

; View preset 0 of the kingdom map: map, preset, yaw, pitch (degrees),
; distance, a value, field of view (degrees).
0 0 45 50 220 0 60 setmapzoomlevelinfo

; The ambient colour (channel 0) and one sun (channel 1), turning from the
; east to the west over the day.
1 1 resetsunlights
1  0.55 -0.6 -0.55  0 1 0  40 -40 setupsunlight
; Keys: ambient red, green, blue; sun red, green, blue; time.
0.30 0.30 0.34  1.00 0.93 0.80  0.0 setsunlightstep
0.30 0.30 0.34  1.00 0.93 0.80  1.0 setsunlightstep
0.5 calcsunlight
