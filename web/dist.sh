# The browser's part of `make dist`, sourced by packaging/make-dist.sh with $root, $web (the
# build folder), $version, $stage, $out and start() set: the archive, a folder any static web
# server serves as it is (the page, the program's .js and .wasm), with the licences of the
# libraries built into it (their sources in .cache/web-third-party, as web/third-party.sh
# unpacked them).
name=pelkar-editor-$version-web
start "$name"
for file in index.html page.js zip.js pelkar-editor.js pelkar-editor.wasm; do
    cp "$web/$file" "$stage/$name/"
done
licences=$stage/$name/licences
web_third=$root/.cache/web-third-party/source
cp "$web_third"/libsdl2-[0-9]*/LICENSE.txt "$licences/SDL2.txt"
cp "$web_third"/libsdl2-ttf-[0-9]*/LICENSE.txt "$licences/SDL2_ttf.txt"
cp "$web_third"/freetype-[0-9]*/docs/FTL.TXT "$licences/FreeType.txt"
# emscripten's C and C++ libraries and its JavaScript runtime, in the program.
cp /usr/share/doc/emscripten/copyright "$licences/emscripten.txt"
rm -f "$out/$name.zip"
(cd "$stage" && zip -qr "$out/$name.zip" "$name")
echo "$out/$name.zip"
