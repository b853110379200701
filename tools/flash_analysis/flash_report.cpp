/*
 * Reduces a timeline of samples, each holding the figures of the second that ends at its ms, to a
 * worst second, failing stretches and a failing share. It also draws both kinds of flash into one
 * PlotImage. Every query picks the general or the red window through flash_window. flash_plot
 * draws the shading first, then the rulers and limit lines, then the four traces, then the time
 * ticks and scene marks, so each later layer covers the earlier ones.
 */
#include "flash_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const FlashWindow& flash_window(const FlashSample& sample, FlashKind kind) {
    return kind == FlashKind::general ? sample.frame.general : sample.frame.red;
}

const FlashSample* flash_worst(const std::vector<FlashSample>& samples, FlashKind kind,
                               FlashSpan span) {
    const FlashSample* worst = nullptr;
    for (const FlashSample& s : samples) {
        if (s.ms < span.start_ms || s.ms > span.end_ms)
            continue;
        const FlashWindow& w = flash_window(s, kind);
        // Ties go by area, and on a full tie the earlier sample stays, because only a strictly
        // greater value wins. The pointer points into samples and is null when no sample falls
        // inside the span.
        if (!worst || w.flashes > flash_window(*worst, kind).flashes ||
            (w.flashes == flash_window(*worst, kind).flashes &&
             w.area > flash_window(*worst, kind).area))
            worst = &s;
    }
    return worst;
}

std::vector<FlashSpan> flash_failing_stretches(const std::vector<FlashSample>& samples,
                                               FlashKind kind) {
    std::vector<FlashSpan> stretches;
    if (samples.empty())
        return stretches;
    const int first = samples.front().ms;
    for (const FlashSample& s : samples) {
        if (!flash_window(s, kind).fails())
            continue;
        // Each failing second covers the second before its end, cut at the first sample's time.
        // Merging checks only the last stretch, so samples must come in increasing ms: failures at
        // 1500 and 2200 give [500, 1500] and [1200, 2200], merged into [500, 2200].
        FlashSpan span{std::max(first, s.ms - 1000), s.ms};
        if (!stretches.empty() && span.start_ms <= stretches.back().end_ms)
            stretches.back().end_ms = std::max(stretches.back().end_ms, span.end_ms);
        else
            stretches.push_back(span);
    }
    return stretches;
}

double flash_failing_share(const std::vector<FlashSample>& samples, FlashKind kind) {
    // No samples give 0 rather than a division by zero.
    if (samples.empty())
        return 0;
    size_t failing = std::count_if(samples.begin(), samples.end(), [&](const FlashSample& s) {
        return flash_window(s, kind).fails();
    });
    return (double)failing / samples.size();
}

namespace {

constexpr int flash_plot_width = 1600;
constexpr int margin_left = 44, margin_top = 18, margin_bottom = 18, panel_gap = 24;
// The rate panel runs from y 18 to 218 and the area panel from 242 to 362, for 380 rows in all.
constexpr int rate_panel = 200, area_panel = 120;
constexpr double rate_top = 12; // flashes per second at the top of the panel

const Rgb grey{200, 200, 200}, white{255, 255, 255}, red{255, 70, 60}, limit{80, 220, 80},
    shade{70, 24, 28};

int time_x(int ms, int end_ms) {
    // Maps 0..end_ms onto columns margin_left..1599, so end_ms lands on 44 + 1555. max(1, end_ms)
    // keeps a zero end from dividing by zero.
    return margin_left +
           (int)std::floor((double)ms / std::max(1, end_ms) * (flash_plot_width - margin_left - 1));
}

void dashed_horizontal(PlotImage* image, int y, Rgb c) {
    for (int x = margin_left; x < image->width; x += 6)
        horizontal(image, x, x + 2, y, c);
}

// The highest value of every column, drawn as a filled trace from the panel's foot.
void trace(PlotImage* image, const std::vector<FlashSample>& samples, int end_ms, int foot,
           int height, double top, FlashKind kind, bool area, Rgb c) {
    // -1 marks a column with no sample; every value shown is at least 0.
    std::vector<double> column(image->width, -1);
    for (const FlashSample& s : samples) {
        const FlashWindow& w = flash_window(s, kind);
        double v = area ? w.area : w.flashes;
        int x = time_x(s.ms, end_ms);
        column[x] = std::max(column[x], v);
    }
    int last_y = -1;
    for (int x = margin_left; x < image->width; ++x) {
        if (column[x] < 0)
            continue;
        // Values above top are drawn at the panel's top edge.
        int y = foot - (int)std::lround(std::min(column[x], top) / top * height);
        // A vertical from the previous column's height to this one joins the points into a
        // continuous line; the first point is a single pixel.
        vertical(image, x, last_y < 0 ? y : last_y, y, c);
        last_y = y;
    }
}

} // namespace

