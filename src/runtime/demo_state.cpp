#include "runtime/demo_state.h"

#include <algorithm>
#include <cstddef>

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
    s->scene3_spin_angle = scene3_spin_angle;
    s->scene4_camera_index = scene4_camera_index;
    s->scene6_rung_thin = scene6_rung_thin;
    s->scene6_spin_angle = scene6_spin_angle;
    s->scene6_spin_axis = scene6_spin_axis;
    if (scene8_spark_vertex && scene8_spark_flags) {
        s->scene8_spark_vertex.assign(scene8_spark_vertex,
                                      scene8_spark_vertex + scene8_spark_set_size);
        s->scene8_spark_flags.assign(scene8_spark_flags,
                                     scene8_spark_flags + scene8_spark_set_size);
    }
    s->scene8_spark_count = scene8_spark_count;
    s->scene8_camera_count = scene8_camera_count;
}

void demo_state_restore(const DemoState& s) {
    random_seed = s.random_seed;
    random_draw_count = s.random_draw_count;
    libc_rand_state = s.libc_rand;
    gfx_restore_carried_state(s.gfx);
    for (int i = 0; i < trigger_list_count; ++i)
        if (SyncTriggerTable* table = demo_trigger_table(i))
            sync_trigger_restore(*table, s.triggers[i]);
    scene3_spin_angle = s.scene3_spin_angle;
    scene4_camera_index = s.scene4_camera_index;
    scene6_rung_thin = s.scene6_rung_thin;
    scene6_spin_angle = s.scene6_spin_angle;
    scene6_spin_axis = s.scene6_spin_axis;
    if (scene8_spark_vertex && scene8_spark_flags &&
        s.scene8_spark_vertex.size() == (size_t)scene8_spark_set_size) {
        std::copy(s.scene8_spark_vertex.begin(), s.scene8_spark_vertex.end(), scene8_spark_vertex);
        std::copy(s.scene8_spark_flags.begin(), s.scene8_spark_flags.end(), scene8_spark_flags);
    }
    scene8_spark_count = s.scene8_spark_count;
    scene8_camera_count = s.scene8_camera_count;
}
