// The demo as an app: its loaders as init, its timeline brought to each frame's step, its frame
// drawn band by band. The window program and the capture tool run it.
#pragma once

#include <marzipan/app.h>

// The demo's app: title "Voyage Into The Marzipan Lantern Continuum", program name "demo",
// the assets directory "assets" with the music "marzipan.wav", one step per drawn frame in the
// window.
app_config demo_app_config();
