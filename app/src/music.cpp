#include "music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "regular_file.h"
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

// The music file as SDL_mixer reads it: a plain header built from the checked format, then the
// file's samples, read from disk on demand. No other chunk of the file (loop points, tags, whose
// counts SDL_mixer trusts) ever reaches its parser.
struct checked_wav {
    SDL_RWops* file;
    uint8_t header[WAV_PLAIN_HEADER_BYTES];
    int64_t data_offset;  // in the file
    int64_t size;         // of the stream: header and samples
    int64_t at;           // read position in the stream
    int64_t rotation;     // the samples' first byte in the stream is this one of the file's
};

checked_wav* state_of(SDL_RWops* rw) {
    return static_cast<checked_wav*>(rw->hidden.unknown.data1);
}

Sint64 checked_size(SDL_RWops* rw) {
    return state_of(rw)->size;
}

Sint64 checked_seek(SDL_RWops* rw, Sint64 offset, int whence) {
    checked_wav* w = state_of(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? w->at : w->size;
    if (offset < -base || offset > w->size - base) return SDL_SetError("seek out of range");
    w->at = base + offset;
    return w->at;
}

size_t checked_read(SDL_RWops* rw, void* out, size_t size, size_t count) {
    checked_wav* w = state_of(rw);
    if (size == 0 || count > static_cast<size_t>(w->size) / size) count = 0;
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(size * count), w->size - w->at);
    uint8_t* to = static_cast<uint8_t*>(out);
    int64_t done = 0;
    if (want > 0 && w->at < static_cast<int64_t>(WAV_PLAIN_HEADER_BYTES)) {
        done = std::min<int64_t>(want, WAV_PLAIN_HEADER_BYTES - w->at);
        std::memcpy(to, w->header + w->at, static_cast<size_t>(done));
    }
    // The samples, turned round to begin `rotation` bytes in: looped, they are the same sound
    // as the file looped from its start, heard from that point on.
    const int64_t samples = w->size - static_cast<int64_t>(WAV_PLAIN_HEADER_BYTES);
    while (done < want) {
        const int64_t at = (w->at + done - WAV_PLAIN_HEADER_BYTES + w->rotation) % samples;
        const int64_t piece = std::min(want - done, samples - at);
        const int64_t in_file = w->data_offset + at;
        if (SDL_RWseek(w->file, in_file, RW_SEEK_SET) != in_file) break;
        const auto got =
            static_cast<int64_t>(SDL_RWread(w->file, to + done, 1, static_cast<size_t>(piece)));
        done += got;
        if (got < piece) break;
    }
    w->at += done;
    return size == 0 ? 0 : static_cast<size_t>(done) / size;
}

size_t checked_write(SDL_RWops*, const void*, size_t, size_t) {
    return 0;
}

int checked_close(SDL_RWops* rw) {
    checked_wav* w = state_of(rw);
    const int closed = SDL_RWclose(w->file);
    delete w;
    SDL_FreeRW(rw);
    return closed;
}

// Null when the file cannot be opened. The samples start `from_ms` milliseconds in.
SDL_RWops* open_checked_wav(const char* path, const wav_info& info, uint64_t from_ms) {
    std::FILE* opened = fopen_regular_file(path);
    SDL_RWops* file = opened ? SDL_RWFromFP(opened, SDL_TRUE) : nullptr;
    if (opened && !file) std::fclose(opened);
    SDL_RWops* rw = file ? SDL_AllocRW() : nullptr;
    if (!rw) {
        if (file) SDL_RWclose(file);
        return nullptr;
    }
    checked_wav* w = new checked_wav{file,
                                     {},
                                     static_cast<int64_t>(info.data_offset),
                                     static_cast<int64_t>(WAV_PLAIN_HEADER_BYTES + info.data_bytes),
                                     0,
                                     0};
    const uint64_t frames = info.block_align ? info.data_bytes / info.block_align : 0;
    if (frames)
        w->rotation =
            static_cast<int64_t>(from_ms * info.sample_rate / 1000 % frames * info.block_align);
    wav_plain_header(info, w->header);
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = checked_size;
    rw->seek = checked_seek;
    rw->read = checked_read;
    rw->write = checked_write;
    rw->close = checked_close;
    rw->hidden.unknown.data1 = w;
    return rw;
}
}  // namespace

// The window's SDL_Init covers video only; the audio subsystem is brought up here. No SDL result
// is tested: without a device or a file each later call fails quietly and the app runs on in
// silence. A file whose header is nonsense never reaches SDL_mixer (its WAV loader trusts the
// header): one line says so and the app runs on without music. A usable file reaches it only
// as its checked format and samples. The music is never stopped or freed.
void app_music_start(const char* path, uint64_t from_ms) {
    wav_info info;
    std::string reason;
    const wav_status music = wav_read_info(path, &info, &reason);
    if (music == wav_status::invalid)
        std::fprintf(stderr, "%s: %s; running without music\n", path, reason.c_str());
    quieten_alsa();
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    // No changes allowed: SDL converts to whatever the device needs, so the mix itself always
    // runs at 44100 Hz, 16-bit stereo, like the music file.
    Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 2048, nullptr, 0);
    Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
    // A WAV opened as music is streamed from disk in small pieces, never decoded whole.
    if (music != wav_status::ok) return;
    SDL_RWops* checked = open_checked_wav(path, info, from_ms);
    if (!checked) return;
    static Mix_Music* track = Mix_LoadMUS_RW(checked, 1);  // lives for the whole run
    Mix_PlayMusic(track, -1);  // -1: loop without end; the mixing runs on SDL's audio thread
}

void audioinit() {
    app_music_start("assets/marzipan.wav", 0);
}
