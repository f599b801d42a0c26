# Cross-compiling the Windows programs with Debian's mingw-w64 (g++-mingw-w64-x86-64, the posix
# threads variant, for the standard library's threads and mutexes). Programs built here run
# under wine, which the tests use to start them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORAX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORAX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORAX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KORAX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KORAX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(KORAX_WINE wine)
if(KORAX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORAX_WINE})
endif()
