#!/usr/bin/env bash
# rawfilm.sh FILE WIDTH HEIGHT RED GREEN BLUE FRAMES: writes FILE, an AVI film of FRAMES frames of
# WIDTH x HEIGHT pixels all of one colour, uncompressed 24-bit pictures with an index, as any AVI
# reader takes it. WIDTH a multiple of 4, so that its rows need no padding.
set -euo pipefail
file=$1 width=$2 height=$3 red=$4 green=$5 blue=$6 frames=$7
if ((width < 1 || height < 1 || width % 4 || frames < 1)); then
  echo "rawfilm: WIDTH must be a positive multiple of 4, HEIGHT and FRAMES positive" >&2
  exit 2
fi
bytes=$((width * height * 3))

# Little-endian fields, written as they are named.
u32() {
  local value text=""
  for value; do
    printf -v text '%s\\x%02x\\x%02x\\x%02x\\x%02x' "$text" $((value & 255)) $((value >> 8 & 255)) \
      $((value >> 16 & 255)) $((value >> 24 & 255))
  done
  printf %b "$text"
}
u16() {
  local text
  printf -v text '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255))
  printf %b "$text"
}

# One frame's pixels (blue, green, red), bottom row first as the header's positive height says.
printf -v pixel '\\x%02x\\x%02x\\x%02x' "$blue" "$green" "$red"
printf -v picture '%*s' $((width * height)) ''
picture=${picture// /$pixel}

chunk=$((8 + bytes))  # "00db", its size, the pixels
{
  printf RIFF; u32 $((4 + 200 + 12 + frames * chunk + 8 + 16 * frames)); printf 'AVI '
  printf LIST; u32 192; printf hdrl
  # The main header: 25 frames a second, an index, one stream.
  printf avih; u32 56 40000 0 0 16 "$frames" 0 1 "$bytes" "$width" "$height" 0 0 0 0
  printf LIST; u32 116; printf strl
  # The stream: video of device-independent pictures, one frame every 1/25 s from 0, the reader's
  # own quality, frames of any size, its rectangle; then the pictures' own header.
  printf strh; u32 56; printf 'vidsDIB '
  u32 0 0 0 1 25 0 "$frames" "$bytes" 4294967295 0; u16 0; u16 0; u16 "$width"; u16 "$height"
  printf strf; u32 40 40 "$width" "$height"; u16 1; u16 24; u32 0 "$bytes" 0 0 0 0
  printf LIST; u32 $((4 + frames * chunk)); printf movi
  for ((k = 0; k < frames; ++k)); do
    printf 00db; u32 "$bytes"; printf %b "$picture"
  done
  # Every frame a key frame, at its offset from "movi".
  printf idx1; u32 $((16 * frames))
  for ((k = 0; k < frames; ++k)); do
    printf 00db; u32 16 $((4 + k * chunk)) "$bytes"
  done
} >"$file"
