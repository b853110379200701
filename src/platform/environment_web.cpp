#include "platform/environment.h"

#include <cstdlib>

// The page fetches the soundtrack beside itself and places it here, in memory, before start-up.
const char* platform_default_music_path() {
    return "/music.xm";
}

std::string platform_temp_dir() {
    return "/tmp";
}

void platform_set_env_default(const char* name, const char* value) {
    setenv(name, value, 0);
}

void platform_set_env(const char* name, const char* value) {
    setenv(name, value, 1);
}

// The canvas is the only surface there is; a capture draws into it as the demo does.
const char* platform_headless_video_driver() {
    return nullptr;
}

const char* platform_path_separators() {
    return "/";
}
