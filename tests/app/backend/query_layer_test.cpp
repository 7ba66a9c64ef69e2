/*
 * Exercises the record query functions and the user-document functions against a test database:
 * one-shot reads, live lists, counts, change lists, and creating or updating the signed-in user's
 * document. Tests seed documents with put and putMany, start a query, then compare the records,
 * errors, console lines or number of record reads with what the seed implies. One-shot calls go
 * through run, while live answers need qWaitFor, which keeps the event loop turning until they
 * arrive. The current user record is reached through free functions and not through the fixture,
 * so the tests that use it begin by clearing it.
 */
#include "backend/backend.h"
#include "backend/lettura_record_utente.h"
#include "backend/query_con_modifiche.h"
#include "backend/query_ogni_errore.h"
#include "platform/core/clock.h"
#include "test_database.h"
#include "tests/support/console_capture.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace orv;
using orv::test::ConsoleCapture;
using orv::test::run;

namespace {

// Replaces the whole document, since no merge is asked for. The helper has to return void because
// ASSERT_TRUE leaves with a plain return. That return ends only this helper, so after a refused
// write the test is marked failed but the caller's next lines still run.
void put(const QString &path, const db::Map &data) {
    const core::Status st = run(firestore().set(db::DocumentReference(path), data));
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
}

db::Map fields(std::initializer_list<std::pair<QString, db::Value>> entries) {
    db::Map m;
    for (const auto &e : entries)
        m.insert(e.first, e.second);
    return m;
}

// Numbers are padded to three digits so that text order equals number order: d002 comes before
// d010, whereas d2 would come after d10. Tests below rely on this when they expect d101 at a given
// index, and it holds for up to 1000 documents.
void putMany(const QString &collection, int count, const db::Map &data = {}) {
    // One batch makes all the documents appear in a single commit, rather than one write and one
    // wait for each.
    db::WriteBatch batch = firestore().batch();
    for (int i = 0; i < count; ++i)
        batch.set(db::DocumentReference(
                      QStringLiteral("%1/d%2").arg(collection).arg(i, 3, 10, QLatin1Char('0'))),
                  data);
    const core::Status st = run(batch.commit());
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
}

QStringList ids(const QList<UsersRecord> &records) {
    QStringList out;
    for (const UsersRecord &r : records)
        out.append(r.reference().id());
    return out;
}

// Follows a live query and keeps every list it delivers.
template <typename R> struct LiveLists {
    // The callback holds this object's address, so a LiveLists must stay where it was built and
    // must not be copied or moved while the stream can still deliver.
    explicit LiveLists(const core::Stream<QList<R>> &stream)
        : subscription(stream.subscribe([this](const QList<R> &list) { lists.append(list); })) {}
    // Asks for at least n lists, so it also succeeds when more have come. It gives up after three
    // seconds and returns false, which callers turn into a failed assertion.
    bool waitForLists(int n) {
        return QTest::qWaitFor([&] { return lists.size() >= n; }, 3000);
    }
    // Must stay declared before subscription. Members are built in this order, so the list is
    // ready if the stream delivers during subscribe, and they are destroyed in reverse, so the
    // subscription goes first.
    QList<QList<R>> lists;
    core::Subscription subscription;
};

// GoogleTest builds a new fixture object for each test, so documents seeded by one test are not
// meant to be seen by another.
class QueryLayer : public ::testing::Test {
protected:
    test::TestDatabase database;
};

} // namespace

TEST_F(QueryLayer, LimitRuleLiveAndOnce) {
    putMany("users", 5);
    // With five documents stored, singleRecord wins over any limit (5, 0 or -1 all give 1).
    // Without it a positive limit caps the list (3 gives 3), while 0 and -1 mean no cap and give
    // all 5.
    struct Case {
        int limit;
        bool single;
        int expected;
    };
    for (const Case &c : std::vector<Case>{{5, true, 1},
                                           {0, false, 5},
                                           {-1, true, 1},
                                           {3, false, 3},
                                           {-1, false, 5},
                                           {0, true, 1}}) {
        const auto once = run(queryUsersRecordOnce({.limit = c.limit, .singleRecord = c.single}));
        ASSERT_TRUE(once.ok());
        EXPECT_EQ(once.value().size(), c.expected) << c.limit << " " << c.single;

        // The same limit and flag go through the generic live query, to show that it follows the
        // same rule as the one-shot function above.
        LiveLists<UsersRecord> live(queryCollection<UsersRecord>(
            UsersRecord::collection(), &UsersRecord::fromSnapshot, {}, c.limit, c.single));
        ASSERT_TRUE(live.waitForLists(1));
        EXPECT_EQ(live.lists.first().size(), c.expected) << c.limit << " " << c.single;
    }
}

