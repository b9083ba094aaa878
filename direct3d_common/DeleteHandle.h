// The delete that the buffer and texture managers share: release the handle
// once and lower the manager's count; null does nothing.
#pragma once

namespace {

template <class Interface>
void DeleteHandle(int& liveCount, Interface* handle)
{
    if (!handle)
        return;
    handle->Release();
    --liveCount;
}

} // namespace
