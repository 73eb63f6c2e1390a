# One place for what every target of the suite shares: language level, warnings,
# sanitizers, include folders, test and benchmark registration.

if(TQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers give every global and string literal a descriptor of pointers: a position-independent
  # program had hundreds of thousands of relocations to apply at each start, a third of a test program's start
  # before its first case. Programs of this tree serve the tests alone and load at a fixed address instead.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# ThreadSanitizer (make tsan): the threaded parts of the suite, apart from the ASan build.
if(TQ_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # The loader picks a loop's build (AVX2 or baseline) before ThreadSanitizer's runtime has started, and the
  # instrumented chooser crashes the program at load: under ThreadSanitizer loops are built once.
  add_compile_definitions(TQ_SANS_CLONES)
endif()

# libFuzzer's coverage hooks in every target; fuzz/ links the engine itself. The hooks reach the choosers of
# the loops' AVX2 and baseline builds too, which the loader runs while it still relocates the library: they
# call through a table not yet filled and the program dies before main. The fuzz tree builds the loops once.
if(TQ_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_compile_definitions(TQ_SANS_CLONES)
endif()

# tq_uninstrumented_tests(file...): the files of tests/ are built without the sanitizers' checks. The code under
# test keeps them, and the runtime still guards every allocation; checking the tests' own code too cost a third
# of the test tree's build.
function(tq_uninstrumented_tests)
  if(NOT TQ_SANITIZE)
    return()
  endif()
  set(files ${ARGN})
  list(FILTER files INCLUDE REGEX "/tests/")
  if(files)
    set_source_files_properties(${files} PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
  endif()
endfunction()

function(tq_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()

# A library's files compiled in batches: the headers they share (the driver's, Qt's) are parsed once per batch
# instead of once per file, which takes a third off a fresh build. Names a file keeps to itself must then differ
# across its library (a batch is one translation unit).
option(TQ_LIBRARY_UNITY "Each library's files compiled in batches" ON)
set(TQ_LIBRARY_UNITY_BATCH 16 CACHE STRING "Most library files compiled together in one batch")

# tq_unity_batch_size(var count limit): the size of count files' batches, as few as limit allows and
# of even sizes, so that no batch of a file or two is left to one processor while the other compiles a full one.
function(tq_unity_batch_size var count limit)
  math(EXPR batches "(${count} + ${limit} - 1) / ${limit}")
  if(batches LESS 1)
    set(batches 1)
  endif()
  math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
  set(${var} ${size} PARENT_SCOPE)
endfunction()

# tq_add_library(name SHARED|STATIC|OBJECT src...)
# A folder's include/ is public (what other libraries may use), src/ private.
function(tq_add_library name type)
  add_library(${name} ${type} ${ARGN})
  tq_target_defaults(${name})
  if(TQ_LIBRARY_UNITY)
    set(sources ${ARGN})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    tq_unity_batch_size(batch_size ${count} ${TQ_LIBRARY_UNITY_BATCH})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
endfunction()

# tq_unity_file_locals(target name...): names that several files of target each define for themselves (a trace
# origin, a copied constant). In a batch each file's own is renamed apart, as if the file were compiled alone;
# no header the target includes may declare one of these names.
function(tq_unity_file_locals target)
  set(before "#define TQ_UNITY_NAME2(name, file) name##_##file\n#define TQ_UNITY_NAME(name, file) TQ_UNITY_NAME2(name, file)\n")
  set(after "")
  foreach(name IN LISTS ARGN)
    string(APPEND before "#define ${name} TQ_UNITY_NAME(${name}, TQ_UNITY_FILE)\n")
    string(APPEND after "#undef ${name}\n")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_UNIQUE_ID TQ_UNITY_FILE
                        UNITY_BUILD_CODE_BEFORE_INCLUDE "${before}" UNITY_BUILD_CODE_AFTER_INCLUDE "${after}")
  # A type of a file's anonymous namespace in a member of its class is fine once the file is one of a batch.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endfunction()

# tq_unity_by_folder(target [APART regex...]): batches of the target's files are made folder by folder, and the
# files whose name matches an APART regex (a family that uses its namespace whole) in batches of their own, so
# that what a file brings in for its neighbours (a using-directive) meets only them.
function(tq_unity_by_folder target)
  cmake_parse_arguments(U "" "" "APART" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(keys "")
  foreach(source IN LISTS sources)
    get_filename_component(folder ${source} DIRECTORY)
    file(RELATIVE_PATH folder ${source_dir} ${folder})
    get_filename_component(file_name ${source} NAME)
    set(family "")
    foreach(apart IN LISTS U_APART)
      if(file_name MATCHES "${apart}")
        set(family "_${apart}")
        break()
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${folder}${family}" key)
    list(APPEND keys ${key})
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR count_${key} "${count_${key}} + 1")
  endforeach()
  set(index 0)
  foreach(source IN LISTS sources)
    list(GET keys ${index} key)
    math(EXPR index "${index} + 1")
    if(NOT DEFINED size_${key})
      tq_unity_batch_size(size_${key} ${count_${key}} ${TQ_LIBRARY_UNITY_BATCH})
      set(seen_${key} 0)
    endif()
    math(EXPR batch "${seen_${key}} / ${size_${key}}")
    math(EXPR seen_${key} "${seen_${key}} + 1")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# tq_add_tests(name SOURCES src... LIBS lib...)
# One ctest entry per test program: each program runs all its cases in one
# process, which keeps the suite quick on small machines.
function(tq_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tq_test_program_defaults(${name})
  tq_uninstrumented_tests(${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TQ_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# What every test program links: gmock, gtest and a main (the suite's own once testsupport exists).
function(tq_test_program_defaults target)
  tq_target_defaults(${target})
  target_link_libraries(${target} PRIVATE GTest::gmock)
  if(TARGET testsupport_main)
    target_link_libraries(${target} PRIVATE testsupport_main)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  if(TARGET testsupport)
    target_link_libraries(${target} PRIVATE testsupport)
  endif()
endfunction()

# Test files compiled a batch at a time into one program per folder (make test): the headers a folder's
# tests share are parsed once per batch instead of once per file, which halves the test tree's build.
# Each file keeps its ctest entry, prefix_<Name>, which runs the program on that file's cases alone.
option(TQ_TEST_UNITY "One test program per folder, its files compiled in batches" OFF)
set(TQ_TEST_UNITY_BATCH 16 CACHE STRING "Most test files compiled together in one batch")

# tq_test_target(var name): the target that builds the test file behind entry name: the entry's own
# program, or its folder's one. Folders add libraries and dependencies to a test through it.
function(tq_test_target var name)
  get_property(program GLOBAL PROPERTY TQ_TEST_PROGRAM_${name})
  if(NOT program)
    set(program ${name})
  endif()
  set(${var} ${program} PARENT_SCOPE)
endfunction()

# tq_test_command(var name): the command line of entry name, for entries that run a test file again
# with another environment.
function(tq_test_command var name)
  get_property(command GLOBAL PROPERTY TQ_TEST_COMMAND_${name})
  if(NOT command)
    set(command ${name})
  endif()
  set(${var} ${command} PARENT_SCOPE)
endfunction()

# tq_add_unity_tests(program ENTRY_PREFIX prefix SOURCES src... [ENVIRONMENT env]): program built from
# the test files in batches, a ctest entry prefix_<Name> per file and one that checks every case comes
# from a file of the program.
function(tq_add_unity_tests program)
  cmake_parse_arguments(T "" "ENTRY_PREFIX;ENVIRONMENT" "SOURCES" ${ARGN})
  # As few batches as TQ_TEST_UNITY_BATCH allows, of even sizes: a last batch of a file or two would leave one
  # processor idle while the other compiles a full one.
  list(LENGTH T_SOURCES count)
  tq_unity_batch_size(batch_size ${count} ${TQ_TEST_UNITY_BATCH})
  set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  # A batch compiles as one source, which per-file options would keep apart: the program's sources are all
  # test files, built without the sanitizers' checks as tq_uninstrumented_tests says. A fixture of a file's
  # anonymous namespace under a test class is fine once the file is one of a batch.
  if(TQ_SANITIZE)
    target_compile_options(${program} PRIVATE -fno-sanitize=all)
  endif()
  target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
  # Whatever a debug build optimises, the tests' own code gains little from it and builds slower.
  target_compile_options(${program} PRIVATE $<$<CONFIG:Debug>:-O0>)
  set(file_names "")
  foreach(test_source IN LISTS T_SOURCES)
    get_filename_component(test_name ${test_source} NAME_WE)
    get_filename_component(file_name ${test_source} NAME)
    list(APPEND file_names ${file_name})
    set(entry ${T_ENTRY_PREFIX}_${test_name})
    set(command ${program} --gtest_brief=1 --tq_source=${file_name})
    add_test(NAME ${entry} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    set_property(GLOBAL PROPERTY TQ_TEST_PROGRAM_${entry} ${program})
    set_property(GLOBAL PROPERTY TQ_TEST_COMMAND_${entry} ${command})
  endforeach()
  list(REMOVE_DUPLICATES file_names)
  list(JOIN file_names ":" listed)
  add_test(NAME ${program}_files COMMAND ${program} --tq_sources=${listed} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${program}_files PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
endfunction()

# The one way a folder declares its files:
#   tq_sources(VAR src)                      the sources of a target: every .cpp file of the
#                                            folders named, picked up as files come and go
#   tq_add_library(name TYPE ${VAR})
#   tq_add_test_programs(prefix LIBS lib...) its tests: one program per test file
# tq_add_tests names a single program where a folder needs one (a build variant).

# tq_sources(var folder...): the .cpp files directly inside each folder (relative to the
# current CMakeLists), in a stable order.
function(tq_sources var)
  set(patterns "")
  foreach(folder IN LISTS ARGN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${patterns})
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# tq_add_test_programs(prefix [SEPARATE] LIBS lib... [TESTS file...] [SUPPORT file...] [INCLUDES dir...])
# One program and ctest entry, prefix_<Name>, per <Name>Test.cpp of tests/ and its
# subfolders (or per file of TESTS), so one area's tests build and run on their own.
# With TQ_TEST_UNITY one program for them all, compiled in batches, unless SEPARATE (a folder
# whose tests are being written side by side, their file-local names not yet apart).
# SUPPORT files (fixtures, fakes) are built once into prefix_support and linked into each;
# every program includes from tests/, its own folder and INCLUDES.
function(tq_add_test_programs prefix)
  cmake_parse_arguments(T "SEPARATE" "" "LIBS;TESTS;SUPPORT;INCLUDES" ${ARGN})
  set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(T_TESTS)
    list(TRANSFORM T_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  else()
    file(GLOB_RECURSE T_TESTS CONFIGURE_DEPENDS ${tests_dir}/*Test.cpp)
  endif()
  set(support_lib "")
  if(T_SUPPORT)
    list(TRANSFORM T_SUPPORT PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(support_lib ${prefix}_support)
    add_library(${support_lib} STATIC ${T_SUPPORT})
    tq_target_defaults(${support_lib})
    tq_uninstrumented_tests(${T_SUPPORT})
    target_include_directories(${support_lib} PUBLIC ${tests_dir} ${T_INCLUDES})
    target_link_libraries(${support_lib} PUBLIC GTest::gmock GTest::gtest testsupport)
    # An object library's objects go into each program once, not into the support archive too.
    foreach(lib IN LISTS T_LIBS)
      set(lib_type "")
      if(TARGET ${lib})
        get_target_property(lib_type ${lib} TYPE)
      endif()
      if(lib_type STREQUAL "OBJECT_LIBRARY")
        target_include_directories(${support_lib} PUBLIC $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
      else()
        target_link_libraries(${support_lib} PUBLIC ${lib})
      endif()
    endforeach()
  endif()
  if(TQ_TEST_UNITY AND NOT T_SEPARATE)
    set(program ${prefix}_tests)
    add_executable(${program} ${T_TESTS})
    tq_test_program_defaults(${program})
    target_link_libraries(${program} PRIVATE ${T_LIBS} ${support_lib})
    set(test_dirs "")
    foreach(test_source IN LISTS T_TESTS)
      get_filename_component(test_dir ${test_source} DIRECTORY)
      list(APPEND test_dirs ${test_dir})
    endforeach()
    list(REMOVE_DUPLICATES test_dirs)
    target_include_directories(${program} PRIVATE ${tests_dir} ${test_dirs} ${T_INCLUDES})
    tq_add_unity_tests(${program} ENTRY_PREFIX ${prefix} SOURCES ${T_TESTS}
                       ENVIRONMENT "TQ_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    return()
  endif()
  foreach(test_source IN LISTS T_TESTS)
    get_filename_component(test_name ${test_source} NAME_WE)
    get_filename_component(test_dir ${test_source} DIRECTORY)
    tq_add_tests(${prefix}_${test_name} SOURCES ${test_source} LIBS ${T_LIBS} ${support_lib})
    target_include_directories(${prefix}_${test_name} PRIVATE ${tests_dir} ${test_dir} ${T_INCLUDES})
  endforeach()
endfunction()

# tq_outside_tests(program...): programs no test runs (a person's tools, the seed writer, the hosts). make test's
# tree leaves them out of its default build; `cmake --build build/debug --target <name>` makes one there.
function(tq_outside_tests)
  if(TQ_TEST_UNITY)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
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

# The targets of a folder and of the folders under it.
function(tq_folder_targets folder var)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    tq_folder_targets(${subfolder} below)
    list(APPEND targets ${below})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# tq_add_run_target(name program...): what a run of the programs loads, and no test program: every
# shared library of the suite but those built from tests/ (the programs load most of them by name),
# the partner stand-ins and the programs named.
function(tq_add_run_target name)
  tq_folder_targets(${CMAKE_SOURCE_DIR} targets)
  set(wanted ${ARGN})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    # Libraries built from tests/ (a plug-in lacking an entry point, a probe) serve the tests alone.
    list(FILTER sources INCLUDE REGEX "(^|/)tests/")
    if((type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY") AND NOT sources)
      list(APPEND wanted ${target})
    endif()
  endforeach()
  if(TARGET partners)
    list(APPEND wanted partners)
  endif()
  add_custom_target(${name})
  add_dependencies(${name} ${wanted})
endfunction()
