// The render scale of a slow renderer: down when frames run late, up with headroom, never
// below half, at most once a second.
#include <gtest/gtest.h>

#include <vector>

#include "shell/adaptive_resolution.h"

namespace {

using shell::AdaptiveResolution;

// Frames of `seconds` each, back to back from `start`, for `duration` seconds; every scale
// change with the time it happened.
struct Change {
    float time;
    float scale;
};
std::vector<Change> play(AdaptiveResolution& adaptive, float start, float duration, float seconds)
{
    std::vector<Change> changes;
    for (float t = start + seconds; t <= start + duration; t += seconds) {
        if (adaptive.frame(t, seconds)) changes.push_back({t, adaptive.scale()});
    }
    return changes;
}

TEST(AdaptiveResolution, LateFramesLowerTheScaleOnceASecondDownToHalf)
{
    AdaptiveResolution adaptive(true);
    // 100 ms frames: a quarter of the pixels would take 25 ms, so the floor is reached.
    const auto changes = play(adaptive, 0.0f, 10.0f, 0.100f);
    ASSERT_FALSE(changes.empty());
    EXPECT_LT(changes.front().scale, 1.0f);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_GE(changes[i].time - changes[i - 1].time, 1.0f - 1e-3f) << "at most one change a second";
        EXPECT_LE(changes[i].scale, changes[i - 1].scale);
    }
    EXPECT_FLOAT_EQ(adaptive.scale(), 0.5f) << "never below half, however late";
}

TEST(AdaptiveResolution, HeadroomBringsTheScaleBackAndAFittingScaleStays)
{
    AdaptiveResolution adaptive(true);
    (void)play(adaptive, 0.0f, 3.0f, 0.080f);
    const float low = adaptive.scale();
    ASSERT_LT(low, 1.0f);
    // Quick frames: the scale climbs back to 1 and stays there.
    (void)play(adaptive, 3.0f, 20.0f, 0.010f);
    EXPECT_FLOAT_EQ(adaptive.scale(), 1.0f);
    // Frames inside the budget but without headroom change nothing.
    AdaptiveResolution steady(true);
    EXPECT_TRUE(play(steady, 0.0f, 10.0f, 0.035f).empty());
}

TEST(AdaptiveResolution, AClimbTakesFewStepsAndStopsInsideTheBudget)
{
    // Scenes whose frame costs a part that does not depend on the pixels and a part that
    // follows them. From the floor the scale climbs in large steps (each is a reset, a late
    // frame of its own) and stops where frames fit, without a step back down.
    const struct {
        float fixed, full;  // seconds: the fixed part, and the pixels' part at full scale
        float at_least;     // the scale the climb should reach
    } cases[] = {
        {0.003f, 0.042f, 0.8f},  // mostly pixels: full scale is over the budget
        {0.015f, 0.020f, 0.9f},  // mostly fixed, as presenting to a window under X
        {0.010f, 0.026f, 1.0f},  // would stop just short of full scale: goes all the way
    };
    for (const auto& c : cases) {
        AdaptiveResolution adaptive(true);
        (void)play(adaptive, 0.0f, 10.0f, 0.200f);
        ASSERT_FLOAT_EQ(adaptive.scale(), 0.5f);
        const auto cost = [&](float scale) { return c.fixed + c.full * scale * scale; };
        std::vector<float> scales;
        for (float t = 10.0f; t < 40.0f;) {
            const float seconds = cost(adaptive.scale());
            t += seconds;
            if (adaptive.frame(t, seconds)) scales.push_back(adaptive.scale());
        }
        ASSERT_FALSE(scales.empty()) << c.fixed;
        EXPECT_LE(scales.size(), 2u) << c.fixed;
        for (std::size_t i = 1; i < scales.size(); ++i) EXPECT_GT(scales[i], scales[i - 1]) << c.fixed << ": no step back";
        EXPECT_LT(cost(adaptive.scale()), 0.040f) << c.fixed;
        EXPECT_GE(adaptive.scale(), c.at_least) << c.fixed << ": most of the headroom is used";
    }
}

