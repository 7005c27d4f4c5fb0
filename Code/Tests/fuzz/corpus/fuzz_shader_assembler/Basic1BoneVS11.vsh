vs.1.1
; skinned model, one bone a vertex: v0 position, v2.z bone index / 255,
; v3 normal, v7 texture coordinates; bone rows from c24, three a bone
mul r0.x, v2.z, c0.w
mov a0.x, r0.x
m4x3 r1.xyz, v0, c[a0.x + 24]
mov r1.w, c0.z
m4x4 oPos, r1, c4
m3x3 r2.xyz, v3, c[a0.x + 24]
dp3 r3.x, r2, r2
rsq r3.x, r3.x
mul r2.xyz, r2, r3.x
dp3 r4.x, r2, -c12
max r4.x, r4.x, c0.x
mul r5, c14, r4.x
add r5, r5, c15
min oD0, r5, c0.z
mov oD0.w, c0.z
mov oT0.xy, v7
