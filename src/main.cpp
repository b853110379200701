// oske: the demo itself. Everything it shows is fixed; the command line picks the window, the
// display, vsync, looping and the director, and answers --help and --version.
#include "runtime/command_line.h"
#include "runtime/demo.h"

int main(int argc, char** argv) {
    CommandLine command_line = parse_command_line(argc, argv);
    int answered = command_line_answer(command_line, "oske");
    if (answered >= 0)
        return answered;
    DemoOptions options = demo_options_from(command_line.switches);
    demo_apply_test_hooks(&options);
    return demo_run(options);
}
