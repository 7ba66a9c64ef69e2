/*
 * Drives the company settings page through its widgets and checks both what it shows and what it
 * stores. A save has up to three steps: a direct write of the hours to the company's `liste`
 * document, then the server operation `aggiornaAzienda`, then `aggiornaTipologieAssenze` when an
 * administrator changed the absence types. Most checks therefore compare three places: the stored
 * document, the recorded server calls and the message shown. Tests hold, fail or release reads and
 * writes at chosen moments to fix the order of events, and wait on conditions before checking,
 * since the page answers asynchronously.
 */
#include "amministrazione/time_hr_setting_v2_widget.h"
#include "backend/firestore.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/parametri_azienda_fixture.h"

#include <QJsonArray>
#include <algorithm>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

using namespace orv;
using namespace orv::test;

namespace {

// The group adds Beta and Gamma to the choice, yet the user's own company is the one loaded
// without any click.
TEST_F(ParametriAziendaTest, ScegliDaSolaLAziendaPropriaOUnica) {
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta"), QStringLiteral("Gamma")});
    ASSERT_TRUE(modulo());
    EXPECT_TRUE(trova(QStringLiteral("liste-Acme")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_clusterM"))->text(), QStringLiteral("15"));
    // Stored as the double 8.0 and shown without decimals.
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_giornoStandardOre"))->text(),
              QStringLiteral("8"));
    EXPECT_FALSE(trova(QStringLiteral("salvaParametriAzienda"))); // read-only until "Modifica"
    salvaPng(QStringLiteral("parametri_azienda"));
}

// Opening the page shows the standard waiting look until the settings are
// there, never a bare card.
TEST_F(ParametriAziendaTest, LAperturaMostraLAttesaFinoAlModulo) {
    // This first opening only brings the session to a settled state. The page under test is the
    // second one, pushed below and inspected before any wait, while its settings are still
    // missing.
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta"), QStringLiteral("Gamma")});
    ASSERT_TRUE(modulo());
    m_app->router()->pushNamed(QStringLiteral("timeHRsettingV2"));
    QWidget *pagina = m_app->router()->currentPage();
    ASSERT_TRUE(pagina);
    auto *attesa = pagina->findChild<AttesaStandard *>(QStringLiteral("spinner"));
    ASSERT_TRUE(attesa);
    EXPECT_FALSE(pagina->findChild<QLineEdit *>(QStringLiteral("campo_clusterM")));
    // The page may delete the waiting widget or just hide it. QPointer turns null on deletion, so
    // the last check accepts both outcomes without touching a dead object.
    QPointer<QWidget> guardia(attesa);
    ASSERT_TRUE(attendi([&] { return pagina->findChild<QLineEdit *>("campo_clusterM"); }));
    settle();
    EXPECT_FALSE(guardia && guardia->isVisible());
}

// Covers the gap between choosing a company and receiving its data: values of the old company must
// not be saved into the new one, nor the other way round.
TEST_F(ParametriAziendaTest, AltraAziendaAzzeraIValoriEBloccaIlSalvataggioFinoAllaLettura) {
    scrivi(QStringLiteral("liste/beta"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}, {QStringLiteral("clusterM"), 30}});
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta")});
    ASSERT_TRUE(modulo());
    modifica();
    // Passes when the drop-down is blocked in either way, by the widget's own enabled state or by
    // the `disabled` flag of its style. It fails only if both leave it usable during editing.
    EXPECT_FALSE(trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->isEnabled() &&
                 !trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->style().disabled);
    // Typed and then abandoned by switching editing off. The 99 must reach neither Acme's
    // document, checked to be 15 below, nor Beta's form, checked to show 30.
    digita(QStringLiteral("campo_clusterM"), QStringLiteral("99"));
    clicca(QStringLiteral("switchModifica"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("salvaParametriAzienda")); }));

    // The save is called on the widget itself, because outside editing there is no save button to
    // press.
    auto *pagina = qobject_cast<TimeHRsettingV2Widget *>(paginaCorrente());
    clicca(QStringLiteral("aziendaDropDown"));
    // Chosen without letting the loop run: Beta's read has not answered yet.
    QTest::mouseClick(trova(QStringLiteral("dropdown_option_1")), Qt::LeftButton);
    EXPECT_FALSE(esegui(pagina->salva())) << "nothing may be saved before Beta's read answered";
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("liste-Beta")) != nullptr; }));
    EXPECT_EQ(leggi(QStringLiteral("liste/acme")).value(QStringLiteral("clusterM")), 15);
    // The company's marker can be there before its field is filled, so the value is waited for
    // separately.
    ASSERT_TRUE(attendi([this] {
        auto *c = trova<QLineEdit>(QStringLiteral("campo_clusterM"));
        return c && c->text() == QStringLiteral("30");
    }));
    EXPECT_TRUE(chiamate(QStringLiteral("gestisciListe")).isEmpty());
}

