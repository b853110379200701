// The run as a 60 fps display shows it: frame k at trunc(k * 1000 / 60) ms. Frames a viewer
// skips (a seek, a slow machine, a capture of one frame) are drawn quietly, without pixels,
// because what a frame shows depends on the frames before it (the random sequences, the
// triggers, what the scenes keep). Checkpoints every second make a jump anywhere cheap.
#pragma once

#include <vector>

#include "runtime/demo_state.h"

constexpr int replay_fps = 60;
constexpr int replay_checkpoint_frames = 60; // one a second
// The last frame of the run: the first past the timeline's end.
int replay_last_frame();

// The frame time of frame k, and the last frame at or before ms (0 for ms <= 0).
int replay_frame_ms(int k);
int replay_frame_at(int ms);
// The first frame at or after ms.
int replay_frame_from(int ms);

struct Replay {
    // The run's state is the state before frame `next`: drawing it is what comes next.
    int next = 0;
    std::vector<DemoState> checkpoints; // [i]: before frame i * replay_checkpoint_frames
    std::vector<bool> recorded;
    // A second run that goes ahead recording checkpoints while the first is watched.
    DemoState recorder_state;
    int recorder_next = 0;
    long quiet_frames = 0; // frames drawn without pixels, for the reports
};

extern Replay replay;

// Right after start-up: the state now is the state before frame 0.
void replay_begin();
// Draws frame k quietly: every change a real frame makes, no pixel.
void replay_quiet_frame(int k);
// Brings the run to the state before frame k, from the nearest checkpoint or the run itself,
// drawing the frames between quietly. Checkpoints passed on the way are recorded.
void replay_reach(int k);
// After frame `next` was drawn for real: the run is before frame next + 1.
void replay_drawn(int k);
// The recorder goes on for about budget_ms; true once every checkpoint is recorded.
bool replay_record_for(double budget_ms);
// The share of the checkpoints recorded, 0 ... 1.
double replay_recorded_share();
