// MPEG-1 playback against a millisecond clock.
#include <cmath>
#include <cstdio>

#include "video_decoder.h"
#include <marzipan/video.h>

// A lag beyond this is not caught up: the schedule restarts from the current time.
static constexpr double kResyncLagMs = 1000.0;

// A clock running ahead of the schedule by more than the limit, or behind the time the shown
// picture was due by more than the limit (the 32-bit count wrapped, or the caller's clock was
// reset), restarts it. A clock that only ever grows is never behind that time.
static bool out_of_step(const video_player* player, double t) {
    return t - player->next_frame_time > kResyncLagMs ||
           player->next_frame_time - t > player->frame_duration + kResyncLagMs;
}

static void video_get_frame(video_player* player) {
    player->frame = video_decoder_next(player->plm);
}

static void video_show_frame(video_player* player, uint8_t* dest) {
    if (player->frame)
        video_picture_to_rgbx(player->frame, dest, VIDEO_CANVAS_STRIDE, VIDEO_CANVAS_SIDE,
                              VIDEO_CANVAS_SIDE);
}

void video_open(const char* filename, video_player* player) {
    if (!player) return;
    player->plm = video_decoder_open(filename);
    if (!player->plm) {
        printf("Could not load video\n");
        return;
    }
    player->frame = nullptr;
    // Without a video stream the rate is 0 and the duration infinite: nothing ever falls due.
    const double rate = video_decoder_framerate(player->plm);
    player->frame_duration = rate > 0.0 ? 1000.0 / rate : HUGE_VAL;
    player->next_frame_time = 0.0;
    video_decoder_disable_audio(player->plm);
}

void video_frame(video_player* player, uint8_t* dest, uint32_t time) {
    if (!player || !dest || !player->plm) return;
    const double t = time;
    if (player->next_frame_time == 0.0 || out_of_step(player, t)) {
        video_get_frame(player);
        video_show_frame(player, dest);
        player->next_frame_time = player->frame_duration + t;
        return;
    }
    // Pictures still due after the cap are left for the next steps; once they lag by more
    // than the limit, the schedule restarts.
    int decoded = 0;
    while (t >= player->next_frame_time && decoded < VIDEO_MAX_DECODES_PER_FRAME) {
        video_get_frame(player);
        player->next_frame_time = player->frame_duration + player->next_frame_time;
        decoded++;
    }
    // Pictures decoded before the last one in this step are never shown.
    if (decoded > 0) video_show_frame(player, dest);
}

void video_close(video_player* player) {
    if (!player) return;
    video_decoder_close(player->plm);
    player->plm = nullptr;
    player->frame = nullptr;
}
