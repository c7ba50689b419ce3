/*
 * Turns a request's text into a JSON object and then hands out its fields, each checked for its
 * type. ParseBody comes first and judges the document as a whole; the readers then take the object
 * it returned and the name of one field. A fault found on the way ends in Refuse, whose ApiError
 * leaves the function at once, so a value that is returned has passed its checks.
 */
#include "server/json_body.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "server/api_error.h"

namespace tw::server {

namespace {

[[noreturn]] void Refuse(const std::string& message) {
  throw ApiError(400, "bad_request", message);
}

struct TooDeep {};
struct DuplicateField {
  std::string name;
};

// The reference points into `body` and is good only as long as `body` lives.
const nlohmann::json& Field(const nlohmann::json& body, const char* field) {
  auto it = body.find(field);
  if (it == body.end()) Refuse(std::string("the field \"") + field + "\" is missing");
  return *it;
}

}  // namespace

nlohmann::json ParseBody(std::string_view body, std::initializer_list<std::string_view> allowed) {
  using Event = nlohmann::json::parse_event_t;
  nlohmann::json parsed;
  // The fields seen so far in each object still open, innermost last: the library would keep
  // the last of two equal fields silently, so a request could mean one thing to us and another
  // to whatever read it before.
  std::vector<std::set<std::string>> openObjects;
  try {
    // The callback sees every nesting level as it opens and stops the parse past the limit,
    // before a deep document costs anything.
    parsed = nlohmann::json::parse(body, [&openObjects](int depth, Event event,
                                                        nlohmann::json& value) {
      // The outermost value opens at depth 0: with a limit of 4, {"a":[[[1]]]} opens levels 0 to 3
      // and passes, while one more bracket would open at 4 and throw.
      if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth)
        throw TooDeep{};
      if (event == Event::object_start) openObjects.emplace_back();
      if (event == Event::object_end) openObjects.pop_back();
      // The insert fails for a name already in the innermost set: {"a":1,"a":2} throws, but
      // {"a":{"a":1}} has a set for each object and passes.
      if (event == Event::key && !openObjects.back().insert(value.get<std::string>()).second)
        throw DuplicateField{value.get<std::string>()};
      return true;
    });
  } catch (const TooDeep&) {
    Refuse("the body is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const DuplicateField& duplicate) {
    Refuse("the field \"" + duplicate.name + "\" appears more than once");
  } catch (const nlohmann::json::parse_error& e) {
    // parse_error derives from json::exception, so its handler has to stand before that one.
    Refuse("the body is not JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const nlohmann::json::exception&) {  // a number too large for any type
    Refuse("the body holds a number out of range");
  }
  // A bare number or an array parses without error and is refused only here.
  if (!parsed.is_object()) Refuse("the body is not a JSON object");
  for (const auto& [key, value] : parsed.items()) {
    bool known = false;
    for (std::string_view name : allowed) known = known || key == name;
    if (!known) Refuse("the field \"" + key + "\" is not part of this request");
  }
  return parsed;
}

std::string RequiredString(const nlohmann::json& body, const char* field) {
  const auto& value = Field(body, field);
  if (!value.is_string()) Refuse(std::string("the field \"") + field + "\" is not a string");
  return value.get<std::string>();
}

std::optional<std::string> OptionalString(const nlohmann::json& body, const char* field) {
  // An explicit null counts as present, so RequiredString refuses it.
  if (!body.contains(field)) return std::nullopt;
  return RequiredString(body, field);
}

std::int32_t RequiredInt32(const nlohmann::json& body, const char* field) {
  const auto& value = Field(body, field);
  std::string name = std::string("the field \"") + field + "\"";
  // The parser stores 5.0 and 1e2 as floating point, so both are refused here.
  if (!value.is_number_integer()) Refuse(name + " is not a whole number");
  constexpr auto kLow = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHigh = std::numeric_limits<std::int32_t>::max();
  // The parser stores numbers without a minus sign as unsigned, and they are compared as such:
  // 18446744073709551615 read as int64 would become -1 and pass.
  bool inRange = value.is_number_unsigned()
                     ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kHigh)
                     : value.get<std::int64_t>() >= kLow && value.get<std::int64_t>() <= kHigh;
  if (!inRange) Refuse(name + " is outside the 32-bit range");
  return static_cast<std::int32_t>(value.get<std::int64_t>());
}

double RequiredNumber(const nlohmann::json& body, const char* field) {
  const auto& value = Field(body, field);
  if (!value.is_number()) Refuse(std::string("the field \"") + field + "\" is not a number");
  double number = value.get<double>();
  if (!std::isfinite(number)) Refuse(std::string("the field \"") + field + "\" is not finite");
  return number;
}

}  // namespace tw::server
