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

// Whether the main file of the connection, opened through pageDigestVfs(),
// still holds, read again now, what every stretch held when it was read, and
// no stretch read twice differed. Then what was read is what the file holds
// now, all of it one state. False for a connection opened otherwise; true for
// one that could not open its file, and so read nothing of it.
bool stillHoldsWhatWasRead(sqlite3 *db);

} // namespace orv::admin
