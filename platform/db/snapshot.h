#pragma once

#include "platform/db/path.h"
#include "platform/db/value.h"

#include <QList>

#include <optional>

namespace orv::db {

// One document as read: its reference, whether it exists, and its fields.
class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(DocumentReference reference, std::optional<Map> data)
        : m_reference(std::move(reference))
        , m_data(std::move(data)) {}

    const DocumentReference &reference() const { return m_reference; }
    QString id() const { return m_reference.id(); }
    bool exists() const { return m_data.has_value(); }
    // The fields; empty when the document does not exist.
    const Map &data() const;
    // The value at a field path, or nothing when a segment is missing (an
    // explicit null is a value).
    std::optional<Value> get(const FieldPath &field) const;

    bool operator==(const DocumentSnapshot &) const = default;

private:
    DocumentReference m_reference;
    std::optional<Map> m_data;
};

// How one document changed between two snapshots of a query.
struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    DocumentSnapshot document;
    int oldIndex = -1; // -1 when added
    int newIndex = -1; // -1 when removed
};

// A stored document that could not be read; it is left out of the result.
struct DecodeError {
    DocumentReference reference;
    QString message;
};

class QuerySnapshot {
public:
    QList<DocumentSnapshot> docs;
    // Changes since the previous snapshot of the same listener (for the first
    // snapshot and for one-shot reads: every document, added).
    QList<DocumentChange> changes;
    QList<DecodeError> decodeErrors;

    int size() const { return int(docs.size()); }
    bool empty() const { return docs.isEmpty(); }
};

} // namespace orv::db
