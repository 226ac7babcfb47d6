// A small effect for the browser tests: bars, a disc and a picture moving with the frame's
// ticks, step and index. It uses no library sine or cosine (the page's differ from the native
// build's in the last bit), so its page's frames equal its native frames bit for bit.
#pragma once

#include <marzipan/app.h>

struct hello_web {
    const char* picture_path;  // a PNG the effect draws, loaded by hello_web_init
    gfx_image picture;
};

// Loads the picture; a missing one is drawn as nothing.
bool hello_web_init(void* user);
// Draws the whole frame for f; user is the hello_web record.
void hello_web_draw(uint32_t* frame, const app_frame* f, void* user);
