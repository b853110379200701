/*
 * Turns the demo's command line into switches, or into a help, version or usage-error answer, and
 * prints that answer. Every switch is a row of one table: parse_command_line looks each argument
 * up there and calls the row's apply function on the switches, and the help text lists the same
 * rows with their wrapped help. Number-valued switches go through one strict digit parser.
 * command_line_answer prints for anything but a run and returns the exit status, or -1 when the
 * demo should start.
 */
#include "runtime/command_line.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/environment.h"

#ifndef OSKE_VERSION
#error "OSKE_VERSION is set by the build from the project's version"
#endif

// The value comes from a build-time macro; the #error above stops a build that does not define it.
const char* const oske_version = OSKE_VERSION;

static const int exit_usage = 2;
static const int window_side_max = 16384; // beyond any GL implementation we know

// A whole number low ... high, digits only (no sign, no spaces, no trailing text).
static bool parse_count(const std::string& text, long low, long high, long* value) {
    // At most nine digits keeps strtol inside a long's range even where long is 32 bits, so the
    // range check below sees the real number; an empty string, "+5", " 5" and "5px" are all
    // refused.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long v = strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

// Splits at the first 'x': "1920x1080" gives 1920 and 1080, while "1920x", "x1080" and
// "1920x1080x2" fail because a side is empty or not all digits; nothing is written on failure.
bool parse_window_size(const std::string& text, int* width, int* height) {
    size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !parse_count(text.substr(0, x), 1, window_side_max, &w) ||
        !parse_count(text.substr(x + 1), 1, window_side_max, &h))
        return false;
    *width = (int)w;
    *height = (int)h;
    return true;
}

// One switch of the demo: its name, the value it takes (null for none), its --help lines, and
// what it does to the switches. A new switch is one more row.
struct SwitchSpec {
    const char* name;
    const char* value;
    const char* help;
    // Returns false and fills *error when the value is refused; the value is empty for switches
    // that take none.
    bool (*apply)(DemoSwitches* s, const std::string& value, std::string* error);
};

// The flag lambdas return the result of their assignment, which is true; the rows appear in --help
// in this order.
static const SwitchSpec demo_switch_table[] = {
    {"--fullscreen", nullptr, "start in desktop fullscreen (f or Alt+Enter toggle it)",
     [](DemoSwitches* s, const std::string&, std::string*) { return s->fullscreen = true; }},
    {"--window", "WxH", "the window's size in pixels (default 1280x720), e.g. --window 1920x1080",
     [](DemoSwitches* s, const std::string& v, std::string* error) {
         if (parse_window_size(v, &s->width, &s->height))
             return true;
         *error =
             "--window: '" + v + "' is not WIDTHxHEIGHT with sides 1 ... 16384 (e.g. 1920x1080)";
         return false;
     }},
    {"--display", "N", "open on display N, counted from 0 (default 0, the first)",
     [](DemoSwitches* s, const std::string& v, std::string* error) {
         long n = 0;
         // Only the range 0 ... 255 is checked here.
         if (parse_count(v, 0, 255, &n)) {
             s->display = (int)n;
             return true;
         }
         *error = "--display: '" + v + "' is not a display number (0, 1, ...)";
         return false;
     }},
    {"--loop", nullptr, "start again from the beginning at the end, until quit",
     [](DemoSwitches* s, const std::string&, std::string*) { return s->loop = true; }},
    {"--no-vsync", nullptr,
     "draw as fast as possible (by default frames wait for the display: adaptive vsync where the "
     "driver offers it, vsync otherwise)",
     [](DemoSwitches* s, const std::string&, std::string*) {
         s->vsync = false;
         return true;
     }},
    {"--renderer", "NAME",
     "how lines and points are drawn: fixed, OpenGL's own smooth wide lines and points (needs "
     "a compatibility context whose driver draws smooth lines 6 px wide, points 4 px); shader, "
     "as triangles shaded by the demo (OpenGL 3.3), the same look on any driver; auto, fixed "
     "where the driver draws every width, shader otherwise (the default)",
     [](DemoSwitches* s, const std::string& v, std::string* error) {
         if (parse_renderer_choice(v.c_str(), &s->renderer))
             return true;
         *error = "--renderer takes auto, fixed or shader, not '" + v + "'";
         return false;
     }},
    {"--scale-look", nullptr,
     "keep the 1280 x 720 look at any window size: line widths and point sizes grow with the "
     "height",
     [](DemoSwitches* s, const std::string&, std::string*) { return s->scale_look = true; }},
    {"--verbose", nullptr, "say which renderer draws, and why, on standard error",
     [](DemoSwitches* s, const std::string&, std::string*) { return s->verbose = true; }},
    {"--director", nullptr,
     "open paused at 0 with a heads-up display, to pause, seek, step, change the speed and loop "
     "a scene (keys below)",
     [](DemoSwitches* s, const std::string&, std::string*) { return s->director = true; }},
};

