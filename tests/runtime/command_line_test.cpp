// The demo's command line: what is parsed, and what the built binary does with --help,
// --version and anything else, without ever opening a window or the sound device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/command_line.h"
#include "support/run_program.h"

namespace {

// Prepends the program name as argv[0] and builds a null-terminated argv pointing into args's own
// strings; args lives until parse_command_line returns, and argc counts the name but not the null.
CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "oske");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return parse_command_line((int)args.size(), argv.data());
}

struct DemoAnswer {
    ProgramOutput output;
    std::string trace; // what the demo's life cycle wrote; empty when it never started
};

// Runs the built demo with drivers that would fail loudly if a window or the sound device
// were asked for, and a trace file that the start-up would write to.
DemoAnswer run_demo(const std::vector<std::string>& args) {
    // The trace path is read back after the run, and an empty result means the start-up wrote
    // nothing to it.
    std::string trace = make_temp_file("oske-trace");
    std::vector<std::string> argv = {OSKE_BINARY_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    DemoAnswer answer;
    // Driver names that do not exist make any SDL video or audio start-up fail, so a run that gets
    // that far ends with an error rather than a window.
    answer.output = run_program(argv, {{"SDL_VIDEODRIVER", "oske-no-such-driver"},
                                       {"SDL_AUDIODRIVER", "oske-no-such-driver"},
                                       {"OSKE_TEST_TRACE", trace},
                                       {"OSKE_TEST_MUSIC_PATH", OSKE_BUILD_DIR "/music.xm"}});
    answer.trace = read_text_file(trace);
    unlink(trace.c_str());
    return answer;
}

size_t count_lines(const std::string& text) {
    size_t n = 0;
    // Counts newline characters, so a one-line message ending in '\n' gives 1 and one without it
    // gives 0.
    for (char c : text)
        n += c == '\n';
    return n;
}

} // namespace

TEST(CommandLine, ParsesInOrderLikeGetopt) {
    EXPECT_EQ(parse({}).action, CommandLineAction::run);
    EXPECT_EQ(parse({"--help"}).action, CommandLineAction::help);
    EXPECT_EQ(parse({"-h"}).action, CommandLineAction::help);
    EXPECT_EQ(parse({"--version"}).action, CommandLineAction::version);
    // The first that acts wins; an unknown argument before it is an error.
    EXPECT_EQ(parse({"--version", "--help"}).action, CommandLineAction::version);
    // --help acts before "stray" is looked at, so the stray word is never reported.
    EXPECT_EQ(parse({"--help", "stray"}).action, CommandLineAction::help);
    EXPECT_EQ(parse({"stray", "--help"}).action, CommandLineAction::usage_error);
    // No abbreviations, no other spellings.
    for (const char* arg : {"--hel", "--Help", "-help", "--version=1", "-v", "-V", "--", "-", ""})
        EXPECT_EQ(parse({arg}).action, CommandLineAction::usage_error) << "'" << arg << "'";
}

TEST(CommandLine, UsageErrorNamesTheArgument) {
    // A leading dash makes an unknown option and a bare word an unexpected argument, and the two
    // get different messages.
    CommandLine option = parse({"--fulscreen"});
    EXPECT_NE(option.error.find("unknown option '--fulscreen'"), std::string::npos);
    CommandLine word = parse({"demo.xm"});
    EXPECT_NE(word.error.find("unexpected argument 'demo.xm'"), std::string::npos);
    for (const CommandLine& c : {option, word}) {
        EXPECT_NE(c.error.find("--help"), std::string::npos) << c.error;
        EXPECT_EQ(c.error.find('\n'), std::string::npos) << c.error;
    }
}