TEST_F(QueryLayer, FixedLimitsOfThePerCollectionFunctions) {
    // Each collection is seeded with one document more than its function should return, so a
    // missing cap shows up: 251 for 250, 3 for 2, and 2 for 1 twice.
    putMany("app2Carrello", 251);
    putMany("Ferie", 3);
    putMany("infoUtenti", 2);
    putMany("Timbrature", 2);
    EXPECT_EQ(run(queryApp2CarrelloRecordOnce()).value().size(), 250);
    EXPECT_EQ(run(queryFerieRecordOnce()).value().size(), 2);
    EXPECT_EQ(run(queryInfoUtentiRecordOnce()).value().size(), 1);
    EXPECT_EQ(run(queryTimbratureRecordOnce()).value().size(), 1);
    // No document has this azienda, so the result drops from 1 to 0. This proves that the
    // builder's filter is applied as well as the fixed limit.
    EXPECT_EQ(run(queryTimbratureRecordOnce(
                      [](db::Query q) { return q.where("azienda", db::Op::Equal, "nessuna"); }))
                  .value()
                  .size(),
              0);
}

TEST_F(QueryLayer, UnreadableDocumentsAreLeftOutWithAConsoleLine) {
    put("users/a", fields({{"grado", 1}}));
    put("users/b", fields({{"grado", "primo"}}));
    // A floating-point 3.0 is still readable as grado, unlike the text in users/b, so this
    // document must stay in the results.
    put("users/c", fields({{"grado", 3.0}}));
    const auto byName = [](db::Query q) { return q.orderBy("grado"); };

    {
        // The one-shot half and the live half each have their own block and capture, so the single
        // line expected from one is not added to the other's count.
        ConsoleCapture console;
        const auto once = run(queryUsersRecordOnce({.queryBuilder = byName}));
        ASSERT_TRUE(once.ok());
        EXPECT_EQ(ids(once.value()), (QStringList{"a", "c"}));
        const QStringList lines = console.linesStartingWith("Error serializing doc ");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().startsWith("Error serializing doc users/b:\n"))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains("grado"));
    }
    {
        ConsoleCapture console;
        LiveLists<UsersRecord> live(queryUsersRecord());
        ASSERT_TRUE(live.waitForLists(1));
        EXPECT_EQ(ids(live.lists.first()), (QStringList{"a", "c"}));
        EXPECT_EQ(console.linesStartingWith("Error serializing doc users/b:\n").size(), 1);

        // Repairing the document brings it into the next list.
        put("users/b", fields({{"grado", 2}}));
        // The live query has to survive the unreadable document: the subscription opened above
        // delivers this second list without being opened again.
        ASSERT_TRUE(live.waitForLists(2));
        EXPECT_EQ(ids(live.lists.last()), (QStringList{"a", "b", "c"}));
    }
}

TEST_F(QueryLayer, RefusedLiveQueryPrintsAndDeliversNothing) {
    put("liste/x", fields({{"azienda", "Alfa"}}));
    // The fault has to be in place before the subscription below, because it is the listen itself
    // that should be refused.
    database->faults().listenErrorCode = QStringLiteral("permission-denied");
    ConsoleCapture console;
    LiveLists<ListeRecord> live(queryListeRecord());
    // No list will arrive to wait for, so the console line is the sign that the refusal has been
    // handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !console.linesStartingWith("Error querying ").isEmpty(); }, 3000));
    // Gives a delivery that is still queued the chance to run. Without this, the check for an
    // empty list could pass merely because it came too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(live.lists.isEmpty());
    const QStringList lines = console.linesStartingWith("Error querying ");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains("liste")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("permission-denied"));
}

