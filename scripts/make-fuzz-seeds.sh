#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets in tests/fuzz/corpus/<target>
# from small pictures and streams generated here (ImageMagick for the picture
# formats, python3 for the engine's own streams). Run it again when a format
# is added; the output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fuzz/corpus
rm -rf "$out"
mkdir -p "$out"/{fuzz_readers,fuzz_rle,fuzz_exchange,fuzz_pattern_script,fuzz_roundtrip}

magick=convert
command -v "$magick" >/dev/null || { echo "make-fuzz-seeds: ImageMagick is needed" >&2; exit 1; }
r="$out/fuzz_readers"
src="-size 12x8 gradient:red-blue -swirl 60"
$magick $src -depth 8 "$r/rgb.png"
$magick $src -alpha set -channel A -evaluate set 50% +channel -depth 8 "$r/rgba.png"
$magick $src -colorspace Gray -depth 8 "$r/grey.png"
$magick $src -depth 16 "$r/deep.png"
$magick $src -colors 8 "PNG8:$r/palette.png"
$magick $src -quality 80 "$r/baseline.jpg"
$magick $src -interlace JPEG "$r/progressive.jpg"
$magick $src -depth 8 "$r/rgb.tif"
$magick $src -colorspace CMYK -depth 16 "$r/cmyk.tif"
$magick $src -compress lzw -alpha set "$r/rgba-lzw.tif"
$magick $src -colors 16 "$r/picture.gif"
$magick $src "BMP3:$r/rgb.bmp"
$magick $src -colors 16 -type Palette "BMP3:$r/palette.bmp"
$magick $src -alpha set "BMP:$r/rgba.bmp"
$magick $src "$r/picture.pcx"
$magick $src "$r/picture.psd"
$magick $src -alpha set "$r/picture.tga"

python3 - "$out" <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]
def put(target, name, data):
    with open(os.path.join(out, target, name), 'wb') as f:
        f.write(data)
# Run-length lines: mode byte (bit 0: grey), 16-bit pixel count, records.
put('fuzz_rle', 'rgba-runs', bytes([0]) + struct.pack('<H', 40) + bytes([3, 1, 2, 3, 4, 255, 9, 9, 9, 9]))
put('fuzz_rle', 'rgba-zero', bytes([0]) + struct.pack('<H', 7) + bytes([0, 0, 0, 0, 0, 1, 200, 100, 50, 255]))
put('fuzz_rle', 'grey-runs', bytes([1]) + struct.pack('<H', 300) + bytes([10, 5, 255, 128, 1, 7]))
# Layer exchange: slot and row bytes, then a compressed 37 x 9 block or a line.
w, h = 37, 9
pixels = bytes((x * 7 + y * 13 + c * 50) & 255 for y in range(h) for x in range(w) for c in range(4))
put('fuzz_exchange', 'block', bytes([0, 0]) + zlib.compress(pixels, 6))
put('fuzz_exchange', 'short-block', bytes([1, 0]) + zlib.compress(pixels[:100], 6))
put('fuzz_exchange', 'line', bytes([0, 3, 0x80, 5, 1, 2, 3]) + bytes([20, 9, 8, 7, 6]))
# Round trip: format byte, width and height bytes, then pixel bytes.
for i in range(6):
    put('fuzz_roundtrip', 'format%d' % i, bytes([i, 5 + i, 3 + i]) + bytes((i * 40 + k) & 255 for k in range(60)))
PY
cp docs/patterns/*.vpat "$out/fuzz_pattern_script/"
echo "make-fuzz-seeds: corpora written to $out" >&2
