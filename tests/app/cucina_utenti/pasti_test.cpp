#include "tests/app/cucina_utenti/mensa_test.h"

#include "amministrazione/lista_pasti_v2_widget.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>

namespace orv::test {
namespace {

// HR of Acme on the meal list. Anna is number 7 of Acme; Bruno is number 7
// of Beta and must never be counted for her.
class PastiPagina : public MensaTest {
protected:
    static constexpr const char *kHR = "hr@acme.it";

    void SetUp() override {
        MensaTest::SetUp();
        m_uidBruno = account(QStringLiteral("bruno@beta.it"),
                             {{QStringLiteral("azienda"), QStringLiteral("Beta")},
                              {QStringLiteral("numeroID"), 7},
                              {QStringLiteral("onOff"), true},
                              {QStringLiteral("noTimb"), false},
                              {QStringLiteral("privacy"), true}});
        account(QString::fromLatin1(kHR),
                {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                 {QStringLiteral("grado"), 3},
                 {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")},
                 {QStringLiteral("privacy"), true}});
    }
    void gruppo(const QStringList &aziende) {
        scrivi(QStringLiteral("liste/acme"), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                              {QStringLiteral("aziendeGrup"), aziende}});
    }
    // A served cart of `uid` on a day of March 2026, of Acme unless `campi`
    // says otherwise (an invalid value leaves the field out).
    void servito(const QString &id, const QString &uid, int giorno, double subTotale,
                 const QVariantMap &campi = {}) {
        QVariantMap d = {{QStringLiteral("dataMenu"), roma(QDate(2026, 3, giorno), QTime(13, 0))},
                         {QStringLiteral("userRifRef"), QVariant::fromValue(db::DocumentReference(
                                                            QStringLiteral("users/") + uid))},
                         {QStringLiteral("numIdUser"), 7},
                         {QStringLiteral("nomeUtente"), QStringLiteral("Anna Neri")},
                         {QStringLiteral("statoCarrello"), 2},
                         {QStringLiteral("subTotale"), subTotale},
                         {QStringLiteral("cucina"), QStringLiteral("K1")},
                         {QStringLiteral("azienda"), QStringLiteral("Acme")}};
        for (auto it = campi.begin(); it != campi.end(); ++it) {
            if (it.value().isValid())
                d.insert(it.key(), it.value());
            else
                d.remove(it.key());
        }
        scrivi(QStringLiteral("app2Carrello/") + id, d);
    }
    ListaPastiV2Widget *apriPasti() {
        if (!m_app) {
            avvia();
            accedi(QString::fromLatin1(kHR));
        }
        m_app->router()->pushNamed(QStringLiteral("listaPastiV2"));
        EXPECT_TRUE(attendiPagina(QStringLiteral("orv::ListaPastiV2Widget")));
        return qobject_cast<ListaPastiV2Widget *>(paginaCorrente());
    }
    // The page is remade on each change and a remade page shows at the next turn of the
    // event loop: wait for the computed summary to be on screen, not just in the model.
    bool calcoloMostrato(ListaPastiV2Widget *pagina) {
        return presto([&] {
            const QString numero = testo(QStringLiteral("riepilogo_pasti_numero"));
            return pagina->modello()->calcolato && !numero.isEmpty() &&
                   numero != QStringLiteral("N.Pasti: -");
        });
    }
    void scegliAnna() {
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("scegli_dipendente")); }));
        clicca(QStringLiteral("scegli_dipendente"));
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("scelta_persona_7")); }));
        clicca(QStringLiteral("scelta_persona_7"));
    }
    QString m_uidBruno;
};

