#pragma once
// Names for the cases of parametrised suites, so that a case reads as words in the test list
// and in a failure ("score_49_5", "continued_with_an_ad") rather than as the bytes of its
// parameter. GoogleTest takes letters, digits and underscores only.
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

namespace tw::testing {

// Letters and digits are kept; any other run of characters becomes one underscore.
inline std::string NameOf(std::string_view words) {
  std::string name;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// A number in its shortest form: 49.5 -> 49_5, -3 -> minus_3, 3e9 -> 3e09.
template <class Number>
requires std::is_arithmetic_v<Number> std::string NameOf(Number number) {
  if constexpr (std::is_floating_point_v<Number>) {
    if (std::isnan(number)) return "not_a_number";
    if (std::isinf(number)) return number > 0 ? "infinity" : "minus_infinity";
  }
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, number).ptr;
  std::string name;
  for (const char* c = text; c != end; ++c) {
    if (*c == '-')
      name += "minus_";
    else if (*c == '.')
      name += '_';
    else if (*c != '+')
      name += *c;
  }
  return name;
}

}  // namespace tw::testing
