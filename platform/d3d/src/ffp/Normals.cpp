#include "Normals.h"

namespace vorn_d3d {
namespace ffp {

std::string CameraNormal(StageText& vs) {
    if (vs.declarations.find("uniform mat3 ffp_NormalMatrix;") == std::string::npos)
        vs.declarations += "uniform mat3 ffp_NormalMatrix;\n";
    return "(ffp_NormalMatrix * vd_normal)";
}

namespace {

// Determinant of the 3x3 left when row r and column c of m are struck out.
double Minor(const double m[4][4], int r, int c) {
    int rows[3], cols[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != r) rows[n++] = i;
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != c) cols[n++] = i;
    auto at = [&](int i, int j) { return m[rows[i]][cols[j]]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

} // namespace

void UploadNormalMatrix(const DeviceState& state, Program& program) {
    GLint loc = program.Uniform("ffp_NormalMatrix");
    if (loc < 0) return;
    const D3DMATRIX& w = state.transforms[D3DTS_WORLD];
    const D3DMATRIX& v = state.transforms[D3DTS_VIEW];
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += double(w.m[r][k]) * v.m[k][c];
            m[r][c] = s;
        }
    // The inverse transpose of the whole 4x4 World x View, as Direct3D takes
    // it: a world with a projective column bends normals too. For an affine
    // matrix this is the inverse transpose of its 3x3 part.
    // Inverse transpose = cofactor matrix / determinant.
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cof[r][c] = ((r + c) % 2 ? -1.0 : 1.0) * Minor(m, r, c);
    double det = 0;
    for (int c = 0; c < 4; ++c) det += ((c % 2) ? -1.0 : 1.0) * m[0][c] * Minor(m, 0, c);
    float out[9];
    // A singular matrix flattens everything; its cofactors still point the right way.
    double inv = det != 0 ? 1.0 / det : 1.0;
    // Row vectors: n' = n * N, sent untransposed so that GLSL's N * n computes it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r * 3 + c] = static_cast<float>(cof[r][c] * inv);
    glUniformMatrix3fv(loc, 1, GL_FALSE, out);
}

} // namespace ffp
} // namespace vorn_d3d
