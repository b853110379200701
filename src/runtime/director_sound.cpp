/*
 * Plays the soundtrack through a libopenmpt module of its own, with the interactive tempo
 * interface, optionally into an SDL queue device. open has to come first. After that, every seek
 * or speed change goes through start: it drops the queue, positions the module early and renders
 * on to the target at the song's tempo, then sets the tempo factor and queues a first slice. pump
 * keeps a quarter second queued on each frame. heard_seconds turns the frames the device has taken
 * since that start back into song time, through segment_song and speed.
 */
#include "runtime/director_sound.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include "runtime/failure_message.h"
#include "runtime/music_file.h"
#include "runtime/music_player.h"

DirectorSound director_sound;

// Frames per decoder read. Each frame is two floats, so the scratch buffers hold 1024 floats.
static const int director_sound_read = 512;
// A seek renders this much before its target, so that notes begun there sound on.
static const double director_sound_lead_seconds = 2.0;

// Closing first lets a reopen release the old module and device. Any later failure closes again,
// leaving module null and device 0.
bool DirectorSound::open(const char* path, bool with_device) {
    close();
    std::vector<char> song;
    std::string why;
    MusicFile found = music_file_read(path, &song, &why);
    if (found != MusicFile::ok) {
        failure_say(stdout, "couldn't load music.xm: %s", music_file_refusal(found, why).c_str());
        return false;
    }
    try {
        module = new openmpt::module_ext(song, std::clog, {});
        // Notes begun before a seek target keep sounding. With a repeat count of 0 the song plays
        // once, so a read of 0 frames marks its end.
        module->ctl_set_boolean("seek.sync_samples", true);
        module->set_repeat_count(0);
        song_seconds = module->get_duration_seconds();
        // This is null when the module offers no interactive interface; start then plays nothing
        // at any speed but 1.
        interactive = static_cast<openmpt::ext::interactive*>(
            module->get_interface(openmpt::ext::interactive_id));
    } catch (const std::exception& e) {
        failure_say(stdout, "couldn't load music.xm: %s", e.what());
        close();
        return false;
    }
    if (with_device) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            failure_say(stdout, "SDL_INIT_AUDIO fail");
            close();
            return false;
        }
        audio_initialised = true;
        SDL_AudioSpec want{}, got{};
        want.freq = music_rate;
        want.format = AUDIO_F32LSB;
        want.channels = 2;
        // A small device buffer: the sound answers the keys within a few hundredths.
        want.samples = 1024;
        // `got` is what the device granted. The latency is one of its buffers: 1024 frames at
        // 48000 Hz would be about 21 ms.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (device == 0) {
            failure_say(stdout, "SDL device not found ");
            close();
            return false;
        }
        latency_seconds = (double)got.samples / got.freq;
    }
    return true;
}

// Every release is guarded, so close can run on a half-opened object or run twice.
void DirectorSound::close() {
    if (device != 0)
        SDL_CloseAudioDevice(device);
    device = 0;
    if (audio_initialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_initialised = false;
    delete module;
    module = nullptr;
    interactive = nullptr;
    playing = false;
    silent = false;
    ended = false;
    speed = 1.0;
    segment_song = 0;
    segment_queued = 0;
}

// The queue's size in bytes divided by two channels of floats gives frames. Without a device this
// is 0, and since pump then queues nothing, heard_seconds stays at the start's song time.
int64_t DirectorSound::queued_frames() const {
    if (device == 0)
        return 0;
    return (int64_t)(SDL_GetQueuedAudioSize(device) / (2 * sizeof(float)));
}

void DirectorSound::start(double seconds, double speed_) {
    speed = speed_;
    if (device != 0)
        SDL_ClearQueuedAudio(device);
    segment_queued = 0;
    ended = false;
    if (!module)
        return;
    // The tempo control's range is (0, 4]; where it refuses, nothing is played rather than
    // the song at a speed the picture does not have.
    silent = false;
    // The factor goes back to 1 so that positioning and the render to the target run at the song's
    // own tempo. Without the interface, any speed but 1 is silent.
    try {
        if (interactive)
            interactive->set_tempo_factor(1.0);
        else if (speed != 1.0)
            silent = true;
    } catch (const std::exception&) {
        silent = true;
    }
    // Positioned at the song's own tempo, a little early and rendered on to the target, as the
    // music player does: libopenmpt sets up the notes sounding at a seek only roughly.
    double target = std::max(0.0, seconds);
    // A target of 10 s is positioned at 8 s.
    double lead = std::max(0.0, target - director_sound_lead_seconds);
    double at = module->set_position_seconds(lead);
    // set_position_seconds returns where it landed, which can be later than asked. The loop steps
    // back 0.05 s at a time, up to 5 s, until it lands at or before the lead.
    for (double back = 0.05; at > lead && back < 5.0; back += 0.05)
        at = module->set_position_seconds(std::max(0.0, lead - back));
    std::vector<float> scratch((size_t)director_sound_read * 2);
    // Landing at 7.96 s for a 10 s target renders 2.04 s of frames into scratch and discards them.
    int64_t skip = std::llround((target - at) * music_rate);
    while (skip > 0) {
        size_t n = module->read_interleaved_stereo(
            music_rate, (size_t)std::min<int64_t>(skip, director_sound_read), scratch.data());
        // The song ended before the target, so pump will queue nothing.
        if (n == 0) {
            ended = true;
            break;
        }
        skip -= (int64_t)n;
    }
    // The tempo is applied only after the render to the target, so the rendered stretch lines up
    // with song seconds.
    if (!silent && interactive && speed != 1.0) {
        try {
            interactive->set_tempo_factor(speed);
        } catch (const std::exception&) {
            silent = true;
        }
    }
    // segment_song is the target even if rendering stopped short at the song's end.
    segment_song = target;
    pump();
    if (device != 0)
        SDL_PauseAudioDevice(device, playing && !silent ? 0 : 1);
}

void DirectorSound::set_playing(bool play) {
    playing = play;
    if (device != 0)
        SDL_PauseAudioDevice(device, playing && !silent ? 0 : 1);
}

// Tops the queue up to director_sound_ahead_seconds. Reads come in whole 512-frame chunks, so the
// queue can end up to 511 frames over.
void DirectorSound::pump() {
    if (!module || silent || ended || device == 0)
        return;
    int64_t want = (int64_t)(director_sound_ahead_seconds * music_rate) - queued_frames();
    std::vector<float> buffer((size_t)director_sound_read * 2);
    while (want > 0) {
        size_t n = module->read_interleaved_stereo(music_rate, director_sound_read, buffer.data());
        if (n == 0) {
            ended = true;
            return;
        }
        SDL_QueueAudio(device, buffer.data(), (Uint32)(n * 2 * sizeof(float)));
        segment_queued += (int64_t)n;
        want -= (int64_t)n;
    }
}

// Taken is what was handed over less what is still queued. The latency is subtracted only once
// something has been taken, the result is clamped at 0, and it is scaled by speed, since a second
// of sound covers `speed` seconds of song. For example, segment_song 30, 0.5 s taken, 0.021 s
// latency and speed 2 give 30 + 0.479 × 2 = 30.958.
double DirectorSound::heard_seconds() const {
    if (silent || !module)
        return -1.0;
    int64_t taken = std::max<int64_t>(0, segment_queued - queued_frames());
    double heard = (double)taken / music_rate - (taken > 0 ? latency_seconds : 0.0);
    return segment_song + std::max(0.0, heard) * speed;
}
