// A SQLite VFS that behaves like a full disk: reads work, while writing, growing a file or
// making the shared-memory index fails with the errors a full disk gives. While armed it is
// the VFS the game's stores open their files through.
#pragma once

namespace td::test {

class FullDiskVfs {
 public:
  /// Registers the VFS (once per process) and points the stores at it.
  FullDiskVfs();
  /// Points the stores back at SQLite's default VFS.
  ~FullDiskVfs();
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  /// Frees the disk again: files opened from now on (and those already open) write normally.
  void Free();
  void Fill();
};

}  // namespace td::test
