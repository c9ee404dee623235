# The rules core: board, moves, computer opponent, the text form of a board, progress logic,
# the in-memory settings store and the debug-log hook. Plain C++20; the game, the protocol tool and the benchmarks link it.
# Its source lists are in cmake/sources.cmake, shared with the browser build.
add_library(dravolin_rules STATIC ${DRAVOLIN_RULES_SOURCES})
target_include_directories(dravolin_rules PUBLIC ${CMAKE_SOURCE_DIR}/Classes ${CMAKE_SOURCE_DIR}/Classes/Board)
target_link_libraries(dravolin_rules PRIVATE dravolin_warnings)

# The step-by-step opponent used as the oracle by the tests and the benchmark.
add_library(dravolin_rules_oracle STATIC ${DRAVOLIN_RULES_ORACLE_SOURCES})
target_include_directories(dravolin_rules_oracle PUBLIC ${CMAKE_SOURCE_DIR}/tests/rules/oracle)
target_link_libraries(dravolin_rules_oracle PUBLIC dravolin_rules PRIVATE dravolin_warnings)

add_executable(rules_tests ${DRAVOLIN_RULES_TEST_SOURCES})
target_include_directories(rules_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/rules ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(rules_tests PRIVATE dravolin_rules dravolin_rules_oracle dravolin_warnings GTest::gtest_main)
gtest_discover_tests(rules_tests TEST_PREFIX "rules." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS rules)
