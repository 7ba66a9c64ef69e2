/*
 * Tests the clock-in approval page and its card. The page tests write numbered requests a minute
 * apart, open the page as HR or as the head, and compare the built cards with the rows of the
 * list's model, because the list builds cards just around the visible part. They cover the limit
 * on HR's list, its absence for an approver and the narrowing to one employee. The last test
 * builds cards directly, without a list, to check their texts.
 */
#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_timbratura_widget.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_timbrature_v2_widget.h"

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
};

TEST_F(TimbraturePagina, HrListsTheLatestHundredAndNarrowsToThePickedEmployee) {
    // Ids are padded to three digits and grow with time: t000 is at 8:30 and t100 at 10:10. With
    // the two older ones below there are 103 requests, so the latest hundred are t001 to t100.
    for (int i = 0; i < 101; ++i)
        timbratura(QString("t%1").arg(i, 3, 10, QChar('0')), {{"referenteEmail", kHR}}, i);
    timbratura("altro", {{"idUtente", 9}, {"referenteEmail", kHR}}, -10);
    // Keeps the head's address from the defaults, unlike the others here, so HR can see it but not
    // decide it.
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
    // The company is chosen by the page itself after loading. Looking for cards earlier would find
    // none.
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_t100"));
    // Built as the list scrolls: a screenful first, the end reachable, cards
    // far out of view dropped.
    EXPECT_LT(ordine("hrNuovi_").size(), 40);
    EXPECT_FALSE(trova("hrNuovi_t001"));
    ListaSchedeQuadri *lista = nullptr;
    // Climbs from a card through its parents to the list that holds it, which gives access to the
    // model and the scroll bar. Null if no ancestor is such a list, hence the check before use.
    for (QWidget *w = trova("hrNuovi_t100"); w && !lista; w = w->parentWidget())
        lista = qobject_cast<ListaSchedeQuadri *>(w);
    ASSERT_TRUE(lista && lista->vista());
    // The model counts all rows, built or not, so this is the real limit, while ordine sees just
    // the widgets that exist.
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
    // The list runs from newest to oldest, so the bottom card is the hundredth, t001.
    EXPECT_EQ(mostrate.last(), "t001");
    EXPECT_FALSE(trova("hrNuovi_t100"));
    barra->setValue(0);
    settle();
    EXPECT_FALSE(trova("hrNuovi_altro")); // older than the hundredth
    EXPECT_FALSE(trova("hrNuovi_t001"));
    EXPECT_FALSE(trova("hrNuovi_t000"));
    // Scrolling back builds the card again. A pointer kept from before the scroll would not be
    // valid, so it is looked up afresh.
    ASSERT_TRUE(trova("hrNuovi_t100"));
    EXPECT_FALSE(trova("hrNuovi_t100")->graphicsEffect());
    salvaPng("timbrature_hr_nuovi");

    // The first card, built again, has its model: ticking it writes there.
    EXPECT_TRUE(pagina->modello()->timeQuadroTimbraturaModels1->contains("t100"));
    clicca("approva_t100");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTimbratura").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazioneTimbratura")[0].args.value("approvatoreEmail"), kHR);
    // Waits for the outcome to be stored, not just for the call to be sent, before the page is
    // used further.
    ASSERT_TRUE(presto([&] { return pagina->modello()->esitoApprovaHR.has_value(); }));

    // Another employee's older requests: listed once picked; the head's dimmed.
    ASSERT_TRUE(presto([&] { return trova("scegli_dipendente") != nullptr; }));
    clicca("scegli_dipendente");
    ASSERT_TRUE(presto([&] { return trova("scelta_persona_9") != nullptr; }));
    clicca("scelta_persona_9");
    ASSERT_TRUE(presto([&] { return pagina->modello()->idUtenteScelto == 9; }));
    // Once an employee is picked the limit applies to that person's requests alone, so both
    // appear: altro at 8:20, then u9 at 8:10.
    ASSERT_TRUE(presto([&] { return ordine("hrNuovi_") == QStringList({"altro", "u9"}); }));
    // Half opacity marks a request addressed to someone else, and its box is locked. The t100 card
    // above, addressed to HR, carries no effect.
    auto *effetto = qobject_cast<QGraphicsOpacityEffect *>(trova("hrNuovi_u9")->graphicsEffect());
    ASSERT_TRUE(effetto);
    EXPECT_DOUBLE_EQ(effetto->opacity(), 0.5);
    EXPECT_FALSE(trova("approva_u9")->isEnabled());
}

// The cap is the HR office's: the approver's lists hold every request addressed to them.
TEST_F(TimbraturePagina, ApproverListsAreNotCapped) {
    for (int i = 0; i < 101; ++i)
        timbratura(QString("t%1").arg(i, 3, 10, QChar('0')), {}, i);
    apri(kCapo);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t100"));
    ListaSchedeQuadri *lista = nullptr;
    for (QWidget *w = trova("approvatoreNuovi_t100"); w && !lista; w = w->parentWidget())
        lista = qobject_cast<ListaSchedeQuadri *>(w);
    ASSERT_TRUE(lista && lista->vista());
    // The rows may arrive after the first card, so the count is waited for and printed if it stays
    // wrong. The same 101 requests would be cut to 100 for HR.
    EXPECT_TRUE(presto([&] { return lista->vista()->model()->rowCount() == 101; }))
        << lista->vista()->model()->rowCount();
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
    // The RESP. row appears when the address is not the signed-in head's. An empty address counts
    // as someone else's and reads "txt", and a missing number reads 0.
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
        // Each action is a function returning a finished task. They do nothing because this test
        // clicks no box.
        auto *s = new TimeQuadroTimbraturaWidget(
            r, [] { return []() -> QCoro::Task<void> { co_return; }(); },
            [] { return []() -> QCoro::Task<void> { co_return; }(); }, true, contenitore);
        l->addWidget(s);
        EXPECT_EQ(s->righe(), c.righe);
        EXPECT_EQ(s->suggerimentoRivalutazione(), c.suggerimento);
        // The height stays at 132 with or without the RESP. row and the icon.
        EXPECT_EQ(s->height(), 132);
        // Matches just the case with a reason: "without" differs from "with a" at the letter after
        // "with".
        if (QString(c.nome).startsWith("re-evaluated with a")) {
            contenitore->show();
            settle();
            salvaPng(contenitore, "timbrature_scheda_rivalutazione");
        }
        // Takes the card out of the layout too, so the next one is alone in the container.
        delete s;
    }
}

} // namespace
} // namespace orv::test
