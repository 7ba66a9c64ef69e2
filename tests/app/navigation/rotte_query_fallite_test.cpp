// Every routed page with its live queries failing: refused before their first
// answer, the page shows a read failure within 2 s, no spinner is left and
// nothing is written but what the page writes on opening; dropped after their
// first answer, each drop prints a console line and the page keeps what it
// showed, or waits for the query to deliver again where its design says so.

#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/stato_query.h"
#include "platform/db/query.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/routes/nav_routes.h"
#include "tessel_flow/router/serialization_util.h"
#include "tests/app/support/pagina_test.h"
#include "tests/support/console_capture.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <algorithm>

namespace orv::test {
namespace {

// What a page shows when its live queries drop after their first answer.
enum class DopoCaduta {
    // The last content stays, no spinner and no failure text.
    tiene,
    // The content gives way to the spinner until the query delivers again.
    attende,
};

struct CasoRotta {
    const char *rotta;
    // Query parameters (document ids, texts) the route is opened with.
    QMap<QString, QString> parametri;
    // The page follows a live query it cannot do without: its failure shows.
    bool mostraErrore = true;
    // Collections the page writes to on opening.
    QStringList scritture;
    // The failure text the page's design names in place of the standard one.
    QString testoErrore;
    DopoCaduta dopoCaduta = DopoCaduta::tiene;
};

void PrintTo(const CasoRotta &c, std::ostream *os) {
    *os << c.rotta;
}

QDateTime roma(int ora) {
    return QDateTime(QDate(2026, 1, 7), QTime(ora, 0), core::romeTimeZone());
}

// Every route of the table. An administrator of a company with a kitchen, who
// is also a safety officer and has consented to the assistant, may open each.
const CasoRotta kRotte[] = {
    {"_initialize"},
    {"utenteLogin", {}, false},
    // The form reads its dish through the route and follows no query.
    {"ChefCreaPiattoV2", {{"piattoDaDuplicare", "m1"}}, false},
    {"mensaOrdinaProdottoV2", {{"prodottoSelezionatoDaMenu", "m1"}}},
    {"mensaListaOrdiniV2"},
    {"ChefListaOrdiniV2"},
    {"ChefListaClientiV2"},
    {"ChefPopUp",
     {{"ordineClienteGiornataIdUser", "1"},
      {"ordineClienteGiornataDataMenu", QString()},
      {"nomeUtente", "Ada Admin"},
      {"carrelloCliente", "c1"}}},
    {"mensaAnnullaOrdineV2", {{"prodottoSelezionatoDaListaOrdini", "o1"}}},
    {"ChefModificaProdotto", {{"prodottoSelezionatoDaChef", "m1"}}},
    {"ChefMenuV2"},
    {"HRCredenzialiUtenteV2", {{"infoUtenteHRModCredenziali", "mario"}}},
    {"utenteResetPasswordV2", {}, false},
    {"utenteCambioEmailV2", {}, false},
    {"timeQuadriPermessiV2"},
    {"timeQuadriTimbratureV2"},
    {"utentePrivacyV2", {}, false},
    {"timeQuadriFerieV2"},
    {"sendGridEmail", {}, false},
    {"listaPastiV2"},
    {"HRGestioneUtenteV2", {{"infoUtentiHRGestDipendente", "mario"}}},
    // The route's record, accepted for an administrator without the perimeter.
    {"HRabitudiniAlimentariV2", {{"utenteInfoHRDieta", "mario"}}, false},
    // The staff list drops its people on a later error and waits again.
    {"hRDipendentiSearchV2", {}, true, {}, {}, DopoCaduta::attende},
    {"HRConfermaQuadroV2", {{"ricevoUtente", "mario"}, {"ricevoQuadro", "capo"}}},
    {"HRConfermaResponsabileV2", {{"ricevoUtente", "mario"}, {"ricevoResponsabile", "capo"}}},
    {"timeHRsettingV2"},
    {"timeHRTimbratureV2"},
    {"hRStaffTreeV2"},
    {"utenteHomeV2", {}, false},
    {"timeHomeV2"},
    {"timeCalendarioV2", {}, true, {}, QStringLiteral("Non riesco a leggere le tue richieste")},
    {"timeStoricoTimbratureV2"},
    {"mensaHomeV2", {}, true, {"users"}},
    // The signed-in user's record, already delivered before the fault.
    {"utenteAbitudiniAlimentariV2", {}, false},
    {"timeQuadriTrasferteV2"},
    {"SibeChat", {}, true, {}, QStringLiteral("Cronologia non disponibile.")},
    {"privacySibe", {}, false},
    {"HRorariUtenteV2", {{"infoUtenteHRModCredenziali", "mario"}}},
    {"RsppHome2"},
    // Server calls and one-shot reads only.
    {"GestioneIncarichi", {}, false},
    {"RevisioneArchivista"},
    {"GestioneCucine"},
    // One-shot reads only.
    {"TimeQuadriAssenzeV2", {{"azienda", "Acme"}}, false},
    {"MieiDocumenti", {}, true, {}, QStringLiteral("Non è stato possibile caricare i documenti.")},
    {"GestioneListe", {{"azienda", "Acme"}}},
    // One-shot reads and server calls only.
    {"GestioneAbbonamenti", {}, false},
    {"AggiornamentiNormativi"},
    {"ProfiloAzienda"},
    {"CreaAzienda", {}, false},
};

class RotteConQueryFallite : public PaginaTest, public ::testing::WithParamInterface<CasoRotta> {
protected:
    void SetUp() override {
        PaginaTest::SetUp();
        m_clock.setNow(roma(10));
        scrivi(QStringLiteral("cucineAziende/Acme"), {{"cucina", "K1"}});
        scrivi(QStringLiteral("aziendePubbliche/acme"), {{"azienda", "Acme"}});
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", "Acme"},
                {"aziendeGrup", QStringList{QStringLiteral("Acme")}},
                {"tipologiaAssenze", QStringList{QStringLiteral("Lutto")}}});
        scrivi(QStringLiteral("liste/tutte"),
               {{"azienda", "TUTTE"}, {"tipologiaAssenze", QStringList{QStringLiteral("Lutto")}}});
        scrivi(QStringLiteral("infoUtenti/mario"), {{"idUtente", 2},
                                                    {"azienda", "Acme"},
                                                    {"name", "Mario"},
                                                    {"surname", "Rossi"},
                                                    {"email", "mario@acme.it"}});
        scrivi(QStringLiteral("infoUtenti/ada"), {{"idUtente", 1},
                                                  {"azienda", "Acme"},
                                                  {"name", "Ada"},
                                                  {"surname", "Admin"},
                                                  {"email", "ada@acme.it"}});
        scrivi(QStringLiteral("users/capo"), {{"azienda", "Acme"},
                                              {"email", "capo@acme.it"},
                                              {"name", "Carla"},
                                              {"surname", "Capo"},
                                              {"grado", 3},
                                              {"onOff", true}});
        m_uid = account(QStringLiteral("ada@acme.it"), {{"azienda", "Acme"},
                                                        {"livelloGestione", "Amministratore"},
                                                        {"name", "Ada"},
                                                        {"surname", "Admin"},
                                                        {"numeroID", 1},
                                                        {"isRspp", true},
                                                        {"puoUsareSibe", true},
                                                        {"consensoSibe", true},
                                                        {"onOff", true},
                                                        {"privacy", true}});
        const auto mia =
            QVariant::fromValue(db::DocumentReference(QStringLiteral("users/") + m_uid));
        scrivi(QStringLiteral("app2Menu/m1"), {{"name", "Lasagne"},
                                               {"dataMenu", roma(13)},
                                               {"cucina", "K1"},
                                               {"price", 5.5},
                                               {"categoria", "Primi"}});
        scrivi(QStringLiteral("app2Ordini/o1"), {{"nome", "Lasagne"},
                                                 {"prezzo", 5.5},
                                                 {"numeroUnita", 1},
                                                 {"quantita", 1},
                                                 {"numIdUser", 1},
                                                 {"dataMenu", roma(13)},
                                                 {"userRifRef", mia},
                                                 {"cucina", "K1"}});
        scrivi(QStringLiteral("app2Carrello/c1"), {{"numIdUser", 1},
                                                   {"dataMenu", roma(13)},
                                                   {"cucina", "K1"},
                                                   {"userRifRef", mia},
                                                   {"statoCarrello", 1},
                                                   {"conteggioProdotti", 1}});
        // Every later read goes through the database that fails on request.
        commitFatti();
        avvia(1280);
        accedi(QStringLiteral("ada@acme.it"));
        ASSERT_TRUE(
            QTest::qWaitFor([] { return CucineAziende::instance().mappaCaricata(); }, 5000));
    }

