#!/bin/sh
# Makes the game's movies with Debian's ffmpeg from its built-in sources:
# MPEG-4 in AVI, under the ".bik" names the game asks for. Run from Data/.
set -e
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=320x240:rate=10:duration=3" \
    -c:v mpeg4 -q:v 8 -pix_fmt yuv420p -f avi binks/title.bik
ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "gradients=size=320x240:rate=10:duration=3:speed=0.05:c0=#402010:c1=#c09040:c2=#203060" \
    -c:v mpeg4 -q:v 10 -pix_fmt yuv420p -f avi scenarios/binks/FieldLesson1.bik