TEST_F(QueryLayer, FailedOneShotAndCountFailTheirResult) {
    // A filter without a field name serves as a query that cannot run, so the failure comes from
    // the builder and needs no injected fault.
    const auto badBuilder = [](db::Query q) { return q.where("", db::Op::Equal, 1); };
    ConsoleCapture console;
    EXPECT_FALSE(run(queryDocumentiRecordOnce({.queryBuilder = badBuilder})).ok());
    // A failed one-shot read reports through its result alone. This check has to come before the
    // count below, which shares the same capture and does print a line.
    EXPECT_TRUE(console.linesStartingWith("Error querying ").isEmpty());

    const auto count = run(queryUsersRecordCount(badBuilder));
    EXPECT_FALSE(count.ok());
    // A failed count does both: its result carries the error and one console line names the
    // collection.
    EXPECT_EQ(console.linesStartingWith("Error querying CollectionReference(users)").size(), 1);
}

TEST_F(QueryLayer, CountUsesTheBuilderAndNoCap) {
    putMany("users", 4, fields({{"azienda", "Alfa"}}));
    put("users/z", fields({{"azienda", "Beta"}}));
    // Four documents for Alfa and one for Beta give 5 unfiltered. The filter on Alfa then gives 4.
    EXPECT_EQ(run(queryUsersRecordCount()).value(), 5);
    EXPECT_EQ(run(queryUsersRecordCount([](db::Query q) {
                  return q.where("azienda", db::Op::Equal, "Alfa");
              })).value(),
              4);
}

TEST_F(QueryLayer, WhereEqualsIfPresentDropsOnlyAnAbsentValue) {
    put("users/a", fields({{"azienda", "Alfa"}}));
    put("users/b", fields({{"azienda", "Beta"}}));
    struct Case {
        const char *name;
        QVariant value;
        QStringList expected;
    };
    // An invalid QVariant leaves the query as it was, so both documents come back, while "Beta"
    // adds the filter and leaves only b.
    for (const Case &c : std::vector<Case>{{"absent", QVariant(), {"a", "b"}},
                                           {"present", QStringLiteral("Beta"), {"b"}},
                                           {"empty text is a value", QStringLiteral(""), {}}}) {
        // The lambda holds c by reference, which works because run finishes the query before the
        // loop moves on to the next case.
        const auto result = run(queryUsersRecordOnce({.queryBuilder = [&](db::Query q) {
            return whereEqualsIfPresent(q, "azienda", c.value);
        }}));
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(ids(result.value()), c.expected) << c.name;
    }
    // An empty std::optional counts as absent just like an invalid QVariant, so the filter is
    // dropped and both users are returned.
    const auto typed = run(queryUsersRecordOnce({.queryBuilder = [](db::Query q) {
        return whereEqualsIfPresent(q, "azienda", std::optional<QString>());
    }}));
    EXPECT_EQ(typed.value().size(), 2);
}

