# vresk_test(NAME LABEL SOURCES... LIBS ...): one GoogleTest executable per
# test file group, registered with CTest under the given label (each test
# case on its own; in a cross build the executable as one test).
function(vresk_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator every start costs: one test per executable.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${label}")
    return()
  endif()
  list(GET label 0 first_label)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${first_label}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
  # Discovery takes one value a property; further labels are set on the
  # discovered tests by a script that CTest reads after the discovered list.
  # A slow test has a time limit of its own, above the suite's default (the
  # whole walk drawn every way takes about ten minutes on a loaded machine).
  list(LENGTH label labels)
  if(labels GREATER 1)
    set(more ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    set(timeout "")
    if("slow" IN_LIST label)
      set(timeout " TIMEOUT 2400")
    endif()
    file(WRITE ${more} "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${label}\"${timeout})\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${more})
  endif()
endfunction()
