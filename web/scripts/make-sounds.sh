#!/bin/sh
# Synthesises the pomodoro sounds: plucked and sine notes and chords, MPEG-1 Layer III at
# 128 kbit/s and 44.1 kHz, mono ("achievement" in joint stereo). Needs Debian's sox and
# libsox-fmt-mp3. Repeatable (-R): the same sox gives the same bytes. The files are committed, so
# the web build needs none of this. Kept outside web/public, whose files are all served as they are.
set -eu
cd "$(dirname "$0")/../public/sounds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# note NAME START LENGTH WAVE FREQUENCY...: one voice, faded out over its length, delayed by START.
note() {
  name=$1 start=$2 length=$3 wave=$4
  shift 4
  voices=""
  for f in "$@"; do voices="$voices $wave $f"; done
  # shellcheck disable=SC2086
  sox -V1 -R -n -r 44100 -c 1 -b 16 "$work/$name.wav" synth "$length" $voices \
    fade q 0.005 "$length" "$(awk "BEGIN { print $length * 0.8 }")" pad "$start" 0
}

# render OUT LENGTH CHANNELS NOTES...: mixes the notes, normalises, cuts to LENGTH and encodes.
render() {
  out=$1 length=$2 channels=$3
  shift 3
  files=""
  for n in "$@"; do files="$files $work/$n.wav"; done
  # shellcheck disable=SC2086
  if [ $# -gt 1 ]; then sox -V1 -R -m $files "$work/mix.wav"; else cp $files "$work/mix.wav"; fi
  sox -V1 -R "$work/mix.wav" -r 44100 -c "$channels" "$work/out.wav" norm -3 pad 0 "$length" trim 0 "$length"
  sox -V1 -R "$work/out.wav" -C 128 "$out.mp3"
  rm -f "$work"/*.wav
}

# Achievement: a rising major arpeggio ending on a held chord (1.96 s, stereo).
note a1 0.00 0.5 pluck 523.25
note a2 0.15 0.5 pluck 659.25
note a3 0.30 0.5 pluck 783.99
note a4 0.45 1.5 pluck 1046.50 783.99 659.25
render achievement 1.96 2 a1 a2 a3 a4

# Cheerful: three quick plucks and a bright fifth (1.67 s).
note c1 0.00 0.3 pluck 783.99
note c2 0.12 0.3 pluck 987.77
note c3 0.24 0.3 pluck 1174.66
note c4 0.40 1.27 pluck 1567.98 1174.66
render cheerful 1.67 1 c1 c2 c3 c4

# Chime: two soft sine bells a sixth apart, long decay (3.16 s).
note h1 0.00 2.4 sine 880 1760
note h2 0.60 2.56 sine 1396.91 2793.83
render chime 3.16 1 h1 h2

# Gentle alarm: two short sine beeps (0.50 s).
note g1 0.00 0.2 sine 987.77
note g2 0.25 0.25 sine 987.77
render gentle-alarm 0.50 1 g1 g2

# Relax: a slow low sine chord, falling (4.05 s).
note r1 0.00 4.05 sine 261.63 329.63 392.00
note r2 1.50 2.55 sine 196.00 246.94
render relax 4.05 1 r1 r2

# Soft bells: four sine bells descending (4.68 s).
note b1 0.00 1.8 sine 1318.51
note b2 0.70 1.8 sine 1174.66
note b3 1.40 1.8 sine 1046.50
note b4 2.10 2.58 sine 783.99 1567.98
render soft-bells 4.68 1 b1 b2 b3 b4

# Sorted: a plucked pair, low then high (0.86 s).
note s1 0.00 0.4 pluck 659.25
note s2 0.18 0.68 pluck 987.77
render sorted 0.86 1 s1 s2

# Successful: a plucked cadence to the octave (2.04 s).
note u1 0.00 0.5 pluck 392.00
note u2 0.20 0.5 pluck 523.25
note u3 0.40 1.64 pluck 783.99 1046.50 659.25
render successful 2.04 1 u1 u2 u3

# Tiny bell: one high sine bell with its octave (1.70 s).
note t1 0.00 1.7 sine 2093.00 4186.01
render tiny-bell 1.70 1 t1
