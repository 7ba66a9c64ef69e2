#pragma once

struct sqlite3;

namespace orv::admin {

// A read without locks cannot rely on the file's times to see another
// program's write: where they are whole seconds (FAT, ext4 with small inodes,
// some network file systems) or one clock tick coarse, a write within the same
// second or tick leaves them as they were. What was read proves itself
// instead: a database opened through this SQLite VFS (registered on first
// use; it reads as the default one, without mapping the file into memory)
// keeps a digest of every stretch it read of its main file, and a stretch
// read again must hold what it held the first time.
const char *pageDigestVfs();

// What the main file of the connection, opened through pageDigestVfs(),
// holds read again now: every stretch what it held when it was read, and no
// stretch read twice differed (Held; then what was read is what the file
// holds now, all of it one state), or not (Moved), or it could not be told
// because memory ran short for a digest or the read again (NoMemory). Moved
// for a connection opened otherwise; Held for one that could not open its
// file, and so read nothing of it.
enum class PagesRead { Held, Moved, NoMemory };
PagesRead pagesRead(sqlite3 *db);

} // namespace orv::admin
