// Drawing in row bands: the pool itself (bands, split, sync), and every primitive and mesh
// renderer drawn with 1, 2, 3 and 4 threads and with odd fixed splits, bit for bit the same as
// on one thread.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/gfx3d_target.h"
#include <marzipan/bands.h>
#include <marzipan/gfx3d.h>

namespace {

// ---- The pool ---------------------------------------------------------------------------------

struct PoolDeleter {
    void operator()(gfx_bands* p) const { gfx_bands_destroy(p); }
};
using Pool = std::unique_ptr<gfx_bands, PoolDeleter>;

Pool make_pool(int threads, std::vector<int> first_rows = {}) {
    Pool p(gfx_bands_create(threads));
    if (!first_rows.empty()) gfx_bands_set_split(p.get(), first_rows.data());
    return p;
}

// The bands of one run, as the drawing function saw them.
std::vector<gfx_band> bands_of_one_run(gfx_bands* pool) {
    std::mutex m;
    std::vector<gfx_band> seen;
    gfx_bands_draw(pool, [&](const gfx_band& band) {
        const gfx_band current = gfx_band_current();
        EXPECT_EQ(std::memcmp(&current, &band, sizeof band), 0);
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(band);
    });
    std::sort(seen.begin(), seen.end(),
              [](const gfx_band& a, const gfx_band& b) { return a.index < b.index; });
    return seen;
}

// The bands cover rows 0..359 in order, without gap or overlap.
void expect_tiling(const std::vector<gfx_band>& bands, int count) {
    ASSERT_EQ(static_cast<int>(bands.size()), count);
    int row = 0;
    for (int k = 0; k < count; k++) {
        EXPECT_EQ(bands[k].index, k);
        EXPECT_EQ(bands[k].count, count);
        EXPECT_EQ(bands[k].first_row, row);
        EXPECT_GE(bands[k].end_row, bands[k].first_row);
        row = bands[k].end_row;
    }
    EXPECT_EQ(row, GFX_HEIGHT);
}

TEST(BandPool, OneBandPerThreadCoveringTheFrame) {
    for (int threads : {1, 2, 3, 4}) {
        Pool pool = make_pool(threads);
        ASSERT_EQ(gfx_bands_count(pool.get()), threads);
        for (int run = 0; run < 3; run++) expect_tiling(bands_of_one_run(pool.get()), threads);
    }
    // Outside a run, and with no pool at all, the one band is the whole frame.
    const gfx_band outside = gfx_band_current();
    EXPECT_EQ(outside.count, 1);
    EXPECT_EQ(outside.first_row, 0);
    EXPECT_EQ(outside.end_row, GFX_HEIGHT);
    expect_tiling(bands_of_one_run(nullptr), 1);
}

TEST(BandPool, FixedSplitsAreClampedAndOrdered) {
    struct Case {
        int threads;
        std::vector<int> asked, first_rows;
    };
    const Case cases[] = {
        {2, {1}, {0, 1}},
        {2, {0}, {0, 0}},  // an empty top band
        {2, {360}, {0, 360}},
        {3, {0, 359}, {0, 0, 359}},
        {3, {200, 100}, {0, 200, 200}},
        {4, {-5, 97, 900}, {0, 0, 97, 360}},
    };
    for (const Case& c : cases) {
        Pool pool = make_pool(c.threads, c.asked);
        std::vector<int> rows(c.threads);
        gfx_bands_get_split(pool.get(), rows.data());
        EXPECT_EQ(rows, c.first_rows);
        const std::vector<gfx_band> bands = bands_of_one_run(pool.get());
        expect_tiling(bands, c.threads);
        for (int k = 0; k < c.threads; k++) EXPECT_EQ(bands[k].first_row, c.first_rows[k]);
    }
}

// Work only in the top quarter of the frame: the boundary moves up, never below its minimum
// band height, and a fixed split does not move.
TEST(BandPool, AdaptiveSplitFollowsTheWork) {
    Pool pool = make_pool(2);
    auto top_heavy = [](const gfx_band& band) {
        const int heavy_rows = std::max(0, std::min(band.end_row, 90) - band.first_row);
        std::this_thread::sleep_for(std::chrono::microseconds(40 * heavy_rows));
    };
    int rows[2];
    for (int run = 0; run < 40; run++) {
        gfx_bands_draw(pool.get(), top_heavy);
        gfx_bands_get_split(pool.get(), rows);
        ASSERT_GE(rows[1], 4) << "run " << run;
    }
    EXPECT_LT(rows[1], 130);

    const int fixed[] = {300};
    gfx_bands_set_split(pool.get(), fixed);
    for (int run = 0; run < 5; run++) gfx_bands_draw(pool.get(), top_heavy);
    gfx_bands_get_split(pool.get(), rows);
    EXPECT_EQ(rows[1], 300);
    gfx_bands_set_split(pool.get(), nullptr);  // back to adaptive, from an even split
    gfx_bands_get_split(pool.get(), rows);
    EXPECT_EQ(rows[1], 180);
}

TEST(BandPool, SyncLetsEveryBandSeeWhatAllWroteBefore) {
    Pool pool = make_pool(4);
    int written[4] = {};
    std::atomic<int> mismatches{0};
    for (int run = 1; run <= 50; run++) {
        gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
            written[band.index] = run;
            gfx_band_sync();
            for (int k = 0; k < 4; k++)
                if (written[k] != run) mismatches++;
            gfx_band_sync();  // nobody writes the next value before all have read
        });
    }
    EXPECT_EQ(mismatches.load(), 0);
}

