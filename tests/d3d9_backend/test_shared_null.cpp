// The cases every back-end shares, on the Direct3D 9 one.
#include "Backend9.h"

#define BACKEND_SUITE(name) Direct3D9##name
#include "NullCases.inc"
#include "FailureCases.inc"