// A failed read of the chosen company is shown with "Riprova"; the save stays
// locked until a read answers, and a retry that works unlocks it.
TEST_F(ParametriAziendaTest, LetturaFallitaMostraRiprovaEUnNuovoTentativoSbloccaIlSalvataggio) {
    scrivi(QStringLiteral("liste/beta"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}, {QStringLiteral("clusterM"), 30}});
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta")});
    ASSERT_TRUE(modulo());
    // Set after the form has loaded, so that Acme's read succeeds and only the reads from here on
    // fail.
    falliscanoLetture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("aziendaDropDown"));
    clicca(QStringLiteral("dropdown_option_1"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("riprovaLetturaAzienda")); }));
    auto *errore = trova<QLabel>(QStringLiteral("testoErroreLetturaAzienda"));
    ASSERT_TRUE(errore);
    EXPECT_TRUE(errore->text().startsWith(QStringLiteral("Errore: ")))
        << errore->text().toStdString();
    // Editing can still be switched on after a failed read. It is the save button that carries the
    // lock, so the test must enter editing to see it.
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("switchModifica")) != nullptr; }));
    clicca(QStringLiteral("switchModifica"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("salvaParametriAzienda")); }));
    // Lets pending work finish before the check, so that a button which unlocks a moment later is
    // caught.
    settle();
    EXPECT_FALSE(trova(QStringLiteral("salvaParametriAzienda"))->isEnabled());
    salvaPng(QStringLiteral("parametri_azienda_lettura_fallita"));

    // Still failing: the failure is shown again, and the lock stays.
    QPointer<QWidget> primo = trova(QStringLiteral("riprovaLetturaAzienda"));
    clicca(QStringLiteral("riprovaLetturaAzienda"));
    // The old retry button would satisfy a plain search at once, before the second read has
    // failed. Waiting for a different widget proves that the failure was shown anew. If the old
    // one was deleted, `primo` is null and any button found counts as new.
    ASSERT_TRUE(attendi([&] {
        QWidget *ora = trova(QStringLiteral("riprovaLetturaAzienda"));
        return ora && ora != primo.data();
    }));
    EXPECT_FALSE(trova(QStringLiteral("salvaParametriAzienda"))->isEnabled());

    // Ends the simulated failure, so the next retry gets Beta's document.
    falliscanoLetture(QString());
    clicca(QStringLiteral("riprovaLetturaAzienda"));
    ASSERT_TRUE(attendi([this] {
        QWidget *salva = trova(QStringLiteral("salvaParametriAzienda"));
        return salva && salva->isEnabled();
    }));
    // Both parts of the error must go once the read has worked, not just the lock.
    EXPECT_FALSE(trova(QStringLiteral("riprovaLetturaAzienda")));
    EXPECT_FALSE(trova(QStringLiteral("testoErroreLetturaAzienda")));
}

// One save stopped (or not) at each step of the chain.
struct Arresto {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits,
    // as GoogleTest requires.
    const char *nome;
    const char *livello;
    // Run when editing is already on and just before the save is pressed.
    void (*prepara)(PaginaTest &t);
    // The server operations expected, in order. The size matters too: it sets how many calls are
    // awaited, and an empty list means that editing must still be on afterwards.
    QStringList attese;
    const char *messaggio; // the start of the message shown
};

// For the row that saves the form just as it was loaded.
void nessuna(PaginaTest &) {}

