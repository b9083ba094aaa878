// Vertex and index buffers of the Direct3D 9 renderer: the cases both Direct3D
// back-ends share (Direct3D 9's own calls differ only in what no getter shows).
#include "Backend9.h"

#include "BufferCases.inc"
