// tumbledown: the game.
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameRun.h"
#include "platform/system/CountingAllocator.h"

int main(int argc, char** argv) {
  // The report counts the main thread's allocations: the frames run there.
  td::SetAllocationCounter(&td::allocations::ThisThreadCount);
  std::vector<std::string> args(argv + 1, argv + argc);
  return td::RunApp(args);
}
