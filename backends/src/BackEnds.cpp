// The table of back-ends; each one is made in a source of its own, as their
// headers may not meet.
#include <Vorn/BackEnds.h>

namespace Vorn {
namespace BackEndEntries {
std::unique_ptr<Engine3D> MakeOpenGL();
#ifdef VORN_WITH_Direct3D9
std::unique_ptr<Engine3D> MakeDirect3D9();
#endif
#ifdef VORN_WITH_Direct3D8
std::unique_ptr<Engine3D> MakeDirect3D8();
#endif
} // namespace BackEndEntries

namespace {

struct Entry {
    const char* name;
    std::unique_ptr<Engine3D> (*make)();
};

const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = {
        {"OpenGL", BackEndEntries::MakeOpenGL},
#ifdef VORN_WITH_Direct3D9
        {"Direct3D9", BackEndEntries::MakeDirect3D9},
#endif
#ifdef VORN_WITH_Direct3D8
        {"Direct3D8", BackEndEntries::MakeDirect3D8},
#endif
    };
    return entries;
}

} // namespace

std::vector<std::string> BackEndNames()
{
    std::vector<std::string> names;
    for (const Entry& e : Entries())
        names.push_back(e.name);
    return names;
}

std::unique_ptr<Engine3D> MakeRenderer(const std::string& name)
{
    for (const Entry& e : Entries())
        if (name == e.name)
            return e.make();
    return nullptr;
}

} // namespace Vorn