// Joins the page fixture with the parameter interface, so that one test body runs once for each
// `Arresto` row. The steps are static to fit the plain function pointer in `prepara`.
class CatenaTest : public ParametriAziendaTest, public ::testing::WithParamInterface<Arresto> {
public:
    // The steps drive the page through the fixture's public helpers.
    static void oreNonValide(PaginaTest &t) {
        // The downcast is valid because the test body passes `*this`, which is a `CatenaTest`. The
        // same holds for the other steps; calling one with another kind of `PaginaTest` would be
        // undefined behaviour.
        static_cast<CatenaTest &>(t).digita(QStringLiteral("campo_giornoStandardOre"),
                                            QStringLiteral("sei"));
    }
    // The document read with the company is replaced by another one of Acme:
    // the form stays, but the write to the one read is refused.
    static void documentoSostituito(PaginaTest &t) {
        auto &c = static_cast<CatenaTest &>(t);
        // Written before the removal, so that at no moment is Acme without a document. Otherwise
        // the form could go away, and there would be nothing left to save from.
        c.scrivi(QStringLiteral("liste/acme2"),
                 {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
        const db::DocumentReference ref(QStringLiteral("liste/acme"));
        ASSERT_TRUE(esegui(firestore().remove(ref)).ok());
        ASSERT_TRUE(c.modulo());
    }
    // Removes the first type and adds it again, which puts it at the end: Ferie, Malattia becomes
    // Malattia, Ferie. The set is the same and only the order differs, so this also shows that a
    // change of order alone is sent.
    static void tipologieRiordinate(PaginaTest &t) {
        auto &c = static_cast<CatenaTest &>(t);
        c.clicca(QStringLiteral("rimuoviTipologia_Ferie"));
        ASSERT_TRUE(
            c.attendi([&c] { return c.trova(QStringLiteral("nuovaTipologia")) != nullptr; }));
        c.digita(QStringLiteral("nuovaTipologia"), QStringLiteral("Ferie"));
        c.clicca(QStringLiteral("aggiungiTipologia"));
    }
    // Refuses every server operation, and also leaves a change of the absence types pending.
    // Without that change there would be no second step to skip, and the row could not show that
    // the chain stops at the first refusal.
    static void aziendaRifiutata(PaginaTest &t) {
        auto &c = static_cast<CatenaTest &>(t);
        c.rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
            return fallimento(QStringLiteral("invalid-argument"), QStringLiteral("no"));
        });
        tipologieRiordinate(t);
    }
};

