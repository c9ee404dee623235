# Fuzz targets: one per parser of outside input (fuzz/targets/*.cpp, LLVMFuzzerTestOneInput).
#
# Always: each target is built with fuzz/targets/ReplayMain.cpp (any compiler) and replays
# its saved corpus and every past crasher (fuzz/corpus/<target>/, fuzz/crashers/<target>/)
# as an ordinary test, "fuzz.replay.<target>".
# With DRAVOLIN_FUZZ=ON (clang only; scripts/fuzz sets it up in build-fuzz/): the whole tree
# is compiled with -fsanitize=fuzzer-no-link,address,undefined and each target is also linked
# with libFuzzer as fuzz_<target>; "fuzz_all" builds them all.
set(DV_FUZZ_TARGETS sheet bmfont picture ttf sound store match leaderboard script cli)

foreach(target IN LISTS DV_FUZZ_TARGETS)
  if(NOT EXISTS "${DRAVOLIN_ROOT}/fuzz/targets/${target}.cpp" OR NOT IS_DIRECTORY "${DRAVOLIN_ROOT}/fuzz/corpus/${target}")
    message(FATAL_ERROR "fuzz: target '${target}' needs fuzz/targets/${target}.cpp and fuzz/corpus/${target}/")
  endif()
endforeach()
foreach(needed dravolin_engine dravolin_store dravolin_host dravolin_rules dravolin_cli_session dravolin_app_shell)
  if(NOT TARGET ${needed})
    message(FATAL_ERROR "fuzz: the library ${needed} is missing; the fuzz targets need it")
  endif()
endforeach()

# dravolin_fuzz_engine_part(EXE LIST...): the engine's sources of the named lists compiled into
# EXE, with the engine's public and private headers.
function(dravolin_fuzz_engine_part exe)
  dravolin_sources(_part "${DRAVOLIN_ROOT}" ${ARGN})
  target_sources(${exe} PRIVATE ${_part})
  target_include_directories(${exe} PRIVATE "${DRAVOLIN_ROOT}/engine/include" "${DRAVOLIN_ROOT}/engine/src")
endfunction()

# What each target links beyond the replay or fuzzing main.
function(dravolin_fuzz_link exe target)
  target_include_directories(${exe} PRIVATE "${DRAVOLIN_ROOT}/fuzz/targets")
  target_link_libraries(${exe} PRIVATE dravolin_warnings)
  # The engine's targets build just the part they fuzz (cmake/sources.cmake), not the engine.
  if(target STREQUAL "sheet")
    dravolin_fuzz_engine_part(${exe} DRAVOLIN_ENGINE_SHEET_PARSER_SOURCES)
    target_link_libraries(${exe} PRIVATE PkgConfig::DV_PUGIXML)
  elseif(target STREQUAL "bmfont")
    dravolin_fuzz_engine_part(${exe} DRAVOLIN_ENGINE_BMFONT_PARSER_SOURCES)
  elseif(target STREQUAL "picture")
    dravolin_fuzz_engine_part(${exe} DRAVOLIN_ENGINE_PICTURE_DECODE_SOURCES DRAVOLIN_ENGINE_PNG_DECODE_SOURCES)
    target_link_libraries(${exe} PRIVATE PkgConfig::DV_PNG)
  elseif(target STREQUAL "ttf")
    dravolin_fuzz_engine_part(${exe} DRAVOLIN_ENGINE_TRUETYPE_SOURCES)
    target_link_libraries(${exe} PRIVATE PkgConfig::DV_FREETYPE)
  elseif(target STREQUAL "sound")
    dravolin_fuzz_engine_part(${exe} DRAVOLIN_ENGINE_SOUND_CHECK_SOURCES DRAVOLIN_ENGINE_SDL_SOUND_SOURCES)
    target_link_libraries(${exe} PRIVATE PkgConfig::DV_SDL2)
  elseif(target STREQUAL "store")
    target_link_libraries(${exe} PRIVATE dravolin_store ZLIB::ZLIB)
  elseif(target STREQUAL "match")
    target_link_libraries(${exe} PRIVATE dravolin_store dravolin_rules)
  elseif(target STREQUAL "leaderboard")
    target_link_libraries(${exe} PRIVATE dravolin_host)
  elseif(target STREQUAL "script")
    target_link_libraries(${exe} PRIVATE dravolin_app_shell dravolin_engine)
  elseif(target STREQUAL "cli")
    target_link_libraries(${exe} PRIVATE dravolin_cli_session)
  endif()
endfunction()

foreach(target IN LISTS DV_FUZZ_TARGETS)
  add_executable(fuzz_replay_${target} "${DRAVOLIN_ROOT}/fuzz/targets/${target}.cpp"
                                       "${DRAVOLIN_ROOT}/fuzz/targets/ReplayMain.cpp")
  dravolin_fuzz_link(fuzz_replay_${target} ${target})
  set(inputs "${DRAVOLIN_ROOT}/fuzz/corpus/${target}")
  if(IS_DIRECTORY "${DRAVOLIN_ROOT}/fuzz/crashers/${target}")
    list(APPEND inputs "${DRAVOLIN_ROOT}/fuzz/crashers/${target}")
  endif()
  add_test(NAME fuzz.replay.${target} COMMAND fuzz_replay_${target} ${inputs})
  set_tests_properties(fuzz.replay.${target} PROPERTIES LABELS fuzz)
endforeach()

if(DRAVOLIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "fuzz: DRAVOLIN_FUZZ needs clang (CC=clang CXX=clang++); this is ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_custom_target(fuzz_all)
  foreach(target IN LISTS DV_FUZZ_TARGETS)
    add_executable(fuzz_${target} "${DRAVOLIN_ROOT}/fuzz/targets/${target}.cpp")
    dravolin_fuzz_link(fuzz_${target} ${target})
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    add_dependencies(fuzz_all fuzz_${target})
  endforeach()
endif()
