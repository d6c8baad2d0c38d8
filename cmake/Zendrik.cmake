# Build rules shared by every component.

set(ZENDRIK_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# GCC 12 at -O3 reports overlapping copies inside std::string concatenation that cannot happen
# (fixed in GCC 13); the warning would fail every Release build with warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZENDRIK_WARNINGS -Wno-restrict)
endif()
if(ZENDRIK_WERROR)
  list(APPEND ZENDRIK_WARNINGS -Werror)
endif()
# Shared objects name every library they need (not in the fuzz tree, below).
set(ZENDRIK_NO_UNDEFINED -Wl,--no-undefined)

if(ZENDRIK_SANITIZER STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZENDRIK_SANITIZER STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(ZENDRIK_SANITIZER STREQUAL "fuzz")
  # libFuzzer harnesses (tests/fuzz): clang only. Everything carries coverage and ASan + UBSan.
  # The runtime is linked into each program, which exports it to the shared libraries, so
  # these link without --no-undefined here.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZENDRIK_SANITIZER=fuzz needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(ZENDRIK_NO_UNDEFINED "")
  # Warnings are the other trees' business; they must not stop a fuzzing run.
  list(REMOVE_ITEM ZENDRIK_WARNINGS -Werror)
elseif(NOT ZENDRIK_SANITIZER STREQUAL "")
  message(FATAL_ERROR "ZENDRIK_SANITIZER must be empty, asan, tsan or fuzz")
endif()

# Environment for Python-hosted tests of this tree: the interpreter is not instrumented, so in
# the sanitizer tree the runtime must come first, and its leak report would list only the
# interpreter's own allocations.
set(ZENDRIK_PYTHON_SANITIZER_ENV "")
if(ZENDRIK_SANITIZER STREQUAL "asan")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE zendrik_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ZENDRIK_PYTHON_SANITIZER_ENV "LD_PRELOAD=${zendrik_asan_runtime}" "ASAN_OPTIONS=detect_leaks=0")
endif()

# Libraries and programs land side by side so that $ORIGIN finds every platform library.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# The ThreadSanitizer tree builds only the tests labelled "tsan" (threaded code paths).
if(NOT TARGET tsan_tests)
  add_custom_target(tsan_tests)
endif()

function(zendrik_warnings target)
  target_compile_options(${target} PRIVATE ${ZENDRIK_WARNINGS})
endfunction()

# A process-wide platform library (one copy per process): shared, own $ORIGIN RUNPATH,
# no undefined symbols. Hidden visibility: only what its public headers mark with the
# library's export macro is exported (platform/<library>/exports.txt lists it, and the test
# <name>_exports holds the built library to that list).
function(zendrik_platform_library name)
  add_library(${name} SHARED ${ARGN})
  zendrik_warnings(${name})
  set(map ${PROJECT_SOURCE_DIR}/cmake/platform_library.map)
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  # Never unloaded: a host that dlcloses the last module using the library must not take the
  # process's window manager, handle table or registered messages with it (it would leak them
  # and start afresh on the next load). Hidden symbols no longer pin it by accident, as the
  # standard library's unique symbols did, so the flag says it.
  target_link_options(${name} PRIVATE ${ZENDRIK_NO_UNDEFINED} -Wl,--version-script=${map} -Wl,-z,nodelete)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zendrik)
  # The exported symbols against the list beside the library's sources.
  set(exports ${CMAKE_CURRENT_SOURCE_DIR}/exports.txt)
  set(check ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
  if(NOT TARGET update_exports)
    add_custom_target(update_exports COMMENT "Recording the exported symbols of the platform libraries")
  endif()
  add_custom_target(update_exports_${name}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> -DLIST=${exports} -DUPDATE=ON -P ${check}
    DEPENDS ${name} VERBATIM)
  add_dependencies(update_exports update_exports_${name})
  if(BUILD_TESTING)
    add_test(NAME ${name}_exports
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> -DLIST=${exports} -P ${check})
    set_tests_properties(${name}_exports PROPERTIES LABELS exports TIMEOUT 60)
  endif()
endfunction()

# A GoogleTest program registered with CTest as one test. LABELS go to ctest -L.
#   zendrik_test(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
function(zendrik_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  zendrik_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zendrik_test_support GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES BUILD_RPATH "${PROJECT_BINARY_DIR}/lib")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(tsan_tests ${T_NAME})
  endif()
endfunction()

# A Google Benchmark program; CI runs it briefly as a smoke test (label "bench").
function(zendrik_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ZENDRIK_BENCHMARKS OR NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  zendrik_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} zendrik_test_support zendrik_benchmark_support
    benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES BUILD_RPATH "${PROJECT_BINARY_DIR}/lib")
  add_test(NAME ${B_NAME} COMMAND ${B_NAME} --benchmark_min_time=0.01)
  set_tests_properties(${B_NAME} PROPERTIES TIMEOUT 300 LABELS "bench")
endfunction()

# A manual page written in scdoc (NAME.SECTION.scd beside the program's sources): generated at
# build time into <build>/man/manSECTION, installed compressed as Debian wants it, under
# INSTALL_NAME (NAME.SECTION) when the installed command has another name. Nothing without
# ZENDRIK_MANPAGES, so scdoc is needed only for them.
#   zendrik_manual(source [INSTALL_NAME page])
if(ZENDRIK_MANPAGES)
  find_program(ZENDRIK_SCDOC scdoc REQUIRED)
  find_program(ZENDRIK_GZIP gzip REQUIRED)
else()
  message(STATUS "Manual pages left out (ZENDRIK_MANPAGES=OFF)")
endif()
function(zendrik_manual source)
  if(NOT ZENDRIK_MANPAGES)
    return()
  endif()
  cmake_parse_arguments(M "" "INSTALL_NAME" "" ${ARGN})
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(page ${source} NAME_WLE)
  string(REGEX MATCH "[0-9]$" section ${page})
  set(folder ${PROJECT_BINARY_DIR}/man/man${section})
  add_custom_command(OUTPUT ${folder}/${page} ${folder}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "'${ZENDRIK_SCDOC}' < '${source}' > '${folder}/${page}'"
    COMMAND sh -c "'${ZENDRIK_GZIP}' -9n < '${folder}/${page}' > '${folder}/${page}.gz'"
    DEPENDS ${source}
    COMMENT "Manual page ${page}"
    VERBATIM)
  add_custom_target(manual_${page} ALL DEPENDS ${folder}/${page} ${folder}/${page}.gz)
  set_property(GLOBAL APPEND PROPERTY ZENDRIK_MANUALS manual_${page})
  if(NOT M_INSTALL_NAME)
    set(M_INSTALL_NAME ${page})
  endif()
  install(FILES ${folder}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    RENAME ${M_INSTALL_NAME}.gz)
endfunction()