TEST_F(QueryLayer, GetDocumentLiveAndOnce) {
    const db::DocumentReference ref("infoUtenti/p1");
    const auto missing = run(InfoUtentiRecord::getDocumentOnce(ref));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, "not-found");

    QList<InfoUtentiRecord> records;
    QStringList errors;
    core::Subscription sub = InfoUtentiRecord::getDocument(ref).subscribe(
        [&](const InfoUtentiRecord &r) { records.append(r); },
        [&](const core::StreamError &e) { errors.append(e.code); });
    // The live form reports a missing document through the error callback, with the same code as
    // the one-shot form, and the rest of the test shows that this does not end the stream.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 3000));
    EXPECT_EQ(errors, QStringList{"not-found"});

    // Text where idUtente should be a number makes the document exist but stay unreadable. It is
    // expected as a second error, not as a record with a default value.
    put(ref.path(), fields({{"idUtente", "dodici"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 2; }, 3000));
    // Once the field is a number, the same subscription delivers its first record, so a listener
    // recovers from both errors without subscribing again.
    put(ref.path(), fields({{"idUtente", 12}, {"nomeUtente", "Ada Rossi"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return records.size() == 1; }, 3000));
    EXPECT_EQ(records.first().idUtente(), 12);
    EXPECT_EQ(run(InfoUtentiRecord::getDocumentOnce(ref)).value().nomeUtente(), "Ada Rossi");
}

TEST_F(QueryLayer, MaybeCreateUserCreatesOnlyAMissingDocument) {
    // Freezes the clock so that the created time can be compared exactly with clock.now() in the
    // loop below.
    core::ScopedClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 30), Qt::UTC));
    setCurrentUserRecord(std::nullopt);

    struct Case {
        const char *name;
        auth::AuthUser user;
        // The account taken as already signed in. Its e-mail is the fallback when the user passed
        // in has none.
        std::optional<auth::AuthUser> current;
        // Listed in alphabetical order because comparing two string lists depends on order, and
        // keys() has to match exactly. A value the user lacks must leave its key out, not store it
        // empty.
        QStringList expectedKeys;
        QString expectedEmail;
    };
    auth::AuthUser withAll{.uid = "u1",
                           .email = "ada@x.it",
                           .displayName = "Ada",
                           .photoUrl = "http://foto",
                           .phoneNumber = "+39 1"};
    auth::AuthUser noEmail{.uid = "u2", .displayName = "Bruno"};
    auth::AuthUser providerOnly{.uid = "u3",
                                .providers = {auth::ProviderInfo{"password", "u3", "p@x.it"}}};
    auth::AuthUser nothing{.uid = "u4"};
    // Each case offers a single source for the e-mail: the user's own, the current account's, the
    // first provider's, or none. With none, the email key is not written at all.
    const std::vector<Case> cases = {
        {"all values",
         withAll,
         std::nullopt,
         {"created_time", "display_name", "email", "phone_number", "photo_url", "uid"},
         "ada@x.it"},
        {"current account's e-mail",
         noEmail,
         auth::AuthUser{.uid = "u2", .email = "cur@x.it"},
         {"created_time", "display_name", "email", "uid"},
         "cur@x.it"},
        {"first provider's e-mail",
         providerOnly,
         std::nullopt,
         {"created_time", "email", "uid"},
         "p@x.it"},
        {"no e-mail at all", nothing, std::nullopt, {"created_time", "uid"}, ""},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(maybeCreateUser(c.user, c.current)).ok()) << c.name;
        const auto snap = run(firestore().get(db::DocumentReference("users/" + c.user.uid)));
        ASSERT_TRUE(snap.ok() && snap.value().exists()) << c.name;
        EXPECT_EQ(snap.value().data().keys(), c.expectedKeys) << c.name;
        // Stops the test here if no record was set, since the lines below dereference the
        // optional.
        ASSERT_TRUE(currentUserRecord().has_value());
        EXPECT_EQ(currentUserRecord()->reference().path(), "users/" + c.user.uid);
        EXPECT_EQ(currentUserRecord()->email(), c.expectedEmail) << c.name;
        EXPECT_EQ(currentUserRecord()->createdTime(), clock.now());
    }

    // An existing document is not created again: only its e-mail follows the sign-in's.
    put("users/u5", fields({{"email", "old@x.it"}, {"grado", 2}}));
    ASSERT_TRUE(run(maybeCreateUser(auth::AuthUser{.uid = "u5", .email = "new@x.it"})).ok());
    const auto existing = run(firestore().get(db::DocumentReference("users/u5")));
    // Comparing the whole map shows that no other key, such as uid or created_time, was added to
    // the document that already existed.
    EXPECT_EQ(existing.value().data(), fields({{"email", "new@x.it"}, {"grado", 2}}));
    // The current record is filled from the stored document, not just from the sign-in data, which
    // carries no grado.
    EXPECT_EQ(currentUserRecord()->grado(), 2);
}

