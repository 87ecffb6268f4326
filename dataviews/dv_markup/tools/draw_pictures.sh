#!/bin/sh
# Draws the pictures the viewer's rendering tests embed in their pages
# (tests/data/pictures): a photo-like gradient as PNG, GIF and JPEG, a
# background tile and a picture of two halves for an image map. Needs
# ImageMagick's convert; the pictures are kept in the tree, so the tests do
# not need it.
set -eu
out="$(dirname "$0")/../tests/data/pictures"
mkdir -p "$out"
# 60 x 40: a red-to-blue gradient with a black diagonal, easy to see scaled.
photo() {
  convert -size 60x40 gradient:'#D02020'-'#2040D0' -rotate 90 -resize 60x40! \
    -stroke black -strokewidth 3 -draw 'line 0,0 59,39' -strip "$@"
}
photo -depth 8 "$out/photo.png"
photo -colors 64 "$out/photo.gif"
photo -quality 90 "$out/photo.jpg"
# 24 x 24: a checker of two light colours for a tiled background.
convert -size 12x12 xc:'#F0E0A0' -size 12x12 xc:'#A0C0F0' +append \
  \( -size 12x12 xc:'#A0C0F0' -size 12x12 xc:'#F0E0A0' +append \) -append -strip "$out/tile.gif"
# 200 x 100: the left half green, the right half grey.
convert -size 100x100 xc:'#40A040' -size 100x100 xc:'#A0A0A0' +append -strip "$out/map.gif"