TEST_F(PastiPagina, DefaultsPickerAndTheFirstComputationCountOnlyTheCompanysEmployee) {
    gruppo({QStringLiteral("Acme")});
    servito(QStringLiteral("c1"), m_uidAnna, 2, 5.0);
    servito(QStringLiteral("c2"), m_uidAnna, 9, 10.0,
            {{QStringLiteral("subTotale2"), 1.5}, {QStringLiteral("takeaway"), 1.0}});
    servito(QStringLiteral("aperto"), m_uidAnna, 4, 7.0, {{QStringLiteral("statoCarrello"), 0}});
    servito(QStringLiteral("febbraio"), m_uidAnna, 2, 7.0,
            {{QStringLiteral("dataMenu"), roma(QDate(2026, 2, 27), QTime(13, 0))}});
    servito(QStringLiteral("beta"), m_uidBruno, 5, 20.0,
            {{QStringLiteral("azienda"), QStringLiteral("Beta")}});
    for (int i = 0; i < 11; ++i) {
        riga(QStringLiteral("r%1").arg(i), QStringLiteral("Piatto %1").arg(i), 1.0, 15,
             QDate(2026, 3, 2));
        unisci(QStringLiteral("app2Ordini/r%1").arg(i),
               {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    }
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QStringLiteral("Acme"); }));
    EXPECT_EQ(pagina->modello()->dataInizio, roma(QDate(2026, 3, 1)));
    EXPECT_EQ(pagina->modello()->dataFine, roma(QDate(2026, 3, 9)));
    EXPECT_FALSE(trova<FFButtonWidget>(QStringLiteral("bottone_calcola"))->isEnabled());

    scegliAnna();
    ASSERT_TRUE(calcoloMostrato(pagina));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 2"));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_totale")), formatNumber(4.0, DecimalType::automatic));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_nome")), QStringLiteral("Anna Neri"));
    ASSERT_TRUE(presto(
        [&] { return trova(QStringLiteral("pasto_c1")) && trova(QStringLiteral("pasto_c2")); }));
    EXPECT_FALSE(trova(QStringLiteral("pasto_beta")));
    EXPECT_FALSE(trova(QStringLiteral("pasto_aperto")));
    EXPECT_FALSE(trova(QStringLiteral("pasto_febbraio")));
    salvaPng(QStringLiteral("lista_pasti"));

    clicca(QStringLiteral("pasto_c1"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dettaglio_righe")); }));
    EXPECT_EQ(testo(QStringLiteral("dettaglio_id")), QStringLiteral("ID:7"));
    EXPECT_EQ(testo(QStringLiteral("dettaglio_data")), QStringLiteral("DATA: 2/3"));
    // At most 10 lines, each a name and a price.
    EXPECT_EQ(trova(QStringLiteral("dettaglio_righe"))->findChildren<QLabel *>().size(), 20);
    salvaPng(QStringLiteral("lista_pasti_dettaglio"));
}

// A period ending on a clock-change day still takes that day's meals, and
// not the next day's.
TEST_F(PastiPagina, PeriodsEndingOnAClockChangeDay) {
    gruppo({QStringLiteral("Acme")});
    const QDate giorni[] = {QDate(2026, 3, 29), QDate(2026, 10, 25)};
    for (const QDate &giorno : giorni) {
        m_clock.setNow(roma(giorno, QTime(18, 0)));
        const QString id = giorno.toString(Qt::ISODate);
        servito(id, m_uidAnna, 1, 5.0, {{QStringLiteral("dataMenu"), roma(giorno, QTime(13, 0))}});
        servito(id + QStringLiteral("_dopo"), m_uidAnna, 1, 5.0,
                {{QStringLiteral("dataMenu"), roma(giorno.addDays(1), QTime(13, 0))}});
        ListaPastiV2Widget *pagina = apriPasti();
        ASSERT_TRUE(pagina);
        scegliAnna();
        ASSERT_TRUE(presto([&] { return pagina->modello()->calcolato; })) << id.toStdString();
        EXPECT_EQ(pagina->modello()->numeroPasti, 1) << id.toStdString();
        EXPECT_EQ(pagina->modello()->dataFine, roma(giorno)) << id.toStdString();
    }
}

// Closing the picker without a day moves a set start to the current moment
// and hides the table until the next computation.
TEST_F(PastiPagina, ClosingThePickerWithoutADayTakesTheCurrentMoment) {
    gruppo({QStringLiteral("Acme")});
    servito(QStringLiteral("c1"), m_uidAnna, 2, 5.0);
    ListaPastiV2Widget *pagina = apriPasti();
    scegliAnna();
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("pasto_c1")); }));
    m_clock.setNow(roma(oggi(), QTime(10, 30)));
    clicca(QStringLiteral("data_inizio_modifica"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("date_picker_cancel")); }));
    annullaScelta();
    ASSERT_TRUE(presto([&] { return !pagina->modello()->calcolato; }));
    EXPECT_EQ(pagina->modello()->dataInizio, roma(oggi(), QTime(10, 30)));
    EXPECT_FALSE(trova(QStringLiteral("pasto_c1")));
    clicca(QStringLiteral("bottone_calcola"));
    ASSERT_TRUE(presto([&] {
        return trova(QStringLiteral("pasto_c1")) == nullptr && pagina->modello()->calcolato;
    }));
    EXPECT_EQ(pagina->modello()->numeroPasti, 0);
}

