#!/bin/sh
# Makes the game's sound content with Debian's sox (and libsox-fmt-mp3 for the
# music) and espeak-ng for the spoken voices. Run from Data/:
#
#   sh Audio/make_audio.sh
#
# Everything is kept small: effects as 8-bit mono WAV at 11025 Hz, voices and
# the longer layer sounds at 8000 Hz,
# the music and the ambience as mono MP3 at 16 kbit/s. The four sound tables
# (SingleEventSoundDB.txt, CompositeSoundDB.txt, VoiceSoundDataBase.txt,
# RLVoiceSoundDataBase.txt) are written too; the voice tables give every unit
# type of Graphics/Unittypes.txt the same voices. sox runs with -R, so its
# noise is the same on every run and so are the files.
set -e
cd Audio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav="-r 11025 -c 1 -b 8 -e unsigned-integer"
low="-r 8000 -c 1 -b 8 -e unsigned-integer"

# fx FILE DURATION SYNTH... -- EFFECTS...: one synthesized effect.
fx() {
    out=$1; len=$2; shift 2
    synth=""; while [ "$1" != "--" ]; do synth="$synth $1"; shift; done; shift
    mkdir -p "$(dirname "$out")"
    # shellcheck disable=SC2086
    sox -R -n $wav "$out" synth $len $synth gain -12 "$@" norm -3
}

# ---- battle events (SingleEventSounds) and composites (CompositeSounds)
S=SingleEventSounds
fx $S/bow_fire1.wav 0.35 pluck 196 -- fade 0 0.35 0.3
fx $S/bow_fire2.wav 0.35 pluck 220 -- fade 0 0.35 0.3
fx $S/soldier_die1.wav 0.5 sawtooth 180 -- bend 0.01,-600,0.45 lowpass 900 fade 0.02 0.5 0.2
fx $S/soldier_die2.wav 0.6 sawtooth 150 -- bend 0.01,-500,0.55 lowpass 800 fade 0.02 0.6 0.3
fx $S/sword_clash1.wav 0.25 square 1760 -- highpass 900 fade 0 0.25 0.22
fx $S/sword_clash2.wav 0.25 square 1568 -- highpass 900 fade 0 0.25 0.22
fx $S/sword_clash3.wav 0.3 whitenoise -- bandpass 2500 800 fade 0 0.3 0.27
fx $S/footsteps.wav 0.5 brownnoise -- lowpass 500 tremolo 4 100
fx $S/catapult_fire.wav 0.6 brownnoise -- lowpass 300 fade 0 0.6 0.5
fx $S/catapult_destroyed.wav 1.0 brownnoise -- lowpass 800 fade 0 1.0 0.9
fx $S/catapult_moving.wav 1.0 brownnoise -- lowpass 200 tremolo 3 60
fx $S/oil_splash.wav 0.6 pinknoise -- highpass 1000 fade 0.01 0.6 0.5
fx $S/wall_collapse.wav 1.5 brownnoise -- lowpass 400 fade 0 1.5 1.3
fx $S/drawbridge.wav 1.2 pinknoise -- bandpass 2000 500 tremolo 12 80
fx $S/fireball_hit.wav 0.7 brownnoise -- lowpass 600 fade 0 0.7 0.6
C=CompositeSounds
fx $C/melee_battle.wav 1.0 whitenoise -- bandpass 2200 1200 tremolo 9 90
fx $C/ranged_volley.wav 0.8 pinknoise -- highpass 1500 fade 0 0.8 0.6
fx $C/cavalry_charge.wav 1.0 brownnoise -- lowpass 700 tremolo 7 90
fx $C/machines.wav 1.0 brownnoise -- lowpass 350 tremolo 2 70
fx $C/battle_misc.wav 0.8 pinknoise -- bandpass 1200 600 fade 0 0.8 0.6
fx $C/march_feet.wav 1.0 brownnoise -- lowpass 500 tremolo 5 100
fx $C/horses.wav 1.0 brownnoise -- lowpass 900 tremolo 8 100
fx $C/machines_moving.wav 1.0 brownnoise -- lowpass 180 tremolo 3 50

