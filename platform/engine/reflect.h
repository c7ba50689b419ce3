#pragma once
// Public fields and operations of components, by name, for scenario scripts and scene bindings.
// Each component registers its fields and operations beside its own definition, each under the
// name it has in the code:
//
//   TW_REFLECT(mechanics) {
//     TW_FIELD(Scr);
//     TW_OP(Restart);
//   }
//
// The reflected fields are also the list of references that Engine::Instantiate repoints: when a
// template is copied, a reflected GameObject* or component pointer (or a list of them) that points
// into the template is pointed at the copy's counterpart. A reference that is not reflected keeps
// pointing at the template, so every object reference a component in a template holds must be
// reflected. A test copies every template of the game and looks for one left behind.
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tw {

class Component;
class GameObject;
using ObjectMap = std::unordered_map<const GameObject*, GameObject*>;

// ---- value formatting, as scenario scripts print it ----
std::string FormatValue(int v);
std::string FormatValue(long long v);
std::string FormatValue(float v);
std::string FormatValue(double v);
std::string FormatValue(bool v);
std::string FormatValue(const std::string& v);
std::string FormatValue(const GameObject* o);  // shown / hidden
std::string Quote(const std::string& text);
std::string FormatComponentRef(const Component* c);  // shown / hidden by the component's object

template <class T>
requires std::is_base_of_v<Component, T> std::string FormatValue(const T* c) {
  return FormatComponentRef(c);
}
template <class T>
std::string FormatValue(const std::vector<T>& v) {
  return std::to_string(v.size());
}

// ---- parsing of script values ----
std::optional<int> ParseInt(std::string_view s);
std::optional<float> ParseFloat(std::string_view s);
std::optional<bool> ParseBool(std::string_view s);

struct FieldInfo {
  std::function<std::string(Component&)> get;
  // Element access for list fields; empty for other fields. Returns nullopt when out of range.
  std::function<std::optional<std::string>(Component&, size_t)> getElement;
  // Sets a number or bool field from text; returns an error text, or nullopt on success.
  std::function<std::optional<std::string>(Component&, std::string_view)> set;
  // The component a reference field points at (buttons, sliders), or null.
  std::function<Component*(Component&)> referenced;
  std::function<void(Component&, const ObjectMap&)> remap;
};

struct OpInfo {
  size_t arity = 0;
  // Runs the operation with text arguments; returns an error text, or nullopt on success.
  std::function<std::optional<std::string>(Component&, const std::vector<std::string>&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::map<std::string, FieldInfo> fields;
  std::map<std::string, OpInfo> ops;
};

// All reflected component types.
class TypeRegistry {
 public:
  static TypeRegistry& Get();
  TypeInfo& Add(const std::string& name, std::type_index type);
  const TypeInfo* ByName(const std::string& name) const;
  const TypeInfo* ByType(std::type_index type) const;
  const std::map<std::string, TypeInfo>& types() const { return byName_; }

 private:
  std::map<std::string, TypeInfo> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class P>
P RemapPointer(P p, const ObjectMap& map);

// A field set from outside may change which hooks the component has (Component::Hooks): the
// engine's walks follow.
void FieldWasSet(Component& c);

template <class Arg>
std::optional<std::decay_t<Arg>> ParseArg(const std::string& s) {
  using A = std::decay_t<Arg>;
  if constexpr (std::is_same_v<A, int>)
    return ParseInt(s);
  else if constexpr (std::is_same_v<A, float>)
    return ParseFloat(s);
  else if constexpr (std::is_same_v<A, bool>)
    return ParseBool(s);
  else if constexpr (std::is_same_v<A, std::string>)
    return s;
  else
    static_assert(sizeof(A) == 0, "unsupported argument type");
}
}  // namespace detail

template <class C>
class Reflector {
 public:
  using Reflected = C;
  explicit Reflector(TypeInfo& info) : info_(info) {}

  template <class T>
  Reflector& field(const std::string& name, T C::*member) {
    FieldInfo f;
    f.get = [member](Component& c) { return FormatValue(static_cast<C&>(c).*member); };
    if constexpr (detail::IsVector<T>::value) {
      f.getElement = [member](Component& c, size_t i) -> std::optional<std::string> {
        auto& v = static_cast<C&>(c).*member;
        if (i >= v.size()) return std::nullopt;
        return FormatValue(v[i]);
      };
    }
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool>) {
      f.set = [member](Component& c, std::string_view text) -> std::optional<std::string> {
        auto v = detail::ParseArg<T>(std::string(text));
        if (!v) return "\"" + std::string(text) + "\" is not a valid value for this field";
        static_cast<C&>(c).*member = *v;
        detail::FieldWasSet(c);
        return std::nullopt;
      };
    }
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
      f.referenced = [member](Component& c) -> Component* { return static_cast<C&>(c).*member; };
    }
    if constexpr (std::is_pointer_v<T>) {
      f.remap = [member](Component& c, const ObjectMap& map) {
        auto& p = static_cast<C&>(c).*member;
        p = detail::RemapPointer(p, map);
      };
    } else if constexpr (detail::IsVector<T>::value) {
      if constexpr (std::is_pointer_v<typename T::value_type>) {
        f.remap = [member](Component& c, const ObjectMap& map) {
          for (auto& p : static_cast<C&>(c).*member) p = detail::RemapPointer(p, map);
        };
      }
    }
    info_.fields[name] = std::move(f);
    return *this;
  }

  template <class R, class... Args>
  Reflector& op(const std::string& name, R (C::*fn)(Args...)) {
    OpInfo o;
    o.arity = sizeof...(Args);
    o.call = [fn](Component& c,
                  const std::vector<std::string>& args) -> std::optional<std::string> {
      return Invoke(static_cast<C&>(c), fn, args, std::index_sequence_for<Args...>{});
    };
    info_.ops[name] = std::move(o);
    return *this;
  }

 private:
  template <class R, class... Args, size_t... I>
  static std::optional<std::string> Invoke(C& c, R (C::*fn)(Args...),
                                           const std::vector<std::string>& args,
                                           std::index_sequence<I...>) {
    [[maybe_unused]] auto parsed = std::make_tuple(detail::ParseArg<Args>(args[I])...);
    std::optional<std::string> error;
    ((std::get<I>(parsed) ? void()
                          : void(error = "argument " + std::to_string(I + 1) + " \"" + args[I] +
                                         "\" has the wrong type")),
     ...);
    if (error) return error;
    (c.*fn)(*std::get<I>(parsed)...);
    return std::nullopt;
  }
  TypeInfo& info_;
};

