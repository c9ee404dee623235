# The game's assets: every picture, the sprite sheet and its plist, the bitmap font, the text
# font and the sounds, generated from the editable sources under assets/ by dravolin-assetgen.

find_package(PkgConfig REQUIRED)
pkg_check_modules(DRAVOLIN_ASSETGEN_LIBS REQUIRED IMPORTED_TARGET librsvg-2.0 cairo freetype2 fontconfig harfbuzz)
pkg_check_modules(DRAVOLIN_STB REQUIRED IMPORTED_TARGET stb)
# The text-button font is cut to the characters the game shows (6 MB -> about 50 KB).
find_program(DRAVOLIN_PYFTSUBSET pyftsubset)
if(NOT DRAVOLIN_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset is missing (Debian package fonttools): run scripts/setup")
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3 REQUIRED)
endif()

add_executable(dravolin-assetgen
  assets/tool/main.cpp
  assets/tool/image.cpp
  assets/tool/sheet.cpp
  assets/tool/bmfont.cpp
  assets/tool/synth.cpp
  assets/tool/preview.cpp)
target_link_libraries(dravolin-assetgen PRIVATE
  PkgConfig::DRAVOLIN_ASSETGEN_LIBS PkgConfig::DRAVOLIN_STB nlohmann_json::nlohmann_json dravolin_warnings)
