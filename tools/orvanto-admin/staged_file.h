#pragma once

#include "platform/core/result.h"

#include <QString>

namespace orv::admin {

// A copy of a database file to change aside, then put in the file's place in
// one rename: a process killed at any point leaves the file either as it was
// or with every change.
class StagedFile {
public:
    // The copy is made next to the file (an empty one when the file is new),
    // with the file's mode (owner-only for a new file);
    // a copy left by an earlier killed run is thrown away first.
    static core::Result<StagedFile> begin(const QString &path);
    ~StagedFile();
    StagedFile(StagedFile &&other) noexcept;
    StagedFile &operator=(StagedFile &&) = delete;
    StagedFile(const StagedFile &) = delete;

    // Where to make the changes; every connection to it must be closed
    // before commit().
    const QString &stagingPath() const { return m_staging; }

    // Puts the copy in the file's place. "failed-precondition" while another
    // program has the file open (its changes would be lost).
    core::Status commit();

private:
    StagedFile(QString path, QString staging);
    void discard();

    QString m_path;
    QString m_staging;
    // The file's mode, given to the copy.
    unsigned m_mode = 0600;
};

} // namespace orv::admin
