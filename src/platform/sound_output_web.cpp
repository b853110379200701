/*
 * Renders the song at the browser audio context's own rate.
 */
#include "platform/sound_output.h"

bool platform_sound_at_device_rate() {
    return true;
}
