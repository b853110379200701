/*
 * Streams the drawn frames into an ffmpeg child process, which encodes them together with the
 * soundtrack into a video file. video_open reserves the output as a partial file and starts ffmpeg
 * reading raw RGB frames on its standard input. video_write_frame pipes in each frame in turn.
 * video_close then waits for ffmpeg and, if it succeeded, finishes the partial file at the
 * requested path; video_abort stops ffmpeg instead. A pending signal in demo_signal_received ends
 * a write or a wait early, and it is reported as an interruption.
 */
#include "video_pipe.h"

#include <cstdio>
#include <vector>

#include "output_files.h"
#include "runtime/demo.h"

bool video_open(VideoPipe* video, const std::string& path, const VideoSettings& settings,
                int frame_count, const std::string& wav_path, int audio_offset_ms,
                std::string* error) {
    video->path = path;
    // Made here, exclusively, so the name is ours alone; ffmpeg then writes into it.
    FILE* f = create_partial(path, &video->partial, error);
    if (!f)
        return false;
    fclose(f);
    std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    const int fps = settings.fps;
    char offset[32], duration[32];
    // The offset is seconds with milliseconds: 65250 ms gives "65.250". Placed as -ss before the
    // WAV input, it starts the audio at the run's first frame time.
    snprintf(offset, sizeof offset, "%d.%03d", audio_offset_ms / 1000, audio_offset_ms % 1000);
    // The length is the frame count over the rate: 300 frames at 30 fps gives "10.000000", so -t
    // ends the video and audio after the last frame.
    snprintf(duration, sizeof duration, "%.6f", (double)frame_count / fps);
    // Each frame written must be exactly width x height x 3 bytes of rgb24. The "?" in "1:a?" lets
    // ffmpeg go on when the WAV has no audio stream.
    std::vector<std::string> args = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-video_size",
                                     size,
                                     "-framerate",
                                     std::to_string(fps),
                                     "-i",
                                     "pipe:0",
                                     "-ss",
                                     offset,
                                     "-i",
                                     wav_path,
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a?",
                                     "-t",
                                     duration};
    for (const std::string& arg : video_encoder_args(settings))
        args.push_back(arg);
    args.push_back(video->partial);
    std::string why;
    if (!platform_spawn_with_input(args, &video->ffmpeg, &why)) {
        *error = "cannot start ffmpeg: " + why;
        // No ffmpeg will write into the reserved file, so it is dropped here.
        drop_partial(video->partial);
        return false;
    }
    return true;
}

bool video_write_frame(VideoPipe* video, const void* rgb, size_t bytes, std::string* error) {
    if (platform_child_write(&video->ffmpeg, rgb, bytes, &demo_signal_received))
        return true;
    *error = demo_signal_received ? "interrupted"
                                  : "ffmpeg stopped taking frames (see its message above)";
    return false;
}

bool video_close(VideoPipe* video, std::string* error) {
    if (!platform_child_wait(&video->ffmpeg, &demo_signal_received)) {
        *error =
            demo_signal_received ? "interrupted" : "ffmpeg failed to encode '" + video->path + "'";
        // Removes every tracked partial file, which includes this video and any private soundtrack
        // WAV.
        remove_partials();
        return false;
    }
    return finish_partial(video->partial, video->path, error);
}

void video_abort(VideoPipe* video) {
    platform_child_stop(&video->ffmpeg);
}
