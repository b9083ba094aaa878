#include <VornReplay/Replay.h>

#include <Vorn/BackEnds.h>

namespace VornReplay {

std::vector<std::string> BackEndNames() { return Vorn::BackEndNames(); }

std::unique_ptr<Vorn::Engine3D> MakeBackEnd(const std::string& name) { return Vorn::MakeRenderer(name); }

} // namespace VornReplay
