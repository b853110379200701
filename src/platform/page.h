// What hosts the demo hears of its life. On the desktop nobody; in a browser the page around
// the canvas, which shows the loading, the messages and the end screen.
#pragma once

// One milestone line: "startup", "running" (the first frame is shown), "shutdown", "ended",
// "failed", and the closing figures.
void platform_announce(const char* milestone);
