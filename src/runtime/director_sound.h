// The director's sound: the soundtrack played from any point at any speed, in step with the
// picture. A second decoder of its own, since the picture reads its song positions from the
// music player at the song's own tempo; this one plays through libopenmpt's tempo control, so
// a speed change keeps the pitch.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace openmpt {
class module_ext;
namespace ext {
class interactive;
}
} // namespace openmpt

// Queued ahead of the device: short, so that a pause, a seek or a speed change is heard at once.
constexpr double director_sound_ahead_seconds = 0.25;

struct DirectorSound {
    openmpt::module_ext* module = nullptr;
    openmpt::ext::interactive* interactive = nullptr; // the tempo control, null if none
    SDL_AudioDeviceID device = 0;                     // 0: decoded, not heard (tests)
    bool audio_initialised = false;
    double latency_seconds = 0; // a sample handed over now is heard this much later
    double speed = 1.0;         // the tempo factor asked for
    bool silent = false;        // the tempo control cannot follow this speed: nothing plays
    bool playing = false;       // false: the device is paused where it was
    bool ended = false;         // the song has been decoded to its end
    // What the device has taken since the last start: song time from segment_song on, at
    // `speed` song seconds per second of sound.
    double segment_song = 0;
    int64_t segment_queued = 0; // frames handed to the device since the start
    double song_seconds = 0;

    // with_device false: decoded only (the queue is counted, nothing is heard).
    bool open(const char* path, bool with_device);
    void close();
    // From song time `seconds` on at `speed`: drops what is queued, positions the song and
    // queues the first slice. Plays at once when playing.
    void start(double seconds, double speed);
    void set_playing(bool play);
    // Once per frame: keeps the queue director_sound_ahead_seconds full.
    void pump();
    // The song time heard now (what the device has taken, less its latency), -1 when silent.
    double heard_seconds() const;
    int64_t queued_frames() const;
};

extern DirectorSound director_sound;