    // Opens the case's route and waits until its page stands on top.
    void apri() {
        const CasoRotta &c = GetParam();
        QMap<QString, QString> parametri = c.parametri;
        if (parametri.contains(QStringLiteral("ordineClienteGiornataDataMenu")))
            parametri[QStringLiteral("ordineClienteGiornataDataMenu")] =
                serializeParam(roma(13), orv::ParamType::DateTime).value_or(QString());
        const QString rotta = QString::fromLatin1(c.rotta);
        m_app->router()->pushNamed(rotta, parametri);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                RoutePage *p = m_app->router()->currentPage();
                return p && p->route().name == rotta && p->page() && !p->showingSplash() &&
                       !p->loadingDocuments() && !p->awaitingAccess();
            },
            5000))
            << "mostrata: " << paginaMostrata().toStdString();
    }

    QWidget *pagina() const { return m_app->router()->currentPage(); }

    // The visible spinners of the page.
    QStringList spinner() const {
        QStringList out;
        for (QWidget *w : pagina()->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (qobject_cast<AttesaStandard *>(w) || qobject_cast<QProgressBar *>(w) ||
                w->objectName() == QStringLiteral("spinner"))
                out << QString::fromLatin1(w->parentWidget()->metaObject()->className());
        }
        return out;
    }
    bool erroreMostrato() const {
        const QString atteso = GetParam().testoErrore.isEmpty() ? ErroreLettura::testoStandard()
                                                                : GetParam().testoErrore;
        const QList<QLabel *> etichette = pagina()->findChildren<QLabel *>();
        return std::any_of(etichette.begin(), etichette.end(),
                           [&](const QLabel *l) { return l->isVisible() && l->text() == atteso; });
    }
    // What the page shows: its visible texts, in order.
    QStringList testi() const {
        QStringList out;
        for (const QLabel *l : pagina()->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                out << l->text();
        return out;
    }

    QString m_uid;
};

