/*
 * Drives the HR clock-in page as a user would and checks its model, its cards, the calls it sends
 * to the server and the links it opens. Most tests start with apriComeHR(); the others sign in by
 * hand because they need another account, other settings or the full program start-up. Server
 * answers are registered with rispondi() before the button that needs them is pressed. Recorded
 * calls and opened links accumulate during a test, so checks compare totals or a count taken
 * beforehand. Where a test writes a choice straight into the model, aggiorna() has to follow for
 * the page to show it.
 */
#include "tessel_flow/router/nav.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tests/app/amministrazione/time_hr_timbrature_fixture.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

TEST_F(TimeHRTimbratureTest, OpensOnTheMonthWithTheCompanyPreselectedAndFiltersAlerts) {
    apriComeHR();
    EXPECT_EQ(pagina->modello().aziendaScelta, QStringLiteral("Acme"));
    // The period opens on the first of the month and ends on the current day, 15 January, both as
    // midnights in Rome.
    EXPECT_EQ(pagina->modello().inizioPeriodo, roma(1));
    EXPECT_EQ(pagina->modello().finePeriodo, roma(15));
    // Newest day first: the 12th comes before the 5th.
    EXPECT_EQ(pagina->elenco()->schede().first()->dati().data, roma(12));
    EXPECT_TRUE(trova(QStringLiteral("completa_calendario"))->isEnabled());
    salvaPng(QStringLiteral("time_hr_timbrature"));

    // The button is a toggle: the first press keeps the days with warnings, the second brings all
    // three back.
    clicca(QStringLiteral("bottone_alert"));
    settle();
    EXPECT_EQ(visibili(), QStringList{QStringLiteral("Keyxdt_g5")});
    // Under the alert filter the period buttons are gone from the page, not merely disabled as
    // they are for person 0.
    EXPECT_EQ(trova(QStringLiteral("completa_calendario")), nullptr);
    EXPECT_EQ(trova(QStringLiteral("export_light")), nullptr);
    clicca(QStringLiteral("bottone_alert"));
    settle();
    EXPECT_EQ(visibili().size(), 3);
    EXPECT_NE(trova(QStringLiteral("completa_calendario")), nullptr);

    // A card turns to its back with a tap.
    auto *card = pagina->elenco()->schede().first()->card();
    // The click lands at mid-width, 10 pixels below the card's top edge.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 10));
    // Completes the turn, so the side shown can be checked without waiting.
    card->finishFlip();
    EXPECT_FALSE(card->isFrontShown());
}

TEST_F(TimeHRTimbratureTest, ChosenPersonNarrowsTheListUntilTutteLePersone) {
    apriComeHR();
    // Stands in for the person picker. Person 8 has one day, h12, so the list goes from three
    // cards to one.
    pagina->modello().idUtenteScelto = 8;
    pagina->modello().nomeUtenteScelto = QStringLiteral("Luca Bianchi");
    pagina->aggiorna();
    // The list is tested for null on each poll, since it may be absent while the page refreshes.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->elenco() && pagina->elenco()->schede().size() == 1; }, 5000));
    settle();
    // The seeded day calls this person "Dipendente 8", so the text proves that the label takes its
    // name from the model.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("persona_scelta"))->text(),
              QStringLiteral("ID 8 · Luca Bianchi"));
    clicca(QStringLiteral("timbratureTornaATutti"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->elenco() && pagina->elenco()->schede().size() == 3; }, 5000));
    // An empty optional means everyone; 0 would be a chosen person, as the next test shows.
    EXPECT_EQ(pagina->modello().idUtenteScelto, std::nullopt);
}

