// On Windows the engine calls the system's Win32, GDI and WGL. Its message
// boxes alone pass through the platform layer first, which logs them and
// hands them to the application's handler (see <Vorn/Platform.h>); the
// system's dialog shows when no handler takes them.
#pragma once
#include <VornWin32/types.h>

int VornMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBoxA VornMessageBoxA