TEST_F(QueryLayer, MaybeCreateUserGoesOnWhenTheCreationIsRefused) {
    setCurrentUserRecord(std::nullopt);
    database->faults().failBatchWrite = 1;
    database->faults().writeErrorCode = QStringLiteral("permission-denied");
    ConsoleCapture console;
    // The status is ok although the document was refused. Callers therefore can't take success to
    // mean that a record exists, and have to check currentUserRecord().
    EXPECT_TRUE(run(maybeCreateUser(auth::AuthUser{.uid = "u9", .email = "a@x.it"})).ok());
    EXPECT_FALSE(currentUserRecord().has_value());
    // Pages waiting for the record are told it cannot be had.
    EXPECT_TRUE(letturaRecordUtenteFallita());
    // The flag is reached through free functions, so it is reset here to keep it from reaching a
    // later test.
    impostaLetturaRecordUtenteFallita(false);
    // The prefix searched for is the complete message, and the result must equal a list of one, so
    // the line has to appear exactly once with nothing after it.
    EXPECT_EQ(console.linesStartingWith("maybeCreateUser: creazione doc users negata "
                                        "(permission-denied), proseguo senza doc per u9"),
              QStringList{"maybeCreateUser: creazione doc users negata (permission-denied), "
                          "proseguo senza doc per u9"});
}

TEST_F(QueryLayer, UpdateUserDocumentWritesOnlyTheEmail) {
    setCurrentUserRecord(std::nullopt);
    put("users/u1", fields({{"email", "old@x.it"}, {"grado", 3}}));
    EXPECT_TRUE(run(updateUserDocument("new@x.it")).ok());
    EXPECT_EQ(run(firestore().get(db::DocumentReference("users/u1"))).value().data(),
              fields({{"email", "old@x.it"}, {"grado", 3}}));

    // The function takes no document reference, so loading this record is what directs the next
    // call to users/u1.
    setCurrentUserRecord(
        run(UsersRecord::getDocumentOnce(db::DocumentReference("users/u1"))).value());
    EXPECT_TRUE(run(updateUserDocument("new@x.it")).ok());
    // The write has to merge: grado is still 3 beside the new e-mail, whereas replacing the
    // document would lose it.
    EXPECT_EQ(run(firestore().get(db::DocumentReference("users/u1"))).value().data(),
              fields({{"email", "new@x.it"}, {"grado", 3}}));
    // Leaves no current user behind for tests that run later in the same process.
    setCurrentUserRecord(std::nullopt);
}

// The queries of the shell, the server actions and the shared panels run in strict index mode
// with the application's index file.
TEST_F(QueryLayer, SharedQueriesRunWithTheDeclaredIndexes) {
    put("timeComputoGiornaliero/t1",
        fields({{"IdUtente", 7}, {"azienda", "Alfa"}, {"dataString", "02/03/2026"}}));
    put("Timbrature/b1", fields({{"codiceDocTimbratura", "7 - 02/03/2026"}, {"azienda", "Alfa"}}));
    put("users/u1", fields({{"email", "a@x.it"}, {"azienda", "Alfa"}}));
    put("liste/l1", fields({{"azienda", "Alfa"}}));
    put("aziendePubbliche/p1", fields({{"azienda", "Alfa"}}));

    const QueryBuilder nightSplit = [](db::Query q) {
        return q.where("IdUtente", db::Op::Equal, 7)
            .where("azienda", db::Op::Equal, "Alfa")
            .where("dataString", db::Op::Equal, "02/03/2026");
    };
    EXPECT_EQ(run(queryTimeComputoGiornalieroRecordOnce({.queryBuilder = nightSplit, .limit = 1}))
                  .value()
                  .size(),
              1);
    EXPECT_EQ(run(queryTimbratureRecordOnce([](db::Query q) {
                  return q.where("codiceDocTimbratura", db::Op::Equal, "7 - 02/03/2026")
                      .where("azienda", db::Op::Equal, "Alfa");
              }))
                  .value()
                  .size(),
              1);
    EXPECT_EQ(run(queryUsersRecordOnce({.queryBuilder =
                                            [](db::Query q) {
                                                return q.where(
                                                    "email", db::Op::In,
                                                    db::Value(db::Array{"a@x.it", "b@x.it"}));
                                            },
                                        .limit = 5}))
                  .value()
                  .size(),
              1);
    EXPECT_EQ(run(queryListeRecordOnce(
                      {.queryBuilder =
                           [](db::Query q) { return q.where("azienda", db::Op::Equal, "Alfa"); },
                       .singleRecord = true}))
                  .value()
                  .size(),
              1);
    // The trailing underscore is needed because register is a reserved word in C++. This is the
    // one query in the test that is followed live.
    LiveLists<AziendePubblicheRecord> register_(queryAziendePubblicheRecord(
        {.queryBuilder = [](db::Query q) { return q.orderBy("azienda"); }}));
    ASSERT_TRUE(register_.waitForLists(1));
    EXPECT_EQ(register_.lists.first().size(), 1);
}

