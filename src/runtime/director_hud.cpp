// The director's heads-up display: where the picture is (time, frame, scenes, the song's row),
// what the triggers do, the director's state and how long the frames take.
#include <algorithm>
#include <cstdio>

#include "runtime/demo.h"
#include "runtime/demo_state.h"
#include "runtime/director.h"
#include "runtime/director_sound.h"
#include "runtime/hud_text.h"
#include "runtime/music_player.h"
#include "runtime/replay.h"
#include "runtime/trigger_positions.h"

// Colours are RGBA in 0...1. The panel's alpha of 0.94 lets a trace of the picture show through,
// under the blending that hud_overlay_begin switches on.
static const HudColour hud_panel = {0.04f, 0.05f, 0.08f, 0.94f};
static const HudColour hud_white = {1.0f, 1.0f, 1.0f, 1.0f};
static const HudColour hud_grey = {0.82f, 0.85f, 0.90f, 1.0f};
static const HudColour hud_dim = {0.30f, 0.33f, 0.38f, 1.0f};
static const HudColour hud_orange = {1.0f, 0.60f, 0.20f, 1.0f};
static const HudColour hud_blue = {0.45f, 0.70f, 1.0f, 1.0f};
static const HudColour hud_red = {1.0f, 0.35f, 0.30f, 1.0f};

static const float hud_scale = 2.0f; // 14-pixel capitals
static const float hud_line_h = 20.0f;
static const float hud_pad = 12.0f;

// A bar of `share` (0 ... 1) in a box.
static void hud_bar(float x, float y, float w, float h, float share, HudColour fill) {
    // The dim box is drawn across the whole width first, then the fill over it from the left.
    // `share` is clamped, so a value outside 0...1 neither overruns the box nor draws backwards:
    // share 0.25 of w 240 fills 60 pixels.
    hud_rect(x, y, x + w, y + h, hud_dim);
    hud_rect(x, y, x + w * std::clamp(share, 0.0f, 1.0f), y + h, fill);
}

// The speed is compared exactly against the named values; any other value falls through to "4x".
static const char* hud_speed_name(double speed) {
    if (speed == 0.125)
        return "1/8x";
    if (speed == 0.25)
        return "1/4x";
    if (speed == 0.5)
        return "1/2x";
    if (speed == 1.0)
        return "1x";
    if (speed == 2.0)
        return "2x";
    return "4x";
}

