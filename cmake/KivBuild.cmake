# Build helpers: one function to add a library, one to add a test program,
# and the check that every public header compiles on its own.

set(KIV_WARNINGS -Wall -Wextra)
set(KIV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(kiv_apply_common target)
  target_compile_options(${target} PRIVATE ${KIV_WARNINGS})
  # A fuzzing build instruments every library for coverage.
  if(KIV_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(KIV_SANITIZE)
    target_compile_options(${target} PRIVATE ${KIV_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${KIV_SANITIZER_FLAGS})
  endif()
endfunction()

# kiv_add_library(<name> [SHARED|STATIC] SOURCES <files...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Every library takes src/ as its include root.
function(kiv_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(kind SHARED)
  if(ARG_STATIC)
    set(kind STATIC)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  # Installed, the headers sit under <prefix>/include/kiv: both
  # #include "platform/gfx/Canvas.h" and #include <kiv/platform/gfx/Canvas.h> work.
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kiv>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kiv_apply_common(${name})
  # The libraries of src/ are the product: versioned and installed.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/src/" under_src)
  if(under_src EQUAL 0)
    kiv_install_library(${name})
  endif()
  # No undefined symbols left for the loader to find later (except in a
  # fuzzing build: clang leaves the sanitizer runtime to the executable).
  if(kind STREQUAL "SHARED" AND NOT KIV_BUILD_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# kiv_add_test(<name> SOURCES <files...> [DEPS <targets...>] [LABELS <labels...>]
#              [RESOURCE_LOCK <name>])
# One GoogleTest program per test folder; each test case runs in its own
# temporary working directory (see tests/support/TestMain.cpp). Test cases
# of programs that name the same RESOURCE_LOCK never run at the same time.
function(kiv_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kiv_testsupport GTest::gtest)
  kiv_apply_common(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "KIV_BACKEND=headless;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# Every public header under src/ must compile alone: one translation unit per header.
function(kiv_add_header_check)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*.h)
  list(FILTER headers EXCLUDE REGEX "Private\\.h$")
  set(units)
  foreach(h ${headers})
    string(MAKE_C_IDENTIFIER "${h}" id)
    set(unit ${CMAKE_BINARY_DIR}/header_check/${id}.cpp)
    if(NOT EXISTS ${unit})
      file(WRITE ${unit} "#include \"${h}\"\n#include \"${h}\"\n")
    endif()
    list(APPEND units ${unit})
  endforeach()
  add_library(header_check OBJECT EXCLUDE_FROM_ALL ${units})
  target_include_directories(header_check PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(header_check PRIVATE ${KIV_WARNINGS})
  get_property(extra GLOBAL PROPERTY KIV_HEADER_CHECK_INCLUDES)
  if(extra)
    target_include_directories(header_check PRIVATE ${extra})
  endif()
endfunction()

# kiv_add_fuzz_target(<name> SOURCES <files...> DEPS <targets...>)
# The sources define LLVMFuzzerTestOneInput. Always builds <name>_corpus, which
# runs every file of fuzz/corpus/<name>/ through the target and is registered
# as a test, so inputs a fuzzer once found keep being checked. With
# KIV_BUILD_FUZZ (a clang build, see `make fuzz`) it also builds the libFuzzer
# program <name>.
function(kiv_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_corpus ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/support/CorpusMain.cpp)
  target_link_libraries(${name}_corpus PRIVATE ${ARG_DEPS})
  target_include_directories(${name}_corpus PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
  kiv_apply_common(${name}_corpus)
  file(MAKE_DIRECTORY ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(KIV_BUILD_TESTS)
    add_test(NAME fuzz.${name}.corpus COMMAND ${name}_corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name}.corpus PROPERTIES TIMEOUT 300 LABELS fuzz)
  endif()
  if(KIV_BUILD_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endif()
endfunction()

# kiv_add_resources(<target> <listfile> [REGISTER <module name> [PROGRAM]] [SYMBOL <identifier>])
# Compiles the resource list <listfile> (see tools/rescomp/rescomp.cpp for its
# format) into a generated source in the build tree and adds it to <target>.
# The table is the hidden symbol kivResources_<target> (or SYMBOL); a package
# names it in its package information. REGISTER makes the table a module of
# its own, registered while the library (or, with PROGRAM, the program) is
# loaded. Call it in the folder that defines <target>. Editing the list or any
# file it names recompiles the table.
function(kiv_add_resources target listfile)
  cmake_parse_arguments(ARG "PROGRAM" "REGISTER;SYMBOL" "" ${ARGN})
  get_filename_component(list "${listfile}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_SYMBOL)
    set(symbol ${ARG_SYMBOL})
  else()
    string(MAKE_C_IDENTIFIER "kivResources_${target}" symbol)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(args --list ${list} --output ${out} --symbol ${symbol} --depfile ${out}.d)
  if(ARG_REGISTER)
    list(APPEND args --register ${ARG_REGISTER})
    if(ARG_PROGRAM)
      list(APPEND args --kind program)
    endif()
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND kiv_rescomp ${args}
    DEPENDS kiv_rescomp ${list}
    DEPFILE ${out}.d
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# kiv_add_package(<name> SOURCES <files...> [DEPS <targets...>] [RESOURCES <listfile>])
# A package: a shared library with a package frame (platform/core/Modules.h)
# and, with RESOURCES, its compiled resource table kivResources_<name>. Its
# code is built without unique-object symbols so that the loader can really
# unload it (which runs its shut-down steps) when the last user lets go, and
# it records every library of DEPS as needed.
function(kiv_add_package name)
  cmake_parse_arguments(ARG "" "RESOURCES" "SOURCES;DEPS" ${ARGN})
  kiv_add_library(${name} SHARED SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  # A required package is needed at load time even when no symbol of it is
  # used yet: the loader must start it first.
  target_link_options(${name} PRIVATE -Wl,--no-as-needed)
  if(ARG_RESOURCES)
    kiv_add_resources(${name} ${ARG_RESOURCES})
  endif()
endfunction()