TEST_P(CatenaTest, SiFermaAlPrimoPassoNonRiuscito) {
    const Arresto &c = GetParam();
    // An administrator's perimeter is the register, not the company's group:
    // with Acme alone in it, Acme is chosen by itself.
    scrivi(QStringLiteral("aziendePubbliche/a"),
           {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    apri(QString::fromLatin1(c.livello));
    ASSERT_TRUE(modulo());
    modifica();
    // Must come after `modifica`, since the steps type into fields and press buttons that are used
    // while editing.
    c.prepara(*this);
    QTest::qWait(50);
    salvaEAttendi(int(c.attese.size()));
    EXPECT_EQ(operazioni(), c.attese);
    EXPECT_TRUE(messaggio().startsWith(QString::fromUtf8(c.messaggio)))
        << messaggio().toStdString();
    // A step that fails before the server keeps editing on; a written save ends it.
    EXPECT_EQ(trova(QStringLiteral("salvaParametriAzienda")) != nullptr, c.attese.isEmpty());
    // Only the row with both operations has a second call to look into. The last call carries the
    // whole list in its new order, not just the type that moved.
    if (c.attese.size() == 2) {
        EXPECT_EQ(chiamate(QStringLiteral("gestisciListe")).last().args.value("tipologie"),
                  (QJsonArray{"Malattia", "Ferie"}));
    }
}

// The rows go by how far the save gets. Two stop before the server, at the check of the hours and
// at the direct write; two end after `aggiornaAzienda`, one refused and one successful; the last
// makes both calls. In that last row the message is that of the final step, not the one about the
// configuration.
INSTANTIATE_TEST_SUITE_P(
    Passi, CatenaTest,
    ::testing::Values(
        Arresto{"OreNonValide",
                "QuadroHR",
                &CatenaTest::oreNonValide,
                {},
                "Ore giornaliere non valide: inserisci un numero, ad esempio 6,5"},
        Arresto{"ScritturaRifiutata", "QuadroHR", &CatenaTest::documentoSostituito, {}, "Errore: "},
        Arresto{"AziendaRifiutata",
                "Amministratore",
                &CatenaTest::aziendaRifiutata,
                {QStringLiteral("aggiornaAzienda")},
                "Errore: no"},
        Arresto{"NonAmministratore",
                "QuadroHR",
                &nessuna,
                {QStringLiteral("aggiornaAzienda")},
                "Configurazione di \"Acme\" salvata"},
        Arresto{"TipologieRiordinate",
                "Amministratore",
                &CatenaTest::tipologieRiordinate,
                {QStringLiteral("aggiornaAzienda"), QStringLiteral("aggiornaTipologieAssenze")},
                "Tipologie di assenza aggiornate"}),
    [](const ::testing::TestParamInfo<Arresto> &info) { return std::string(info.param.nome); });

// Two presses before the first has run: one write of the hours, one server
// call (so one entry of the change register), and the button stays busy
// until the end.
TEST_F(ParametriAziendaTest, DoppioClicSalvaUnaVolta) {
    apri();
    ASSERT_TRUE(modulo());
    modifica();
    commitFatti();
    auto *salva = trova<QAbstractButton>(QStringLiteral("salvaParametriAzienda"));
    // The direct write is held, as a slow disk would: the second press comes
    // while the first save is still writing.
    trattieniScritture();
    // Nothing is awaited between the two presses, so the second lands before the first save can
    // end.
    QTest::mouseClick(salva, Qt::LeftButton);
    QTest::mouseClick(salva, Qt::LeftButton);
    ASSERT_TRUE(attendi([this] { return scrittureInAttesa() == 1; }));
    // The wait above ends as soon as one write is held. These 100 ms give a second one time to
    // turn up, or the check below would prove little.
    QTest::qWait(100);
    EXPECT_EQ(scrittureInAttesa(), 1);
    // The server call comes after the direct write, so it can happen only once the held write is
    // let go.
    rilasciaScritture();
    ASSERT_TRUE(attendi([this] { return !chiamate(QStringLiteral("gestisciListe")).isEmpty(); }));
    QTest::qWait(100);
    EXPECT_EQ(operazioni(), QStringList{QStringLiteral("aggiornaAzienda")});
    // Each entry names the collections touched by one commit. Counting `liste` over all of them
    // gives 1 for a single save and would give 2 if both presses had written.
    int scritture = 0;
    for (const QStringList &raccolte : commitFatti())
        scritture += int(raccolte.count(QStringLiteral("liste")));
    EXPECT_EQ(scritture, 1);
    EXPECT_EQ(messaggio(), QStringLiteral("Configurazione di \"Acme\" salvata"));
}

// Enter in a field saves, as "SALVA MODIFICHE" does.
TEST_F(ParametriAziendaTest, InvioInUnCampoSalva) {
    apri();
    ASSERT_TRUE(modulo());
    modifica();
    digita(QStringLiteral("campo_clusterM"), QStringLiteral("20"));
    auto *campo = trova<QLineEdit>(QStringLiteral("campo_clusterM"));
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_Return);
    // The save button is never pressed here, so a recorded call can come only from the Return key.
    ASSERT_TRUE(attendi([this] { return !chiamate(QStringLiteral("gestisciListe")).isEmpty(); }));
    EXPECT_EQ(operazioni(), QStringList{QStringLiteral("aggiornaAzienda")});
}

// A server step that fails after the direct write says what was kept.
// A closure removed in a save whose second step fails is shown again: the
// page shows what is stored.
TEST_F(ParametriAziendaTest, ErroreDopoGliOrariDiceCosaESalvato) {
    apri(QStringLiteral("QuadroHR"), {},
         {{QStringLiteral("chiusureAziendali"),
           QVariantList{QVariantMap{{QStringLiteral("dal"), QStringLiteral("2026-08-10")},
                                    {QStringLiteral("al"), QStringLiteral("2026-08-14")}}}}});
    ASSERT_TRUE(modulo());
    const QString chiusura = QStringLiteral("chiusura_2026-08-10_2026-08-14");
    ASSERT_TRUE(attendi([&] { return trova(chiusura) != nullptr; }));
    modifica();
    // The two changes below travel by different roads: the removed closure goes with the server
    // call, while the new `clusterM` goes with the direct write. That is why one is lost and the
    // other kept.
    clicca(QStringLiteral("rimuoviChiusura_2026-08-10_2026-08-14"));
    ASSERT_TRUE(attendi([&] { return trova(chiusura) == nullptr; }));
    digita(QStringLiteral("campo_clusterM"), QStringLiteral("20"));
    // Replaces the accepting answer given by `apri`, in time for the save.
    rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("unavailable"), QStringLiteral("Server non configurato"));
    });
    salvaEAttendi(1);
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: Server non configurato. Salvati: orari. Non "
                                          "salvati: chiusure e interruttori."));
    EXPECT_EQ(leggi(QStringLiteral("liste/acme")).value(QStringLiteral("clusterM")), 20);
    // The server never took the removal, so the stored document still holds the closure, and the
    // page must drop its local change and show it again.
    EXPECT_TRUE(attendi([&] { return trova(chiusura) != nullptr; }));
    salvaPng(QStringLiteral("parametri_azienda_salvataggio_parziale"));
}