TEST(CommandLineBinary, HelpTellsKeysEnvironmentAndSoundtrackAndOpensNothing) {
    for (const char* arg : {"--help", "-h"}) {
        DemoAnswer a = run_demo({arg});
        ASSERT_TRUE(a.output.ended) << arg;
        EXPECT_EQ(a.output.status, 0) << arg << "\n" << a.output.err;
        EXPECT_EQ(a.output.err, "") << arg;
        // An empty trace and empty stderr show that help was answered before any start-up, which
        // would have written the trace or complained about the broken drivers.
        EXPECT_EQ(a.trace, "") << arg;
        // rfind from position 0 can only match at the start, so this checks that stdout begins
        // with the usage line.
        EXPECT_EQ(a.output.out.rfind("Usage: oske", 0), 0u) << a.output.out;
        for (const char* needle : {"demo", "200 seconds", "Escape", "q ", "f ", "fullscreen",
                                   "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "--version",
                                   "/usr/share/oske-by-quorvent/music.xm", "Exit status"})
            EXPECT_NE(a.output.out.find(needle), std::string::npos) << arg << ": " << needle;
    }
}

TEST(CommandLineBinary, VersionNamesProgramPackageAndVersion) {
    DemoAnswer a = run_demo({"--version"});
    ASSERT_TRUE(a.output.ended);
    EXPECT_EQ(a.output.status, 0) << a.output.err;
    EXPECT_EQ(a.output.err, "");
    EXPECT_EQ(a.trace, "");
    std::string first = a.output.out.substr(0, a.output.out.find('\n'));
    // The whole first line, up to its newline, must match exactly.
    EXPECT_EQ(first, std::string("oske (OSKE by Quorvent) ") + oske_version);
    EXPECT_NE(a.output.out.find("License MIT"), std::string::npos) << a.output.out;
}

TEST(CommandLineBinary, StrayArgumentIsOneLineStatusTwoAndNoWindow) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"stray"}, {"-x"}, {"--help=yes"}, {"--versions"}, {""}, {"stray", "--help"}};
    for (const std::vector<std::string>& args : cases) {
        DemoAnswer a = run_demo(args);
        ASSERT_TRUE(a.output.ended) << args[0];
        // A usage error exits with 2, set apart from the status 1 that a failed start-up gives
        // below.
        EXPECT_EQ(a.output.status, 2) << args[0] << "\n" << a.output.err;
        EXPECT_EQ(a.output.out, "") << args[0];
        // Nothing of the start-up ran: no trace, and no complaint about the broken drivers.
        EXPECT_EQ(a.trace, "") << args[0];
        EXPECT_EQ(count_lines(a.output.err), 1u) << a.output.err;
        EXPECT_EQ(a.output.err.rfind("oske: ", 0), 0u) << a.output.err;
        // For the empty argument this looks for '' in the message; for stray followed by --help
        // the stray word is reported because it comes first.
        EXPECT_NE(a.output.err.find("'" + args[0] + "'"), std::string::npos) << a.output.err;
        EXPECT_NE(a.output.err.find("--help"), std::string::npos) << a.output.err;
    }
}

TEST(CommandLineBinary, WithoutArgumentsTheDemoStarts) {
    // The same broken drivers make the start-up fail, which shows it was reached.
    DemoAnswer a = run_demo({});
    ASSERT_TRUE(a.output.ended);
    // Status 1 with "startup" in the trace means parsing passed and the broken drivers then
    // stopped the demo.
    EXPECT_EQ(a.output.status, 1) << a.output.out << a.output.err;
    EXPECT_NE(a.trace.find("startup"), std::string::npos) << a.trace;
}

