/*
 * Turns field values into script text and back, and keeps the registry that leads from a component
 * type to its fields and operations. The parsers accept a text as a whole or return nullopt, which
 * lets a setter refuse bad input before it touches the field. Registration goes through Add;
 * lookups by name and by type then reach the same TypeInfo.
 */
#include "platform/engine/reflect.h"

#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"

namespace tw {

void detail::FieldWasSet(Component& c) {
  if (c.gameObject) c.gameObject->engine().HooksChanged(c);
}

std::string FormatValue(int v) { return std::to_string(v); }
std::string FormatValue(long long v) { return std::to_string(v); }

std::string FormatValue(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip form
  return std::string(buf, res.ptr);
}

std::string FormatValue(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string FormatValue(bool v) { return v ? "true" : "false"; }

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string FormatValue(const std::string& v) { return Quote(v); }

std::string FormatValue(const GameObject* o) {
  if (!o) return "none";
  return o->activeSelf() ? "shown" : "hidden";
}

// A component that has no object also prints as "none".
std::string FormatComponentRef(const Component* c) {
  return c ? FormatValue(c->gameObject) : "none";
}

std::optional<int> ParseInt(std::string_view s) {
  int v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(std::string_view s) {
  float v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reads "inf" and "nan" as numbers, hence the finiteness check; "1.5x" stops at the x
  // and is refused.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || s.empty() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<bool> ParseBool(std::string_view s) {
  if (s == "true") return true;
  if (s == "false") return false;
  return std::nullopt;
}

TypeRegistry& TypeRegistry::Get() {
  // Built on first use, so registrations run by static initialisers find it ready in whatever
  // order they come.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type) {
  // A second registration under the same name gets the existing entry and adds to it. The map's
  // nodes stay in place as it grows, which keeps the pointers in byType_ valid.
  TypeInfo& info = byName_[name];
  info.name = name;
  info.type = type;
  byType_[type] = &info;
  return info;
}

const TypeInfo* TypeRegistry::ByName(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::ByType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

}  // namespace tw