// A person without an employee number (0) cannot be sent to the server:
// while one is chosen the four period actions stay disabled and send nothing.
TEST_F(TimeHRTimbratureTest, APersonNumberedZeroLeavesThePeriodActionsDisabled) {
    apriComeHR();
    const QStringList azioni = {QStringLiteral("completa_calendario"),
                                QStringLiteral("ricalcola_azienda"), QStringLiteral("export_light"),
                                QStringLiteral("export_all")};
    // Names come out in the order of `azioni`, so the result equals `azioni` exactly when all four
    // are enabled. A missing button is left out just like a disabled one.
    const auto abilitate = [&] {
        QStringList out;
        for (const QString &nome : azioni)
            if (QWidget *w = trova(nome); w && w->isEnabled())
                out << nome;
        return out;
    };
    EXPECT_EQ(abilitate(), azioni);
    pagina->modello().idUtenteScelto = 0;
    pagina->modello().nomeUtenteScelto = QStringLiteral("Senza Numero");
    pagina->aggiorna();
    settle();
    // Since abilitate() is also empty when the buttons are missing, their presence is asserted
    // first.
    for (const QString &nome : azioni)
        ASSERT_TRUE(trova(nome)) << nome.toStdString();
    EXPECT_EQ(abilitate(), QStringList());
    // Counts calls to every server function, so a press that reached the wrong one would show too.
    const qsizetype prima = m_functions->calls().size();
    for (const QString &nome : azioni)
        clicca(nome);
    settle();
    EXPECT_EQ(m_functions->calls().size(), prima);
    EXPECT_FALSE(trova(QStringLiteral("dialog_message")));
    salvaPng(QStringLiteral("time_hr_timbrature_persona_zero"));
    clicca(QStringLiteral("timbratureTornaATutti"));
    settle();
    EXPECT_EQ(abilitate(), azioni);
}

// The people icon shows only while a company is chosen.
TEST_F(TimeHRTimbratureTest, ThePeopleIconWaitsForAChosenCompany) {
    // Two companies, neither the user's own: nothing is chosen at the start.
    scrivi(QStringLiteral("liste/acme"),
           {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Beta", "Gamma"}}});
    account(
        QStringLiteral("hr@acme.it"),
        {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 1}, {"privacy", true}});
    // apriComeHR() does not fit here: it waits for three listed days, and without a chosen company
    // that count is not expected.
    avvia();
    accedi(QStringLiteral("hr@acme.it"));
    m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("dropdown_azienda")); }, 5000));
    settle();
    // Checked after the company dropdown is there and the page has settled, so the icon is missing
    // by choice and not because the page is still loading.
    EXPECT_FALSE(trova(QStringLiteral("scegli_persona")));
    clicca(QStringLiteral("dropdown_azienda"));
    clicca(QStringLiteral("dropdown_option_0"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("scegli_persona")); }, 5000));
}

TEST_F(TimeHRTimbratureTest, ExportsOpenTheLinkOrTellTheError) {
    // One export: the button pressed, the server's answer, the `mode` expected in the call, the
    // message expected (empty when none is checked) and whether a link must open.
    struct Caso {
        const char *nome;
        const char *bottone;
        Risposta risposta;
        const char *modo;
        QString messaggio;
        bool aperto;
    };
    // The first address has blanks around it and still has to open; the second is the text "null",
    // which counts as no address.
    const Caso casi[] = {
        {"light opens", "export_light",
         successo(QJsonObject{{"url", " https://files.example.com/x.xlsx "}}), "light", QString(),
         true},
        {"all without address", "export_all", successo(QJsonObject{{"url", "null"}}), "all",
         QStringLiteral("Errore: il server non ha dato il link"), false},
        {"failure", "export_light",
         fallimento(QStringLiteral("internal"), QStringLiteral("guasto")), "light",
         QStringLiteral("Errore: guasto"), false},
    };
    apriComeHR();
    // Running total of export calls, 1 to 3 over the rows, because attendiChiamata() takes a
    // total.
    int n = 0;
    for (const Caso &c : casi) {
        const Risposta r = c.risposta;
        // Registered anew for each row: the first and third press the same button and differ only
        // in the answer.
        rispondi(QStringLiteral("exportToExcel"), [r](const QJsonObject &) { return r; });
        const qsizetype apertiPrima = m_opener->opened().size();
        clicca(QString::fromLatin1(c.bottone));
        attendiChiamata(QStringLiteral("exportToExcel"), ++n);
        const QJsonObject args = chiamate(QStringLiteral("exportToExcel")).last().args;
        // The period travels as plain dates, without time or zone.
        EXPECT_EQ(args.value("dataInizio").toString(), QStringLiteral("2026-01-01")) << c.nome;
        EXPECT_EQ(args.value("dataFine").toString(), QStringLiteral("2026-01-15")) << c.nome;
        EXPECT_EQ(args.value("azienda").toString(), QStringLiteral("Acme")) << c.nome;
        EXPECT_EQ(args.value("mode").toString(), QString::fromLatin1(c.modo)) << c.nome;
        // With everyone selected the person is left out of the call altogether.
        EXPECT_FALSE(args.contains("idUtente")) << c.nome;
        if (!c.messaggio.isEmpty()) {
            attendiMessaggio();
            EXPECT_EQ(messaggio(), c.messaggio) << c.nome;
        }
        // A link that must not open gives nothing to wait for, so a short fixed pause lets a wrong
        // one appear.
        QTest::qWait(50);
        // Compared with the count before the press, since links opened by earlier rows remain in
        // the list.
        EXPECT_EQ(m_opener->opened().size() > apertiPrima, c.aperto) << c.nome;
    }
}