// The stored flags say "suspended" while the switches say "on", so each value is the reverse of
// what is seen: a stored true shows as a switch that is off.
TEST_F(ParametriAziendaTest, MasterSpentoDisattivaLeFamiglieMaNeInviaIFlag) {
    apri(QStringLiteral("QuadroHR"), {}, {{QStringLiteral("sospendiEmailRecapNfc"), true}});
    ASSERT_TRUE(modulo());
    modifica();
    EXPECT_FALSE(acceso(QStringLiteral("switchRecapNfc")));
    clicca(QStringLiteral("switchOreIncomplete")); // off: that family is suspended
    clicca(QStringLiteral("switchEmailTutte"));
    // Switching the master off takes effect on the family switches later, so it is waited for
    // rather than checked at once.
    ASSERT_TRUE(
        attendi([this] { return !trova(QStringLiteral("switchTimbrature"))->isEnabled(); }));
    EXPECT_FALSE(acceso(QStringLiteral("switchTimbrature")));
    // The canteen reminder does not depend on the master switch and can still be changed while
    // that is off.
    EXPECT_TRUE(trova(QStringLiteral("switchPromemoriaMensa"))->isEnabled());
    clicca(QStringLiteral("switchPromemoriaMensa"));
    salvaPng(trova(QStringLiteral("parametriAzienda-Acme")),
             QStringLiteral("parametri_azienda_email"));
    salvaEAttendi(1);
    const QJsonObject args = chiamate(QStringLiteral("gestisciListe")).first().args;
    EXPECT_EQ(args.value("sospendiEmailTutte"), true);
    EXPECT_EQ(args.value("sospendiEmailOreIncomplete"), true);
    EXPECT_EQ(args.value("sospendiEmailRecapNfc"), true);
    // This switch looked off only because of the master. Its own flag must still be sent as false,
    // so that the family's choice is not lost when the master is turned on again.
    EXPECT_EQ(args.value("sospendiEmailHRTimbrature"), false);
    EXPECT_EQ(args.value("sospendiPromemoriaMensa"), true);
}

TEST_F(ParametriAziendaTest, SogliaTraUnoETrentaEChiusureDalCalendario) {
    apri(QStringLiteral("QuadroHR"), {}, {{QStringLiteral("nfcSogliaGiorni"), 2}});
    ASSERT_TRUE(modulo());
    modifica();
    // Starts from 2, so the first press reaches 1 and disables the button. The other rounds find
    // it disabled and do nothing.
    for (int i = 0; i < 3; ++i)
        if (trova(QStringLiteral("sogliaMeno"))->isEnabled())
            clicca(QStringLiteral("sogliaMeno"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("sogliaValore"))->text(), QStringLiteral("1"));
    EXPECT_FALSE(trova(QStringLiteral("sogliaMeno"))->isEnabled());
    // From 1 to 30 takes 29 presses; the two spare rounds would show a value that went past the
    // limit.
    for (int i = 0; i < 31; ++i)
        if (trova(QStringLiteral("sogliaPiu"))->isEnabled())
            clicca(QStringLiteral("sogliaPiu"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("sogliaValore"))->text(), QStringLiteral("30"));
    EXPECT_FALSE(trova(QStringLiteral("sogliaPiu"))->isEnabled());

    // The manual clock's year decides the bounds; a range of 10-14 August of it.
    const int anno = m_clock->today().year();
    // Picks a range from `a` to `b` in the calendar and confirms it. A failed ASSERT inside leaves
    // only this lambda, not the test, so the code after a call still runs.
    const auto scegli = [&](QDate a, QDate b) {
        clicca(QStringLiteral("aggiungiChiusura"));
        ASSERT_TRUE(
            attendi([this] { return trova(QStringLiteral("date_range_calendar")) != nullptr; }));
        auto *calendario = trova<QCalendarWidget>(QStringLiteral("date_range_calendar"));
        // From the start of last year to the end of the year after next: with 2026 on the clock, 1
        // January 2025 to 31 December 2028.
        EXPECT_EQ(calendario->minimumDate(), QDate(anno - 1, 1, 1));
        EXPECT_EQ(calendario->maximumDate(), QDate(anno + 2, 12, 31));
        // The signal is emitted directly instead of clicking a day cell, so the month on display
        // does not matter. The first day opens the range and the second closes it.
        Q_EMIT calendario->clicked(a);
        Q_EMIT calendario->clicked(b);
        // The picked days in the theme's picker colours, not the desktop's.
        EXPECT_EQ(calendario->dateTextFormat(a).background().color(),
                  TesselFlowTheme::of(calendario)->primary());
        // The month arrows are drawn in the theme's text colour, not the style's icons.
        for (const char *freccia : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            auto *b = calendario->findChild<QToolButton *>(QLatin1String(freccia));
            ASSERT_TRUE(b) << freccia;
            const QImage img = b->icon().pixmap(QSize(24, 24)).toImage();
            // Counts the pixels that were examined. A blank icon would skip every colour check and
            // pass, so the count must end above zero.
            int tinta = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Faint edge pixels are left out, as smoothing makes their colour unreliable.
                    // The rest must be nearly black, with each channel below 40.
                    if (c.alpha() > 64) {
                        ++tinta;
                        EXPECT_LT(std::max({c.red(), c.green(), c.blue()}), 40) << freccia;
                    }
                }
            EXPECT_GT(tinta, 0) << freccia;
        }
        salvaPng(QStringLiteral("parametri_azienda_chiusure_picker"));
        clicca(QStringLiteral("date_range_ok"));
        QTest::qWait(50);
    };
    // The later day is picked first. The range must still be stored and labelled from the 10th to
    // the 14th.
    scegli(QDate(anno, 8, 14), QDate(anno, 8, 10));
    const QString nome = QStringLiteral("%1-08-10_%1-08-14").arg(anno);
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("chiusura_") + nome) != nullptr; }));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("chiusura_") + nome)->text(),
              QStringLiteral("10 \u2013 14 agosto %1").arg(anno));
    scegli(QDate(anno, 8, 10), QDate(anno, 8, 14)); // the same again: still one
    salvaPng(trova(QStringLiteral("parametriAzienda-Acme")),
             QStringLiteral("parametri_azienda_chiusure"));
    // One removal must be enough. Had the repeated range been added twice, a row of the same name
    // would still be there.
    clicca(QStringLiteral("rimuoviChiusura_") + nome);
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("chiusura_") + nome) == nullptr; }));
    // The same day picked twice makes a closure of one day, sent with equal `dal` and `al`. It is
    // also the only one expected in the call, since the August range was removed.
    scegli(QDate(anno, 12, 24), QDate(anno, 12, 24));
    salvaEAttendi(1);
    const QJsonObject args = chiamate(QStringLiteral("gestisciListe")).first().args;
    EXPECT_EQ(args.value("nfcSogliaGiorni"), 30);
    EXPECT_EQ(args.value("chiusureAziendali"),
              (QJsonArray{QJsonObject{{"dal", QStringLiteral("%1-12-24").arg(anno)},
                                      {"al", QStringLiteral("%1-12-24").arg(anno)}}}));
}

