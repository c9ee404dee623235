# Installing the game (`cmake --install`), after Debian's games layout: dravolin and
# dravolin-cli in games/, the generated assets in share/games/dravolin/, and the desktop
# files: menu entry, hicolor icons made from the logo's vector source, AppStream metainfo,
# man pages, copyright and changelog. scripts/package turns a staged install into a .deb.
find_program(DRAVOLIN_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(DRAVOLIN_GZIP gzip REQUIRED)
find_program(DRAVOLIN_DATE date REQUIRED)

set(DRAVOLIN_APP_ID "org.dravolin.Dravolin")
# The project has no public web address today, so none is claimed: the package and the
# metainfo name a home page, and the metainfo lists the screenshots, only when these are set.
# AppStream takes screenshots by web address only (a file path fails its validation), so the
# headless run's screenshots are shipped in the package's doc folder either way, and
# DRAVOLIN_SCREENSHOT_URL is where they are published (the files of build/packaging/screenshots/).
# DRAVOLIN_HOMEPAGE: cmake/version.cmake (the desktop game's rate button opens it too).
set(DRAVOLIN_SCREENSHOT_URL "" CACHE STRING
    "Public web folder holding the screenshots of the dravolin_screenshots step; empty: the metainfo lists none")
# A reserved domain (RFC 2606): the project has no mail address of its own to give.
set(DRAVOLIN_MAINTAINER "The Dravolin developers <maintainers@dravolin.example>" CACHE STRING
    "Maintainer of the Debian package")
foreach(_dv_url_var DRAVOLIN_HOMEPAGE DRAVOLIN_SCREENSHOT_URL)
  if(NOT "${${_dv_url_var}}" STREQUAL "" AND NOT "${${_dv_url_var}}" MATCHES "^https://[^ \t<>&\"]+$")
    message(FATAL_ERROR "install: ${_dv_url_var} '${${_dv_url_var}}' is no https:// address")
  endif()
endforeach()
set(DRAVOLIN_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
set(_dv_pkg_src "${DRAVOLIN_ROOT}/packaging")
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
_dv_copyright_body("${DRAVOLIN_ROOT}/LICENSE" DRAVOLIN_LICENSE_TEXT)
_dv_copyright_body("${DRAVOLIN_ROOT}/assets/fonts/OFL-1.1.txt" DRAVOLIN_OFL_TEXT)
# The MIT text's title line is the licence's name, not part of the stanza's body.
string(REGEX REPLACE "^ MIT License\n \\.\n" "" DRAVOLIN_LICENSE_TEXT "${DRAVOLIN_LICENSE_TEXT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${DRAVOLIN_ROOT}/LICENSE" "${DRAVOLIN_ROOT}/assets/fonts/OFL-1.1.txt")

# The screenshots of the metainfo, the default first: file of the headless run, caption.
set(DRAVOLIN_SCREENSHOTS
  "match_level1.png|A level-1 match against the computer"
  "level_select.png|The level selection"
  "overlay_win.png|A won match")
set(DRAVOLIN_SCREENSHOT_FILES "")
foreach(_dv_shot IN LISTS DRAVOLIN_SCREENSHOTS)
  string(REGEX REPLACE "\\|.*" "" _dv_file "${_dv_shot}")
  list(APPEND DRAVOLIN_SCREENSHOT_FILES "${_dv_file}")
endforeach()

# Writes the metainfo to OUT, with the home page HOMEPAGE and the screenshots published under
# SCREENSHOT_URL (either may be empty: then that part is left out).
function(_dv_metainfo out homepage screenshot_url)
  set(DRAVOLIN_METAINFO_URL "")
  if(NOT homepage STREQUAL "")
    set(DRAVOLIN_METAINFO_URL "  <url type=\"homepage\">${homepage}</url>\n")
  endif()
  set(DRAVOLIN_METAINFO_SCREENSHOTS "")
  if(NOT screenshot_url STREQUAL "")
    set(_type " type=\"default\"")
    set(_xml "  <screenshots>\n")
    foreach(_shot IN LISTS DRAVOLIN_SCREENSHOTS)
      string(REGEX REPLACE "\\|.*" "" _file "${_shot}")
      string(REGEX REPLACE "^[^|]*\\|" "" _caption "${_shot}")
      string(APPEND _xml "    <screenshot${_type}>\n      <caption>${_caption}</caption>\n"
             "      <image type=\"source\">${screenshot_url}/${_file}</image>\n    </screenshot>\n")
      set(_type "")
    endforeach()
    string(APPEND _xml "  </screenshots>\n")
    set(DRAVOLIN_METAINFO_SCREENSHOTS "${_xml}")
  endif()
  configure_file("${_dv_pkg_src}/${DRAVOLIN_APP_ID}.metainfo.xml.in" "${out}" @ONLY)
endfunction()
_dv_metainfo("${_dv_pkg}/${DRAVOLIN_APP_ID}.metainfo.xml" "${DRAVOLIN_HOMEPAGE}" "${DRAVOLIN_SCREENSHOT_URL}")
# The form with a home page and screenshots, for its validation test whatever is configured.
_dv_metainfo("${_dv_pkg}/test/${DRAVOLIN_APP_ID}.metainfo.xml" "https://dravolin.example"
             "https://dravolin.example/screenshots/${PROJECT_VERSION}")

set(DRAVOLIN_DEB_HOMEPAGE_LINE "")
set(DRAVOLIN_COPYRIGHT_SOURCE_LINE "")
if(NOT DRAVOLIN_HOMEPAGE STREQUAL "")
  set(DRAVOLIN_DEB_HOMEPAGE_LINE "\nHomepage: ${DRAVOLIN_HOMEPAGE}")
  set(DRAVOLIN_COPYRIGHT_SOURCE_LINE "\nSource: ${DRAVOLIN_HOMEPAGE}")
endif()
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
  COMMAND "${CMAKE_COMMAND}" "-DLOGO=${DRAVOLIN_ROOT}/assets/art/logo.svg" "-DOUT=${_dv_icon_svg}"
          -P "${_dv_pkg_src}/icon_svg.cmake"
  DEPENDS "${DRAVOLIN_ROOT}/assets/art/logo.svg" "${_dv_pkg_src}/icon_svg.cmake"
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
# whole-game script: the level selection, a level-1 match, the won overlay); the package ships
# them, and they are what DRAVOLIN_SCREENSHOT_URL publishes.
set(_dv_shot_outputs "")
foreach(_dv_file IN LISTS DRAVOLIN_SCREENSHOT_FILES)
  list(APPEND _dv_shot_outputs "${_dv_pkg}/screenshots/${_dv_file}")
endforeach()
set(_dv_shot_script "${DRAVOLIN_ROOT}/tests/game/scripts/generated/run1.txt")
add_custom_command(
  OUTPUT ${_dv_shot_outputs}
  COMMAND "${CMAKE_COMMAND}" -DDRAVOLIN=$<TARGET_FILE:dravolin> "-DSCRIPT=${_dv_shot_script}"
          "-DOUT=${_dv_pkg}/screenshots" "-DSHOTS=${DRAVOLIN_SCREENSHOT_FILES}"
          -P "${_dv_pkg_src}/screenshots.cmake"
  DEPENDS dravolin dravolin_assets ${DRAVOLIN_ASSET_FILES} "${_dv_shot_script}" "${_dv_pkg_src}/screenshots.cmake"
  COMMENT "Screenshots of a headless run for the metainfo, in ${_dv_pkg}/screenshots"
  VERBATIM)
add_custom_target(dravolin_screenshots ALL DEPENDS ${_dv_shot_outputs})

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
install(FILES ${_dv_shot_outputs} DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/dravolin/screenshots")

# --- tests --------------------------------------------------------------------------------
# The game from a staged install (DESTDIR), run from an unrelated folder with HOME set:
# it finds its installed assets, plays a scripted match and keeps progress under
# ~/.local/share/dravolin.
add_test(NAME package.staged_install_match
  COMMAND bash "${DRAVOLIN_ROOT}/tests/package/staged_install_match.sh"
          "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}" "${DRAVOLIN_ROOT}/tests/game/scripts/generated"
          "${CMAKE_BINARY_DIR}/staged-install-test" "${PROJECT_VERSION}" "${DRAVOLIN_ASSET_DIR}")
set_tests_properties(package.staged_install_match PROPERTIES LABELS package TIMEOUT 300)
# The man pages describe every option of both programs, the protocol's commands and the script
# language's, and format without warnings.
add_test(NAME package.man_pages_cover_options
  COMMAND bash "${DRAVOLIN_ROOT}/tests/package/man_pages_cover_options.sh"
          $<TARGET_FILE:dravolin> $<TARGET_FILE:dravolin-cli> "${_dv_pkg}/man")
set_tests_properties(package.man_pages_cover_options PROPERTIES LABELS package)
# The desktop entry and the metainfo as shipped.
find_program(DRAVOLIN_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(DRAVOLIN_APPSTREAMCLI appstreamcli REQUIRED)
add_test(NAME package.desktop_entry_validates
  COMMAND "${DRAVOLIN_DESKTOP_FILE_VALIDATE}" "${_dv_pkg_src}/${DRAVOLIN_APP_ID}.desktop")
add_test(NAME package.metainfo_validates
  COMMAND "${DRAVOLIN_APPSTREAMCLI}" validate --no-net --explain "${_dv_pkg}/${DRAVOLIN_APP_ID}.metainfo.xml")
add_test(NAME package.metainfo_with_screenshots_validates
  COMMAND "${DRAVOLIN_APPSTREAMCLI}" validate --no-net --explain "${_dv_pkg}/test/${DRAVOLIN_APP_ID}.metainfo.xml")
set_tests_properties(package.desktop_entry_validates package.metainfo_validates
                     package.metainfo_with_screenshots_validates PROPERTIES LABELS package)
