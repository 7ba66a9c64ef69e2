#pragma once

#include "platform/core/result.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace orv::storage {

// The folder that holds the embedded storage's files, and the checks that keep
// every path and address inside it.
class StorageFolder {
public:
    // `root` is created when missing.
    explicit StorageFolder(QString root);

    // The folder as given and, once it exists, without links.
    const QString &root() const { return m_root; }
    QString canonicalRoot() const;

    // Checks a storage path without touching the disk: segments joined by "/",
    // none empty, "." or "..", none with "\", a control or a bidirectional
    // control character, none over 255 bytes, the whole at most 1024 bytes.
    static core::Status checkPath(const QString &path);

    // The file name on disk for a storage path, checked to stay inside the
    // folder also where a segment on disk is a link; "invalid-argument" else.
    core::Result<QString> resolve(const QString &path) const;

    // The download address of a storage path (not checked for existence).
    QUrl urlFor(const QString &resolvedFile) const;

    // The storage path that one of this folder's own `file:` addresses names;
    // nullopt for any other address (other schemes, other folders, hosts,
    // queries, fragments, "..", links leading out, folders).
    std::optional<QString> pathOfUrl(const QUrl &url) const;
    bool isOwnUrl(const QUrl &url) const { return pathOfUrl(url).has_value(); }

private:
    QString m_root;
};

} // namespace orv::storage