TEST_F(ParametriAziendaTest, MenuRossoConRichiesteInAttesa) {
    // Must be set before `apri`, so that the pending request is already there when the page is
    // opened.
    m_pending = {{QStringLiteral("totale"), 1}};
    apri();
    ASSERT_TRUE(attendi([this] {
        auto *menu = trova<BottoneBarra>(QStringLiteral("bottone_menu"));
        return menu && menu->riempimento() == TesselFlowTheme::of(nullptr)->redErrorV2();
    }));
}

TEST_F(ParametriAziendaTest, FineCalcolataEPickerAnnullato) {
    // 07:00 on the company's clock, stored as a full timestamp.
    const QDateTime sette = QDateTime(QDate(2026, 1, 15), QTime(6, 0), Qt::UTC);
    apri(QStringLiteral("QuadroHR"), {},
         {{QStringLiteral("orarioInizio"), sette},
          {QStringLiteral("pausaMax"), true},
          {QStringLiteral("pausaMaxM"), 60}});
    ASSERT_TRUE(modulo());
    // 07:00 plus 8 standard hours plus the 60 minutes of pause gives 16:00.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("fineCalcolata"))->text(), QStringLiteral("16:00"));
    modifica();
    EXPECT_TRUE(trova<TesselFlowIconButton>(QStringLiteral("spiegaFine")))
        << "the theme's icon button, not a stock \"?\" push button";
    salvaPng(QStringLiteral("parametri_azienda_spiega_fine"));
    clicca(QStringLiteral("spiegaFine"));
    EXPECT_EQ(messaggio(), QStringLiteral("La fine si calcola da sola: inizio + ore standard + "
                                          "pausa massima (se attiva)."));
    // With the pause off, its 60 minutes no longer count, although the number stays in the field:
    // 07:00 plus 8 hours is 15:00.
    clicca(QStringLiteral("switch_pausaMax"));
    ASSERT_TRUE(attendi([this] {
        return trova<QLabel>(QStringLiteral("fineCalcolata"))->text() == QStringLiteral("15:00");
    }));

    // Dismissed before any pick: the row empties, the end still follows the stored start.
    clicca(QStringLiteral("row_edit_timer"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("time_picker_cancel")) != nullptr; }));
    clicca(QStringLiteral("time_picker_cancel"));
    ASSERT_TRUE(attendi([this] {
        auto *valore = trova<QLabel>(QStringLiteral("row_edit_valore_testo"));
        return valore && valore->text().isEmpty();
    }));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("fineCalcolata"))->text(), QStringLiteral("15:00"));
    salvaEAttendi(1);
    const QVariantMap acme = leggi(QStringLiteral("liste/acme"));
    // The cancelled pick emptied only the row on screen. The save must keep the stored start and
    // not overwrite it with an empty one.
    EXPECT_EQ(acme.value(QStringLiteral("orarioInizio")).toDateTime(), sette);
    // The end is saved as start plus 8 hours, with no pause, to match the 15:00 shown.
    EXPECT_EQ(acme.value(QStringLiteral("orarioFine")).toDateTime(), sette.addSecs(8 * 3600));
}
} // namespace

