// The demo's entry: the demo's app, run as its command line asks (a window by default).
#include "demo_app.h"

int main(int argc, char* argv[]) {
    const app_config config = demo_app_config();
    return app_run(argc, argv, &config);
}
