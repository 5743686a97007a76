# Helpers shared by every deliverable's CMakeLists.txt.

# TALVO_OWN_XVFB: runs a test program on an X server of its own (set when Xvfb is installed). Use it
# as the program's CROSSCOMPILING_EMULATOR, or before the command; "--screen;WxHxD" after it sets the
# screen (1280x1024x24 without).
find_program(XVFB_PROGRAM Xvfb)
if(XVFB_PROGRAM)
  set(TALVO_OWN_XVFB ${CMAKE_CURRENT_LIST_DIR}/ownxvfb.sh)
endif()

# TALVO_SCRATCH_HOME: runs a command with its cache, lock and runtime folder in a scratch folder of its
# own.
set(TALVO_SCRATCH_HOME ${CMAKE_CURRENT_LIST_DIR}/scratchhome.sh)

# TALVO_CLOSED_UMASK: runs a command under umask 022, for a build step that makes files for others
# (CMake has no umask of its own to set): nothing it makes is open to others' writes from its first
# byte, whatever the umask of whoever builds.
set(TALVO_CLOSED_UMASK sh -c "umask 022 && exec \"$@\"" sh)

# talvo_packed(<target>...): targets that make what the install rules copy from the build tree. The
# targets that pack an install (the installer kit, the Debian package) build them first, so that
# they work in a fresh tree.
function(talvo_packed)
  set_property(GLOBAL APPEND PROPERTY TALVO_PACKED_TARGETS ${ARGN})
endfunction()

# talvo_shipped_worlds(<target> <file>...): files that the target makes in the build tree's worlds
# folder for the install to ship. data/CMakeLists.txt lists them beside them with their digests
# (worlds/shipped.sha256): a world there is trusted by its place only as it was shipped. The install
# places the listed files (setup/shippedworlds), never over one the user changed.
function(talvo_shipped_worlds target)
  set_property(GLOBAL APPEND PROPERTY TALVO_SHIPPED_WORLD_MAKERS ${target})
  set_property(GLOBAL APPEND PROPERTY TALVO_SHIPPED_WORLD_FILES ${ARGN})
endfunction()

# Makes each packing target depend on every packed one; called once, after every folder is added.
function(talvo_pack_after_build)
  get_property(packed GLOBAL PROPERTY TALVO_PACKED_TARGETS)
  foreach(packer IN ITEMS ${ARGN})
    if(TARGET ${packer})
      add_dependencies(${packer} ${packed})
    endif()
  endforeach()
endfunction()

