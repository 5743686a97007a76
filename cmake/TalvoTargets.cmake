# Helpers shared by every deliverable's CMakeLists.txt.

# talvo_library(<name> [SHARED|STATIC] SOURCES ... LINKS ...)
# Public headers live in <folder>/include/<name>/.
function(talvo_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  set(kind SHARED)
  if(ARG_STATIC)
    set(kind STATIC)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  if(kind STREQUAL "SHARED")
    install(TARGETS ${name} LIBRARY DESTINATION bin)
  endif()
endfunction()

# talvo_program(<name> SOURCES ... LINKS ...): a program of the install folder's bin.
function(talvo_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# talvo_tests(<label> SOURCES ... LINKS ...)
# One GoogleTest program per deliverable, its cases labelled <label> in CTest.
function(talvo_tests label)
  if(NOT TALVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
  set(exe ${label}_tests)
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE
    TALVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TALVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
