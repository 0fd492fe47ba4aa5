# One place for the flags and the test wiring, so that each folder's
# CMakeLists.txt is just its list of sources and its direct dependencies.

# Call stacks are walked and symbolised at run time: keep frame pointers and
# real call frames even in optimised builds.
set(VURO_COMMON_FLAGS -fno-omit-frame-pointer -fno-optimize-sibling-calls -Wall -Wextra -Wno-unused-parameter)
set(VURO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)

function(vuro_apply_flags target)
  target_compile_options(${target} PRIVATE ${VURO_COMMON_FLAGS})
  if(VURO_SANITIZE)
    target_compile_options(${target} PRIVATE ${VURO_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${VURO_SANITIZE_FLAGS})
  endif()
endfunction()

# Batches the files of a library or test program (VURO_UNITY). A file whose
# helpers clash with a neighbour's is listed in cmake/VuroUnitySeparate.cmake.
function(vuro_unity target)
  if(VURO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VURO_UNITY_BATCH})
    # A type in an anonymous namespace under a class with linkage is what a
    # file should have; batched, the file is no longer the main file and GCC
    # would warn about it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# vuro_add_library(name SOURCES a.cpp b.cpp DEPS dep1 dep2)
function(vuro_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vuro_apply_flags(${name})
  vuro_unity(${name})
  if(VURO_SANITIZE)
    target_link_options(${name} INTERFACE ${VURO_SANITIZE_FLAGS})
  endif()
endfunction()

# vuro_add_executable(name SOURCES main.cpp DEPS lib1)
function(vuro_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vuro_apply_flags(${name})
endfunction()

# vuro_add_test(name SOURCES a_test.cpp DEPS lib1 [GUI] [SERIAL] [SMOKE])
# GUI tests need a display. SERIAL tests watch state every test shares (the
# X server's root window) and run alone, or on an X server of their own.
# SMOKE marks the program's smoke test, built even when VURO_ALL_TESTS is off.
function(vuro_add_test name)
  cmake_parse_arguments(ARG "GUI;SERIAL;SMOKE" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_SMOKE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL FALSE)
  endif()
  vuro_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vuro_test_support GTest::gtest GTest::gmock)
  if(VURO_SANITIZE)
    target_link_libraries(${name} PRIVATE vuro_sanitizer_build)
  endif()
  vuro_apply_flags(${name})
  if(ARG_GUI)
    set(labels gui)
  else()
    set(labels unit)
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${labels}" TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()

# vuro_add_test_support(name SOURCES a.cpp DEPS lib1): fixtures that several
# test programs share, compiled once. Its headers are reached from tests/ and
# from the folder that holds them.
function(vuro_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} vuro_test_support GTest::gtest)
  vuro_apply_flags(${name})
endfunction()

# vuro_add_benchmark(name SOURCES a_bench.cpp DEPS lib1)
function(vuro_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  vuro_apply_flags(${name})
endfunction()
