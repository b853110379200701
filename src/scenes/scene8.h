// Scene 8, butterflies over the greetings floor: its module state and the figures of its
// frame, visible so that tests can check what the music and the C library's sequence did.
#pragma once

#include "math/grid_mesh.h"
#include "math/vector3.h"
#include "runtime/sync_trigger.h"

constexpr int scene8_curve_size = 2000;      // points of the butterfly outline
constexpr int scene8_spark_set_size = 1000;  // entries re-drawn at each spark trigger
constexpr int scene8_spark_draw_count = 500; // entries drawn: the first of the set

extern Vector3* scene8_curve; // x-z outline; y is scratch, rewritten by every butterfly
extern GridMesh* scene8_floor;
// What the scene's frames change and later frames read (besides the C library's sequence): one
// record, so that a checkpoint of a run is a copy of it.
struct Scene8State {
    int spark_vertex[scene8_spark_set_size] = {};          // floor vertex indices 0 … 2499
    unsigned char spark_flags[scene8_spark_set_size] = {}; // bits 2, 4, 8, 16: four directions
    int spark_count = 0;                                   // spark firings so far; never reset
    int camera_count = 0;                                  // camera firings so far; never reset
};
extern Scene8State scene8_state;
extern SyncTriggerTable* scene8_spark_triggers;
extern SyncTriggerTable* scene8_camera_triggers;

// The grid without diagonals: two lines (four points) per even triangle of the mesh, moved by
// shift. Writes triangle_count * 2 points to out and returns that number.
int scene8_floor_lines(const GridMesh& mesh, const Vector3& shift, Vector3* out);

// Where butterfly place j is at progress p (j in 0 … 14).
Vector3 scene8_butterfly_place(int j, float p);

// The camera at progress p with the current viewpoint offset.
Vector3 scene8_eye(float p);
Vector3 scene8_centre(float p);
