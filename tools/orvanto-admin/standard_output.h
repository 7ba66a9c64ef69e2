#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QTextStream>

namespace orv::admin {

// The export written to standard output, every write checked: a full disk, a
// closed or full device fails the command instead of leaving cut JSON behind
// an exit code of success. On a file descriptor the bytes go straight to it;
// on any other stream (tests) through the stream, whose status is checked.
class StandardOutput {
public:
    explicit StandardOutput(QTextStream &stream);

    core::Status write(const QByteArray &bytes);
    // The final flush, and on a regular file its way to the disk.
    core::Status finish();

private:
    core::Status failed(int error) const;

    QTextStream &m_stream;
    int m_fd = -1;
};

} // namespace orv::admin
