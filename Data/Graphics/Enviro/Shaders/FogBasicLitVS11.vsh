vs.1.1
; lit model with fog: v0 position, v3 normal, v7 texture coordinates
m4x4 oPos, v0, c4
; lighting: the first light (c22 its direction, c26 its colour) and the ambient colour c33
m3x3 r0.xyz, v3, c8
dp3 r1.x, r0, r0
rsq r1.x, r1.x
mul r0.xyz, r0, r1.x
dp3 r2.x, r0, -c22
max r2.x, r2.x, c0.x
mul r3, c26, r2.x
add r3, r3, c33
min oD0, r3, c0.z
mov oD0.w, c0.z
mov oT0.xy, v7
; fog falls from 1 at the eye to 0 at 360 units (c21.y)
dp4 r4.x, v0, c7
mad r4.x, r4.x, -c21.y, c0.z
max r4.x, r4.x, c0.x
min oFog.x, r4.x, c0.z
