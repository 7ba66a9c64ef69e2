#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_timbratura_widget.h"
#include "platform/ui/overlay.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_timbrature_v2_widget.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class TimbraturePagina : public QuadriFerieTest {
protected:
    // A clock-in of employee 7 at 8:30 on 5 March 2026 plus `minuti`, addressed to the head.
    QVariantMap campiTimbratura(const QVariantMap &campi, int minuti = 0) const {
        const QDateTime ora(QDate(2026, 3, 5), QTime(8, 30), QTimeZone("Europe/Rome"));
        QVariantMap f = {{"nomeUtente", "Mario Rossi"},
                         {"idUtente", 7},
                         {"orarioTimbratura", ora.addSecs(60 * minuti)},
                         {"statoRichiesta", "zero"},
                         {"referenteEmail", kCapo},
                         {"azienda", "Acme"}};
        return conCampi(f, campi);
    }
    void timbratura(const QString &id, const QVariantMap &campi = {}, int minuti = 0) {
        scrivi("richiesteTimbrature/" + id, campiTimbratura(campi, minuti));
    }
    TimeQuadriTimbratureV2Widget *apri(const QString &email) {
        return qobject_cast<TimeQuadriTimbratureV2Widget *>(
            apriRotta(email, "timeQuadriTimbratureV2", "orv::TimeQuadriTimbratureV2Widget"));
    }
    void rispondiDopo(std::chrono::milliseconds attesa) {
        approvazioneRiuscita("processaApprovazioneTimbratura", attesa);
    }
    // Clicks a box and returns the loading sheet's texts before the answer.
    QStringList decidi(QWidget *pagina, const QString &box) {
        clicca(box);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }, 5000));
        const QStringList testi = testiCaricamento(pagina);
        m_clock.advance(100ms);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ui::ModalOverlay::openOverlays(pagina).isEmpty(); }, 5000));
        return testi;
    }
};

TEST_F(TimbraturePagina, ApproverDecidesWithEachVerbsOwnLoadingText) {
    timbratura("t1");
    timbratura("t2", {{"azienda", "Beta"}}, 30);
    timbratura("t3", {{"referenteEmail", "altro@acme.it"}});
    timbratura("t4", {{"statoRichiesta", "positivo"},
                      {"rivalutazioneRichiesta", true},
                      {"rivalutazioneMotivo", "Ero in sede"}});
    rispondiDopo(100ms);
    auto *pagina = apri(kCapo);
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t1"));
    EXPECT_EQ(ordine("approvatoreNuovi_"), (QStringList{"t2", "t1"}));
    salvaPng("timbrature_approvatore_nuovi");

    const QStringList approva = decidi(pagina, "approva_t1");
    EXPECT_TRUE(approva.contains("Approvazione in Corso")) << approva.join('|').toStdString();
    EXPECT_TRUE(approva.contains("Attendi..."));
    const QStringList rifiuta = decidi(pagina, "rifiuta_t2");
    EXPECT_TRUE(rifiuta.contains("Negazione in Corso"));
    EXPECT_TRUE(rifiuta.contains("Attendere..."));
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));

    sceglieScheda(1);
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_t4"));
    EXPECT_TRUE(qobject_cast<QCheckBox *>(trova("approva_t4"))->isChecked());
    const QStringList rivaluta = decidi(pagina, "approva_t4");
    EXPECT_TRUE(rivaluta.contains("Approvazione in Corso"));
    EXPECT_TRUE(rivaluta.contains("Attendere..."));

    const auto fatte = chiamate("processaApprovazioneTimbratura");
    ASSERT_EQ(fatte.size(), 3);
    const QStringList attese = {"t1 approva", "t2 rifiuta", "t4 approva"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fatte[i].args.value("richiestaDocumentId").toString() + " " +
                      fatte[i].args.value("azione").toString(),
                  attese[i]);
        EXPECT_EQ(fatte[i].args.value("approvatoreEmail"), kCapo);
    }
}