TEST_F(TimeHRTimbratureTest, RecomputationDryRunConfirmationAndAppliedCall) {
    // One handler serves both steps. Without `apply` it answers the dry run, whose 3 days and 2
    // people fill the dialog; with it, the real run, whose total fills the final message.
    rispondi(QStringLiteral("ricalcolaComputoPeriodo"), [](const QJsonObject &args) {
        return args.value("apply").toBool()
                   ? successo(QJsonObject{{"totale", 3}})
                   : successo(QJsonObject{{"totale", 3}, {"utentiCoinvolti", 2}});
    });
    apriComeHR();
    clicca(QStringLiteral("ricalcola_azienda"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_message")); }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_message"))->text(),
              QStringLiteral("Verranno ricalcolati 3 giorni di 2 utenti per Acme dal 01/01/2026 "
                             "al 15/01/2026."));
    salvaPng(QStringLiteral("time_hr_timbrature_ricalcolo"));
    clicca(QStringLiteral("dialog_confirm"));
    // Two calls in total: the dry run before the dialog and the applied one after it.
    attendiChiamata(QStringLiteral("ricalcolaComputoPeriodo"), 2);
    const QJsonObject applicata = chiamate(QStringLiteral("ricalcolaComputoPeriodo")).last().args;
    EXPECT_TRUE(applicata.value("apply").toBool());
    // The confirmation joins the company and the period's year and month: Acme and 1 to 15 January
    // 2026 give "Acme/2026-01".
    EXPECT_EQ(applicata.value("conferma").toString(), QStringLiteral("Acme/2026-01"));
    attendiMessaggio();
    EXPECT_EQ(messaggio(), QStringLiteral("Ricalcolo completato: 3 giorni ricalcolati"));
}

TEST_F(TimeHRTimbratureTest, CompletaCalendarioAsksThenCreatesTheMissingDays) {
    rispondi(QStringLiteral("creaGiorniMancanti"), [](const QJsonObject &) {
        return successo(QJsonObject{{"creati", 4}});
    });
    apriComeHR();
    clicca(QStringLiteral("completa_calendario"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_message")); }, 5000));
    // This dialog writes dates without leading zeros, 1/1/2026, unlike the recomputation's
    // 01/01/2026.
    EXPECT_EQ(
        trova<QLabel>(QStringLiteral("dialog_message"))->text(),
        QStringLiteral("Aggiungo i giorni senza timbrature per TUTTI i dipendenti di Acme dal "
                       "1/1/2026 al 15/1/2026?"));
    clicca(QStringLiteral("dialog_confirm"));
    // The first call comes only after the confirmation; this operation has no dry run.
    attendiChiamata(QStringLiteral("creaGiorniMancanti"));
    const QJsonObject args = chiamate(QStringLiteral("creaGiorniMancanti")).first().args;
    EXPECT_EQ(args.value("startDate").toString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(args.value("endDate").toString(), QStringLiteral("2026-01-15"));
    attendiMessaggio();
    EXPECT_EQ(messaggio(), QStringLiteral("Flusso Completato giorni aggiunti 4"));
}

// A period operation keeps its button busy until it ends, also when the page
// is rebuilt meanwhile (its buttons with it), and presses start nothing more.
TEST_F(TimeHRTimbratureTest, PeriodOperationsStayBusyAcrossRefreshes) {
    // One period button, the server function it ends up calling and whether a dialog has to be
    // confirmed before that call.
    struct Caso {
        const char *bottone;
        const char *funzione;
        bool conferma; // the call comes after a confirmation
    };
    const Caso casi[] = {
        {"completa_calendario", "creaGiorniMancanti", true},
        {"ricalcola_azienda", "ricalcolaComputoPeriodo", false}, // its dry run
        {"export_light", "exportToExcel", false},
        {"export_all", "exportToExcel", false},
    };
    // Delay of the answers on the test's clock, which stands still until advanced, so the
    // operation stays open as long as the checks need. Being static, it is usable in the lambda
    // without a capture.
    static constexpr std::chrono::seconds kAttesa(30);
    apriComeHR();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.bottone);
        const QString bottone = QString::fromLatin1(c.bottone);
        const QString funzione = QString::fromLatin1(c.funzione);
        // One answer fits every row: `creati` is for the missing days and `totale` for the
        // recomputation.
        rispondi(funzione, [](const QJsonObject &) {
            return successo(QJsonObject{{"totale", 0}, {"creati", 0}}, kAttesa);
        });
        // Both export rows call exportToExcel, so the last row starts with one call already
        // recorded.
        const qsizetype prima = chiamate(funzione).size();
        clicca(bottone);
        if (c.conferma) {
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_confirm")); }, 5000));
            clicca(QStringLiteral("dialog_confirm"));
        }
        attendiChiamata(funzione, int(prima + 1));
        // Rebuilds the page in mid-operation. The button is looked up again by name below, because
        // the earlier widget may be gone.
        pagina->aggiorna();
        settle();
        ASSERT_TRUE(trova<FFButtonWidget>(bottone));
        EXPECT_TRUE(trova<FFButtonWidget>(bottone)->isBusy());
        if (c.conferma)
            salvaPng(QStringLiteral("time_hr_timbrature_operazione_in_corso"));
        clicca(bottone);
        clicca(bottone);
        settle();
        // Still the single call of the first press: the two presses on the busy button added none,
        // and the next check shows that they opened no dialog either.
        EXPECT_EQ(chiamate(funzione).size(), prima + 1);
        EXPECT_FALSE(trova(QStringLiteral("dialog_message")));

        // Lets the delayed answer arrive.
        m_clock.advance(kAttesa);
        // The dry run of the recomputation then asks for confirmation.
        if (QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_cancel")); }, 300))
            clicca(QStringLiteral("dialog_cancel"));
        // Each row ends with its button idle again, so the next one does not start during a
        // running operation.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return trova<FFButtonWidget>(bottone) && !trova<FFButtonWidget>(bottone)->isBusy();
            },
            5000));
        settle();
    }
}

