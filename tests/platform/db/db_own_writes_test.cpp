// The writer's own listeners see a batch as soon as it is written, before the
// writer's answer, which waits for the durable commit; a commit that then fails
// takes the batch back from them. Other connections on the file see only what
// is committed. Small queries are answered on the calling thread.

#include "db_fixture.h"

#include <QCoreApplication>

#include <functional>

namespace orv::db::test {
namespace {

const QString kOwnColl = QStringLiteral("cards");

Map ownCard(int n, const QString &company = QStringLiteral("A")) {
    return {{QStringLiteral("n"), n}, {QStringLiteral("company"), company}};
}

DocumentReference ownDoc(const char *id) {
    return Database::doc(kOwnColl + QLatin1Char('/') + QLatin1String(id));
}

QString idsJoined(const QuerySnapshot &s) {
    QStringList out;
    for (const auto &d : s.docs)
        out << d.id();
    return out.join(QLatin1Char(' '));
}

// The watched document as "n=<value>", or "absent".
QString docState(const DocumentSnapshot &s) {
    return s.exists() ? QStringLiteral("n=%1").arg(
                            s.get(QStringLiteral("n")).value_or(Value()).toInteger())
                      : QStringLiteral("absent");
}

struct Watch {
    QStringList query;    // each snapshot's ids
    QStringList document; // each snapshot of c2
    QList<core::Error> errors;
    ListenerRegistration q, d;

    void follow(Database &db) {
        q = db.listen(
            Database::collection(kOwnColl)
                .query()
                .where(QStringLiteral("company"), Op::Equal, QStringLiteral("A"))
                .orderBy(QStringLiteral("n")),
            [this](const QuerySnapshot &s) { query << idsJoined(s); },
            [this](const core::Error &e) { errors << e; });
        d = db.listen(
            ownDoc("c2"), [this](const DocumentSnapshot &s) { document << docState(s); },
            [this](const core::Error &e) { errors << e; });
    }
};

QCoro::Task<void> answerInto(QCoro::Task<core::Status> task, std::optional<core::Status> *out,
                             std::function<void()> atAnswer) {
    core::Status status = co_await std::move(task);
    atAnswer();
    out->emplace(std::move(status));
}

class OwnWrites : public DbTest {
protected:
    // Two connections on a fresh file (the second as another program has it)
    // holding c1..c5, opened with the program's own wait: a commit's answer
    // then comes from the event loop once it is durable.
    void start(const QString &file) {
        const QByteArray saved = qgetenv("ORVANTO_DB_ANSWER_WAIT_MS");
        qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "6");
        EmbeddedOptions options;
        options.changePollInterval = std::chrono::milliseconds(20);
        db = open(options, path(file));
        other = open(options, path(file));
        qputenv("ORVANTO_DB_ANSWER_WAIT_MS", saved);
        for (int i = 1; i <= 5; ++i)
            put(*db, kOwnColl + QStringLiteral("/c%1").arg(i), ownCard(i * 10));
        settle();
    }