// Picking another employee after the first computation: the live list
// follows him at once, the totals stay those of the last computation.
TEST_F(PastiPagina, TheListFollowsANewlyPickedEmployeeAtOnce) {
    gruppo({QStringLiteral("Acme")});
    const QString carlo = account(QStringLiteral("carlo@acme.it"),
                                  {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                   {QStringLiteral("numeroID"), 8},
                                   {QStringLiteral("onOff"), true},
                                   {QStringLiteral("noTimb"), false},
                                   {QStringLiteral("name"), QStringLiteral("Carlo")},
                                   {QStringLiteral("surname"), QStringLiteral("Blu")},
                                   {QStringLiteral("privacy"), true}});
    servito(QStringLiteral("c1"), m_uidAnna, 2, 5.0);
    servito(QStringLiteral("k1"), carlo, 3, 8.0,
            {{QStringLiteral("numIdUser"), 8},
             {QStringLiteral("nomeUtente"), QStringLiteral("Carlo Blu")}});
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(pagina);
    scegliAnna();
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("pasto_c1")); }));
    const QString totaleAnna = testo(QStringLiteral("riepilogo_totale"));

    clicca(QStringLiteral("scegli_dipendente"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("scelta_persona_8")); }));
    clicca(QStringLiteral("scelta_persona_8"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("pasto_k1")); }));
    EXPECT_FALSE(trova(QStringLiteral("pasto_c1")));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_totale")), totaleAnna);
    EXPECT_EQ(pagina->modello()->dipendenteScelto, 8);
    salvaPng(QStringLiteral("lista_pasti_secondo_dipendente"));
}

// The page's date picker has the theme's look, as every picker of the program.
TEST_F(PastiPagina, TheDatePickerHasTheThemesLook) {
    gruppo({QStringLiteral("Acme")});
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(pagina);
    clicca(QStringLiteral("data_inizio_modifica"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("date_picker_header_box")); }));
    const LightModeTheme tema;
    EXPECT_EQ(trova(QStringLiteral("date_picker_header_box"))->palette().color(QPalette::Window),
              tema.primary());
    EXPECT_FALSE(trova(QStringLiteral("date_picker_ok"))->styleSheet().contains("103,80,164"));
    salvaPng(QStringLiteral("lista_pasti_calendario"));
    annullaScelta();
}

TEST_F(PastiPagina, AtMost250ServedCartsAreCounted) {
    gruppo({QStringLiteral("Acme")});
    for (int i = 0; i < 251; ++i)
        servito(QStringLiteral("c%1").arg(i), m_uidAnna, 1 + i % 9, 1.0);
    ListaPastiV2Widget *pagina = apriPasti();
    scegliAnna();
    ASSERT_TRUE(calcoloMostrato(pagina));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 250"));
}

