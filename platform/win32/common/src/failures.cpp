// The failure switches: a platform call named here fails as it would when the
// system refuses it, so that every failure path runs for real in tests.
#include "failures.h"

#include <Vorn/Platform.h>

#include <set>
#include <string>

namespace {

std::set<std::string>& failures()
{
    static std::set<std::string> calls;
    return calls;
}

} // namespace

namespace Vorn {
namespace Platform {

void SetFailure(const char* call, bool fail)
{
    if (!call)
        return;
    if (fail)
        failures().insert(call);
    else
        failures().erase(call);
}

bool IsFailing(const char* call)
{
    return call && vorn_platform::failing(call);
}

} // namespace Platform
} // namespace Vorn

bool vorn_platform::failing(const char* call)
{
    return call && failures().count(call) != 0;
}