TEST_F(QueryLayer, ChangeListsReadOnlyTheDocumentsThatChanged) {
    putMany("users", 40, fields({{"surname", db::Value(QStringLiteral("Rossi"))}}));
    // Counts calls to the record builder, which is how the test tells a record read again from one
    // kept from the previous answer.
    int letti = 0;
    const RecordBuilder<UsersRecord> contaLetture = [&letti](const db::DocumentSnapshot &doc) {
        ++letti;
        return UsersRecord::fromSnapshot(doc);
    };
    QList<RecordConModifiche<UsersRecord>> risposte;
    // Declared after the counter, the builder and the answers that its callbacks use, so it is
    // destroyed before them.
    const core::Subscription abbonamento =
        queryCollectionConModifiche<UsersRecord>(UsersRecord::collection(), contaLetture)
            .subscribe([&](const RecordConModifiche<UsersRecord> &r) { risposte.append(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return risposte.size() == 1; }, 3000));
    EXPECT_EQ(letti, 40);

    // One changed, one added, one removed: three answers, one record read each time
    // (none for the removal); every other record is the one of the answer before.
    put(QStringLiteral("users/d007"), fields({{"surname", db::Value(QStringLiteral("Bianchi"))}}));
    // Waiting for each answer before the next write keeps changes from arriving together, so every
    // step can be checked on its own: 40 reads become 41.
    ASSERT_TRUE(QTest::qWaitFor([&] { return risposte.size() == 2; }, 3000));
    EXPECT_EQ(letti, 41);
    // The seeded ids run from d000 to d039, so d100 is a new document and this counts as an
    // addition.
    put(QStringLiteral("users/d100"), fields({{"surname", db::Value(QStringLiteral("Verdi"))}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return risposte.size() == 3; }, 3000));
    EXPECT_EQ(letti, 42);
    const core::Status via =
        run(firestore().remove(db::DocumentReference(QStringLiteral("users/d003"))));
    ASSERT_TRUE(via.ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return risposte.size() == 4; }, 3000));
    EXPECT_EQ(letti, 42);

    const RecordConModifiche<UsersRecord> &ultima = risposte.last();
    // Forty seeded, one added and one removed leaves 40. The ids list runs parallel to records,
    // and the loop below checks this index by index.
    ASSERT_EQ(ultima.records.size(), 40);
    ASSERT_EQ(ultima.ids.size(), 40);
    QStringList cognomi;
    for (int i = 0; i < ultima.records.size(); ++i) {
        EXPECT_EQ(ultima.records[i].reference().id(), ultima.ids[i]);
        cognomi << ultima.ids[i] + QLatin1Char(':') + ultima.records[i].surname();
    }
    EXPECT_TRUE(cognomi.contains(QStringLiteral("d007:Bianchi")));
    EXPECT_TRUE(cognomi.contains(QStringLiteral("d100:Verdi")));
    EXPECT_TRUE(cognomi.contains(QStringLiteral("d008:Rossi")));
    EXPECT_FALSE(ultima.ids.contains(QStringLiteral("d003")));
    // The changes describe only the step from the previous answer. The earlier edit and addition
    // are not carried along, so just the removal is listed.
    ASSERT_EQ(ultima.modifiche.size(), 1);
    EXPECT_EQ(ultima.modifiche[0].tipo, ModificaRecord::Tipo::rimosso);
}

