/*
 * Fires trigger entries when the song reaches their (order, row) and turns the firings into a
 * pulse capped at 1. The entries live in parallel arrays sized once by init() and filled by
 * push(). update() takes the audible timeline index from music_player, fires every entry for each
 * row passed since the previous update, then sums what each fired entry has left of its ramp. Save
 * and restore copy only the firing state, for replay checkpoints. release() frees the arrays.
 */
#include "runtime/sync_trigger.h"

#include "runtime/clock.h"
#include "runtime/music_player.h"
#include "runtime/timeline.h"
#include "runtime/trigger_positions.h"

void SyncTriggerTable::init(int capacity_) {
    count = 0;
    capacity = capacity_;
    fired_now = false;
    // A negative capacity allocates empty arrays; () zeroes them, so no entry starts fired.
    int n = capacity > 0 ? capacity : 0;
    orders = new int[n]();
    rows = new int[n]();
    durations = new int[n]();
    start_ms = new int[n]();
    end_ms = new int[n]();
    fired = new bool[n]();
    last_index = -1;
    last_ms = 0;
}

SyncTriggerTable& SyncTriggerTable::push(int order, int row, int duration_ms) {
    if (count < capacity) {
        orders[count] = order;
        rows[count] = row;
        durations[count] = duration_ms;
    }
    // count keeps growing past capacity while the entries beyond it are dropped, which is why
    // every loop reads only min(count, capacity) entries.
    ++count;
    return *this;
}

static void fire_matching(SyncTriggerTable& t, int order, int row, int now) {
    int n = t.count < t.capacity ? t.count : t.capacity;
    for (int i = 0; i < n; ++i) {
        // Duplicate entries for one position all fire together; a fired entry stays fired until a
        // restore or a new init.
        if (t.orders[i] == order && t.rows[i] == row && !t.fired[i]) {
            t.fired_now = true;
            t.fired[i] = true;
            t.start_ms[i] = now;
            t.end_ms[i] = now + t.durations[i];
        }
    }
}

float SyncTriggerTable::update() {
    int row = music_player.current_row();
    int order = music_player.current_order();
    int now = seconds_to_frame_ms(demo_clock.seconds);
    fired_now = false;
    // This is the timeline index of the row heard now, or -1 when there is none.
    int heard = music_player.audible_index();
    if (heard < 0) {
        // No position timeline (position forced, or no song playing): the position alone.
        fire_matching(*this, order, row, now);
        last_index = -1;
    } else {
        // Every row heard since the previous update, oldest first, up to the one heard now.
        // The first update only sees the current row, and so does one after a jump in time
        // (a gap of more than a second is no frame): what passed while the owner was not drawn
        // stays unfired.
        bool follows =
            last_index >= 0 && last_index < heard && now >= last_ms && now - last_ms <= 1000;
        // For example, with last_index 5, heard 8 and 17 ms since the last update, rows 6, 7 and 8
        // fire in that order. With the same row still heard, only that row is checked again, and
        // its entries stay fired.
        int first = follows ? last_index + 1 : heard;
        for (int k = first; k <= heard; ++k)
            fire_matching(*this, music_player.timeline[k].order, music_player.timeline[k].row, now);
        last_index = heard;
    }
    last_ms = now;
    return sync_trigger_pulse(*this, now);
}

float sync_trigger_pulse(const SyncTriggerTable& t, int now) {
    int n = t.count < t.capacity ? t.count : t.capacity;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        if (t.fired[i])
            sum = sum + (1.0f - ramp_int(now, t.start_ms[i], t.end_ms[i]));
    // Overlapping firings add up, but the pulse never exceeds 1.
    return sum > 1.0f ? 1.0f : sum;
}

int sync_trigger_last_fired_ms(const SyncTriggerTable& t) {
    int n = t.count < t.capacity ? t.count : t.capacity;
    int last = -1;
    for (int i = 0; i < n; ++i)
        if (t.fired[i] && t.start_ms[i] > last)
            last = t.start_ms[i];
    return last;
}

void sync_trigger_save(const SyncTriggerTable& t, SyncTriggerState* s) {
    int n = t.count < t.capacity ? t.count : t.capacity;
    s->fired_now = t.fired_now;
    s->last_index = t.last_index;
    s->last_ms = t.last_ms;
    // The fired flags are stored as unsigned char bytes, and restore turns them back into bool.
    s->fired.assign(t.fired, t.fired + n);
    s->start_ms.assign(t.start_ms, t.start_ms + n);
    s->end_ms.assign(t.end_ms, t.end_ms + n);
}

void sync_trigger_restore(SyncTriggerTable& t, const SyncTriggerState& s) {
    int n = t.count < t.capacity ? t.count : t.capacity;
    if ((size_t)n != s.fired.size())
        return; // a state of another table: nothing of it applies
    t.fired_now = s.fired_now;
    t.last_index = s.last_index;
    t.last_ms = s.last_ms;
    for (int i = 0; i < n; ++i) {
        t.fired[i] = s.fired[i] != 0;
        t.start_ms[i] = s.start_ms[i];
        t.end_ms[i] = s.end_ms[i];
    }
}

void SyncTriggerTable::release() {
    delete[] orders;
    delete[] rows;
    delete[] durations;
    delete[] start_ms;
    delete[] end_ms;
    delete[] fired;
    // The pointers are nulled so that a second release deletes nothing.
    orders = rows = durations = start_ms = end_ms = nullptr;
    fired = nullptr;
}

void push_trigger_list(SyncTriggerTable& table, const TriggerList& list) {
    for (int i = 0; i < list.count; ++i)
        table.push(list.positions[i].order, list.positions[i].row, list.duration_ms);
}
