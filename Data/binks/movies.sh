#!/bin/sh
# Makes the game's movies with Debian's ffmpeg: MPEG-4 in AVI, under the ".bik"
# names the game asks for. Run from Data/, with the tool mktitle of a build:
#
#   sh binks/movies.sh ../build/release/tools/mktitle
#
# The title movie: the pictures and the sound track that mktitle draws
# (Code/Tools/mktitle.cpp: the castle at dusk, its banners, the game's name
# fading in; 640 x 480, 15 pictures a second, 4 seconds), the sound as MPEG
# audio layer II at 22050 Hz.
set -e
mktitle=${1:-../build/release/tools/mktitle}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$mktitle" "$work"
ffmpeg -hide_banner -loglevel error -y -framerate 15 -i "$work/title%03d.ppm" -i "$work/title.wav" \
    -c:v mpeg4 -q:v 5 -g 30 -pix_fmt yuv420p -c:a mp2 -b:a 64k -ac 1 -shortest -f avi binks/title.bik
ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "gradients=size=320x240:rate=10:duration=3:speed=0.05:c0=#402010:c1=#c09040:c2=#203060" \
    -c:v mpeg4 -q:v 10 -pix_fmt yuv420p -f avi scenarios/binks/FieldLesson1.bik
