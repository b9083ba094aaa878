// stb_image and stb_dxt compiled once, with the benchmarks' own flags.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
