# Installing the game (`cmake --install`), after Debian's games layout: dravolin and
# dravolin-cli in games/, the generated assets in share/games/dravolin/, and the desktop
# files: menu entry, hicolor icons made from the logo's vector source, AppStream metainfo,
# man pages, copyright and changelog. scripts/package turns a staged install into a .deb.
find_program(DRAVOLIN_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(DRAVOLIN_GZIP gzip REQUIRED)
find_program(DRAVOLIN_DATE date REQUIRED)

set(DRAVOLIN_APP_ID "org.dravolin.Dravolin")
set(DRAVOLIN_HOMEPAGE "https://dravolin.org" CACHE STRING "The project's home page (metainfo, package)")
set(DRAVOLIN_SCREENSHOT_URL "${DRAVOLIN_HOMEPAGE}/screenshots/${PROJECT_VERSION}" CACHE STRING
    "Where the screenshots of the metainfo are published (the files come from the dravolin_screenshots target)")
set(DRAVOLIN_MAINTAINER "The Dravolin developers <maintainers@dravolin.org>" CACHE STRING
    "Maintainer of the Debian package")
set(DRAVOLIN_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
set(_dv_pkg_src "${CMAKE_SOURCE_DIR}/packaging")
set(_dv_pkg "${DRAVOLIN_PACKAGING_DIR}")

execute_process(COMMAND "${DRAVOLIN_DATE}" -u -R -d "${DRAVOLIN_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE DRAVOLIN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _dv_rc)
if(NOT _dv_rc EQUAL 0)
  message(FATAL_ERROR "install: DRAVOLIN_RELEASE_DATE '${DRAVOLIN_RELEASE_DATE}' is no date (YYYY-MM-DD)")
endif()

# A licence text as the body of a machine-readable copyright file's License stanza: every
# line indented by one space, blank lines as " .".
function(_dv_copyright_body file out)
  file(STRINGS "${file}" _lines)
  set(_body "")
  foreach(_line IN LISTS _lines)
    string(STRIP "${_line}" _stripped)
    if(_stripped STREQUAL "")
      string(APPEND _body " .\n")
    else()
      string(REGEX REPLACE "[ \t]+$" "" _line "${_line}")
      string(APPEND _body " ${_line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" _body "${_body}")
  set(${out} "${_body}" PARENT_SCOPE)
endfunction()
_dv_copyright_body("${CMAKE_SOURCE_DIR}/LICENSE" DRAVOLIN_LICENSE_TEXT)
_dv_copyright_body("${CMAKE_SOURCE_DIR}/assets/fonts/OFL-1.1.txt" DRAVOLIN_OFL_TEXT)
# The MIT text's title line is the licence's name, not part of the stanza's body.
string(REGEX REPLACE "^ MIT License\n \\.\n" "" DRAVOLIN_LICENSE_TEXT "${DRAVOLIN_LICENSE_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/assets/fonts/OFL-1.1.txt")

configure_file("${_dv_pkg_src}/${DRAVOLIN_APP_ID}.metainfo.xml.in" "${_dv_pkg}/${DRAVOLIN_APP_ID}.metainfo.xml" @ONLY)
configure_file("${_dv_pkg_src}/debian/copyright.in" "${_dv_pkg}/doc/copyright" @ONLY)
configure_file("${_dv_pkg_src}/debian/changelog.in" "${_dv_pkg}/doc/changelog" @ONLY)
configure_file("${_dv_pkg_src}/man/dravolin.6.in" "${_dv_pkg}/man/dravolin.6" @ONLY)
configure_file("${_dv_pkg_src}/man/dravolin-cli.6.in" "${_dv_pkg}/man/dravolin-cli.6" @ONLY)
# The control file's version and text; scripts/package fills in the rest (@...@ kept).
set(DRAVOLIN_DEB_ARCH "@DRAVOLIN_DEB_ARCH@")
set(DRAVOLIN_DEB_INSTALLED_SIZE "@DRAVOLIN_DEB_INSTALLED_SIZE@")
set(DRAVOLIN_DEB_DEPENDS "@DRAVOLIN_DEB_DEPENDS@")
configure_file("${_dv_pkg_src}/debian/control.in" "${_dv_pkg}/debian/control.in" @ONLY)

# Compressed as Debian wants them (gzip -9n: no name or time stamp inside).
set(_dv_gzipped "")
foreach(_dv_plain man/dravolin.6 man/dravolin-cli.6 doc/changelog)
  add_custom_command(
    OUTPUT "${_dv_pkg}/gz/${_dv_plain}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_dv_pkg}/${_dv_plain}" "${_dv_pkg}/gz/${_dv_plain}"
    COMMAND "${DRAVOLIN_GZIP}" -9nf "${_dv_pkg}/gz/${_dv_plain}"
    DEPENDS "${_dv_pkg}/${_dv_plain}"
    COMMENT "gzip ${_dv_plain}"
    VERBATIM)
  list(APPEND _dv_gzipped "${_dv_pkg}/gz/${_dv_plain}.gz")
endforeach()

# The icons: the logo's hexagon mark as SVG, and PNGs of it at the hicolor sizes.
set(DRAVOLIN_ICON_SIZES 48 64 128 256 512)
set(_dv_icon_svg "${_dv_pkg}/icons/scalable/${DRAVOLIN_APP_ID}.svg")
add_custom_command(
  OUTPUT "${_dv_icon_svg}"
  COMMAND "${CMAKE_COMMAND}" "-DLOGO=${CMAKE_SOURCE_DIR}/assets/art/logo.svg" "-DOUT=${_dv_icon_svg}"
          -P "${_dv_pkg_src}/icon_svg.cmake"
  DEPENDS "${CMAKE_SOURCE_DIR}/assets/art/logo.svg" "${_dv_pkg_src}/icon_svg.cmake"
  COMMENT "The application icon from the logo"
  VERBATIM)
set(_dv_icons "${_dv_icon_svg}")
foreach(_dv_size IN LISTS DRAVOLIN_ICON_SIZES)
  set(_dv_png "${_dv_pkg}/icons/${_dv_size}x${_dv_size}/${DRAVOLIN_APP_ID}.png")
  add_custom_command(
    OUTPUT "${_dv_png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dv_pkg}/icons/${_dv_size}x${_dv_size}"
    COMMAND "${DRAVOLIN_RSVG_CONVERT}" -w ${_dv_size} -h ${_dv_size} -o "${_dv_png}" "${_dv_icon_svg}"
    DEPENDS "${_dv_icon_svg}"
    VERBATIM)
  list(APPEND _dv_icons "${_dv_png}")
endforeach()
add_custom_target(dravolin_desktop_files ALL DEPENDS ${_dv_gzipped} ${_dv_icons})

# The metainfo's screenshots, taken by a scripted headless run of the game (the first
# whole-game script: the level selection, a level-1 match, the won overlay).
add_custom_target(dravolin_screenshots
  COMMAND "${CMAKE_COMMAND}" -DDRAVOLIN=$<TARGET_FILE:dravolin>
          "-DSCRIPT=${CMAKE_SOURCE_DIR}/tests/game/scripts/generated/run1.txt"
          "-DOUT=${_dv_pkg}/screenshots" "-DSHOTS=level_select.png;match_level1.png;overlay_win.png"
          -P "${_dv_pkg_src}/screenshots.cmake"
  COMMENT "Screenshots of a headless run for the metainfo, in ${_dv_pkg}/screenshots"
  VERBATIM)
add_dependencies(dravolin_screenshots dravolin)

# --- install rules ------------------------------------------------------------------------
install(TARGETS dravolin dravolin-cli RUNTIME DESTINATION "${DRAVOLIN_INSTALL_GAMESDIR}")
# The whole generated asset folder, whatever the generator writes into it (the fonts' OFL
# travels inside it as LICENSES.txt).
install(DIRECTORY "${DRAVOLIN_ASSET_DIR}/" DESTINATION "${DRAVOLIN_INSTALL_GAMEDATADIR}")
install(FILES "${_dv_pkg_src}/${DRAVOLIN_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_dv_pkg}/${DRAVOLIN_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_dv_icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(_dv_size IN LISTS DRAVOLIN_ICON_SIZES)
  install(FILES "${_dv_pkg}/icons/${_dv_size}x${_dv_size}/${DRAVOLIN_APP_ID}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_dv_size}x${_dv_size}/apps")
endforeach()
install(FILES "${_dv_pkg}/gz/man/dravolin.6.gz" "${_dv_pkg}/gz/man/dravolin-cli.6.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${_dv_pkg}/doc/copyright" "${_dv_pkg}/gz/doc/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/dravolin")

# --- tests --------------------------------------------------------------------------------
# The game from a staged install (DESTDIR), run from an unrelated folder with HOME set:
# it finds its installed assets, plays a scripted match and keeps progress under
# ~/.local/share/dravolin.
add_test(NAME package.staged_install_match
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/package/staged_install_match.sh"
          "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}/tests/game/scripts/generated"
          "${CMAKE_BINARY_DIR}/staged-install-test" "${PROJECT_VERSION}" "${DRAVOLIN_ASSET_DIR}")
set_tests_properties(package.staged_install_match PROPERTIES LABELS package TIMEOUT 300)
# The man pages describe every option of both programs, the protocol's commands and the script
# language's, and format without warnings.
add_test(NAME package.man_pages_cover_options
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/package/man_pages_cover_options.sh"
          $<TARGET_FILE:dravolin> $<TARGET_FILE:dravolin-cli> "${_dv_pkg}/man")
set_tests_properties(package.man_pages_cover_options PROPERTIES LABELS package)
# The desktop entry and the metainfo as shipped.
find_program(DRAVOLIN_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(DRAVOLIN_APPSTREAMCLI appstreamcli REQUIRED)
add_test(NAME package.desktop_entry_validates
  COMMAND "${DRAVOLIN_DESKTOP_FILE_VALIDATE}" "${_dv_pkg_src}/${DRAVOLIN_APP_ID}.desktop")
add_test(NAME package.metainfo_validates
  COMMAND "${DRAVOLIN_APPSTREAMCLI}" validate --no-net --explain "${_dv_pkg}/${DRAVOLIN_APP_ID}.metainfo.xml")
set_tests_properties(package.desktop_entry_validates package.metainfo_validates PROPERTIES LABELS package)
