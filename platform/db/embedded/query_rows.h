#pragma once

// The rows a live query holds, in the query's order, with the snapshot list
// kept beside them and the changes made since the last delivery. A change of
// one document costs a binary search and one move in each list, not a pass
// over every row.

#include "platform/db/query_eval.h"
#include "platform/db/snapshot.h"

#include <QHash>

#include <memory>
#include <vector>

namespace orv::db::embedded {

struct Row {
    QString id;
    QByteArray encoded;
    std::shared_ptr<const Map> data;
};

class QueryRows {
public:
    enum class Outcome { Unchanged, Changed, NeedsRerun };

    void setQuery(const eval::Normalized &query, const QString &collectionPath);

    // Replaces every row with the answer of a full run; the change list gets
    // the difference (every row added, the first time).
    void reset(std::vector<Row> rows);
    // A document's new version: `now` when it matches the query, else nothing
    // (deleted or no longer matching). NeedsRerun: a limited list lost a row or
    // a row moved to its edge, and what lies beyond is unknown here.
    Outcome apply(const QString &id, const Row *now);

    size_t size() const { return m_rows.size(); }
    const QList<DocumentSnapshot> &docs() const { return m_docs; }
    bool hasChanges() const { return !m_changes.isEmpty(); }
    QList<DocumentChange> takeChanges();

private:
    DocumentSnapshot snapshotOf(const Row &row) const;
    // Where a row with this sort key and id stands (or would stand).
    size_t lowerBound(const Map &data, const QString &id) const;
    size_t upperBound(const Map &data, const QString &id) const;
    void insertAt(size_t pos, const Row &row);
    void removeAt(size_t pos);

    eval::Normalized m_query;
    QString m_prefix; // collection path and '/'
    std::vector<Row> m_rows;
    QHash<QString, std::shared_ptr<const Map>> m_byId;
    QList<DocumentSnapshot> m_docs;
    QList<DocumentChange> m_changes;
};

} // namespace orv::db::embedded
