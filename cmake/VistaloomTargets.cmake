# Helpers that keep every test, benchmark and fuzz target built the same way.

# vistaloom_add_test(NAME src...): one GoogleTest binary linked with the engine, registered
# with CTest test by test. Tests that need a display start their own (see tests/support).
function(vistaloom_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vistaloom_engine vistaloom_test_support
                                        vistaloom_warnings GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "VISTALOOM_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vistaloom_add_bench(NAME src...): one Google Benchmark binary linked with the engine.
function(vistaloom_add_bench name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vistaloom_engine vistaloom_warnings
                                        benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vistaloom_add_fuzzer(NAME src...): a fuzz target exposing LLVMFuzzerTestOneInput.
# With VISTALOOM_FUZZ (clang) it is a libFuzzer binary; otherwise it links a small driver
# that replays the files it is given, and CTest replays the seed corpus in
# tests/fuzz/corpus/NAME so every build checks that the known inputs stay clean.
function(vistaloom_add_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vistaloom_engine vistaloom_warnings)
  if(VISTALOOM_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    if(EXISTS ${corpus} AND VISTALOOM_TESTS)
      add_test(NAME ${name}.replay_corpus COMMAND ${name} ${corpus})
    endif()
  endif()
endfunction()
