# Cross-builds for 64-bit Windows with Debian's MinGW-w64, the posix thread model (std::thread needs it).
# VESMORA_WINDOWS_PREFIXES names the install prefixes of libraries built for Windows (Tcl/Tk, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and packages only from the MinGW sysroot and those prefixes, never the machine's
# own; programs run during the build are the machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VESMORA_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
