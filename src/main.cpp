// oske: the demo itself. Everything it shows is fixed; the command line only chooses how it is
// drawn, and answers --help and --version.
#include "runtime/command_line.h"
#include "runtime/demo.h"

int main(int argc, char** argv) {
    CommandLine command_line = parse_command_line(argc, argv);
    int answered = command_line_answer(command_line, "oske");
    if (answered >= 0)
        return answered;
    DemoOptions options = demo_default_options();
    options.window.renderer = command_line.renderer;
    options.scale_look = command_line.scale_look;
    options.verbose = command_line.verbose;
    demo_apply_test_hooks(&options);
    return demo_run(options);
}
