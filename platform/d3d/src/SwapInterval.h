// How many retraces a buffer swap waits for, set through whichever GLX swap
// control the display offers. Kept apart from the device so that the X11
// headers meet no Direct3D one.
#pragma once

namespace vorn_d3d {

// Applies to the current context's drawable; false when the display offers
// no swap control (the swap then keeps the driver's own pace).
bool SetSwapInterval(int frames);

} // namespace vorn_d3d