// With the most carts only the rows near the view have a widget; a live change
// of one cart remakes that row alone, and a rebuild of the page (Calcola)
// remakes none: the other rows stay the same objects and the scroll stays.
TEST_F(PastiPagina, TheLongListBuildsTheRowsInViewAndRemakesOnlyAChangedCart) {
    gruppo({QStringLiteral("Acme")});
    for (int i = 0; i < 250; ++i)
        servito(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), m_uidAnna, 1 + i % 9, 1.0);
    ListaPastiV2Widget *pagina = apriPasti();
    scegliAnna();
    ASSERT_TRUE(calcoloMostrato(pagina));
    auto *vista = trova<ui::LongListView>(QStringLiteral("righe_pasti"));
    ASSERT_TRUE(vista);
    ASSERT_TRUE(presto([&] { return vista->isVisible() && vista->rowWidgets().size() > 2; }));
    EXPECT_EQ(vista->model()->rowCount(), 250);
    const auto righePasti = [pagina] {
        // Rows dropped out of view go at the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pagina->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^pasto_")))
            .size();
    };
    EXPECT_LT(righePasti(), 60);

    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    QCoreApplication::processEvents();
    vista->layoutNow();
    const int valore = barra->value();
    ASSERT_GT(valore, 0);
    QList<QPointer<QWidget>> prima;
    for (QWidget *w : vista->rowWidgets())
        prima << w;
    ASSERT_GE(prima.size(), 3);
    EXPECT_EQ(righePasti(), prima.size());
    const QString id = prima[prima.size() / 2]->objectName().mid(6);
    const QString chiave = QStringLiteral("app2Carrello/") + id;
    QWidget *cambiata = vista->rowWidget(chiave);
    ASSERT_EQ(cambiata, prima[prima.size() / 2].data());
    unisci(chiave, {{QStringLiteral("subTotale"), 40.0}});
    ASSERT_TRUE(presto([&] {
        QWidget *w = vista->rowWidget(chiave);
        return w && w != cambiata && !w->findChildren<QLabel *>().isEmpty() &&
               w->findChildren<QLabel *>().last()->text() ==
                   formatNumber(4.0, DecimalType::automatic);
    }));
    int stesse = 0;
    for (const QPointer<QWidget> &w : prima)
        if (w && vista->rowWidgets().contains(w.data()))
            ++stesse;
    EXPECT_EQ(stesse, prima.size() - 1);
    EXPECT_EQ(barra->value(), valore);
    salvaPng(QStringLiteral("lista_pasti_lunga"));

    QList<QPointer<QWidget>> dopo;
    for (QWidget *w : vista->rowWidgets())
        dopo << w;
    clicca(QStringLiteral("bottone_calcola"));
    ASSERT_TRUE(presto([&] {
        return testo(QStringLiteral("riepilogo_pasti_numero")) == QStringLiteral("N.Pasti: 250") &&
               vista->isVisible();
    }));
    vista->layoutNow();
    EXPECT_EQ(trova<ui::LongListView>(QStringLiteral("righe_pasti")), vista);
    for (const QPointer<QWidget> &w : dopo)
        EXPECT_TRUE(w && vista->rowWidgets().contains(w.data()));
    EXPECT_EQ(barra->value(), valore);
}

