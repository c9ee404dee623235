# The rules core and what sits beside it. Plain C++20, no engine; the source lists are in
# cmake/sources.cmake, shared with the browser build.
#   dravolin_log       the game's printf-style debug log (DebugLog.h) and its sink
#   dravolin_rules     board, moves, computer opponents, the text form of a board, the match
#                      as a value, the random draw: what the protocol tool and the benchmarks link
#   dravolin_progress  the player's progress (GameManager) on the settings-store interface,
#                      with the in-memory store; the game links it
add_library(dravolin_log STATIC ${DRAVOLIN_LOG_SOURCES})
target_include_directories(dravolin_log PUBLIC ${DRAVOLIN_ROOT}/Classes)
target_link_libraries(dravolin_log PRIVATE dravolin_warnings)

add_library(dravolin_rules STATIC ${DRAVOLIN_RULES_SOURCES})
target_include_directories(dravolin_rules PUBLIC ${DRAVOLIN_ROOT}/Classes ${DRAVOLIN_ROOT}/Classes/Board)
target_link_libraries(dravolin_rules PUBLIC dravolin_log PRIVATE dravolin_warnings)

add_library(dravolin_progress STATIC ${DRAVOLIN_PROGRESS_SOURCES})
target_link_libraries(dravolin_progress PUBLIC dravolin_rules PRIVATE dravolin_warnings)

# The step-by-step opponent used as the oracle by the tests and the benchmark.
add_library(dravolin_rules_oracle STATIC ${DRAVOLIN_RULES_ORACLE_SOURCES})
target_include_directories(dravolin_rules_oracle PUBLIC ${DRAVOLIN_ROOT}/tests/rules/oracle)
target_link_libraries(dravolin_rules_oracle PUBLIC dravolin_rules PRIVATE dravolin_warnings)

# The rules' tests; GameManagerTest and MatchStateTest among them test the progress too.
add_executable(rules_tests ${DRAVOLIN_RULES_TEST_SOURCES})
target_include_directories(rules_tests PRIVATE ${DRAVOLIN_ROOT}/tests/rules ${DRAVOLIN_ROOT}/tests/support)
target_link_libraries(rules_tests PRIVATE dravolin_rules dravolin_progress dravolin_rules_oracle dravolin_warnings
  GTest::gtest_main)
gtest_discover_tests(rules_tests TEST_PREFIX "rules." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS rules)
