#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"
#include "platform/ui/overlay.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_permessi_v2_widget.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class PermessiPagina : public QuadriFerieTest {
protected:
    // A permit of employee 7 on 5 March 2026, 9:05 to 11:00 plus `giorni`,
    // addressed to the head.
    QVariantMap campiPermesso(const QVariantMap &campi, int giorni = 0) const {
        const QTimeZone roma("Europe/Rome");
        QVariantMap f = {
            {"nomeUtente", "Mario Rossi"},
            {"idUtente", 7},
            {"Inizio", QDateTime(QDate(2026, 3, 5).addDays(giorni), QTime(9, 5), roma)},
            {"fine", QDateTime(QDate(2026, 3, 5).addDays(giorni), QTime(11, 0), roma)},
            {"durataPermesso", "1 ore e 55 minuti"},
            {"statoRichiesta", "zero"},
            {"referenteEmail", kCapo},
            {"azienda", "Acme"}};
        return conCampi(f, campi);
    }
    void permesso(const QString &id, const QVariantMap &campi = {}, int giorni = 0) {
        scrivi("Richieste/" + id, campiPermesso(campi, giorni));
    }
    TimeQuadriPermessiV2Widget *apri(const QString &email) {
        return qobject_cast<TimeQuadriPermessiV2Widget *>(
            apriRotta(email, "timeQuadriPermessiV2", "orv::TimeQuadriPermessiV2Widget"));
    }
    void successoDopo(std::chrono::milliseconds attesa) {
        approvazioneRiuscita("processaApprovazionePermesso", attesa);
    }
};

TEST_F(PermessiPagina, ApproverSeesOwnRequestsOfAnyCompanyAndApprovesUnderTheSheet) {
    permesso("p1");
    permesso("p2", {{"azienda", "Beta"}}, 1); // later end: listed first
    permesso("p3", {{"referenteEmail", "altro@acme.it"}});
    permesso("p4", {{"referenteEmail", "CAPO@acme.it"}}); // not exactly the user's
    permesso("p5", {{"statoRichiesta", "positivo"}});
    successoDopo(200ms);
    m_pending["totale"] = 4;
    auto *pagina = apri(kCapo);
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_p1"));
    EXPECT_EQ(ordine("approvatoreNuovi_"), (QStringList{"p2", "p1"}));
    salvaPng("permessi_approvatore_nuovi");

    m_pending["totale"] = 1;
    clicca("approva_p1");
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    const QStringList testi = testiCaricamento(pagina);
    EXPECT_TRUE(testi.contains("Approvazione in Corso")) << testi.join('|').toStdString();
    EXPECT_TRUE(testi.contains("Attendere... ")) << testi.join('|').toStdString();
    m_clock.advance(200ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(pagina).isEmpty());
    const auto fatte = chiamate("processaApprovazionePermesso");
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args.value("richiestaDocumentId"), "p1");
    EXPECT_EQ(fatte[0].args.value("azione"), "approva");
    EXPECT_EQ(fatte[0].args.value("approvatoreEmail"), kCapo);
    EXPECT_TRUE(presto([&] { return pagina->modello()->pendingTotale == 1; }));
    ASSERT_TRUE(pagina->modello()->esitoApprova);

    // A decided request without a re-evaluation request stays locked.
    sceglieScheda(1);
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_p5"));
    EXPECT_TRUE(qobject_cast<QCheckBox *>(trova("approva_p5"))->isChecked());
    EXPECT_FALSE(trova("approva_p5")->isEnabled());
    EXPECT_FALSE(trova("rifiuta_p5")->isEnabled());
}

TEST_F(PermessiPagina, RejectionFailureAndReEvaluatedRequestGoBackToTheServer) {
    permesso("p1");
    permesso("p2", {{"statoRichiesta", "negativo"},
                    {"rivalutazioneRichiesta", true},
                    {"rivalutazioneMotivo", "Orario sbagliato"}});
    rispondi("processaApprovazionePermesso",
             [](const QJsonObject &) { return fallimento("internal", "quota esaurita", 100ms); });
    auto *pagina = apri(kCapo);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_p1"));
    clicca("rifiuta_p1");
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    EXPECT_TRUE(testiCaricamento(pagina).contains("Negazione in Corso"));
    EXPECT_TRUE(testiCaricamento(pagina).contains("Attendere... "));
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Fallita: quota esaurita"; }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(pagina).isEmpty());

    successoDopo(0ms);
    sceglieScheda(2);
    ASSERT_TRUE(attendiScheda("approvatoreNegati_p2"));
    ASSERT_TRUE(trova("approva_p2")->isEnabled());
    salvaPng("permessi_approvatore_negati");
    clicca("approva_p2");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazionePermesso").size() == 2; }));
    EXPECT_EQ(chiamate("processaApprovazionePermesso")[1].args.value("richiestaDocumentId"), "p2");
    EXPECT_EQ(chiamate("processaApprovazionePermesso")[1].args.value("azione"), "approva");
    EXPECT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
}

