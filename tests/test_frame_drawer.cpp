// The unpaced window's drawing thread without a window: frames drawn in order into two
// alternating buffers (the one shown is never written while the next is drawn), every band of a
// banded app on the pool made by that thread, and a draw's exception carried to the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app_session.h"
#include "frame_drawer.h"
#include <marzipan/bands.h>

namespace {

struct probe {
    std::thread::id caller;
    std::vector<app_frame> prepared;  // by prepare, on the drawing thread
    bool prepared_off_caller = true;
    uint64_t throw_at = UINT64_MAX;  // draw throws for this frame index
    int bands_seen = 0;              // most bands of one frame
};

uint32_t colour_of(uint64_t index) {
    return static_cast<uint32_t>(index + 1) * 0x01010100u | 0xFF;
}

void prepare(const app_frame* f, void* user) {
    auto* p = static_cast<probe*>(user);
    p->prepared.push_back(*f);
    p->prepared_off_caller = p->prepared_off_caller && std::this_thread::get_id() != p->caller;
}

void draw(uint32_t* frame, const app_frame* f, void* user) {
    auto* p = static_cast<probe*>(user);
    const gfx_band band = gfx_band_current();
    if (band.index == 0) p->bands_seen = std::max(p->bands_seen, band.count);
    if (f->index == p->throw_at) throw std::runtime_error("draw failed");
    gfx_cls(frame, colour_of(f->index));
}

class FrameDrawer : public testing::Test {
  protected:
    void SetUp() override {
        p_.caller = std::this_thread::get_id();
        config_.title = "frame_drawer_test";
        config_.draw = draw;
        config_.prepare = prepare;
        config_.user = &p_;
        config_.banded = true;
        app_options o;
        o.threads = 2;
        session_open(&s_, &config_, o);
    }
    void TearDown() override { session_close(&s_); }

    // Whether every pixel of the frame drawn into `buffer` is `colour`.
    static bool all(const uint32_t* buffer, uint32_t colour) {
        return std::all_of(buffer, buffer + GFX_FRAME_PIXELS,
                           [&](uint32_t px) { return px == colour; });
    }
    probe p_;
    app_config config_;
    app_session s_;
};

TEST_F(FrameDrawer, DrawsEachFrameInOrderWithoutTouchingTheOneBefore) {
    uint32_t* const session_buffer = s_.frame;
    frame_drawer* d = frame_drawer_start(&s_);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(frame_drawer_buffer(d, 0), session_buffer);
    EXPECT_NE(frame_drawer_buffer(d, 1), session_buffer);
    EXPECT_EQ(frame_drawer_buffer(d, 0), frame_drawer_buffer(d, 2));
    constexpr uint64_t kFrames = 6;
    for (uint64_t k = 0; k < kFrames; k++) {
        frame_drawer_begin(d, {static_cast<uint32_t>(10 * k + 3), 2 * k}, k);
        frame_drawer_finish(d);
        EXPECT_TRUE(all(frame_drawer_buffer(d, k), colour_of(k))) << "frame " << k;
        if (k > 0) {  // still the frame before: it is the one being shown
            EXPECT_TRUE(all(frame_drawer_buffer(d, k - 1), colour_of(k - 1))) << "frame " << k;
        }
    }
    frame_drawer_stop(d);
    EXPECT_EQ(s_.frame, session_buffer);
    ASSERT_EQ(p_.prepared.size(), kFrames);
    for (uint64_t k = 0; k < kFrames; k++) {
        EXPECT_EQ(p_.prepared[k].ticks, 10 * k + 3);
        EXPECT_EQ(p_.prepared[k].step, 2 * k);
        EXPECT_EQ(p_.prepared[k].index, k);
    }
    EXPECT_TRUE(p_.prepared_off_caller);
    EXPECT_EQ(p_.bands_seen, 2) << "the pool's worker drew no band";
}

TEST_F(FrameDrawer, CarriesADrawsExceptionToTheCallerAndDrawsOn) {
    p_.throw_at = 1;
    frame_drawer* d = frame_drawer_start(&s_);
    ASSERT_NE(d, nullptr);
    frame_drawer_begin(d, {0, 0}, 0);
    EXPECT_NO_THROW(frame_drawer_finish(d));
    frame_drawer_begin(d, {16, 1}, 1);
    EXPECT_THROW(frame_drawer_finish(d), std::runtime_error);
    frame_drawer_begin(d, {33, 2}, 2);
    EXPECT_NO_THROW(frame_drawer_finish(d));
    EXPECT_TRUE(all(frame_drawer_buffer(d, 2), colour_of(2)));
    frame_drawer_stop(d);
}

TEST_F(FrameDrawer, StopsWithoutAFrameAndAfterOneInProgress) {
    frame_drawer_stop(frame_drawer_start(&s_));
    frame_drawer* d = frame_drawer_start(&s_);
    ASSERT_NE(d, nullptr);
    frame_drawer_begin(d, {0, 0}, 0);
    frame_drawer_stop(d);  // waits for the frame, then ends the thread
    ASSERT_EQ(p_.prepared.size(), 1u);
    EXPECT_TRUE(all(s_.frame, colour_of(0)));
    frame_drawer_stop(nullptr);
}

}  // namespace
