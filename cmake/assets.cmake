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

set(DRAVOLIN_ASSET_NAMES
  "img_char_frame_sheet.png" "img_char_frame_sheet.plist"
  "img_point_to_guide.png" "img_forcusing_hexnode.png" "bg_pattern_1.png"
  "img_lv_item_1.png" "img_lv_item_2.png" "img_lv_item_3.png" "img_lv_item_4.png"
  "btn_hight_score.png" "btn_rate.png" "btn_share.png" "btn_replay.png" "btn_next.png"
  "btn_next_disable.png" "gameover_button_bg.png" "img_small_logo.png" "img_year2018.png"
  "defaultfont.fnt" "defaultfont.png" "Marker Felt.ttf"
  "crack.wav" "tap.wav" "getpoint.wav" "hitwall.wav" "jump.wav" "getdoublepoint.wav"
  "LICENSES.txt")
set(DRAVOLIN_ASSET_FILES "")
foreach(name IN LISTS DRAVOLIN_ASSET_NAMES)
  list(APPEND DRAVOLIN_ASSET_FILES "${DRAVOLIN_ASSET_DIR}/${name}")
endforeach()

file(GLOB_RECURSE DRAVOLIN_ASSET_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/assets/*.svg" "${CMAKE_SOURCE_DIR}/assets/*.json" "${CMAKE_SOURCE_DIR}/assets/*.md"
  "${CMAKE_SOURCE_DIR}/assets/*.txt")

add_custom_command(
  OUTPUT ${DRAVOLIN_ASSET_FILES}
  COMMAND dravolin-assetgen --subset-tool "${DRAVOLIN_PYFTSUBSET}" "${CMAKE_SOURCE_DIR}/assets" "${DRAVOLIN_ASSET_DIR}"
  DEPENDS dravolin-assetgen ${DRAVOLIN_ASSET_SOURCES}
  COMMENT "Generating the game's pictures, fonts and sounds"
  VERBATIM)
add_custom_target(dravolin_assets ALL DEPENDS ${DRAVOLIN_ASSET_FILES})

# Contact sheet and screen mock-ups of the generated art, for people to look at.
set(DRAVOLIN_ASSET_PREVIEW_DIR "${CMAKE_BINARY_DIR}/assets-preview")
set(DRAVOLIN_ASSET_PREVIEWS
  "${DRAVOLIN_ASSET_PREVIEW_DIR}/contact_sheet.png" "${DRAVOLIN_ASSET_PREVIEW_DIR}/match.png"
  "${DRAVOLIN_ASSET_PREVIEW_DIR}/level_selection.png" "${DRAVOLIN_ASSET_PREVIEW_DIR}/game_over_win.png"
  "${DRAVOLIN_ASSET_PREVIEW_DIR}/game_over_lose.png" "${DRAVOLIN_ASSET_PREVIEW_DIR}/pieces.png")
add_custom_command(
  OUTPUT ${DRAVOLIN_ASSET_PREVIEWS}
  COMMAND dravolin-assetgen --preview "${CMAKE_SOURCE_DIR}/assets" "${DRAVOLIN_ASSET_DIR}"
          "${DRAVOLIN_ASSET_PREVIEW_DIR}"
  DEPENDS dravolin-assetgen ${DRAVOLIN_ASSET_FILES}
  COMMENT "Drawing previews of the game's art"
  VERBATIM)
add_custom_target(dravolin_asset_previews ALL DEPENDS ${DRAVOLIN_ASSET_PREVIEWS})

# Tests: every named file exists and parses; the generator copes with broken sources.
pkg_check_modules(DRAVOLIN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
add_executable(assets_files_test tests/assets/AssetFilesTest.cpp)
target_link_libraries(assets_files_test PRIVATE
  GTest::gtest_main PkgConfig::DRAVOLIN_STB PkgConfig::DRAVOLIN_FREETYPE dravolin_warnings)
target_compile_definitions(assets_files_test PRIVATE DRAVOLIN_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
add_dependencies(assets_files_test dravolin_assets)
gtest_discover_tests(assets_files_test TEST_PREFIX "assets." NO_PRETTY_VALUES PROPERTIES LABELS assets)

add_executable(assets_generator_test tests/assets/AssetGeneratorErrorsTest.cpp)
target_link_libraries(assets_generator_test PRIVATE GTest::gtest_main dravolin_warnings)
target_compile_definitions(assets_generator_test PRIVATE
  DRAVOLIN_ASSETGEN="$<TARGET_FILE:dravolin-assetgen>")
add_dependencies(assets_generator_test dravolin-assetgen)
gtest_discover_tests(assets_generator_test TEST_PREFIX "assets." NO_PRETTY_VALUES PROPERTIES LABELS assets)

# Every asset opened by name through the engine's own loaders.
add_executable(assets_engine_test tests/assets/AssetEngineTest.cpp)
target_link_libraries(assets_engine_test PRIVATE
  dravolin_engine dravolin_test_support GTest::gtest_main PkgConfig::DRAVOLIN_STB dravolin_warnings)
target_compile_definitions(assets_engine_test PRIVATE
  DRAVOLIN_ASSET_DIR="${DRAVOLIN_ASSET_DIR}" DRAVOLIN_ASSET_PREVIEW_DIR="${DRAVOLIN_ASSET_PREVIEW_DIR}")
add_dependencies(assets_engine_test dravolin_assets)
gtest_discover_tests(assets_engine_test TEST_PREFIX "assets." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES LABELS assets)
