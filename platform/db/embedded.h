#pragma once

#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QString>

#include <chrono>
#include <memory>

namespace orv::db {

struct EmbeddedOptions {
    // Composite indexes, in the JSON shape the cloud database deploys
    // (firestore.indexes.json). Empty: none.
    QString indexFile;
    // A query that would need a composite index missing from indexFile fails
    // with "failed-precondition", as on the cloud database.
    bool strictIndexes = false;
    // How often live listeners look for writes made by another process (0: never).
    std::chrono::milliseconds changePollInterval{100};
};

// Faults for tests; change them at any time on a live database.
struct FaultInjection {
    // Makes the Nth write (1-based) of every committed batch fail with
    // writeErrorCode; the batch then writes nothing. 0: off.
    int failBatchWrite = 0;
    QString writeErrorCode = QStringLiteral("unavailable");
    // Makes every new listener fail with this code (empty: off).
    QString listenErrorCode;
    // Makes every listener that a local write changes fail with this code
    // instead of delivering the change (empty: off).
    QString listenerUpdateErrorCode;
    // Caps the file at this many pages, as a full disk would (0: off).
    int maxPageCount = 0;
    // Makes every durable commit fail with this code after its batch was
    // written (and shown to this database's listeners), as a disk that fails
    // to sync would (empty: off).
    QString commitErrorCode;
    // Holds every durable commit this long after its batch was written, as
    // a slow disk would (0: off).
    std::chrono::milliseconds commitDelay{0};
    // Makes every query tried on the calling thread run out of its time at
    // its first look at the clock, so the worker answers it instead.
    bool directQueriesOverTime = false;
};

// The embedded backend: one SQLite file (WAL). Every field can be queried
// through an index: a field's single-field index is built by the first query
// that filters or orders on it in a collection (reading that collection once)
// and is kept by every write from then on, also by other processes on the file.
// Composite indexes of the index file are built on opening and always kept.
class EmbeddedDatabase : public Database {
public:
    ~EmbeddedDatabase() override;

    FaultInjection &faults();
    QString filePath() const;
    // The verdict of the file's check run on opening, once it is known (off the
    // UI thread): "data-loss" with "Database danneggiato: <path> (...)" when the
    // file is damaged, and every read and write fails the same way.
    QCoro::Task<core::Status> fileCheck();

    struct Impl;

protected:
    EmbeddedDatabase();
    std::unique_ptr<Impl> m_impl;
};

// Opens (or creates) the database file. Fails with "invalid-argument" for a bad
// index file and "unavailable" when the file cannot be opened.
core::Result<std::shared_ptr<EmbeddedDatabase>>
openEmbeddedDatabase(const QString &filePath, const EmbeddedOptions &options = {});

} // namespace orv::db
