// The app in a window: the 640 x 360 frame scaled by a whole factor, shown as --present asks.
#pragma once

#include "app_session.h"

// Opens the window, runs init, starts the music and draws until a close request or Escape.
// Returns 0; 1 when init fails; 255 when SDL or the window cannot be set up (one line on
// standard output).
int window_run(app_session* session);
