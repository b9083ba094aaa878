// The failure switches of SetFailure, as the platform's own calls read them.
#pragma once

namespace vorn_platform {

bool failing(const char* call);

} // namespace vorn_platform
