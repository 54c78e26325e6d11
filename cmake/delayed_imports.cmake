# Libraries that not every supported Windows (XP SP3 to 10) takes from its
# own folder whatever lies beside the program: a program that imports one of
# them statically loads the copy in its own folder first (usually the user's
# Downloads), before its first line runs. scripts/system-libraries.txt lists
# the libraries that may be imported statically, and scripts/check-installer-exe
# refuses any other.
#
# Each of these is linked through a delayed-import library made here from
# the toolchain's own import library (binutils' dlltool --output-delaylib):
# the first call into the library goes through MinGW-w64's __delayLoadHelper2,
# whose hook (base/system_library.cpp) loads the library by its full path
# in the system folder, or through the program's manifest where the system
# keeps it side by side (GDI+ on XP). Targets: qiv_delayed_<name>; link them
# instead of the plain names.
set(QIV_DELAYED_LIBRARIES gdiplus iphlpapi msimg32 version wininet winmm)

find_program(QIV_DLLTOOL NAMES ${QIV_TRIPLE}-dlltool REQUIRED)
set(QIV_DELAYED_DIR ${CMAKE_BINARY_DIR}/delayed_imports)
file(MAKE_DIRECTORY ${QIV_DELAYED_DIR})

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # i686 import libraries carry stdcall-decorated names (Name@8); the DLLs
  # export them plain.
  set(QIV_IMP_PREFIX "__imp__")
  set(QIV_DLLTOOL_ARGS -m i386 -k)
  set(QIV_HOOK_SYMBOL ___pfnDliNotifyHook2)
else()
  set(QIV_IMP_PREFIX "__imp_")
  set(QIV_DLLTOOL_ARGS -m i386:x86-64)
  set(QIV_HOOK_SYMBOL __pfnDliNotifyHook2)
endif()

# The functions the program may import (scripts/xp-imports.txt): on i686
# each one's stub is pulled in by name below.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/xp-imports.txt QIV_XP_IMPORTS
     REGEX "^[A-Za-z0-9_]+\\.dll![A-Za-z0-9_]+")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/scripts/xp-imports.txt)

foreach(lib IN LISTS QIV_DELAYED_LIBRARIES)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${lib}.a
                  OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${implib}" OR NOT EXISTS "${implib}")
    message(FATAL_ERROR "import library lib${lib}.a not found")
  endif()
  set(def ${QIV_DELAYED_DIR}/${lib}.def)
  set(out ${QIV_DELAYED_DIR}/libqiv_delayed_${lib}.a)
  if(NOT EXISTS ${out} OR ${implib} IS_NEWER_THAN ${out}
     OR ${CMAKE_CURRENT_LIST_FILE} IS_NEWER_THAN ${out})
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${implib}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
    if(NOT nm_result EQUAL 0)
      message(FATAL_ERROR "${CMAKE_NM} failed on ${implib}")
    endif()
    string(REGEX MATCHALL "[ \t]I ${QIV_IMP_PREFIX}[^\r\n]+" imports "${symbols}")
    set(exports "")
    foreach(entry IN LISTS imports)
      string(REGEX REPLACE "^[ \t]I ${QIV_IMP_PREFIX}" "" name "${entry}")
      string(APPEND exports "  ${name}\n")
    endforeach()
    file(WRITE ${def} "LIBRARY ${lib}.dll\nEXPORTS\n${exports}")
    execute_process(
      COMMAND ${QIV_DLLTOOL} ${QIV_DLLTOOL_ARGS} --input-def ${def}
              --dllname ${lib}.dll --output-delaylib ${out}
      RESULT_VARIABLE dlltool_result)
    if(NOT dlltool_result EQUAL 0)
      message(FATAL_ERROR "dlltool could not make the delayed imports of ${lib}")
    endif()
  endif()
  # The hook that decides where the library comes from; -u pulls it in
  # ahead of MinGW-w64's do-nothing default.
  set(options "LINKER:-u,${QIV_HOOK_SYMBOL}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # i686 ld drops a stub's code when nothing names the stub itself, and
    # the code calls through the address slot only (__imp__Name@N): the
    # slot then starts at 0 instead of at the thunk that loads the library,
    # and the first call jumps to 0. Each function the program may import
    # from the library is named here. (scripts/check-xp-imports refuses a
    # slot without a thunk.)
    file(STRINGS ${def} exported REGEX "^  ")
    foreach(line IN LISTS QIV_XP_IMPORTS)
      if(line MATCHES "^${lib}\\.dll!([A-Za-z0-9_]+)")
        set(function ${CMAKE_MATCH_1})
        set(stub "")
        foreach(name IN LISTS exported)
          string(STRIP "${name}" name)
          if(name STREQUAL function OR name MATCHES "^${function}@[0-9]+$")
            set(stub ${name})
          endif()
        endforeach()
        if(stub STREQUAL "")
          message(FATAL_ERROR "${lib}.dll!${function} is not in lib${lib}.a")
        endif()
        list(APPEND options "LINKER:-u,_${stub}")
      endif()
    endforeach()
  endif()
  add_library(qiv_delayed_${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(qiv_delayed_${lib} PROPERTIES
    IMPORTED_LOCATION ${out}
    INTERFACE_LINK_LIBRARIES qiv_system_library
    INTERFACE_LINK_OPTIONS "${options}")
endforeach()

# qiv_delayed_imports_from_def(TARGET DEF): a delayed-import library made the
# same way from a .def file of the project's own (tests: a library that the
# system does not have).
function(qiv_delayed_imports_from_def target def)
  set(out ${QIV_DELAYED_DIR}/lib${target}.a)
  execute_process(
    COMMAND ${QIV_DLLTOOL} ${QIV_DLLTOOL_ARGS} --input-def ${def}
            --output-delaylib ${out}
    RESULT_VARIABLE dlltool_result)
  if(NOT dlltool_result EQUAL 0)
    message(FATAL_ERROR "dlltool could not make the delayed imports of ${def}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${out}
    INTERFACE_LINK_LIBRARIES qiv_system_library
    INTERFACE_LINK_OPTIONS "LINKER:-u,${QIV_HOOK_SYMBOL}")
endfunction()