// Under two other pages the page is let go; back on top it keeps the
// company, the period, the employee and the summary computed, and its meal
// list shows a cart changed while it was covered, at the row the user left.
TEST_F(PastiPagina, CoveredByTwoPagesItComesBackWithItsChoicesAndCurrentMeals) {
    gruppo({QStringLiteral("Acme")});
    for (int i = 0; i < 120; ++i)
        servito(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), m_uidAnna, 1 + i % 9, 1.0);
    QPointer<ListaPastiV2Widget> pagina = apriPasti();
    scegliAnna();
    ASSERT_TRUE(calcoloMostrato(pagina));
    auto *vista = trova<ui::LongListView>(QStringLiteral("righe_pasti"));
    ASSERT_TRUE(presto([&] { return vista->isVisible() && vista->rowWidgets().size() > 2; }));
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2 + 5);
    settle();
    vista->layoutNow();
    const ui::LongListView::Anchor cima = vista->anchor();
    ASSERT_TRUE(cima.key.startsWith(QStringLiteral("app2Carrello/c"))) << cima.key.toStdString();
    // The cart of the row in the middle of the view.
    const QList<QWidget *> inVista = vista->rowWidgets();
    ASSERT_GE(inVista.size(), 3);
    const QString chiave =
        QStringLiteral("app2Carrello/") + inVista[inVista.size() / 2]->objectName().mid(6);
    const ListaPastiV2Scelte prima = *pagina->modello();
    const QString totale = testo(QStringLiteral("riepilogo_totale"));

    pagina = qobject_cast<ListaPastiV2Widget *>(
        copriETorna(QStringLiteral("orv::ListaPastiV2Widget"), [&] {
            unisci(chiave, {{QStringLiteral("subTotale"), 40.0}});
            settle();
        }));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(presto([&] {
        vista = trova<ui::LongListView>(QStringLiteral("righe_pasti"));
        QWidget *w = vista ? vista->rowWidget(chiave) : nullptr;
        return w && !w->findChildren<QLabel *>().isEmpty() &&
               w->findChildren<QLabel *>().last()->text() ==
                   formatNumber(4.0, DecimalType::automatic) &&
               vista->anchor().key == cima.key && vista->anchor().offset == cima.offset;
    })) << (vista ? vista->anchor().key.toStdString() : "no list");
    const ListaPastiV2Model &dopo = *pagina->modello();
    EXPECT_EQ(dopo.aziendaScelta, prima.aziendaScelta);
    EXPECT_EQ(dopo.dataInizio, prima.dataInizio);
    EXPECT_EQ(dopo.dataFine, prima.dataFine);
    EXPECT_EQ(dopo.dipendenteScelto, 7);
    EXPECT_TRUE(dopo.calcolato);
    EXPECT_EQ(dopo.numeroPasti, prima.numeroPasti);
    // The summary is the one computed with "Calcola", as on a page kept whole.
    EXPECT_EQ(testo(QStringLiteral("riepilogo_totale")), totale);
    EXPECT_EQ(testo(QStringLiteral("riepilogo_nome")), QStringLiteral("Anna Neri"));
    salvaPng(QStringLiteral("lista_pasti_dopo_indietro"));
}

TEST_F(PastiPagina, ExportCallsTheServerAndSaysWhereItWent) {
    gruppo({QStringLiteral("Acme")});
    rispondi(QStringLiteral("exportPastiEmail"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true},
                                    {"url", "https://esempio.it/pasti.xlsx"},
                                    {"recipientEmail", "hr@acme.it"}});
    });
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta.has_value(); }));
    clicca(QStringLiteral("bottone_esporta"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Email inviata a hr@acme.it "));
    const auto chiamate = this->chiamate(QStringLiteral("exportPastiEmail"));
    ASSERT_EQ(chiamate.size(), 1);
    EXPECT_EQ(chiamate.first().args,
              (QJsonObject{
                  {"dataInizio", "2026-03-01"}, {"dataFine", "2026-03-09"}, {"azienda", "Acme"}}));
    ASSERT_EQ(m_link->opened().size(), 1);
    EXPECT_EQ(m_link->opened().first(), QUrl(QStringLiteral("https://esempio.it/pasti.xlsx")));
}

// Two companies in the group, neither the user's own: none is chosen, and the
// export answers without calling the server.
TEST_F(PastiPagina, ExportWithoutACompanyIsRefusedAtOnce) {
    gruppo({QStringLiteral("Beta"), QStringLiteral("Gamma")});
    apriPasti();
    clicca(QStringLiteral("bottone_esporta"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(
        messaggio(),
        QStringLiteral("Errore: Parametri obbligatori mancanti: dataInizio, dataFine, azienda"));
    EXPECT_TRUE(chiamate(QStringLiteral("exportPastiEmail")).isEmpty());
}

TEST_F(PastiPagina, AFailedReadSaysTheComputationFailed) {
    gruppo({QStringLiteral("Acme")});
    servito(QStringLiteral("c1"), m_uidAnna, 2, 5.0);
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta.has_value(); }));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("scegli_dipendente")); }));
    clicca(QStringLiteral("scegli_dipendente"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("scelta_persona_7")); }));
    falliscanoLetture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("scelta_persona_7"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Calcolo non riuscito"));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 0"));
}

