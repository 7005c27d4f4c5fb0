vs.1.1
; deep ocean: v0 position, v3 normal, v5 (1 - alpha, offsets of the slow layer),
; v7 offsets of the fast layer, v6 colour (the shore alpha). The offsets put each
; patch on whole periods of its layer, so the layers run on across patch borders.
m4x4 oPos, v0, c4
; the ripples: the fast layer at scale 1, drifting
add r0.xy, v0.xz, v7.xy
mul r0.xy, r0.xy, c20.xx
mad oT0.xy, c17.xy, c16.xx, r0.xy
; the sky the water mirrors, from the direction of the eye to the vertex
sub r1, v0, c8
dp3 r2.x, r1, r1
rsq r2.x, r2.x
mul r1.xyz, r1.xyz, r2.xxx
mad oT1.xy, r1.xz, c0.yy, c0.yy
; the clouds: the slow layer at scale 2, drifting the other way
add r3.xy, v0.xz, v5.yz
mul r3.xy, r3.xy, c20.yy
mad oT2.xy, c17.zw, c16.xx, r3.xy
mov oD0, v6
