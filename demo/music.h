// Music: "assets/marzipan.wav" streamed from disk and looped for the whole run.
#pragma once

// Opens the default output at 44100 Hz, sets half volume and starts the looped music in the
// background. Tests nothing and prints nothing; without a device or file the demo stays silent.
void audioinit();
