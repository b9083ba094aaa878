/*
 * Checks the Engine3D base through VornTest::NullRenderer: its default window and projection
 * values, the order in which the setters store their arguments, and copy construction and
 * base-class assignment over eleven fields. FogRecorder overrides all three FogFunc overloads and
 * logs each call as a parameter, an overload tag and a value. The fog test can then compare one
 * ordered list, which shows the operation each named code reaches whatever number type is passed.
 */
#include <Vorn/Engine3D.h>
#include <VornTest/NullRenderer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VornTest::NullRenderer;


TEST(Engine3D, Defaults)
{
    NullRenderer r;
    EXPECT_EQ(r.GetSizeX(), 800);
    EXPECT_EQ(r.GetSizeY(), 600);
    EXPECT_EQ(r.hWnd, nullptr);
    EXPECT_EQ(r.fullScreen, 0);
    EXPECT_EQ(r.colorBits, 32);
    EXPECT_EQ(r.backGroundR + r.backGroundG + r.backGroundB, 0);
    EXPECT_EQ(r.fov, 90.0f);
    EXPECT_EQ(r.zNear, 0.1f);
    EXPECT_EQ(r.zFar, 1000.0f);
}

TEST(Engine3D, SettersStoreInArgumentOrder)
{
    NullRenderer r;
    // Despite the name RBG, the three arguments are stored as red, green and blue.
    r.SetBackGroundRBG(10, 20, 30);
    EXPECT_EQ(r.backGroundR, 10);
    EXPECT_EQ(r.backGroundG, 20);
    EXPECT_EQ(r.backGroundB, 30);
    // The argument order is field of view, near plane, far plane.
    r.SetProjection(60, 1, 500);
    EXPECT_EQ(r.fov, 60.0f);
    EXPECT_EQ(r.zNear, 1.0f);
    EXPECT_EQ(r.zFar, 500.0f);
}

TEST(Engine3D, CopyAndAssignmentCopyTheElevenFields)
{
    NullRenderer a;
    a.sizeX = 1;
    a.sizeY = 2;
    // This handle is only compared, never used as a window.
    a.hWnd = reinterpret_cast<HWND>(0x1234);
    a.fullScreen = 3;
    a.colorBits = 16;
    a.SetBackGroundRBG(4, 5, 6);
    a.SetProjection(45, 2, 3);

    NullRenderer copied(a);
    NullRenderer assigned;
    Vorn::Engine3D& base = assigned;
    // Assignment through an Engine3D& runs the base operator. It must return the object itself and
    // still copy all eleven fields into the NullRenderer.
    EXPECT_EQ(&(base = a), &base);
    for (const NullRenderer* r : {&copied, &assigned}) {
        EXPECT_EQ(r->sizeX, 1);
        EXPECT_EQ(r->sizeY, 2);
        EXPECT_EQ(r->hWnd, a.hWnd);
        EXPECT_EQ(r->fullScreen, 3);
        EXPECT_EQ(r->colorBits, 16);
        EXPECT_EQ(r->backGroundR, 4);
        EXPECT_EQ(r->backGroundG, 5);
        EXPECT_EQ(r->backGroundB, 6);
        EXPECT_EQ(r->fov, 45.0f);
        EXPECT_EQ(r->zNear, 2.0f);
        EXPECT_EQ(r->zFar, 3.0f);
    }
}

} // namespace

namespace {

// Which of the three fog operations a call reached, with what.
struct FogRecorder : NullRenderer {
    using Vorn::Engine3D::FogFunc;
    // The int value is widened to float so that every call fits one Call record.
    void FogFunc(unsigned long parameter, int value) override { calls.push_back({parameter, "int", float(value)}); }
    void FogFunc(unsigned long parameter, float value) override { calls.push_back({parameter, "float", value}); }
    void FogFunc(unsigned long parameter, float* value) override
    {
        // A null pointer is logged as -1, so the test can still tell a call with a missing colour
        // apart.
        calls.push_back({parameter, "float*", value ? value[0] : -1.0f});
    }
    struct Call {
        unsigned long parameter;
        std::string overload;
        float value;
        bool operator==(const Call& o) const
        {
            // All three fields are compared, so EXPECT_EQ on the vectors checks the overload
            // chosen as well as the value.
            return parameter == o.parameter && overload == o.overload && value == o.value;
        }
    };
    std::vector<Call> calls;
};

// The forms the guide shows: a named mode, and start, end and density as
// whatever number type is at hand, each reaching the operation that reads it.
TEST(Engine3D, FogByNamedCodesReachesTheOperationItsParameterReads)
{
    FogRecorder r;
    float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    r.FogFunc(Vorn::FOG_MODE, Vorn::FOG_LINEAR);
    // The expected list shows that FOG_START with an int 5, and FOG_END with a double, both reach
    // the float operation. The code's type, not the number's type, picks the operation.
    r.FogFunc(Vorn::FOG_START, 5);
    r.FogFunc(Vorn::FOG_END, 22.0);
    r.FogFunc(Vorn::FOG_DENSITY, 0.5f);
    r.FogFunc(Vorn::FOG_COLOR, colour);
    // A plain 6 for FOG_MODE still reaches the int operation.
    r.FogFunc(Vorn::FOG_MODE, 6);
    using C = FogRecorder::Call;
    const std::vector<C> expected = {{1, "int", 7}, {2, "float", 5}, {3, "float", 22}, {4, "float", 0.5f},
                                     {0, "float*", 0.25f}, {1, "int", 6}};
    EXPECT_EQ(r.calls, expected);
    // Through the interface alone, too.
    Vorn::Engine3D& e = r;
    // The routing is the same when the call goes through the base reference.
    e.FogFunc(Vorn::FOG_START, 8);
    EXPECT_TRUE(r.calls.back() == (C{2, "float", 8}));
}

} // namespace
