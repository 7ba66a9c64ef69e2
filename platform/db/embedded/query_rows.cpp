/*
 * Keeps a query's sorted answer current, either by swapping in a full result (reset) or by folding
 * in one document's new version (apply). Both routes edit the same three structures, where
 * position i in the rows and in the snapshots is the same document, and both append to one pending
 * change list that takeChanges empties. setQuery belongs before either, since the sort order, the
 * limit and the document paths come from it, and it does not re-sort rows already held.
 */
#include "platform/db/embedded/query_rows.h"

#include <algorithm>

namespace orv::db::embedded {

void QueryRows::setQuery(const eval::Normalized &query, const QString &collectionPath) {
    m_query = query;
    m_prefix = collectionPath + QLatin1Char('/');
}

DocumentSnapshot QueryRows::snapshotOf(const Row &row) const {
    return DocumentSnapshot(DocumentReference(m_prefix + row.id), *row.data);
}

// The 0 handed to the search is a dummy: the key being looked for is `data` and `id`, captured by
// the lambda. The rows must already be sorted by the same eval::compare.
size_t QueryRows::lowerBound(const Map &data, const QString &id) const {
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), 0, [&](const Row &r, int) {
        return eval::compare(m_query, *r.data, r.id, data, id) < 0;
    });
    return size_t(it - m_rows.begin());
}

size_t QueryRows::upperBound(const Map &data, const QString &id) const {
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), 0, [&](int, const Row &r) {
        return eval::compare(m_query, data, id, *r.data, r.id) < 0;
    });
    return size_t(it - m_rows.begin());
}

void QueryRows::insertAt(size_t pos, const Row &row) {
    m_rows.insert(m_rows.begin() + qsizetype(pos), row);
    m_byId.insert(row.id, row.data);
    m_docs.insert(qsizetype(pos), snapshotOf(row));
}

void QueryRows::removeAt(size_t pos) {
    // The id is read from the row itself, so the lookup entry has to go before the row is erased.
    m_byId.remove(m_rows[pos].id);
    m_rows.erase(m_rows.begin() + qsizetype(pos));
    m_docs.removeAt(qsizetype(pos));
}

void QueryRows::reset(std::vector<Row> rows) {
    // The changes are listed as if applied one after the other, each index
    // counted in the list as the changes before it left it.
    QHash<QString, std::shared_ptr<const Map>> byId;
    byId.reserve(qsizetype(rows.size()));
    for (const Row &r : rows)
        byId.insert(r.id, r.data);
    // Points into the old rows, so m_rows must stay untouched until the loop below has finished
    // comparing.
    QHash<QString, const QByteArray *> oldEncoded;
    QStringList order; // ids of the list while the changes are applied
    // Walking from the back keeps each index true: dropping rows 1 and 3 is listed as 3, then 1,
    // and neither removal shifts the other.
    for (size_t i = m_rows.size(); i-- > 0;) {
        if (!byId.contains(m_rows[i].id))
            m_changes.append(
                DocumentChange{DocumentChange::Type::Removed, m_docs[qsizetype(i)], int(i), -1});
    }
    for (const Row &r : m_rows) {
        if (byId.contains(r.id)) {
            order.append(r.id);
            oldEncoded.insert(r.id, &r.encoded);
        }
    }
    QList<DocumentSnapshot> docs;
    docs.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int at = int(i);
        docs.append(snapshotOf(rows[i]));
        const auto old = oldEncoded.constFind(rows[i].id);
        if (old == oldEncoded.cend()) {
            order.insert(at, rows[i].id);
            m_changes.append(DocumentChange{DocumentChange::Type::Added, docs.last(), -1, at});
            continue;
        }
        // Places before `at` already match the new rows, so the search can start there. Old A B C
        // against new C A B: C moves from 2 to 0, then A and B are found in place, giving one
        // change instead of three.
        int from = at;
        if (order[at] != rows[i].id) {
            from = int(order.indexOf(rows[i].id, at));
            order.move(from, at);
        }
        if (from != at || **old != rows[i].encoded)
            m_changes.append(DocumentChange{DocumentChange::Type::Modified, docs.last(), from, at});
    }
    m_rows = std::move(rows);
    m_byId = std::move(byId);
    m_docs = std::move(docs);
}

QueryRows::Outcome QueryRows::apply(const QString &id, const Row *now) {
    const auto found = m_byId.constFind(id);
    const bool wasIn = found != m_byId.cend();
    if (!wasIn && !now)
        return Outcome::Unchanged;
    const auto limit = m_query.query.limitValue();
    const bool full = limit && m_rows.size() >= size_t(*limit);
    size_t oldPos = 0;
    if (wasIn) {
        // The list is still sorted by the stored version, so the old data, not the new, must be
        // the search key.
        oldPos = lowerBound(**found, id);
        if (now && m_rows[oldPos].encoded == now->encoded)
            return Outcome::Unchanged;
    }
    const auto removeOld = [&] {
        m_changes.append(DocumentChange{DocumentChange::Type::Removed, m_docs[qsizetype(oldPos)],
                                        int(oldPos), -1});
        removeAt(oldPos);
    };
    if (!now) {
        removeOld();
        return full ? Outcome::NeedsRerun : Outcome::Changed; // one beyond the edge may move in
    }
    size_t newPos;
    if (wasIn && eval::compare(m_query, *now->data, id, *m_rows[oldPos].data, id) == 0) {
        newPos = oldPos; // the sort key is unchanged: so is the place
    } else {
        // With rows A B C D and B now sorting between C and D, the search returns 3 while the old
        // B still counts; without it the place is 2.
        newPos = upperBound(*now->data, id);
        if (wasIn && newPos > oldPos)
            --newPos; // counted without the old version
    }
    // Rows other than this document. With a limit of 3 and a full list, a first row that now sorts
    // last gets newPos 2, equal to others, and an unseen document might belong before it.
    const size_t others = m_rows.size() - (wasIn ? 1 : 0);
    if (full && newPos == others) {
        // It now sorts at or past the edge: what lies beyond is unknown here.
        if (!wasIn)
            return Outcome::Unchanged;
        removeOld();
        return Outcome::NeedsRerun;
    }
    if (wasIn) {
        if (newPos == oldPos) {
            m_rows[oldPos] = *now;
            m_byId.insert(id, now->data);
            m_docs[qsizetype(oldPos)] = snapshotOf(*now);
        } else {
            // newPos was counted without the old version, so the removal has to come before the
            // insertion.
            removeAt(oldPos);
            insertAt(newPos, *now);
        }
        m_changes.append(DocumentChange{DocumentChange::Type::Modified, m_docs[qsizetype(newPos)],
                                        int(oldPos), int(newPos)});
        return Outcome::Changed;
    }
    insertAt(newPos, *now);
    m_changes.append(
        DocumentChange{DocumentChange::Type::Added, m_docs[qsizetype(newPos)], -1, int(newPos)});
    // The list may stand one over the limit for a moment. With a limit of 3, a row entering at 1
    // is listed as added at 1, then the last as removed from 3, matching the order in which the
    // changes are replayed.
    if (limit && m_rows.size() > size_t(*limit)) {
        const size_t last = m_rows.size() - 1;
        m_changes.append(
            DocumentChange{DocumentChange::Type::Removed, m_docs[qsizetype(last)], int(last), -1});
        removeAt(last);
    }
    return Outcome::Changed;
}

QList<DocumentChange> QueryRows::takeChanges() {
    return std::exchange(m_changes, {});
}

} // namespace orv::db::embedded
