// The one translation unit that compiles stb_image's decoder for the demo and its tests.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