// Nothing is drawn while the window has no size. Each figure is read fresh from the director, the
// sound, the music player, the trigger tables and the replay on every call; nothing is cached
// between frames.
void director_draw_hud() {
    const int width = screen_width, height = screen_height;
    if (width <= 0 || height <= 0)
        return;
    // The time is that of the frame shown, not director.position_ms, so the clock, scene bars and
    // trigger pulses match the picture even between frames.
    const int ms = replay_frame_ms(director.frame);
    char line[160];
    hud_overlay_begin(width, height);

    // The left panel: where the picture is.
    const float x0 = 16.0f, y0 = 16.0f, panel_w = 470.0f;
    // Active scenes are counted before anything is drawn because the panel's background, which has
    // to go under the lines, needs the final height.
    int scenes_drawn = 0;
    for (int i = 0; i < scene_count; ++i)
        scenes_drawn += window_active(ms, scene_windows[i]) ? 1 : 0;
    const float graph_h = 56.0f;
    // The height follows the line advances below: one line per active scene and per trigger table,
    // the fixed lines and the fractional gaps, then 4 pixels above the graph, the graph itself and
    // 24 pixels for its caption.
    const float panel_h =
        hud_pad * 2 +
        hud_line_h * (1.6f + 3.0f + 1.3f + scenes_drawn + 0.3f + 1.3f + trigger_list_count + 0.3f) +
        4.0f + graph_h + 24.0f;
    hud_rect(x0, y0, x0 + panel_w, y0 + panel_h, hud_panel);
    float x = x0 + hud_pad, y = y0 + hud_pad;

    // Minutes, seconds and milliseconds, with minutes not wrapped: ms 83456 gives "01:23.456".
    snprintf(line, sizeof line, "%02d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
    hud_text(x, y, line, 3.0f, hud_white);
    snprintf(line, sizeof line, "frame %d", director.frame);
    hud_text(x + 230.0f, y + 6.0f, line, hud_scale, hud_grey);
    y += hud_line_h * 1.6f;

    snprintf(line, sizeof line, "%s  %s", director.playing ? "PLAYING" : "PAUSED",
             hud_speed_name(director_speed()));
    hud_text(x, y, line, hud_scale, director.playing ? hud_white : hud_orange);
    // When the tempo control refused the speed nothing is heard, so the display says so rather
    // than leaving a silent playback unexplained.
    if (director_sound.silent)
        hud_text(x + 200.0f, y, "sound: silent at this speed", hud_scale, hud_red);
    y += hud_line_h;
    // The loop window's millisecond bounds are shown as seconds: a start of 12500 prints as
    // "12.500".
    if (director.loop_scene)
        snprintf(line, sizeof line, "loop scene %d: %d.%03d - %d.%03d s",
                 director.loop_scene_number, director.loop_window.start / 1000,
                 director.loop_window.start % 1000, director.loop_window.end / 1000,
                 director.loop_window.end % 1000);
    else
        snprintf(line, sizeof line, "loop: %s", director.loop_demo ? "whole demo" : "off");
    hud_text(x, y, line, hud_scale, director.loop_scene ? hud_blue : hud_grey);
    y += hud_line_h;
    snprintf(line, sizeof line, "renderer: %s", demo_renderer_name());
    hud_text(x, y, line, hud_scale, hud_grey);
    y += hud_line_h * 1.3f;

    // The scenes drawn now, with their progress.
    for (int i = 0; i < scene_count; ++i) {
        // This is the same test as the count above, so the lines drawn fit the height reserved.
        if (!window_active(ms, scene_windows[i]))
            continue;
        snprintf(line, sizeof line, "scene %d", i + 1);
        hud_text(x, y, line, hud_scale, hud_white);
        float p = window_progress(ms, scene_windows[i]);
        hud_bar(x + 120.0f, y + 1.0f, 240.0f, 12.0f, p, hud_orange);
        // The cast truncates, so a progress of 0.999 shows 99%.
        snprintf(line, sizeof line, "%3d%%", (int)(p * 100.0f));
        hud_text(x + 372.0f, y, line, hud_scale, hud_grey);
        y += hud_line_h;
    }
    y += hud_line_h * 0.3f;

    // The song where the picture is.
    int index = music_player.audible_index();
    // A negative index means no row is known, and dashes stand in for the numbers.
    if (index >= 0) {
        const MusicRowMark& mark = music_player.timeline[(size_t)index];
        snprintf(line, sizeof line, "order %d  row %d  tempo %d", mark.order, mark.row, mark.tempo);
    } else {
        snprintf(line, sizeof line, "order -  row -  tempo -");
    }
    hud_text(x, y, line, hud_scale, hud_white);
    y += hud_line_h * 1.3f;

    // Each trigger table's pulse; the bar flashes white as it fires.
    for (int i = 0; i < trigger_list_count; ++i) {
        const SyncTriggerTable* table = demo_trigger_table(i);
        hud_text(x, y, trigger_lists[i]->owner, hud_scale, hud_grey);
        // A null table still takes a line with its owner's name, keeping the reserved height
        // right.
        if (table) {
            float pulse = sync_trigger_pulse(*table, ms);
            int fired = sync_trigger_last_fired_ms(*table);
            // The flash lasts 100 ms of picture time after the last firing. `ms >= fired` keeps a
            // firing recorded later than the shown time from counting.
            bool flash = fired >= 0 && ms >= fired && ms - fired < 100;
            if (flash)
                hud_rect(x + 170.0f, y - 2.0f, x + 444.0f, y + 15.0f, hud_white);
            hud_bar(x + 172.0f, y + 1.0f, 270.0f, 12.0f, pulse, flash ? hud_red : hud_blue);
        }
        y += hud_line_h;
    }
    y += hud_line_h * 0.3f;

    // The last few seconds' frame times: bars up from the baseline, lines at 1/60 and 1/30 s.
    const float graph_w = panel_w - 2 * hud_pad, top = y + 4.0f;
    // Frame times above 50 ms are clipped to the graph's top.
    const float full_ms = 50.0f;
    hud_rect(x, top, x + graph_w, top + graph_h, hud_dim);
    int n = director.history_count;
    for (int i = 0; i < n; ++i) {
        // The history is a ring. Its oldest kept entry sits n places before the head, and adding
        // the capacity before % keeps the index non-negative: with head 3 and n 10, the first
        // entry read is (3 - 10 + 256) % 256 = 249.
        int at = (director.history_head - n + i + director_frame_history) % director_frame_history;
        float v = std::min(director.frame_ms_history[at], full_ms);
        // The spacing is by capacity, not by n, so a filling history grows from the left and 256
        // entries span the whole width.
        float bx = x + graph_w * i / director_frame_history;
        hud_line(bx, top + graph_h, bx, top + graph_h - graph_h * v / full_ms,
                 v > 1000.0f / 30.0f ? hud_red : hud_orange);
    }
    // Reference lines at 16.7 ms and 33.3 ms. With a 56-pixel graph scaled to 50 ms, the first
    // sits about 18.7 pixels up.
    for (float mark : {1000.0f / 60.0f, 1000.0f / 30.0f})
        hud_line(x, top + graph_h - graph_h * mark / full_ms, x + graph_w,
                 top + graph_h - graph_h * mark / full_ms, hud_grey);
    // The newest entry is the one just before the head; with no history the caption shows 0.
    float last =
        n ? director.frame_ms_history[(director.history_head + director_frame_history - 1) %
                                      director_frame_history]
          : 0.0f;
    snprintf(line, sizeof line, "frame %.0f ms  seek %.0f ms, max %.0f", last,
             director.last_seek_ms, director.slowest_seek_ms);
    hud_text(x, top + graph_h + 6.0f, line, hud_scale, hud_grey);

    // While the first pass records its checkpoints, seeks far ahead replay more.
    double share = replay_recorded_share();
    // Drawn only while recording is incomplete, as a separate strip 8 pixels under the panel.
    if (share < 1.0) {
        float ry = y0 + panel_h + 8.0f;
        hud_rect(x0, ry, x0 + panel_w, ry + 34.0f, hud_panel);
        snprintf(line, sizeof line, "recording seek points %d%%", (int)(share * 100.0));
        hud_text(x, ry + 10.0f, line, hud_scale, hud_orange);
        hud_bar(x + 340.0f, ry + 11.0f, 100.0f, 12.0f, (float)share, hud_orange);
    }

    // The keys, along the bottom.
    const char* keys = "SPACE play/pause   <- -> 1 s (SHIFT: bar)   PGUP PGDN scene   HOME start   "
                       ", . frame   [ ] speed   L loop   H hide   Q quit";
    float kw = hud_text_width(keys, 1.5f);
    float ky = (float)height - 30.0f;
    hud_rect(0.0f, ky - 6.0f, (float)width, (float)height, hud_panel);
    // The key line is centred, but never starts left of 8 pixels, so in a narrow window its start
    // stays visible.
    hud_text(std::max(8.0f, ((float)width - kw) / 2.0f), ky, keys, 1.5f, hud_grey);

    hud_overlay_end();
}
