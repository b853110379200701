// The flash analysis on made-up frame sequences whose answers are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "flash_analysis.h"
#include "flash_report.h"

namespace {

struct Frame {
    int width, height;
    std::vector<uint8_t> rgb;
    Frame(int w, int h, uint8_t r, uint8_t g, uint8_t b) : width(w), height(h) {
        rgb.resize((size_t)w * h * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = r;
            rgb[i + 1] = g;
            rgb[i + 2] = b;
        }
    }
    void fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &rgb[((size_t)y * width + x) * 3];
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
    }
};

// Runs frames 0 ... count-1 at 60 fps; returns every frame's figures.
std::vector<FlashSample> analyse(int width, int height, int count,
                                 const std::function<Frame(int)>& frame_at) {
    FlashAnalyser a = flash_begin(width, height, 60);
    std::vector<FlashSample> samples;
    for (int i = 0; i < count; ++i) {
        Frame f = frame_at(i);
        samples.push_back({i * 1000 / 60, flash_add_frame(&a, f.rgb.data())});
    }
    return samples;
}

int most_flashes(const std::vector<FlashSample>& s, FlashKind kind) {
    int most = 0;
    for (const FlashSample& x : s)
        most = std::max(most, flash_window(x, kind).flashes);
    return most;
}

double most_area(const std::vector<FlashSample>& s, FlashKind kind) {
    double most = 0;
    for (const FlashSample& x : s)
        most = std::max(most, flash_window(x, kind).area);
    return most;
}

// A square wave of `hz` full cycles a second at 60 fps: bright when this is true.
bool square_wave(int frame, int hz) {
    return (frame * 2 * hz / 60) % 2 == 1;
}

} // namespace

TEST(FlashAnalysis, FieldAndBlocksFollowTheFramesHeight) {
    FlashGeometry g = flash_geometry(1280, 720);
    EXPECT_EQ(g.block, 16);
    EXPECT_EQ(g.blocks_x, 80);
    EXPECT_EQ(g.blocks_y, 45);
    EXPECT_EQ(g.field_h, 15);      // 240 pixels: a third of the height
    EXPECT_EQ(g.field_w, 20);      // 320 pixels: 4:3
    g = flash_geometry(1024, 768); // the screen WCAG states the field on
    EXPECT_NEAR(g.field_px_w, 341, 0.5);
    EXPECT_NEAR(g.field_px_h, 256, 0.5);
    g = flash_geometry(320, 180);
    EXPECT_EQ(g.block, 4);
    EXPECT_EQ(g.field_w * g.block, 80);
}

TEST(FlashAnalysis, TransitionsPairOpposingChangesFromTheLastExtreme) {
    FlashTrack t;
    auto feed = [&](std::initializer_list<float> values) {
        int turns = 0;
        for (float v : values)
            turns += flash_track_step(&t, v, flash_luminance_step, flash_darker_below);
        return turns;
    };
    // A slow fade up, however long, is one transition; small wobbles on the way are none.
    EXPECT_EQ(feed({0.0f, 0.04f, 0.08f, 0.12f, 0.16f, 0.14f, 0.2f, 0.5f, 0.9f}), 1);
    // Down again past 0.1 below the peak: the second transition, one flash.
    EXPECT_EQ(feed({0.85f, 0.82f, 0.79f}), 1);
    EXPECT_EQ(flash_track_count(t, 60), 1);
    // Changes that stay above 0.8 are no flash: the darker state must be below it.
    FlashTrack bright;
    int turns = 0;
    for (int i = 0; i < 20; ++i)
        turns += flash_track_step(&bright, i % 2 ? 1.0f : 0.85f, 0.1f, flash_darker_below);
    EXPECT_EQ(turns, 0);
    // Transitions older than the window no longer count.
    EXPECT_EQ(flash_track_count(t, 2), 0);
}

TEST(FlashAnalysis, FullScreenFlashAtThreeHertzPassesAndAtFourFails) {
    for (int hz : {3, 4}) {
        SCOPED_TRACE(hz);
        auto s = analyse(320, 180, 180, [&](int i) {
            uint8_t v = square_wave(i, hz) ? 255 : 0;
            return Frame(320, 180, v, v, v);
        });
        // Three cycles a second are six transitions, three flashes: not more than three.
        EXPECT_EQ(most_flashes(s, FlashKind::general), hz);
        EXPECT_EQ(s.back().frame.general.fails(), hz > 3);
        EXPECT_DOUBLE_EQ(most_area(s, FlashKind::general), hz > 3 ? 1.0 : 0.0);
        // Black and white hold no saturated red.
        EXPECT_EQ(most_flashes(s, FlashKind::red), 0);
        EXPECT_EQ(flash_failing_stretches(s, FlashKind::general).size(), hz > 3 ? 1u : 0u);
    }
}

