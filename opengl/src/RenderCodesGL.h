// The OpenGL value of every render code, indexed by code. Translate with
// Vorn::Translate(table, code, fallback); holes are Vorn::kNotInTable.
#pragma once
#include <Vorn/Core/RenderCodes.h>

#include <GL/gl.h>
#include <GL/glext.h>

namespace GLCodes {

constexpr unsigned long X = Vorn::kNotInTable;

// Enable / Disable. Depth writing is glDepthMask, not a capability.
constexpr unsigned long State[] = {GL_LIGHTING, X, GL_DEPTH_TEST, GL_BLEND,
                                   GL_ALPHA_TEST, GL_FOG, GL_STENCIL_TEST};

// GL only ever culls back faces: the front-face winding picks what goes.
// 0 is "no culling" and has no winding.
constexpr unsigned long CullFrontFace[] = {X, GL_CW, GL_CCW};

constexpr unsigned long FillMode[] = {GL_POINT, GL_LINE, GL_FILL};

constexpr unsigned long BlendSource[] = {
    GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA,
    GL_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, X, X};
constexpr unsigned long BlendSourceFallback = GL_SRC_ALPHA;
constexpr unsigned long BlendDestination[] = {
    GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA,
    GL_DST_ALPHA, X, X, X, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
constexpr unsigned long BlendDestinationFallback = GL_ONE_MINUS_SRC_ALPHA;

constexpr unsigned long Compare[] = {X, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

constexpr unsigned long StencilOp[] = {GL_ZERO, GL_KEEP, GL_REPLACE,
                                       GL_INCR, GL_DECR, GL_INVERT};

constexpr unsigned long FogMode[] = {X, X, X, X, X, GL_EXP, GL_EXP2, GL_LINEAR};

// ParamTex: filter values depend on the parameter they are given for.
constexpr unsigned long TexParam[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, X, X,
                                      GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER};
constexpr unsigned long TexValueMag[] = {X, X, GL_CLAMP_TO_EDGE, GL_REPEAT,
                                         X, X, GL_LINEAR, GL_NEAREST};
constexpr unsigned long TexValueOther[] = {X, X, GL_CLAMP_TO_EDGE, GL_REPEAT,
                                           X, X, GL_LINEAR_MIPMAP_LINEAR,
                                           GL_NEAREST_MIPMAP_NEAREST};

// TextureStageState: every parameter is two texture-environment names, every
// value two values. For an argument the second value is the operand, which
// depends on the name it goes to (see StageOperand).
constexpr unsigned long StageFirstName[] = {
    X, X, X, X, X, X, X, GL_TEXTURE_ENV_MODE, GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB,
    X, GL_TEXTURE_ENV_MODE, X, GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB};
constexpr unsigned long StageSecondName[] = {
    X, X, X, X, X, X, X, GL_COMBINE_RGB_ARB, GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB,
    X, GL_COMBINE_ALPHA_ARB, X, GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB};
constexpr unsigned long StageFirstValue[] = {
    GL_COMBINE_ARB, GL_COMBINE_ARB, GL_COMBINE_ARB, GL_COMBINE_ARB, GL_TEXTURE,
    GL_PRIMARY_COLOR_ARB, GL_PREVIOUS_ARB, X, X, X, GL_COMBINE_ARB, X, GL_COMBINE_ARB,
    X, X, X, X, X, X, GL_COMBINE_ARB};
// Holes at 4, 5 and 6 are the arguments: their second value is the operand.
constexpr unsigned long StageSecondValue[] = {
    GL_MODULATE, GL_DOT3_RGB_EXT, GL_ADD_SIGNED_ARB, GL_SUBTRACT_ARB, X, X, X, X, X, X,
    GL_INTERPOLATE_ARB, X, GL_ADD, X, X, X, X, X, X, GL_REPLACE};

constexpr unsigned long StageOperand(unsigned long secondName)
{
    return secondName == GL_OPERAND0_ALPHA_ARB || secondName == GL_OPERAND1_ALPHA_ARB ||
                   secondName == GL_OPERAND2_ALPHA_ARB
               ? GL_SRC_ALPHA
               : GL_SRC_COLOR;
}

} // namespace GLCodes