# ---- kingdom-map and interface effects
fx "Wavs/Interface/click.wav" 0.04 square 1500 -- fade 0 0.04 0.03
I="Res - Interface"
fx "$I/RLFXRansom.wav" 0.5 pluck 523 -- fade 0 0.5 0.4
fx "$I/RLFXHire.wav" 0.4 pluck 659 -- fade 0 0.4 0.3
fx "$I/RLFXExecute.wav" 0.5 brownnoise -- lowpass 400 fade 0 0.5 0.45
fx "$I/RLFXDismiss.wav" 0.3 pluck 392 -- fade 0 0.3 0.25
fx "$I/RLFXDefend.wav" 0.4 pluck 440 -- fade 0 0.4 0.3
fx "$I/RLFXAssign.wav" 0.3 pluck 587 -- fade 0 0.3 0.25
fx "$I/RLFXAggressive.wav" 0.4 square 220 -- lowpass 900 fade 0 0.4 0.3
M="Res - MapObjects"
fx "$M/RLFXShore.wav" 2.0 pinknoise -- lowpass 1200 tremolo 0.5 80
fx "$M/RLFXFarm.wav" 1.5 brownnoise -- lowpass 900 tremolo 1.5 60
fx "$M/RLFXCity_Town.wav" 1.5 pinknoise -- bandpass 700 400 tremolo 3 50
fx "$M/RLFXChurch.wav" 1.5 pluck 330 -- fade 0 1.5 1.2
fx "$M/RLFXCathedral.wav" 2.0 pluck 165 -- fade 0 2.0 1.6
fx "Res - Events/RLFXConstruction.wav" 1.0 square 120 -- lowpass 1500 tremolo 5 100
A="Res - Army Actions"
fx "$A/RLFXMarchingMediumArmy.wav" 1.5 brownnoise -- lowpass 500 tremolo 4 100
fx "$A/RLFXVictoriousLargeArmy.wav" 1.5 pinknoise -- bandpass 900 500 tremolo 6 70
fx "$A/RLFXPillaging Small Army.wav" 1.5 whitenoise -- lowpass 2500 tremolo 11 90

# ---- combat ambience layers (for the scripts' layer lists)
wav=$low
fx Combat/AmbientBattle1.wav 3.0 brownnoise -- lowpass 250 tremolo 0.3 40
fx Combat/Walla1.wav 3.0 pinknoise -- bandpass 600 400 tremolo 2.5 60
fx Combat/MiscHorn.wav 1.2 sawtooth 220 -- lowpass 1200 fade 0.1 1.2 0.4
fx Combat/MiscDrums.wav 1.5 brownnoise -- lowpass 150 tremolo 2 100
wav="-r 11025 -c 1 -b 8 -e unsigned-integer"

# ---- voices
# say FILE TEXT [VOICE]: a spoken line.
say() {
    mkdir -p "Voice Files"
    espeak-ng -v "${3:-en-gb}" -s 170 -w "$work/v.wav" "$2"
    # the silence before and after the line is cut
    sox -R "$work/v.wav" $low "Voice Files/$1" silence 1 0.02 1% reverse silence 1 0.02 1% reverse norm -3
}
say BLCs1Mdeath.wav "Aaargh!" en-gb
say Battle_Select1.wav "Ready."
say Battle_Select2.wav "Yes, my lord?"
say Battle_Select3.wav "Awaiting orders."
say Battle_Move1.wav "Moving out."
say Battle_Move2.wav "At once."
say Battle_Move3.wav "On our way."
say Battle_Charge.wav "Charge!"
say Battle_Hold.wav "Holding here."
say Battle_Formation.wav "Forming ranks."
say Battle_Engage.wav "Engaging the enemy."
say Battle_UnderAttack.wav "We are under attack!"
say Battle_Routed1.wav "Fall back!"
say Battle_Routed2.wav "Run for your lives!"
say Battle_Rallied.wav "We stand again!"
say Realm_Select1.wav "My lord?" en-us
say Realm_Select2.wav "Your command?" en-us
say Realm_Select3.wav "We are ready." en-us
say Realm_Order1.wav "We march." en-us
say Realm_Order2.wav "As you wish." en-us
say Realm_Order3.wav "Onward." en-us
say Realm_ForceMarch.wav "Forced march!" en-us
say Realm_Parcel1.wav "To the land!" en-us
say Realm_Parcel2.wav "We go at once." en-us
say Realm_Pillage.wav "Burn it all!" en-us
say Realm_Defend.wav "We shall defend." en-us
say Realm_Aggressive.wav "We will attack!" en-us
say Ship_Select.wav "All aboard, my lord." en-us
say Ship_Order.wav "Set sail!" en-us

# ---- music and ambience: ten short plucked pieces over a drone
mkdir -p Music Ambience
notes="A3 C4 D4 E4 G4 A4 C5 D5"
i=1
while [ $i -le 10 ]; do
    parts=""
    k=0
    for n in $notes; do
        # each piece walks the scale from its own step
        idx=$(( (k * (i + 2) + i) % 8 + 1 ))
        note=$(echo $notes | cut -d' ' -f$idx)
        sox -R -n -r 22050 -c 1 "$work/n$k.wav" synth 0.7 pluck "$note" fade 0 0.7 0.5
        parts="$parts $work/n$k.wav"
        k=$((k + 1))
    done
    # shellcheck disable=SC2086
    sox -R $parts "$work/melody.wav"
    sox -R -n -r 22050 -c 1 "$work/drone.wav" synth 5.6 sine A2 gain -14
    sox -R -m "$work/melody.wav" "$work/drone.wav" -C 16 "Music/Drask3Underscore$i.mp3" norm -3
    i=$((i + 1))
done
sox -R -n -r 22050 -c 1 -C 16 Ambience/Ambience.mp3 synth 8 brownnoise lowpass 400 tremolo 0.2 50 norm -6
sox -R -n $low Ambience/Ambience.wav synth 3 brownnoise lowpass 400 tremolo 0.2 50 norm -6

