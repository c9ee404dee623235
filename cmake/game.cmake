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
    target_link_libraries(game_tests PRIVATE dravolin_game GTest::gtest GTest::gmock dravolin_warnings)
    target_compile_definitions(game_tests PRIVATE
      DRAVOLIN_TEST_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
    if(TARGET dravolin_assets)
      add_dependencies(game_tests dravolin_assets)
    endif()
    gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS game)
  endif()

  file(GLOB DRAVOLIN_GAME_BENCH CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/game_*.cpp")
  if(DRAVOLIN_BENCH AND DRAVOLIN_GAME_BENCH)
    add_executable(game_bench ${DRAVOLIN_GAME_BENCH})
    target_link_libraries(game_bench PRIVATE dravolin_game benchmark::benchmark dravolin_warnings)
    target_compile_definitions(game_bench PRIVATE DRAVOLIN_TEST_ASSET_DIR="${DRAVOLIN_ASSET_DIR}")
    set_target_properties(game_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  endif()
endif()
