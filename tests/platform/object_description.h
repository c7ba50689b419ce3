#pragma once
// Everything a game can read of objects, as text lines to compare: ids, names, tags, places,
// switches, and every component's state and reflected fields.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace tw::testing {

inline std::string Describe(const Vec3& v) {
  return FormatValue(v.x) + " " + FormatValue(v.y) + " " + FormatValue(v.z);
}

// One line for the object, then one for each component.
inline void DescribeObject(const GameObject& o, std::vector<std::string>& lines) {
  lines.push_back(
      std::to_string(o.id) + " " + o.name + " [" + o.tag + "] at " +
      Describe(o.transform.localPosition) + " scale " + Describe(o.transform.localScale) +
      (o.activeSelf() ? " on" : " off") + (o.activeInHierarchy() ? " shown" : " hidden") +
      (o.pendingDestroy ? " going" : "") + " children " + std::to_string(o.children().size()));
  for (const auto& c : o.components()) {
    const TypeInfo* type = TypeRegistry::Get().ByType(c->Type());
    std::string line = "  " + (type ? type->name : std::string(c->Type().name())) +
                       (c->enabled ? " enabled" : " disabled") + (c->awoken ? " awoken" : "") +
                       (c->started ? " started" : "");
    if (type)
      for (const auto& [name, field] : type->fields) line += " " + name + "=" + field.get(*c);
    lines.push_back(line);
  }
}

// The subtree in the order it was copied: the object, then each child's subtree.
inline void DescribeSubtree(const GameObject& root, std::vector<std::string>& lines) {
  DescribeObject(root, lines);
  for (const GameObject* child : root.children()) DescribeSubtree(*child, lines);
}

inline std::vector<std::string> DescribeSubtree(const GameObject& root) {
  std::vector<std::string> lines;
  DescribeSubtree(root, lines);
  return lines;
}

// Every live object of the scene, in the engine's order.
inline std::vector<std::string> DescribeScene(const Engine& engine) {
  std::vector<std::string> lines;
  for (const auto& o : engine.objects()) DescribeObject(*o, lines);
  return lines;
}

}  // namespace tw::testing
