/*
 * Renders three report images from a song's analysis: a mel spectrogram, a loudness chart and a
 * self-similarity matrix. The first two share the margins and time_x, which maps seconds onto the
 * width right of the left margin. Each of those two calls mark_time last, so the ruler and section
 * marks sit on top of the data. The self-similarity image has no margins and converts section
 * starts to pixels itself.
 */
#include "plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int plot_margin_top = 18;    // section numbers
constexpr int plot_margin_bottom = 18; // seconds
constexpr int plot_margin_left = 44;   // values

// x of a moment of the song inside the plot's area.
int time_x(const PlotImage& image, const SongAudio& song, double seconds) {
    // The length is at least one sample period, so an empty song does not divide by zero. At 1600
    // pixels wide, 1555 are usable: 50 s of a 100 s song lands at 44 + 777 = 821.
    double length = std::max(1.0 / song.rate, song_seconds(song, song.frames));
    return plot_margin_left +
           (int)std::floor(seconds / length * (image.width - plot_margin_left - 1));
}

// Section lines and numbers, and a second ruler every 10 s.
void mark_time(PlotImage* image, const SongAudio& song, const std::vector<SectionSpan>& sections) {
    const int bottom = image->height - plot_margin_bottom;
    char label[32];
    // Ticks and labels at 0, 10, 20 s and so on, up to the song's length, sit in the bottom
    // margin.
    for (double t = 0; t <= song_seconds(song, song.frames); t += 10) {
        int x = time_x(*image, song, t);
        vertical(image, x, bottom, bottom + 3, {200, 200, 200});
        std::snprintf(label, sizeof label, "%g", t);
        text(image, x + 2, bottom + 6, label, {200, 200, 200});
    }
    for (size_t s = 0; s < sections.size(); ++s) {
        int x = time_x(*image, song, song_seconds(song, sections[s].start_frame));
        // Dashed: two pixels on and two off, from the top margin down to the bottom one.
        for (int y = plot_margin_top; y < bottom; y += 4)
            vertical(image, x, y, y + 1, {255, 255, 255});
        std::snprintf(label, sizeof label, "%zu", s);
        text(image, x + 3, 5, label, {255, 255, 255});
    }
}

} // namespace

PlotImage spectrogram_plot(const LogMel& mel, const SongAudio& song,
                           const std::vector<SectionSpan>& sections) {
    const int band_px = 2;
    PlotImage image =
        blank_plot(plot_width, plot_margin_top + mel.bands * band_px + plot_margin_bottom);
    // The loudest cell over the whole song sets the top of the colour scale.
    float top = -200;
    for (float v : mel.db)
        top = std::max(top, v);
    const int columns = image.width - plot_margin_left;
    std::vector<double> sum(mel.bands);
    for (int x = 0; x < columns; ++x) {
        // Each column averages the frames [first, last). last is at least first + 1, so with fewer
        // frames than columns every column still takes a frame; 3112 frames over 1556 columns
        // gives two per column.
        int first = (int)((int64_t)x * mel.frame_count / columns);
        int last = std::max(first + 1, (int)((int64_t)(x + 1) * mel.frame_count / columns));
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int k = first; k < last && k < mel.frame_count; ++k)
            for (int b = 0; b < mel.bands; ++b)
                sum[b] += mel.db[(size_t)k * mel.bands + b];
        for (int b = 0; b < mel.bands; ++b) {
            // The mean dB is rescaled so the loudest cell is 1 and 80 dB below it is 0; heat
            // clamps anything quieter to the darkest colour.
            Rgb c = heat((sum[b] / (last - first) - (top - 80)) / 80);
            for (int p = 0; p < band_px; ++p)
                put(&image, plot_margin_left + x,
                    plot_margin_top + (mel.bands - 1 - b) * band_px + p, c);
        }
    }
    // The frequency of a few bands on the left.
    char label[32];
    for (double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
        double low = hz_to_mel(onset_low_hz), high = hz_to_mel(spectrogram_high_hz);
        // Places the frequency on a fractional band index from its mel position between
        // onset_low_hz and spectrogram_high_hz, then maps that onto y the same way as the bands.
        double band = (hz_to_mel(hz) - low) / (high - low) * (mel.bands + 1) - 1;
        int y = plot_margin_top + (int)((mel.bands - 1 - band) * band_px);
        horizontal(&image, plot_margin_left - 4, plot_margin_left - 1, y, {200, 200, 200});
        std::snprintf(label, sizeof label, "%g", hz);
        text(&image, 2, y - 3, label, {200, 200, 200});
    }
    mark_time(&image, song, sections);
    return image;
}

