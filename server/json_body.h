#pragma once
// Reading a request's JSON strictly: an object at the top, nested no deeper than a limit, only
// the fields a request names, each of exactly its type. Every fault is an ApiError (400) that
// names the field.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tw::server {

constexpr int kMaxJsonDepth = 4;

// Parses the body; refuses what is not JSON, not an object, nested too deep, or holds a field
// outside `allowed`.
nlohmann::json ParseBody(std::string_view body, std::initializer_list<std::string_view> allowed);

std::string RequiredString(const nlohmann::json& body, const char* field);
std::optional<std::string> OptionalString(const nlohmann::json& body, const char* field);
// A whole number (no fraction, no exponent form that is not whole) within the 32-bit range.
std::int32_t RequiredInt32(const nlohmann::json& body, const char* field);
// Any finite number.
double RequiredNumber(const nlohmann::json& body, const char* field);

}  // namespace tw::server
