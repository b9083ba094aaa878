// What a renderer's managers count, for the cases every back-end shares.
#pragma once

namespace VornTest {

struct HandleCounts {
    int vertexBuffers, indexBuffers, textures, programs, parameters;
    bool operator==(const HandleCounts& o) const
    {
        return vertexBuffers == o.vertexBuffers && indexBuffers == o.indexBuffers &&
               textures == o.textures && programs == o.programs && parameters == o.parameters;
    }
};

} // namespace VornTest
