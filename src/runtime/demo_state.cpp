/*
 * Saves and restores a checkpoint of a run: the random sequence's seed and draw count, the libc
 * generator, the carried GL state, each trigger table's state and the kept state of scenes 3, 4, 6
 * and 8. Save and restore walk the same trigger indices through demo_trigger_table and skip any
 * index that yields null.
 */
#include "runtime/demo_state.h"

#include "math/random.h"
#include "scenes/scene3.h"
#include "scenes/scene4.h"
#include "scenes/scene5.h"
#include "scenes/scene6.h"
#include "scenes/scene8.h"
#include "scenes/scene9.h"

SyncTriggerTable* demo_trigger_table(int i) {
    // In the order of trigger_lists.
    switch (i) {
    case 0:
        return &scene3_triggers;
    case 1:
        return &scene4_triggers;
    case 2:
        return &scene5_triggers;
    case 3:
        return &scene6_triggers;
    case 4:
        return scene8_spark_triggers;
    case 5:
        return scene8_camera_triggers;
    case 6:
        return scene9_triggers;
    // An index with no table gives null, so save and restore leave that trigger slot as it is.
    default:
        return nullptr;
    }
}

void demo_state_save(DemoState* s) {
    s->random_seed = random_seed;
    s->random_draw_count = random_draw_count;
    s->libc_rand = libc_rand_state;
    s->gfx = gfx_carried_state();
    for (int i = 0; i < trigger_list_count; ++i)
        if (const SyncTriggerTable* table = demo_trigger_table(i))
            sync_trigger_save(*table, &s->triggers[i]);
    s->scene3 = scene3_state;
    s->scene4 = scene4_state;
    s->scene6 = scene6_state;
    s->scene8 = scene8_state;
}

// Mirrors demo_state_save field for field, which lets demo_restart and the director redraw the
// very same frames from a saved state.
void demo_state_restore(const DemoState& s) {
    random_seed = s.random_seed;
    random_draw_count = s.random_draw_count;
    libc_rand_state = s.libc_rand;
    gfx_restore_carried_state(s.gfx);
    for (int i = 0; i < trigger_list_count; ++i)
        if (SyncTriggerTable* table = demo_trigger_table(i))
            sync_trigger_restore(*table, s.triggers[i]);
    scene3_state = s.scene3;
    scene4_state = s.scene4;
    scene6_state = s.scene6;
    scene8_state = s.scene8;
}
