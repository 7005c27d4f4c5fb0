vs.1.1
; prelit camera-facing model: v0 position, v6 colour, v7 texture coordinates
m4x4 oPos, v0, c4
mov oD0, v6
mov oT0.xy, v7
