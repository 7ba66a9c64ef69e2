#pragma once

// Values and document names of the cloud database's API.

#include "platform/db/path.h"
#include "platform/db/value.h"

#include <google/firestore/v1/document.pb.h>

#include <QString>

#include <optional>
#include <string>

namespace orv::db::cloud {

namespace api = google::firestore::v1;

// Where the documents of one database live:
// "projects/{project}/databases/{database}/documents".
class DatabasePath {
public:
    DatabasePath(const QString &projectId, const QString &databaseId);

    // "projects/{project}/databases/{database}".
    const std::string &database() const { return m_database; }
    const std::string &documents() const { return m_documents; }
    // The full name of a document or collection path ("users/abc").
    std::string name(const QString &path) const;
    // The path inside this database of a full name; nothing when the name is
    // not one of this database's documents.
    std::optional<QString> pathOf(const std::string &name) const;

private:
    std::string m_database;
    std::string m_documents;
};

std::string utf8(const QString &s);
QString fromUtf8(const std::string &s);

// A value to send. Transforms are not values: false, with the reason, for a
// transform, an array inside an array, or a bad reference or geo point.
bool toProto(const Value &value, const DatabasePath &db, api::Value *out, QString *error,
             bool insideArray = false);
// A value received; nothing, with the reason, for a kind this side cannot hold.
std::optional<Value> fromProto(const api::Value &value, const DatabasePath &db, QString *error);
// The fields of a received document.
std::optional<Map> fieldsFromProto(const api::Document &document, const DatabasePath &db,
                                   QString *error);

} // namespace orv::db::cloud
