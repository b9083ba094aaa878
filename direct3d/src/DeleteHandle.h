// The delete that the buffer and texture managers share: release the handle
// once and lower the manager's count; null does nothing.
#pragma once

namespace Vorn {
namespace Direct3D {
namespace detail {

template <class Interface>
void DeleteHandle(int& liveCount, Interface* handle)
{
    if (!handle)
        return;
    handle->Release();
    --liveCount;
}

} // namespace detail
} // namespace Direct3D
} // namespace Vorn
