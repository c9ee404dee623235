# The game: scenes, layers and services on the engine, the rules core and the host bridge.
# The source list: cmake/sources.cmake, shared with the browser build.
dravolin_sources(_dravolin_game_sources "${DRAVOLIN_ROOT}" DRAVOLIN_GAME_SOURCES)
add_library(dravolin_game STATIC ${_dravolin_game_sources})
target_include_directories(dravolin_game PUBLIC "${DRAVOLIN_ROOT}/Classes")
target_link_libraries(dravolin_game PUBLIC dravolin_engine dravolin_rules dravolin_progress dravolin_host PRIVATE dravolin_warnings)

add_executable(game_tests
  tests/game/AppStartTest.cpp
  tests/game/BoardViewTest.cpp
  tests/game/DialogsTest.cpp
  tests/game/GameOverTest.cpp
  tests/game/HexCellTest.cpp
  tests/game/KeyboardTest.cpp
  tests/game/LevelSceneTest.cpp
  tests/game/MainSceneTest.cpp
  tests/game/MatchControllerTest.cpp
  tests/game/MiniMapTest.cpp
  tests/game/OptionsTest.cpp
  tests/game/OverlayTouchTest.cpp
  tests/game/PanZoomTest.cpp
  tests/game/ResumeTest.cpp
  tests/game/SceneFrameTest.cpp
  tests/game/SharingTest.cpp
  tests/game/SoundTest.cpp
  tests/game/StoredProgressTest.cpp)
# The game's headless start-up and the scripted player's move search, shared by its tests, the
# script generator, the browser tests' match plans and the benchmarks.
add_library(dravolin_test_support_game STATIC tests/support/HeadlessGameRuntime.cpp tests/support/PlayerSearch.cpp)
target_link_libraries(dravolin_test_support_game PUBLIC dravolin_game dravolin_test_support PRIVATE dravolin_warnings)

target_link_libraries(game_tests PRIVATE dravolin_game dravolin_test_support_game GTest::gtest_main GTest::gmock dravolin_warnings)
target_compile_definitions(game_tests PRIVATE DRAVOLIN_TEST_ASSET_DIR="${DRAVOLIN_ASSET_DIR}"
  # Two games on one data directory: the app (cmake/app.cmake) as the other one, on a
  # committed whole-game script.
  DRAVOLIN_APP="$<TARGET_FILE:dravolin>"
  DRAVOLIN_WHOLE_GAME_SCRIPT="${DRAVOLIN_ROOT}/tests/game/scripts/generated/run1.txt")
add_dependencies(game_tests dravolin_assets dravolin)
gtest_discover_tests(game_tests TEST_PREFIX "game." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES LABELS game)

# The scripted whole-game runs of the app: a generator plays each run headless and writes its
# script; the check runs the app (from cmake/app.cmake) on those scripts and reads its log and files.
add_executable(whole_game_gen tests/game/scripts/WholeGameGen.cpp)
target_link_libraries(whole_game_gen PRIVATE dravolin_game dravolin_test_support_game dravolin_warnings)
target_include_directories(whole_game_gen PRIVATE "${DRAVOLIN_ROOT}/tests/rules")
set_target_properties(whole_game_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
add_dependencies(whole_game_gen dravolin_assets)
# What the screenshots of those runs must show, checked pixel by pixel.
add_executable(game_shot_check tests/game/scripts/ShotCheck.cpp)
target_link_libraries(game_shot_check PRIVATE dravolin_warnings PkgConfig::DV_STB)
add_test(NAME game.whole_game
  COMMAND bash "${DRAVOLIN_ROOT}/tests/game/scripts/check_whole_game.sh"
          $<TARGET_FILE:whole_game_gen> $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}"
          "${CMAKE_BINARY_DIR}/whole-game" $<TARGET_FILE:game_shot_check>)
set_tests_properties(game.whole_game PROPERTIES LABELS game TIMEOUT 600 FIXTURES_SETUP whole_game_runs)
# The pixel check itself, on those runs' screenshots with one swapped and one removed.
add_test(NAME game.shot_check_fails_on_wrong_pictures
  COMMAND bash "${DRAVOLIN_ROOT}/tests/game/scripts/check_shot_check.sh"
          $<TARGET_FILE:game_shot_check> "${CMAKE_BINARY_DIR}/whole-game" "${CMAKE_BINARY_DIR}/shot-check-test")
set_tests_properties(game.shot_check_fails_on_wrong_pictures PROPERTIES LABELS game FIXTURES_REQUIRED whole_game_runs)
# The committed scripts are the generator's: regenerated and compared.
add_test(NAME game.whole_game_scripts_are_committed
  COMMAND bash "${DRAVOLIN_ROOT}/tests/game/scripts/check_committed_scripts.sh"
          $<TARGET_FILE:whole_game_gen> "${DRAVOLIN_ASSET_DIR}" "${CMAKE_BINARY_DIR}/whole-game-committed"
          "${DRAVOLIN_ROOT}/tests/game/scripts/generated")
set_tests_properties(game.whole_game_scripts_are_committed PROPERTIES LABELS game TIMEOUT 300)

if(DRAVOLIN_BENCH)
  add_executable(game_bench bench/game_bench.cpp)
  target_link_libraries(game_bench PRIVATE dravolin_game dravolin_test_support_game benchmark::benchmark dravolin_warnings)
  target_compile_definitions(game_bench PRIVATE DRAVOLIN_TEST_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
  set_target_properties(game_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endif()
