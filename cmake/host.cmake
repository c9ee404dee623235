# Host bridge: AdmobHelper / GameCenterHelper, the JNI bridge, the desktop and headless hosts.
#
# The JNI half is compiled when <jni.h> is found: from the JDK at DRAVOLIN_JAVA_HOME, or the
# JDK of the `javac` on PATH, or /usr/lib/jvm/default-java. The library never links the JVM;
# only the JVM tests do.

set(DRAVOLIN_JAVA_HOME "" CACHE PATH "JDK for the JNI headers and the JVM tests (empty: the JDK of javac)")

set(_dravolin_jdk "${DRAVOLIN_JAVA_HOME}")
if(NOT _dravolin_jdk)
  find_program(DRAVOLIN_JAVAC_ON_PATH javac)
  if(DRAVOLIN_JAVAC_ON_PATH)
    file(REAL_PATH "${DRAVOLIN_JAVAC_ON_PATH}" _dravolin_javac_real)
    get_filename_component(_dravolin_jdk "${_dravolin_javac_real}" DIRECTORY)
    get_filename_component(_dravolin_jdk "${_dravolin_jdk}" DIRECTORY)
  elseif(EXISTS /usr/lib/jvm/default-java)
    set(_dravolin_jdk /usr/lib/jvm/default-java)
  endif()
endif()

set(DRAVOLIN_HOST_JNI_INCLUDES "")
set(DRAVOLIN_HOST_JVM_LIBRARY "")
set(DRAVOLIN_HOST_JAVAC "")
if(_dravolin_jdk AND EXISTS "${_dravolin_jdk}/include/jni.h" AND EXISTS "${_dravolin_jdk}/include/linux/jni_md.h")
  set(DRAVOLIN_HOST_JNI_INCLUDES "${_dravolin_jdk}/include" "${_dravolin_jdk}/include/linux")
  if(EXISTS "${_dravolin_jdk}/lib/server/libjvm.so" AND EXISTS "${_dravolin_jdk}/bin/javac")
    set(DRAVOLIN_HOST_JVM_LIBRARY "${_dravolin_jdk}/lib/server/libjvm.so")
    set(DRAVOLIN_HOST_JAVAC "${_dravolin_jdk}/bin/javac")
  endif()
  message(STATUS "host: JNI headers from ${_dravolin_jdk}")
else()
  message(STATUS "host: no JDK found; the host bridge is built without JNI and the JVM tests are skipped")
endif()

dravolin_sources(_dravolin_host_sources "${DRAVOLIN_ROOT}" DRAVOLIN_HOST_SOURCES DRAVOLIN_HOST_DESKTOP_SOURCES)
add_library(dravolin_host STATIC ${_dravolin_host_sources})  # the lists: cmake/sources.cmake
target_include_directories(dravolin_host PUBLIC "${DRAVOLIN_ROOT}/Classes")
if(DRAVOLIN_HOST_JNI_INCLUDES)
  target_include_directories(dravolin_host SYSTEM PUBLIC ${DRAVOLIN_HOST_JNI_INCLUDES})
endif()
target_link_libraries(dravolin_host PRIVATE dravolin_warnings dravolin_store)
# The rate button's page: the home page of the metainfo (cmake/version.cmake), checked there.
target_compile_definitions(dravolin_host PRIVATE DRAVOLIN_HOMEPAGE_URL="${DRAVOLIN_HOMEPAGE}")
# Each opener's child is waited for in a thread of its own (host/SystemOpen.h).
find_package(Threads REQUIRED)
target_link_libraries(dravolin_host PRIVATE Threads::Threads)
# The debug log (DebugLog.h) the bridge writes to.
target_link_libraries(dravolin_host PUBLIC dravolin_log)

if(BUILD_TESTING)
  dravolin_sources(_dravolin_host_tests "${DRAVOLIN_ROOT}" DRAVOLIN_HOST_TEST_SOURCES
    DRAVOLIN_HOST_DESKTOP_TEST_SOURCES)
  add_executable(host_tests ${_dravolin_host_tests})
  target_link_libraries(host_tests PRIVATE dravolin_host dravolin_store dravolin_warnings GTest::gtest_main)
  target_include_directories(host_tests PRIVATE ${DRAVOLIN_ROOT}/tests/support)
  set_target_properties(host_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  gtest_discover_tests(host_tests TEST_PREFIX "host." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30 PROPERTIES LABELS host)

  # The JVM tests: one process, one Java VM, every test in it. A thread the bridge attached
  # and never detached would make the final DestroyJavaVM wait forever (hence the timeout).
  if(DRAVOLIN_HOST_JVM_LIBRARY)
    set(_dravolin_java_sources
      "${DRAVOLIN_ROOT}/tests/host/java/org/dravolin/hosttest/RecordingHost.java"
      "${DRAVOLIN_ROOT}/tests/host/java/org/dravolin/hosttest/ThrowingHost.java"
      "${DRAVOLIN_ROOT}/tests/host/java/org/dravolin/hosttest/IncompleteHost.java")
    set(_dravolin_java_classes "${CMAKE_BINARY_DIR}/host-java-classes")
    add_custom_command(
      OUTPUT "${_dravolin_java_classes}/stamp"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dravolin_java_classes}"
      COMMAND "${DRAVOLIN_HOST_JAVAC}" -encoding UTF-8 -d "${_dravolin_java_classes}" ${_dravolin_java_sources}
      COMMAND "${CMAKE_COMMAND}" -E touch "${_dravolin_java_classes}/stamp"
      DEPENDS ${_dravolin_java_sources}
      COMMENT "javac: host test classes"
      VERBATIM)
    add_custom_target(host_java_classes DEPENDS "${_dravolin_java_classes}/stamp")

    add_executable(host_jvm_tests ${DRAVOLIN_ROOT}/tests/host/JvmBridgeTest.cpp)
    add_dependencies(host_jvm_tests host_java_classes)
    target_compile_definitions(host_jvm_tests PRIVATE "DRAVOLIN_TEST_CLASS_DIR=\"${_dravolin_java_classes}\"")
    target_link_libraries(host_jvm_tests PRIVATE dravolin_host dravolin_warnings GTest::gtest "${DRAVOLIN_HOST_JVM_LIBRARY}")
    get_filename_component(_dravolin_jvm_dir "${DRAVOLIN_HOST_JVM_LIBRARY}" DIRECTORY)
    set_target_properties(host_jvm_tests PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
      BUILD_RPATH "${_dravolin_jvm_dir}")
  else()
    add_executable(host_jvm_tests ${DRAVOLIN_ROOT}/tests/host/JvmSkipped.cpp)
    set_target_properties(host_jvm_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  endif()
  add_test(NAME host.jvm COMMAND host_jvm_tests)
  set_tests_properties(host.jvm PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS host)
  if(DRAVOLIN_SANITIZE)
    # The JVM uses SIGSEGV internally (so the sanitizer must leave that signal alone), and it
    # keeps memory until the process ends (suppressed for libjvm only).
    set_tests_properties(host.jvm PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:handle_segv=0:allow_user_segv_handler=1;LSAN_OPTIONS=suppressions=${DRAVOLIN_ROOT}/tests/host/jvm.lsan.supp")
  endif()
endif()
