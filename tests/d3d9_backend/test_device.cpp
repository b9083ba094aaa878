// The Direct3D 9 renderer's device, frame and transforms: the cases both
// Direct3D back-ends share, then what only Direct3D 9 does.
#include "Backend9.h"

#include "DeviceCases.inc"

namespace {

using Direct3D9Presentation = VornTest::QuietWindowTest;

TEST_F(Direct3D9Presentation, ImmediateWindowedAndFullScreen)
{
    for (int fullScreen : {0, 1}) {
        SCOPED_TRACE(fullScreen);
        if (fullScreen)
            VORN_STAND_INS_ONLY("full screen needs a display mode the test display (Xvfb) cannot switch to");
        Direct3D9 dx;
        ASSERT_EQ(dx.Create(window, width, height, fullScreen, 32), 0);
        const VornTest::Presentation p = Backend::Presented(dx.device);
        EXPECT_EQ(p.windowed, fullScreen ? FALSE : TRUE);
        EXPECT_EQ(p.interval, unsigned(D3DPRESENT_INTERVAL_IMMEDIATE));
        dx.Delete();
    }
}

} // namespace