// Idle workers sleep until shortly before a run of a steadily paced pool is due. Every band of
// every run still runs, each on a thread of its own, whether the run comes at the pace, early,
// late, or after a pause longer than any pace.
TEST(BandPool, WorkersWakeForRunsOnPaceEarlyLateAndAfterAPause) {
    Pool pool = make_pool(3);
    auto run_on_distinct_threads = [&](const char* when) {
        std::mutex m;
        std::vector<std::thread::id> threads;
        gfx_bands_draw(pool.get(), [&](const gfx_band&) {
            std::lock_guard<std::mutex> lock(m);
            threads.push_back(std::this_thread::get_id());
        });
        std::sort(threads.begin(), threads.end());
        EXPECT_EQ(threads.size(), 3u) << when;
        EXPECT_EQ(std::unique(threads.begin(), threads.end()), threads.end()) << when;
    };
    using std::chrono::milliseconds;
    for (int run = 0; run < 10; run++) {
        run_on_distinct_threads("on a 3 ms pace");
        std::this_thread::sleep_for(milliseconds(3));
    }
    run_on_distinct_threads("early, right after the last run");
    std::this_thread::sleep_for(milliseconds(3));
    run_on_distinct_threads("on the pace again");
    std::this_thread::sleep_for(milliseconds(12));
    run_on_distinct_threads("late, after the workers gave up waiting");
    std::this_thread::sleep_for(milliseconds(150));
    run_on_distinct_threads("after a pause longer than any pace");
}

TEST(BandPool, NestedDrawRunsOnceInTheCallersBand) {
    Pool pool = make_pool(3);
    std::atomic<int> inner_runs{0};
    std::atomic<int> wrong_band{0};
    gfx_bands_draw(pool.get(), [&](const gfx_band& outer) {
        gfx_bands_draw(pool.get(), [&](const gfx_band& inner) {
            inner_runs++;
            if (inner.index != outer.index || inner.first_row != outer.first_row) wrong_band++;
        });
    });
    EXPECT_EQ(inner_runs.load(), 3);
    EXPECT_EQ(wrong_band.load(), 0);
}

// The bands a run is drawn on, asked for in turn on a pool of three threads: clamped into
// 1..3, one band per thread with band 0 on the calling thread, covering the frame; a new count
// drops a fixed split for an even one. Ignored inside a band and for a null pool.
TEST(BandPool, RunsDrawOnTheActiveBands) {
    Pool pool = make_pool(3, {100, 200});
    EXPECT_EQ(gfx_bands_active(pool.get()), 3);
    const struct {
        int asked, active;
    } cases[] = {{2, 2}, {1, 1}, {0, 1}, {3, 3}, {9, 3}, {-2, 1}, {2, 2}};
    for (const auto& c : cases) {
        gfx_bands_set_active(pool.get(), c.asked);
        EXPECT_EQ(gfx_bands_active(pool.get()), c.active) << "asked " << c.asked;
        EXPECT_EQ(gfx_bands_count(pool.get()), 3);
        const std::thread::id caller = std::this_thread::get_id();
        std::mutex m;
        std::vector<std::thread::id> threads;
        gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
            std::lock_guard<std::mutex> lock(m);
            if (band.index == 0) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
            }
            threads.push_back(std::this_thread::get_id());
        });
        std::sort(threads.begin(), threads.end());
        EXPECT_EQ(std::unique(threads.begin(), threads.end()) - threads.begin(), c.active)
            << "asked " << c.asked;
        expect_tiling(bands_of_one_run(pool.get()), c.active);
    }
    gfx_bands_set_active(pool.get(), 3);
    int rows[3];
    gfx_bands_get_split(pool.get(), rows);
    EXPECT_EQ(rows[1], 120);  // even again: the fixed 100 and 200 are gone
    EXPECT_EQ(rows[2], 240);

    gfx_bands_draw(pool.get(), [&](const gfx_band&) { gfx_bands_set_active(pool.get(), 1); });
    EXPECT_EQ(gfx_bands_active(pool.get()), 3);
    gfx_bands_set_active(nullptr, 2);
    EXPECT_EQ(gfx_bands_active(nullptr), 1);
}

#if defined(__linux__)
// Processor seconds the thread with this clock has used.
double cpu_seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A worker left out of the runs sleeps: after runs on both bands at a steady 3 ms pace, it
// sleeps until shortly before the next run is due and then waits for it awake, for 0.3 ms at
// least. Left out from that run on, it does not wait awake for it, nor for any of the 40 runs on
// one band at that pace that follow. Then it draws its band again.
TEST(BandPool, WorkersLeftOutSleepThroughTheRuns) {
    Pool pool = make_pool(2);
    std::atomic<clockid_t> worker_clock{};
    std::atomic<int> worker_runs{0};
    auto run = [&] {
        gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
            if (band.index == 0) return;
            clockid_t clock;
            if (pthread_getcpuclockid(pthread_self(), &clock) == 0) worker_clock = clock;
            worker_runs++;
        });
    };
    using std::chrono::milliseconds;
    for (int k = 0; k < 10; k++) {
        if (k > 0) std::this_thread::sleep_for(milliseconds(3));
        run();
    }
    ASSERT_EQ(worker_runs.load(), 10);
    gfx_bands_set_active(pool.get(), 1);  // before the worker's wait for the next run
    const double before = cpu_seconds(worker_clock);
    for (int k = 0; k < 40; k++) {
        std::this_thread::sleep_for(milliseconds(3));
        run();
    }
    const double spent = cpu_seconds(worker_clock) - before;
    EXPECT_EQ(worker_runs.load(), 10);
    EXPECT_LT(spent, 0.0002);
    gfx_bands_set_active(pool.get(), 2);
    run();
    EXPECT_EQ(worker_runs.load(), 11);
}

