# Shared build settings and the helpers every layer uses.

add_library(lectoro_warnings INTERFACE)
target_compile_options(lectoro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wimplicit-fallthrough -Wformat=2 -Wmissing-declarations)

if(LECTORO_SANITIZE AND LECTORO_SANITIZE_THREAD)
  message(FATAL_ERROR "The address and thread sanitizers cannot be combined; choose one")
endif()
if(LECTORO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LECTORO_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The test builds (dev, tsan) link the project's libraries as shared libraries: each library is
# linked once, and a test program or the host holds only its own code, where a static link wrote
# the whole product with its debug information and sanitizer metadata into every program (about
# 250 MB each, a 5.6 GB build folder and most of a build's link time). The release build, whose
# host and benchmarks are what runs outside, stays static; so does the fuzz build.
option(LECTORO_SHARED_LIBS "Build the project's libraries as shared libraries" OFF)
# Clang leaves a sanitized shared library's runtime calls to the program that loads it. Under the
# address sanitizer every library and program links the sanitizer's shared runtime instead (found
# beside the compiler through the run path), so our libraries keep --no-undefined. The thread
# sanitizer's shared runtime cannot start a program, so there the libraries leave those calls open.
set(LECTORO_LIBS_ALLOW_UNDEFINED OFF)
if(LECTORO_SHARED_LIBS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(LECTORO_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
      OUTPUT_VARIABLE LECTORO_CLANG_RESOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    add_link_options(-shared-libsan LINKER:-rpath,${LECTORO_CLANG_RESOURCE_DIR}/lib/linux)
  elseif(LECTORO_SANITIZE_THREAD)
    set(LECTORO_LIBS_ALLOW_UNDEFINED ON)
  endif()
  # A shared library exported every inline member function and template member it emitted (19
  # of every 20 of its symbols, 180,000 in all), and each call to one, inside the library too,
  # was bound through a symbol look-up in every library a program maps: about 100,000 at each
  # start of a test program and more on first calls. Kept inside the library that emits them,
  # the look-ups go. Clang leaves the static variables of such functions visible (one per
  # program) unless told otherwise; GCC would hide them too, one per library, so only Clang.
  add_compile_options(-fvisibility-inlines-hidden)
endif()
# Every pointer a program or library holds in its data (vtables, type information, tables of
# names) is relocated each time it starts. Packed relative relocations keep their table small:
# a shared library's sanitizer metadata went from 44 MB to 0.8 MB (an empty test program
# started about 40% sooner), and the release host's 12,000 relocations from a 330 KB table the
# loader reads page by page to a few kilobytes applied in one pass.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" LECTORO_LINKER_PACKS_RELOCATIONS)
if(LECTORO_LINKER_PACKS_RELOCATIONS)
  add_link_options(LINKER:-z,pack-relative-relocs)
endif()

# A fresh process faults on each 64 KB of code it runs for the first time. The code a book's
# opening runs was spread over the whole program: about 90 faults before a cold open's first
# page, 1-1.5 ms here. A release program's code is compiled a function to a section and each
# program is linked with those functions first (lectoro_order_opening_functions, below;
# scripts/order-opening-functions.py writes the list). GNU ld and lld take a script that adds to
# their own (INSERT); gold does not, and there the programs keep the usual order.
set(LECTORO_OPENING_FUNCTIONS ${PROJECT_SOURCE_DIR}/cmake/opening-functions.ld)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  check_linker_flag(CXX "LINKER:-T,${LECTORO_OPENING_FUNCTIONS}" LECTORO_LINKER_ORDERS_FUNCTIONS)
  if(LECTORO_LINKER_ORDERS_FUNCTIONS)
    add_compile_options(-ffunction-sections)
    set(LECTORO_ORDER_OPENING_FUNCTIONS ON)
  else()
    message(STATUS "The linker does not take cmake/opening-functions.ld: programs keep the usual order")
  endif()
endif()

# Where the library's bundle (resources/) and the sample books live, for tests and the host.
set(LECTORO_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/resources)
# The samples as built: samples/ copied, with the page images drawn (samples/CMakeLists.txt).
set(LECTORO_SAMPLES_DIR ${PROJECT_BINARY_DIR}/samples)
# The library's bundle as built: resources/ plus files copied in at build time (fonts).
set(LECTORO_BUNDLE_DIR ${PROJECT_BINARY_DIR}/LectoroSDKWithReader.bundle)

option(LECTORO_UNITY_BUILD "Compile each library and test program in batches of sources (CMake unity build)" OFF)
# Each file of a batch emits again the inline functions and template instances of the headers it
# shares with the others; batches of 32 cost about 15% less compile time than batches of 16
# (a product batch 18%, the journeys' 20%), and batches of 64 about 12% less again (the journeys'
# one batch against two of 32, 51.6 against 58.8 CPU s), at up to about 2.6 GB a clang job.
set(LECTORO_UNITY_BATCH_SIZE 64 CACHE STRING "Sources per unity batch")
if(LECTORO_UNITY_BUILD)
  # Only targets made after this point, which is every target of ours.
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${LECTORO_UNITY_BATCH_SIZE})
endif()

# lectoro_add_part(<target> <dir> [FILES <globs under dir>...] [FOLDERS <folders under dir>...]
#                  [PARTS ...] [DEPS ...] [PRIVATE_DEPS ...])
# A part of a layer with a library of its own: the .cpp files below <dir> that match the globs
# (so a file split in two stays in when its new half matches) and every .cpp below the FOLDERS.
# The layer names its parts with PARTS; it leaves their files out and links them. A part may
# itself name smaller parts the same way. Parts exist so that a program needing only them (a
# fuzzer, the companion framework) does not compile the whole layer; a part must not call into
# the rest of it.
function(lectoro_add_part target dir)
  cmake_parse_arguments(A "" "" "FILES;FOLDERS;PARTS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(pattern ${A_FILES})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/${pattern})
    list(APPEND srcs ${found})
  endforeach()
  foreach(folder ${A_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/${folder}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(REMOVE_DUPLICATES srcs)
  foreach(part ${A_PARTS})
    get_target_property(part_srcs ${part} SOURCES)
    list(REMOVE_ITEM srcs ${part_srcs})
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "lectoro_add_part(${target}): no file of ${dir} matches ${A_FILES} ${A_FOLDERS}")
  endif()
  _lectoro_library(${target} "${srcs}" "${A_PARTS};${A_DEPS}" "${A_PRIVATE_DEPS}")
endfunction()

# lectoro_add_layer(<target> <dir> [STATIC] [PARTS ...] [EXCLUDE <folders under dir>...] [DEPS ...] [PRIVATE_DEPS ...])
# A layer is every .cpp below <dir> except those of its parts and of the EXCLUDE folders.
# Headers are included from the project root: #include "platform/base/Value.h"
# STATIC keeps the layer a static library in a shared build. Test support needs it: GoogleTest
# comes only as a static library, and a shared library linking it would hold a second copy of
# its globals beside the test program's, each destroyed at exit (a double free).
function(lectoro_add_layer target dir)
  cmake_parse_arguments(A "STATIC" "" "PARTS;EXCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(folder ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/${folder}/")
  endforeach()
  foreach(part ${A_PARTS})
    get_target_property(part_srcs ${part} SOURCES)
    list(REMOVE_ITEM srcs ${part_srcs})
  endforeach()
  if(srcs)
    _lectoro_library(${target} "${srcs}" "${A_PARTS};${A_DEPS}" "${A_PRIVATE_DEPS}" ${A_STATIC})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_PARTS} ${A_DEPS})
  endif()
endfunction()

function(_lectoro_library target srcs deps private_deps)
  set(static_only ${ARGN})
  if(LECTORO_SHARED_LIBS AND NOT static_only)
    add_library(${target} SHARED ${srcs})
    # Each library links on its own, so a part that calls into the rest of its layer, or a layer
    # into one it does not name, fails at its own link as in the static fuzz build.
    if(NOT LECTORO_LIBS_ALLOW_UNDEFINED)
      target_link_options(${target} PRIVATE LINKER:--no-undefined)
    endif()
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${deps} PRIVATE ${private_deps} lectoro_warnings)
  target_compile_definitions(${target} PRIVATE
    LECTORO_RESOURCES_DIR="${LECTORO_RESOURCES_DIR}"
    LECTORO_BUNDLE_DIR="${LECTORO_BUNDLE_DIR}")
endfunction()

set(LECTORO_TESTS_PER_SHARD 40 CACHE STRING "Tests a CTest entry runs in one process of a test program")
set(LECTORO_TEST_SHARD_TIMEOUT 600 CACHE STRING "Seconds a CTest entry of a test program may take")
# The thread sanitizer (clang 14's, GCC 12's) cannot start where the kernel randomises more than 28 bits of the address
# space; a program run without address randomisation starts everywhere.
set(LECTORO_TEST_LAUNCHER "")
if(LECTORO_SANITIZE_THREAD)
  find_program(LECTORO_SETARCH setarch)
  if(LECTORO_SETARCH)
    set(LECTORO_TEST_LAUNCHER ${LECTORO_SETARCH} -R)
  endif()
endif()

# What every test program parses first; each precompiled header set of the tests begins with it.
set(LECTORO_TEST_FRAMEWORK_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

function(_lectoro_test_settings target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    LECTORO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LECTORO_RESOURCES_DIR="${LECTORO_RESOURCES_DIR}"
    LECTORO_BUNDLE_DIR="${LECTORO_BUNDLE_DIR}"
    LECTORO_SAMPLES_DIR="${LECTORO_SAMPLES_DIR}"
    LECTORO_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests")
  add_dependencies(${target} lectoro_samples)
endfunction()

# lectoro_add_test_headers(<name> [LIBS ...] HEADERS ...)
# GoogleTest, GoogleMock and the HEADERS that test programs share, precompiled once (with their templates instantiated) and
# reused by every program that names <name> in lectoro_add_tests(HEADERS). Parsing GoogleTest,
# GoogleMock and the assembled reader's headers was a third of a test batch's compile, paid
# again by each batch of each program. The headers are only parsed: a program that reuses them
# links only what it names, so the set may hold more than each program needs. LIBS gives the
# set the include paths and definitions its headers need; every program reusing it must be
# compiled with the same definitions (clang refuses a precompiled header that differs).
function(lectoro_add_test_headers name)
  cmake_parse_arguments(A "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own compile (cmake/Lectoro.cmake).\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock lectoro_warnings)
  _lectoro_test_settings(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${LECTORO_TEST_FRAMEWORK_HEADERS} ${A_HEADERS})
endfunction()

# lectoro_add_tests(<name> <dir under tests/> [LIBS ...] [HEADERS <test headers>] [COST <seconds>])
# One test executable per layer or subsystem: every .cpp below tests/<dir>. CTest runs it in
# shards of about LECTORO_TESTS_PER_SHARD tests (see _lectoro_add_test_shards). HEADERS names
# a set made by lectoro_add_test_headers that the program reuses. COST is about how long one
# of its shards takes, for a build's first `ctest -j` (see _lectoro_add_test_shards).
function(lectoro_add_tests name dir)
  cmake_parse_arguments(A "" "HEADERS;COST" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs} ${PROJECT_SOURCE_DIR}/tests/TestSandbox.cpp)
  target_link_libraries(${name}_tests PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main lectoro_warnings)
  _lectoro_test_settings(${name}_tests)
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  _lectoro_add_test_shards(${name}_tests ${A_COST})
  if(A_HEADERS)
    target_precompile_headers(${name}_tests REUSE_FROM ${A_HEADERS})
  else()
    # Decided once the folder has set the program's properties (UNITY_BUILD OFF comes after this).
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_CURRENT_SOURCE_DIR}]] CALL _lectoro_precompile_test_headers ${name}_tests)")
  endif()
