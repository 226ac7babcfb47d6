#include "frame.h"

#include "plasma.h"
#include "scenes.h"
#include "scroller.h"

uint32_t pixels[GFX_BUFFER_PIXELS];

demo_frame_info demo_frame(uint32_t* dest, demo_timeline* tl, uint32_t ticks) {
    demo_frame_info info{};
    gfx_cls(dest, 0);
    plasma_frame(dest, ticks);

    info.mcake_x = tl->mcake_x;
    mcakemodel(dest, ticks, tl->mcake_x, 0.0, 1.0);
    tl->mcake_x += kCakeStep;

    info.cake_x = tl->cake_x;
    cakemodel(dest, ticks, tl->cake_x, 0.0, 0.0);
    tl->cake_x += kCakeStep;

    tl->screen_counter = (tl->screen_counter + 1) % 30;
    info.monitor_x = tl->monitor_x;
    crtmodel(dest, ticks, tl->monitor_x, 0.0, 0.0);
    if (tl->screen_counter <= 15) {
        info.screen = 1;
        crtscrmodel(dest, ticks, tl->monitor_x, 0.0, 0.0);
    } else {
        info.screen = 2;
        crtscrmodel2(dest, ticks, tl->monitor_x, 0.0, 0.0);
    }
    tl->monitor_x += kMonitorStep;

    // The whole cycle restarts together once the second cake has crossed the screen.
    if (tl->mcake_x > 60.0) {
        tl->mcake_x = -10.0;
        tl->monitor_x = -15.0;
        tl->cake_x = -30.0;
        tl->shark_x = -35.0;
    }

    info.shark_x = tl->shark_x;
    sharkmodel(dest, ticks, tl->shark_x, 0.0, 0.0);
    tl->shark_x += kSharkStep;

    scroller_frame(dest, ticks);
    return info;
}
