// The demo's models, each built in the part order its scene draws them in.
#pragma once

#include "mesh.h"

Model build_quillon_cake();  // sponge, board and wicks, icing, decorations, candles, flames
Model build_mowl_cake();     // sponge, chocolate and wicks, stand, cream, flames, candles
Model build_shark();         // eyes, belly, body, fins, party hat, mouth and gills
Model build_sheep();         // head and legs, wool
// The monitor body (case, bezel, dark parts) and its screen glass, scaled together so that
// both fit inside the unit sphere; the screen's texture is screen_width x screen_height.
void build_monitor(Model& body, Model& screen, int screen_width, int screen_height);
