#include "platform/db/cloud/watch_changes.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace orv::db::cloud {

namespace {

QString pathOf(const DocumentSnapshot &d) {
    return d.reference().path();
}

// The documents whose relative order is kept: the longest run of kept documents
// whose old positions rise in the new order. Every other kept document moved.
QSet<QString> unmoved(const QList<DocumentSnapshot> &after,
                      const QHash<QString, qsizetype> &oldPosition) {
    QList<QString> paths;
    QList<qsizetype> positions;
    for (const DocumentSnapshot &d : after) {
        const auto it = oldPosition.constFind(pathOf(d));
        if (it != oldPosition.cend()) {
            paths.append(pathOf(d));
            positions.append(*it);
        }
    }
    // Longest increasing subsequence: tails[k] ends the best run of length k+1.
    QList<qsizetype> tails;
    QList<qsizetype> previous(positions.size(), -1);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const auto at = std::lower_bound(
                            tails.begin(), tails.end(), i,
                            [&](qsizetype t, qsizetype x) { return positions[t] < positions[x]; }) -
                        tails.begin();
        if (at > 0)
            previous[i] = tails[at - 1];
        if (at == tails.size())
            tails.append(i);
        else
            tails[at] = i;
    }
    QSet<QString> out;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        out.insert(paths[i]);
    return out;
}

} // namespace

QList<DocumentChange> changesBetween(const QList<DocumentSnapshot> &before,
                                     const QList<DocumentSnapshot> &after) {
    QHash<QString, qsizetype> newPosition;
    for (qsizetype i = 0; i < after.size(); ++i)
        newPosition.insert(pathOf(after[i]), i);

    QList<DocumentChange> changes;
    QHash<QString, const DocumentSnapshot *> previous;
    for (qsizetype i = before.size(); i-- > 0;) {
        if (!newPosition.contains(pathOf(before[i])))
            changes.append(DocumentChange{DocumentChange::Type::Removed, before[i], int(i), -1});
        else
            previous.insert(pathOf(before[i]), &before[i]);
    }
    // The result as the changes listed so far leave it.
    QStringList working;
    QHash<QString, qsizetype> oldPosition;
    for (const DocumentSnapshot &d : before) {
        if (previous.contains(pathOf(d))) {
            oldPosition.insert(pathOf(d), working.size());
            working.append(pathOf(d));
        }
    }
    const QSet<QString> kept = unmoved(after, oldPosition);
    // A placed document goes right after the last one that precedes it in the
    // new order: those are all in place already, as they are handled first.
    const auto placeOf = [&](qsizetype newIndex) {
        qsizetype at = 0;
        for (qsizetype i = 0; i < working.size(); ++i) {
            if (newPosition.value(working[i]) < newIndex)
                at = i + 1;
        }
        return at;
    };
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QString path = pathOf(after[i]);
        const auto old = previous.constFind(path);
        if (old == previous.cend()) {
            const qsizetype at = placeOf(i);
            working.insert(at, path);
            changes.append(DocumentChange{DocumentChange::Type::Added, after[i], -1, int(at)});
            continue;
        }
        const qsizetype from = working.indexOf(path);
        if (!kept.contains(path)) {
            working.removeAt(from);
            const qsizetype to = placeOf(i);
            working.insert(to, path);
            changes.append(
                DocumentChange{DocumentChange::Type::Modified, after[i], int(from), int(to)});
        } else if (!((*old)->data() == after[i].data())) {
            changes.append(
                DocumentChange{DocumentChange::Type::Modified, after[i], int(from), int(from)});
        }
    }
    return changes;
}

} // namespace orv::db::cloud
