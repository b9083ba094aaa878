/// \file
/// Render codes: the small numbers the renderer interface takes for every render
/// state, and the native Direct3D value each one stands for.
///
/// Each operation has its own table, and the same number means different things
/// in different tables (blend factor 2 is source alpha, stencil operation 2 is
/// replace). Some tables have holes: texture parameters are 0, 1, 4, 5.
///
/// A back-end turns a code into its API's value with one look-up:
///
///     unsigned long native = Vorn::Translate(table, code, fallback);
///
/// where `fallback` is what the operation does with a code its table does not
/// list (a default factor, the code itself, or a marker the back-end checks).
/// The OpenGL values live in the OpenGL back-end; the Direct3D ones are plain
/// numbers below, so the core stays free of any API header.
#pragma once
#include <cstddef>

namespace Vorn {

/// A hole in a table: the code is not one the argument accepts.
constexpr unsigned long kNotInTable = ~0UL;

/// The value a table gives a code, or fallback for a code past its end or on
/// one of its holes.
template <std::size_t N>
constexpr unsigned long Translate(const unsigned long (&table)[N], unsigned long code,
                                  unsigned long fallback)
{
    return code < N && table[code] != kNotInTable ? table[code] : fallback;
}

/// Render states that Enable and Disable switch.
enum StateCode : unsigned long {
    STATE_LIGHTING = 0,
    STATE_DEPTH_WRITE = 1, ///< the depth mask, not the test
    STATE_DEPTH_TEST = 2,
    STATE_BLEND = 3,
    STATE_ALPHA_TEST = 4,
    STATE_FOG = 5,
    STATE_STENCIL_TEST = 6,
};

/// CullingMode: which winding, as seen on screen, disappears.
enum CullCode : unsigned long {
    CULL_NONE = 0,
    CULL_CCW = 1,
    CULL_CW = 2, ///< what Create sets
};

/// FillMode: how polygons are drawn.
enum FillCode : unsigned long {
    FILL_POINT = 0,
    FILL_WIREFRAME = 1,
    FILL_SOLID = 2, ///< what Create sets
};

/// BlendingFunc's factors. One numbering for both arguments, but the source
/// accepts 0 to 8 and the destination 0 to 5, 9 and 10; anything else falls back.
enum BlendCode : unsigned long {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_ALPHA = 2,
    BLEND_INV_SRC_ALPHA = 3,
    BLEND_INV_DEST_ALPHA = 4,
    BLEND_DEST_ALPHA = 5,
    BLEND_DEST_COLOR = 6,     ///< source only
    BLEND_INV_DEST_COLOR = 7, ///< source only
    BLEND_SRC_ALPHA_SAT = 8,  ///< source only
    BLEND_SRC_COLOR = 9,      ///< destination only
    BLEND_INV_SRC_COLOR = 10, ///< destination only
};

/// AlphaFunc's and StencilFunc's comparisons, numbered as Direct3D numbers them.
enum CompareCode : unsigned long {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESS_EQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOT_EQUAL = 6,
    CMP_GREATER_EQUAL = 7,
    CMP_ALWAYS = 8,
};

/// What StencilOp makes of the stencil value, for each of its arguments.
enum StencilOpCode : unsigned long {
    STENCILOP_ZERO = 0,
    STENCILOP_KEEP = 1,
    STENCILOP_REPLACE = 2,
    STENCILOP_INCR = 3, ///< OpenGL saturates, Direct3D wraps
    STENCILOP_DECR = 4,
    STENCILOP_INVERT = 5,
};

/// FogFunc's parameters; each overload acts on its own ones only.
enum FogParamCode : unsigned long {
    FOG_COLOR = 0,   ///< float* overload: red, green, blue, alpha
    FOG_MODE = 1,    ///< int overload: a FogModeCode
    FOG_START = 2,   ///< float overload
    FOG_END = 3,     ///< float overload
    FOG_DENSITY = 4, ///< float overload
};

/// How fog grows with distance: the values of FOG_MODE.
enum FogModeCode : unsigned long {
    FOG_EXP = 5,
    FOG_EXP2 = 6,
    FOG_LINEAR = 7,
};

/// The matrices GetMatrix reads.
enum MatrixId : unsigned long {
    MATRIX_PROJECTION = 0,
    MATRIX_MODELVIEW = 1,
};

/// ParamTex's parameters: addressing in u and v, and the two filters.
enum TexParamCode : unsigned long {
    TEX_WRAP_U = 0,
    TEX_WRAP_V = 1,
    TEX_MAG_FILTER = 4,
    TEX_MIN_FILTER = 5,
};

/// ParamTex's values: clamp or repeat for addressing, linear or nearest for filters.
enum TexValueCode : unsigned long {
    TEX_CLAMP = 2,
    TEX_REPEAT = 3,
    TEX_LINEAR = 6, ///< trilinear when it minifies on OpenGL
    TEX_NEAREST = 7,
};

/// TextureStageState's parameters: the colour and alpha operations and their arguments.
enum StageParamCode : unsigned long {
    STAGE_COLOR_OP = 7,
    STAGE_COLOR_ARG1 = 8,
    STAGE_COLOR_ARG2 = 9,
    STAGE_ALPHA_OP = 11,
    STAGE_ALPHA_ARG1 = 13,
    STAGE_ALPHA_ARG2 = 14,
};

/// TextureStageState's values: operations, or, for an argument, where it comes from.
enum StageValueCode : unsigned long {
    STAGE_MODULATE = 0,
    STAGE_DOT3 = 1,
    STAGE_ADD_SIGNED = 2,
    STAGE_SUBTRACT = 3,
    STAGE_TEXTURE = 4, ///< argument: the stage's texture
    STAGE_DIFFUSE = 5, ///< argument: the interpolated vertex colour
    STAGE_CURRENT = 6, ///< argument: the previous stage's result
    STAGE_LERP = 10,
    STAGE_ADD = 12,
    STAGE_SELECT_ARG1 = 19,
};

/// The matrices ShaderSetStateMatrixParameter reads; on OpenGL these equal
/// Cg's own enumerations.
enum ShaderMatrixCode : unsigned long {
    SHADER_MATRIX_MODELVIEW = 4,
    SHADER_MATRIX_PROJECTION = 5,
    SHADER_MATRIX_TEXTURE = 6,
    SHADER_MATRIX_MODELVIEW_PROJECTION = 7,
};

/// What ShaderSetStateMatrixParameter does to the matrix before it sets it.
enum ShaderTransformCode : unsigned long {
    SHADER_TRANSFORM_IDENTITY = 0,
    SHADER_TRANSFORM_TRANSPOSE = 1,
    SHADER_TRANSFORM_INVERSE = 2,
    SHADER_TRANSFORM_INVERSE_TRANSPOSE = 3,
};

/// Native Direct3D values, indexed by code. Render-state numbers are the same in
/// Direct3D 8 and 9 for every state used here; the texture sampling parameters
/// are the one place the two differ.
namespace D3D {

/// A hole, as in every table here.
constexpr unsigned long X = kNotInTable;

/// Enable / Disable: the render state switched to TRUE or FALSE.
constexpr unsigned long State[] = {137, 14, 7, 27, 15, 28, 52};

/// Values of the cull-mode render state, by CullCode.
constexpr unsigned long CullMode[] = {1, 3, 2};
/// Values of the fill-mode render state, by FillCode.
constexpr unsigned long FillMode[] = {1, 2, 3};

/// Source blend factors, by BlendCode.
constexpr unsigned long BlendSource[] = {1, 2, 5, 6, 8, 7, 9, 10, 11, X, X};
/// Source factor of a code the source does not take: source alpha.
constexpr unsigned long BlendSourceFallback = 5;
/// Destination blend factors, by BlendCode.
constexpr unsigned long BlendDestination[] = {1, 2, 5, 6, 8, 7, X, X, X, 3, 4};
/// Destination factor of a code the destination does not take: one minus
/// destination alpha here, unlike OpenGL.
constexpr unsigned long BlendDestinationFallback = 8;

/// Comparisons, by CompareCode. StencilFunc hands an unknown code on as is.
constexpr unsigned long Compare[] = {X, 1, 2, 3, 4, 5, 6, 7, 8};
/// AlphaFunc's comparison for an unknown code: always.
constexpr unsigned long AlphaFuncFallback = 8;

/// Stencil operations, by StencilOpCode; Direct3D increments and decrements wrap.
constexpr unsigned long StencilOp[] = {2, 1, 3, 7, 8, 6};

/// FogFunc: the render state each FogParamCode sets.
constexpr unsigned long FogState[] = {34, 35, 36, 37, 38};
/// Direct3D 8's vertex fog mode, set to the same value after the table mode.
constexpr unsigned long FogVertexModeState = 140;
/// Fog-mode values, by FogModeCode.
constexpr unsigned long FogMode[] = {X, X, X, X, X, 1, 2, 3};

/// ParamTex on Direct3D 9: the sampler state each TexParamCode sets; an
/// unknown parameter is handed on as is.
constexpr unsigned long SamplerState9[] = {1, 2, X, X, 5, 6};
/// Direct3D 9's mip-filter sampler state, set first, to the same translated value.
constexpr unsigned long MipFilterState9 = 7;
/// ParamTex on Direct3D 8: the texture-stage state each TexParamCode sets; an
/// unknown parameter is handed on as is.
constexpr unsigned long TextureStageState8[] = {13, 14, X, X, 16, 17};
/// Direct3D 8's mip-filter stage state, set first, to the same translated value.
constexpr unsigned long MipFilterState8 = 18;
/// ParamTex's table of a Direct3D version, by its number.
template <int Version>
struct SamplingStates;
/// Direct3D 9 samples through sampler states.
template <>
struct SamplingStates<9> {
    /// The state each TexParamCode sets.
    static constexpr const auto& kByParam = SamplerState9;
};
/// Direct3D 8 samples through texture-stage states.
template <>
struct SamplingStates<8> {
    /// The state each TexParamCode sets.
    static constexpr const auto& kByParam = TextureStageState8;
};
/// ParamTex values, by TexValueCode.
constexpr unsigned long TexValue[] = {X, X, 3, 1, X, X, 2, 1};

/// TextureStageState: the stage state of each StageParamCode; an unknown one
/// is handed on as is.
constexpr unsigned long StageParam[] = {X, X, X, X, X, X, X, 1, 2, 3, X, 4, X, 5, 6};
/// TextureStageState: the value of each StageValueCode; an unknown one is
/// handed on as is.
constexpr unsigned long StageValue[] = {4, 24, 8, 10, 2, 0, 1, X, X, X,
                                        26, X, 7, X, X, X, X, X, X, 2};

} // namespace D3D

} // namespace Vorn
