/*
 * Keeps callbacks by name in two separate tables, one for plain actions and one for those that
 * take a float, so a name can stand in both. Registering a name again replaces its callback.
 */
#include "platform/ui/ActionRegistry.h"

#include <string>

#include "platform/system/Log.h"

namespace td {

void ActionRegistry::Register(std::string_view name, Action action) { actions_[std::string(name)] = std::move(action); }

void ActionRegistry::RegisterValue(std::string_view name, ValueAction action) {
  valueActions_[std::string(name)] = std::move(action);
}

void ActionRegistry::Unregister(std::string_view name) {
  // The map's std::less<> lets find take the view as it is, without building a std::string.
  if (auto it = actions_.find(name); it != actions_.end()) actions_.erase(it);
  if (auto it = valueActions_.find(name); it != valueActions_.end()) valueActions_.erase(it);
}

bool ActionRegistry::Call(std::string_view name) const {
  auto it = actions_.find(name);
  if (it == actions_.end()) {
    // A string_view need not end in a null, so its length is passed along.
    Log::Warning("UI action '%.*s' is not registered", static_cast<int>(name.size()), name.data());
    return false;
  }
  it->second();
  return true;
}

bool ActionRegistry::CallValue(std::string_view name, float value) const {
  auto it = valueActions_.find(name);
  if (it == valueActions_.end()) {
    Log::Warning("UI value action '%.*s' is not registered", static_cast<int>(name.size()), name.data());
    return false;
  }
  it->second(value);
  return true;
}

}  // namespace td