// Another company empties the table and the summary with it: the employee
// and his meals were the other company's; "Calcola" waits for a new employee.
TEST_F(PastiPagina, AnotherCompanyDropsTheEmployeeAndHisSummary) {
    gruppo({QStringLiteral("Acme"), QStringLiteral("Beta")});
    servito(QStringLiteral("c1"), m_uidAnna, 2, 5.0);
    servito(QStringLiteral("c2"), m_uidAnna, 3, 10.0);
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QStringLiteral("Acme"); }));
    scegliAnna();
    ASSERT_TRUE(calcoloMostrato(pagina));
    ASSERT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 2"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("pasto_c1")); }));

    clicca(QStringLiteral("dropdown_azienda"));
    clicca(QStringLiteral("dropdown_option_1"));
    ASSERT_TRUE(presto([&] {
        return pagina->modello()->aziendaScelta == QStringLiteral("Beta") &&
               !trova(QStringLiteral("riepilogo_pasti"));
    }));
    settle();
    EXPECT_FALSE(trova(QStringLiteral("riepilogo_totale")));
    EXPECT_FALSE(trova(QStringLiteral("riepilogo_pasti_numero")));
    EXPECT_FALSE(trova(QStringLiteral("pasto_c1")));
    EXPECT_FALSE(trova(QStringLiteral("righe_pasti")));
    EXPECT_FALSE(trova<FFButtonWidget>(QStringLiteral("bottone_calcola"))->isEnabled());
    salvaPng(QStringLiteral("lista_pasti_altra_azienda"));

    // Choosing the same company again changes nothing.
    clicca(QStringLiteral("dropdown_azienda"));
    clicca(QStringLiteral("dropdown_option_0"));
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QStringLiteral("Acme"); }));
    scegliAnna();
    clicca(QStringLiteral("bottone_calcola"));
    ASSERT_TRUE(calcoloMostrato(pagina));
    clicca(QStringLiteral("dropdown_azienda"));
    clicca(QStringLiteral("dropdown_option_0"));
    settle();
    EXPECT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 2"));
    EXPECT_TRUE(presto([&] { return trova(QStringLiteral("pasto_c1")); }));
}