PlotImage loudness_plot(const LoudnessCurve& curve, const SongAudio& song,
                        const std::vector<SectionSpan>& sections,
                        const std::vector<double>& section_lufs, double target_lufs) {
    // 1 LU is 10 pixels, so the plot area is 400 pixels tall: 0 LUFS is at y 18 and -40 is at y
    // 418.
    const double floor_lufs = -40, top_lufs = 0, px_per_lu = 10;
    PlotImage image =
        blank_plot(plot_width, plot_margin_top + (int)((top_lufs - floor_lufs) * px_per_lu) +
                                   plot_margin_bottom);
    auto y_of = [&](double lufs) {
        // Values outside -40 to 0 are pinned to the edges instead of falling off the image.
        lufs = std::clamp(lufs, floor_lufs, top_lufs);
        return plot_margin_top + (int)std::lround((top_lufs - lufs) * px_per_lu);
    };
    char label[32];
    for (double l = floor_lufs; l <= top_lufs; l += 5) {
        horizontal(&image, plot_margin_left, image.width - 1, y_of(l), {50, 50, 50});
        std::snprintf(label, sizeof label, "%g", l);
        text(&image, 2, y_of(l) - 3, label, {200, 200, 200});
    }
    horizontal(&image, plot_margin_left, image.width - 1, y_of(target_lufs), {40, 200, 80});
    auto trace = [&](const std::vector<float>& values, Rgb c) {
        int last_y = -1;
        for (size_t i = 0; i < values.size(); ++i) {
            // Value i is placed at the end of its step, (i + 1) * step_seconds.
            int x = time_x(image, song, (i + 1) * curve.step_seconds);
            // Non-finite values are drawn on the floor.
            int y = y_of(std::isfinite(values[i]) ? values[i] : floor_lufs);
            // Each point is joined to the previous one by a vertical run, so steep changes stay
            // continuous; the first point has no previous one and is a single pixel.
            vertical(&image, x, last_y < 0 ? y : last_y, y, c);
            last_y = y;
        }
    };
    // Short-term is drawn second, so it lies over the momentary trace.
    trace(curve.momentary_lufs, {60, 90, 160});
    trace(curve.short_term_lufs, {255, 160, 40});
    for (size_t s = 0; s < sections.size() && s < section_lufs.size(); ++s)
        if (std::isfinite(section_lufs[s]))
            horizontal(&image, time_x(image, song, song_seconds(song, sections[s].start_frame)),
                       time_x(image, song, song_seconds(song, sections[s].end_frame)),
                       y_of(section_lufs[s]), {255, 255, 255});
    mark_time(&image, song, sections);
    return image;
}

PlotImage self_similarity_plot(const LogMel& mel, const SongAudio& song,
                               const std::vector<SectionSpan>& sections, double segment_seconds) {
    // Frames per stretch, rounded: 2 s at 48000 Hz with a hop of 512 is 187.5, which rounds to
    // 188.
    const int per_segment = std::max(1, (int)std::lround(segment_seconds * song.rate / mel.hop));
    // Rounded up, so a partial final stretch still gets a row; there is always at least one.
    const int count = std::max(1, (mel.frame_count + per_segment - 1) / per_segment);
    std::vector<double> v((size_t)count * mel.bands, 0.0);
    for (int k = 0; k < mel.frame_count; ++k)
        for (int b = 0; b < mel.bands; ++b)
            v[(size_t)(k / per_segment) * mel.bands + b] += mel.db[(size_t)k * mel.bands + b];
    // Less the song's mean spectrum: what every stretch shares (the mix's overall tilt) would
    // make everything look alike.
    std::vector<double> mean(mel.bands, 0.0);
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < mel.bands; ++b)
            mean[b] += v[(size_t)i * mel.bands + b] / count;
    for (int i = 0; i < count; ++i) {
        double* row = &v[(size_t)i * mel.bands];
        double norm = 0;
        for (int b = 0; b < mel.bands; ++b) {
            row[b] -= mean[b];
            norm += row[b] * row[b];
        }
        for (int b = 0; b < mel.bands; ++b)
            row[b] = norm > 0 ? row[b] / std::sqrt(norm) : 0.0;
    }
    // Square cells sized so the image is at least 800 pixels wide: 150 stretches give 6-pixel
    // cells and a 900-pixel image.
    const int px = std::max(1, (800 + count - 1) / count);
    PlotImage image = blank_plot(count * px, count * px);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            double dot = 0;
            for (int b = 0; b < mel.bands; ++b)
                dot += v[(size_t)i * mel.bands + b] * v[(size_t)j * mel.bands + b];
            Rgb c = heat(dot);
            for (int y = 0; y < px; ++y)
                for (int x = 0; x < px; ++x)
                    put(&image, j * px + x, i * px + y, c);
        }
    const double seconds_per_px = segment_seconds / px;
    for (const SectionSpan& span : sections) {
        // The section start becomes the same pixel on both axes, marked as a dotted column and
        // row, one pixel in four.
        int at = (int)(song_seconds(song, span.start_frame) / seconds_per_px);
        for (int t = 0; t < image.width; t += 4) {
            put(&image, at, t, {255, 255, 255});
            put(&image, t, at, {255, 255, 255});
        }
    }
    return image;
}
