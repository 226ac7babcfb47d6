// MPEG-1 playback against a millisecond clock.
#include "video.h"

void video_open(const char*, video_player*) {}
void video_frame(video_player*, uint8_t*, uint32_t) {}