// The CPUs the calling thread may run on.
cpu_set_t own_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof set, &set);
    return set;
}

// A bound pool runs each band on a thread bound to one CPU, a different one for each band, the
// caller's being the CPU it was on; destroying the pool gives the caller back its CPUs.
TEST(BandPool, BoundThreadsEachKeepToACPUOfTheirOwn) {
    const cpu_set_t before = own_cpus();
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "fewer than 2 CPUs to bind to";
    Pool pool = make_pool(2);
    ASSERT_TRUE(gfx_bands_bind_threads(pool.get()));
    EXPECT_TRUE(gfx_bands_bind_threads(pool.get())) << "binding again keeps the binding";
    // The caller's one CPU, read from its binding: a sched_getcpu() before binding could be
    // stale by the time the binding reads it, if the thread moved in between.
    cpu_set_t caller = own_cpus();
    ASSERT_EQ(CPU_COUNT(&caller), 1);
    int here = 0;
    while (!CPU_ISSET(here, &caller)) here++;
    EXPECT_EQ(sched_getcpu(), here);
    EXPECT_TRUE(CPU_ISSET(here, &before));

    std::mutex m;
    std::vector<int> cpus(2, -1);
    std::atomic<int> unbound{0}, inner_binds{0};
    for (int run = 0; run < 3; run++) {
        gfx_bands_draw(pool.get(), [&](const gfx_band& band) {
            const cpu_set_t mine = own_cpus();
            const int cpu = sched_getcpu();
            if (CPU_COUNT(&mine) != 1 || !CPU_ISSET(cpu, &mine)) unbound++;
            if (gfx_bands_bind_threads(pool.get())) inner_binds++;
            std::lock_guard<std::mutex> lock(m);
            cpus[band.index] = cpu;
        });
    }
    EXPECT_EQ(unbound.load(), 0);
    EXPECT_EQ(inner_binds.load(), 0) << "binding from inside a band must be refused";
    EXPECT_EQ(cpus[0], here);
    EXPECT_NE(cpus[1], cpus[0]);
    EXPECT_TRUE(CPU_ISSET(cpus[1], &before)) << "a worker went to a CPU the caller may not use";

    pool.reset();
    caller = own_cpus();
    EXPECT_TRUE(CPU_EQUAL(&caller, &before));
}

// Binding is refused, changing nothing, where it cannot give every band a CPU of its own.
TEST(BandPool, BindingIsRefusedWithoutACPUPerBand) {
    EXPECT_FALSE(gfx_bands_bind_threads(nullptr));
    Pool one = make_pool(1);
    EXPECT_FALSE(gfx_bands_bind_threads(one.get()));

    const cpu_set_t before = own_cpus();
    const int here = sched_getcpu();
    cpu_set_t single;
    CPU_ZERO(&single);
    CPU_SET(here, &single);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof single, &single), 0);
    {
        Pool pool = make_pool(2);  // its worker inherits the single CPU
        EXPECT_FALSE(gfx_bands_bind_threads(pool.get()));
        const cpu_set_t now = own_cpus();
        EXPECT_TRUE(CPU_EQUAL(&now, &single));
        std::atomic<int> runs{0};
        gfx_bands_draw(pool.get(), [&](const gfx_band&) { runs++; });
        EXPECT_EQ(runs.load(), 2);
    }
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
}
#endif

// ---- Every primitive, banded and not ----------------------------------------------------------

// Frame, depth buffer and a 192-pixel canvas, each with guard elements behind it.
struct Buffers {
    static constexpr int kGuard = 4 * GFX_WIDTH;
    std::vector<uint32_t> px = std::vector<uint32_t>(GFX_FRAME_PIXELS + kGuard, 0xA5A5A5A5);
    std::vector<double> z = std::vector<double>(GFX_FRAME_PIXELS + kGuard, -3.0);
    std::vector<uint32_t> canvas =
        std::vector<uint32_t>(GFX_CANVAS_SIZE * GFX_CANVAS_SIZE + kGuard, 0x5A5A5A5A);

    bool same_bits(const Buffers& o) const {
        return px == o.px && canvas == o.canvas &&
               std::memcmp(z.data(), o.z.data(), z.size() * sizeof(double)) == 0;
    }
    // The first frame row on which two results differ, for the failure message.
    int first_differing_row(const Buffers& o) const {
        for (int i = 0; i < GFX_FRAME_PIXELS; i++)
            if (px[i] != o.px[i] || std::memcmp(&z[i], &o.z[i], sizeof(double)) != 0)
                return i / GFX_WIDTH;
        return -1;
    }
};

// One random scene: a mesh under one of the five mesh renderers, single triangles, and the 2D
// shapes and images, all drawn over one another into the same buffers.
struct Scene {
    enum kind_t { gouraud, textured, flat, points, starfield };
    kind_t kind;
    std::vector<gfx3d_vertex> vertices;
    std::vector<gfx3d_face> faces;
    std::vector<gfx3d_tvertex> transformed;  // the record's own scratch
    std::vector<uint8_t> texels;
    mat4 model;
    mat3 normal;
    vec3 light;
    uint32_t colour;
    std::vector<gfx3d_tvertex> corners;      // triples for the triangle functions
    std::vector<std::array<int, 8>> shapes;  // {which, 6 coordinates, colour}
    gfx_image image;
    double turn;

