#!/bin/sh
# Makes the television's jackpot celebration, static/assets/sounds/jackpot.mp3: three rising
# arpeggios, then a shimmering major chord that fades out; and jackpot.wav beside it, the
# arpeggios alone as 16-bit PCM at 44.1 kHz. Needs sox and lame (Debian packages).
# Run by hand after changing it; the result is committed.
set -eu
cd "$(dirname "$0")/.."
out=static/assets/sounds/jackpot.mp3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

note() { # file, length in seconds, pitch
	sox -n -r 48000 -c 2 -b 16 "$1" synth "$2" pluck "$3" synth "$2" sine mix "$3" fade 0 "$2" 0.04 gain -6
}

i=0
for octave in 4 5 6; do
	for pitch in C E G B; do
		i=$((i + 1))
		note "$work/$(printf %02d $i).wav" 0.3 "$pitch$octave"
	done
done
sox "$work"/[0-9][0-9].wav "$work/arpeggios.wav"

for pitch in C4 E4 G4 C5 E5; do
	sox -n -r 48000 -c 2 -b 16 "$work/chord-$pitch.wav" synth 7.08 pluck "$pitch" synth 7.08 sine mix "$pitch" tremolo 6 30 gain -9
done
sox -m "$work"/chord-*.wav "$work/chord.wav" fade 0 7.08 4 norm -3

sox "$work/arpeggios.wav" "$work/chord.wav" "$work/jackpot.wav" norm -1
mkdir -p "$(dirname "$out")"
lame --quiet -b 128 -m j --resample 48 "$work/jackpot.wav" "$out"
sox "$work/arpeggios.wav" -r 44100 -c 2 -b 16 -e signed-integer "$(dirname "$out")/jackpot.wav" pad 0 0.02 norm -1
