// On Windows the Win32 types and constants are the system's own.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// near and far are the words of a projection here, not of 16-bit pointers:
// FAR and NEAR stay, empty as ever.
#undef near
#undef far
#undef NEAR
#define NEAR
#undef FAR
#define FAR
