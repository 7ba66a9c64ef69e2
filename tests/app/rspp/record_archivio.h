/*
 * Builds user and document records in memory for the tests, sending their fields through one
 * conversion so that their types match those of a stored record.
 */
#pragma once

#include "backend/schema/documenti_record.h"
#include "backend/schema/users_record.h"

#include <QVariantMap>

namespace orv::test {

// Records as a read gives them, without a database (lists as variant lists).
inline QVariantMap comeLetto(QVariantMap campi) {
    for (auto it = campi.begin(); it != campi.end(); ++it) {
        // Just a top-level QStringList is rewritten; a list inside a nested map keeps its type.
        // Assigning through the iterator adds no key, so the loop stays valid.
        if (it->metaType() == QMetaType::fromType<QStringList>()) {
            QVariantList lista;
            for (const QString &v : it->toStringList())
                lista << v;
            *it = lista;
        }
    }
    return campi;
}

inline UsersRecord utenteArchivio(const QString &id, const QVariantMap &campi) {
    return UsersRecord(db::DocumentReference(QStringLiteral("users/") + id), comeLetto(campi));
}

inline DocumentiRecord documentoArchivio(const QString &id, const QVariantMap &campi) {
    return DocumentiRecord(db::DocumentReference(QStringLiteral("documenti/") + id),
                           comeLetto(campi));
}

} // namespace orv::test
