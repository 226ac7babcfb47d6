#include "music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace {
#if defined(__linux__)
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card ALSA reports each failed probe of SDL's device search on
// stderr. The demo stays silent there, as it does for every other audio failure, so ALSA gets
// a handler that drops its messages. The library stays loaded: SDL's own dlopen later shares
// this instance and its handler.
void quieten_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(ignore_alsa_message);
}
#else
void quieten_alsa() {}
#endif
}  // namespace

// The demo's SDL_Init covers video only; the audio subsystem is brought up here. No result is
// tested: without a device or a readable file each later call fails quietly and the demo runs
// on in silence. The music is never stopped or freed.
void audioinit() {
    quieten_alsa();
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    // No changes allowed: SDL converts to whatever the device needs, so the mix itself always
    // runs at 44100 Hz, 16-bit stereo, like the music file.
    Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 2048, nullptr, 0);
    Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
    // A WAV opened as music is streamed from disk in small pieces, never decoded whole.
    static Mix_Music* music = Mix_LoadMUS("assets/marzipan.wav");  // lives for the whole run
    Mix_PlayMusic(music, -1);  // -1: loop without end; the mixing runs on SDL's audio thread
}