TEST_F(TimbraturePagina, HrListsTheLatestHundredAndNarrowsToThePickedEmployee) {
    for (int i = 0; i < 101; ++i)
        timbratura(QString("t%1").arg(i, 3, 10, QChar('0')), {{"referenteEmail", kHR}}, i);
    timbratura("altro", {{"idUtente", 9}, {"referenteEmail", kHR}}, -10);
    timbratura("u9", {{"idUtente", 9}}, -20);
    account("ugo@acme.it", {{"azienda", "Acme"},
                            {"numeroID", 9},
                            {"name", "Ugo"},
                            {"surname", "Bianchi"},
                            {"onOff", true},
                            {"noTimb", false}});
    account("mario@acme.it", {{"azienda", "Acme"},
                              {"numeroID", 7},
                              {"name", "Mario"},
                              {"surname", "Rossi"},
                              {"onOff", true},
                              {"noTimb", false}});
    rispondiDopo(0ms);
    auto *pagina = apri(kHR);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_t100"));
    // Built as the list scrolls: a screenful first, the end reachable, cards
    // far out of view dropped.
    EXPECT_LT(ordine("hrNuovi_").size(), 40);
    EXPECT_FALSE(trova("hrNuovi_t001"));
    ListaSchedeQuadri *lista = nullptr;
    for (QWidget *w = trova("hrNuovi_t100"); w && !lista; w = w->parentWidget())
        lista = qobject_cast<ListaSchedeQuadri *>(w);
    ASSERT_TRUE(lista && lista->vista());
    EXPECT_EQ(lista->vista()->model()->rowCount(), 100);
    QScrollBar *barra = lista->vista()->verticalScrollBar();
    // Scrolled to the end until the last card is built (a loaded machine needs more rounds).
    presto([&] {
        barra->setValue(barra->maximum());
        return trova("hrNuovi_t001") != nullptr;
    });
    settle();
    const QStringList mostrate = ordine("hrNuovi_");
    EXPECT_LT(mostrate.size(), 40);
    ASSERT_FALSE(mostrate.isEmpty());
    EXPECT_EQ(mostrate.last(), "t001");
    EXPECT_FALSE(trova("hrNuovi_t100"));
    barra->setValue(0);
    settle();
    EXPECT_FALSE(trova("hrNuovi_altro")); // older than the hundredth
    EXPECT_FALSE(trova("hrNuovi_t001"));
    EXPECT_FALSE(trova("hrNuovi_t000"));
    ASSERT_TRUE(trova("hrNuovi_t100"));
    EXPECT_FALSE(trova("hrNuovi_t100")->graphicsEffect());
    salvaPng("timbrature_hr_nuovi");

    // The first card, built again, has its model: ticking it writes there.
    EXPECT_TRUE(pagina->modello()->timeQuadroTimbraturaModels1->contains("t100"));
    clicca("approva_t100");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTimbratura").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazioneTimbratura")[0].args.value("approvatoreEmail"), kHR);
    ASSERT_TRUE(presto([&] { return pagina->modello()->esitoApprovaHR.has_value(); }));

    // Another employee's older requests: listed once picked; the head's dimmed.
    ASSERT_TRUE(presto([&] { return trova("scegli_dipendente") != nullptr; }));
    clicca("scegli_dipendente");
    ASSERT_TRUE(presto([&] { return trova("scelta_persona_9") != nullptr; }));
    clicca("scelta_persona_9");
    ASSERT_TRUE(presto([&] { return pagina->modello()->idUtenteScelto == 9; }));
    ASSERT_TRUE(presto([&] { return ordine("hrNuovi_") == QStringList({"altro", "u9"}); }));
    auto *effetto = qobject_cast<QGraphicsOpacityEffect *>(trova("hrNuovi_u9")->graphicsEffect());
    ASSERT_TRUE(effetto);
    EXPECT_DOUBLE_EQ(effetto->opacity(), 0.5);
    EXPECT_FALSE(trova("approva_u9")->isEnabled());
}

