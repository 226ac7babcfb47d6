// When a paced frame draws on the pool and when on one thread: a simulated run of drawing times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thread_policy.h"

namespace {
constexpr int64_t kBudget = 16666667;  // 60 frames per second
constexpr int64_t kMs = 1000000;

// One phase of a run: `frames` frames whose drawing takes one_thread_ns on one thread and
// pooled_ns on the pool.
struct phase {
    int frames;
    int64_t one_thread_ns, pooled_ns;
};
struct PolicyCase {
    const char* name;
    int threads;
    std::vector<phase> run;
    std::vector<int> bands_after_phase;  // the policy's choice at the end of the first phases
    int switches;                        // changes of choice over the whole run
};
void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreadPolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(ThreadPolicy, ChoosesThePoolOnlyWhileOneThreadWouldNotFit) {
    const PolicyCase& c = GetParam();
    thread_policy p = thread_policy_start(c.threads, kBudget);
    ASSERT_EQ(p.bands, 1) << "a run starts on one thread";
    int switches = 0;
    for (size_t i = 0; i < c.run.size(); i++) {
        for (int f = 0; f < c.run[i].frames; f++) {
            const int before = p.bands;
            const int64_t took = before == 1 ? c.run[i].one_thread_ns : c.run[i].pooled_ns;
            const int next = thread_policy_next(&p, took);
            EXPECT_TRUE(next == 1 || next == c.threads) << next;
            EXPECT_EQ(next, p.bands);
            switches += next != before;
        }
        if (i < c.bands_after_phase.size()) {
            EXPECT_EQ(p.bands, c.bands_after_phase[i]) << "after phase " << i;
        }
    }
    EXPECT_EQ(switches, c.switches);
}

// Slow one-thread frames alternating with quick ones, `rounds` times: `slow` of every `of`.
std::vector<phase> alternating(int rounds, int slow, int of) {
    std::vector<phase> run;
    for (int i = 0; i < rounds; i++) {
        run.push_back({slow, 12 * kMs, 4 * kMs});
        run.push_back({of - slow, kMs, kMs});
    }
    return run;
}

const PolicyCase kCases[] = {
    // The demo's frame: 1.3 ms of 16.7 never needs a second thread.
    {"LightFrameStaysOnOneThread", 2, {{600, 13 * kMs / 10, 9 * kMs / 10}}, {1}, 0},
    // Just under half the budget stays; just over it takes the pool at the third such frame.
    {"HalfTheBudgetIsTheLine",
     2,
     {{100, 8 * kMs, 5 * kMs}, {2, 9 * kMs, 6 * kMs}, {1, 9 * kMs, 6 * kMs}},
     {1, 1, 2},
     1},
    // Two slow frames in every eight (a thread preempted now and then) never take the pool.
    {"OccasionalSlowFramesChangeNothing", 2, alternating(40, 2, 8), {}, 0},
    // ... three in every eight do.
    {"FrequentSlowFramesTakeThePool", 2, alternating(1, 3, 8), {2, 2}, 1},
    // A heavy stretch, then light again: back on one thread after 64 pooled frames.
    {"HeavyThenLightReturnsAfterASecond",
     4,
     {{3, 12 * kMs, 4 * kMs}, {63, 2 * kMs, kMs / 2}, {1, 2 * kMs, kMs / 2}},
     {4, 4, 1},
     2},
    // Pooled frames whose one-thread bound (pooled x bands) sits between the two levels keep
    // the pool: no flapping around one level.
    {"BetweenTheLevelsKeepsThePool",
     2,
     {{3, 10 * kMs, 6 * kMs}, {300, 7 * kMs, 3 * kMs}},
     {2, 2},
     1},
    // Eight pooled frames of 64 that one thread would not draw comfortably still let it go ...
    {"EightSlowPooledFramesOf64Return",
     2,
     {{3, 10 * kMs, 5 * kMs}, {8, kMs, 3 * kMs}, {56, kMs, kMs}},
     {2, 2, 1},
     2},
    // ... nine keep it.
    {"NineSlowPooledFramesOf64Stay",
     2,
     {{3, 10 * kMs, 5 * kMs}, {9, kMs, 3 * kMs}, {55, kMs, kMs}},
     {2, 2, 2},
     1},
    // A drawing that one thread cannot finish in time at all.
    {"OverBudget",
     3,
     {{2, 30 * kMs, 11 * kMs}, {1, 30 * kMs, 11 * kMs}, {500, 30 * kMs, 11 * kMs}},
     {1, 3, 3},
     1},
};

INSTANTIATE_TEST_SUITE_P(Runs, ThreadPolicy, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pool of fewer than two threads is taken as two: the choice is always one thread or a pool.
TEST(ThreadPolicyStart, PoolsHaveAtLeastTwoThreads) {
    for (const int asked : {-1, 0, 1}) {
        thread_policy p = thread_policy_start(asked, kBudget);
        for (int f = 0; f < 2; f++) EXPECT_EQ(thread_policy_next(&p, kBudget), 1) << asked;
        EXPECT_EQ(thread_policy_next(&p, kBudget), 2) << asked;
    }
}
}  // namespace
