// Test programs take every message box themselves: on Windows a box nobody
// takes is a real dialog, and nobody would click it. The log and the echo
// still see each one.
#include <Vorn/Platform.h>

namespace {

const bool taken = [] {
    Vorn::Platform::SetMessageBoxHandler([](const Vorn::Platform::MessageBoxRecord&) {});
    return true;
}();

} // namespace