// Matches the whole name exactly and case-sensitively, so an abbreviation such as --full is
// unknown.
static const SwitchSpec* find_switch(const std::string& name) {
    for (const SwitchSpec& spec : demo_switch_table)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

// The returned line keeps default switches; only the action and the message are set.
static CommandLine usage_error(const std::string& message) {
    CommandLine result;
    result.action = CommandLineAction::usage_error;
    result.error = message;
    return result;
}

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine result;
    // In order, like getopt: the first of --help or --version acts, unless a bad argument
    // comes before it.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // These are recognised only as whole arguments: "--help=x" falls through and is reported
        // as an unknown option.
        if (arg == "--help" || arg == "-h") {
            result.action = CommandLineAction::help;
            return result;
        }
        if (arg == "--version") {
            result.action = CommandLineAction::version;
            return result;
        }
        // --name VALUE or --name=VALUE
        std::string name = arg, value;
        size_t eq = arg.find('=');
        // Only arguments starting with "--" are split at the first '=', so "--window=800x600"
        // gives name --window and value 800x600, while "-x=1" stays whole.
        bool inline_value = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inline_value) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const SwitchSpec* spec = find_switch(name);
        if (!spec) {
            // A lone "-" or any word without a leading dash is an unexpected argument, not an
            // unknown option.
            if (arg.size() > 1 && arg[0] == '-')
                return usage_error("unknown option '" + arg + "' (see --help)");
            return usage_error("unexpected argument '" + arg + "' (see --help)");
        }
        if (!spec->value && inline_value)
            return usage_error("option " + name + " takes no value, not '" + value +
                               "' (see --help)");
        // The next argument is taken as the value whatever it looks like: "--window --loop" hands
        // "--loop" to the window parser, which refuses it.
        if (spec->value && !inline_value) {
            if (i + 1 >= argc)
                return usage_error("option " + name + " needs a value " + spec->value +
                                   " (see --help)");
            value = argv[++i];
        }
        std::string error;
        // Switches apply in order, so a repeated switch such as --window keeps its last value.
        if (!spec->apply(&result.switches, value, &error))
            return usage_error(error + " (see --help)");
    }
    return result;
}

