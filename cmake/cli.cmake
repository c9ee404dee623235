# dravolin-cli: the text protocol over the rules core, its end-to-end tests, and the
# benchmark of the computer opponent.
find_package(nlohmann_json 3 REQUIRED)

# The protocol session (apps/cli/Session.h): the commands and their answers, for the tool and
# its fuzz target (cmake/fuzz.cmake).
add_library(dravolin_cli_session STATIC apps/cli/Session.cpp)
target_include_directories(dravolin_cli_session PUBLIC apps/cli)
target_link_libraries(dravolin_cli_session PUBLIC dravolin_rules nlohmann_json::nlohmann_json PRIVATE dravolin_warnings)

# The tool: the session on standard input and output.
add_executable(dravolin-cli apps/cli/main.cpp)
target_link_libraries(dravolin-cli PRIVATE dravolin_cli_session dravolin_warnings)
set_target_properties(dravolin-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(dravolin-cli PRIVATE DRAVOLIN_VERSION="${PROJECT_VERSION}")

add_executable(cli_tests tests/cli/CliTest.cpp)
target_link_libraries(cli_tests PRIVATE dravolin_rules dravolin_warnings nlohmann_json::nlohmann_json GTest::gtest_main)
target_include_directories(cli_tests PRIVATE tests/rules)
target_compile_definitions(cli_tests PRIVATE DRAVOLIN_CLI_PATH="$<TARGET_FILE:dravolin-cli>"
  DRAVOLIN_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_tests dravolin-cli)
gtest_discover_tests(cli_tests TEST_PREFIX "cli." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS cli)

if(DRAVOLIN_BENCH)
  add_executable(rules_bench bench/rules_bench.cpp)
  target_link_libraries(rules_bench PRIVATE dravolin_rules dravolin_rules_oracle dravolin_warnings benchmark::benchmark)
  set_target_properties(rules_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Whole matches of the strong opponent against the standard one (win rate, depth, time).
  add_executable(strong_vs_standard bench/strong_vs_standard.cpp)
  target_link_libraries(strong_vs_standard PRIVATE dravolin_rules dravolin_warnings)
  set_target_properties(strong_vs_standard PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
