// Recordings of an app's frames, in step with the clock: frame k (from 0) is drawn for the
// moment from + k / fps (app_moment_of_frame), and the music starts at the same moment.
// - video: an MP4 or Matroska file (video_writer.h) that appears only when complete;
// - pipe: every frame, enlarged, as packed RGB24 on standard output.
// A bar shows the progress of long runs on standard error; SIGINT and SIGTERM stop the run with
// nothing left behind and status 128 + the signal.
#pragma once

#include "app_session.h"

// Records as s->options asks (mode video or pipe), with the music file `music` (null: none).
// Runs init first unless `initialised`. Messages are one line each, "PROGRAM: ...", on
// standard error. Returns the exit status: 0, 1 for a failure, 130 or 143 when stopped.
int record_run(app_session* s, const char* music, const char* program, bool initialised);

// Prints "PROGRAM: TEXT" as one line on standard error, ending the progress bar's line first.
void record_message(const char* program, const std::string& text);