    std::shared_ptr<EmbeddedDatabase> db;
    std::shared_ptr<EmbeddedDatabase> other;
};

const QString kBefore = QStringLiteral("c1 c2 c3 c4 c5");

struct OwnWriteCase {
    const char *name;
    std::function<void(WriteBatch &)> write;
    QString queryAfter;
    QString documentAfter; // empty: c2 is not touched
};

// An import's batch: 500 new documents after c5.
void importBatch(WriteBatch &b) {
    for (int i = 0; i < 500; ++i)
        b.set(Database::doc(kOwnColl + QStringLiteral("/i%1").arg(i, 3, 10, QLatin1Char('0'))),
              ownCard(100 + i));
}

QString afterImport() {
    QStringList ids{kBefore};
    for (int i = 0; i < 500; ++i)
        ids << QStringLiteral("i%1").arg(i, 3, 10, QLatin1Char('0'));
    return ids.join(QLatin1Char(' '));
}

TEST_F(OwnWrites, ListenersSeeTheBatchBeforeTheAnswerAndLoseItWhenTheCommitFails) {
    const QList<OwnWriteCase> cases{
        {"a new document",
         [](WriteBatch &b) { b.set(ownDoc("c6"), ownCard(25)); },
         QStringLiteral("c1 c2 c6 c3 c4 c5"),
         {}},
        {"an update of the watched document",
         [](WriteBatch &b) {
             b.update(ownDoc("c2"), Map{{QStringLiteral("n"), 45}});
         },
         QStringLiteral("c1 c3 c4 c2 c5"), QStringLiteral("n=45")},
        {"a batch: update, create and delete",
         [](WriteBatch &b) {
             b.update(ownDoc("c2"), Map{{QStringLiteral("n"), 5}});
             b.set(ownDoc("c6"), ownCard(35));
             b.remove(ownDoc("c4"));
         },
         QStringLiteral("c2 c1 c3 c6 c5"), QStringLiteral("n=5")},
        {"the watched document deleted", [](WriteBatch &b) { b.remove(ownDoc("c2")); },
         QStringLiteral("c1 c3 c4 c5"), QStringLiteral("absent")},
        {"a document leaving the query",
         [](WriteBatch &b) { b.set(ownDoc("c1"), ownCard(10, QStringLiteral("B"))); },
         QStringLiteral("c2 c3 c4 c5"),
         {}},
        // Not waited for in the call: its stage is not due within the wait.
        {"an import batch of 500", importBatch, afterImport(), {}},
    };
    int file = 0;
    for (const OwnWriteCase &c : cases) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", commit fails" : ", commit lands"));
            start(QStringLiteral("%1-%2.sqlite").arg(file++).arg(fails));
            Watch own, theirs;
            own.follow(*db);
            theirs.follow(*other);
            ASSERT_TRUE(spinUntil([&] {
                return own.query.size() == 1 && own.document.size() == 1 &&
                       theirs.query.size() == 1 && theirs.document.size() == 1;
            }));
            ASSERT_EQ(own.query.first(), kBefore);

            db->faults().commitDelay = std::chrono::milliseconds(300);
            db->faults().commitErrorCode = fails ? QStringLiteral("unavailable") : QString();
            WriteBatch batch = db->batch();
            c.write(batch);
            std::optional<core::Status> answer;
            QString queryAtAnswer, documentAtAnswer;
            auto writing = answerInto(batch.commit(), &answer, [&] {
                queryAtAnswer = own.query.last();
                documentAtAnswer = own.document.last();
            });
            // Shown while the commit is still on its way to the disk.
            ASSERT_TRUE(spinUntil([&] { return own.query.size() == 2; }));
            EXPECT_FALSE(answer.has_value());
            ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
            EXPECT_EQ(queryAtAnswer, c.queryAfter);
            const QString documentBefore = QStringLiteral("n=20");
            const QString documentShown =
                c.documentAfter.isEmpty() ? documentBefore : c.documentAfter;
            EXPECT_EQ(documentAtAnswer, documentShown);
            db->faults() = FaultInjection{};
            spinUntil([] { return false; }, 150); // the other connection polls meanwhile

            if (fails) {
                ASSERT_FALSE(answer->ok());
                EXPECT_EQ(answer->error().code, QStringLiteral("unavailable"));
                EXPECT_EQ(own.query, (QStringList{kBefore, c.queryAfter, kBefore}));
                if (c.documentAfter.isEmpty())
                    EXPECT_EQ(own.document, QStringList{documentBefore});
                else
                    EXPECT_EQ(own.document,
                              (QStringList{documentBefore, c.documentAfter, documentBefore}));
                // Nothing reached the file or the other connection.
                EXPECT_EQ(theirs.query, QStringList{kBefore});
                EXPECT_EQ(theirs.document, QStringList{documentBefore});
                auto fresh = run(
                    other->get(Database::collection(kOwnColl)
                                   .query()
                                   .where(QStringLiteral("company"), Op::Equal, QStringLiteral("A"))
                                   .orderBy(QStringLiteral("n"))));
                ASSERT_TRUE(fresh.ok());
                EXPECT_EQ(idsJoined(fresh.value()), kBefore);
            } else {
                ASSERT_TRUE(answer->ok()) << qPrintable(answer->error().message);
                EXPECT_EQ(own.query, (QStringList{kBefore, c.queryAfter}));
                EXPECT_EQ(own.document.last(), documentShown);
                // The other connection sees it once it is committed.
                EXPECT_TRUE(spinUntil([&] { return theirs.query.last() == c.queryAfter; }));
                EXPECT_EQ(theirs.query.last(), c.queryAfter);
                EXPECT_EQ(theirs.document.last(), documentShown);
            }
            EXPECT_TRUE(own.errors.isEmpty());
            EXPECT_TRUE(theirs.errors.isEmpty());
            own = Watch{};
            theirs = Watch{};
            db.reset();
            other.reset();
            settle();
        }
    }
}

