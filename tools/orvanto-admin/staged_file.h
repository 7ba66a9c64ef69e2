#pragma once

#include "platform/core/result.h"

#include <QString>

struct sqlite3;

namespace orv::admin {

// A copy of a database file to change aside while the file's write lock is
// held, written back into the file in one transaction: other programs keep
// the file open and read it meanwhile, their writes wait or are refused
// ("database occupato") and land before or after, never lost; a process
// killed at any point leaves the file either as it was or with every change.
class StagedFile {
public:
    // Takes the file's write lock, then copies the file next to it (empty
    // when the file is new); a copy left by an earlier killed run is thrown
    // away first. A second import of the same file is refused at once.
    static core::Result<StagedFile> begin(const QString &path);
    ~StagedFile();
    StagedFile(StagedFile &&other) noexcept;
    StagedFile &operator=(StagedFile &&) = delete;
    StagedFile(const StagedFile &) = delete;

    // Where to make the changes; every connection to it must be closed
    // before commit().
    const QString &stagingPath() const { return m_staging; }

    // Writes the copy into the file in one transaction and lets the lock go.
    core::Status commit();

private:
    StagedFile(QString path, QString staging);
    void discard();

    QString m_path;
    QString m_staging;
    // The file, inside a write transaction from begin() to commit().
    sqlite3 *m_file = nullptr;
    // Held on the copy: one import per file at a time.
    int m_guard = -1;
    bool m_created = false;
};

} // namespace orv::admin
