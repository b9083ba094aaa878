// One device state the sprite sets, and where the device keeps it. Included
// after a face's D3DX header.
#pragma once

namespace vorn_d3dx {

enum class Place { Render, Stage0, Stage1, Sampler0 };

struct SpriteSetting {
    Place place;
    DWORD state;
    DWORD value;
};

} // namespace vorn_d3dx