QCoro::Task<void> queryInto(QCoro::Task<core::Result<QuerySnapshot>> task,
                            std::optional<core::Result<QuerySnapshot>> *out) {
    auto answer = co_await std::move(task);
    out->emplace(std::move(answer));
}

struct SmallQueryCase {
    const char *name;
    Query query;
    bool tooLongHere; // the read on the calling thread runs out of its time
    bool answeredInTheCall;
    QString firstIds; // the answer's first ids
    qsizetype size;
};

// With every other answer coming from the event loop, a query with a small
// limit whose indexes are built is answered inside the call; one that needs
// an index built, has no or a large limit, or runs out of its time on the
// calling thread is answered whole by the worker.
TEST_F(DbTest, SmallQueriesAreAnsweredOnTheCallingThreadOthersByTheWorker) {
    const QByteArray saved = qgetenv("ORVANTO_DB_ANSWER_WAIT_MS");
    qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "0");
    auto db = open();
    qputenv("ORVANTO_DB_ANSWER_WAIT_MS", saved);
    WriteBatch batch = db->batch();
    for (int i = 0; i < 300; ++i)
        batch.set(Database::doc(kOwnColl + QStringLiteral("/d%1").arg(i, 3, 10, QLatin1Char('0'))),
                  ownCard(i, i % 2 ? QStringLiteral("B") : QStringLiteral("A")));
    ASSERT_TRUE(run(batch.commit()).ok());
    // The company index is built by a first query.
    const Query coll = Database::collection(kOwnColl).query();
    ASSERT_TRUE(
        run(db->get(coll.where(QStringLiteral("company"), Op::Equal, QStringLiteral("A")).limit(1)))
            .ok());
    settle();

    const QList<SmallQueryCase> cases{
        {"equality with limit 2",
         coll.where(QStringLiteral("company"), Op::Equal, QStringLiteral("B")).limit(2), false,
         true, QStringLiteral("d001 d003"), 2},
        {"a field without its index yet", coll.where(QStringLiteral("n"), Op::Equal, 7).limit(1),
         false, false, QStringLiteral("d007"), 1},
        {"no limit", coll.where(QStringLiteral("company"), Op::Equal, QStringLiteral("B")), false,
         false, QStringLiteral("d001 d003"), 150},
        {"a limit over 100",
         coll.where(QStringLiteral("company"), Op::Equal, QStringLiteral("A")).limit(101), false,
         false, QStringLiteral("d000 d002"), 101},
        {"out of time on the calling thread",
         coll.where(QStringLiteral("company"), Op::NotEqual, QStringLiteral("A")).limit(5), true,
         false, QStringLiteral("d001 d003"), 5},
    };
    for (const SmallQueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        db->faults().directQueriesOverTime = c.tooLongHere;
        std::optional<core::Result<QuerySnapshot>> answer;
        auto asking = queryInto(db->get(c.query), &answer);
        EXPECT_EQ(answer.has_value(), c.answeredInTheCall);
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->ok()) << qPrintable(answer->error().message);
        EXPECT_EQ(answer->value().size(), c.size);
        EXPECT_TRUE(idsJoined(answer->value()).startsWith(c.firstIds))
            << qPrintable(idsJoined(answer->value()));
        db->faults() = FaultInjection{};
        settle();
    }

    // After a write still unanswered, the query waits its turn and sees it.
    std::optional<core::Status> written;
    auto writing = answerInto(
        db->set(Database::doc(kOwnColl + QStringLiteral("/a000")), ownCard(0, QStringLiteral("B"))),
        &written, [] {});
    std::optional<core::Result<QuerySnapshot>> afterWrite;
    auto asking = queryInto(
        db->get(coll.where(QStringLiteral("company"), Op::Equal, QStringLiteral("B")).limit(1)),
        &afterWrite);
    EXPECT_FALSE(afterWrite.has_value());
    ASSERT_TRUE(spinUntil([&] { return afterWrite.has_value(); }));
    ASSERT_TRUE(written && written->ok());
    ASSERT_TRUE(afterWrite->ok());
    EXPECT_EQ(idsJoined(afterWrite->value()), QStringLiteral("a000"));
}

} // namespace
} // namespace orv::db::test