TEST_F(TimbraturePagina, LinkedAccountRequestAsksFirst) {
    account("io@beta.it",
            {{"azienda", "Beta"}, {"accountCollegati", QStringList{kHR}}, {"onOff", true}});
    QVariantMap hr = leggi("users/" + m_uid.value(kHR));
    hr.insert("accountCollegati", QStringList{"io@beta.it"});
    scrivi("users/" + m_uid.value(kHR), hr);
    timbratura("t1");
    timbratura("t2", {{"referenteEmail", "io@beta.it"}}, 5);
    rispondiDopo(0ms);
    apri(kHR);
    ASSERT_TRUE(attendiScheda("hrNuovi_t2"));
    EXPECT_FALSE(trova("hrNuovi_t2")->graphicsEffect());
    EXPECT_FALSE(trova("approva_t1")->isEnabled()); // the head's, not mine
    clicca("approva_t2");
    ASSERT_TRUE(presto([&] { return trova("dialog_confirm") != nullptr; }));
    clicca("dialog_confirm");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTimbratura").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazioneTimbratura")[0].args.value("approvatoreEmail"), kHR);
}

TEST_F(TimbraturePagina, AdministratorDecidesRowsAddressedToOthers) {
    timbratura("t1");
    account("admin@acme.it", {{"azienda", "Acme"},
                              {"grado", 3},
                              {"livelloGestione", "Amministratore"},
                              {"privacy", true}});
    rispondiDopo(0ms);
    apri("admin@acme.it");
    ASSERT_TRUE(attendiScheda("hrNuovi_t1"));
    EXPECT_TRUE(trova("hrNuovi_t1")->graphicsEffect());
    ASSERT_TRUE(trova("approva_t1")->isEnabled());
    clicca("rifiuta_t1");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTimbratura").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazioneTimbratura")[0].args.value("approvatoreEmail"),
              "admin@acme.it");
}

TEST_F(TimbraturePagina, CardRowsFallbacksAndReEvaluationIcon) {
    avvia();
    accedi(kCapo);
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QStringList righe;
        QString suggerimento;
    };
    const QList<Caso> casi = {
        {"addressed to me", {}, {"ID: 7", "NOME: Mario Rossi", "TIMBRATURA: 5/3 8:30"}, ""},
        {"empty texts and no number",
         {{"idUtente", QVariant()}, {"nomeUtente", QVariant()}, {"referenteEmail", ""}},
         {"ID: 0", "NOME: nome", "TIMBRATURA: 5/3 8:30", "RESP.: txt"},
         ""},
        {"re-evaluated with a reason, someone else's",
         {{"rivalutazioneRichiesta", true},
          {"rivalutazioneMotivo", "Ero in sede"},
          {"referenteEmail", "altro@acme.it"}},
         {"ID: 7", "NOME: Mario Rossi", "TIMBRATURA: 5/3 8:30", "RESP.: altro@acme.it"},
         "Rivalutazione richiesta: Ero in sede"},
        {"re-evaluated without a reason",
         {{"rivalutazioneRichiesta", true}},
         {"ID: 7", "NOME: Mario Rossi", "TIMBRATURA: 5/3 8:30"},
         "Rivalutazione richiesta: -"},
    };
    auto *contenitore = new QWidget(m_app->window());
    contenitore->setGeometry(300, 100, 600, 200);
    auto *l = new QVBoxLayout(contenitore);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const RichiesteTimbratureRecord r(db::DocumentReference("richiesteTimbrature/x"),
                                          campiTimbratura(c.campi));
        auto *s = new TimeQuadroTimbraturaWidget(
            r, [] { return []() -> QCoro::Task<void> { co_return; }(); },
            [] { return []() -> QCoro::Task<void> { co_return; }(); }, true, contenitore);
        l->addWidget(s);
        EXPECT_EQ(s->righe(), c.righe);
        EXPECT_EQ(s->suggerimentoRivalutazione(), c.suggerimento);
        EXPECT_EQ(s->height(), 132);
        if (QString(c.nome).startsWith("re-evaluated with a")) {
            contenitore->show();
            settle();
            salvaPng(contenitore, "timbrature_scheda_rivalutazione");
        }
        delete s;
    }
}

} // namespace
} // namespace orv::test
