# The game: scenes, layers and services on the engine, the rules core and the host bridge.
# Sources are collected from the game's folders; both Classes/Layers and Classes/Scenes grow
# file by file, so they are globbed (CONFIGURE_DEPENDS re-checks the list on every build).
if(NOT TARGET dravolin_engine OR NOT TARGET dravolin_rules)
  message(STATUS "game: engine or rules core not available yet; skipping the game library")
  return()
endif()

file(GLOB DRAVOLIN_GAME_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/Classes/Layers/*.cpp"
  "${CMAKE_SOURCE_DIR}/Classes/Scenes/*.cpp"
  "${CMAKE_SOURCE_DIR}/Classes/game/*.cpp")
foreach(top AppDelegate SoundManager)
  if(EXISTS "${CMAKE_SOURCE_DIR}/Classes/${top}.cpp")
    list(APPEND DRAVOLIN_GAME_SOURCES "${CMAKE_SOURCE_DIR}/Classes/${top}.cpp")
  endif()
endforeach()

if(DRAVOLIN_GAME_SOURCES)
  add_library(dravolin_game STATIC ${DRAVOLIN_GAME_SOURCES})
  target_include_directories(dravolin_game PUBLIC "${CMAKE_SOURCE_DIR}/Classes")
  target_link_libraries(dravolin_game PUBLIC dravolin_engine dravolin_rules PRIVATE dravolin_warnings)
  if(TARGET dravolin_host)
    target_link_libraries(dravolin_game PUBLIC dravolin_host)
  endif()

  file(GLOB DRAVOLIN_GAME_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/game/*.cpp")
  if(DRAVOLIN_GAME_TESTS)
    add_executable(game_tests ${DRAVOLIN_GAME_TESTS})
    target_link_libraries(game_tests PRIVATE dravolin_game GTest::gtest_main GTest::gmock dravolin_warnings)
    target_compile_definitions(game_tests PRIVATE
      DRAVOLIN_TEST_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
    if(TARGET dravolin_assets)
      add_dependencies(game_tests dravolin_assets)
    endif()
    gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS game)
  endif()

  # The scripted whole-game runs of the app: a generator plays each run headless and
  # writes its script; the check runs the app on those scripts and reads its log and files.
  if(BUILD_TESTING)
    add_executable(game_script_gen "${CMAKE_SOURCE_DIR}/tests/game/scripts/whole_game_gen.cpp")
    target_link_libraries(game_script_gen PRIVATE dravolin_game dravolin_warnings)
    set_target_properties(game_script_gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
    if(TARGET dravolin_assets)
      add_dependencies(game_script_gen dravolin_assets)
    endif()
    # The app target comes from a later fragment; look for it once everything is configured.
    function(dravolin_game_add_app_tests)
      if(TARGET dravolin)
        add_test(NAME game.whole_game
          COMMAND bash "${CMAKE_SOURCE_DIR}/tests/game/scripts/check_whole_game.sh"
                  $<TARGET_FILE:game_script_gen> $<TARGET_FILE:dravolin> "${DRAVOLIN_ASSET_DIR}"
                  "${CMAKE_BINARY_DIR}/whole-game")
        set_tests_properties(game.whole_game PROPERTIES LABELS game TIMEOUT 600)
      endif()
    endfunction()
    cmake_language(DEFER CALL dravolin_game_add_app_tests)
  endif()

  file(GLOB DRAVOLIN_GAME_BENCH CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/game_*.cpp")
  if(DRAVOLIN_BENCH AND DRAVOLIN_GAME_BENCH)
    add_executable(game_bench ${DRAVOLIN_GAME_BENCH})
    target_link_libraries(game_bench PRIVATE dravolin_game benchmark::benchmark dravolin_warnings)
    target_compile_definitions(game_bench PRIVATE DRAVOLIN_TEST_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
    set_target_properties(game_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  endif()
endif()
