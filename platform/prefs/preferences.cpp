/*
 * Keeps text values by key, in an INI file through QSettings or in a hash held in memory. Writes
 * and removals refuse an empty key before they touch the store. The file-backed ones then end in
 * flush(), so the status they return tells whether the change reached the disk, not just whether
 * it was accepted. Reads have no status to give and answer nullopt instead.
 */
#include "platform/prefs/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace orv::prefs {

namespace {

core::Status checkKey(const QString &key) {
    if (key.isEmpty())
        return core::Status::failure(QStringLiteral("invalid-argument"),
                                     QStringLiteral("Preference key is empty"));
    return {};
}

} // namespace

Preferences::~Preferences() = default;

// --- QSettingsPreferences ---

QSettingsPreferences::QSettingsPreferences(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
}

QSettingsPreferences::~QSettingsPreferences() = default;

QString QSettingsPreferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.ini");
}

QString QSettingsPreferences::path() const {
    return m_settings->fileName();
}

std::optional<QString> QSettingsPreferences::value(const QString &key) const {
    // An empty key has no error to return here and reads as absent. contains() is asked first so
    // that a missing key is not taken for a stored value of the wrong type, which would log a
    // warning below.
    if (!checkKey(key).ok() || !m_settings->contains(key))
        return std::nullopt;
    const QVariant stored = m_settings->value(key);
    // Only text is written; anything else was edited by hand (an INI line with
    // commas reads back as a list, for instance).
    if (stored.typeId() != QMetaType::QString) {
        qWarning("Preference %s in %s is not a text value; ignored", qPrintable(key),
                 qPrintable(m_settings->fileName()));
        return std::nullopt;
    }
    return stored.toString();
}

core::Status QSettingsPreferences::setValue(const QString &key, const QString &value) {
    if (auto status = checkKey(key); !status)
        return status;
    m_settings->setValue(key, value);
    return flush();
}

core::Status QSettingsPreferences::remove(const QString &key) {
    if (auto status = checkKey(key); !status)
        return status;
    // QSettings removes the keys below too ("a" takes "a/b" with it): those
    // are put back, they are preferences of their own.
    m_settings->beginGroup(key);
    // Copied before remove() deletes them. Inside the group allKeys() gives names relative to it,
    // so the key goes back in front: for "a", the child "b/c" is kept as "a/b/c". The values stay
    // QVariants, so entries that are not text survive too.
    QList<QPair<QString, QVariant>> below;
    for (const QString &child : m_settings->allKeys())
        below.append({key + QLatin1Char('/') + child, m_settings->value(child)});
    // The group must be closed first: inside it, remove("a") would mean "a/a".
    m_settings->endGroup();
    m_settings->remove(key);
    for (const auto &[childKey, value] : std::as_const(below))
        m_settings->setValue(childKey, value);
    return flush();
}

core::Status QSettingsPreferences::flush() {
    // QSettings writes lazily; without sync() the status would not yet reflect this change.
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return core::Status::failure(
            QStringLiteral("unavailable"),
            QStringLiteral("Cannot write preferences file %1").arg(m_settings->fileName()));
    case QSettings::FormatError:
        return core::Status::failure(
            QStringLiteral("failed-precondition"),
            QStringLiteral("Preferences file %1 is malformed").arg(m_settings->fileName()));
    }
    return {};
}

// --- MemoryPreferences ---

std::optional<QString> MemoryPreferences::value(const QString &key) const {
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

core::Status MemoryPreferences::setValue(const QString &key, const QString &value) {
    if (auto status = checkKey(key); !status)
        return status;
    m_values.insert(key, value);
    return {};
}

core::Status MemoryPreferences::remove(const QString &key) {
    if (auto status = checkKey(key); !status)
        return status;
    // A hash knows no hierarchy: removing "a" leaves "a/b" alone without any saving and restoring.
    m_values.remove(key);
    return {};
}

} // namespace orv::prefs
