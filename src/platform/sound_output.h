// The rate the song is rendered at. The desktop renders at its own fixed rate and lets SDL
// convert for a device that runs at another; a browser's audio context runs at the machine's
// rate, and converting there would cost the page thread and blur the timing, so the song is
// rendered at the device's own rate instead.
#pragma once

bool platform_sound_at_device_rate();
