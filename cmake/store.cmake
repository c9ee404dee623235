# The crash-safe key-value file store (plain C++, no engine). Its source lists are in
# cmake/sources.cmake, shared with the browser build.
add_library(dravolin_store STATIC ${DRAVOLIN_STORE_SOURCES})
target_include_directories(dravolin_store PUBLIC ${DRAVOLIN_ROOT}/store)
find_package(ZLIB REQUIRED)
target_link_libraries(dravolin_store PRIVATE dravolin_warnings ZLIB::ZLIB)

add_executable(store_tests ${DRAVOLIN_STORE_TEST_SOURCES})
target_link_libraries(store_tests PRIVATE dravolin_store dravolin_warnings ZLIB::ZLIB GTest::gtest_main)
target_include_directories(store_tests PRIVATE ${DRAVOLIN_ROOT}/tests/support)
gtest_discover_tests(store_tests TEST_PREFIX "store." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES LABELS store)

# The kill test: saving processes killed at random moments, one writer and two writers on
# one directory, with the file checked after each kill. scripts/kill-test runs more rounds.
add_executable(store_save_loop tests/store/kill/save_loop.cpp)
target_link_libraries(store_save_loop PRIVATE dravolin_store dravolin_warnings)
add_executable(store_kill_check tests/store/kill/kill_check.cpp)
target_link_libraries(store_kill_check PRIVATE dravolin_store dravolin_warnings)
set_target_properties(store_save_loop store_kill_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/store-kill)
add_test(NAME store.kill_one_writer
  COMMAND store_kill_check $<TARGET_FILE:store_save_loop> ${CMAKE_BINARY_DIR}/store-kill/one 200 1)
add_test(NAME store.kill_two_writers
  COMMAND store_kill_check $<TARGET_FILE:store_save_loop> ${CMAKE_BINARY_DIR}/store-kill/two 200 2)
set_tests_properties(store.kill_one_writer store.kill_two_writers PROPERTIES LABELS store)

if(DRAVOLIN_BENCH)
  # One save beside 100,000 leftover temporary files (bench/store_bench.cpp).
  add_executable(store_bench bench/store_bench.cpp)
  target_link_libraries(store_bench PRIVATE dravolin_store benchmark::benchmark dravolin_warnings)
  set_target_properties(store_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endif()
