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
# The formations lesson (BattleLesson2).
narrate BLVOTTreinforcements.mp3 "My lord, reinforcements have arrived. Archers and swordsmen stand ready for your command."
narrate BLVOTTpreparedefense.mp3 "The enemy approaches. Prepare your defence, and choose your formations with care."
narrate BLVOTTthesesaxons.mp3 "These raiders will trouble us no more. The field is yours, my lord."
