/// \file
/// Every back-end of this build, by name, for an application that picks one
/// at run time. Includes no back-end header, so one source file can name any
/// back-end (the Direct3D 9 and 8 headers cannot meet in one source file).
///
///     std::unique_ptr<Vorn::Engine3D> renderer = Vorn::MakeRenderer("Direct3D9");
///     if (!renderer) ... // no such back-end in this build
///
/// Link `Vorn::BackEnds` (it brings the back-end libraries with it).
#pragma once
#include <Vorn/Engine3D.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorn {

/// The names of the back-ends this build has, in this order: "OpenGL", then
/// "Direct3D9" and "Direct3D8" where they are built.
std::vector<std::string> BackEndNames();

/// A new renderer of the named back-end (names are matched exactly, case
/// included); null for a name that is no back-end, or one this build lacks.
std::unique_ptr<Engine3D> MakeRenderer(const std::string& name);

} // namespace Vorn
