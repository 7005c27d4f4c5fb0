vs.1.1
; shallow water with fog: v0 position, v3 normal, v7 atlas coordinates, v8 patch coordinates
m4x4 oPos, v0, c4
; lit by the first light (c22 its direction, c26 its colour) over the ambient c33
dp3 r0.x, v3, -c22
max r0.x, r0.x, c0.x
mul r1, c26, r0.x
add r1, r1, c33
min oD0, r1, c0.z
mov oD0.w, c0.z
mov oT0.xy, v7
; the glint drifts over the patch (c17: cos 0.157 t, sin 0.175 t)
; fog falls from 1 at the eye to 0 at 360 units (c21.y)
dp4 r4.x, v0, c7
mad r4.x, r4.x, -c21.y, c0.z
max r4.x, r4.x, c0.x
min oFog.x, r4.x, c0.z
