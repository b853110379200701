// The two renderers side by side on whole frames of the demo: the shader back end must draw what
// the fixed one draws, and the look option must keep bigger captures close to the 720p picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/capture_harness.h"

namespace {

struct Difference {
    double within_8 = 0; // share of pixels whose channels all lie within 8 levels
    double mean = 0;     // mean absolute channel difference, in levels
};

Difference difference(const PngImage& a, const PngImage& b) {
    Difference d;
    const size_t pixels = (size_t)a.width * a.height;
    size_t within = 0;
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            int e = std::abs(a.pixels[i * a.channels + k] - b.pixels[i * b.channels + k]);
            worst = std::max(worst, e);
            sum += e;
        }
        within += worst <= 8;
    }
    d.within_8 = within / (double)pixels;
    d.mean = sum / (pixels * 3.0);
    return d;
}

// An integer factor's box filter: what a viewer's scaler makes of a bigger frame.
PngImage shrink(const PngImage& big, int factor) {
    PngImage small;
    small.width = big.width / factor;
    small.height = big.height / factor;
    small.channels = 3;
    small.pixels.resize((size_t)small.width * small.height * 3);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum +=
                            big.pixels[((size_t)(y * factor + dy) * big.width + x * factor + dx) *
                                           big.channels +
                                       k];
                small.pixels[((size_t)y * small.width + x) * 3 + k] =
                    (uint8_t)((sum + factor * factor / 2) / (factor * factor));
            }
    return small;
}

std::string music() {
    return OSKE_BUILD_DIR "/music.xm";
}

std::vector<PngImage> capture(const std::string& frames, const std::vector<std::string>& extra) {
    ScratchDir out;
    std::vector<std::string> args = {"--music", music(),  "--frames", frames,
                                     "--out",   out.path, "--strict", "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult run = run_capture(args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<PngImage> images;
    for (const std::string& name : list_dir(out.path)) {
        PngImage image;
        EXPECT_TRUE(read_png(out.file(name), &image)) << name;
        images.push_back(image);
    }
    return images;
}

} // namespace

// Every frame the frame digests pin, in all ten scenes and their overlaps.
TEST(RendererFrames, TheShaderBackEndDrawsWhatTheFixedOneDraws) {
    const char* times = "3006,10006,16006,23106,25006,33706,39706,50006,59506,65006,75006,79506,"
                        "90006,101506,112006,124506,132006,140506,150006,158006,160506,170006,"
                        "179506,190006,199006";
    std::vector<PngImage> fixed = capture(times, {"--renderer", "fixed"});
    std::vector<PngImage> shader = capture(times, {"--renderer", "shader"});
    ASSERT_EQ(fixed.size(), 25u);
    ASSERT_EQ(shader.size(), fixed.size());
    for (size_t i = 0; i < fixed.size(); ++i) {
        Difference d = difference(fixed[i], shader[i]);
        printf("frame %zu: %.3f %% within 8 levels, mean difference %.3f\n", i, d.within_8 * 100,
               d.mean);
        EXPECT_GE(d.within_8, 0.995) << "frame " << i;
        EXPECT_LE(d.mean, 0.5) << "frame " << i;
    }
}

// At 3840 x 2160 the look option draws every width three times over; shrunk back to 1280 x 720
// the frame must be closer to the 720p frame than the same capture without it.
TEST(RendererFrames, TheLookOptionKeepsA2160pCaptureCloseTo720p) {
    const char* times = "50000,190000";
    std::vector<PngImage> small = capture(times, {});
    std::vector<PngImage> scaled = capture(times, {"--size", "3840x2160", "--scale-look"});
    std::vector<PngImage> plain = capture(times, {"--size", "3840x2160"});
    ASSERT_EQ(small.size(), 2u);
    ASSERT_EQ(scaled.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    for (size_t i = 0; i < small.size(); ++i) {
        Difference with = difference(small[i], shrink(scaled[i], 3));
        Difference without = difference(small[i], shrink(plain[i], 3));
        printf("frame %zu: with the look option %.3f %% within 8, mean %.3f; without %.3f %%, "
               "mean %.3f\n",
               i, with.within_8 * 100, with.mean, without.within_8 * 100, without.mean);
        EXPECT_LT(with.mean, without.mean * 0.75) << "frame " << i;
        EXPECT_LT(with.mean, 2.0) << "frame " << i;
    }
}
