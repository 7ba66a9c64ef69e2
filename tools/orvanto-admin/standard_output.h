#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <memory>

namespace orv::admin {

// The export written as a stream, every write checked: a full disk, a closed
// or full device fails the command instead of leaving cut JSON behind an exit
// code of success. Standard output, or a character device or a FIFO named as
// the export's target (written as it is, never replaced by a file). On a file
// descriptor the bytes go straight to it, waiting for room when it does not
// block; on any other stream (tests) through the stream, whose status is
// checked.
class StandardOutput {
public:
    explicit StandardOutput(QTextStream &stream);
    // Opens the device or FIFO for writing; a FIFO waits for its reader.
    // What was opened is refused unless it is a character device or a FIFO,
    // and when it is one of the database's files.
    static core::Result<std::unique_ptr<StandardOutput>> open(const QString &path,
                                                              const QString &databasePath);
    ~StandardOutput();
    StandardOutput(const StandardOutput &) = delete;
    StandardOutput &operator=(const StandardOutput &) = delete;

    core::Status write(const QByteArray &bytes);
    // The final flush, on a regular file its way to the disk, and the
    // closing of a device or FIFO opened here.
    core::Status finish();

private:
    StandardOutput(int fd, QString path);
    core::Status failed(int error) const;

    QTextStream *m_stream = nullptr;
    int m_fd = -1;
    // The device or FIFO opened here; empty for standard output.
    QString m_path;
};

} // namespace orv::admin
