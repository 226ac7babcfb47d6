// window_probe: a banded app whose every frame is one colour made from the frame's index
// (probe_colour.h), for tests of the window loop. Its quit, which runs once the last frame is
// shown, writes the file named by $WINDOW_PROBE_QUIT: the index of the last frame prepared,
// whether quit runs on init's thread, and whether prepare did; then it waits up to 20 s for
// that name with ".go" appended, so that a test can read the screen before the window closes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/probe_colour.h"
#include <marzipan/app.h>
#include <marzipan/gfx.h>

namespace {
std::thread::id init_thread;
uint32_t alpha = 0;   // set by init, read by every prepare
uint32_t colour = 0;  // set by prepare, read by every band's draw
uint64_t last_index = 0;
bool prepared_off_init_thread = false;

bool init(void*) {
    init_thread = std::this_thread::get_id();
    alpha = 0xFF;
    return true;
}

void prepare(const app_frame* f, void*) {
    colour = probe_colour(f->index) << 8 | alpha;
    last_index = f->index;
    prepared_off_init_thread = std::this_thread::get_id() != init_thread;
}

void draw(uint32_t* frame, const app_frame*, void*) {
    gfx_cls(frame, colour);
}

void quit(void*) {
    const char* path = std::getenv("WINDOW_PROBE_QUIT");
    if (!path) return;
    const std::string go = std::string(path) + ".go";
    const std::string partial = std::string(path) + ".partial";
    if (FILE* f = std::fopen(partial.c_str(), "w")) {
        std::fprintf(f, "%llu %d %d\n", static_cast<unsigned long long>(last_index),
                     std::this_thread::get_id() == init_thread, prepared_off_init_thread);
        std::fclose(f);
        std::rename(partial.c_str(), path);  // complete when the test sees it
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (access(go.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
}  // namespace

int main(int argc, char** argv) {
    app_config app{};
    app.title = "window_probe";
    app.draw = draw;
    app.init = init;
    app.quit = quit;
    app.prepare = prepare;
    app.banded = true;
    app.windowed_scale = 1;
    return app_run(argc, argv, &app);
}