// The list that passes every error on keeps the records of the documents a
// change leaves alone: one read per changed or added document, the new values
// where they changed, in the query's order, the removed document gone.
TEST_F(QueryLayer, EveryErrorListReadsOnlyTheDocumentsThatChanged) {
    putMany("users", 40, fields({{"surname", db::Value(QStringLiteral("Rossi"))}}));
    int letti = 0;
    const RecordBuilder<UsersRecord> contaLetture = [&letti](const db::DocumentSnapshot &doc) {
        ++letti;
        return UsersRecord::fromSnapshot(doc);
    };
    // Sorting by surname makes position part of the test: Bianchi has to move to the front and
    // Verdi to land at the end, with all the Rossi between them.
    const QueryBuilder perCognome = [](db::Query q) {
        return q.orderBy(QStringLiteral("surname"));
    };
    LiveLists<UsersRecord> live(queryCollectionOgniErrore<UsersRecord>(UsersRecord::collection(),
                                                                       contaLetture, perCognome));
    ASSERT_TRUE(live.waitForLists(1));
    EXPECT_EQ(letti, 40);

    put(QStringLiteral("users/d007"), fields({{"surname", db::Value(QStringLiteral("Bianchi"))}}));
    ASSERT_TRUE(live.waitForLists(2));
    EXPECT_EQ(letti, 41);
    put(QStringLiteral("users/d100"), fields({{"surname", db::Value(QStringLiteral("Verdi"))}}));
    ASSERT_TRUE(live.waitForLists(3));
    EXPECT_EQ(letti, 42);
    ASSERT_TRUE(run(firestore().remove(db::DocumentReference(QStringLiteral("users/d003")))).ok());
    ASSERT_TRUE(live.waitForLists(4));
    EXPECT_EQ(letti, 42);

    const QList<UsersRecord> ultima = live.lists.last();
    ASSERT_EQ(ultima.size(), 40);
    EXPECT_EQ(ultima.first().reference().id(), QStringLiteral("d007"));
    EXPECT_EQ(ultima.first().surname(), QStringLiteral("Bianchi"));
    EXPECT_EQ(ultima.last().reference().id(), QStringLiteral("d100"));
    EXPECT_EQ(ultima.last().surname(), QStringLiteral("Verdi"));
    EXPECT_FALSE(ids(ultima).contains(QStringLiteral("d003")));
    // The 38 records between the two ends are the untouched ones: 40 seeded, less the changed d007
    // and the removed d003.
    for (int i = 1; i < ultima.size() - 1; ++i)
        EXPECT_EQ(ultima[i].surname(), QStringLiteral("Rossi")) << i;
}

