// ActionRegistry: the operations that buttons and sliders of screen layouts may call, by name
// ("MainMenu.SelectPlay"). Managers register theirs when they are created; a layout naming an
// unknown action is a content error, reported with the file and the name when it is loaded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace td {

class ActionRegistry {
 public:
  using Action = std::function<void()>;
  using ValueAction = std::function<void(float)>;  ///< sliders: the new value

  void Register(std::string_view name, Action action);
  void RegisterValue(std::string_view name, ValueAction action);
  void Unregister(std::string_view name);

  bool Has(std::string_view name) const { return actions_.count(name) != 0; }
  bool HasValue(std::string_view name) const { return valueActions_.count(name) != 0; }
  /// Runs the action; false (and a warning) when no such action is registered any more.
  bool Call(std::string_view name) const;
  bool CallValue(std::string_view name, float value) const;

 private:
  std::map<std::string, Action, std::less<>> actions_;
  std::map<std::string, ValueAction, std::less<>> valueActions_;
};

namespace detail {
template <class Method>
struct ActionOwner;
template <class Owner, class Result>
struct ActionOwner<Result (Owner::*)()> {  // what the method returns is not the button's
  using type = Owner;
};
}  // namespace detail

/// Registers NAME to call METHOD on its class's live `Instance`, when there is one (a manager's
/// buttons outlive no manager: a press after it is gone does nothing).
template <auto Method>
void RegisterAction(ActionRegistry& actions, std::string_view name) {
  using Owner = typename detail::ActionOwner<decltype(Method)>::type;
  actions.Register(name, [] {
    if (Owner::Instance != nullptr) (Owner::Instance->*Method)();
  });
}

}  // namespace td