# A build tool, not part of the game: librsvg, fontconfig and cairo keep caches alive until exit,
# so it is built without the sanitizers of a sanitizer tree.
target_compile_options(dravolin-assetgen PRIVATE -fno-sanitize=all)
target_link_options(dravolin-assetgen PRIVATE -fno-sanitize=all)
set_target_properties(dravolin-assetgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

# The asset list lives once, in assets/manifest.json: the files the generator writes and the
# sources it reads are both taken from it here (re-read whenever the manifest changes).
set(DRAVOLIN_ASSET_MANIFEST "${DRAVOLIN_ROOT}/assets/manifest.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DRAVOLIN_ASSET_MANIFEST}")
file(READ "${DRAVOLIN_ASSET_MANIFEST}" _dv_manifest)
set(DRAVOLIN_ASSET_NAMES "")
set(DRAVOLIN_ASSET_SOURCES "${DRAVOLIN_ASSET_MANIFEST}")

# Appends the string at the JSON path (ARGN) of the manifest to the list OUT, if it is there.
function(_dv_manifest_string out)
  string(JSON _value ERROR_VARIABLE _missing GET "${_dv_manifest}" ${ARGN})
  if(NOT _missing)
    list(APPEND ${out} "${_value}")
    set(${out} "${${out}}" PARENT_SCOPE)
  endif()
endfunction()
# Appends the "file:" references among the template variables at the JSON path (ARGN).
function(_dv_manifest_file_vars out)
  string(JSON _vars ERROR_VARIABLE _missing GET "${_dv_manifest}" ${ARGN} vars)
  if(_missing)
    return()
  endif()
  string(JSON _count LENGTH "${_vars}")
  if(_count GREATER 0)
    math(EXPR _last "${_count} - 1")
    foreach(i RANGE ${_last})
      string(JSON _key MEMBER "${_vars}" ${i})
      string(JSON _value GET "${_vars}" "${_key}")
      if(_value MATCHES "^file:(.+)$")
        list(APPEND ${out} "${DRAVOLIN_ROOT}/assets/${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()
# For each element of the manifest array KEY: the fields named in OUTPUTS are files the
# generator writes, those in INPUTS (one path) and LISTS (arrays of paths) are sources it reads.
function(_dv_manifest_each key)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "OUTPUTS;INPUTS;LISTS")
  string(JSON _count ERROR_VARIABLE _missing LENGTH "${_dv_manifest}" ${key})
  if(_missing OR _count EQUAL 0)
    return()
  endif()
  set(_names "${DRAVOLIN_ASSET_NAMES}")
  set(_sources "${DRAVOLIN_ASSET_SOURCES}")
  math(EXPR _last "${_count} - 1")
  foreach(i RANGE ${_last})
    foreach(field IN LISTS _arg_OUTPUTS)
      _dv_manifest_string(_names ${key} ${i} ${field})
    endforeach()
    set(_in "")
    foreach(field IN LISTS _arg_INPUTS)
      _dv_manifest_string(_in ${key} ${i} ${field})
    endforeach()
    foreach(field IN LISTS _arg_LISTS)
      string(JSON _n ERROR_VARIABLE _none LENGTH "${_dv_manifest}" ${key} ${i} ${field})
      if(NOT _none AND _n GREATER 0)
        math(EXPR _nl "${_n} - 1")
        foreach(j RANGE ${_nl})
          _dv_manifest_string(_in ${key} ${i} ${field} ${j})
        endforeach()
      endif()
    endforeach()
    foreach(f IN LISTS _in)
      list(APPEND _sources "${DRAVOLIN_ROOT}/assets/${f}")
    endforeach()
    _dv_manifest_file_vars(_sources ${key} ${i})
  endforeach()
  set(DRAVOLIN_ASSET_NAMES "${_names}" PARENT_SCOPE)
  set(DRAVOLIN_ASSET_SOURCES "${_sources}" PARENT_SCOPE)
endfunction()

_dv_manifest_each(pictures OUTPUTS file INPUTS svg)
_dv_manifest_string(DRAVOLIN_ASSET_NAMES sheet png)
_dv_manifest_string(DRAVOLIN_ASSET_NAMES sheet plist)
_dv_manifest_each("sheet;frames" INPUTS svg)
_dv_manifest_each(bitmapFonts OUTPUTS fnt png)
_dv_manifest_each(fonts OUTPUTS file)
_dv_manifest_each(notices OUTPUTS file LISTS from)
_dv_manifest_each(sounds OUTPUTS file INPUTS source)
list(REMOVE_DUPLICATES DRAVOLIN_ASSET_SOURCES)
# Pictures, the sprite sheet and the bitmap font are also written at 2 and 3 pixels a design
# unit, for high-density screens: "name@2x.png", "name@3x.plist", ...
set(_dv_scaled "")
foreach(name IN LISTS DRAVOLIN_ASSET_NAMES)
  if(name MATCHES "^(.*)(\\.(png|plist|fnt))$")
    list(APPEND _dv_scaled "${CMAKE_MATCH_1}@2x${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}@3x${CMAKE_MATCH_2}")
  endif()
endforeach()
list(APPEND DRAVOLIN_ASSET_NAMES ${_dv_scaled})
# The window icons, one picture per pixel size (no scaled variants): "PREFIX<size>.png".
string(JSON _dv_icon_sets ERROR_VARIABLE _dv_no_icons LENGTH "${_dv_manifest}" windowIcons)
if(NOT _dv_no_icons AND _dv_icon_sets GREATER 0)
  math(EXPR _dv_last_set "${_dv_icon_sets} - 1")
  foreach(i RANGE ${_dv_last_set})
    string(JSON _dv_prefix GET "${_dv_manifest}" windowIcons ${i} prefix)
    string(JSON _dv_svg GET "${_dv_manifest}" windowIcons ${i} svg)
    list(APPEND DRAVOLIN_ASSET_SOURCES "${DRAVOLIN_ROOT}/assets/${_dv_svg}")
    string(JSON _dv_sizes LENGTH "${_dv_manifest}" windowIcons ${i} sizes)
    math(EXPR _dv_last_size "${_dv_sizes} - 1")
    foreach(j RANGE ${_dv_last_size})
      string(JSON _dv_size GET "${_dv_manifest}" windowIcons ${i} sizes ${j})
      list(APPEND DRAVOLIN_ASSET_NAMES "${_dv_prefix}${_dv_size}.png")
    endforeach()
  endforeach()
endif()
if(NOT DRAVOLIN_ASSET_NAMES)
  message(FATAL_ERROR "assets: ${DRAVOLIN_ASSET_MANIFEST} names no files")
endif()
set(DRAVOLIN_ASSET_FILES "")
foreach(name IN LISTS DRAVOLIN_ASSET_NAMES)
  list(APPEND DRAVOLIN_ASSET_FILES "${DRAVOLIN_ASSET_DIR}/${name}")
endforeach()
foreach(source IN LISTS DRAVOLIN_ASSET_SOURCES)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "assets: the manifest names ${source}, which is missing")
  endif()
