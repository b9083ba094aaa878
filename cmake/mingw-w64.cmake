# Cross-compiling for 64-bit Windows with Debian's MinGW-w64.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake [-DVORN_WINDOWS_DEPS=<prefix>] ...
# The third-party libraries come from scripts/windows-deps.sh; their prefix is
# VORN_WINDOWS_DEPS (cache variable or environment), else build-windows/deps here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORN_MINGW_TRIPLE x86_64-w64-mingw32)
# The -posix compilers: the win32 thread model has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${VORN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${VORN_MINGW_TRIPLE}-dlltool)

if(NOT VORN_WINDOWS_DEPS)
  if(DEFINED ENV{VORN_WINDOWS_DEPS} AND NOT "$ENV{VORN_WINDOWS_DEPS}" STREQUAL "")
    set(VORN_WINDOWS_DEPS "$ENV{VORN_WINDOWS_DEPS}")
  elseif(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps")
    get_filename_component(VORN_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps" ABSOLUTE)
  endif()
endif()
# try_compile projects read this file again: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORN_WINDOWS_DEPS)

# Only the MinGW sysroot, our deps and whatever the caller adds in
# CMAKE_PREFIX_PATH are searched for libraries, headers and packages, never
# the host's /usr; programs (nasm, windres, ...) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_TRIPLE} ${VORN_WINDOWS_DEPS} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not answer with the host's .pc files either.
set(_vorn_pc_dirs /usr/${VORN_MINGW_TRIPLE}/lib/pkgconfig)
foreach(_vorn_root IN LISTS VORN_WINDOWS_DEPS CMAKE_PREFIX_PATH)
  list(PREPEND _vorn_pc_dirs ${_vorn_root}/lib/pkgconfig ${_vorn_root}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" _vorn_pc_dirs "${_vorn_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_vorn_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
unset(_vorn_pc_dirs)
unset(_vorn_root)