PlotImage flash_plot(const std::vector<FlashSample>& samples, const std::vector<FlashSpan>& scenes,
                     int end_ms) {
    const int rate_foot = margin_top + rate_panel;
    const int area_top = rate_foot + panel_gap, area_foot = area_top + area_panel;
    PlotImage image = blank_plot(flash_plot_width, area_foot + margin_bottom);
    char label[48];

    // Failing seconds behind both panels.
    for (FlashKind kind : {FlashKind::general, FlashKind::red})
        for (const FlashSpan& span : flash_failing_stretches(samples, kind))
            for (int x = time_x(span.start_ms, end_ms); x <= time_x(span.end_ms, end_ms); ++x) {
                // The shading is drawn before everything else, so the rulers and traces show over
                // it.
                vertical(&image, x, margin_top, rate_foot, shade);
                vertical(&image, x, area_top, area_foot, shade);
            }
    // Value rulers and the limits.
    for (int n = 0; n <= rate_top; n += 3) {
        // Rulers fall at 0, 3, 6, 9 and 12 per second; the limit of 3 lies at y 168.
        int y = rate_foot - (int)std::lround(n / rate_top * rate_panel);
        horizontal(&image, margin_left - 4, margin_left - 1, y, grey);
        std::snprintf(label, sizeof label, "%d/s", n);
        text(&image, 2, y - 3, label, grey);
    }
    dashed_horizontal(&image,
                      rate_foot - (int)std::lround(flash_limit_per_second / rate_top * rate_panel),
                      limit);
    for (int pct : {0, 25, 50, 100}) {
        int y = area_foot - pct * area_panel / 100;
        horizontal(&image, margin_left - 4, margin_left - 1, y, grey);
        std::snprintf(label, sizeof label, "%d%%", pct);
        text(&image, 2, y - 3, label, grey);
    }
    // The quarter-field limit is 30 of the panel's 120 rows, at y 332.
    dashed_horizontal(&image, area_foot - (int)std::lround(flash_area_limit * area_panel), limit);

    trace(&image, samples, end_ms, rate_foot, rate_panel, rate_top, FlashKind::general, false,
          white);
    trace(&image, samples, end_ms, rate_foot, rate_panel, rate_top, FlashKind::red, false, red);
    trace(&image, samples, end_ms, area_foot, area_panel, 1.0, FlashKind::general, true, white);
    trace(&image, samples, end_ms, area_foot, area_panel, 1.0, FlashKind::red, true, red);

    // Seconds and scenes.
    for (int ms = 0; ms <= end_ms; ms += 10000) {
        // A tick and label every ten seconds, labelled in whole seconds.
        int x = time_x(ms, end_ms);
        vertical(&image, x, area_foot, area_foot + 3, grey);
        std::snprintf(label, sizeof label, "%d", ms / 1000);
        text(&image, x + 2, area_foot + 6, label, grey);
    }
    for (size_t i = 0; i < scenes.size(); ++i) {
        int x = time_x(scenes[i].start_ms, end_ms);
        for (int y = margin_top; y < area_foot; y += 4)
            vertical(&image, x, y, y + 1, {150, 150, 255});
        // Scenes are numbered from 1, with their labels in the top margin.
        std::snprintf(label, sizeof label, "%zu", i + 1);
        text(&image, x + 3, 5, label, {150, 150, 255});
    }
    text(&image, margin_left + 6, margin_top + 2,
         "flashes per second in the worst field (white general, red red)", grey);
    text(&image, margin_left + 6, area_top + 2,
         "share of the worst field flashing more than 3 times a second", grey);
    return image;
}
