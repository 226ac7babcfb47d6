// Mesh records from assimp scenes.
#include "gfx3d.h"

void gfx3d_read_mesh(const aiScene*, int, gfx3d_mesh*) {}
void gfx3d_load_model(const char*, const char*, gfx3d_mesh*) {}
