vs.1.1
; river: v0 position, v3 normal, v5 (1 - alpha, offsets), v7 (across, along, speed),
; v11 colour (the alpha, the foam in red)
m4x4 oPos, v0, c4
; the ripples flow along the river with its speed
mul r0.x, v7.z, c16.x
mov r1.xy, v7.xy
sub r1.y, r1.y, r0.x
mov oT0.xy, r1.xy
; the sky the water mirrors
sub r2, v0, c8
dp3 r3.x, r2, r2
rsq r3.x, r3.x
mul r2.xyz, r2.xyz, r3.xxx
mad oT1.xy, r2.xz, c0.yy, c0.yy
; the clouds, from the world position
add r4.xy, v0.xz, v5.yz
mul oT2.xy, r4.xy, c21.xy
; the foam flows with the water, a little slower
mul r0.x, r0.x, c24.x
mov r1.y, v7.y
sub r1.y, r1.y, r0.x
mov oT3.xy, r1.xy
mov oD0, v11