# ---- the tables
T=$(printf '\t')
{
    echo "; Battle events: event name, category, sub-folder under Audio, then the files one is drawn from."
    echo "Bowmen_Fire${T}eSoundCategory_Ranged${T}$S${T}bow_fire1.wav${T}bow_fire2.wav"
    echo "Soldier_Die${T}eSoundCategory_Misc${T}$S${T}soldier_die1.wav${T}soldier_die2.wav"
    echo "Footman_Armored_Attack_Medium${T}eSoundCategory_Melee${T}$S${T}sword_clash1.wav${T}sword_clash2.wav${T}sword_clash3.wav"
    echo "LightFootman_Movement_Walk${T}eSoundCategory_MovementFoot${T}$S${T}footsteps.wav"
    echo "Catapult_Fire${T}eSoundCategory_Machine${T}$S${T}catapult_fire.wav"
    echo "Catapult_Destroyed${T}eSoundCategory_Machine${T}$S${T}catapult_destroyed.wav"
    echo "Catapult_Moving${T}eSoundCategory_MovementMachine${T}$S${T}catapult_moving.wav"
    echo "BoilingOil_Splash${T}eSoundCategory_Machine${T}$S${T}oil_splash.wav"
    echo "eSoundType_Wallcollapse${T}eSoundCategory_Misc${T}$S${T}wall_collapse.wav"
    echo "Drawbridge${T}eSoundCategory_Machine${T}$S${T}drawbridge.wav"
} | sed 's/$/\r/' | tr -d '\n' > SingleEventSoundDB.txt
{
    echo "; Composite sounds: file under Audio\\CompositeSounds and its category."
    echo "melee_battle.wav${T}eSoundCategory_Melee"
    echo "ranged_volley.wav${T}eSoundCategory_Ranged"
    echo "cavalry_charge.wav${T}eSoundCategory_Cavalry"
    echo "machines.wav${T}eSoundCategory_Machine"
    echo "battle_misc.wav${T}eSoundCategory_Misc"
    echo "march_feet.wav${T}eSoundCategory_MovementFoot"
    echo "horses.wav${T}eSoundCategory_MovementHorse"
    echo "machines_moving.wav${T}eSoundCategory_MovementMachine"
} | sed 's/$/\r/' | tr -d '\n' > CompositeSoundDB.txt

# voice_row NAME FILE:WEIGHT ... (45 or 25 entries, "-" for an empty one)
voice_row() {
    row=$1; shift
    for e in "$@"; do
        if [ "$e" = "-" ]; then row="$row${T}${T}0"; else row="$row${T}${e%%:*}${T}${e##*:}"; fi
    done
    printf '%s\r' "$row"
}
# battle events: 0-2 select, 3-5 move, 13 charge, 16 hold, 19-27 formations,
# 30 new target, 31 under attack, 34-35 routed, 37 rallied
battle_voices() {
    f=Battle_Formation.wav:1
    voice_row "$1" Battle_Select1.wav:3 Battle_Select2.wav:2 Battle_Select3.wav:1 \
        Battle_Move1.wav:2 Battle_Move2.wav:1 Battle_Move3.wav:1 - - - - - - - Battle_Charge.wav:1 - - \
        Battle_Hold.wav:1 - - $f $f $f $f $f $f $f $f $f - - Battle_Engage.wav:1 Battle_UnderAttack.wav:1 \
        - - Battle_Routed1.wav:2 Battle_Routed2.wav:1 - Battle_Rallied.wav:1 - - - - - - -
}
# kingdom events: 0-2 select, 3-5 ground orders, 6 forced march, 7-8 parcel
# orders, 17 pillage, 18 defend, 19 aggressive
realm_voices() {
    voice_row "$1" Realm_Select1.wav:2 Realm_Select2.wav:1 Realm_Select3.wav:1 \
        Realm_Order1.wav:2 Realm_Order2.wav:1 Realm_Order3.wav:1 Realm_ForceMarch.wav:1 \
        Realm_Parcel1.wav:1 Realm_Parcel2.wav:1 - - - - - - - - Realm_Pillage.wav:1 Realm_Defend.wav:1 \
        Realm_Aggressive.wav:1 - - - - -
}
types=$(tr -d '\r' < ../Graphics/Unittypes.txt | awk -F'\t' '$1 != "" && $1 !~ /^;/ {print $1}')
printf '; Battle voices: unit type, then file and weight of each of the 45 voice events.\r' > VoiceSoundDataBase.txt
printf '; Kingdom-map voices: unit type of the leading knight, then file and weight of each of the 25 voice events.\r' \
    > RLVoiceSoundDataBase.txt
echo "$types" | while IFS= read -r t; do
    battle_voices "$t" >> VoiceSoundDataBase.txt
    realm_voices "$t" >> RLVoiceSoundDataBase.txt
done
voice_row UnitsOnShip Ship_Select.wav:1 Realm_Select2.wav:1 - Ship_Order.wav:1 Realm_Order2.wav:1 - - \
    Ship_Order.wav:1 - - - - - - - - - - - - - - - - - >> RLVoiceSoundDataBase.txt
