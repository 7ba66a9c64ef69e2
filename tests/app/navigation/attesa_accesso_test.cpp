// A page whose access rule waits for data: while the data is slow it shows the
// splash; once a read of it has failed, the standard read failure, while the
// read is tried again; the page itself once the data arrives.

#include "auth/firebase_auth_manager.h"
#include "backend/backend.h"
#include "components/navigazione/stato_query.h"
#include "platform/db/query.h"
#include "tessel_flow/router/nav.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class AttesaAccessoTest : public PaginaTest {
public:
    // For the cases' faults.
    using PaginaTest::rifiutaDocumenti;
    using PaginaTest::rifiutaQuery;
    using PaginaTest::unisci;

    RoutePage *rotta() const { return m_app->router()->currentPage(); }
    QString testoFallito() const {
        auto *testo = trova<QLabel>(QStringLiteral("errore_lettura_testo"));
        return testo ? testo->text() : QString();
    }
};

struct CasoAttesa {
    const char *nome;
    const char *rotta;
    const char *classe;
    // Makes the read fail (once the account exists), and mends it.
    std::function<void(AttesaAccessoTest &, const QString &uid)> guasta;
    std::function<void(AttesaAccessoTest &, const QString &uid)> ripara;
};

void PrintTo(const CasoAttesa &c, std::ostream *os) {
    *os << c.nome;
}

QString soloUtente(const QString &uid, const QString &percorso) {
    return percorso == QStringLiteral("users/") + uid ? QStringLiteral("permission-denied")
                                                      : QString();
}

const CasoAttesa kCasi[] = {
    {"recordRifiutato", "hRDipendentiSearchV2", "orv::HRDipendentiSearchV2Widget",
     [](AttesaAccessoTest &t, const QString &uid) {
         t.rifiutaDocumenti([uid](const QString &p) { return soloUtente(uid, p); });
     },
     [](AttesaAccessoTest &t, const QString &) { t.rifiutaDocumenti({}); }},
    {"recordIlleggibile", "hRDipendentiSearchV2", "orv::HRDipendentiSearchV2Widget",
     [](AttesaAccessoTest &t, const QString &uid) {
         t.unisci(QStringLiteral("users/") + uid, {{"numeroID", "novecento"}});
     },
     [](AttesaAccessoTest &t, const QString &uid) {
         t.unisci(QStringLiteral("users/") + uid, {{"numeroID", 900}});
     }},
    {"cucineRifiutate", "mensaListaOrdiniV2", "orv::MensaListaOrdiniV2Widget",
     [](AttesaAccessoTest &t, const QString &) {
         t.rifiutaQuery([](const db::Query &q) {
             return q.collection().id() == QLatin1String("cucineAziende")
                        ? QStringLiteral("permission-denied")
                        : QString();
         });
     },
     [](AttesaAccessoTest &t, const QString &) { t.rifiutaQuery({}); }},
};

class AttesaFallita : public AttesaAccessoTest, public ::testing::WithParamInterface<CasoAttesa> {};

TEST_P(AttesaFallita, IsShownRetriedAndThePageOpensWhenTheDataArrives) {
    const CasoAttesa &caso = GetParam();
    scrivi(QStringLiteral("cucineAziende/Acme"), {{"cucina", "cucina1"}});
    const QString email = QStringLiteral("hr@acme.it");
    const QString uid = account(email, {{"azienda", "Acme"},
                                        {"livelloGestione", "QuadroHR"},
                                        {"numeroID", 900},
                                        {"privacy", true}});
    caso.guasta(*this, uid);
    avviaProgramma();
    // Signed in without waiting for the record, which may not come.
    ASSERT_TRUE(
        esegui(authManager().signInWithEmail(rotta(), email, QString::fromLatin1(kPassword))));
    settle();
    m_app->router()->pushNamed(QString::fromLatin1(caso.rotta));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return testoFallito() == ErroreLettura::testoStandard(); }, 5000))
        << paginaMostrata().toStdString();
    EXPECT_TRUE(rotta()->awaitingAccess());
    EXPECT_FALSE(rotta()->showingSplash());
    settle();
    salvaPng(QStringLiteral("attesa_accesso_") + QString::fromLatin1(caso.nome));

    // Tried again, still failing: the text stays.
    m_clock.advance(1s);
    settle();
    EXPECT_EQ(testoFallito(), ErroreLettura::testoStandard());
    EXPECT_TRUE(rotta()->awaitingAccess());

    // Mended: the next try (at most 30 s on) reads it.
    caso.ripara(*this, uid);
    m_clock.advance(30s);
    ASSERT_TRUE(attendiPagina(QString::fromLatin1(caso.classe)));
    EXPECT_FALSE(rotta()->awaitingAccess());
    EXPECT_TRUE(testoFallito().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Letture, AttesaFallita, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<CasoAttesa> &info) {
                             return std::string(info.param.nome);
                         });

// The record's creation refused at sign-in: the sign-in goes on without it,
// and a page waiting for it shows the read failure instead of the splash,
// keeps following the record, and opens when it is written later.
TEST_F(AttesaAccessoTest, ARefusedCreationShowsTheFailureUntilTheRecordIsWritten) {
    const QString email = QStringLiteral("hr@acme.it");
    const QString uid = accountEsterno(email, QString::fromLatin1(kPassword));
    ASSERT_FALSE(uid.isEmpty());
    avviaProgramma();
    falliscanoScritture(QStringLiteral("permission-denied"));
    ASSERT_TRUE(
        esegui(authManager().signInWithEmail(rotta(), email, QString::fromLatin1(kPassword))));
    falliscanoScritture(QString());
    settle();
    EXPECT_FALSE(currentUserRecord().has_value());
    m_app->router()->pushNamed(QStringLiteral("hRDipendentiSearchV2"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return testoFallito() == ErroreLettura::testoStandard(); }, 5000))
        << paginaMostrata().toStdString();
    EXPECT_TRUE(rotta()->awaitingAccess());
    EXPECT_FALSE(rotta()->showingSplash());
    salvaPng(QStringLiteral("attesa_accesso_creazione_rifiutata"));

    scrivi(QStringLiteral("users/") + uid, {{"email", email},
                                            {"uid", uid},
                                            {"azienda", "Acme"},
                                            {"livelloGestione", "QuadroHR"},
                                            {"numeroID", 900},
                                            {"privacy", true}});
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRDipendentiSearchV2Widget")))
        << paginaMostrata().toStdString();
    EXPECT_FALSE(rotta()->awaitingAccess());
    EXPECT_TRUE(testoFallito().isEmpty());
}

// Slow data is no failure: the splash stays until it arrives.
TEST_F(AttesaAccessoTest, SlowDataKeepsTheSplash) {
    scrivi(QStringLiteral("cucineAziende/Acme"), {{"cucina", "cucina1"}});
    trattieniAscolti(
        [](const db::Query &q) { return q.collection().id() == QLatin1String("cucineAziende"); });
    account(QStringLiteral("hr@acme.it"),
            {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"privacy", true}});
    avviaProgramma();
    accedi(QStringLiteral("hr@acme.it"));
    m_app->router()->pushNamed(QStringLiteral("mensaListaOrdiniV2"));
    settle();
    m_clock.advance(10s);
    settle();
    EXPECT_TRUE(rotta()->awaitingAccess());
    EXPECT_TRUE(rotta()->showingSplash());
    EXPECT_TRUE(testoFallito().isEmpty());
}

} // namespace
} // namespace orv::test
