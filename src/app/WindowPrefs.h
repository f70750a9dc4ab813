// WindowPrefs: the window a person's run opens with, and what it keeps of it: full screen or
// not (F11) and the last window size, as integer preferences next to the save ("fullscreen",
// "window_width", "window_height"). The command line's --size and --windowed / --fullscreen
// win over them; a scripted run (headless, the bot, --input, --frames, --screenshot) neither
// reads nor writes them, so it opens the same window every time.
#pragma once

#include <string>

#include "app/CommandLine.h"
#include "platform/render/gl/GlWindow.h"

namespace td {

/// A person plays this run: no script, no bot, no frame limit, a window.
bool IsInteractiveRun(const Options& options);

/// The window OPTIONS ask for, with what the preferences in DATADIR keep for a person's run.
WindowConfig WindowFor(const Options& options, const std::string& dataDir);

/// Keeps WINDOW's full-screen state and its last windowed size in the game's preferences (they
/// are written with the next save). Nothing without a game state.
void RememberWindow(const Options& options, const GlWindow& window);

}  // namespace td
