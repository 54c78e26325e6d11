# Cross toolchain: i686-w64-mingw32, win32 threads flavour, fully static.
#
# This is the shipping flavour, and it must load on Windows XP SP3. The posix
# threads compilers link the static winpthreads, which imports
# GetTickCount64 (Vista and later) into every program; the win32 threads
# compilers bring no such runtime. Their C++ library then has no std::thread,
# std::mutex or std::condition_variable: the code uses base::Thread and
# critical sections instead (the 64-bit flavour keeps the posix compilers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QIV_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${QIV_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${QIV_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER  ${QIV_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QIV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
