// Fog piece: Direct3D 9 fog. Table fog (FOGTABLEMODE) computes the factor per
// pixel from the eye distance (w), or from the device depth when the
// projection is not a perspective one; vertex fog (FOGVERTEXMODE, used when
// the table mode is NONE) computes it per vertex; a vertex shader's factor is
// its fog output, whatever the vertex mode; with neither, or for
// pre-transformed vertices without table fog, the factor is the specular
// alpha. Per-vertex factors travel in gl_FogFragCoord. 1 keeps the colour, 0
// is fog. The blend is fixed function: it follows the generated fragment
// stage and bytecode pixel shaders below 3.0 (their own text does it, told by
// vd_Fog); a ps_3_0 or GLSL pixel stage does its own fog.
#include "Pipeline.h"

namespace vorn_d3d {
namespace ffp {

namespace {

// Off, Table and TableDeviceZ are the numbers vd_Fog.x takes; from Vertex on
// the pixel stage reads gl_FogFragCoord.
enum Source : uint32_t { Off = 0, Table = 1, TableDeviceZ = 2, Vertex = 3, Specular = 4, VertexShader = 5 };

bool ValidMode(DWORD m) { return m >= D3DFOG_EXP && m <= D3DFOG_LINEAR; }

// Depth in camera space needs a projection whose w is the camera z.
bool WFriendly(const D3DMATRIX& p) { return p._34 != 0 && p._44 == 0; }

Source SourceOf(const DeviceState& state, const DrawInputs& in, DWORD* mode) {
    *mode = D3DFOG_NONE;
    if (!state.rs(D3DRS_FOGENABLE) || (in.customPixel && !in.fogAfterPixel)) return Off;
    const bool rhw = (in.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    if (ValidMode(state.rs(D3DRS_FOGTABLEMODE))) {
        *mode = state.rs(D3DRS_FOGTABLEMODE);
        return WFriendly(state.transforms[D3DTS_PROJECTION]) ? Table : TableDeviceZ;
    }
    if (in.customVertex) return VertexShader;
    if (!rhw && ValidMode(state.rs(D3DRS_FOGVERTEXMODE))) {
        *mode = state.rs(D3DRS_FOGVERTEXMODE);
        return Vertex;
    }
    return Specular;
}

std::string Factor(DWORD mode, const std::string& d) {
    switch (mode) {
    case D3DFOG_EXP: return "exp(-(" + d + ") * ffp_FogParams.z)";
    case D3DFOG_EXP2: return "exp(-((" + d + ") * ffp_FogParams.z) * ((" + d + ") * ffp_FogParams.z))";
    default: return "(ffp_FogParams.y - (" + d + ")) / (ffp_FogParams.y - ffp_FogParams.x)";
    }
}

} // namespace

void FogKey(const DeviceState& state, const DrawInputs& in, Key& key) {
    DWORD mode;
    Source source = SourceOf(state, in, &mode);
    key.Add(source | (mode << 4) | (source == Vertex && state.rs(D3DRS_RANGEFOGENABLE) ? 1u << 8 : 0));
}

void FogVertex(const DeviceState& state, const DrawInputs& in, StageText& vs) {
    DWORD mode;
    const Source source = SourceOf(state, in, &mode);
    switch (source) {
    case Vertex: {
        // The depth is |z|: geometry at negative camera z fogs as its mirror
        // image does. With start and end the same, linear fog covers all.
        const char* depth = state.rs(D3DRS_RANGEFOGENABLE) ? "length(vd_eyePosition.xyz)" : "abs(vd_eyePosition.z)";
        vs.declarations += "uniform vec3 ffp_FogParams;\n";
        vs.body += "    gl_FogFragCoord = " +
                   std::string(mode == D3DFOG_LINEAR ? "ffp_FogParams.x == ffp_FogParams.y ? 0.0 : " : "") +
                   "clamp(" + Factor(mode, depth) + ", 0.0, 1.0);\n";
        break;
    }
    case Specular:
        // No specular colour in the vertex: nothing to fog by.
        vs.body += (in.fvf & D3DFVF_SPECULAR) ? "    gl_FogFragCoord = vd_specular.a;\n"
                                              : "    gl_FogFragCoord = 1.0;\n";
        break;
    default: break;
    }
}

void FogFragment(const DeviceState& state, const DrawInputs& in, StageText& fs) {
    DWORD mode;
    const Source source = SourceOf(state, in, &mode);
    if (source == Off || in.customPixel) return;
    fs.declarations += "uniform vec3 ffp_FogColor;\nuniform vec3 ffp_FogParams;\n";
    std::string f;
    switch (source) {
    // The eye distance is the clip w, whichever stage wrote the position:
    // 1/rhw for pre-transformed vertices. The projection's w is the distance
    // along the view axis for a right-handed projection too, where the
    // camera z is negative.
    case Table: f = Factor(mode, "1.0 / gl_FragCoord.w"); break;
    case TableDeviceZ: f = Factor(mode, "gl_FragCoord.z"); break;
    default: f = "gl_FogFragCoord"; break;
    }
    fs.body += "    vd_current.rgb = mix(ffp_FogColor, vd_current.rgb, clamp(" + f + ", 0.0, 1.0));\n";
}

void FogUniforms(const DeviceState& state, const DrawInputs& in, Program& program) {
    GLint how = program.Uniform("vd_Fog");
    if (how >= 0) {
        DWORD mode;
        const Source source = SourceOf(state, in, &mode);
        glUniform2i(how, static_cast<GLint>(source >= Vertex ? Vertex : source), static_cast<GLint>(mode));
    }
    GLint params = program.Uniform("ffp_FogParams");
    if (params >= 0)
        glUniform3f(params, state.rsf(D3DRS_FOGSTART), state.rsf(D3DRS_FOGEND), state.rsf(D3DRS_FOGDENSITY));
    GLint color = program.Uniform("ffp_FogColor");
    if (color >= 0) {
        float c[4];
        ColorToFloats(state.rs(D3DRS_FOGCOLOR), c);
        glUniform3fv(color, 1, c);
    }
}

} // namespace ffp
} // namespace vorn_d3d
