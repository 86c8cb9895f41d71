# The Windows part of `make dist`, sourced by packaging/make-dist.sh with $root, $windows (the
# build folder), $version, $stage, $out and start() set: the archive, whose folder holds both
# programs and the licences of the libraries built into them (their sources in
# .cache/windows-third-party, as windows/third-party.sh unpacked them), and the same folder as
# the installer pelkar-editor-VERSION-setup.exe, built with NSIS from windows/installer.nsi.
third=$root/.cache/windows-third-party/source
name=pelkar-editor-$version-windows-x86_64
start "$name"
cp "$windows/pelkar-editor.exe" "$windows/pelkar-level.exe" "$stage/$name/"
licences=$stage/$name/licences
cp "$third"/libsdl2-[0-9]*/LICENSE.txt "$licences/SDL2.txt"
cp "$third"/libsdl2-ttf-[0-9]*/LICENSE.txt "$licences/SDL2_ttf.txt"
cp "$third"/freetype-[0-9]*/docs/FTL.TXT "$licences/FreeType.txt"
# libpng and zlib, in pelkar-level.exe.
cp "$third"/libpng1.6-[0-9]*/LICENSE "$licences/libpng.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib.txt"
# The C and C++ runtimes and winpthreads, linked in statically.
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64-runtime.txt"
rm -f "$out/$name.zip"
(cd "$stage" && zip -qr "$out/$name.zip" "$name")
echo "$out/$name.zip"

setup=$out/pelkar-editor-$version-setup.exe
rm -f "$setup"
makensis -V2 -WX -NOCD "-DSTAGE=$stage/$name" "-DOUTFILE=$setup" \
    "-DVERSION=$version" "-DICON=$windows/windows/pelkar-editor.ico" \
    "-DMARKER=$root/windows/installed" "$root/windows/installer.nsi" >&2
echo "$setup"
