#pragma once
// The server's log: one line per event on standard error, with the time. Text that comes from
// a request (a path, an address, a field) goes through PrintableText (platform/printable_text.h)
// first, so a request cannot write a line of its own or send control codes to a terminal.
#include <functional>
#include <string>
#include <string_view>

namespace tw::server {

void LogLine(const std::string& line);

// Where log lines go instead of standard error (tests read them); an empty function restores
// standard error.
void SetLogSink(std::function<void(const std::string& line)> sink);

}  // namespace tw::server
