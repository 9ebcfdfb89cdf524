# Warnings are errors for our own code only; third-party headers are pulled in as SYSTEM.
function(rabbit_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
    # GCC 12 reports false -Wrestrict, -Wstringop-overflow and -Wmaybe-uninitialized positives
    # inside the standard library's inlined string, vector and optional code at -O2/-O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow -Wno-maybe-uninitialized>
    # clang (the fuzzing tree) reports the C++20 deprecation of get_temporary_buffer inside
    # GCC 12's own std::stable_sort.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-deprecated-declarations>)
endfunction()

# One test binary per folder group under tests/: tests/platform/<area> and tests/<area>.
# Every binary runs with LeakSanitizer, which is told to pass over the leaks that are the GPU
# driver's own (tests/lsan.supp names them); a leak of ours in any binary fails its tests.
function(rabbit_test_group name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  rabbit_warnings(${name})
  target_link_libraries(${name} PRIVATE rabbit_test_main rabbit_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Each property takes one value: a list in ENVIRONMENT would be split by the discovery script.
  # The limits only catch a test that will never finish: a sanitised build on a machine loaded
  # several times over its cores takes many times what it takes when idle. A file named
  # WALL_CLOCK marks binaries that run the game as its own process, on the wall clock: they get
  # the longest limit.
  if(RABBIT_SANITIZE)
    # tests/lsan-retry.sh names the one failure of the sanitizer's own runtime it runs again.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/lsan-retry.sh)
  endif()
  set(timeout 600)
  if(EXISTS ${dir}/WALL_CLOCK)
    set(timeout 1200)
  endif()
  set(props TIMEOUT ${timeout} ENVIRONMENT "RABBIT_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 PROPERTIES ${props})
endfunction()
