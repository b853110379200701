/*
 * Keeps the run replayable at any 60 fps frame. The run advances by quiet frames, or by
 * replay_drawn after a real frame, and the state before every replay_checkpoint_frames-th frame is
 * saved once. replay_reach jumps by restoring the nearest saved state at or before its target,
 * taken from the recorder, a checkpoint or the run as it stands, and then quietly draws the rest.
 * replay_record_for advances a second run, the recorder, in time slices by swapping its state with
 * the watched one. replay_begin must run first, because it sizes the tables.
 */
#include "runtime/replay.h"

#include <SDL.h>

#include <algorithm>

#include "runtime/demo.h"
#include "runtime/timeline.h"
#include "runtime/virtual_clock.h"

Replay replay;

// Frame times are truncated, so frames 1, 2 and 3 fall at 16, 33 and 50 ms; the long long product
// keeps k * 1000 from overflowing int.
int replay_frame_ms(int k) {
    return (int)((long long)k * 1000 / replay_fps);
}

int replay_frame_at(int ms) {
    if (ms <= 0)
        return 0;
    // Because frame times are truncated, this estimate can be low: ms = 16 gives 0, and the loop
    // below moves it to frame 1, whose time is 16.
    int k = (int)((long long)ms * replay_fps / 1000);
    while (replay_frame_ms(k + 1) <= ms)
        ++k;
    while (k > 0 && replay_frame_ms(k) > ms)
        --k;
    return k;
}

int replay_frame_from(int ms) {
    int k = replay_frame_at(ms);
    // For ms = 17, frame 1 (16 ms) lies before it, so frame 2 (33 ms) is the first at or after it.
    return replay_frame_ms(k) < ms ? k + 1 : k;
}

int replay_last_frame() {
    return replay_frame_at(demo_last_frame_ms) + 1;
}

static int replay_checkpoint_count() {
    // One slot per second plus one: a last frame of 600 gives 11 slots, and the last slot holds
    // the state before frame 600.
    return replay_last_frame() / replay_checkpoint_frames + 1;
}

void replay_begin() {
    replay.checkpoints.assign(replay_checkpoint_count(), DemoState());
    replay.recorded.assign(replay_checkpoint_count(), false);
    demo_state_save(&replay.checkpoints[0]);
    replay.recorded[0] = true;
    replay.recorder_state = replay.checkpoints[0];
    replay.recorder_next = 0;
    replay.next = 0;
    replay.quiet_frames = 0;
}

static void replay_note_checkpoint() {
    if (replay.next % replay_checkpoint_frames != 0)
        return;
    size_t i = (size_t)(replay.next / replay_checkpoint_frames);
    // Each slot is saved at most once, by whichever run passes it first; slots past the table are
    // ignored.
    if (i < replay.recorded.size() && !replay.recorded[i]) {
        demo_state_save(&replay.checkpoints[i]);
        replay.recorded[i] = true;
    }
}

void replay_quiet_frame(int k) {
    virtual_clock_set_frame(replay_frame_ms(k));
    demo_quiet_begin();
    demo_render_frame();
    demo_quiet_end();
    ++replay.quiet_frames;
}

void replay_drawn(int k) {
    replay.next = k + 1;
    replay_note_checkpoint();
}

void replay_reach(int k) {
    if (k < 0)
        k = 0;
    if (k == replay.next)
        return;
    // The nearest recorded checkpoint at or before k, unless the run itself is nearer.
    int c = k / replay_checkpoint_frames;
    // replay_begin records slot 0, so the search below always ends on a recorded slot.
    if (c >= (int)replay.recorded.size())
        c = (int)replay.recorded.size() - 1;
    while (c > 0 && !replay.recorded[c])
        --c;
    int from = c * replay_checkpoint_frames;
    // When going backwards the run cannot simply go on (-1), so a saved state is always restored.
    int best = replay.next <= k ? replay.next : -1;
    bool from_recorder = false;
    // When the recorder and the checkpoint are at the same frame, the checkpoint is restored.
    if (replay.recorder_next <= k && replay.recorder_next > best && replay.recorder_next > from) {
        demo_state_restore(replay.recorder_state);
        replay.next = replay.recorder_next;
        from_recorder = true;
    } else if (from > best) {
        demo_state_restore(replay.checkpoints[c]);
        replay.next = from;
    }
    // A quit request stops a long replay: the run is being left anyway.
    while (replay.next < k && !demo_signal_received) {
        replay_quiet_frame(replay.next);
        replay_drawn(replay.next);
    }
    // A jump past the recorder recorded what it passed: the recorder goes on from there.
    if (from_recorder && replay.next > replay.recorder_next) {
        demo_state_save(&replay.recorder_state);
        replay.recorder_next = replay.next;
    }
}

bool replay_record_for(double budget_ms) {
    int last = replay_last_frame();
    if (replay.recorder_next >= last)
        return true;
    Uint64 start = SDL_GetPerformanceCounter();
    double per_ms = (double)SDL_GetPerformanceFrequency() / 1000.0;
    // The recorder runs in the same state as the watched run: swap them around the slice.
    DemoState watched;
    demo_state_save(&watched);
    int watched_next = replay.next;
    demo_state_restore(replay.recorder_state);
    replay.next = replay.recorder_next;
    // At least one frame runs even with a zero budget; replay_drawn records checkpoints here as
    // the recorder passes them, because replay.next is now the recorder's.
    do {
        replay_quiet_frame(replay.next);
        replay_drawn(replay.next);
    } while (replay.next < last &&
             (double)(SDL_GetPerformanceCounter() - start) < budget_ms * per_ms);
    demo_state_save(&replay.recorder_state);
    replay.recorder_next = replay.next;
    demo_state_restore(watched);
    replay.next = watched_next;
    return replay.recorder_next >= last;
}

double replay_recorded_share() {
    int last = replay_last_frame();
    // With no frames, the share reads 1.
    return last > 0 ? (double)std::min(replay.recorder_next, last) / last : 1.0;
}
