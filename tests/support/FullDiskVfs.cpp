/*
 * Wraps SQLite's default VFS under a second name and forwards calls to it, refusing those that
 * need disk space while a process-wide flag is set. Opening a file places the real VFS's file
 * behind a small header, whose method table leads SQLite into the forwarding functions here. The
 * flag is read at each call, so flipping it also changes files already open. The constructor
 * registers the VFS before naming it to the stores, since SQLite finds a VFS by name among the
 * registered ones.
 */
#include "support/FullDiskVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include "platform/storage/SqliteDatabase.h"

namespace td::test {
namespace {

constexpr const char* kName = "td-full-disk";
std::atomic<bool> g_full{false};

// Each open file is the real VFS's file placed right after this header.
struct File {
  // Must stay the first member: SQLite holds a pointer to this base, and Real casts that pointer
  // back to File.
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  if (g_full) return SQLITE_FULL;
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (g_full) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  // A full disk cannot give the index its pages: SQLite's own "disk I/O error".
  if (g_full) return SQLITE_IOERR_SHMSIZE;
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// Entries go by position and must keep the order of the sqlite3_io_methods struct. Version 3 tells
// SQLite that the shared-memory and fetch entries are present.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(out);
  // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until the
  // real file is open.
  file->base.pMethods = nullptr;
  const int result = g_base->xOpen(g_base, name, file->real(), flags, outFlags);
  if (result != SQLITE_OK) return result;
  file->base.pMethods = &kMethods;
  return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_base->xFullPathname(g_base, name, size, out);
}

void Register() {
  // A second run would overwrite the live g_vfs, including the link SQLite keeps in pNext.
  if (g_base != nullptr) return;
  g_base = sqlite3_vfs_find(nullptr);
  // The copy keeps the default VFS's entries for whatever is not replaced below, such as
  // xRandomness and xSleep.
  std::memcpy(&g_vfs, g_base, sizeof g_vfs);
  // SQLite allocates this many bytes per file: an 8-byte header before a real file of 120 bytes
  // needs 128, or the real VFS would write past the end.
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
  g_vfs.zName = kName;
  g_vfs.pNext = nullptr;
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  g_vfs.xAccess = Access;
  g_vfs.xFullPathname = FullPathname;
  // The 0 registers it without making it the default, so connections that name no VFS do not use
  // it.
  sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

FullDiskVfs::FullDiskVfs() {
  Register();
  g_full = true;
  SqliteDatabase::SetVfs(kName);
}

FullDiskVfs::~FullDiskVfs() {
  // The VFS stays registered, so files still open through it keep working and can write again.
  g_full = false;
  SqliteDatabase::SetVfs(nullptr);
}

void FullDiskVfs::Free() { g_full = false; }
void FullDiskVfs::Fill() { g_full = true; }

}  // namespace td::test