    gfx3d_mesh mesh() {
        return {static_cast<uint32_t>(vertices.size()), vertices.data(), transformed.data(),
                static_cast<uint32_t>(faces.size()),    faces.data(),    {texels.data(), 16, 12}};
    }
};

struct SceneMaker {
    std::mt19937 rng;
    explicit SceneMaker(unsigned seed) : rng(seed) {}
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    Scene make() {
        Scene s;
        s.kind = static_cast<Scene::kind_t>(integer(0, 4));
        const int n = integer(3, 120);
        // Mostly in view, some across the frame's edges, a few with no position at all.
        for (int i = 0; i < n; i++) {
            const double reach = integer(0, 4) == 0 ? 5.0 : 1.0;
            gfx3d_vertex v{{real(-reach, reach), real(-reach, reach), real(-0.6, 0.6)},
                           {real(-1, 1), real(-1, 1), real(-1, 1)},
                           integer(-4, 20),
                           integer(-4, 16)};
            if (integer(0, 40) == 0) v.position.y = std::numeric_limits<double>::quiet_NaN();
            // Vertices on shared rows make flat tops, flat bottoms and one-row triangles.
            if (i > 0 && integer(0, 5) == 0)
                v.position.y = s.vertices[integer(0, i - 1)].position.y;
            s.vertices.push_back(v);
        }
        const int faces = integer(1, 200);
        // A few indices point past the vertices: those faces are skipped.
        auto index = [&] { return static_cast<uint32_t>(integer(0, 60) ? integer(0, n - 1) : n); };
        for (int j = 0; j < faces; j++) s.faces.push_back({index(), index(), index()});
        s.transformed.resize(n);
        s.texels.resize(4 * 16 * 12);
        for (auto& t : s.texels) t = static_cast<uint8_t>(integer(0, 255));
        mat4_identity(&s.model);
        mat4_scale(&s.model, real(0.3, 1.6));
        mat4_rotate_x(&s.model, real(0, 6.3));
        mat4_rotate_y(&s.model, real(0, 6.3));
        mat4_translate(&s.model, {real(-0.5, 0.5), real(-0.5, 0.5), real(1.2, 3.0)});
        mat4_to_inverse_transpose_mat3(&s.model, &s.normal);
        s.light = {real(-1, 1), real(-1, 1), real(-1, 1)};
        s.colour = static_cast<uint32_t>(rng());
        int last_row = 0;
        for (int k = 0; k < 3 * integer(0, 4); k++) {
            const int col = integer(-40, 680);
            // Sometimes on the row of the corner before: flat tops, flat bottoms, single rows.
            const int row = k % 3 && integer(0, 2) == 0 ? last_row : integer(-40, 400);
            last_row = row;
            s.corners.push_back(
                at_pixel(col, row, real(0.5, 30), real(0, 1.3), integer(0, 15), integer(0, 11)));
        }
        for (int k = integer(0, 8); k > 0; k--)
            s.shapes.push_back({integer(0, 10), integer(-50, 690), integer(-50, 410),
                                integer(-50, 690), integer(-50, 410), integer(-50, 690),
                                integer(-50, 410), static_cast<int>(rng())});
        s.image = {s.texels.data(), 16, 12};
        s.turn = real(-4, 4);
        return s;
    }
};

void draw_shape(uint32_t* dest, uint32_t* canvas, const gfx_image& image,
                const std::array<int, 8>& s, double turn) {
    const uint32_t c = static_cast<uint32_t>(s[7]);
    switch (s[0]) {
        case 0:
            gfx_line(dest, s[1], s[2], s[3], s[4], c);
            break;
        case 1:
            gfx_rect(dest, s[1], s[2], s[3] - s[1], s[4] - s[2], c);
            break;
        case 2:
            gfx_circle(dest, s[1], s[2], s[3] / 8, c);
            break;
        case 3:
            gfx_fillcircle(dest, s[1], s[2], s[3] / 8, c);
            break;
        case 4:
            gfx_tri(dest, s[1], s[2], s[3], s[4], s[5], s[6], c);
            break;
        case 5:
            gfx_filltri(dest, s[1], s[2], s[3], s[4], s[5], s[6], c);
            break;
        case 6:
            gfx_hline(dest, s[1], s[3], s[2], c);
            break;
        case 7:
            gfx_putpixel(dest, s[1], s[2], c);
            break;
        case 8:
            gfx_fillrect(dest, s[1], s[2], s[3] / 4, s[4] / 4, c);
            break;
        case 9:
            gfx_drawimage(dest, &image, s[1], s[2]);
            break;
        default:
            gfx_rotateimage(canvas, &image, s[1] % 192, s[2] % 192, turn, 3.5);
            break;
    }
}

