#pragma once
// The command line: `tarnwick [script FILE | autoplay | check-content] [options]`.

namespace tw::app {

// Parses the arguments (argv[0] is the program's name), runs the mode and returns its status.
int RunCommandLine(int argc, char** argv);

}  // namespace tw::app