endfunction()

# A test program of its own headers compiled file by file parses GoogleTest and GoogleMock once
# per file, about 40% of each file's compile; it parses them once instead.
function(_lectoro_precompile_test_headers target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    target_precompile_headers(${target} PRIVATE ${LECTORO_TEST_FRAMEWORK_HEADERS})
  endif()
endfunction()

# A process per test cost far more than the tests: a sanitized program takes about a second to
# start, and a median test a tenth of that. CTest runs each test program instead in a few
# processes, GoogleTest's shards (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX: every shard runs the
# tests whose index modulo the shard count is its own), about LECTORO_TESTS_PER_SHARD tests
# each, so that `ctest -j` still spreads a large program over the processors. A shard's output
# is GoogleTest's, naming each test that failed; a failing test fails its shard. The shards are
# written when the program is linked, from its --gtest_list_tests, so a new test or program
# needs nothing here; a program not built yet is one failing <program>_NOT_BUILT test.
#
# `ctest -j` starts the tests it knows to take longest first, from the times it noted in earlier
# runs; a fresh build (every CI run) has none, and CTest starts its tests in the order they were
# declared. The journeys' shards, declared last, then ran at the end with the processors half
# idle while the last of them finished, and the host's pictures test (a minute and a half of
# mostly waiting) started late. COST, the shard's CTest cost, puts a long program's shards first.
function(_lectoro_add_test_shards target cost)
  set(shards_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:${target}>
      -DNAME=${target}
      -DOUTPUT=${shards_file}
      -DTESTS_PER_SHARD=${LECTORO_TESTS_PER_SHARD}
      -DTIMEOUT=${LECTORO_TEST_SHARD_TIMEOUT}
      -DCOST=${cost}
      -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
      "-DLAUNCHER=${LECTORO_TEST_LAUNCHER}"
      -P ${PROJECT_SOURCE_DIR}/cmake/LectoroTestShards.cmake
    BYPRODUCTS ${shards_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS [==[${shards_file}]==])\n"
    "  include([==[${shards_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# lectoro_add_sanitizer_defaults(): called once every target exists. Each program of a
# sanitized build carries the settings its sanitizer needs for our tests, so that a test
# program run by hand, the host a test starts and CTest run anywhere (with or without the
# presets) behave alike: the leak checker's suppressions (tests/lsan.supp) and, under the
# thread sanitizer, stopping at the first report and its suppressions (tests/tsan.supp).
#
# The address sanitizer (the dev build's and the fuzzers') leaves __tls_get_addr alone. Clang
# 14's runtime (up to LLVM 16) notes where each thread's dynamic TLS block lies (the
# thread-locals of a library opened with dlopen, GnuTLS under FFmpeg for one) by guessing the C
# library's layout: a block starting 16 bytes into a page is taken for an older glibc's, whose
# start and length sat in the two words before it. In the glibc we run (2.36) a block is a
# plain malloc'd one and those two words are the sanitizer's own chunk header; one small block
# in 128 starts there (often a thread's first). The leak checker then scans a made-up range at
# exit and its tracer dies on it ("Tracer caught signal 11 ... LeakSanitizer has encountered a
# fatal error"), failing a program whose tests all passed. Not intercepting loses no root: a
# block is a heap block held by its thread's DTV, which the checker reaches from the thread's
# TLS.
function(lectoro_add_sanitizer_defaults)
  set(defaults "")
  if(LECTORO_SANITIZE)
    set(supp_file ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${supp_file})
    file(STRINGS ${supp_file} lines REGEX "^[^#]")
    list(JOIN lines "\\n" suppressions)
    string(APPEND defaults
      "const char* __lsan_default_suppressions();\n"
      "const char* __lsan_default_suppressions() { return \"${suppressions}\\n\"; }\n")
  endif()
  if(LECTORO_SANITIZE OR LECTORO_BUILD_FUZZERS)
    string(APPEND defaults
      "const char* __asan_default_options();\n"
      "const char* __asan_default_options() { return \"intercept_tls_get_addr=0\"; }\n")
  endif()
  if(LECTORO_SANITIZE_THREAD)
    set(tsan_supp_file ${PROJECT_SOURCE_DIR}/tests/tsan.supp)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tsan_supp_file})
    file(STRINGS ${tsan_supp_file} tsan_lines REGEX "^[^#]")
    list(JOIN tsan_lines "\\n" tsan_suppressions)
    string(APPEND defaults
      "const char* __tsan_default_options();\n"
      "const char* __tsan_default_options() { return \"halt_on_error=1:second_deadlock_stack=1\"; }\n"
      "const char* __tsan_default_suppressions();\n"
      "const char* __tsan_default_suppressions() { return \"${tsan_suppressions}\\n\"; }\n")
  endif()
  if(NOT defaults)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
    "// Written by cmake/Lectoro.cmake: what each program tells its sanitizer.\nextern \"C\" {\n${defaults}}\n"
    @ONLY)
  add_library(lectoro_sanitizer_defaults OBJECT ${source})
  set_target_properties(lectoro_sanitizer_defaults PROPERTIES UNITY_BUILD OFF)
  _lectoro_link_programs(${PROJECT_SOURCE_DIR} lectoro_sanitizer_defaults)
