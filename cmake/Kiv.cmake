# Helpers shared by the folders' CMakeLists.

# kiv_add_tests(<folder> [QT] LIBS <libs...> [PROCESS_TESTS <gtest filter>]
#               [EXCLUDE <sub-folder>])
# Called from tests/<folder>/CMakeLists.txt: one GoogleTest executable from
# every .cpp of that folder (sub-folder helpers/ and the EXCLUDE one left out),
# registered with CTest as "<folder>.<Suite>.<Test>" and labelled <folder>.
# QT: the shared main creates a QApplication (offscreen) before the tests run.
# PROCESS_TESTS: the tests that filter matches (for example "Process.*")
# start processes and are labelled "process" as well.
function(kiv_add_tests folder)
  cmake_parse_arguments(ARG "QT" "PROCESS_TESTS;EXCLUDE" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/helpers/")
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ARG_EXCLUDE}/")
  endif()
  if(NOT srcs)
    return()
  endif()
  set(target test_${folder})
  if(ARG_QT)
    add_executable(${target} ${srcs} ${CMAKE_SOURCE_DIR}/tests/common/test_main_qt.cpp)
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  else()
    add_executable(${target} ${srcs} ${CMAKE_SOURCE_DIR}/tests/common/test_main.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${target} PRIVATE
    KIV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KIV_BIN_DIR="${KIV_BIN_DIR}"
    KIV_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_RPATH "${KIV_BIN_DIR}")
  if(ARG_PROCESS_TESTS)
    gtest_discover_tests(${target}
      TEST_PREFIX "${folder}."
      TEST_FILTER "-${ARG_PROCESS_TESTS}"
      PROPERTIES LABELS ${folder} TIMEOUT 300
      DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${target}
      TEST_PREFIX "${folder}."
      TEST_FILTER "${ARG_PROCESS_TESTS}"
      TEST_LIST ${target}_PROCESS_TESTS
      PROPERTIES LABELS ${folder} TIMEOUT 300
      DISCOVERY_TIMEOUT 60)
    # A label list cannot pass through the discovery's properties; the second
    # label is added once the discovered tests are known.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_process_labels.cmake)
    file(WRITE ${labels_file}
      "if(${target}_PROCESS_TESTS)\n"
      "  set_tests_properties(\${${target}_PROCESS_TESTS} PROPERTIES LABELS \"${folder};process\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  else()
    gtest_discover_tests(${target}
      TEST_PREFIX "${folder}."
      PROPERTIES LABELS ${folder} TIMEOUT 300
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kiv_add_bench(<folder> [QT] [PROCESS] LIBS <libs...>), called from
# bench/<folder>/CMakeLists.txt: bench_<folder> from the .cpp files of that
# folder. QT: the shared main creates a QApplication (offscreen) before the
# benchmarks run. Either shared main exits with status 1 when a benchmark
# reported an error. With the tests, CTest runs every benchmark of the program
# once, briefly, as "bench.<folder>.RunsAndExits": the program must finish
# them without an error and exit with status 0. PROCESS: the benchmarks start
# processes, and the test is labelled "process" as well.
function(kiv_add_bench folder)
  cmake_parse_arguments(ARG "QT;PROCESS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(ARG_QT)
    add_executable(bench_${folder} ${srcs} ${CMAKE_SOURCE_DIR}/bench/common/bench_main_qt.cpp)
    target_link_libraries(bench_${folder} PRIVATE ${ARG_LIBS} Qt6::Widgets benchmark::benchmark)
  else()
    add_executable(bench_${folder} ${srcs} ${CMAKE_SOURCE_DIR}/bench/common/bench_main.cpp)
    target_link_libraries(bench_${folder} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  endif()
  target_include_directories(bench_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/bench/common)
  set_target_properties(bench_${folder} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin
    BUILD_RPATH "${KIV_BIN_DIR}")
  if(KIV_BUILD_TESTS)
    set(labels bench)
    if(ARG_PROCESS)
      list(APPEND labels process)
    endif()
    add_test(NAME bench.${folder}.RunsAndExits COMMAND bench_${folder} --benchmark_min_time=0.000001)
    set_tests_properties(bench.${folder}.RunsAndExits PROPERTIES LABELS "${labels}" TIMEOUT 300
      ENVIRONMENT QT_QPA_PLATFORM=offscreen FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  endif()
endfunction()

# kiv_installation_file(<default> <name>): bin/<name>, a file of the
# installation that the user may edit or the updater replace, from the
# build's <default>. Every build puts the default in place when the
# installation has no such file, or when its file is still the default the
# build last put there; a file changed in the installation, or one the build
# cannot read, is kept (see cmake/InstallationFile.sh). The target is named
# installation_file_<name as an identifier>.
function(kiv_installation_file default name)
  string(MAKE_C_IDENTIFIER "${name}" id)
  add_custom_target(installation_file_${id} ALL
    COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/InstallationFile.sh ${default} ${KIV_BIN_DIR}/${name}
            ${CMAKE_BINARY_DIR}/installation-defaults/${name}
    COMMENT "Installation file ${name}"
    VERBATIM)
endfunction()
