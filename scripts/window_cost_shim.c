/* window_cost_shim: preloaded into the demo by scripts/window_cost.sh. Counts the presented
 * frames (SDL_RenderPresent, SDL_UpdateWindowSurface) and splits the main thread's processor
 * time by the SDL calls that open each phase of a frame:
 *   events  from the first SDL_PollEvent after a present,
 *   draw    from SDL_GetTicks (the frame's moment) on,
 *   present from SDL_RenderClear, SDL_UpdateTexture or SDL_GetWindowSurface until the present
 *           returns (upload, scale and show),
 *   wait    from then until the next frame's events (pacing).
 * The counters live in the file named by $WINDOW_COST_COUNTERS (created by the script), as
 * native 64-bit words: presents, events ns, draw ns, present ns, wait ns, monotonic ns of the
 * last present. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { PRESENTS, EVENTS, DRAW, PRESENT, WAIT, LAST_PRESENT, WORDS };
enum phase {
    OUTSIDE = 0,
    IN_EVENTS = EVENTS,
    IN_DRAW = DRAW,
    IN_PRESENT = PRESENT,
    IN_WAIT = WAIT
};

static volatile uint64_t fallback[WORDS];
static volatile uint64_t* counters = fallback;
static enum phase phase = OUTSIDE;
static uint64_t mark;

static uint64_t clock_ns(clockid_t id) {
    struct timespec t;
    clock_gettime(id, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static int on_main_thread(void) {
    return syscall(SYS_gettid) == getpid();
}

__attribute__((constructor)) static void map_counters(void) {
    const char* path = getenv("WINDOW_COST_COUNTERS");
    if (!path) return;
    const int fd = open(path, O_RDWR);
    if (fd < 0) return;
    void* m = mmap(NULL, sizeof(uint64_t) * WORDS, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (m != MAP_FAILED) counters = m;
}

static void enter(enum phase next) {
    const uint64_t now = clock_ns(CLOCK_THREAD_CPUTIME_ID);
    if (phase != OUTSIDE) counters[phase] += now - mark;
    mark = now;
    phase = next;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

typedef union SDL_Event SDL_Event;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_Rect SDL_Rect;

int SDL_PollEvent(SDL_Event* event) {
    static __typeof__(&SDL_PollEvent) real;
    if (!real) real = REAL(SDL_PollEvent);
    if (on_main_thread() && (phase == OUTSIDE || phase == IN_WAIT)) enter(IN_EVENTS);
    return real(event);
}

uint32_t SDL_GetTicks(void) {
    static __typeof__(&SDL_GetTicks) real;
    if (!real) real = REAL(SDL_GetTicks);
    if (on_main_thread() && phase == IN_EVENTS) enter(IN_DRAW);
    return real();
}

static void present_starts(void) {
    if (on_main_thread() && phase == IN_DRAW) enter(IN_PRESENT);
}

static void presented(void) {
    if (!on_main_thread()) return;
    counters[PRESENTS]++;
    counters[LAST_PRESENT] = clock_ns(CLOCK_MONOTONIC);
    if (phase != OUTSIDE) enter(IN_WAIT);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    static __typeof__(&SDL_RenderClear) real;
    if (!real) real = REAL(SDL_RenderClear);
    present_starts();
    return real(renderer);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static __typeof__(&SDL_UpdateTexture) real;
    if (!real) real = REAL(SDL_UpdateTexture);
    present_starts();
    return real(texture, rect, pixels, pitch);
}

SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    static __typeof__(&SDL_GetWindowSurface) real;
    if (!real) real = REAL(SDL_GetWindowSurface);
    present_starts();
    return real(window);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static __typeof__(&SDL_RenderPresent) real;
    if (!real) real = REAL(SDL_RenderPresent);
    real(renderer);
    presented();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static __typeof__(&SDL_UpdateWindowSurface) real;
    if (!real) real = REAL(SDL_UpdateWindowSurface);
    const int r = real(window);
    presented();
    return r;
}
