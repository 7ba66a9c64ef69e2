/*
 * Wraps SQLite's default VFS so that reads of a database's main file leave digests behind, and
 * later reads the same stretches again to tell whether the file still holds them. pageDigestVfs()
 * registers the wrapper and gives the name to open a connection with; vfsOpen then places a
 * RecordingFile in front of the default VFS's own file, and fileRead fills its Reads while SQLite
 * works. pagesRead() gets that RecordingFile back from the connection, so it has to run before the
 * connection closes: fileClose deletes the Reads.
 */
#include "tools/orvanto-admin/read_pages.h"

#include "tools/orvanto-admin/short_memory.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace orv::admin {

namespace {

constexpr QCryptographicHash::Algorithm kDigest = QCryptographicHash::Blake2b_256;
using Digest = std::array<char, 32>;

// What was read of one file: each stretch (offset, length) by its digest.
struct Reads {
    // The length is part of the key: 100 bytes read at offset 0 and 4096 read there are two
    // entries, each compared only with a read of its own size. The map's order, by offset first,
    // is the order in which pagesRead() goes through the file.
    std::map<std::pair<sqlite3_int64, int>, Digest> stretches;
    // A stretch read twice held something else the second time.
    bool moved = false;
    // A stretch's digest could not be kept: nothing can be told.
    bool noMemory = false;
};

// The main file of a database opened through the VFS: SQLite's own file,
// allocated right after it, does the work.
struct RecordingFile {
    // Must stay the first member: SQLite holds a pointer to this base, and the callbacks cast it
    // back to RecordingFile.
    sqlite3_file base;
    sqlite3_file *real;
    // Owned: made in vfsOpen, deleted by fileClose, or by vfsOpen itself when the real file did
    // not open.
    Reads *reads;
};

sqlite3_vfs *parentVfs() {
    static sqlite3_vfs *const parent = sqlite3_vfs_find(nullptr);
    return parent;
}

Digest digestOf(const void *bytes, int length) {
    QCryptographicHash hash(kDigest);
    hash.addData(QByteArrayView(static_cast<const char *>(bytes), length));
    // The chosen algorithm yields 32 bytes, which fill the array exactly.
    Digest digest{};
    const QByteArrayView result = hash.resultView();
    std::memcpy(digest.data(), result.data(), std::min<size_t>(digest.size(), result.size()));
    return digest;
}

sqlite3_file *realOf(sqlite3_file *file) {
    return reinterpret_cast<RecordingFile *>(file)->real;
}

// The digests go whatever the real close returns; its result is still passed on to SQLite.
int fileClose(sqlite3_file *file) {
    auto *f = reinterpret_cast<RecordingFile *>(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    delete std::exchange(f->reads, nullptr);
    return rc;
}

int fileRead(sqlite3_file *file, void *into, int amount, sqlite3_int64 offset) {
    auto *f = reinterpret_cast<RecordingFile *>(file);
    const int rc = f->real->pMethods->xRead(f->real, into, amount, offset);
    // A short read is filled with zeros, and so is the same read again.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    // SQLite calls this from C code, which no exception may cross, so a failed allocation becomes
    // a result code here.
    try {
        allocating(AllocationSite::PageDigest);
        const Digest digest = digestOf(into, amount);
        // try_emplace keeps the first digest. A stretch read as A, then B, then A again leaves
        // `moved` set, since the middle read had already given SQLite other bytes.
        const auto [at, added] = f->reads->stretches.try_emplace({offset, amount}, digest);
        if (!added && at->second != digest)
            f->reads->moved = true;
    } catch (const std::bad_alloc &) {
        // The read ends here: what it would read next could not be proved.
        f->reads->noMemory = true;
        return SQLITE_IOERR_NOMEM;
    }
    // A short read goes back as such, not as SQLITE_OK: SQLite tells the two apart.
    return rc;
}

// A write leaves the digests alone, so a stretch read before and changed through this same
// connection counts as moved too.
int fileWrite(sqlite3_file *file, const void *from, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xWrite(realOf(file), from, amount, offset);
}
int fileTruncate(sqlite3_file *file, sqlite3_int64 size) {
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int fileSync(sqlite3_file *file, int flags) {
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int fileSize(sqlite3_file *file, sqlite3_int64 *size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int fileLock(sqlite3_file *file, int lock) {
    return realOf(file)->pMethods->xLock(realOf(file), lock);
}
int fileUnlock(sqlite3_file *file, int lock) {
    return realOf(file)->pMethods->xUnlock(realOf(file), lock);
}
int fileCheckReservedLock(sqlite3_file *file, int *out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int fileControl(sqlite3_file *file, int op, void *arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int fileSectorSize(sqlite3_file *file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int fileDeviceCharacteristics(sqlite3_file *file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1: no shared memory and no mapping of the file, whose pages would
// then be read without passing here.
const sqlite3_io_methods kMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The size rounded up to a multiple of 8, so that the real file's structure starts aligned: 24
// bytes stay 24, 12 become 16.
constexpr int realOffset() {
    return int((sizeof(RecordingFile) + 7) / 8 * 8);
}

int vfsOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
    sqlite3_vfs *parent = parentVfs();
    // Every other file (a log, a journal) is the default VFS's own.
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return parent->xOpen(parent, name, file, flags, outFlags);
    auto *f = reinterpret_cast<RecordingFile *>(file);
    // With null methods SQLite does not call xClose after a failed open, so the early return below
    // needs no cleanup.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + realOffset());
    f->reads = new (std::nothrow) Reads;
    if (!f->reads)
        return SQLITE_NOMEM;
    const int rc = parent->xOpen(parent, name, f->real, flags, outFlags);
    // The methods decide, not `rc`: an open that failed but set them must still be closed, and
    // SQLite does so through fileClose, which then frees the Reads.
    if (f->real->pMethods)
        f->base.pMethods = &kMethods;
    else
        delete std::exchange(f->reads, nullptr);
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir) {
    return parentVfs()->xDelete(parentVfs(), name, syncDir);
}
int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out) {
    return parentVfs()->xAccess(parentVfs(), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out) {
    return parentVfs()->xFullPathname(parentVfs(), name, size, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *name) {
    return parentVfs()->xDlOpen(parentVfs(), name);
}
void vfsDlError(sqlite3_vfs *, int size, char *out) {
    parentVfs()->xDlError(parentVfs(), size, out);
}
void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))() {
    return parentVfs()->xDlSym(parentVfs(), handle, symbol);
}
void vfsDlClose(sqlite3_vfs *, void *handle) {
    parentVfs()->xDlClose(parentVfs(), handle);
}
int vfsRandomness(sqlite3_vfs *, int size, char *out) {
    return parentVfs()->xRandomness(parentVfs(), size, out);
}
int vfsSleep(sqlite3_vfs *, int microseconds) {
    return parentVfs()->xSleep(parentVfs(), microseconds);
}
int vfsCurrentTime(sqlite3_vfs *, double *out) {
    return parentVfs()->xCurrentTime(parentVfs(), out);
}
int vfsGetLastError(sqlite3_vfs *, int size, char *out) {
    return parentVfs()->xGetLastError ? parentVfs()->xGetLastError(parentVfs(), size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) {
    // The version is tested first, because a version 1 VFS structure does not have this field.
    if (parentVfs()->iVersion >= 2 && parentVfs()->xCurrentTimeInt64)
        return parentVfs()->xCurrentTimeInt64(parentVfs(), out);
    // Days to milliseconds: 2.5 days give 216,000,000.
    double days = 0;
    const int rc = parentVfs()->xCurrentTime(parentVfs(), &days);
    *out = sqlite3_int64(days * 86'400'000.0);
    return rc;
}

} // namespace

const char *pageDigestVfs() {
    static constexpr const char *kName = "orvanto-page-digests";
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs *parent = parentVfs();
        // Static because SQLite keeps the pointer it is given at registration.
        static sqlite3_vfs vfs{};
        vfs.iVersion = 2;
        // SQLite allocates this many bytes for a file: room for the RecordingFile and, right
        // behind it, the default VFS's own structure.
        vfs.szOsFile = realOffset() + parent->szOsFile;
        vfs.mxPathname = parent->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        // The 0 keeps the default VFS the default, so only connections that ask for this one by
        // name pass through it.
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

PagesRead pagesRead(sqlite3 *db) {
    sqlite3_file *file = nullptr;
    // A connection that could not open its file read nothing of it.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return PagesRead::Held;
    // The methods' address proves that the file is a RecordingFile; without this test the cast
    // below could read foreign memory.
    if (!file || file->pMethods != &kMethods)
        return PagesRead::Moved;
    auto *f = reinterpret_cast<RecordingFile *>(file);
    // Tested before `moved`: once a digest is missing, the answer is NoMemory even if a difference
    // was also seen.
    if (!f->reads || f->reads->noMemory)
        return PagesRead::NoMemory;
    if (f->reads->moved)
        return PagesRead::Moved;
    try {
        // In the order of the file: one pass from its start to its end.
        std::vector<char> buffer;
        // Reads through the real file, not fileRead, so the map does not change while it is
        // walked. A stretch past the end of a file cut short comes back as zeros and differs from
        // the digest of the data it held; a read that fails outright counts as Moved.
        for (const auto &[stretch, digest] : f->reads->stretches) {
            buffer.resize(size_t(stretch.second));
            const int rc =
                f->real->pMethods->xRead(f->real, buffer.data(), stretch.second, stretch.first);
            if ((rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) ||
                digestOf(buffer.data(), stretch.second) != digest)
                return PagesRead::Moved;
        }
    } catch (const std::bad_alloc &) {
        return PagesRead::NoMemory;
    }
    return PagesRead::Held;
}

} // namespace orv::admin
