#include "host/process_footprint.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <unistd.h>

namespace orv::host {

namespace {

QByteArray procFile(const char *name) {
    QFile file(QString::fromLatin1(name));
    // /proc files report no size: read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 rssKiBOf(const QByteArray &status) {
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool isSharedObject(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    return name.endsWith(".so") || name.contains(".so.");
}

QStringList librariesOf(const QByteArray &maps) {
    QSet<QString> seen;
    QStringList out;
    for (const QByteArray &line : maps.split('\n')) {
        // address perms offset dev inode path
        const qsizetype at = line.indexOf('/');
        if (at < 0)
            continue;
        const QByteArray path = line.mid(at).trimmed();
        if (!isSharedObject(path))
            continue;
        const QString file = QString::fromUtf8(path);
        if (!seen.contains(file)) {
            seen.insert(file);
            out << file;
        }
    }
    out.sort();
    return out;
}

// The process's start (field 22 of /proc/self/stat, in clock ticks since
// boot) against the system's uptime.
qint64 msSinceStartOf(const QByteArray &stat, const QByteArray &uptime) {
    // The command name may hold spaces: the fields count from its closing parenthesis.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 3 (state) is the first after the name: starttime (22) is index 19.
    if (fields.size() < 20)
        return -1;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    bool ok = false;
    const double upSeconds = uptime.split(' ').value(0).toDouble(&ok);
    if (!ok || ticks <= 0)
        return -1;
    const double startSeconds = double(fields.at(19).toLongLong()) / double(ticks);
    return qint64((upSeconds - startSeconds) * 1000.0);
}

} // namespace

ProcessFootprint currentFootprint() {
    ProcessFootprint f;
    f.rssKiB = rssKiBOf(procFile("/proc/self/status"));
    f.libraries = librariesOf(procFile("/proc/self/maps"));
    f.msSinceStart = msSinceStartOf(procFile("/proc/self/stat"), procFile("/proc/uptime"));
    return f;
}

QJsonObject footprintJson(const ProcessFootprint &footprint) {
    return {{QStringLiteral("rssKiB"), footprint.rssKiB},
            {QStringLiteral("libraries"), footprint.libraries.size()},
            {QStringLiteral("libraryFiles"), QJsonArray::fromStringList(footprint.libraries)},
            {QStringLiteral("msSinceStart"), footprint.msSinceStart}};
}

} // namespace orv::host