std::string version_text(const char* program) {
    return std::string(program) + " (OSKE by Quorvent) " + oske_version +
           "\n"
           "Copyright (C) 2026 Quorvent\n"
           "License MIT: <https://opensource.org/license/mit>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// "  --window WxH      text", the text wrapped at 79 columns under its own column.
static std::string switch_help_lines() {
    // Heads fill the first 20 columns, the help text starts at column 20, and wrapped lines stay
    // within 79 characters.
    const size_t column = 20, width = 79;
    std::string out;
    for (const SwitchSpec& spec : demo_switch_table) {
        std::string head = std::string("  ") + spec.name;
        if (spec.value)
            head += std::string(" ") + spec.value;
        std::string line = head;
        // A head of 19 or more characters would leave fewer than two spaces before the text, so it
        // goes on a line of its own and the text starts on the next line.
        if (line.size() + 2 > column) {
            out += line + "\n";
            line.clear();
        }
        line.resize(column, ' ');
        std::string words = spec.help;
        size_t at = 0;
        bool first = true;
        while (at < words.size()) {
            size_t end = words.find(' ', at);
            std::string word = words.substr(at, end == std::string::npos ? end : end - at);
            at = end == std::string::npos ? words.size() : end + 1;
            // The first word on a line is placed even when it alone passes the width, so a very
            // long word overflows the line and the loop still moves on. A line of 75 characters
            // takes a three-letter word (75 + 1 + 3 = 79) but not a four-letter one.
            if (!first && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line = std::string(column, ' ');
                first = true;
            }
            // The line is already padded to the column, so the first word needs no leading space.
            line += (first ? "" : " ") + word;
            first = false;
        }
        out += line + "\n";
    }
    return out;
}

// The options come from the table, so a new row shows up here without editing this text; the
// soundtrack path is the platform's default.
std::string demo_help_text() {
    return std::string("Usage: oske [OPTIONS]\n"
                       "OSKE by Quorvent: a real-time audiovisual demo. For 200 seconds it\n"
                       "draws line art in ten scenes with OpenGL in a 1280 x 720 window, over\n"
                       "its own tracker soundtrack, then ends by itself.\n"
                       "\n"
                       "Options:\n") +
           switch_help_lines() +
           "  -h, --help          print this text and exit\n"
           "  --version           print the version and exit\n"
           "\n"
           "Keys:\n"
           "  Escape, q           quit\n"
           "  f, Alt+Enter        toggle fullscreen\n"
           "Closing the window, Ctrl-C or any terminating signal end it like a quit.\n"
           "\n"
           "Director keys (with --director):\n"
           "  Space               pause and play; the sound stops and resumes with it\n"
           "  Left, Right         seek 1 s back, forward; with Shift one bar of the song\n"
           "  Page Up, Page Down  the start of the previous, next scene; Home: 0\n"
           "  comma, period       one frame (1/60 s) back, forward, paused\n"
           "  [, ]                halve, double the speed (1/8x ... 4x); the song\n"
           "                      follows at its own pitch, silent where it cannot\n"
           "  l                   loop the current scene (again: stop looping)\n"
           "  h                   hide, show the heads-up display\n"
           "A seek shows the very frame an uninterrupted run at 60 frames per second\n"
           "shows at that time.\n"
           "\n"
           "Environment:\n"
           "  SDL_VIDEODRIVER  the SDL video driver to use (e.g. x11, wayland)\n"
           "  SDL_AUDIODRIVER  the SDL audio driver to use (e.g. pulseaudio, alsa)\n"
           "\n"
           "Files:\n"
           "  " +
           platform_default_music_path() +
           "  the soundtrack\n"
           "\n"
           "Exit status: 0 when the demo ended or was quit, 1 when no window, OpenGL\n"
           "context or sound could be had, 2 for a bad command line (a bad value, or a\n"
           "display that is not there).\n";
}

int command_line_answer(const CommandLine& command_line, const char* program) {
    // Only the printing actions ask for the parent console; a normal run does not.
    if (command_line.action != CommandLineAction::run)
        platform_use_parent_console();
    switch (command_line.action) {
    case CommandLineAction::help:
        fputs(demo_help_text().c_str(), stdout);
        return 0;
    case CommandLineAction::version:
        fputs(version_text(program).c_str(), stdout);
        return 0;
    case CommandLineAction::usage_error:
        fprintf(stderr, "%s: %s\n", program, command_line.error.c_str());
        return exit_usage;
    case CommandLineAction::run:
        break;
    }
    // -1 is not an exit status: it tells the caller to go on and run the demo.
    return -1;
}
