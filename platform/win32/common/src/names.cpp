// Names in an extension string, as GL and GLX give them.
#include <Vorn/Platform.h>

#include <cstring>

namespace Vorn {
namespace Platform {

bool ListsName(const char* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    const size_t n = std::strlen(name);
    // A match must be a whole name, not the start or end of a longer one.
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' '))
            return true;
    return false;
}

} // namespace Platform
} // namespace Vorn
