#pragma once

#include "platform/core/result.h"
#include "platform/db/path.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orv::db {

// One composite index as the cloud database declares it in
// firestore.indexes.json.
struct IndexDefinition {
    struct Field {
        enum class Mode { Ascending, Descending, Contains };
        FieldPath path;
        Mode mode = Mode::Ascending;
        bool operator==(const Field &) const = default;
    };

    QString collectionGroup;
    bool collectionGroupScope = false; // queryScope COLLECTION_GROUP
    QList<Field> fields;               // a trailing __name__ field is dropped
    // Direction of the document id in the index (that of the last ordered field,
    // or of an explicit trailing __name__).
    bool idDescending = false;

    // A canonical text of the definition (equal for equal indexes).
    QString signature() const;
    bool operator==(const IndexDefinition &) const = default;
};

// Reads the JSON text of an index-definition file. Field overrides are accepted
// and ignored. Any malformed part fails the whole file with "invalid-argument".
core::Result<QList<IndexDefinition>> parseIndexDefinitions(const QByteArray &json);
// The same from a file; a missing file fails with "invalid-argument" too.
core::Result<QList<IndexDefinition>> readIndexDefinitions(const QString &filePath);

// A field path in the text form of the index file: dotted, with segments that
// may be quoted in backticks (`a.b`.c). Nothing when malformed.
std::optional<FieldPath> parseFieldPathText(const QString &text);

} // namespace orv::db
