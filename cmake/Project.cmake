# Shared build settings and the helpers every folder uses.

add_library(pinball_options INTERFACE)
target_include_directories(pinball_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(pinball_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The containers construct into raw storage on purpose; gcc cannot see that.
  target_compile_options(pinball_options INTERFACE -Wno-class-memaccess)
endif()
if(PINBALL_WERROR)
  target_compile_options(pinball_options INTERFACE -Werror)
endif()

if(PINBALL_FUZZ)
  # Coverage and sanitizers for every library, so the fuzzer sees into them.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PINBALL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links the test programs several times faster than the default linker.
find_program(PINBALL_LLD ld.lld)
if(PINBALL_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# llvm-ar writes a library with its symbol index in one pass, about four
# times faster than binutils' ar and ranlib, which spent a minute of a warm
# two-core build on the 91 libraries. Its archives are ordinary ones.
find_program(PINBALL_LLVM_AR NAMES llvm-ar llvm-ar-14)
if(PINBALL_LLVM_AR)
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "${PINBALL_LLVM_AR} qcs <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "${PINBALL_LLVM_AR} qs <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "")
  endforeach()
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# pinball_library(<target> [DEPS ...]): a static library of every .cpp in the
# calling folder (header-only when there is none).
function(pinball_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC pinball_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE pinball_options ${ARG_DEPS})
  endif()
endfunction()

# Test programs compile in unity batches of PINBALL_TEST_UNITY_BATCH sources
# (cmake/unity_tests.py says how each file is wrapped); 1 compiles each
# source alone. Most of a test source's compile is the standard library and
# GoogleTest it parses, and a batch parses them once.
set(PINBALL_TEST_UNITY_BATCH 8 CACHE STRING "test sources compiled together (1: none)")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The interpreter itself, not a version manager's shim in front of it: the
# batches ask it a hundred times a configure, and a shim's start-up (0.6 s
# here) was most of a minute.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE PINBALL_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT PINBALL_PYTHON)
  set(PINBALL_PYTHON ${Python3_EXECUTABLE})
endif()

# pinball_unity_batches(<target> <source>...): replaces the target's sources
# by the batches the plan makes of them; the batch files are written at build
# time, again whenever a member changes, so a member's new #include is
# hoisted with the rest.
function(pinball_unity_batches target)
  if(PINBALL_TEST_UNITY_BATCH LESS 2)
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/cmake/unity_tests.py)
  execute_process(
    COMMAND ${PINBALL_PYTHON} ${script} plan ${PINBALL_TEST_UNITY_BATCH}
            ${CMAKE_CURRENT_BINARY_DIR}/unity ${target} ${ARGN}
    OUTPUT_VARIABLE plan RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake/unity_tests.py could not plan ${target}")
  endif()
  string(REPLACE "\n" ";" lines "${plan}")
  set(compiled)
  set(batches)
  foreach(line IN LISTS lines)
    if(line MATCHES "^alone (.*)$")
      list(APPEND compiled ${CMAKE_MATCH_1})
    elseif(line MATCHES "^batch ([^|]*)[|](.*)$")
      set(batch ${CMAKE_MATCH_1})
      string(REPLACE "|" ";" members "${CMAKE_MATCH_2}")
      add_custom_command(OUTPUT ${batch}
        COMMAND ${PINBALL_PYTHON} ${script} write ${batch} ${members}
        DEPENDS ${script} ${members}
        COMMENT "Batching test sources into ${batch}" VERBATIM)
      list(APPEND compiled ${batch})
      list(APPEND batches ${batch})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${compiled})
  if(batches)
    # Written by a target of their own: a command of the program's would wait
    # for every library the program links before the first batch compiles.
    add_custom_target(${target}_batches DEPENDS ${batches})
    add_dependencies(${target} ${target}_batches)
  endif()
endfunction()

# pinball_test_suite(<name> [PER_CASE] LIBS ...): one GoogleTest executable of
# every .cpp in the calling folder, registered with CTest in entries of about
# 25 tests each (GoogleTest's own sharding), or test by test with PER_CASE,
# for suites whose tests each run for long (the real program's runs).
# Starting a test program costs more than most of its tests (a GL context, a
# sanitizer's start-up): on two cores, 5,500 processes were minutes of the
# budget. Each entry still ends well inside ctest's limit on two busy cores,
# and the entries spread over the cores.
function(pinball_test_suite name)
  cmake_parse_arguments(ARG "PER_CASE" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  pinball_unity_batches(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pinball_test_support pinball_test_platform GTest::gtest_main GTest::gmock Threads::Threads)
  # The code under test is optimised in its libraries; the test bodies need
  # no -O3. gcc's -Og compiles a batch in about a fifth less time than -O1
  # (-O0, writing every value out, takes longer) and keeps the flow analysis
  # its warnings need.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-Og>)
  if(PINBALL_SANITIZE OR PINBALL_FUZZ)
    # Under the sanitizers the libraries are what is watched: the test bodies
    # compile in a third of the time unoptimised and without the fuzzers'
    # coverage, and run about as fast.
    target_compile_options(${name} PRIVATE -O0)
    if(PINBALL_FUZZ)
      target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
    # The real program's whole-game replays are shortened here: a sanitizer
    # looks for memory faults, which the first part of a run finds as well.
    target_compile_definitions(${name} PRIVATE PINBALL_UNDER_SANITIZERS=1)
  endif()
  # The software renderer compiles each shader with LLVM, about half the CPU
  # time of a short run of the program. Its cache of them goes to the home,
  # which each of the program's runs in the tests has fresh: every test
  # process and every run it starts share one cache in the build tree
  # instead. The cache holds the compiled code, so the pictures are the same.
  set(environment "MESA_GLES_VERSION_OVERRIDE=2.0;MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/mesa-shader-cache")
  if(PINBALL_SANITIZE OR PINBALL_FUZZ)
    # The software renderer's worker threads, still parked at exit, crash
    # LeakSanitizer's thread tracer: under the sanitizers it draws on the
    # calling thread.
    set(environment "${environment};LP_NUM_THREADS=0")
  endif()
  if(ARG_PER_CASE)
    # These cases run for seconds to minutes where a shard of the others
    # runs for a few: ctest starts the costliest first, and a fresh clone has
    # no timings of its own, so the cost says it. Otherwise the last of them
    # would start late and run on alone while the other cores idle.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "${environment}" COST 100)
    return()
  endif()
  set(count 0)
  foreach(source ${sources})
    file(STRINGS ${source} cases REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH cases n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "(${count} + 24) / 25")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name})
    set_tests_properties(${name}/${shard} PROPERTIES ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# pinball_test_paths(<test> NAME PATH [NAME PATH]...): defines each NAME as
# the text of PATH (absolute, generator expressions allowed) relative to the
# build tree's root, where the test program starts. The definitions are the
# same in every clone, so the test's files compile the same and a compiler
# cache shared between clones finds them.
function(pinball_test_paths target)
  set(definitions)
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest name path)
    list(APPEND definitions "${name}=\"$<PATH:RELATIVE_PATH,${path},${PROJECT_BINARY_DIR}>\"")
  endwhile()
  target_compile_definitions(${target} PRIVATE ${definitions})
  target_link_libraries(${target} PRIVATE pinball_build_root)
endfunction()

# pinball_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target fuzz_<name>.
function(pinball_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS} pinball_fuzz_support)
endfunction()

# pinball_bench(<name> SOURCES ... LIBS ...): a Google Benchmark executable bench_<name>.
function(pinball_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} pinball_test_platform benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()
