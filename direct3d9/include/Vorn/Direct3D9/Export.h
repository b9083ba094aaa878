/// \file
/// Marks what the Direct3D 9 back-end library exports: its renderer and
/// manager classes. Everything else stays inside the library, so a process
/// that loads several back-ends gets each one's own code.
#pragma once

/// \def VORN_DIRECT3D9_API
/// Marks a class the Direct3D 9 library exports: on Windows exported while the
/// library builds and imported by applications, elsewhere of default visibility.

#if defined(_WIN32)
#  if defined(VORN_DIRECT3D9_BUILD)
#    define VORN_DIRECT3D9_API __declspec(dllexport)
#  else
#    define VORN_DIRECT3D9_API __declspec(dllimport)
#  endif
#else
#  define VORN_DIRECT3D9_API __attribute__((visibility("default")))
#endif
