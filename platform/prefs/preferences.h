#pragma once

#include "platform/core/result.h"

#include <QHash>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace orv::prefs {

// A small store of text values by key that survives restarts.
class Preferences {
public:
    virtual ~Preferences();

    // The stored text, or nullopt when the key is absent or its value unreadable.
    virtual std::optional<QString> value(const QString &key) const = 0;
    virtual core::Status setValue(const QString &key, const QString &value) = 0;
    virtual core::Status remove(const QString &key) = 0;
};

// Preferences in an INI file through QSettings.
class QSettingsPreferences : public Preferences {
public:
    explicit QSettingsPreferences(const QString &path);
    ~QSettingsPreferences() override;

    // preferences.ini in the application's folder of the user's config directory.
    static QString defaultPath();

    std::optional<QString> value(const QString &key) const override;
    core::Status setValue(const QString &key, const QString &value) override;
    core::Status remove(const QString &key) override;

    QString path() const;

private:
    core::Status flush();

    std::unique_ptr<QSettings> m_settings;
};

// Preferences kept in memory only, for tests.
class MemoryPreferences : public Preferences {
public:
    std::optional<QString> value(const QString &key) const override;
    core::Status setValue(const QString &key, const QString &value) override;
    core::Status remove(const QString &key) override;

private:
    QHash<QString, QString> m_values;
};

} // namespace orv::prefs
