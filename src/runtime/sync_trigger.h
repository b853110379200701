// Music-synchronised trigger table: fires once per (order, row) and yields a decaying pulse.
// A row that was heard between two updates fires on the later one, so slow frames lose none.
#pragma once

#include <vector>

struct SyncTriggerTable {
    bool fired_now = false;
    int capacity = 0;
    int count = 0;
    int* orders = nullptr;
    int* rows = nullptr;
    int* durations = nullptr;
    int* start_ms = nullptr;
    int* end_ms = nullptr;
    bool* fired = nullptr;
    // Position-timeline index of the row heard at the previous update, -1 before the first:
    // rows that passed between two updates still fire, on the later one.
    int last_index = -1;
    int last_ms = 0; // demo time of the previous update

    void init(int capacity);
    SyncTriggerTable& push(int order, int row, int duration_ms);
    float update();
    bool fired_this_frame() const { return fired_now; }
    void release();
};

// What a table's updates change, for a checkpoint of the run: a copy, restored as it was.
struct SyncTriggerState {
    bool fired_now = false;
    int last_index = -1;
    int last_ms = 0;
    std::vector<unsigned char> fired;
    std::vector<int> start_ms;
    std::vector<int> end_ms;
};
void sync_trigger_save(const SyncTriggerTable& table, SyncTriggerState* state);
void sync_trigger_restore(SyncTriggerTable& table, const SyncTriggerState& state);

// The pulse the table's last update gave, read again at `now` without changing the table.
float sync_trigger_pulse(const SyncTriggerTable& table, int now);
// The demo time of the latest firing, or -1 when none has fired yet.
int sync_trigger_last_fired_ms(const SyncTriggerTable& table);

struct TriggerList;
// Pushes every position of a list with the list's duration, in list order.
void push_trigger_list(SyncTriggerTable& table, const TriggerList& list);
