#include "TextureTest.h"
