#include <Vorn/Core/Matrix.h>

namespace Vorn {

// Every member is defined in the header; this puts them all in the library.
template class matrix<float>;

} // namespace Vorn
