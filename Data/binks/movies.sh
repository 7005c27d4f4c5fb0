#!/bin/sh
# Makes the game's movies with Debian's ffmpeg from its built-in sources:
# MPEG-4 in AVI, under the ".bik" names the game asks for. Run from Data/.
set -e
# The title movie has a sound track: a soft chord that swells and fades, MPEG
# audio layer II at 22050 Hz.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=320x240:rate=10:duration=3" \
    -f lavfi -i "aevalsrc=0.12*(sin(2*PI*220*t)+sin(2*PI*277.18*t)+sin(2*PI*329.63*t))*min(1\,2*t)*min(1\,2*(3-t)):s=22050:d=3" \
    -c:v mpeg4 -q:v 8 -pix_fmt yuv420p -c:a mp2 -b:a 64k -ac 1 -f avi binks/title.bik
ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "gradients=size=320x240:rate=10:duration=3:speed=0.05:c0=#402010:c1=#c09040:c2=#203060" \
    -c:v mpeg4 -q:v 10 -pix_fmt yuv420p -f avi scenarios/binks/FieldLesson1.bik
