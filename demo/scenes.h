// The model scenes: two cakes, a shark, a CRT monitor with two screens, and an unscheduled sheep.
// Loaders run once at start-up; draw functions clear the depth buffer and draw their meshes.
#pragma once

#include <cstdint>

#include <marzipan/gfx3d.h>

extern double zbuffer[GFX_FRAME_PIXELS];

// assimp post-processing of the scene files: the engine's set with the winding flipped.
constexpr unsigned kSceneImportFlags = GFX3D_IMPORT_SCENE;

extern gfx3d_mesh cake0, cake1, cake2, cake3, cake4, cake5;
extern gfx3d_mesh mcake0, mcake1, mcake2, mcake3, mcake4, mcake5;
extern gfx3d_mesh shark0, shark1, shark2, shark3, shark4, shark5;
extern gfx3d_mesh sheep0, sheep1;
extern gfx3d_mesh crt0, crt1, crt2, crtscr, crtscr2;

void cake_init();
void mcake_init();
void shark_init();
void sheep_init();
void crt_init();
void crtscr_init();
void crtscr2_init();

void cakemodel(uint32_t* dest, uint32_t ticks, double x, double y, double z);
void mcakemodel(uint32_t* dest, uint32_t ticks, double x, double y, double z);
void sharkmodel(uint32_t* dest, uint32_t ticks, double x, double y, double z);
void sheepmodel(uint32_t* dest, uint32_t ticks);
void crtmodel(uint32_t* dest, uint32_t ticks, double x, double y, double z);
void crtscrmodel(uint32_t* dest, uint32_t ticks, double x, double y, double z);
void crtscrmodel2(uint32_t* dest, uint32_t ticks, double x, double y, double z);

// Reads meshes 0..count-1 of `path` into records[0..count-1]; prints the import failure line
// when the file cannot be imported. Meshes the file does not have leave their records empty.
void load_scene_meshes(const char* path, gfx3d_mesh* const* records, int count);
