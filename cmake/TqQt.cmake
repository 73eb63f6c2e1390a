# Qt 6 Widgets for scanbench's views and their tests. Only scanbench includes
# this: the libraries never see Qt. GLOBAL so that bench/ and every scanbench
# folder see the same imported targets.

find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test GLOBAL)

# tq_add_qt_library(name SHARED|STATIC|OBJECT src...): a library holding Qt
# views (moc run on its headers and sources).
function(tq_add_qt_library name type)
  tq_add_library(${name} ${type} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport)
endfunction()

# tq_add_qt_executable(name src...): a program with Qt views.
function(tq_add_qt_executable name)
  add_executable(${name} ${ARGN})
  tq_target_defaults(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::PrintSupport)
endfunction()

# tq_add_view_tests(name SOURCES src... LIBS lib...)
# A test program of views: one ctest entry, run offscreen with a
# QApplication made before the tests (viewtest's main) and a folder for the
# PNG grabs of its views.
function(tq_add_view_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  tq_add_view_program(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  tq_uninstrumented_tests(${T_SOURCES})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  tq_view_test_environment(${name})
endfunction()

function(tq_add_view_program name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tq_target_defaults(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} viewtest Qt6::Widgets Qt6::PrintSupport Qt6::Test
    GTest::gmock GTest::gtest)
  if(TARGET testsupport)
    target_link_libraries(${name} PRIVATE testsupport)
  endif()
endfunction()

function(tq_view_test_environment entry)
  set_tests_properties(${entry} PROPERTIES ENVIRONMENT
    "TQ_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};QT_QPA_PLATFORM=offscreen;TQ_VIEW_GRAB_DIR=${CMAKE_BINARY_DIR}/view-grabs/${entry}")
endfunction()

# tq_add_view_test_programs(prefix [SEPARATE] DIR folder [PROGRAM name] LIBS lib...): one view test
# program and ctest entry, prefix_<Name>, per <Name>Test.cpp of folder (relative
# to the current CMakeLists), as tq_add_test_programs does for plain tests; with
# TQ_TEST_UNITY one program for the folder (prefix_tests unless named), each file its entry.
function(tq_add_view_test_programs prefix)
  cmake_parse_arguments(T "SEPARATE" "DIR;PROGRAM" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*Test.cpp)
  if(TQ_TEST_UNITY AND tests AND NOT T_SEPARATE)
    set(program ${prefix}_tests)
    if(T_PROGRAM)
      set(program ${T_PROGRAM})
    endif()
    tq_add_view_program(${program} SOURCES ${tests} LIBS ${T_LIBS})
    tq_add_unity_tests(${program} ENTRY_PREFIX ${prefix} SOURCES ${tests})
    tq_view_test_environment(${program}_files)
    foreach(test_source IN LISTS tests)
      get_filename_component(test_name ${test_source} NAME_WE)
      tq_view_test_environment(${prefix}_${test_name})
    endforeach()
    return()
  endif()
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name ${test_source} NAME_WE)
    tq_add_view_tests(${prefix}_${test_name} SOURCES ${test_source} LIBS ${T_LIBS})
  endforeach()
endfunction()