namespace {

TEST_F(ParametriAziendaTest, OraSceltaSalvataEFineRicalcolata) {
    // No start is stored here, so the end can come only from the time picked below. With the pause
    // off, 08:30 plus 8 hours gives 16:30.
    apri(QStringLiteral("QuadroHR"), {}, {{QStringLiteral("pausaMax"), false}});
    ASSERT_TRUE(modulo());
    modifica();
    clicca(QStringLiteral("row_edit_timer"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("time_picker_cancel")) != nullptr; }));
    scegliOra(QTime(8, 30));
    ASSERT_TRUE(attendi([this] {
        return trova<QLabel>(QStringLiteral("fineCalcolata"))->text() == QStringLiteral("16:30");
    }));
    salvaEAttendi(1);
    const QVariantMap acme = leggi(QStringLiteral("liste/acme"));
    const QDateTime inizio = acme.value(QStringLiteral("orarioInizio")).toDateTime();
    // The stored value is an instant, so it is turned into Italian time before the comparison. The
    // result then does not depend on the zone of the machine or on summer time.
    EXPECT_EQ(inizio.toTimeZone(QTimeZone("Europe/Rome")).time().toString("HH:mm"),
              QStringLiteral("08:30"));
    EXPECT_EQ(acme.value(QStringLiteral("orarioFine"))
                  .toDateTime()
                  .toTimeZone(QTimeZone("Europe/Rome"))
                  .time()
                  .toString("HH:mm"),
              QStringLiteral("16:30"));
}

// Two companies chosen one after the other before the first read answers:
// the first answer is dropped and the save goes to the last company only.
TEST_F(ParametriAziendaTest, RispostaTardivaDellaPrimaSceltaScartata) {
    scrivi(QStringLiteral("liste/beta"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}, {QStringLiteral("clusterM"), 30}});
    scrivi(QStringLiteral("liste/gamma"), {{QStringLiteral("azienda"), QStringLiteral("Gamma")},
                                           {QStringLiteral("clusterM"), 45}});
    apri(QStringLiteral("QuadroHR"), {QStringLiteral("Beta"), QStringLiteral("Gamma")});
    ASSERT_TRUE(modulo());
    // Held before the first choice, so that neither company's read can answer until both have been
    // chosen.
    trattieniLetture();
    clicca(QStringLiteral("aziendaDropDown"));
    clicca(QStringLiteral("dropdown_option_1"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aziendaDropDown")) != nullptr; }));
    clicca(QStringLiteral("aziendaDropDown"));
    clicca(QStringLiteral("dropdown_option_2"));
    rilasciaLetture();
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("liste-Gamma")) != nullptr; }));
    // The three companies hold 15, 30 and 45, so the number alone tells whose data is on screen. A
    // 30 here would mean that Beta's late answer had won.
    ASSERT_TRUE(attendi([this] {
        auto *c = trova<QLineEdit>(QStringLiteral("campo_clusterM"));
        return c && c->text() == QStringLiteral("45");
    }));
    modifica();
    digita(QStringLiteral("campo_clusterM"), QStringLiteral("50"));
    salvaEAttendi(1);
    // All three documents are checked, because a save sent to the wrong company would otherwise go
    // unnoticed.
    EXPECT_EQ(leggi(QStringLiteral("liste/gamma")).value(QStringLiteral("clusterM")), 50);
    EXPECT_EQ(leggi(QStringLiteral("liste/beta")).value(QStringLiteral("clusterM")), 30);
    EXPECT_EQ(leggi(QStringLiteral("liste/acme")).value(QStringLiteral("clusterM")), 15);
}

