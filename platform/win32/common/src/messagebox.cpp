// The engine's message boxes: logged, echoed and handed to the application's
// handler. On Linux no dialog ever shows (a headless run has nobody to click
// OK); on Windows the system's dialog shows when no handler takes the box.
#include <Vorn/Platform.h>

#include <cstdio>
#include <string>

namespace {

// Never destroyed: managers report leaks from their destructors, some of them
// static ones that run after main, in an order no one controls.
std::vector<Vorn::Platform::MessageBoxRecord>& messageLog()
{
    static auto* log = new std::vector<Vorn::Platform::MessageBoxRecord>;
    return *log;
}
Vorn::Platform::MessageBoxHandler& handler()
{
    static auto* installed = new Vorn::Platform::MessageBoxHandler;
    return *installed;
}
bool echo = true;

} // namespace

#if defined(_WIN32)
#undef MessageBoxA // the system's, for the dialog
int VornMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
#else
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
#endif
{
    Vorn::Platform::MessageBoxRecord record{owner, caption ? caption : "", text ? text : "", type};
    if (echo)
        std::fprintf(stderr, "%s: %s\n", record.title.c_str(), record.text.c_str());
    messageLog().push_back(record);
    if (handler()) {
        handler()(record);
        return IDOK;
    }
#if defined(_WIN32)
    return MessageBoxA(owner, text, caption, type);
#else
    return IDOK;
#endif
}

namespace Vorn {
namespace Platform {

const std::vector<MessageBoxRecord>& MessageBoxLog() { return messageLog(); }
void ClearMessageBoxLog() { messageLog().clear(); }
void SetMessageBoxHandler(MessageBoxHandler h) { handler() = std::move(h); }
void SetMessageBoxEcho(bool on) { echo = on; }

} // namespace Platform
} // namespace Vorn
