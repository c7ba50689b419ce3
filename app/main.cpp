// tarnwick: play the game, run a scenario script, let the bot play, or check the content.
#include "app/command_line.h"

int main(int argc, char** argv) { return tw::app::RunCommandLine(argc, argv); }