TEST_F(TimeHRTimbratureTest, AUserWithoutHRDutiesDoesNotGetThePage) {
    // No `livelloGestione` on the account, the field that makes the other tests' users HR.
    account(QStringLiteral("anna@acme.it"), {{"azienda", "Acme"}, {"privacy", true}});
    // The real start-up plugs in the route rules.
    avviaProgramma();
    accediDalLogin(QStringLiteral("anna@acme.it"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
    // A refused navigation gives no event to wait for, so the page gets a fixed time in which it
    // could wrongly appear.
    QTest::qWait(200);
    EXPECT_NE(paginaMostrata(), QStringLiteral("orv::TimeHRTimbratureV2Widget"));
}

// A record that gains its company later: the company row and the automatic
// choice follow it.
TEST_F(TimeHRTimbratureTest, TheCompanyRowFollowsTheUsersRecord) {
    // The account has no `azienda`, so the page opens without a company row.
    const QString uid = account(QStringLiteral("hr2@acme.it"), {{"livelloGestione", "QuadroHR"},
                                                                {"name", "Giulia"},
                                                                {"surname", "Neri"},
                                                                {"numeroID", 1},
                                                                {"privacy", true}});
    avvia();
    accedi(QStringLiteral("hr2@acme.it"));
    m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
    pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
    settle();
    EXPECT_FALSE(trova(QStringLiteral("dropdown_azienda")));
    // The record is read, extended and written back whole, so the role and the other fields stay
    // as they were.
    QVariantMap utente = leggi(QStringLiteral("users/") + uid);
    utente.insert(QStringLiteral("azienda"), QStringLiteral("Acme"));
    scrivi(QStringLiteral("users/") + uid, utente);
    // The row and the automatic choice are awaited one after the other, as they need not appear in
    // the same update.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("dropdown_azienda")) != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modello().aziendaScelta == QStringLiteral("Acme"); }, 5000));
}

// The real start-up: an HR member signs in on the login page, opens
// "Timbrature" from the menu and exports the month the page opens with.
TEST_F(TimeHRTimbratureTest, ProgramPathFromTheLoginPageToAnExport) {
    account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                           {"livelloGestione", "QuadroHR"},
                                           {"name", "Giulia"},
                                           {"surname", "Neri"},
                                           {"numeroID", 1},
                                           {"privacy", true}});
    rispondi(QStringLiteral("exportToExcel"), [](const QJsonObject &) {
        return successo(QJsonObject{{"url", "https://files.example.com/mese.xlsx"}});
    });
    avviaProgramma();
    setLinkOpener(m_opener); // the start-up installs the desktop one
    accediDalLogin(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    clicca(QStringLiteral("nav_timbrature"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
    pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->elenco() && pagina->elenco()->schede().size() == 3; }, 5000));
    EXPECT_EQ(pagina->modello().aziendaScelta, QStringLiteral("Acme"));

    auto *card = pagina->elenco()->schede().first()->card();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 10));
    card->finishFlip();
    EXPECT_FALSE(card->isFrontShown());
    rispondi(QStringLiteral("calcolaTimeComputoGiornaliero"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}});
    });
    // Searched inside this card, so that the press concerns the first card's person.
    QWidget *ricalcola = card->findChild<QWidget *>(QStringLiteral("azione_ricalcolaComputo"));
    ASSERT_TRUE(ricalcola);
    QTest::mouseClick(ricalcola, Qt::LeftButton);
    attendiChiamata(QStringLiteral("calcolaTimeComputoGiornaliero"));
    // QJsonValue::toString() gives an empty string for a number, so this also checks that the id
    // is sent as text. The expected id is read from the card because persons 7 and 8 both have a
    // day on the 12th and either may come first.
    EXPECT_EQ(chiamate(QStringLiteral("calcolaTimeComputoGiornaliero"))
                  .first()
                  .args.value("IdUtente")
                  .toString(),
              QString::number(pagina->elenco()->schede().first()->dati().idUtente));

    clicca(QStringLiteral("export_light"));
    attendiChiamata(QStringLiteral("exportToExcel"));
    EXPECT_EQ(chiamate(QStringLiteral("exportToExcel")).first().args.value("mode").toString(),
              QStringLiteral("light"));
    // The link opens only after the answer has been handled, later than the recorded call.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_opener->opened().isEmpty(); }, 5000));
    EXPECT_EQ(m_opener->opened().first(),
              QUrl(QStringLiteral("https://files.example.com/mese.xlsx")));
}

