// The cases every back-end shares, on the Direct3D 8 one.
#include "Backend8.h"

#define BACKEND_SUITE(name) Direct3D8##name
#include "NullCases.inc"
#include "FailureCases.inc"