// Everything a scene holds, in a fixed order, as a banded drawing function draws it.
void draw_scene(Scene& s, Buffers& b) {
    uint32_t* dest = b.px.data();
    double* z = b.z.data();
    gfx_cls(dest, 0x10203040);
    gfx3d_clear_zbuffer(z);
    for (size_t k = 0; k < s.shapes.size() / 2; k++)
        draw_shape(dest, b.canvas.data(), s.image, s.shapes[k], s.turn);
    gfx3d_mesh m = s.mesh();
    switch (s.kind) {
        case Scene::gouraud:
            gfx3d_gouraud_mesh(dest, z, m, &s.model, &s.normal, s.light, s.colour);
            break;
        case Scene::textured:
            gfx3d_gouraud_tex_mesh(dest, z, m, &s.model, &s.normal, s.light);
            break;
        case Scene::flat:
            gfx3d_flat_mesh(dest, z, m, &s.model, s.colour);
            break;
        case Scene::points:
            gfx3d_gouraud_mesh(dest, z, m, &s.model, &s.normal, s.light, s.colour);
            gfx3d_point_mesh(dest, z, m, &s.model, s.colour);
            break;
        case Scene::starfield:
            gfx3d_flat_mesh(dest, z, m, &s.model, s.colour);
            gfx3d_point_mesh_starfield(dest, z, m, &s.model, s.colour, 700);
            break;
    }
    for (size_t k = 0; k + 2 < s.corners.size(); k += 3) {
        const gfx3d_tvertex *a = &s.corners[k], *b3 = &s.corners[k + 1], *c = &s.corners[k + 2];
        switch ((k / 3) % 3) {
            case 0:
                gfx3d_gouraud_tri(dest, z, *a, *b3, *c, s.colour);
                break;
            case 1:
                gfx3d_gouraud_tex_tri(dest, z, &s.image, *a, *b3, *c);
                break;
            default:
                gfx3d_flat_tri(dest, z, a->projected, b3->projected, c->projected, s.colour);
        }
    }
    for (size_t k = s.shapes.size() / 2; k < s.shapes.size(); k++)
        draw_shape(dest, b.canvas.data(), s.image, s.shapes[k], s.turn);
}

struct Split {
    const char* name;
    int threads;
    std::vector<int> first_rows;  // empty: adaptive
};

void PrintTo(const Split& s, std::ostream* os) {
    *os << s.name;
}

const Split kSplits[] = {
    {"two", 2, {}},
    {"three", 3, {}},
    {"four", 4, {}},
    {"two_at_row_1", 2, {1}},
    {"two_at_row_0", 2, {0}},
    {"two_at_row_359", 2, {359}},
    {"three_at_0_and_359", 3, {0, 359}},
    {"four_odd", 4, {97, 98, 251}},
};

class EveryPrimitive : public testing::TestWithParam<Split> {};

TEST_P(EveryPrimitive, RandomScenesMatchOneThreadBitForBit) {
    const Split& split = GetParam();
    Pool pool = make_pool(split.threads, split.first_rows);
    ASSERT_EQ(gfx_bands_count(pool.get()), split.threads);
    SceneMaker maker(4242);
    size_t drawn = 0;
    Buffers one, banded;  // every scene clears the frame and the depth buffer first
    for (int n = 0; n < 200; n++) {
        Scene scene = maker.make();
        draw_scene(scene, one);
        gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw_scene(scene, banded); });
        ASSERT_TRUE(one.same_bits(banded))
            << "scene " << n << " (kind " << scene.kind << "), first differing row "
            << one.first_differing_row(banded);
        for (int i = 0; i < GFX_FRAME_PIXELS; i++) drawn += one.px[i] != 0x10203040;
    }
    EXPECT_GT(drawn, 200000u);  // the scenes draw plenty
}

// One pool drawing on a different number of its bands from run to run, with one or two mesh
// draws a run, so that a run follows one with more bands and fewer shared meshes and then one
// with more of both: every scene bit for bit as on one thread.
TEST(SharedMeshes, ScenesMatchOneThreadAsTheActiveBandsChange) {
    Pool pool = make_pool(4);
    SceneMaker maker(977);
    const struct {
        int active, draws;
    } steps[] = {{4, 2}, {2, 1}, {3, 1}, {4, 2}, {1, 2}, {2, 2}, {4, 1}, {3, 2}, {2, 1}, {4, 2}};
    Buffers one, banded;
    for (int n = 0; n < 60; n++) {
        const auto [active, draws] = steps[n % 10];
        gfx_bands_set_active(pool.get(), active);
        Scene scene = maker.make();
        for (int k = 0; k < draws; k++) draw_scene(scene, one);
        gfx_bands_draw(pool.get(), [&](const gfx_band&) {
            for (int k = 0; k < draws; k++) draw_scene(scene, banded);
        });
        ASSERT_TRUE(one.same_bits(banded)) << "scene " << n << " on " << active << " bands";
    }
}

