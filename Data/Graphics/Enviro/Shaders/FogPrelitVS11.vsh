vs.1.1
; prelit model: v0 position, v3 normal (unused), v7 texture coordinates; white
m4x4 oPos, v0, c4
mov oD0, c28
mov oD0.w, c0.z
mov oT0.xy, v7
; fog falls from 1 at the eye to 0 at 360 units (c21.y)
dp4 r4.x, v0, c7
mad r4.x, r4.x, -c21.y, c0.z
max r4.x, r4.x, c0.x
min oFog.x, r4.x, c0.z