// Repoints the reflected reference fields of a copied component; see the top of this file.
template <class C>
void RemapFields(C& c, const ObjectMap& map) {
  if (const TypeInfo* info = TypeRegistry::Get().ByType(typeid(C)))
    for (auto& [name, f] : info->fields)
      if (f.remap) f.remap(c, map);
}

}  // namespace tw

// Inside a TW_REFLECT block: registers the member `name` under its own name.
#define TW_FIELD(name) t.field(#name, &std::remove_reference_t<decltype(t)>::Reflected::name)
#define TW_OP(name) t.op(#name, &std::remove_reference_t<decltype(t)>::Reflected::name)

#define TW_REFLECT(Type)                                                         \
  static void tw_reflect_##Type(::tw::Reflector<Type>& t);                       \
  static const bool tw_reflected_##Type = [] {                                   \
    ::tw::Reflector<Type> r(::tw::TypeRegistry::Get().Add(#Type, typeid(Type))); \
    tw_reflect_##Type(r);                                                        \
    return true;                                                                 \
  }();                                                                           \
  static void tw_reflect_##Type([[maybe_unused]] ::tw::Reflector<Type>& t)

// More fields and operations of a type whose members are defined in several files (the run
// controller carries the shops, the menus and the doubling offer): one block per file.
//
//   TW_REFLECT_PART(mechanics, shop) { TW_OP(Shopball); }
#define TW_REFLECT_PART(Type, Part)                                              \
  static void tw_reflect_##Type##_##Part(::tw::Reflector<Type>& t);              \
  static const bool tw_reflected_##Type##_##Part = [] {                          \
    ::tw::Reflector<Type> r(::tw::TypeRegistry::Get().Add(#Type, typeid(Type))); \
    tw_reflect_##Type##_##Part(r);                                               \
    return true;                                                                 \
  }();                                                                           \
  static void tw_reflect_##Type##_##Part([[maybe_unused]] ::tw::Reflector<Type>& t)
