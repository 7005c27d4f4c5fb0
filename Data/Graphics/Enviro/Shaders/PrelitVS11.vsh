vs.1.1
; prelit model: v0 position, v3 normal (unused), v7 texture coordinates; white
m4x4 oPos, v0, c4
mov oD0, c28
mov oD0.w, c0.z
mov oT0.xy, v7