// As the server's rules do, HR asks for carts and lines by the company (one
// of its group) only: a kitchen serves other companies too. Acme's kitchen K1
// serves Beta's Bruno (number 7, as Anna); Anna ate once at K9; a cart
// written before carts carried the company is found by no one (the upgrade
// gives it its company).
TEST_F(PastiPagina, ICarrelliSiChiedonoSoloPerAzienda) {
    gruppo({QStringLiteral("Acme"), QStringLiteral("Beta")});
    // The picker lists people by surname.
    unisci(QStringLiteral("users/") + m_uidBruno,
           {{QStringLiteral("name"), QStringLiteral("Bruno")},
            {QStringLiteral("surname"), QStringLiteral("Bianchi")}});
    servito(QStringLiteral("c1"), m_uidAnna, 2, 5.0);
    servito(QStringLiteral("altrove"), m_uidAnna, 3, 9.0, {{QStringLiteral("cucina"), "K9"}});
    servito(QStringLiteral("vecchio"), m_uidAnna, 4, 10.0, {{QStringLiteral("azienda"), {}}});
    servito(QStringLiteral("b1"), m_uidBruno, 2, 20.0,
            {{QStringLiteral("azienda"), "Beta"}, {QStringLiteral("nomeUtente"), "Bruno Bianchi"}});
    servito(QStringLiteral("b2"), m_uidBruno, 5, 30.0,
            {{QStringLiteral("azienda"), "Beta"}, {QStringLiteral("nomeUtente"), "Bruno Bianchi"}});
    scrivi(QStringLiteral("app2Ordini/rb1"),
           {{QStringLiteral("nome"), QStringLiteral("Riso")},
            {QStringLiteral("prezzo"), 20.0},
            {QStringLiteral("cucina"), QStringLiteral("K1")},
            {QStringLiteral("azienda"), QStringLiteral("Beta")},
            {QStringLiteral("dataMenu"), roma(QDate(2026, 3, 2), QTime(13, 0))},
            {QStringLiteral("userRifRef"),
             QVariant::fromValue(db::DocumentReference(QStringLiteral("users/") + m_uidBruno))}});
    QStringList chieste;
    const auto regola = [&chieste](const db::Query &q) {
        const QString raccolta = q.collection().id();
        if (raccolta != QLatin1String("app2Carrello") && raccolta != QLatin1String("app2Ordini"))
            return QString();
        QString azienda;
        for (const db::Filter &f : q.filters()) {
            const QString campo = f.field.toString();
            if (campo == QLatin1String("cucina")) {
                chieste << raccolta + QStringLiteral(" cucina");
                return QStringLiteral("permission-denied");
            }
            if (f.op == db::Op::Equal && campo == QLatin1String("azienda"))
                azienda = f.value.toString();
        }
        if (azienda != QLatin1String("Acme") && azienda != QLatin1String("Beta"))
            return QStringLiteral("permission-denied");
        chieste << raccolta + QStringLiteral(" azienda=") + azienda;
        return QString();
    };
    rifiutaQuery(regola);
    ListaPastiV2Widget *pagina = apriPasti();
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QStringLiteral("Acme"); }));
    scegliAnna();
    ASSERT_TRUE(calcoloMostrato(pagina));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 2"));
    ASSERT_TRUE(presto([&] {
        return trova(QStringLiteral("pasto_c1")) && trova(QStringLiteral("pasto_altrove"));
    }));
    EXPECT_FALSE(trova(QStringLiteral("pasto_vecchio")));
    EXPECT_FALSE(trova(QStringLiteral("pasto_b1")));
    EXPECT_TRUE(chieste.contains(QStringLiteral("app2Carrello azienda=Acme")));

    // Beta, of the group: Bruno's meals at the same kitchen, by company too.
    clicca(QStringLiteral("dropdown_azienda"));
    clicca(QStringLiteral("dropdown_option_1"));
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QStringLiteral("Beta"); }));
    scegliAnna(); // number 7 of Beta: Bruno
    ASSERT_TRUE(presto([&] { return pagina->modello()->dipendenteScelto == 7; }));
    clicca(QStringLiteral("bottone_calcola"));
    ASSERT_TRUE(presto([&] {
        return testo(QStringLiteral("riepilogo_totale")) ==
               formatNumber(5.0, DecimalType::automatic);
    }));
    EXPECT_EQ(testo(QStringLiteral("riepilogo_pasti_numero")), QStringLiteral("N.Pasti: 2"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("pasto_b2")); }));
    EXPECT_FALSE(trova(QStringLiteral("pasto_c1")));
    EXPECT_TRUE(messaggio().isEmpty()) << messaggio().toStdString();

    // The meal's lines are asked by the cart's company too.
    clicca(QStringLiteral("pasto_b1"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dettaglio_righe")); }));
    ASSERT_TRUE(presto([&] {
        return trova(QStringLiteral("dettaglio_righe"))->findChildren<QLabel *>().size() == 2;
    }));
    EXPECT_TRUE(chieste.contains(QStringLiteral("app2Ordini azienda=Beta")));
    EXPECT_FALSE(chieste.contains(QStringLiteral("app2Carrello cucina")));
    EXPECT_FALSE(chieste.contains(QStringLiteral("app2Ordini cucina")));
    salvaPng(QStringLiteral("lista_pasti_altra_cucina"));
}

} // namespace
} // namespace orv::test
