// What each renderer asks of the driver, read from an apitrace trace of short captures: the
// shader back end nothing that a driver capped at 1 px lines and points would clamp, the fixed
// back end the very calls the demo has always made.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "capture/capture_harness.h"
#include "support/child_process.h"

namespace {

// Traces oske-capture drawing `frames` at 320 x 180 and returns the calls, one per line.
std::string traced_calls(const std::string& api, const std::vector<std::string>& extra) {
    ScratchDir dir;
    std::string trace = dir.file("run.trace");
    std::vector<std::string> argv = {"/usr/bin/apitrace",
                                     "trace",
                                     "--api",
                                     api,
                                     "-o",
                                     trace,
                                     OSKE_CAPTURE_PATH,
                                     "--music",
                                     OSKE_BUILD_DIR "/music.xm",
                                     "--size",
                                     "320x180",
                                     "--out",
                                     dir.file("frames"),
                                     "--strict",
                                     "--quiet"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ChildProcess tracer = child_start(argv, {});
    int status = 0;
    EXPECT_TRUE(child_wait(tracer, 300, &status)) << "apitrace trace did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child_stderr(tracer);
    child_cleanup(tracer);

    ChildProcess dump = child_start({"/usr/bin/apitrace", "dump", "--color=never", trace}, {});
    EXPECT_TRUE(child_wait(dump, 300, &status)) << "apitrace dump did not end";
    std::string calls = child_stdout(dump);
    child_cleanup(dump);
    return calls;
}

// One call per line without its number, pointers as PTR, and without comments and state queries
// (which read the context and change nothing in it).
std::vector<std::string> normalised(const std::string& calls) {
    std::vector<std::string> lines;
    std::istringstream in(calls);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        size_t digits = line.find_first_not_of("0123456789");
        if (digits != std::string::npos && digits > 0 && line[digits] == ' ')
            line.erase(0, digits + 1);
        std::string plain;
        for (size_t i = 0; i < line.size();) {
            if (line.compare(i, 2, "0x") == 0 && i + 2 < line.size() &&
                isxdigit((unsigned char)line[i + 2])) {
                i += 2;
                while (i < line.size() &&
                       (isdigit((unsigned char)line[i]) || (line[i] >= 'a' && line[i] <= 'f')))
                    ++i;
                plain += "PTR";
            } else {
                plain += line[i++];
            }
        }
        if (plain.rfind("glGet", 0) == 0)
            continue;
        lines.push_back(plain);
    }
    return lines;
}

} // namespace

TEST(RendererTrace, TheShaderBackEndAsksForNothingADriverCappedAtOnePixelWouldClamp) {
    // The frames draw 1, 2, 3, 4 and 6 px lines and 1 and 4 px points.
    std::vector<std::string> lines = normalised(
        traced_calls("egl", {"--renderer", "shader", "--frames", "21000,50000,69000,150000"}));
    ASSERT_GT(lines.size(), 100u);
    int draws = 0, uploads = 0;
    bool core_context = false;
    // Widths, smoothing and the fixed pipeline, none of which a core context has to honour.
    const char* forbidden[] = {"glLineWidth",
                               "glPointSize",
                               "GL_LINE_SMOOTH",
                               "GL_POINT_SMOOTH",
                               "GL_PROGRAM_POINT_SIZE",
                               "glBegin",
                               "glVertex2",
                               "glVertex3",
                               "glVertexPointer",
                               "glColor4",
                               "glMatrixMode",
                               "glLoadIdentity",
                               "glPushMatrix",
                               "glMultMatrix",
                               "glRotate",
                               "glTranslate",
                               "glScale",
                               "glOrtho",
                               "glTexCoord",
                               "glEnableClientState",
                               "gluBuild2DMipmaps"};
    for (const std::string& line : lines) {
        for (const char* name : forbidden)
            EXPECT_EQ(line.find(name), std::string::npos) << line;
        if (line.rfind("glDrawArrays(", 0) == 0 || line.rfind("glDrawElements(", 0) == 0) {
            ++draws;
            EXPECT_NE(line.find("mode = GL_TRIANGLES,"), std::string::npos) << line;
        }
        if (line.rfind("glBufferData(", 0) == 0)
            ++uploads;
        if (line.rfind("eglCreateContext(", 0) == 0 &&
            line.find("EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT") != std::string::npos)
            core_context = true;
    }
    EXPECT_TRUE(core_context) << "the shader back end runs in a core profile context";
    // Batched: one upload a frame, and a draw call only where the blending or depth state
    // changes (the frames here make 11 to 1572 such changes; the fixed back end makes a call for
    // every vertex).
    EXPECT_EQ(uploads, 4);
    EXPECT_GT(draws, 0);
    EXPECT_LT(draws, 4 * 2000);
}

// The stream of the demo's calls before the drawing layer existed, recorded from that build:
// 98201 calls over frames of six scenes, state queries aside. Drawn alone, as that build drew
// them: a replay before each frame would send the state its skipped frames leave.
TEST(RendererTrace, TheFixedBackEndSendsTheCallsTheDemoAlwaysSent) {
    std::vector<std::string> lines =
        normalised(traced_calls("gl", {"--renderer", "fixed", "--alone", "--frames",
                                       "12000,50000,69000,132000,150000,190000"}));
    uint64_t h = 1469598103934665603ull;
    for (const std::string& line : lines)
        for (unsigned char c : line + "\n") {
            h ^= c;
            h *= 1099511628211ull;
        }
    EXPECT_EQ(lines.size(), 98201u);
    EXPECT_EQ(h, 0xfdd6cdbeb2339229ull) << "the fixed back end's calls changed";
}