TEST_P(RotteConQueryFallite, RifiutateAllaPrimaRispostaMostranoLErrore) {
    const CasoRotta &c = GetParam();
    const qsizetype commitPrima = commitFatti().size();
    falliscanoAscolti(QStringLiteral("failed-precondition"));
    apri();
    if (HasFatalFailure())
        return;
    if (c.mostraErrore) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return erroreMostrato() && spinner().isEmpty(); }, 2000))
            << "spinner: " << spinner().join(", ").toStdString()
            << " testi: " << testi().join(" | ").toStdString();
    } else {
        QTest::qWait(300);
        settle();
        EXPECT_TRUE(spinner().isEmpty()) << spinner().join(", ").toStdString();
    }
    salvaPng(QStringLiteral("rotta_rifiutata_") + QString::fromLatin1(c.rotta));
    const QList<QStringList> fatti = commitFatti().mid(commitPrima);
    for (const QStringList &commit : fatti)
        for (const QString &raccolta : commit)
            EXPECT_TRUE(c.scritture.contains(raccolta)) << "scrive in " << raccolta.toStdString();
}

TEST_P(RotteConQueryFallite, CaduteDopoLaRispostaLascianoLaPagina) {
    const CasoRotta &c = GetParam();
    apri();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return spinner().isEmpty(); }, 5000))
        << spinner().join(", ").toStdString();
    QTest::qWait(200);
    settle();
    const QStringList prima = testi();
    ConsoleCapture console;
    const int cadute = guastaAscoltiAperti(QStringLiteral("unavailable"));
    QTest::qWait(200);
    settle();
    // No drop goes unnoticed: each one prints its error.
    EXPECT_GE(console.count(QStringLiteral("ascolto caduto")), cadute)
        << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(erroreMostrato());
    switch (c.dopoCaduta) {
    case DopoCaduta::tiene:
        EXPECT_EQ(testi(), prima);
        EXPECT_TRUE(spinner().isEmpty()) << spinner().join(", ").toStdString();
        break;
    case DopoCaduta::attende:
        EXPECT_FALSE(spinner().isEmpty());
        EXPECT_NE(testi(), prima);
        break;
    }
    salvaPng(QStringLiteral("rotta_caduta_") + QString::fromLatin1(c.rotta));
}

INSTANTIATE_TEST_SUITE_P(Tutte, RotteConQueryFallite, ::testing::ValuesIn(kRotte),
                         [](const ::testing::TestParamInfo<CasoRotta> &info) {
                             std::string nome = info.param.rotta;
                             std::replace(nome.begin(), nome.end(), '_', 'x');
                             return nome;
                         });

TEST(RotteConQueryFalliteTabella, CopreOgniRotta) {
    const QList<FFRoute> rotte = routeTable(nullptr);
    ASSERT_EQ(rotte.size(), std::size(kRotte));
    for (const FFRoute &r : rotte) {
        const bool presente = std::any_of(std::begin(kRotte), std::end(kRotte), [&](const auto &c) {
            return r.name == QString::fromLatin1(c.rotta);
        });
        EXPECT_TRUE(presente) << r.name.toStdString();
    }
}

} // namespace
} // namespace orv::test
