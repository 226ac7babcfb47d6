// MPEG-1 playback against a millisecond clock.
#include <marzipan/video.h>

#include <cmath>
#include <cstdio>

#include "video_decoder.h"

// A lag beyond this is not caught up: the schedule restarts from the current time.
static constexpr double kResyncLagMs = 1000.0;

static void video_get_frame(video_player* player) {
    player->frame = video_decoder_next(player->plm);
}

static void video_show_frame(video_player* player, uint8_t* dest) {
    if (player->frame)
        video_picture_to_rgbx(player->frame, dest, VIDEO_CANVAS_STRIDE, VIDEO_CANVAS_SIDE,
                              VIDEO_CANVAS_SIDE);
}

void video_open(const char* filename, video_player* player) {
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
    if (!player->plm) return;
    const double t = time;
    if (player->next_frame_time == 0.0 || t - player->next_frame_time > kResyncLagMs) {
        video_get_frame(player);
        video_show_frame(player, dest);
        player->next_frame_time = player->frame_duration + t;
        return;
    }
    bool decoded = false;
    while (t >= player->next_frame_time) {
        video_get_frame(player);
        player->next_frame_time = player->frame_duration + player->next_frame_time;
        decoded = true;
    }
    // Pictures decoded before the last one in this step are never shown.
    if (decoded) video_show_frame(player, dest);
}

void video_close(video_player* player) {
    video_decoder_close(player->plm);
    player->plm = nullptr;
    player->frame = nullptr;
}
