#!/bin/sh
# Makes the two narration files of the first kingdom-map tutorial with
# espeak-ng and sox (libsox-fmt-mp3), as mono MP3 at 16 kbit/s. Run from Data/:
#
#   sh Audio/make_narration.sh
set -e
cd Audio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="Narration and Tutorial Voice"
mkdir -p "$out"

# narrate FILE TEXT: one spoken line, the silence before and after it cut.
narrate() {
    espeak-ng -v en-gb -s 150 -w "$work/n.wav" "$2"
    sox -R "$work/n.wav" -r 16000 -c 1 -C 16 "$out/$1" silence 1 0.02 1% reverse silence 1 0.02 1% reverse norm -3
}
narrate BLVOTTwithvictory.mp3 "Welcome, my lord. These lands are yours to rule. Learn to govern them well, and victory will follow."
narrate BLVOTTbasesecure.mp3 "Well done, my lord. Your armies stand together, and your land is secure."
# The second kingdom-map tutorial's.
narrate BLVOTTvictoryclose.mp3 "Victory is close, my lord. Lead Sir Karvel out of his castle, and the land of London may be yours."
narrate BLVOTTpreparetroops.mp3 "The enemy is upon us, my lord. Prepare your troops for battle."
narrate BLVOTTlondonyours.mp3 "London is yours, my lord. Your knights have carried the day."
narrate BLVOALnewsdefeat.mp3 "Grave news, my lord. Your knights have fallen, and the day is lost."
