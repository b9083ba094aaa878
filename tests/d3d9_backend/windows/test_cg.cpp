// The Cg manager of the Direct3D 9 renderer on the system's Direct3D.
#include "../Backend9.h"

#include "NoProfileCases.inc"