# talvo_library(<name> [SHARED|STATIC] SOURCES ... LINKS ...)
# Public headers live in <folder>/include/<name>/.
function(talvo_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  set(kind SHARED)
  if(ARG_STATIC)
    set(kind STATIC)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  if(kind STREQUAL "SHARED")
    install(TARGETS ${name} LIBRARY DESTINATION bin)
    talvo_packed(${name})
  endif()
endfunction()

# talvo_program(<name> SOURCES ... LINKS ...): a program of the install folder's bin.
function(talvo_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  talvo_packed(${name})
endfunction()

# The bound on listing a GoogleTest program's cases, in seconds. Listing loads the program and its
# libraries (and may start an X server): seconds on a loaded machine, where CMake's default bound
# (5 s) fails the run; this one is only for a program that hangs, as CTest's own for each test.
set(TALVO_DISCOVERY_TIMEOUT 600)

# What CTest takes for a long test's run time, in seconds, where no earlier run on this tree timed it
# (a clean clone): tests run longest first, so that the ones of a minute's work (the package, the
# sanitized engine) start at once rather than last, alone, at the end. Above the fuzz targets' cost.
set(TALVO_LONG_TEST_COST 120)

# How long a test of a minute's work may run, in seconds. On a machine busy with other work each
# process has a tenth of a core or less (eight times as many busy processes as cores), and such a
# test takes ten times as long as on a quiet machine: past CTest's bound for the others (600 s, from
# scripts/check.sh), which stays for a test that hangs.
set(TALVO_LONG_TEST_TIMEOUT 1800)

# talvo_long_tests(<test>...): tests of a minute's work or more; they start first and have the long
# tests' time.
function(talvo_long_tests)
  set_tests_properties(${ARGN} PROPERTIES COST ${TALVO_LONG_TEST_COST} TIMEOUT ${TALVO_LONG_TEST_TIMEOUT})
endfunction()

# How long each fuzz target fuzzes once it has replayed its corpus, in seconds (a target may ask for
# more). Bounded by time, not by runs: a count of runs that takes half a minute here takes many on a
# busy or slow machine. Raise it for a longer session: cmake -DTALVO_FUZZ_SECONDS=600 build.
set(TALVO_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target fuzzes after replaying its corpus")

# How many fuzz targets CTest runs at once. Each keeps a core busy for its whole time whatever it
# finds, so that started together they would take every slot from the tests that have work to do;
# each target takes one of these lanes (a resource lock), in turn.
set(TALVO_FUZZ_LANES 4)

# The fixture every test requires. Its cleanup test (data/CMakeLists.txt) runs after all of them
# and checks that the build tree's shipped folders (worlds, media, help) hold exactly what the build
# made: a test works on copies in a folder of its own.
set(TALVO_BUILD_TREE_FIXTURE talvo_build_tree)

# What every test's environment holds: Mesa keeps no shader cache, and sounds play on no device
# (the cache and the sound server's client would write into the running user's ~/.cache and
# ~/.config, outside the test's scratch folder).
set(TALVO_TEST_ENVIRONMENT MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy)

# talvo_keeps_build_tree(<test>...): tests of this folder made with add_test (they get
# TALVO_TEST_ENVIRONMENT too).
function(talvo_keeps_build_tree)
  set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED ${TALVO_BUILD_TREE_FIXTURE})
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT ${TALVO_TEST_ENVIRONMENT})
endfunction()

# talvo_discovered_keep_build_tree(<executable> [ENVIRONMENT ...]): the tests CTest discovers in a
# GoogleTest executable of this folder, once the discovery has listed them; their environment is
# TALVO_TEST_ENVIRONMENT and the one given (set here, not at the discovery, which would be replaced).
function(talvo_discovered_keep_build_tree exe)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(environment ${TALVO_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_build_tree.cmake)
  file(WRITE ${script} "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES FIXTURES_REQUIRED "
                       "${TALVO_BUILD_TREE_FIXTURE} ENVIRONMENT \"${environment}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# talvo_tests(<label> SOURCES ... LINKS ...)
# One GoogleTest program per deliverable, its cases labelled <label> in CTest.
function(talvo_tests label)
  if(NOT TALVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
  set(exe ${label}_tests)
  # testlockhome.cpp: the program's lock folder is a scratch folder of its own.
  add_executable(${exe} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/platform/sys/tests/support/testlockhome.cpp)
  target_link_libraries(${exe} PRIVATE ${ARG_LINKS} sys_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE
    TALVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TALVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${TALVO_DISCOVERY_TIMEOUT}
                       PROPERTIES LABELS ${label})
  # The environment is set after the discovery: through it, a list would come out as one variable
  # and the rest taken for properties' names.
  talvo_discovered_keep_build_tree(${exe} ENVIRONMENT ${ARG_ENVIRONMENT})
endfunction()

# talvo_fuzz_library(<name> SOURCES ... LINKS ... INCLUDES ...)
# A library's sources built once with the fuzzers' instrumentation, for several fuzz targets to link
# (clang only; nothing is made otherwise).
function(talvo_fuzz_library name)
  if(NOT TALVO_BUILD_TESTS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                         -fno-sanitize-recover=undefined)
endfunction()

# talvo_fuzzer(<name> LABEL <label> SOURCES ... LINKS ... CORPUS <folder>... [SECONDS s])
# A libFuzzer target under AddressSanitizer (clang only). List the reader's own sources in SOURCES so
# that they are instrumented too. CTest replays the seed corpus (every folder given; folders that do
# not exist are left out) whole, and then fuzzes for TALVO_FUZZ_SECONDS, or the SECONDS given when
# that is longer.
function(talvo_fuzzer name)
  if(NOT TALVO_BUILD_TESTS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL;SECONDS" "SOURCES;LINKS;CORPUS" ${ARGN})
  set(seconds ${TALVO_FUZZ_SECONDS})
  if(ARG_SECONDS AND ARG_SECONDS GREATER seconds)
    set(seconds ${ARG_SECONDS})
  endif()
  set(corpus)
  foreach(folder IN LISTS ARG_CORPUS)
    if(IS_DIRECTORY ${folder})
      list(APPEND corpus ${folder})
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  # The scratch folders of the tests: a target's files go into one under TMPDIR, removed at exit.
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} sys_testsupport)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:${name}> -max_total_time=${seconds} -seed=1 -max_len=65536 ${work} ${corpus})
  # Started among the first (its cost is its time), a target does not end the run alone.
  get_property(fuzzers GLOBAL PROPERTY TALVO_FUZZ_TARGET_COUNT)
  if(NOT fuzzers)
    set(fuzzers 0)
  endif()
  math(EXPR lane "${fuzzers} % ${TALVO_FUZZ_LANES}")
  math(EXPR fuzzers "${fuzzers} + 1")
  set_property(GLOBAL PROPERTY TALVO_FUZZ_TARGET_COUNT ${fuzzers})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL};fuzz" COST ${seconds}
                       RESOURCE_LOCK talvo_fuzz_lane_${lane}
                       FIXTURES_REQUIRED "${name}_dir;${TALVO_BUILD_TREE_FIXTURE}")
  add_test(NAME ${name}_dir COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set_tests_properties(${name}_dir PROPERTIES FIXTURES_SETUP ${name}_dir LABELS "${ARG_LABEL};fuzz")
endfunction()

# talvo_benchmark(<name> SOURCES ... LINKS ...)
# A Google Benchmark program in build/bench/. CTest runs it once, briefly (label "bench"), so that a
# benchmark that no longer builds or crashes shows up; the figures come from running it by hand.
function(talvo_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} sys_testsupport benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(TALVO_BUILD_TESTS)
    add_test(NAME ${name} COMMAND ${TALVO_SCRATCH_HOME} $<TARGET_FILE:${name}> --benchmark_min_time=0.01)
    set_tests_properties(${name} PROPERTIES LABELS bench)
    talvo_keeps_build_tree(${name})
  endif()
endfunction()

# talvo_stream_plugin(<name> SOURCES ... LINKS ...)
# A stream plug-in: <name>.dll in the plugins folder (the build tree's and the install's), an ELF
# shared object that exports only RSIGetOperationTable and finds our libraries in the bin beside.
function(talvo_stream_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/corekit/include)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  # Inline library templates would be exported too without a list of what may be.
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(WRITE ${exports} "{ global: RSIGetOperationTable; local: *; };\n")
  target_link_options(${name} PRIVATE -Wl,--version-script=${exports})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".dll" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins
    BUILD_RPATH "$ORIGIN/../bin" INSTALL_RPATH "$ORIGIN/../bin")
  install(TARGETS ${name} LIBRARY DESTINATION plugins)
  talvo_packed(${name})
endfunction()
