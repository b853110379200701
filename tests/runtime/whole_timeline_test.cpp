// The whole timeline, every 200 ms of demo time, through the library's own frame sequence: not
// one GL error in any frame, and memory and descriptors flat once the driver has warmed up.
// (The capture tool's --strict run over the whole timeline is the end-to-end test's.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/gl.h"
#include "runtime/demo.h"
#include "runtime/timeline.h"
#include "runtime/virtual_clock.h"
#include "support/child_process.h"

namespace {

const std::string music_path = std::string(OSKE_BUILD_DIR) + "/music.xm";

// Every 200 ms of demo time: 5 frames per second, 1001 frames.
std::vector<int> every_200_ms() {
    std::vector<int> times;
    for (int ms = 0; ms <= 200000; ms += 200)
        times.push_back(ms);
    return times;
}

struct Resources {
    long rss_kb = 0;  // resident now
    long heap_kb = 0; // allocated and not freed
    int fds = 0;
};

long status_field_kb(const std::string& status, const char* name) {
    size_t at = status.find(name);
    return at == std::string::npos ? 0 : std::stol(status.substr(at + strlen(name)));
}

Resources resources_now() {
    Resources r;
    std::string status = read_text_file("/proc/self/status");
    r.rss_kb = status_field_kb(status, "VmRSS:");
    r.heap_kb = (long)(mallinfo2().uordblks / 1024);
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++r.fds;
        closedir(d);
    }
    return r;
}

} // namespace

TEST(WholeTimeline, MemoryAndDescriptorsStayFlat) {
    ASSERT_EQ(access(music_path.c_str(), R_OK), 0) << music_path;
    virtual_clock_install();
    DemoOptions options = demo_default_options();
    options.music_path = music_path.c_str();
    options.audio = false;
    options.window.width = 320;
    options.window.height = 180;
    options.window.hidden = true;
    // llvmpipe rasterising on this thread: its memory then follows the frames drawn, not how
    // far its worker threads lag behind, and the figures repeat from run to run.
    setenv("LP_NUM_THREADS", "0", 1);
    ASSERT_EQ(demo_startup(options), 0);

    // Pass 1 warms the GL driver up: it compiles and caches a pipeline for each new state
    // combination and sizes its binning memory for the heaviest frames, in steps as the scenes
    // come in. Pass 2 draws every fifth of those frames again (one a second, every scene) and
    // must end where pass 1 ended. Each frame
    // is finished, as a display's swap or the capture's read-back would, so the driver does
    // not pile up frames in flight.
    std::vector<int> times = every_200_ms();
    Resources start[2], end[2];
    int gl_errors = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < times.size(); i += (pass == 0 ? 1 : 5)) {
            ASSERT_TRUE(virtual_clock_set_frame(times[i])) << times[i];
            demo_poll_events();
            ASSERT_EQ(demo_render_frame(), times[i]);
            SDL_GL_SwapWindow(demo_window);
            glFinish();
            while (glGetError() != GL_NO_ERROR)
                ++gl_errors;
            if (i == 0)
                start[pass] = resources_now();
        }
        end[pass] = resources_now();
    }
    demo_shutdown();
    virtual_clock_uninstall();

    for (int pass = 0; pass < 2; ++pass)
        printf("pass %d: first frame: RSS %ld kB, heap %ld kB, %d fds; last frame: RSS %ld kB, "
               "heap %ld kB, %d fds\n",
               pass + 1, start[pass].rss_kb, start[pass].heap_kb, start[pass].fds, end[pass].rss_kb,
               end[pass].heap_kb, end[pass].fds);
    EXPECT_EQ(gl_errors, 0);
    EXPECT_EQ(end[0].fds, start[0].fds) << "descriptors leaked over the timeline";
    EXPECT_EQ(end[1].fds, start[0].fds) << "descriptors leaked over the second pass";
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in quarantine and has its own allocator: resident
    // memory says nothing about our frames there, and the heap figure is not kept.
    printf("memory bounds not checked under AddressSanitizer\n");
#else
    // Bounds: 1 MB of heap over the 201 frames of pass 2, i.e. less than 5 kB kept per frame;
    // 4 MB resident (allocator fragmentation).
    EXPECT_LE(end[1].heap_kb - end[0].heap_kb, 1024) << "heap grew over the timeline";
    EXPECT_LE(end[1].rss_kb - end[0].rss_kb, 4 * 1024) << "memory grew over the timeline";
#endif
}
