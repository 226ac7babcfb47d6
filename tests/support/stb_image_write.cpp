// stb_image_write for the tests that make picture fixtures; the engine's own copy is internal to
// it, so the two do not clash.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