// Under two other pages the page is let go; back on top it reads again and
// keeps the company, the period, the person and the alert filter chosen,
// showing a day written while it was covered.
TEST_F(TimeHRTimbratureTest, CoveredByTwoPagesItComesBackWithItsChoicesAndCurrentDays) {
    apriComeHR();
    // Person 7 leaves g5 and g12; the alert filter then leaves g5 alone.
    pagina->modello().idUtenteScelto = 7;
    pagina->modello().nomeUtenteScelto = QStringLiteral("Dipendente 7");
    pagina->aggiorna();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->elenco() && pagina->elenco()->schede().size() == 2; }, 5000));
    settle();
    clicca(QStringLiteral("bottone_alert"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return visibili() == QStringList{QStringLiteral("Keyxdt_g5")}; }, 5000));

    // The callback runs while the page is covered. The returned page replaces the old pointer,
    // whose page has been let go.
    pagina = qobject_cast<TimeHRTimbratureV2Widget *>(
        copriETorna(QStringLiteral("orv::TimeHRTimbratureV2Widget"), [&] {
            // The new day passes all the kept choices: person 7, within 1 to 15 January, with a
            // warning. It would stay out of sight if it failed one of them.
            giorno(QStringLiteral("g9"), 7, roma(9), {{"warnings", QStringList{"Manca entrata"}}});
            settle();
        }));
    ASSERT_TRUE(pagina);
    // Two visible cards show both that the filters survived, as g12 stays hidden, and that the
    // days were read again.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return pagina->elenco() && visibili().size() == 2; }, 5000));
    EXPECT_EQ(pagina->modello().aziendaScelta, QStringLiteral("Acme"));
    EXPECT_EQ(pagina->modello().inizioPeriodo, roma(1));
    EXPECT_EQ(pagina->modello().idUtenteScelto, 7);
    EXPECT_TRUE(pagina->modello().filtroAlert);
    // Newest first again: the 9th stands before the 5th.
    EXPECT_EQ(visibili(), (QStringList{QStringLiteral("Keyxdt_g9"), QStringLiteral("Keyxdt_g5")}));
    salvaPng(QStringLiteral("time_hr_timbrature_dopo_indietro"));
}

} // namespace
} // namespace orv::test
