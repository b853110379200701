// A checkpoint of a run: everything that drawing a frame changes and a later frame reads (the
// random sequences, the trigger tables, what the scenes keep from frame to frame). Restoring
// one puts the run back exactly where it was, so a replay from it draws the very same frames.
#pragma once

#include <cstdint>

#include "math/libc_rand.h"
#include "math/vector3.h"
#include "render/gfx.h"
#include "runtime/sync_trigger.h"
#include "runtime/trigger_positions.h"
#include "scenes/scene3.h"
#include "scenes/scene4.h"
#include "scenes/scene6.h"
#include "scenes/scene8.h"

struct DemoState {
    uint32_t random_seed = 0;
    uint64_t random_draw_count = 0;
    LibcRand libc_rand{};
    GfxCarriedState gfx; // the GL state a frame leaves to the next
    SyncTriggerState triggers[trigger_list_count];
    Scene3State scene3;
    Scene4State scene4;
    Scene6State scene6;
    Scene8State scene8;
};

// Only once the scenes' data is built (demo_build_data).
void demo_state_save(DemoState* state);
void demo_state_restore(const DemoState& state);

// The trigger table listening to trigger_lists[i], or null before the data is built.
SyncTriggerTable* demo_trigger_table(int i);
