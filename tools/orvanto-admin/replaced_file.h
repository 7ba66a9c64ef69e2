#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QString>

namespace orv::admin {

// A file written anew beside the one it replaces: a new temporary file only
// its owner can read, in the same folder (".orvanto-export.XXXXXX", a name
// of fixed length that only this tool uses), made durable and renamed over
// the target at the end. Until then the target stays as it was, and a
// failure at any point (a full disk, a killed write) leaves it whole; the
// temporary file goes with the object unless the commit renamed it. Such
// files left in the folder by an export killed outright are removed by the
// next one there. Only a regular file (or none) is replaced: a device, a
// FIFO or a socket in the target's place is refused.
class ReplacingFile {
public:
    static core::Result<ReplacingFile> open(const QString &target);
    ~ReplacingFile();
    ReplacingFile(ReplacingFile &&other) noexcept;
    ReplacingFile &operator=(ReplacingFile &&) = delete;
    ReplacingFile(const ReplacingFile &) = delete;

    core::Status write(const QByteArray &bytes);
    // Syncs the file, renames it over the target and syncs the folder.
    core::Status commit();

    const QString &temporaryPath() const { return m_temporary; }

private:
    ReplacingFile(QString target, QString temporary, int fd);
    void discard();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
};

} // namespace orv::admin