// A long first answer is read off the UI thread; answers that come while it is
// read follow it in order, each reading only its changed documents.
TEST_F(QueryLayer, ALongFirstAnswerIsReadInTheBackgroundAndLaterOnesFollowInOrder) {
    putMany("users", 300, fields({{"surname", db::Value(QStringLiteral("Rossi"))}}));
    const Qt::HANDLE ui = QThread::currentThreadId();
    // The counters are atomic because the builder can run on the UI thread and on another one
    // within the same test.
    std::atomic<int> lettiQui = 0;
    std::atomic<int> lettiAltrove = 0;
    // The first read off the UI thread sleeps, which holds the first answer open long enough for
    // the writes below. The post-increment lets exactly one read see 0, so the delay happens once
    // and not 300 times.
    const RecordBuilder<UsersRecord> conta = [&](const db::DocumentSnapshot &doc) {
        if (QThread::currentThreadId() == ui)
            ++lettiQui;
        else if (lettiAltrove++ == 0)
            QThread::msleep(300); // the writes below come meanwhile
        return UsersRecord::fromSnapshot(doc);
    };
    QList<RecordConModifiche<UsersRecord>> risposte;
    const core::Subscription abbonamento =
        queryCollectionConModifiche<UsersRecord>(UsersRecord::collection(), conta, {}, -1,
                                                 PrimaLettura::inSottofondo)
            .subscribe([&](const RecordConModifiche<UsersRecord> &r) { risposte.append(r); });
    // Written while the first answer is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lettiAltrove > 0; }, 5000));
    put(QStringLiteral("users/d007"), fields({{"surname", db::Value(QStringLiteral("Bianchi"))}}));
    // Seeded ids end at d299, so this adds a document and the final list holds 301.
    put(QStringLiteral("users/d300"), fields({{"surname", db::Value(QStringLiteral("Verdi"))}}));
    // Waits for the content and not for a number of answers. The d300 write comes second, so a
    // list of 301 should also hold the change to d007.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !risposte.isEmpty() && risposte.last().records.size() == 301; }, 5000));

    // The 300 records of the first answer are made elsewhere. The UI thread makes just two, one
    // for the changed document and one for the added one.
    EXPECT_EQ(lettiAltrove, 300);
    EXPECT_EQ(lettiQui, 2);
    EXPECT_TRUE(risposte.first().prima);
    // Still 300 and not 301: what was written during the read must not leak into the first answer,
    // but has to follow in a later one.
    EXPECT_EQ(risposte.first().records.size(), 300);
    for (int i = 1; i < risposte.size(); ++i)
        EXPECT_FALSE(risposte[i].prima);
    QStringList cognomi;
    for (const UsersRecord &r : risposte.last().records)
        cognomi << r.reference().id() + QLatin1Char(':') + r.surname();
    EXPECT_TRUE(cognomi.contains(QStringLiteral("d007:Bianchi")));
    EXPECT_TRUE(cognomi.contains(QStringLiteral("d300:Verdi")));
    EXPECT_TRUE(cognomi.contains(QStringLiteral("d008:Rossi")));
}

// A long one-shot read makes its records off the UI thread, gives them in the
// query's order and still leaves out, with a console line, what it cannot read;
// a short one makes them at once.
TEST_F(QueryLayer, ALongOneShotReadIsReadInTheBackgroundInOrder) {
    putMany("users", 250, fields({{"surname", db::Value(QStringLiteral("Rossi"))}}));
    // Overwrites one of the 250 seeded documents with a number where text is expected, so the
    // total stays 250 but one can't be read.
    put(QStringLiteral("users/d100"), fields({{"surname", db::Value(qint64(7))}}));
    const Qt::HANDLE ui = QThread::currentThreadId();
    std::atomic<int> lettiQui = 0;
    std::atomic<int> lettiAltrove = 0;
    const RecordBuilder<UsersRecord> conta = [&](const db::DocumentSnapshot &doc) {
        // The conditional yields the counter itself, not a copy, so the increment reaches the one
        // that belongs to the running thread.
        ++(QThread::currentThreadId() == ui ? lettiQui : lettiAltrove);
        return UsersRecord::fromSnapshot(doc);
    };
    ConsoleCapture console;
    const auto lunga = run(queryCollectionOnce<UsersRecord>(UsersRecord::collection(), conta));
    ASSERT_TRUE(lunga.ok());
    // The builder is called for the unreadable document too, so there are 250 calls but only 249
    // records.
    EXPECT_EQ(lettiAltrove, 250);
    EXPECT_EQ(lettiQui, 0);
    ASSERT_EQ(lunga.value().size(), 249);
    EXPECT_EQ(lunga.value().first().reference().id(), QStringLiteral("d000"));
    // Leaving out d100 closes the gap: d000 to d099 fill indexes 0 to 99, so index 100 holds d101.
    EXPECT_EQ(lunga.value()[100].reference().id(), QStringLiteral("d101"));
    EXPECT_EQ(lunga.value().last().surname(), QStringLiteral("Rossi"));
    EXPECT_EQ(console.count(QStringLiteral("users/d100")), 1)
        << console.lines().join('\n').toStdString();

    // Ten documents count as a short read, so the records are made on the calling thread and its
    // counter goes from 0 to 10.
    const auto corta = run(queryCollectionOnce<UsersRecord>(
        UsersRecord::collection(), conta, [](db::Query q) { return q.limit(10); }));
    ASSERT_TRUE(corta.ok());
    EXPECT_EQ(corta.value().size(), 10);
    EXPECT_EQ(lettiQui, 10);
}
