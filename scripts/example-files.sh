#!/bin/sh
# Makes the three small textures the README's examples work on, in FOLDER (default:
# the current folder): grass.bmp and stone.bmp, and new/02!grass.bmp, a newer grass
# that the examples put in place of the first (everything up to its "!" is dropped
# from the member name). Each is a 24-bit BMP that any image viewer shows. Files of
# those names that exist already are left as they are.
#
# usage: example-files.sh [FOLDER]
set -eu
folder=${1:-.}

# A number as the bytes of a little-endian word of `2` or `4` bytes.
le() {
    n=$1 count=$2
    while [ "$count" -gt 0 ]; do
        printf "\\$(printf %03o $((n % 256)))"
        n=$((n / 256))
        count=$((count - 1))
    done
}

# bmp FILE SIZE RED GREEN BLUE: a SIZE x SIZE picture in the colour, speckled so that
# it looks like a texture (and does not compress to nothing).
bmp() {
    file=$1 size=$2 red=$3 green=$4 blue=$5
    [ -e "$file" ] && return 0
    row=$((size * 3))
    pixels=$((row * size))  # SIZE is a multiple of 4: rows need no padding
    {
        printf 'BM'
        le $((54 + pixels)) 4; le 0 4; le 54 4
        le 40 4; le "$size" 4; le "$size" 4; le 1 2; le 24 2; le 0 4; le "$pixels" 4
        le 2835 4; le 2835 4; le 0 4; le 0 4
        # The five shades of the colour, as the bytes of a pixel (blue, green, red).
        k=0
        while [ "$k" -lt 5 ]; do
            shade=$((k * 9))
            eval "pixel$k='\\$(printf %03o $(( (blue + shade) % 256 )))\\$(printf %03o $(( (green + shade) % 256 )))\\$(printf %03o $(( (red + shade) % 256 )))'"
            k=$((k + 1))
        done
        y=0
        while [ "$y" -lt "$size" ]; do
            x=0 line=
            while [ "$x" -lt "$size" ]; do
                eval "line=\"\$line\$pixel$(( (x * 7 + y * 13 + x * y) % 5 ))\""
                x=$((x + 1))
            done
            printf "$line"
            y=$((y + 1))
        done
    } >"$file.part"
    mv "$file.part" "$file"
}

mkdir -p "$folder/new"
bmp "$folder/grass.bmp" 32 60 140 40
bmp "$folder/stone.bmp" 24 120 120 125
bmp "$folder/new/02!grass.bmp" 40 90 170 50
