// GL extension switches on Windows: the system's wglGetProcAddress cannot be
// told to hide anything, so hiding only changes what HasGLExtension answers.
#include <Vorn/Platform.h>

#include <GL/gl.h>

#include <set>
#include <string>

namespace {

std::set<std::string>& hidden()
{
    static std::set<std::string> names;
    return names;
}

} // namespace

namespace Vorn {
namespace Platform {

void HideGLExtension(const char* name)
{
    if (name)
        hidden().insert(name);
}

void HideGLEntryPoint(const char* name)
{
    if (name)
        hidden().insert(name);
}

void ShowAllGLExtensions() { hidden().clear(); }

bool HasGLExtension(const char* name)
{
    if (!name || !*name || hidden().count(name))
        return false;
    return ListsName(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// freeglut on Windows takes no display: any name will do.
const char* CurrentGLDisplay() { return wglGetCurrentContext() ? "" : nullptr; }

} // namespace Platform
} // namespace Vorn