TEST(AdaptiveResolution, OneSlowFrameInASecondOfQuickOnesIsNoReason)
{
    AdaptiveResolution adaptive(true);
    (void)play(adaptive, 0.0f, 0.5f, 0.020f);
    EXPECT_FALSE(adaptive.frame(0.75f, 0.250f)) << "a slide change's frame";
    EXPECT_TRUE(play(adaptive, 0.75f, 3.0f, 0.020f).empty());
    EXPECT_FLOAT_EQ(adaptive.scale(), 1.0f);
}

TEST(AdaptiveResolution, AHeavyPartStartsAtTheScaleItEndedAtTheTimeBefore)
{
    AdaptiveResolution adaptive(true);
    // First time round: a light part at full scale, then a heavy one that the judgement
    // brings down, then the light one again.
    EXPECT_FALSE(adaptive.enter_part(0, 0.0f));
    (void)play(adaptive, 0.0f, 10.0f, 0.020f);
    EXPECT_FALSE(adaptive.enter_part(1, 10.0f)) << "nothing known of part 1 yet";
    (void)play(adaptive, 10.0f, 10.0f, 0.080f);
    const float heavy = adaptive.scale();
    ASSERT_LT(heavy, 0.8f);
    EXPECT_FALSE(adaptive.enter_part(0, 20.0f)) << "a lighter part waits for the usual step up";
    (void)play(adaptive, 20.0f, 20.0f, 0.010f);
    ASSERT_FLOAT_EQ(adaptive.scale(), 1.0f);

    // Next time round the heavy part starts at its own scale, and the second after judges
    // only its own frames.
    EXPECT_TRUE(adaptive.enter_part(1, 40.0f));
    EXPECT_FLOAT_EQ(adaptive.scale(), heavy);
    EXPECT_FALSE(adaptive.frame(40.5f, 0.250f));
    EXPECT_FALSE(adaptive.enter_part(1, 40.6f)) << "the same part";

    // Within a second of a move the scale holds, whatever the part.
    AdaptiveResolution held(true);
    (void)held.enter_part(1, 0.0f);
    (void)play(held, 0.0f, 5.0f, 0.080f);
    (void)held.enter_part(0, 5.0f);
    const auto climb = play(held, 5.0f, 20.0f, 0.010f);
    ASSERT_FALSE(climb.empty());
    ASSERT_FLOAT_EQ(held.scale(), 1.0f);
    EXPECT_FALSE(held.enter_part(1, climb.back().time + 0.5f));
    EXPECT_FLOAT_EQ(held.scale(), 1.0f);
}

TEST(AdaptiveResolution, TheScaleHoldsAsAPartEndsAndTheNextIsJudgedOnItsOwnFrames)
{
    // A light part whose last 1.2 s run late (100 ms a frame; a judgement falls due at about
    // 5 s), then a light part from 5.45 s. Told that the part ends, the controller holds the
    // scale through the change and judges the next part by its own frames; not told, it steps
    // down for the late frames.
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told ? "told of the part's end" : "not told");
        AdaptiveResolution adaptive(true);
        (void)adaptive.enter_part(0, 0.0f);
        (void)play(adaptive, 0.0f, 4.2f, 0.020f);
        std::vector<float> changes;
        float t = 4.2f;
        for (; t < 5.35f; t += 0.100f) {
            if (adaptive.frame(t + 0.100f, 0.100f, told && t + 0.100f > 4.95f)) changes.push_back(t);
        }
        (void)adaptive.enter_part(1, t);
        for (const Change& c : play(adaptive, t, 2.0f, 0.020f)) changes.push_back(c.time);
        if (told) {
            EXPECT_TRUE(changes.empty()) << "first change at " << changes.front();
            EXPECT_FLOAT_EQ(adaptive.scale(), 1.0f);
        } else {
            EXPECT_FALSE(changes.empty());
        }
    }
}

TEST(AdaptiveResolution, DisabledKeepsFullResolution)
{
    AdaptiveResolution adaptive(false);
    EXPECT_TRUE(play(adaptive, 0.0f, 5.0f, 0.200f).empty());
    EXPECT_FLOAT_EQ(adaptive.scale(), 1.0f);
}

}  // namespace