// Triangles whose rows meet a boundary in every way: one row, a flat top, a flat bottom, two
// rows, each with the split on its rows, just above and just below them.
TEST_P(EveryPrimitive, BoundariesThroughSmallTriangles) {
    const Split& split = GetParam();
    Pool pool = make_pool(split.threads, split.first_rows);
    struct Tri {
        int x0, y0, x1, y1, x2, y2;
    };
    // Rows relative to a row r that the split is placed around.
    const Tri shapes[] = {{10, 0, 30, 0, 20, 0}, {10, 0, 40, 0, 25, 1},  {10, 0, 40, 1, 25, 1},
                          {10, 0, 12, 1, 11, 2}, {300, 0, 5, 3, 600, 1}, {50, -1, 60, 0, 55, 1},
                          {70, 0, 70, 0, 70, 0}, {80, 0, 95, 7, 81, 1}};
    for (const int r : {0, 1, 97, 180, 358, 359}) {
        auto draw = [&](Buffers& b) {
            gfx3d_clear_zbuffer(b.z.data());
            int k = 0;
            for (const Tri& t : shapes) {
                const gfx3d_tvertex a = at_pixel(t.x0, r + t.y0, 1.0 + k, 0.2 * k, k, 0),
                                    b2 = at_pixel(t.x1, r + t.y1, 2.5, 1.0, 3, 5),
                                    c = at_pixel(t.x2, r + t.y2, 0.75 * k + 0.1, 0.6, 7, 2);
                gfx3d_gouraud_tri(b.px.data(), b.z.data(), a, b2, c, 0xFFEEDDCC);
                gfx3d_gouraud_tri(b.px.data(), b.z.data(), a, c, b2, 0xCCDDEEFF);
                gfx3d_flat_tri(b.px.data(), b.z.data(), a.projected, c.projected, b2.projected,
                               0x01020304);
                gfx_filltri(b.px.data(), t.x0 + 320, r + t.y0, t.x1 + 320, r + t.y1, t.x2 + 320,
                            r + t.y2, 0x0A0B0C0D);
                k++;
            }
        };
        for (const int boundary : {r - 1, r, r + 1, r + 2}) {
            // The first boundary there, any further ones two rows apart below it.
            std::vector<int> rows(split.threads - 1);
            for (size_t k = 0; k < rows.size(); k++)
                rows[k] = std::clamp(boundary + 2 * static_cast<int>(k), 0, GFX_HEIGHT);
            gfx_bands_set_split(pool.get(), rows.data());
            Buffers one, banded;
            draw(one);
            gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw(banded); });
            ASSERT_TRUE(one.same_bits(banded)) << "row " << r << ", boundary " << boundary;
            EXPECT_GT(GFX_FRAME_PIXELS - std::count(one.px.begin(),
                                                    one.px.begin() + GFX_FRAME_PIXELS, 0xA5A5A5A5u),
                      20);
        }
    }
}

// Triangles too large for one walk are clipped and drawn as a fan of pieces; each band clips and
// walks the same pieces, so a piece crossing a boundary still gives one thread's pixels.
TEST_P(EveryPrimitive, BigTrianglesAcrossBoundaries) {
    const Split& split = GetParam();
    Pool pool = make_pool(split.threads, split.first_rows);
    struct Big {
        int x0, y0, x1, y1, x2, y2;
    };
    // Wider or taller than 32,767 pixels, with corners in the frame, beyond it, and a thin
    // sliver crossing it.
    const Big bigs[] = {{-30000, -200, 30000, 100, 200, 30000},
                        {100, 50, 32000, 340, -32000, 300},
                        {-31000, 179, 31000, 181, 320, 182},
                        {-20000, -20000, 20000, 500, 500, -20000},
                        {300, -32000, 340, 32000, 310, 200}};
    std::vector<uint8_t> texels(4 * 16 * 12);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 37);
    const gfx_image texture{texels.data(), 16, 12};
    auto draw = [&](Buffers& b) {
        gfx3d_clear_zbuffer(b.z.data());
        int k = 0;
        for (const Big& t : bigs) {
            gfx3d_tvertex a = at_pixel(t.x0, t.y0, 2.0 + k, 0.9, 0, 0),
                          b2 = at_pixel(t.x1, t.y1, 1.5, 0.2, 15, 3),
                          c = at_pixel(t.x2, t.y2, 0.5 + 0.3 * k, 0.6, 4, 11);
            const vec3 &pa = a.projected, &pb = b2.projected, &pc = c.projected;
            if ((pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x) > 0) std::swap(b2, c);
            switch (k % 3) {
                case 0:
                    gfx3d_gouraud_tri(b.px.data(), b.z.data(), a, b2, c, 0xFF336699);
                    break;
                case 1:
                    gfx3d_flat_tri(b.px.data(), b.z.data(), a.projected, b2.projected, c.projected,
                                   0x0055AA11);
                    break;
                default:
                    gfx3d_gouraud_tex_tri(b.px.data(), b.z.data(), &texture, a, b2, c);
            }
            k++;
        }
    };
    Buffers one, banded;
    draw(one);
    gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw(banded); });
    ASSERT_TRUE(one.same_bits(banded)) << "first differing row " << one.first_differing_row(banded);
    // Every row of the frame is drawn, so every band took part.
    for (int y = 0; y < GFX_HEIGHT; y++)
        ASSERT_NE(std::count(one.px.begin() + y * GFX_WIDTH, one.px.begin() + (y + 1) * GFX_WIDTH,
                             0xA5A5A5A5u),
                  GFX_WIDTH)
            << "row " << y;
}