TEST_F(PermessiPagina, HrListsTheCompanyDimsOthersRowsAndNarrowsToThePickedEmployee) {
    permesso("p1");
    permesso("p2", {{"referenteEmail", kHR}, {"idUtente", 9}, {"nomeUtente", "Ugo Bianchi"}}, 1);
    permesso("p3", {{"azienda", "Beta"}, {"referenteEmail", kHR}});
    account("mario@acme.it", {{"azienda", "Acme"},
                              {"numeroID", 7},
                              {"name", "Mario"},
                              {"surname", "Rossi"},
                              {"onOff", true},
                              {"noTimb", false}});
    successoDopo(0ms);
    auto *pagina = apri(kHR);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_p1"));
    EXPECT_EQ(ordine("hrNuovi_"), (QStringList{"p2", "p1"}));
    auto *effetto = qobject_cast<QGraphicsOpacityEffect *>(trova("hrNuovi_p1")->graphicsEffect());
    ASSERT_TRUE(effetto);
    EXPECT_DOUBLE_EQ(effetto->opacity(), 0.5);
    EXPECT_FALSE(trova("approva_p1")->isEnabled());
    EXPECT_FALSE(trova("hrNuovi_p2")->graphicsEffect());
    salvaPng("permessi_hr_nuovi");

    clicca("rifiuta_p2");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazionePermesso").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazionePermesso")[0].args.value("azione"), "rifiuta");
    EXPECT_EQ(chiamate("processaApprovazionePermesso")[0].args.value("approvatoreEmail"), kHR);
    ASSERT_TRUE(presto([&] { return pagina->modello()->esitoRifiutaHR.has_value(); }));

    clicca("scegli_dipendente");
    ASSERT_TRUE(presto([&] { return trova("scelta_persona_7") != nullptr; }));
    clicca("scelta_persona_7");
    ASSERT_TRUE(presto([&] { return pagina->modello()->idUtenteScelto == 7; }));
    ASSERT_TRUE(presto([&] { return trova("hrNuovi_p1") && !trova("hrNuovi_p2"); }));
}

TEST_F(PermessiPagina, AdministratorDecidesRowsAddressedToOthers) {
    permesso("p1");
    account("admin@acme.it", {{"azienda", "Acme"},
                              {"grado", 3},
                              {"livelloGestione", "Amministratore"},
                              {"privacy", true}});
    successoDopo(0ms);
    apri("admin@acme.it");
    ASSERT_TRUE(attendiScheda("hrNuovi_p1"));
    EXPECT_TRUE(trova("hrNuovi_p1")->graphicsEffect()); // dimmed, yet decidable
    ASSERT_TRUE(trova("approva_p1")->isEnabled());
    clicca("approva_p1");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazionePermesso").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazionePermesso")[0].args.value("approvatoreEmail"),
              "admin@acme.it");
}

TEST_F(PermessiPagina, LinkedAccountRequestAsksFirst) {
    account("io@beta.it",
            {{"azienda", "Beta"}, {"accountCollegati", QStringList{kHR}}, {"onOff", true}});
    QVariantMap hr = leggi("users/" + m_uid.value(kHR));
    hr.insert("accountCollegati", QStringList{"io@beta.it"});
    scrivi("users/" + m_uid.value(kHR), hr);
    permesso("p1", {{"referenteEmail", "io@beta.it"}});
    successoDopo(0ms);
    apri(kHR);
    ASSERT_TRUE(attendiScheda("hrNuovi_p1"));
    EXPECT_FALSE(trova("hrNuovi_p1")->graphicsEffect());
    clicca("approva_p1");
    ASSERT_TRUE(presto([&] { return trova("dialog_confirm") != nullptr; }));
    clicca("dialog_confirm");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazionePermesso").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazionePermesso")[0].args.value("approvatoreEmail"), kHR);
}

TEST_F(PermessiPagina, CardRowsAndFallbacks) {
    avvia();
    accedi(kCapo);
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QStringList righe;
    };
    const QList<Caso> casi = {
        {"addressed to me",
         {},
         {"UTENTE: Mario Rossi", "INIZIO: 5/3 9:05", "FINE: 5/3 11:00",
          "DURATA: 1 ore e 55 minuti"}},
        {"empty texts",
         {{"nomeUtente", QVariant()}, {"durataPermesso", QVariant()}, {"referenteEmail", ""}},
         {"UTENTE: nome utente", "INIZIO: 5/3 9:05", "FINE: 5/3 11:00", "DURATA: 2 ore e 0 minuti",
          "RESP.: txt"}},
        {"someone else's, re-evaluated without a reason",
         {{"referenteEmail", "altro@acme.it"}, {"rivalutazioneRichiesta", true}},
         {"UTENTE: Mario Rossi", "INIZIO: 5/3 9:05", "FINE: 5/3 11:00", "DURATA: 1 ore e 55 minuti",
          "RESP.: altro@acme.it", "RIVALUTAZIONE: -"}},
        {"missing dates",
         {{"Inizio", QVariant()}, {"fine", QVariant()}},
         {"UTENTE: Mario Rossi", "INIZIO: -", "FINE: -", "DURATA: 1 ore e 55 minuti"}},
    };
    auto *contenitore = new QWidget(m_app->window());
    contenitore->setGeometry(300, 100, 600, 200);
    auto *l = new QVBoxLayout(contenitore);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const RichiesteRecord r(db::DocumentReference("Richieste/x"), campiPermesso(c.campi));
        auto *s = new TimeQuadroPermessiWidget(
            r, [] { return []() -> QCoro::Task<void> { co_return; }(); },
            [] { return []() -> QCoro::Task<void> { co_return; }(); }, true, contenitore);
        l->addWidget(s);
        EXPECT_EQ(s->righe(), c.righe);
        if (QString(c.nome).startsWith("someone")) {
            contenitore->show();
            settle();
            salvaPng(contenitore, "permessi_scheda_rivalutazione");
        }
        delete s;
    }
}

} // namespace
} // namespace orv::test
