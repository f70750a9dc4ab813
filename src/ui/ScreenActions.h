// ScreenActions: every operation the game's screen layouts name on their buttons, registered
// with the UI's action registry before the layouts are read (a layout naming an action that is
// not registered is a content error).
#pragma once

namespace td {

class ActionRegistry;

void RegisterScreenActions(ActionRegistry& actions);

}  // namespace td