endfunction()

# The programs made in `dir` and below it.
function(_lectoro_programs dir out)
  set(programs "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _lectoro_programs(${subdir} below)
    list(APPEND programs ${below})
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

function(_lectoro_link_programs dir library)
  _lectoro_programs(${dir} programs)
  foreach(program ${programs})
    target_link_libraries(${program} PRIVATE ${library})
  endforeach()
endfunction()

# Links every program with the opening's functions first (see LECTORO_OPENING_FUNCTIONS, above).
# Only programs: a library's functions are placed by the program that links it.
function(lectoro_order_opening_functions)
  if(NOT LECTORO_ORDER_OPENING_FUNCTIONS)
    return()
  endif()
  _lectoro_programs(${PROJECT_SOURCE_DIR} programs)
  foreach(program ${programs})
    target_link_options(${program} PRIVATE "LINKER:-T,${LECTORO_OPENING_FUNCTIONS}")
    set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${LECTORO_OPENING_FUNCTIONS})
  endforeach()
endfunction()

# Points an imported library found as a shared object at its archive (lib<name>.a) instead,
# with what the archive itself needs linked after it.
function(lectoro_link_archive target name)
  find_library(LECTORO_ARCHIVE_${name} NAMES lib${name}.a REQUIRED)
  set(archive ${LECTORO_ARCHIVE_${name}})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${archive};${ARGN}")
    return()
  endif()
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${archive} INTERFACE_LINK_LIBRARIES "${ARGN}")
  get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
  if(configurations)
    foreach(configuration IN LISTS configurations)
      set_target_properties(${target} PROPERTIES IMPORTED_LOCATION_${configuration} ${archive})
    endforeach()
  endif()
endfunction()
