// A live query as a page section follows it: refused before its first list, the
// section shows the read failure; failing after data, the last list stays.

#include "components/navigazione/stato_query.h"
#include "tests/app/navigation/nav_test_util.h"
#include "tests/app/support/pagina_test.h"
#include "tests/support/console_capture.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace orv::test {
namespace {

// The query's state as a section keeps it while subscribed.
struct SezioneUtenti {
    InstantaneaQuery<QList<UsersRecord>> q{StatoConnessione::inAttesa, std::nullopt};
    core::Subscription ascolto;

    explicit SezioneUtenti(const QueryBuilder &builder) {
        QueryOptions options;
        options.queryBuilder = builder;
        ascolto = queryUsersRecord(options).subscribe(
            [this](const QList<UsersRecord> &utenti) {
                q.stato = StatoConnessione::attiva;
                q.dati = utenti;
            },
            [this](const core::StreamError &) { q.stato = StatoConnessione::conclusa; });
    }
};

using QueryFallita = PaginaTest;

TEST_F(QueryFallita, RifiutataPrimaDeiDatiMostraLErroreDiLettura) {
    scrivi(QStringLiteral("users/a"), {{QStringLiteral("azienda"), QStringLiteral("Alfa")},
                                       {QStringLiteral("display_name"), QStringLiteral("Anna")}});
    ConsoleCapture console;
    // Equality plus ordering on another field: a composite index the index file
    // does not declare, so the strict database refuses it.
    SezioneUtenti sezione([](db::Query q) {
        return q.where("azienda", db::Op::Equal, db::Value("Alfa")).orderBy("display_name");
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sezione.q.stato == StatoConnessione::conclusa; }, 5000));
    EXPECT_TRUE(console.contains(QStringLiteral("Error querying CollectionReference(users)")));

    Finestra f({600, 240});
    auto *colonna = new QVBoxLayout(f.get());
    QWidget *vista = statoQuery(sezione.q, f.get());
    ASSERT_TRUE(vista);
    colonna->addWidget(vista);
    settle();
    const QLabel *testo = vista->findChild<QLabel *>(QStringLiteral("errore_lettura_testo"));
    ASSERT_TRUE(testo);
    EXPECT_TRUE(testo->isVisible());
    EXPECT_EQ(testo->text(), QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina."));
    salvaPng(f.get(), QStringLiteral("query_rifiutata"));
}

TEST_F(QueryFallita, FallitaDopoIDatiLasciaLUltimaLista) {
    scrivi(QStringLiteral("users/a"), {{QStringLiteral("azienda"), QStringLiteral("Alfa")}});
    SezioneUtenti sezione(
        [](db::Query q) { return q.where("azienda", db::Op::Equal, db::Value("Alfa")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sezione.q.dati.has_value(); }, 5000));
    ASSERT_EQ(sezione.q.dati->size(), 1);

    ConsoleCapture console;
    m_db->faults().listenerUpdateErrorCode = QStringLiteral("unavailable");
    scrivi(QStringLiteral("users/b"), {{QStringLiteral("azienda"), QStringLiteral("Alfa")}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return console.contains(QStringLiteral("Error querying CollectionReference(users)"));
        },
        5000));
    settle();
    EXPECT_EQ(sezione.q.stato, StatoConnessione::attiva);
    ASSERT_TRUE(sezione.q.dati.has_value());
    EXPECT_EQ(sezione.q.dati->size(), 1);
    EXPECT_EQ(statoQuery(sezione.q), nullptr); // the content stays shown
}

} // namespace
} // namespace orv::test