endforeach()

add_custom_command(
  OUTPUT ${DRAVOLIN_ASSET_FILES}
  COMMAND dravolin-assetgen --subset-tool "${DRAVOLIN_PYFTSUBSET}" "${DRAVOLIN_ROOT}/assets" "${DRAVOLIN_ASSET_DIR}"
  DEPENDS dravolin-assetgen ${DRAVOLIN_ASSET_SOURCES}
  COMMENT "Generating the game's pictures, fonts and sounds"
  VERBATIM)
add_custom_target(dravolin_assets ALL DEPENDS ${DRAVOLIN_ASSET_FILES})

# A contact sheet of the generated art and the pieces at their real size, for people to look
# at. The screens are the headless game's own screenshots (dravolin_screenshots, cmake/install.cmake).
set(DRAVOLIN_ASSET_PREVIEW_DIR "${CMAKE_BINARY_DIR}/assets-preview")
set(DRAVOLIN_ASSET_PREVIEWS
  "${DRAVOLIN_ASSET_PREVIEW_DIR}/contact_sheet.png" "${DRAVOLIN_ASSET_PREVIEW_DIR}/pieces.png")
add_custom_command(
  OUTPUT ${DRAVOLIN_ASSET_PREVIEWS}
  COMMAND dravolin-assetgen --preview "${DRAVOLIN_ROOT}/assets" "${DRAVOLIN_ASSET_DIR}"
          "${DRAVOLIN_ASSET_PREVIEW_DIR}"
  DEPENDS dravolin-assetgen ${DRAVOLIN_ASSET_FILES}
  COMMENT "Drawing previews of the game's art"
  VERBATIM)
add_custom_target(dravolin_asset_previews ALL DEPENDS ${DRAVOLIN_ASSET_PREVIEWS})

# Tests: every file the game names (its own list, AppDelegate::assetNames() in dravolin_game)
# exists and parses; the generator copes with broken sources.
pkg_check_modules(DRAVOLIN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
add_executable(assets_files_test tests/assets/AssetFilesTest.cpp)
target_link_libraries(assets_files_test PRIVATE
  dravolin_game GTest::gtest_main PkgConfig::DRAVOLIN_STB PkgConfig::DRAVOLIN_FREETYPE dravolin_warnings)
target_compile_definitions(assets_files_test PRIVATE DRAVOLIN_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
add_dependencies(assets_files_test dravolin_assets)
gtest_discover_tests(assets_files_test TEST_PREFIX "assets." NO_PRETTY_VALUES PROPERTIES LABELS assets)

add_executable(assets_generator_test tests/assets/AssetGeneratorErrorsTest.cpp)
target_link_libraries(assets_generator_test PRIVATE GTest::gtest_main dravolin_warnings)
target_compile_definitions(assets_generator_test PRIVATE
  DRAVOLIN_ASSETGEN="$<TARGET_FILE:dravolin-assetgen>")
add_dependencies(assets_generator_test dravolin-assetgen)
gtest_discover_tests(assets_generator_test TEST_PREFIX "assets." NO_PRETTY_VALUES PROPERTIES LABELS assets)

# Every asset the game names opened through the engine's own loaders.
add_executable(assets_engine_test tests/assets/AssetEngineTest.cpp)
target_link_libraries(assets_engine_test PRIVATE
  dravolin_game dravolin_engine dravolin_test_support GTest::gtest_main PkgConfig::DRAVOLIN_STB dravolin_warnings)
target_compile_definitions(assets_engine_test PRIVATE
  DRAVOLIN_ASSET_DIR="${DRAVOLIN_ASSET_DIR}" DRAVOLIN_ASSET_PREVIEW_DIR="${DRAVOLIN_ASSET_PREVIEW_DIR}")
add_dependencies(assets_engine_test dravolin_assets)
gtest_discover_tests(assets_engine_test TEST_PREFIX "assets." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES LABELS assets)
