// The Cg manager of the Direct3D 8 renderer on the system's Direct3D.
#include "../Backend8.h"

#include "NoProfileCases.inc"
