// Music: a WAV file streamed from disk through SDL_mixer and looped for the whole run.
#pragma once

#include <cstdint>

// Opens the default output at 44100 Hz, sets half volume and starts the looped music at from_ms
// milliseconds into it, in the background. Without a device or file the app stays silent; a
// file that is not a usable WAV file gets one line on standard error.
void app_music_start(const char* path, uint64_t from_ms);
// The demo's music, "assets/marzipan.wav" from the start.
void audioinit();