TEST(CommandLine, SwitchesSetWhatTheyName) {
    CommandLine none = parse({});
    EXPECT_FALSE(none.switches.fullscreen);
    // With no switches: a 1280 × 720 window on display 0, not fullscreen, with vsync requested.
    EXPECT_EQ(none.switches.width, 1280);
    EXPECT_EQ(none.switches.height, 720);
    EXPECT_EQ(none.switches.display, 0);
    EXPECT_FALSE(none.switches.loop);
    EXPECT_TRUE(none.switches.vsync); // requested unless switched off
    EXPECT_FALSE(none.switches.director);

    // --window takes its value as the next argument here and after '=' below, while --display is
    // given with '='.
    CommandLine all = parse({"--fullscreen", "--window", "1920x1080", "--display=1", "--loop",
                             "--no-vsync", "--director"});
    ASSERT_EQ(all.action, CommandLineAction::run) << all.error;
    EXPECT_TRUE(all.switches.fullscreen);
    EXPECT_EQ(all.switches.width, 1920);
    EXPECT_EQ(all.switches.height, 1080);
    EXPECT_EQ(all.switches.display, 1);
    EXPECT_TRUE(all.switches.loop);
    EXPECT_FALSE(all.switches.vsync);
    EXPECT_TRUE(all.switches.director);

    CommandLine inline_size = parse({"--window=640x360"});
    EXPECT_EQ(inline_size.switches.width, 640);
    EXPECT_EQ(inline_size.switches.height, 360);
    // --help still acts wherever it comes after good switches.
    EXPECT_EQ(parse({"--loop", "--help"}).action, CommandLineAction::help);
}

TEST(CommandLine, BadValuesAreNamedInOneLine) {
    // Each case must be refused: a zero or missing dimension, a wrong separator, a sign, a width
    // of 16385, a leading space, a display that is negative or not a whole number, a missing
    // value, or a value given to a switch that takes none.
    const std::vector<std::vector<std::string>> cases = {{"--window", "0x720"},
                                                         {"--window", "1280x"},
                                                         {"--window", "1280*720"},
                                                         {"--window", "-5x5"},
                                                         {"--window", "16385x10"},
                                                         {"--window", " 640x360"},
                                                         {"--display", "-1"},
                                                         {"--display", "one"},
                                                         {"--display", "1.5"},
                                                         {"--window"},
                                                         {"--display"},
                                                         {"--loop=yes"},
                                                         {"--no-vsync=1"},
                                                         {"--director=on"}};
    for (const std::vector<std::string>& args : cases) {
        CommandLine c = parse(args);
        EXPECT_EQ(c.action, CommandLineAction::usage_error) << args[0];
        EXPECT_EQ(c.error.find('\n'), std::string::npos) << c.error;
        // The switch name is the text before any '=', so "--loop=yes" must be reported as
        // "--loop".
        std::string name = args[0].substr(0, args[0].find('='));
        EXPECT_NE(c.error.find(name), std::string::npos) << c.error;
        // Only a value given as its own argument is checked for quotes.
        if (args.size() > 1) {
            EXPECT_NE(c.error.find("'" + args[1] + "'"), std::string::npos) << c.error;
        }
    }
}

TEST(CommandLineBinary, BadSwitchValueIsStatusTwoAndNoWindow) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--window", "big"}, {"--display", "x"}}) {
        DemoAnswer a = run_demo(args);
        ASSERT_TRUE(a.output.ended);
        EXPECT_EQ(a.output.status, 2) << a.output.err;
        EXPECT_EQ(a.trace, "");
        EXPECT_EQ(count_lines(a.output.err), 1u) << a.output.err;
        // The message names the switch and quotes the value, as in "--window: 'big'".
        EXPECT_NE(a.output.err.find(args[0] + ": '" + args[1] + "'"), std::string::npos)
            << a.output.err;
    }
}

TEST(CommandLineBinary, HelpDocumentsTheSwitchesAndTheDirectorKeys) {
    DemoAnswer a = run_demo({"--help"});
    ASSERT_EQ(a.output.status, 0);
    for (const char* needle :
         {"--fullscreen", "--window WxH", "--display N", "--loop", "--no-vsync", "--director",
          "Alt+Enter", "adaptive", "Space", "Page Up", "1/8x", "loop the current scene"})
        EXPECT_NE(a.output.out.find(needle), std::string::npos) << needle;
    // Every line fits a terminal.
    size_t start = 0;
    // Each line is measured from its start to its newline, so 79 characters is the longest
    // allowed, not counting the newline.
    for (size_t end; (end = a.output.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << a.output.out.substr(start, end - start);
}
