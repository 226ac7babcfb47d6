#include "music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

#include "wav_header.h"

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

// The demo's SDL_Init covers video only; the audio subsystem is brought up here. No SDL result
// is tested: without a device or a file each later call fails quietly and the demo runs on in
// silence. A file whose header is nonsense never reaches SDL_mixer (its WAV loader trusts the
// header): one line says so and the demo runs on without music. The music is never stopped or
// freed.
void audioinit() {
    constexpr const char* kMusicFile = "assets/marzipan.wav";
    wav_info info;
    std::string reason;
    const wav_status music = wav_read_info(kMusicFile, &info, &reason);
    if (music == wav_status::invalid)
        std::fprintf(stderr, "%s: %s; running without music\n", kMusicFile, reason.c_str());
    quieten_alsa();
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    // No changes allowed: SDL converts to whatever the device needs, so the mix itself always
    // runs at 44100 Hz, 16-bit stereo, like the music file.
    Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 2048, nullptr, 0);
    Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
    // A WAV opened as music is streamed from disk in small pieces, never decoded whole.
    if (music != wav_status::ok) return;
    static Mix_Music* track = Mix_LoadMUS(kMusicFile);  // lives for the whole run
    Mix_PlayMusic(track, -1);  // -1: loop without end; the mixing runs on SDL's audio thread
}
