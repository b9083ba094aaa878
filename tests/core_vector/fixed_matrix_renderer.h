// A renderer that draws nothing and hands out fixed matrices, so that the core's
// frustum is tested without any back-end.
#pragma once
#include <Vorn/Engine3D.h>
#include <VornTest/NullRenderer.h>

#include <vector>

namespace VornTest {

class FixedMatrixRenderer : public NullRenderer {
public:
    // Both in GetMatrix's layout: element 4r + c is row r, column c of the
    // column-vector matrix (translation in 3, 7, 11).
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<unsigned long> requested; // ids asked of GetMatrix, in order

    void GetMatrix(float* destination, unsigned long id) override
    {
        requested.push_back(id);
        const float* source = id == 0 ? projection : id == 1 ? modelView : nullptr;
        if (source)
            for (int i = 0; i < 16; ++i)
                destination[i] = source[i];
    }
};

} // namespace VornTest
