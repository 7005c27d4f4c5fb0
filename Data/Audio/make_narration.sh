#!/bin/sh
# Makes the tutorials' narration files with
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

# The first battle tutorial.
narrate BLVOTTnormandy.mp3 "My lord, your companies have landed. Before the fight, learn to command them."
narrate BLVOTTcontinue.mp3 "Press continue when you are ready."
narrate BLVOTTexcellent.mp3 "Excellent."
narrate BLVOTTrightclick.mp3 "Right click on the flare to move your company there."
narrate BLVOTTwelldone.mp3 "Well done. Your men have reached the flare."
narrate BLVOTTexcellent2.mp3 "Excellent. Your company now faces the way you chose."
narrate BLVOTTweakforce.mp3 "There is the enemy. It is a weak force; your two companies can beat it."
narrate BLVOTTrightclick2attack.mp3 "Right click on the enemy to attack it."
narrate BLVOTTenemyretreating.mp3 "The enemy's leader has fallen, and his men are retreating. The field is yours."
out="Voice Files"
narrate ScriptTutorial20.mp3 "Your leaders have fallen, my lord. The lesson is over."

# The siege lesson (BattleLesson3); its failure line lies in Audio/ itself.
out="Narration and Tutorial Voice"
narrate BLVOTTpitifulcastle.mp3 "A pitiful castle, my lord, but it is held against us. First, let us deal with the enemy in the field."
narrate BLVOTTcastlefallen.mp3 "The castle has fallen, my lord. It is yours."
lesson_out="$out"
out=.
narrate ScriptTutorial20.mp3 "Your army is lost, my lord. Try again."
out="$lesson_out"

# The formations lesson (BattleLesson2).
out="Narration and Tutorial Voice"
narrate BLVOTTreinforcements.mp3 "My lord, reinforcements have arrived. Archers and swordsmen stand ready for your command."
narrate BLVOTTpreparedefense.mp3 "The enemy approaches. Prepare your defence, and choose your formations with care."
narrate BLVOTTthesesaxons.mp3 "These raiders will trouble us no more. The field is yours, my lord."

# The second kingdom-map tutorial's.
out="Narration and Tutorial Voice"
narrate BLVOTTvictoryclose.mp3 "Victory is close, my lord. Lead Sir Karvel out of his castle, and the land of London may be yours."
narrate BLVOTTpreparetroops.mp3 "The enemy is upon us, my lord. Prepare your troops for battle."
narrate BLVOTTlondonyours.mp3 "London is yours, my lord. Your knights have carried the day."
narrate BLVOALnewsdefeat.mp3 "Grave news, my lord. Your knights have fallen, and the day is lost."
