// A file layer over SQLite's own that answers "read-only" to writes while a fault is on.
#include "backend/sqlite_write_fault.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace BackendTest {
namespace {

// Registers a layer over SQLite's default VFS that forwards file calls to the real one, except
// that writes and truncations answer SQLITE_READONLY while gRefusing is set. Open pairs each layer
// file with the real file behind it, and the forwarding functions reach that file through Real.
// Install must run before a connection opens, or its files never carry these methods. The flag is
// read on each call, so raising or dropping a fault also affects files already open.
std::atomic<bool> gRefusing{false};
std::atomic<long> gRefused{0};
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gLayer;

// Our file record, with the real one right behind it in the same allocation.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// The cast works because base is the first member of LayerFile, so SQLite's pointer to it is also
// a pointer to the whole record.
sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file)->real;
}

int Refuse() {
    ++gRefused;
    return SQLITE_READONLY;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
    return gRefusing ? Refuse() : Real(f)->pMethods->xWrite(Real(f), in, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return gRefusing ? Refuse() : Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* held) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), held);
}
int FileControl(sqlite3_file* f, int op, void* argument) {
    return Real(f)->pMethods->xFileControl(Real(f), op, argument);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** mapped) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, mapped);
}
int ShmLock(sqlite3_file* f, int offset, int count, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, count, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int remove) {
    return Real(f)->pMethods->xShmUnmap(Real(f), remove);
}
// No memory-mapped pages: every write goes through Write above.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** page) {
    *page = nullptr;
    // Success with a null page is no error: SQLite then falls back to xRead for that page.
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    3,        Close,       Read,       Write,          Truncate,  Sync,
    FileSize, Lock,        Unlock,     CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap,     ShmLock,        ShmBarrier, ShmUnmap, Fetch,
    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layer = reinterpret_cast<LayerFile*>(file);
    // This address lies inside the block SQLite allocated only because Install added the real
    // VFS's szOsFile to the layer's own size.
    layer->real = reinterpret_cast<sqlite3_file*>(layer + 1);
    int opened = gReal->xOpen(gReal, name, layer->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    layer->base.pMethods = layer->real->pMethods ? &kMethods : nullptr;
    return opened;
}

}  // namespace

void WriteFault::Install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Runs once only: a second lookup of the default would find gLayer itself, and Open would
        // then call itself without end.
        gReal = sqlite3_vfs_find(nullptr);
        // The copy keeps the entries that are not about open files, such as deleting and checking
        // paths, on the real implementation.
        gLayer = *gReal;
        gLayer.zName = "orbelle-write-fault";
        gLayer.szOsFile = static_cast<int>(sizeof(LayerFile)) + gReal->szOsFile;
        gLayer.xOpen = Open;
        sqlite3_vfs_register(&gLayer, 1);
    });
}

WriteFault::WriteFault() {
    Install();
    gRefusing = true;
}

WriteFault::~WriteFault() {
    // The count is not reset, so a test has to compare Refused() before and after.
    gRefusing = false;
}

long WriteFault::Refused() {
    return gRefused;
}

}  // namespace BackendTest
