// The browser tests' app: hello_web_draw on the page (marzipan_add_web_app), with its picture
// (docs/first_program.png) as an asset beside the program.
#include "hello_web_draw.h"

int main(int argc, char** argv) {
    static hello_web effect = {"first_program.png", {}};
    app_config config = {};
    config.title = "hello_web";
    config.draw = hello_web_draw;
    config.user = &effect;
    config.init = hello_web_init;
    config.banded = true;
    return app_run(argc, argv, &config);
}
