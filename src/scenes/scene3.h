// Scene 3's module state (twenty twisted ribbons of sticks), visible to its tests.
#pragma once

#include "math/animated_stick.h"
#include "math/vector3.h"
#include "runtime/sync_trigger.h"

constexpr int scene3_ribbon_count = 20;
constexpr int scene3_stick_count = 700; // sticks per ribbon, in path order
constexpr int scene3_flash_count = 50;

extern AnimatedStick** scene3_sticks; // [ribbon][stick]
extern Vector3* scene3_flash_positions;
extern Vector3* scene3_flash_axes;
extern SyncTriggerTable scene3_triggers;
// What the scene's frames change and later frames read: one record, so that a checkpoint of a
// run is a copy of it.
struct Scene3State {
    float spin_angle = 0.0f; // degrees; kept for the whole run, one -34 step per beat frame
};
extern Scene3State scene3_state;

// How far ahead of the others ribbon k grows (sticks at progress 0; negative: still hidden).
int scene3_lead(int k);
// Number of sticks ribbon k shows at a progress.
int scene3_visible_sticks(int k, float progress);
