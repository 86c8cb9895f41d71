# Installing like a Linux program (`cmake --install build --prefix /usr`, DESTDIR honoured) and the
# Debian package (`make package`): the programs, the menu entry, the icon drawn from the program's
# own icon picture, the level file type, the manual pages, the README and the licence texts, and
# the marker by which an installed editor knows to keep levels in the user's data folder.
# Included last from the top CMakeLists.txt, so that every program target already exists.

if(NOT DEFINED CACHE{CMAKE_INSTALL_DOCDIR})
  set(CMAKE_INSTALL_DOCDIR "share/doc/pelkar-editor" CACHE PATH "Documentation (DATAROOTDIR/doc/...)")
endif()
include(GNUInstallDirs)
find_package(PNG REQUIRED)

set(PELKAR_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(PELKAR_STAGED ${PROJECT_BINARY_DIR}/packaging)
set(PELKAR_DATA ${CMAKE_INSTALL_DATADIR}/pelkar-editor)

# The editor finds the marker from its own folder (app/LevelFolderRule.cpp); the path between
# the two is fixed by the install folders chosen here, whatever prefix the install step is given.
file(RELATIVE_PATH PELKAR_MARKER_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/pelkar-editor/installed)
target_compile_definitions(pelkar_app PRIVATE
  PELKAR_MARKER_FROM_PROGRAM="${PELKAR_MARKER_FROM_PROGRAM}")

# Icons for the hicolor theme, drawn from assets/icon.bmp at build time.
add_executable(icon_png ${PELKAR_PACKAGING}/icon_png.cpp)
target_link_libraries(icon_png PRIVATE pelkar_png)
set(PELKAR_ICON_SIZES 48 256)
set(icon_files)
foreach(size IN LISTS PELKAR_ICON_SIZES)
  set(icon ${PELKAR_STAGED}/icons/${size}x${size}/pelkar-editor.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELKAR_STAGED}/icons/${size}x${size}
    COMMAND icon_png ${PROJECT_SOURCE_DIR}/assets/icon.bmp ${size} ${icon}
    DEPENDS icon_png ${PROJECT_SOURCE_DIR}/assets/icon.bmp
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages, compressed as Debian wants them (-n: no name or time stamp in the file).
set(PELKAR_MAN_PAGES pelkar-editor.6)
if(TARGET pelkar-level)
  list(APPEND PELKAR_MAN_PAGES pelkar-level.1)
endif()
set(man_files)
foreach(page IN LISTS PELKAR_MAN_PAGES)
  string(REGEX MATCH "[0-9]$" section ${page})
  set(compressed ${PELKAR_STAGED}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELKAR_STAGED}/man
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PELKAR_PACKAGING}/${page} ${compressed}
    DEPENDS ${PELKAR_PACKAGING}/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND man_files ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

set(changelog ${PELKAR_STAGED}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PELKAR_PACKAGING}/changelog ${changelog}
  DEPENDS ${PELKAR_PACKAGING}/changelog
  VERBATIM)
add_custom_target(pelkar_install_files ALL DEPENDS ${icon_files} ${man_files} ${changelog})

install(TARGETS pelkar-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET pelkar-level)
  install(TARGETS pelkar-level RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The Tiled extension for levels, as `pelkar-level tiled-extension` writes it.
  set(tiled_files ${PELKAR_STAGED}/tiled/pelkar.js ${PELKAR_STAGED}/tiled/pelkar-tiles.png)
  add_custom_command(
    OUTPUT ${tiled_files}
    COMMAND pelkar-level tiled-extension ${PELKAR_STAGED}/tiled
    DEPENDS pelkar-level
    VERBATIM)
  add_custom_target(pelkar_tiled_extension ALL DEPENDS ${tiled_files})
  install(FILES ${tiled_files} DESTINATION ${PELKAR_DATA}/tiled)
  # The level tool's own FreeType, for lintian.
  install(FILES ${PELKAR_PACKAGING}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelkar-editor)
endif()

install(FILES ${PELKAR_PACKAGING}/pelkar-editor.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELKAR_PACKAGING}/pelkar-editor.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PELKAR_PACKAGING}/installed DESTINATION ${PELKAR_DATA})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PELKAR_PACKAGING}/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What is linked in or embedded, as the Debian packages it comes from state it.
set(PELKAR_LINKED_LICENCES
    SDL2 libsdl2-2.0-0
    SDL2_ttf libsdl2-ttf-2.0-0
    FreeType libfreetype6
    DejaVu fonts-dejavu-core)
while(PELKAR_LINKED_LICENCES)
  list(POP_FRONT PELKAR_LINKED_LICENCES name package)
  set(text /usr/share/doc/${package}/copyright)
  if(EXISTS ${text})
    install(FILES ${text} DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses RENAME ${name}.copyright)
  else()
    message(WARNING "${text} not found: the ${name} licence will be missing from the install")
  endif()
endwhile()

# The Debian package: `make package` or `cpack` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelkar-editor)
set(CPACK_PACKAGE_VENDOR "The Pelkar_Editor developers")
set(CPACK_PACKAGE_CONTACT "Pelkar_Editor developers <pelkar-editor@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen tile level editor")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "editors", like other level and map editors: Debian keeps "games" for programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above becomes the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pelkar Editor paints levels of 24 x 11 cells with five tile
types and saves them as small .pkr files. It opens level files from the
desktop's menu and file manager and keeps its levels in the user's data
folder.")
include(CPack)
