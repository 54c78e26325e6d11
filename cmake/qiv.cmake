# Shared settings and helpers for the project's own targets.

# Our own code: warnings are errors. Third-party code is built without these.
set(QIV_WARNINGS -Wall -Wextra -Werror)
# The 32-bit flavour ships and must load on Windows XP SP3: its headers are
# set to XP (0x0501), so they refuse calls that only later systems have. A
# later call that a feature needs is looked up at run time (GetProcAddress).
# scripts/check-installer-exe checks the shipping program's imports.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QIV_WINDOWS_VERSION 0x0501)
else()
  set(QIV_WINDOWS_VERSION 0x0601)
endif()
set(QIV_DEFINES UNICODE _UNICODE NOMINMAX
    _WIN32_WINNT=${QIV_WINDOWS_VERSION} WINVER=${QIV_WINDOWS_VERSION})

# Tests run under wine64, so only the 64-bit flavour registers them with
# CTest. The 32-bit flavour builds by default the test programs that the
# 32-bit smoke suite (testing/smoke32.list) runs in a virtual machine; the
# others are left out of its "all" (each still builds on its own:
# `cmake --build build/x86 --target NAME`).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QIV_REGISTER_TESTS ON)
else()
  set(QIV_REGISTER_TESTS OFF)
  # The list's program patterns as regular expressions: a path under the
  # build folder ("base/*_test.exe") or a program's name ("url_fetcher_test"),
  # globs allowed, as scripts/vm32 reads them.
  set(QIV_SMOKE32_PATTERNS)
  file(STRINGS ${CMAKE_SOURCE_DIR}/testing/smoke32.list smoke_lines)
  foreach(line IN LISTS smoke_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    string(REGEX REPLACE "^wrap=[^ \t]+[ \t]+" "" line "${line}")
    string(REGEX MATCH "^[^ \t]+" pattern "${line}")
    if(NOT pattern OR pattern MATCHES "^e2e=")
      continue()
    endif()
    if(NOT pattern MATCHES "/")
      string(REGEX REPLACE "\\.exe$" "" pattern "${pattern}")
      set(pattern "${pattern}.exe")
      set(anchor "(^|/)")
    else()
      set(anchor "^")
    endif()
    string(REPLACE "." "\\." pattern "${pattern}")
    string(REPLACE "*" "[^/]*" pattern "${pattern}")
    string(REPLACE "?" "[^/]" pattern "${pattern}")
    list(APPEND QIV_SMOKE32_PATTERNS "${anchor}${pattern}$")
  endforeach()
endif()

# Windows path of a Unix path, as wine sees it on drive Z:.
function(qiv_wine_path out unix_path)
  string(REPLACE "/" "\\" win "${unix_path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

function(qiv_apply_settings target)
  target_compile_options(${target} PRIVATE ${QIV_WARNINGS})
  target_compile_definitions(${target} PUBLIC ${QIV_DEFINES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# qiv_library(name SOURCES ... [DEPS ...])
function(qiv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  qiv_apply_settings(${name})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# qiv_executable(name SOURCES ... [DEPS ...] [GUI] [CONSOLE])
# GUI programs enter through wWinMain; console programs through wmain.
function(qiv_executable name)
  cmake_parse_arguments(A "GUI;CONSOLE" "" "SOURCES;DEPS" ${ARGN})
  if(A_GUI)
    add_executable(${name} WIN32 ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  qiv_apply_settings(${name})
  target_link_options(${name} PRIVATE -municode)
  if(A_DEPS)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  endif()
endfunction()

# Archive fixtures are made on the Unix side (7zz, Python) before each test
# run by testing/archive_fixtures.py, which passes their folder in
# QIV_ARCHIVE_FIXTURES and removes it afterwards: the COMMAND_PREFIX of the
# extractor tests.
find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(QIV_7Z NAMES 7zz 7z 7za)
set(QIV_ARCHIVE_FIXTURES ${Python3_EXECUTABLE}
    ${CMAKE_SOURCE_DIR}/testing/archive_fixtures.py --7z ${QIV_7Z} --run)
# The same wrapper with only the folders that hold links (links/).
set(QIV_LINK_FIXTURES ${Python3_EXECUTABLE}
    ${CMAKE_SOURCE_DIR}/testing/archive_fixtures.py --links --run)

# qiv_test(name SOURCES ... [DEPS ...] [TIMEOUT s] [RESOURCE_LOCK lock] [LABELS ...]
#          [COMMAND_PREFIX ...] [OWN_WINE_PREFIX])
# A GoogleTest program, built for both flavours, registered with CTest for
# the 64-bit flavour and run under wine through the cross-compiling emulator.
# LABELS names its suite (unit, gui, e2e or faults: scripts/check-test-labels);
# the default is "unit".
# COMMAND_PREFIX runs a Unix-side wrapper first (for example one that starts
# a loopback server); it receives the emulator and the test program as its
# arguments. OWN_WINE_PREFIX runs the program in a wine prefix of its own
# (wine/prefix-<name> in the build folder, made on first use), for tests
# whose processes or registry keys no other test may meet: a wine prefix has
# one process list and one registry.
function(qiv_test name)
  cmake_parse_arguments(A "OWN_WINE_PREFIX" "TIMEOUT;RESOURCE_LOCK" "SOURCES;DEPS;LABELS;COMMAND_PREFIX" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qiv_apply_settings(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qiv_gtest_main)
  # The test's own code needs no -O3, and compiles a third faster without
  # it; the product code it tests keeps its flags.
  target_compile_options(${name} PRIVATE -O1)
  if(NOT QIV_REGISTER_TESTS)
    file(RELATIVE_PATH program ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
    set(listed OFF)
    foreach(pattern IN LISTS QIV_SMOKE32_PATTERNS)
      if(program MATCHES "${pattern}")
        set(listed ON)
      endif()
    endforeach()
    if(NOT listed)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(A_OWN_WINE_PREFIX)
    # The same runner as QIV_WINE_RUN, pointed at another prefix beside the
    # shared one (so that both share the runner's display and locks).
    add_test(NAME ${name}
      COMMAND ${A_COMMAND_PREFIX} env
        QIV_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/prefix-${name}
        ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:${name}>)
  elseif(A_COMMAND_PREFIX)
    add_test(NAME ${name}
      COMMAND ${A_COMMAND_PREFIX} ${QIV_WINE_RUN} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${A_RESOURCE_LOCK})
  endif()
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
endfunction()