TEST(FlashAnalysis, FlashingSquareFailsOnlyAboveAQuarterOfAField) {
    // A 10 Hz square on grey at 1280 x 720, where a field is 320 x 240 (76800 pixels).
    struct Case {
        int side;
        bool fails;
    } cases[] = {{128, false}, {176, true}}; // 21 % and 40 % of a field
    for (Case c : cases) {
        SCOPED_TRACE(c.side);
        auto s = analyse(1280, 720, 90, [&](int i) {
            Frame f(1280, 720, 60, 60, 60);
            if (square_wave(i, 10))
                f.fill(400, 208, c.side, c.side, 255, 255, 255); // on the 16-pixel blocks
            return f;
        });
        EXPECT_EQ(s.back().frame.general.fails(), c.fails);
        double share = (double)c.side * c.side / (320 * 240);
        EXPECT_NEAR(s.back().frame.general.area, share, 0.01);
        EXPECT_EQ(most_flashes(s, FlashKind::general), c.fails ? 10 : 0);
    }
}

TEST(FlashAnalysis, SaturatedRedFlashIsARedFlashEvenWithoutALuminanceFlash) {
    // Red against a grey of nearly the same luminance (0.213 and 0.188): no general flash.
    auto s = analyse(320, 180, 120, [&](int i) {
        return square_wave(i, 5) ? Frame(320, 180, 255, 0, 0) : Frame(320, 180, 120, 120, 120);
    });
    EXPECT_EQ(most_flashes(s, FlashKind::general), 0);
    EXPECT_EQ(most_flashes(s, FlashKind::red), 5);
    EXPECT_TRUE(s.back().frame.red.fails());
    // The palette's red (0.9, 0.3, 0.3) is saturated by the definition; purple is not.
    auto linear = [](int v) { return flash_linear((uint8_t)v); };
    EXPECT_GT(flash_redness(linear(230), linear(77), linear(77)), 100);
    EXPECT_EQ(flash_redness(linear(153), linear(77), linear(153)), 0);
}

TEST(FlashAnalysis, ThinLinesMovingAcrossThePixelsAreShimmerNotFlashes) {
    // One-pixel white lines every third column on black, one pixel further every frame: every
    // pixel rises and falls every three frames (20 times a second), while every area holds a
    // third of its pixels lit. Diagonal lines as well, moving down.
    for (bool diagonal : {false, true}) {
        SCOPED_TRACE(diagonal);
        auto s = analyse(1280, 720, 90, [&](int i) {
            Frame f(1280, 720, 0, 0, 0);
            for (int y = 0; y < 720; ++y)
                for (int x = 0; x < 1280; ++x)
                    if ((x + (diagonal ? y : 0) + i) % 3 == 0)
                        std::fill_n(&f.rgb[((size_t)y * 1280 + x) * 3], 3, 255);
            return f;
        });
        EXPECT_EQ(most_flashes(s, FlashKind::general), 0);
        EXPECT_EQ(most_area(s, FlashKind::general), 0.0);
    }
    // The same pixels judged one by one would flash 20 times a second.
    FlashTrack pixel;
    int turns = 0;
    for (int i = 0; i < 60; ++i)
        turns += flash_track_step(&pixel, i % 3 == 0 ? 1.0f : 0.0f, 0.1f, flash_darker_below);
    EXPECT_EQ(turns, 39);
}

TEST(FlashAnalysis, ReportFindsTheWorstSecondAndTheFailingStretch) {
    // Still for a second, 5 Hz for two, still for one.
    auto s = analyse(320, 180, 240, [&](int i) {
        uint8_t v = i >= 60 && i < 180 && square_wave(i, 5) ? 255 : 0;
        return Frame(320, 180, v, v, v);
    });
    const FlashSample* worst = flash_worst(s, FlashKind::general, {0, 4000});
    ASSERT_NE(worst, nullptr);
    EXPECT_EQ(worst->frame.general.flashes, 5);
    EXPECT_EQ(worst->ms, 2000); // the first second holding ten transitions (66 ... 120)
    auto stretches = flash_failing_stretches(s, FlashKind::general);
    ASSERT_EQ(stretches.size(), 1u);
    // Transitions every 6 frames from frame 66 to 180. The first second that fails ends at the
    // eighth (frame 108), the last holds the last eight (138 ... 180) and ends at frame 197;
    // each reaches back one second.
    EXPECT_EQ(stretches[0].start_ms, 800);
    EXPECT_EQ(stretches[0].end_ms, 197 * 1000 / 60);
    EXPECT_DOUBLE_EQ(flash_failing_share(s, FlashKind::general), 90.0 / 240);
    PlotImage plot = flash_plot(s, {{0, 2000}, {2000, 4000}}, 4000);
    EXPECT_EQ(plot.width, 1600);
    EXPECT_GT(plot.height, 300);
}
