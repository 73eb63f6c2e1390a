# One place for what every target of the suite shares: language level, warnings,
# sanitizers, include folders, test and benchmark registration.

if(TQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer's coverage hooks in every target; fuzz/ links the engine itself.
if(TQ_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(tq_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()

# tq_add_library(name SHARED|STATIC|OBJECT src...)
# A folder's include/ is public (what other libraries may use), src/ private.
function(tq_add_library name type)
  add_library(${name} ${type} ${ARGN})
  tq_target_defaults(${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endfunction()

# tq_add_tests(name SOURCES src... LIBS lib...)
# One ctest entry per test program: each program runs all its cases in one
# process, which keeps the suite quick on small machines.
function(tq_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tq_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(TARGET testsupport)
    target_link_libraries(${name} PRIVATE testsupport)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TQ_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tq_add_bench(name SOURCES src... LIBS lib...): built only with TQ_BENCH.
function(tq_add_bench name)
  if(NOT TQ_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  tq_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