// Dense meshes (tens of thousands of small faces, like the standard test meshes) across every
// boundary: a jittered grid wider than the frame, a few faces wound the other way, with an index
// outside the mesh or a vertex without a position, under each mesh renderer and a few turns.
TEST_P(EveryPrimitive, DenseMeshesMatchOneThreadBitForBit) {
    const Split& split = GetParam();
    Pool pool = make_pool(split.threads, split.first_rows);
    SceneMaker maker(99);
    Scene scene = maker.make();
    constexpr uint32_t kCols = 110, kRows = 90;
    scene.vertices.clear();
    for (uint32_t r = 0; r < kRows; r++)
        for (uint32_t c = 0; c < kCols; c++) {
            // Wide enough for both projections to cover the frame: the flat one halves it.
            gfx3d_vertex v{{-4.2 + 8.4 * (c + maker.real(0.0, 0.6)) / kCols,
                            -2.9 + 4.8 * (r + maker.real(0.0, 0.6)) / kRows, maker.real(-0.1, 0.1)},
                           {maker.real(-1, 1), maker.real(-1, 1), -1.0},  // toward the viewer
                           maker.integer(-2, 18),
                           maker.integer(-2, 14)};
            if (maker.integer(0, 300) == 0) v.position.x = std::numeric_limits<double>::quiet_NaN();
            scene.vertices.push_back(v);
        }
    const uint32_t n = static_cast<uint32_t>(scene.vertices.size());
    scene.faces.clear();
    scene.corners.clear();
    scene.shapes.clear();
    for (uint32_t r = 0; r + 1 < kRows; r++)
        for (uint32_t c = 0; c + 1 < kCols; c++) {
            const uint32_t v = r * kCols + c;
            gfx3d_face up{v, v + kCols, v + 1}, down{v + 1, v + kCols, v + kCols + 1};
            for (gfx3d_face* f : {&up, &down}) {
                if (maker.integer(0, 20) == 0) std::swap(f->b, f->c);
                if (maker.integer(0, 200) == 0) f->c = n + 5;
                scene.faces.push_back(*f);
            }
        }
    ASSERT_GT(scene.faces.size(), 17000u);
    scene.transformed.resize(n);
    mat4_identity(&scene.model);
    mat4_translate(&scene.model, {0.0, 0.0, 2.2});
    scene.light = {0.2, -0.3, 0.0};
    Buffers one, banded;
    for (int turn = 0; turn < 3; turn++) {
        mat4_rotate_z(&scene.model, 0.35);
        mat4_to_inverse_transpose_mat3(&scene.model, &scene.normal);
        for (Scene::kind_t kind : {Scene::gouraud, Scene::textured, Scene::flat}) {
            scene.kind = kind;
            draw_scene(scene, one);
            gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw_scene(scene, banded); });
            ASSERT_TRUE(one.same_bits(banded))
                << "turn " << turn << ", kind " << kind << ", first differing row "
                << one.first_differing_row(banded);
            const long lit = std::count_if(one.px.begin(), one.px.begin() + GFX_FRAME_PIXELS,
                                           [](uint32_t c) { return c != 0x10203040u; });
            EXPECT_GT(lit, GFX_FRAME_PIXELS / 2) << "the mesh covers most of the frame";
        }
    }
}

// The same mesh twice in one drawing function, and bands that (against the rule) draw it under
// different matrices: each band's rows are still exactly what its own calls draw.
TEST(SharedMeshes, EachBandDrawsExactlyItsOwnCalls) {
    Pool pool = make_pool(2, {150});
    SceneMaker maker(7);
    Scene scene = maker.make();
    while (scene.faces.size() < 120) scene = maker.make();
    mat4 turned[2];
    for (int k = 0; k < 2; k++) {
        turned[k] = scene.model;
        mat4_rotate_z(&turned[k], 0.4 + k);
    }
    auto draw = [&](Buffers& b, const mat4& first, const mat4& second) {
        gfx_cls(b.px.data(), 0);
        gfx3d_clear_zbuffer(b.z.data());
        gfx3d_gouraud_mesh(b.px.data(), b.z.data(), scene.mesh(), &first, &scene.normal,
                           scene.light, 0xFFFFFFFF);
        gfx3d_flat_mesh(b.px.data(), b.z.data(), scene.mesh(), &second, 0x12345678);
    };
    Buffers one[2], banded;
    for (int k = 0; k < 2; k++) draw(one[k], turned[k], scene.model);
    gfx_bands_draw(pool.get(),
                   [&](const gfx_band& band) { draw(banded, turned[band.index], scene.model); });
    for (int row = 0; row < GFX_HEIGHT; row++) {
        const Buffers& expected = one[row < 150 ? 0 : 1];
        const size_t at = static_cast<size_t>(row) * GFX_WIDTH;
        ASSERT_TRUE(std::equal(banded.px.begin() + at, banded.px.begin() + at + GFX_WIDTH,
                               expected.px.begin() + at))
            << "row " << row;
        ASSERT_EQ(std::memcmp(&banded.z[at], &expected.z[at], GFX_WIDTH * sizeof(double)), 0)
            << "row " << row;
    }
    EXPECT_NE(one[0].px, one[1].px);  // the two turns differ on screen
}

// Faces without vertices (every index outside the mesh) draw nothing, in bands too.
TEST(SharedMeshes, FacesWithoutVerticesDrawNothing) {
    Pool pool = make_pool(3);
    std::vector<gfx3d_vertex> no_vertices(1);
    std::vector<gfx3d_tvertex> scratch(1);
    std::vector<gfx3d_face> faces(50, gfx3d_face{0, 1, 2});
    const gfx3d_mesh mesh{0, no_vertices.data(), scratch.data(), 50, faces.data(), {}};
    mat4 model;
    mat4_identity(&model);
    mat4_translate(&model, {0.0, 0.0, 2.0});
    mat3 normal;
    mat4_to_inverse_transpose_mat3(&model, &normal);
    Buffers b;
    gfx_bands_draw(pool.get(), [&](const gfx_band&) {
        gfx3d_gouraud_mesh(b.px.data(), b.z.data(), mesh, &model, &normal, {0, 0, 1}, ~0u);
        gfx3d_flat_mesh(b.px.data(), b.z.data(), mesh, &model, ~0u);
    });
    EXPECT_EQ(std::count(b.px.begin(), b.px.end(), 0xA5A5A5A5u), static_cast<long>(b.px.size()));
}

