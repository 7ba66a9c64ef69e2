// The change lists of cloud snapshots: the fewest documents taken as moved, and
// every list leading from the old result to the new one when applied in order.
#include "platform/db/cloud/watch_changes.h"

#include <gtest/gtest.h>

namespace orv::db::cloud {
namespace {

// "a b* c": documents of collection c in order; a star marks changed data.
QList<DocumentSnapshot> result(const char *spec) {
    QList<DocumentSnapshot> out;
    for (const QString &word :
         QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The star changes only the value of v, from 1 to 2, and is cut from the id, so "a" before
        // and "a*" after are the same document with other data.
        const bool changed = word.endsWith(QLatin1Char('*'));
        const QString id = changed ? word.chopped(1) : word;
        out.append(DocumentSnapshot(DocumentReference(QStringLiteral("c/") + id),
                                    Map{{QStringLiteral("v"), changed ? 2 : 1}}));
    }
    return out;
}

// Writes an addition as "+id@new", a change as "~id old>new" and a removal as "-id@old", in list
// order, so the order of the changes is tested along with their positions.
QString describe(const QList<DocumentChange> &changes) {
    QStringList out;
    for (const DocumentChange &c : changes) {
        switch (c.type) {
        case DocumentChange::Type::Added:
            out << QStringLiteral("+%1@%2").arg(c.document.id()).arg(c.newIndex);
            break;
        case DocumentChange::Type::Modified:
            out << QStringLiteral("~%1 %2>%3").arg(c.document.id()).arg(c.oldIndex).arg(c.newIndex);
            break;
        case DocumentChange::Type::Removed:
            out << QStringLiteral("-%1@%2").arg(c.document.id()).arg(c.oldIndex);
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

// The old ids with the changes applied in order; "?" where one does not fit.
QString replay(const QList<DocumentSnapshot> &before, const QList<DocumentChange> &changes) {
    QStringList ids;
    for (const auto &d : before)
        ids << d.id();
    // Each position refers to the list as the earlier changes left it, not to the old or the final
    // result. "~c 2>0 ~b 2>1" on "a b c" gives "c a b" and then "c b a"; b began at 1 but is found
    // at 2.
    for (const DocumentChange &c : changes) {
        if (c.type != DocumentChange::Type::Added) {
            if (c.oldIndex < 0 || c.oldIndex >= ids.size() || ids[c.oldIndex] != c.document.id())
                return QStringLiteral("?");
            ids.removeAt(c.oldIndex);
        }
        if (c.type != DocumentChange::Type::Removed) {
            // newIndex is counted after the document was taken out, and one equal to the size is
            // valid: it appends, as in "~a 0>3" on four documents, where three are left.
            if (c.newIndex < 0 || c.newIndex > ids.size())
                return QStringLiteral("?");
            ids.insert(c.newIndex, c.document.id());
        }
    }
    return ids.join(QLatin1Char(' '));
}

TEST(WatchChanges, FewestMovesInAReplayableOrder) {
    const struct {
        const char *name;
        const char *before;
        const char *after;
        const char *changes;
    } cases[] = {
        {"first result", "", "a b", "+a@0 +b@1"},
        {"nothing changed", "a b c", "a b c", ""},
        {"one moved down", "a b c d", "b c d a", "~a 0>3"},
        {"one moved up", "a b c d", "d a b c", "~d 3>0"},
        {"reversed", "a b c", "c b a", "~c 2>0 ~b 2>1"},
        {"removed, changed in place, added", "a b c", "a* c d", "-b@1 ~a 0>0 +d@2"},
        {"moved, added, changed, removed", "a b c", "b x a*", "-c@2 ~b 1>0 +x@1 ~a 2>2"},
        {"all replaced", "a b", "c", "-b@1 -a@0 +c@0"},
        {"all removed", "a b", "", "-b@1 -a@0"},
    };
    // The exact text pins the choice and order of the changes, with removals listed first and from
    // the back; the replay then proves that this list really leads to the new result.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = result(c.before), after = result(c.after);
        const auto changes = changesBetween(before, after);
        EXPECT_EQ(describe(changes), QString::fromLatin1(c.changes));
        QStringList afterIds;
        for (const auto &d : after)
            afterIds << d.id();
        EXPECT_EQ(replay(before, changes), afterIds.join(QLatin1Char(' ')));
    }
}

} // namespace
} // namespace orv::db::cloud
