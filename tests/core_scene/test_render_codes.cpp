// The Direct3D columns through the one look-up every back-end makes, on the
// cases where the back-ends are known to differ or to fall back.
#include <Vorn/Core/RenderCodes.h>

#include <gtest/gtest.h>

namespace {

namespace D3D = Vorn::D3D;
using Vorn::Translate;

struct Case {
    const char* what;
    unsigned long got;
    unsigned long expected;
};

TEST(RenderCodes, Direct3DLookUpsAndFallbacks)
{
    const Case cases[] = {
        // Usual transparency.
        {"blend source 2", Translate(D3D::BlendSource, Vorn::BLEND_SRC_ALPHA, D3D::BlendSourceFallback), 5},
        {"blend dest 3", Translate(D3D::BlendDestination, 3, D3D::BlendDestinationFallback), 6},
        // 4 is one minus destination alpha, 5 destination alpha: in that order.
        {"blend source 4", Translate(D3D::BlendSource, 4, D3D::BlendSourceFallback), 8},
        {"blend dest 5", Translate(D3D::BlendDestination, 5, D3D::BlendDestinationFallback), 7},
        // Outside an argument's subset: Direct3D's destination fallback is
        // one minus destination alpha.
        {"blend source 99", Translate(D3D::BlendSource, 99, D3D::BlendSourceFallback), 5},
        {"blend source 9", Translate(D3D::BlendSource, 9, D3D::BlendSourceFallback), 5},
        {"blend dest 6", Translate(D3D::BlendDestination, 6, D3D::BlendDestinationFallback), 8},
        {"blend dest 10", Translate(D3D::BlendDestination, 10, D3D::BlendDestinationFallback), 4},
        {"blend source 8", Translate(D3D::BlendSource, 8, D3D::BlendSourceFallback), 11},
        // Comparisons: the codes are Direct3D's own numbers.
        {"alpha func 0", Translate(D3D::Compare, 0, D3D::AlphaFuncFallback), 8},
        {"alpha func 5", Translate(D3D::Compare, Vorn::CMP_GREATER, D3D::AlphaFuncFallback), 5},
        {"stencil func 42", Translate(D3D::Compare, 42, 42), 42},
        // Increment and decrement are the wrapping operations.
        {"stencil op 3", Translate(D3D::StencilOp, Vorn::STENCILOP_INCR, 0), 7},
        {"stencil op 0", Translate(D3D::StencilOp, Vorn::STENCILOP_ZERO, 0), 2},
        {"fog mode 7", Translate(D3D::FogMode, Vorn::FOG_LINEAR, Vorn::kNotInTable), 3},
        {"fog mode 4", Translate(D3D::FogMode, 4, Vorn::kNotInTable), Vorn::kNotInTable},
        {"fog state density", Translate(D3D::FogState, Vorn::FOG_DENSITY, 0), 38},
        {"state lighting", Translate(D3D::State, Vorn::STATE_LIGHTING, 0), 137},
        {"state 7", Translate(D3D::State, 7, Vorn::kNotInTable), Vorn::kNotInTable},
        {"cull 1", Translate(D3D::CullMode, Vorn::CULL_CCW, 0), 3},
        {"fill 2", Translate(D3D::FillMode, Vorn::FILL_SOLID, 0), 3},
        // ParamTex(0, 2): clamp in u, one value for the mip filter as well.
        {"sampler 0", Translate(D3D::SamplerState9, Vorn::TEX_WRAP_U, 0), 1},
        {"stage state 5", Translate(D3D::TextureStageState8, Vorn::TEX_MIN_FILTER, 5), 17},
        {"sampler 3", Translate(D3D::SamplerState9, 3, 3), 3},
        {"tex value 2", Translate(D3D::TexValue, Vorn::TEX_CLAMP, 2), 3},
        {"tex value 6", Translate(D3D::TexValue, Vorn::TEX_LINEAR, 6), 2},
        {"stage param 14", Translate(D3D::StageParam, Vorn::STAGE_ALPHA_ARG2, 14), 6},
        {"stage param 10", Translate(D3D::StageParam, 10, 10), 10},
        {"stage value 19", Translate(D3D::StageValue, Vorn::STAGE_SELECT_ARG1, 19), 2},
        {"stage value 5", Translate(D3D::StageValue, Vorn::STAGE_DIFFUSE, 5), 0},
        {"stage value 20", Translate(D3D::StageValue, 20, 20), 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(RenderCodes, TranslateIsAConstantExpression)
{
    // Back-ends may build their own tables from these at compile time.
    static_assert(Translate(D3D::Compare, Vorn::CMP_ALWAYS, 0) == 8, "");
    static_assert(Translate(D3D::Compare, ~0UL, 1) == 1, "the marker itself is not a code");
    SUCCEED();
}

} // namespace