// One face whose index lies past the mesh is skipped and every other face drawn, on one thread
// and in bands, wherever the face lies among the faces culled together: first, in a whole group
// of four, among the last few, at the edges of the blocks of 256 faces, or far into a mesh of
// many blocks. The expected frame is the mesh drawn without that face.
TEST(SharedMeshes, OneOutsideIndexSkipsOnlyItsFace) {
    Pool pool = make_pool(2, {170});
    SceneMaker maker(31);
    Scene scene = maker.make();
    while (scene.vertices.size() < 12) scene = maker.make();
    const uint32_t n = static_cast<uint32_t>(scene.vertices.size());
    std::vector<std::pair<uint32_t, uint32_t>> cases;  // {faces, the face with the bad index}
    for (uint32_t count : {1u, 4u, 7u, 9u})
        for (uint32_t bad = 0; bad < count; bad++) cases.push_back({count, bad});
    for (uint32_t bad : {0u, 255u, 256u, 297u, 299u}) cases.push_back({300, bad});
    for (uint32_t bad : {2047u, 2048u, 2099u}) cases.push_back({2100, bad});
    long drawn = 0;
    for (const auto& [count, bad] : cases) {
        // Both windings, so that some faces face the viewer whatever the vertices.
        std::vector<gfx3d_face> faces;
        for (uint32_t j = 0; j < count; j++) {
            const uint32_t a = j % (n - 2);
            faces.push_back(j % 2 ? gfx3d_face{a + 1, a, a + 2} : gfx3d_face{a, a + 1, a + 2});
        }
        std::vector<gfx3d_face> without = faces;
        without.erase(without.begin() + bad);
        (bad % 2 ? faces[bad].c : faces[bad].a) = n + bad;
        auto draw = [&](Buffers& b, std::vector<gfx3d_face>& drawn_faces) {
            gfx3d_mesh mesh = scene.mesh();
            mesh.face_count = static_cast<uint32_t>(drawn_faces.size());
            mesh.faces = drawn_faces.data();
            gfx3d_clear_zbuffer(b.z.data());
            gfx3d_gouraud_mesh(b.px.data(), b.z.data(), mesh, &scene.model, &scene.normal,
                               scene.light, 0xFFFFFFFF);
        };
        Buffers expected, one, banded;
        draw(expected, without);
        draw(one, faces);
        gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw(banded, faces); });
        ASSERT_TRUE(one.same_bits(expected)) << count << " faces, face " << bad << " outside";
        ASSERT_TRUE(banded.same_bits(expected)) << count << " faces, face " << bad << " outside";
        drawn += std::count_if(expected.px.begin(), expected.px.end(),
                               [](uint32_t c) { return c != 0xA5A5A5A5u; });
    }
    EXPECT_GT(drawn, 0);  // the faces left in are seen
}

// A tracked depth buffer is cleared only where the scenes' triangles and meshes reached, and
// every scene still starts from a depth buffer equal to a full clear, on one thread and in bands.
TEST(DirtyRowClears, MatchFullClearsOverRandomScenes) {
    for (const Split& split : {Split{"one", 1, {}}, kSplits[1], kSplits[6]}) {
        Pool pool = make_pool(split.threads, split.first_rows);
        SceneMaker maker(99);
        Buffers tracked, full;
        gfx3d_track_zbuffer(tracked.z.data());
        for (int n = 0; n < 200; n++) {
            Scene scene = maker.make();
            gfx_bands_draw(pool.get(), [&](const gfx_band&) { draw_scene(scene, tracked); });
            draw_scene(scene, full);
            ASSERT_TRUE(tracked.same_bits(full)) << split.name << ", scene " << n;
        }
        gfx3d_untrack_zbuffer(tracked.z.data());
    }
}

// Tracking is switched only outside banded draws: inside one, both calls leave it as it was.
TEST(DirtyRowClears, TrackingStaysAsItWasInsideABandedDraw) {
    Pool pool = make_pool(2);
    Buffers b;
    std::fill(b.z.begin(), b.z.begin() + GFX_FRAME_PIXELS, 1.0);
    gfx_bands_draw(pool.get(), [&](const gfx_band&) { gfx3d_track_zbuffer(b.z.data()); });
    gfx3d_clear_zbuffer(b.z.data());  // untracked: a full clear
    EXPECT_EQ(std::count(b.z.begin(), b.z.begin() + GFX_FRAME_PIXELS, GFX3D_DEPTH_CLEAR),
              GFX_FRAME_PIXELS);
    gfx3d_track_zbuffer(b.z.data());
    gfx_bands_draw(pool.get(), [&](const gfx_band&) { gfx3d_untrack_zbuffer(b.z.data()); });
    std::fill(b.z.begin(), b.z.begin() + GFX_FRAME_PIXELS, 1.0);
    gfx3d_clear_zbuffer(b.z.data());  // still tracked: the first clear is a full one
    gfx3d_clear_zbuffer(b.z.data());
    b.z[5] = 2.0;  // not an engine draw: a tracked clear leaves it
    gfx3d_clear_zbuffer(b.z.data());
    EXPECT_EQ(b.z[5], 2.0);
    EXPECT_EQ(b.z[6], GFX3D_DEPTH_CLEAR);
    gfx3d_untrack_zbuffer(b.z.data());
}

INSTANTIATE_TEST_SUITE_P(Splits, EveryPrimitive, testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
