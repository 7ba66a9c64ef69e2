#include "platform/db/cloud/watch_changes.h"

#include <QHash>
#include <QStringList>

namespace orv::db::cloud {

QList<DocumentChange> changesBetween(const QList<DocumentSnapshot> &before,
                                     const QList<DocumentSnapshot> &after) {
    QHash<QString, const DocumentSnapshot *> kept;
    for (const DocumentSnapshot &d : after)
        kept.insert(d.reference().path(), &d);

    QList<DocumentChange> changes;
    QHash<QString, const DocumentSnapshot *> previous;
    for (qsizetype i = before.size(); i-- > 0;) {
        const QString path = before[i].reference().path();
        if (!kept.contains(path))
            changes.append(DocumentChange{DocumentChange::Type::Removed, before[i], int(i), -1});
        else
            previous.insert(path, &before[i]);
    }
    // The old result without its removals, rearranged as the changes are listed.
    QStringList order;
    for (const DocumentSnapshot &d : before) {
        if (previous.contains(d.reference().path()))
            order.append(d.reference().path());
    }
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QString path = after[i].reference().path();
        const auto old = previous.constFind(path);
        if (old == previous.cend()) {
            order.insert(i, path);
            changes.append(DocumentChange{DocumentChange::Type::Added, after[i], -1, int(i)});
            continue;
        }
        // Everything before i is settled, so the document sits at i or later.
        const qsizetype from = order.indexOf(path, i);
        if (from != i)
            order.move(from, i);
        if (from != i || !((*old)->data() == after[i].data()))
            changes.append(
                DocumentChange{DocumentChange::Type::Modified, after[i], int(from), int(i)});
    }
    return changes;
}

} // namespace orv::db::cloud
