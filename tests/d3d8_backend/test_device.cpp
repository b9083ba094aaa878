// The Direct3D 8 renderer's device, frame and transforms: the cases both
// Direct3D back-ends share, then what Direct3D 8 does differently.
#include "Backend8.h"

#include "DeviceCases.inc"

namespace {

using Direct3D8Presentation = VornTest::QuietWindowTest;

TEST_F(Direct3D8Presentation, FullScreenTakesTheDefaultInterval)
{
    VORN_STAND_INS_ONLY("Direct3D 8 gives its presentation parameters back only on our Direct3D");
    Direct3D8 dx;
    ASSERT_EQ(dx.Create(window, 800, 600, 1, 32), 0);
    const VornTest::Presentation p = Backend::Presented(dx.device);
    EXPECT_EQ(p.interval, unsigned(D3DPRESENT_INTERVAL_DEFAULT));
    EXPECT_EQ(p.windowed, FALSE);
    dx.Delete();
}

} // namespace
