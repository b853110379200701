// The demo's command line: the viewer's switches (window, display, vsync, looping, the
// director), how to draw (--renderer, --scale-look, --verbose), and --help and --version
// answered the GNU way. Anything it cannot take is refused before a window or the sound device
// is touched.
#pragma once

#include <string>

#include "runtime/window.h"

enum class CommandLineAction { run, help, version, usage_error };

// What the switches ask for. The defaults are the demo as it always ran, vsync requested.
struct DemoSwitches {
    bool fullscreen = false; // desktop fullscreen from the first frame
    int width = 1280;        // the window's size (and the size it returns to from fullscreen)
    int height = 720;
    int display = 0;       // SDL's display index, checked against the displays at start-up
    bool loop = false;     // start again at the end instead of ending
    bool vsync = true;     // false: swap as soon as a frame is drawn
    bool director = false; // paused at 0 with the heads-up display and the director's keys
    RendererChoice renderer = RendererChoice::automatic;
    bool scale_look = false; // widths follow the window's height: the 1280 x 720 look
    bool verbose = false;    // say which renderer draws, and why
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::run;
    std::string error; // usage_error: one line naming the argument, without the program name
    DemoSwitches switches;
};

CommandLine parse_command_line(int argc, char** argv);

// Version number of the release, shared by every program of the package.
extern const char* const oske_version;

// The --version text of `program`: name, package and version, copyright and licence lines.
std::string version_text(const char* program);

// The demo's --help text: what it is, its switches and keys, environment, soundtrack and exit
// status.
std::string demo_help_text();

// Handles what the command line asks that is not a run: prints the help or the version on
// standard output (status 0) or the usage error on standard error (status 2). Returns -1 when
// the demo should run.
int command_line_answer(const CommandLine& command_line, const char* program);

// "WIDTHxHEIGHT", each side 1 ... 16384, as --window takes it. False on anything else.
bool parse_window_size(const std::string& text, int* width, int* height);
