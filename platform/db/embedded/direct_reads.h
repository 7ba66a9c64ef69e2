#pragma once

// Small reads answered on the calling thread from a read-only connection of
// its own: a point read costs about as much as raw SQLite, without the two
// thread wake-ups of a hand-over to the worker.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace orv::db::embedded {

class DirectReader {
public:
    DirectReader() = default;
    DirectReader(const DirectReader &) = delete;
    DirectReader &operator=(const DirectReader &) = delete;
    ~DirectReader();

    bool open(const QString &path);

    // The stored document's encoding (an empty optional inside when there is
    // none), or nothing when this connection cannot answer at once (another
    // connection holds the file, an error): the worker answers instead.
    std::optional<std::optional<QByteArray>> document(const QString &collection, const QString &id);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_document = nullptr;
};

} // namespace orv::db::embedded
