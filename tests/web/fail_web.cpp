// A page whose app cannot start: its init fails, as one whose data is missing would.
#include <marzipan/app.h>

namespace {
bool refuse(void*) {
    return false;
}
void draw(uint32_t* frame, const app_frame*, void*) {
    gfx_cls(frame, 0xFFFFFF00);
}
}  // namespace

int main(int argc, char** argv) {
    app_config config = {};
    config.title = "fail_web";
    config.draw = draw;
    config.init = refuse;
    return app_run(argc, argv, &config);
}
