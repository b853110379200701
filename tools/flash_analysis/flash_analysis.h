// Photosensitive flash analysis of a frame sequence by WCAG 2.3.1's general and red flash
// thresholds: more than three flashes in any one second over more than a quarter of any 10°
// field of view fails.
//
// Relative luminance comes from sRGB. A transition is a change of at least 0.1 from the last
// extreme in the other direction (so a fade is one transition, not many), with the darker
// state below 0.8; a red transition is a change of at least 20 in (R - G - B) x 320 where the
// red is saturated, R / (R + G + B) >= 0.8 (both on linear values). Two transitions make a
// flash. Both are tracked on blocks, not pixels: a block is a fifteenth of the field's height
// (16 pixels at 720p, about 0.7°), and its luminance is the mean of its pixels. Thin lines
// moving across pixels make single pixels rise and fall every frame while the area stays as
// bright; the eye sees texture in motion, not a flash, and so does the block's mean. A pattern
// that really flashes as a whole still moves its blocks' means.
//
// In every one-second window (the transitions of the last fps frames) each block has its flash
// count; the flashing area is the union of the blocks that flashed more than three times, and
// the worst 10° field is found by sliding a field-sized rectangle, block by block, over a
// summed-area table.
#pragma once

#include <cstdint>
#include <vector>

constexpr float flash_luminance_step = 0.1f; // of the maximum relative luminance, 1
constexpr float flash_darker_below = 0.8f;   // the darker state of a general flash
constexpr float flash_red_ratio = 0.8f;      // R / (R + G + B) of a saturated red
constexpr float flash_red_step = 20.0f;      // in (R - G - B) x 320
constexpr int flash_limit_per_second = 3;    // more fails
constexpr double flash_area_limit = 0.25;    // of a field; more fails
constexpr int flash_max_fps = 64;            // a second of transitions fits in 64 bits

// Where the 10° field and the blocks fall on a frame. The field is 341 x 256 pixels of a
// 1024 x 768 screen: a third of the screen's height, 4:3. Scaled by the frame's height, which
// on a wide frame gives the smaller field (the stricter test) of the two readings.
struct FlashGeometry {
    int width = 0, height = 0; // the frame
    int block = 0;             // pixels a side
    int blocks_x = 0, blocks_y = 0;
    int field_w = 0, field_h = 0; // in blocks, at most the frame's
    double field_px_w = 0, field_px_h = 0;
};
FlashGeometry flash_geometry(int width, int height);

// One kind of transition (general or red) on one block.
struct FlashTrack {
    float extreme = 0;       // the last turning point's value, or the running one past it
    float low = 0, high = 0; // before the first transition: the range seen
    int8_t direction = 0;    // +1 rising, -1 falling, 0 no transition yet
    bool started = false;
    uint64_t history = 0; // bit k: a transition k frames ago
};

// Feeds one value (a frame later than the last); returns true on a transition at this frame.
// A general track passes darker_below = flash_darker_below, a red one a value above any.
bool flash_track_step(FlashTrack* track, float value, float step, float darker_below);
// Flashes in the last `frames` frames (two transitions each).
int flash_track_count(const FlashTrack& track, int frames);

// What one second ending at a frame shows, for one kind of flash.
struct FlashWindow {
    int flashes = 0;       // the most flashes that more than a quarter of some field shares
    double area = 0;       // the share of the worst field that flashed more than three times
    double count_area = 0; // the share of the worst field that flashed `flashes` times or more
    bool fails() const { return flashes > flash_limit_per_second; }
};

struct FlashFrame {
    FlashWindow general, red;
};

struct FlashAnalyser {
    FlashGeometry geometry;
    int fps = 60;
    int frames = 0;
    std::vector<FlashTrack> general, red;  // per block
    std::vector<float> luminance, redness; // this frame's block means
    std::vector<int> counts;               // scratch
    std::vector<int> table;                // scratch summed-area table
};

FlashAnalyser flash_begin(int width, int height, int fps);
// One frame, RGB rows top to bottom; returns the figures of the second ending with it.
FlashFrame flash_add_frame(FlashAnalyser* analyser, const uint8_t* rgb);

// sRGB level to linear light, and relative luminance of linear values.
float flash_linear(uint8_t level);
float flash_luminance(float r, float g, float b);
// (R - G - B) x 320 of a saturated red, else 0; linear values.
float flash_redness(float r, float g, float b);
