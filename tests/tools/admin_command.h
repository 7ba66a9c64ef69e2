#pragma once

// Runs the admin tool's command line in this process, and reads files back.
#include "tests/support/run_task.h"
#include "tools/orvanto-admin/admin.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace orv::test {

struct AdminCommand {
    int code = -1;
    QString out;
    QString err;
};

inline AdminCommand adminCommand(const QStringList &arguments, const QString &input = {}) {
    AdminCommand c;
    QString in = input;
    QTextStream inStream(&in), outStream(&c.out), errStream(&c.err);
    c.code = run(admin::runCommand(arguments, inStream, outStream, errStream));
    return c;
}

// The same with standard output on the device (a file opened as a shell's
// redirection would open it).
inline AdminCommand adminCommand(const QStringList &arguments, QIODevice &output,
                                 const QString &input = {}) {
    AdminCommand c;
    QString in = input;
    QTextStream inStream(&in), outStream(&output), errStream(&c.err);
    c.code = run(admin::runCommand(arguments, inStream, outStream, errStream));
    return c;
}

inline QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(illeggibile)");
}

} // namespace orv::test
