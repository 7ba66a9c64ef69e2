/*
 * Looks up one document by collection path and id with a single prepared statement on a read-only
 * connection. Until open() has prepared that statement, document() returns nothing and
 * readDirectly() leaves the read to the worker.
 */
#include "platform/db/embedded/direct_reads.h"

namespace orv::db::embedded {

DirectReader::~DirectReader() {
    // Finalizing null does nothing, so this also holds after a failed open().
    sqlite3_finalize(m_document);
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool DirectReader::open(const QString &path) {
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    // Never waits on the calling thread: a busy file goes to the worker.
    sqlite3_busy_timeout(m_db, 0);
    static const char sql[] = "SELECT d.data FROM docs d JOIN collections c ON c.id = d.coll"
                              " WHERE c.path = ? AND d.id = ?";
    return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_document, nullptr) ==
           SQLITE_OK;
}

std::optional<std::optional<QByteArray>> DirectReader::document(const QString &collection,
                                                                const QString &id) {
    if (!m_document)
        return std::nullopt;
    const QByteArray c = collection.toUtf8();
    const QByteArray i = id.toUtf8();
    // SQLITE_STATIC makes SQLite keep the pointers instead of copying, so c and i must live until
    // the bindings are cleared.
    sqlite3_bind_text(m_document, 1, c.constData(), int(c.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_document, 2, i.constData(), int(i.size()), SQLITE_STATIC);
    std::optional<std::optional<QByteArray>> out;
    const int rc = sqlite3_step(m_document);
    if (rc == SQLITE_ROW) {
        const void *p = sqlite3_column_blob(m_document, 0);
        // Copied now, because the reset below invalidates p.
        out.emplace(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_document, 0)));
    } else if (rc == SQLITE_DONE) {
        out.emplace(std::nullopt);
    }
    // Ends the read, which would otherwise keep its lock on the file.
    sqlite3_reset(m_document);
    sqlite3_clear_bindings(m_document);
    return out;
}

} // namespace orv::db::embedded
