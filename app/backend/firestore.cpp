/*
 * Keeps one process-wide shared pointer to the database, which setFirestore() fills and the
 * accessors read.
 */
#include "backend/firestore.h"

#include <QtGlobal>

namespace orv {

namespace {
std::shared_ptr<db::Database> &current() {
    static std::shared_ptr<db::Database> database;
    return database;
}
} // namespace

db::Database &firestore() {
    if (!current())
        qFatal("orv::firestore() used before setFirestore()");
    return *current();
}

bool hasFirestore() {
    return static_cast<bool>(current());
}

// Replacing the pointer releases this module's share of the former database, so references taken
// earlier may dangle.
void setFirestore(std::shared_ptr<db::Database> database) {
    current() = std::move(database);
}

QString indexDefinitionsFile() {
    return QStringLiteral(":/backend/firestore.indexes.json");
}

} // namespace orv
