// What ffmpeg is asked to make of the captured frames: a file ready for a video site (H.264
// High 4:2:0 at a bitrate chosen from the size and rate, BT.709, short closed GOPs, AAC-LC) or a
// near-lossless archive to encode anything else from later.
#pragma once

#include <string>
#include <vector>

enum class VideoQuality { upload, archive };

struct VideoSettings {
    VideoQuality quality = VideoQuality::upload;
    int width = 0; // the frames as piped: RGB, rows top to bottom
    int height = 0;
    int fps = 0;
};

// The upload guide's video bitrate for this size and frame rate, in bits per second.
long long video_upload_bitrate(int width, int height, int fps);
// Frames per closed GOP: half a second, at least one frame.
int video_gop_frames(int fps);
// ffmpeg's options from the filter to the muxer (after the inputs, before the output name).
std::vector<std::string> video_encoder_args(const VideoSettings& settings);
