#!/usr/bin/env bash
# The unpacked web release is one folder a static server can serve as it is: the page, the
# program (script and WebAssembly), the soundtrack the build composed, the icon, the README and
# the licences, and nothing that reaches outside the folder.
#   release_folder.sh FOLDER MUSIC_XM
set -euo pipefail
dir=$1 music=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cd "$dir"
expected="README.txt
index.html
licences/SDL2.txt
licences/libopenmpt.txt
music.xm
oske.css
oske.js
oske.svg
oske.wasm
page.js"
actual=$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || fail "the folder holds:
$actual"
cmp -s music.xm "$music" || fail "music.xm is not the composed soundtrack"
[[ $(head -c 17 music.xm) == "Extended Module: " ]] || fail "music.xm is no XM module"
# WebAssembly's magic and version 1.
[[ $(head -c 8 oske.wasm | od -An -tx1 | tr -d ' \n') == 0061736d01000000 ]] ||
    fail "oske.wasm is not WebAssembly"
# The page names only files of its own: no address with a scheme or a host.
if grep -nE '(https?:)?//[a-z0-9.-]+\.[a-z]{2,}' index.html oske.css page.js; then
    fail "the page refers to another site"
fi
for f in oske.css page.js oske.js oske.svg; do
    grep -q "$f" index.html page.js || fail "$f is not used by the page"
done
grep -q "Escape or Q" README.txt || fail "README.txt does not give the keys"
echo "release folder: $(du -sb . | cut -f1) bytes in $(wc -l <<<"$actual") files"