TEST_F(ParametriAziendaTest, ToccoFuoriDaUnCampoToglieIlFuoco) {
    apri();
    ASSERT_TRUE(modulo());
    modifica();
    auto *campo = trova<QLineEdit>(QStringLiteral("campo_clusterM"));
    campo->setFocus();
    // Focus must really have arrived first, or the last check would pass without the click having
    // done anything.
    ASSERT_TRUE(attendi([campo] { return campo->hasFocus(); }));
    QWidget *barra = trova(QStringLiteral("barraAzienda"));
    // The explicit point is near the bar's top left corner; without it the click would go to the
    // centre.
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(attendi([campo] { return !campo->hasFocus(); }));
}

} // namespace

namespace {

// A minutes field that is not a whole number from 0 to a day stops the whole
// save: each such field shows its error, nothing is written or sent.
TEST_F(ParametriAziendaTest, MinutiNonValidiFermanoTuttoIlSalvataggio) {
    apri();
    ASSERT_TRUE(modulo());
    modifica();
    const QStringList chiavi{QStringLiteral("clusterM"), QStringLiteral("snapM"),
                             QStringLiteral("pausaMaxM")};
    // The texts as loaded, used to put back the fields that a case does not touch and to mend the
    // form at the end.
    QHash<QString, QString> iniziali;
    for (const QString &k : chiavi)
        iniziali[k] = trova<QLineEdit>(QStringLiteral("campo_") + k)->text();
    const QVariantMap salvato = leggi(QStringLiteral("liste/acme"));
    const QString intero = QStringLiteral("Inserisci un numero intero");
    const QString negativo = QStringLiteral("Il valore non può essere negativo");
    const QString giorno = QStringLiteral("Al massimo 1440 minuti (un giorno)");
    // One round of typing. A field missing from `digitati` gets its initial text, and one missing
    // from `errori` must show no error.
    struct Caso {
        const char *nome;
        QHash<QString, QString> digitati;
        QHash<QString, QString> errori;
    } casi[] = {
        {"letters", {{"clusterM", "abc"}}, {{"clusterM", intero}}},
        {"decimals", {{"snapM", "1.5"}}, {{"snapM", intero}}},
        {"negative", {{"pausaMaxM", "-30"}}, {{"pausaMaxM", negativo}}},
        {"more than a day", {{"pausaMaxM", "1441"}}, {{"pausaMaxM", giorno}}},
        {"two bad and one good",
         {{"clusterM", "-1"}, {"snapM", "dieci"}, {"pausaMaxM", "60"}},
         {{"clusterM", negativo}, {"snapM", intero}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // All three fields are typed in each round, so that a bad value from the round before
        // cannot cause this one's errors.
        for (const QString &k : chiavi)
            digita(QStringLiteral("campo_") + k, c.digitati.value(k, iniziali.value(k)));
        clicca(QStringLiteral("salvaParametriAzienda"));
        ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
        EXPECT_EQ(messaggio(),
                  QStringLiteral("Controlla i campi segnati: servono minuti interi da 0 a 1440."));
        for (const QString &k : chiavi) {
            // A missing label counts as an empty text, which equals the empty default for a field
            // with no expected error. In the last case `pausaMaxM` = 60 must stay unmarked while
            // the other two are marked.
            auto *errore = trova<QLabel>(QStringLiteral("errore_") + k);
            EXPECT_EQ(errore ? errore->text() : QString(), c.errori.value(k)) << k.toStdString();
        }
        // The typed text stays to be mended.
        for (auto it = c.digitati.cbegin(); it != c.digitati.cend(); ++it)
            EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_") + it.key())->text(), it.value());
        // The whole document is compared, so a valid field saved beside a bad one would be caught
        // as well.
        EXPECT_EQ(leggi(QStringLiteral("liste/acme")), salvato);
        EXPECT_TRUE(chiamate(QStringLiteral("gestisciListe")).isEmpty());
        // Moves the manual clock on so that the message can expire. If it stayed, the wait for a
        // message in the next round would be met by the old one.
        m_clock.advance(std::chrono::seconds(5));
        settle();
    }
    // Mended, the save goes through and the errors go.
    for (const QString &k : chiavi)
        digita(QStringLiteral("campo_") + k, iniziali.value(k));
    // The upper bound itself is allowed: 1440 is saved, while 1441 was refused above.
    digita(QStringLiteral("campo_pausaMaxM"), QStringLiteral("1440"));
    salvaEAttendi(1);
    EXPECT_EQ(leggi(QStringLiteral("liste/acme")).value(QStringLiteral("pausaMaxM")), 1440);
    for (const QString &k : chiavi)
        EXPECT_FALSE(trova(QStringLiteral("errore_") + k)) << k.toStdString();
}

} // namespace
