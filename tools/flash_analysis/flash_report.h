// The flash analysis over a timeline: the worst second of a stretch, the stretches that fail,
// and a plot of flashes per second and flashing area over time with the scenes marked.
#pragma once

#include <string>
#include <vector>

#include "flash_analysis.h"
#include "plot_canvas.h"

// The figures of the second ending at frame time ms.
struct FlashSample {
    int ms = 0;
    FlashFrame frame;
};

enum class FlashKind { general, red };
const FlashWindow& flash_window(const FlashSample& sample, FlashKind kind);

struct FlashSpan {
    int start_ms = 0, end_ms = 0; // inclusive
};

// The worst second ending within [start, end]: most flashes, then most area. Null when none.
const FlashSample* flash_worst(const std::vector<FlashSample>& samples, FlashKind kind,
                               FlashSpan span);
// The time that failing seconds cover (each window reaching back one second from its end,
// not before the first sample), merged into stretches.
std::vector<FlashSpan> flash_failing_stretches(const std::vector<FlashSample>& samples,
                                               FlashKind kind);
// Share of the samples whose second fails.
double flash_failing_share(const std::vector<FlashSample>& samples, FlashKind kind);

// Flashes per second (general white, red in red) against the limit of three, and the flashing
// area as a share of the worst field against a quarter, over time; failing seconds shaded,
// scene starts marked with their numbers.
PlotImage flash_plot(const std::vector<FlashSample>& samples, const std::vector<FlashSpan>& scenes,
                     int end_ms);
