// stb_image's decoder and stb_image_write's encoder for the demo, the tools, the examples and the
// tests. The engine compiles its own copy with every symbol static, so the two never meet.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
