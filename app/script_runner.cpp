/*
 * Runs parsed script commands one after another against a live engine and stops at the first that
 * fails. Execute finds a command's row in the shared table and calls its handler, which returns an
 * error text or nullopt; Run turns an error into a printed line with the script's line number.
 * Call, Press, Get and Set go through Resolve, which finds the component and member that
 * TYPE.FIELD names. Handlers index their arguments on the strength of the counts ParseScript
 * checked, so commands must come from a parse against the same table.
 */
#include "app/script_runner.h"

#include <cmath>
#include <limits>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "platform/engine.h"

namespace tw::script {

namespace {
using Error = std::optional<std::string>;

// The most frames one command runs: the largest count `frames N` accepts.
constexpr long long kMaxFrames = std::numeric_limits<int>::max();

// Whole frames until `seconds` of game time have passed.
double FramesFor(float seconds, float dt) { return std::ceil(seconds / dt - 1e-6); }

// The most seconds `seconds` takes, found among the numbers it can be given (floats): the limit
// it states must be one it accepts, not kMaxFrames * dt rounded up to the next float.
float MaxSeconds(float dt) {
  // The cast to float can round up past the limit. With dt 0.01 the product becomes 21474836,
  // which FramesFor counts as 2147483648 frames, one too many; one step down gives 21474834, which
  // fits.
  float most = static_cast<float>(kMaxFrames * static_cast<double>(dt));
  while (FramesFor(most, dt) > kMaxFrames) most = std::nextafter(most, 0.0f);
  return most;
}

}  // namespace

Runner::Runner(Engine& engine, ScriptOutput& out, RunnerOptions options)
    : engine_(engine), out_(out), options_(std::move(options)) {}

// Returns 0 when the whole list ran, 2 at the first error. What the commands before it did to the
// engine and the store is not undone.
int Runner::Run(const std::vector<Command>& commands) {
  for (const Command& c : commands) {
    if (Error e = Execute(c)) {
      out_.Line("error " + std::to_string(c.line) + ": " + *e);
      out_.Flush();
      return 2;
    }
  }
  out_.Flush();
  return 0;
}

std::vector<CommandSpec> Runner::OwnCommands() {
  // The handlers are member functions: a lambda written here may call them.
  auto row = [](const char* name, size_t minArgs, size_t maxArgs, const char* usage,
                Error (Runner::*handler)(const Command&), bool needsScene = true) {
    // The captured member pointer gives handlers the same signature as the service commands'
    // functions, so both kinds fit one table.
    return CommandSpec{name,
                       minArgs,
                       maxArgs,
                       usage,
                       [handler](Runner& r, const Command& c) { return (r.*handler)(c); },
                       needsScene};
  };
  // `frames` and `seconds` carry this mark although they need a scene: RunFrames makes that check
  // itself, so a bad number is reported before a missing scene. `pref` works on the store alone
  // and can prepare it before the first load.
  constexpr bool kWithoutScene = false;
  return {
      row("load", 1, 1, "load \"SCENE\"", &Runner::Load, kWithoutScene),
      row("frames", 1, 1, "frames N", &Runner::Frames, kWithoutScene),
      row("seconds", 1, 1, "seconds S", &Runner::Seconds, kWithoutScene),
      row("call", 1, 16, "call TYPE.OP [ARG ...]", &Runner::Call),
      row("press", 1, 1, "press TYPE.FIELD", &Runner::Press),
      row("steer", 1, 1, "steer X", &Runner::Steer),
      row("get", 1, 1, "get TYPE.FIELD", &Runner::Get),
      row("set", 2, 2, "set TYPE.FIELD VALUE", &Runner::Set),
      row("pref", 2, 4, "pref get KEY | pref set KEY int|float VALUE", &Runner::Pref,
          kWithoutScene),
      row("ball", 0, 1, "ball [Z]", &Runner::Ball),
      row("contact", 2, 2, "contact collision|trigger TAG", &Runner::Contact),
      row("screenshot", 1, 1, "screenshot FILE", &Runner::Screenshot),
  };
}

Error Runner::Execute(const Command& c) {
  auto row = Commands().find(c.name);
  if (row == Commands().end()) return "unknown command \"" + c.name + "\"";
  // Checked as the command runs, not in the parse, because it depends on the loads that came
  // before.
  if (row->second.needsScene && engine_.sceneName().empty())
    return "no scene is loaded yet (start with load \"SCENE\")";
  return row->second.run(*this, c);
}

// A count of 0 is accepted and runs nothing, but still needs a loaded scene.
Error Runner::Frames(const Command& c) {
  auto count = ParseInt(c.args[0]);
  if (!count || *count < 0)
    return "frames needs a whole number of frames, not \"" + c.args[0] + "\"";
  return RunFrames(*count);
}

// A part of a frame counts as a whole one: 0.25 s at dt 0.1 is 2.5, so 3 frames. The 1e-6 taken
// off in FramesFor keeps a quotient just over a whole number from costing an extra frame.
Error Runner::Seconds(const Command& c) {
  auto s = ParseFloat(c.args[0]);
  if (!s || *s < 0) return "seconds needs a number of seconds, not \"" + c.args[0] + "\"";
  // No more frames than `frames` takes.
  const double frames = FramesFor(*s, options_.dt);
  // Compared as a double, before the cast below, since a larger value might not fit the integer.
  if (frames > kMaxFrames)
    return "seconds is at most " + FormatValue(MaxSeconds(options_.dt)) + " (" +
           std::to_string(kMaxFrames) + " frames of " + FormatValue(options_.dt) + " s), not \"" +
           c.args[0] + "\"";
  return RunFrames(static_cast<long long>(frames));
}

Error Runner::Screenshot(const Command& c) {
  if (!options_.screenshot) return "screenshot needs the window (run the script with --window)";
  return options_.screenshot(c.args[0]);
}

Error Runner::Load(const Command& c) {
  // Tested first so that an unknown name is a script error and the present scene stays loaded.
  if (!engine_.HasScene(c.args[0])) return "unknown scene \"" + c.args[0] + "\"";
  engine_.LoadSceneNow(c.args[0]);
  return std::nullopt;
}

// Steps the game by the fixed dt, whatever the real time taken, so the game time passed depends on
// the count alone. presentFrame, when set, follows each step.
Error Runner::RunFrames(long long count) {
  if (engine_.sceneName().empty()) return "no scene is loaded yet (start with load \"SCENE\")";
  for (long long i = 0; i < count; ++i) {
    if (options_.runFrame)
      options_.runFrame(options_.dt);
    else
      engine_.Frame(options_.dt);
    if (options_.presentFrame) options_.presentFrame();
  }
  return std::nullopt;
}

// TYPE.FIELD or TYPE.FIELD[I] -> the one object of that type in the scene, active or not.
Error Runner::Resolve(const std::string& path, Target* target) {
  // Kept as written, index included, for the lines that Get and Press print.
  target->label = path;
  size_t dot = path.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
    return "expected TYPE.NAME, not \"" + path + "\"";
  std::string typeName = path.substr(0, dot);
  std::string member = path.substr(dot + 1);
  size_t open = member.find('[');
  // An index is cut off the member name: items[2] leaves the member items and index 2.
  if (open != std::string::npos) {
    if (member.back() != ']') return "bad index in \"" + path + "\"";
    // The closing bracket was just found at the end, after the opening one, so the length cannot
    // go below zero; for list[3] it is 7 - 4 - 2 = 1 character.
    auto index = ParseInt(member.substr(open + 1, member.size() - open - 2));
    if (!index || *index < 0) return "bad index in \"" + path + "\"";
    target->index = static_cast<size_t>(*index);
    member = member.substr(0, open);
  }
  target->type = TypeRegistry::Get().ByName(typeName);
  if (!target->type) return "unknown type \"" + typeName + "\"";
  // An unknown type and a known type absent from the scene get different messages, so a
  // misspelling is not taken for a missing object.
  target->component = engine_.FindComponentByType(target->type->type, true);
  if (!target->component) return "no " + typeName + " in the scene \"" + engine_.sceneName() + "\"";
  target->member = member;
  return std::nullopt;
}

Error Runner::Call(const Command& c) {
  Target t;
  if (Error e = Resolve(c.args[0], &t)) return e;
  if (t.index) return "an operation takes no index";
  auto op = t.type->ops.find(t.member);
  if (op == t.type->ops.end()) return "unknown operation \"" + t.member + "\" of " + t.type->name;
  std::vector<std::string> args(c.args.begin() + 1, c.args.end());
  // The table only bounds `call` at 16 words; the exact number is known once the operation is
  // found.
  if (args.size() != op->second.arity)
    return t.type->name + "." + t.member + " takes " + std::to_string(op->second.arity) +
           " argument(s), not " + std::to_string(args.size());
  return op->second.call(*t.component, args);
}

Error Runner::Press(const Command& c) {
  Target t;
  if (Error e = Resolve(c.args[0], &t)) return e;
  auto f = t.type->fields.find(t.member);
  if (f == t.type->fields.end()) return "unknown field \"" + t.member + "\" of " + t.type->name;
  // `referenced` is empty for a field that has no component to give. That, a null reference and a
  // component of another kind all end as a null button and the one message below.
  Component* held = f->second.referenced ? f->second.referenced(*t.component) : nullptr;
  auto* button = dynamic_cast<Button*>(held);
  if (!button) return t.label + " does not hold a button";
  button->Press();
  return std::nullopt;
}

Error Runner::Steer(const Command& c) {
  auto x = ParseFloat(c.args[0]);
  if (!x) return "steer needs a number, not \"" + c.args[0] + "\"";
  // Takes the first slider marked as the steering control and goes through its input path rather
  // than setting the value directly.
  for (auto& o : engine_.objects())
    if (auto* s = o->GetComponent<Slider>(); s && s->steeringControl) {
      s->SetValueFromInput(*x);
      return std::nullopt;
    }
  return "no steering slider in the scene \"" + engine_.sceneName() + "\"";
}

Error Runner::Get(const Command& c) {
  Target t;
  if (Error e = Resolve(c.args[0], &t)) return e;
  std::string value;
  // `enabled` belongs to the component itself, not to the registered fields; a type that registers
  // a field of that name gets its own field instead.
  if (t.member == "enabled" && !t.type->fields.count("enabled")) {
    if (t.index) return "enabled takes no index";
    value = FormatValue(t.component->enabled);
  } else {
    auto f = t.type->fields.find(t.member);
    if (f == t.type->fields.end()) return "unknown field \"" + t.member + "\" of " + t.type->name;
    // With an index one element is printed, and the field must offer getElement; without one the
    // field's own `get` formats the whole value.
    if (t.index) {
      if (!f->second.getElement) return t.type->name + "." + t.member + " is not a list";
      auto element = f->second.getElement(*t.component, *t.index);
      if (!element)
        return "index " + std::to_string(*t.index) + " is past the end of " + t.type->name + "." +
               t.member;
      value = *element;
    } else {
      value = f->second.get(*t.component);
    }
  }
  out_.Line(t.label + " = " + value);
  return std::nullopt;
}

Error Runner::Set(const Command& c) {
  Target t;
  if (Error e = Resolve(c.args[0], &t)) return e;
  if (t.index) return "set takes no index";
  if (t.member == "enabled" && !t.type->fields.count("enabled")) {
    auto v = ParseBool(c.args[1]);
    if (!v) return "enabled is true or false, not \"" + c.args[1] + "\"";
    t.component->enabled = *v;
    return std::nullopt;
  }
  auto f = t.type->fields.find(t.member);
  if (f == t.type->fields.end()) return "unknown field \"" + t.member + "\" of " + t.type->name;
  // An empty setter marks a field that scripts may read but not write.
  if (!f->second.set) return t.type->name + "." + t.member + " is not a number or bool field";
  return f->second.set(*t.component, c.args[1]);
}

// The key must be in the catalogue, whose type decides how the value is read and stored; a key
// that is not Int there is handled as a float.
Error Runner::Pref(const Command& c) {
  const std::string& verb = c.args[0];
  const std::string& key = c.args[1];
  auto known = keys::Catalogue().find(key);
  if (known == keys::Catalogue().end()) return "unknown key \"" + key + "\"";
  bool isInt = known->second == keys::KeyType::Int;
  PrefStore& store = engine_.prefs();
  if (verb == "get") {
    if (c.args.size() != 2) return "expected: pref get KEY";
    // HasKey comes first so that an unset key prints "missing" instead of whatever value the
    // getter would give.
    std::string value = !store.HasKey(key) ? "missing"
                        : isInt            ? FormatValue(store.GetInt(key))
                                           : FormatValue(store.GetFloat(key));
    out_.Line("pref " + key + " = " + value);
    return std::nullopt;
  }
  // The table lets 2 to 4 words through, so this also turns away `pref set KEY int` with no value.
  if (verb != "set" || c.args.size() != 4)
    return "expected: pref get KEY | pref set KEY int|float VALUE";
  const std::string& type = c.args[2];
  if (type != "int" && type != "float") return "the type is int or float, not \"" + type + "\"";
  // The type word adds nothing the catalogue does not know; it must agree, so a script that
  // mistakes a key's type fails before the store is written.
  if ((type == "int") != isInt)
    return "\"" + key + "\" is " + (isInt ? "an int" : "a float") + " key";
  if (isInt) {
    auto v = ParseInt(c.args[3]);
    if (!v) return "\"" + c.args[3] + "\" is not a whole number";
    store.SetInt(key, *v);
  } else {
    auto v = ParseFloat(c.args[3]);
    if (!v) return "\"" + c.args[3] + "\" is not a number";
    store.SetFloat(key, *v);
  }
  return std::nullopt;
}

// Null when the scene has no such object; Ball and Contact test for it before use.
GameObject* Runner::TheBall() const { return engine_.FindAny(names::kBallObject); }

Error Runner::Ball(const Command& c) {
  GameObject* ball = TheBall();
  if (!ball) return "no ball in the scene \"" + engine_.sceneName() + "\"";
  if (c.args.empty()) {
    Vec3 p = ball->position();
    out_.Line("ball = " + FormatValue(p.x) + " " + FormatValue(p.y) + " " + FormatValue(p.z));
    return std::nullopt;
  }
  auto z = ParseFloat(c.args[0]);
  if (!z) return "ball needs a number, not \"" + c.args[0] + "\"";
  // A copy is changed and set back, so x and y stay as they are.
  Vec3 p = ball->position();
  p.z = *z;
  ball->SetPosition(p);
  return std::nullopt;
}

// A contact with a new object carrying TAG, inside a holder of its own, so that handlers that
// remove a pickup's parent have one to remove.
Error Runner::Contact(const Command& c) {
  const std::string& kind = c.args[0];
  if (kind != "collision" && kind != "trigger")
    return "contact is collision or trigger, not \"" + kind + "\"";
  GameObject* ball = TheBall();
  if (!ball) return "no ball in the scene \"" + engine_.sceneName() + "\"";
  GameObject& holder = engine_.CreateObject("contact holder");
  GameObject& other = engine_.CreateObject("contact " + c.args[1], &holder);
  other.tag = c.args[1];
  holder.SetPosition(ball->position() + Vec3{0, 0, 1000000});  // far away from the physics
  // By index, with the size read again on each pass: a handler may change the component list,
  // which would upset a range-for.
  for (size_t i = 0; i < ball->components().size(); ++i) {
    Component& comp = *ball->components()[i];
    // Tested inside the loop because an earlier handler may have disabled this component or
    // deactivated the ball; those after it are then skipped.
    if (!comp.enabled || !ball->activeInHierarchy()) continue;
    if (kind == "collision")
      comp.OnCollisionEnter(other);
    else
      comp.OnTriggerEnter(other);
  }

  return std::nullopt;
}

}  // namespace tw::script
