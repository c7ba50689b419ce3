#pragma once
// Text from outside (a script, a content file, a service's message, a command-line value) on its
// way to a terminal or a log: every byte that is not printable text is shown as \xNN, so that
// no escape sequence clears the screen or sets the title and no newline or carriage return
// forges a line of its own. Every output channel of the game (the log and its file, stderr, the
// script output, check-content, autoplay) passes its lines through this.
#include <string>
#include <string_view>

namespace tw {

// Printable ASCII and well-formed UTF-8 of printable characters stay as they are. Shown as \xNN:
// the control bytes (below 0x20, 0x7f), the C1 controls (U+0080 to U+009F), the characters that
// reorder or hide text around them (bidirectional overrides and isolates, U+2028 and U+2029),
// and bytes that are not well-formed UTF-8. A backslash stays as it is, so escaping twice
// changes nothing.
std::string PrintableText(std::string_view text);

}  // namespace tw
