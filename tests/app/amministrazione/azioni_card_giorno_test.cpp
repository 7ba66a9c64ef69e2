/*
 * Drives the action buttons on the back of a day's card with mouse clicks and checks what reaches
 * the server and what HR is told. A test seeds days and requests first, then opens the page, sets
 * the canned server replies, turns a card and presses a button. The outcome is read from the
 * arguments of the recorded calls, the current message and the open overlays. Replies with a delay
 * wait on the test clock, which lets a test look at the page, or close it, while a call is still
 * running.
 */
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_widget.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tests/app/amministrazione/time_hr_timbrature_fixture.h"
#include "time_utenti/registro/sheet_registro_modifiche.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The back of a day's card on the HR clock-in page, as HR uses it.
class AzioniCardGiornoTest : public TimeHRTimbratureTest {
protected:
    // The card of document `id`, turned to its back.
    TimeComputoGiornalieroQuadroV11Widget *retro(const QString &id) {
        // The list makes the card when it comes into view.
        if (auto *s = pagina->elenco()->scheda(id)) {
            // The turn is finished at once and events are settled, so callers find and click the
            // buttons on a card that is already turned.
            s->card()->flip();
            s->card()->finishFlip();
            settle();
            return s;
        }
        // A fatal assertion can't be used in a function that returns a value, so a missing card is
        // recorded here and the caller gets null.
        ADD_FAILURE() << "no card " << id.toStdString();
        return nullptr;
    }
    // Null when the card doesn't offer the action; the tests rely on this to check that a button
    // is absent.
    QWidget *azione(TimeComputoGiornalieroQuadroV11Widget *s, const QString &chiave) {
        return s->findChild<QWidget *>(QStringLiteral("azione_") + chiave);
    }
    // The assertion leaves only this helper: after a missing button the test is marked failed but
    // goes on with its next line.
    void premi(TimeComputoGiornalieroQuadroV11Widget *s, const QString &chiave) {
        QWidget *b = azione(s, chiave);
        ASSERT_TRUE(b) << chiave.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // A request of `tipo` in the all-requests collection for employee 7 of Acme.
    void richiesta(const QString &id, QVariantMap campi) {
        // These inserts replace equal keys in `campi`, so a caller can't choose another employee,
        // company or state. The map is a copy and the caller's own stays as it was.
        campi.insert(QStringLiteral("IdUtente"), 7);
        campi.insert(QStringLiteral("azienda"), QStringLiteral("Acme"));
        campi.insert(QStringLiteral("statoRichiesta"), QStringLiteral("positivo"));
        scrivi(QStringLiteral("tutteLeRichieste/") + id, campi);
    }
    // Without `ritardo` the reply has no delay; with one, the tests move `m_clock` on by the same
    // amount to let it arrive. The handler keeps its own copy of the delay because it runs after
    // this function has returned.
    void rispondiOk(const QString &funzione, std::chrono::milliseconds ritardo = {}) {
        rispondi(funzione, [ritardo](const QJsonObject &) {
            return successo(QJsonObject{{"success", true}}, ritardo);
        });
    }
    // One entry for each label, so `contains` on the result matches the whole text of a label and
    // not a part of it.
    QStringList testiAperti() const {
        QStringList out;
        for (ui::ModalOverlay *o : ui::ModalOverlay::openOverlays(m_app->window()))
            for (QLabel *l : o->findChildren<QLabel *>())
                out << l->text();
        return out;
    }
    // Waits up to five seconds of real time while events are processed, apart from `m_clock`. A
    // timeout only returns false, so callers must assert the result.
    bool attendi(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 5000); }
};

TEST_F(AzioniCardGiornoTest, TheBackShowsTheActionsTheDayAllows) {
    // This day has an absence, leave hours and an entry in `timRimoAgg`, so all ten actions are
    // expected on one card.
    giorno(QStringLiteral("m5"), 7, roma(6),
           {{"assenzaGiustTipo", "Malattia"},
            {"ferieHM", "04:00"},
            {"timRimoAgg", QVariantList{roma(6, 9)}}});
    // The same absence as m5 but employee number 0, so the number is what makes the actions go.
    giorno(QStringLiteral("z5"), 0, roma(6), {{"assenzaGiustTipo", "Malattia"}});
    apriComeHR(5);

    auto *pieno = retro(QStringLiteral("m5"));
    for (const char *chiave : {"aggiungiTimbratura", "inserisciFerie", "inserisciAssenza",
                               "protocolloMalattia", "eliminaAssenza", "eliminaFerie", "noteGiorno",
                               "dividiNotturne", "ricalcolaComputo", "registroModifiche"})
        EXPECT_TRUE(azione(pieno, QString::fromLatin1(chiave))) << chiave;
    // The icon is expected red on m5, which was given a `timRimoAgg` entry, and teal on g12 below.
    auto *registro =
        qobject_cast<TesselFlowIconButton *>(azione(pieno, QStringLiteral("registroModifiche")));
    EXPECT_EQ(registro->iconColor(), TesselFlowTheme::of(nullptr)->redErrorV2());
    EXPECT_EQ(azione(pieno, QStringLiteral("noteGiorno"))->toolTip(),
              QStringLiteral("Note del giorno"));
    salvaPng(pieno, QStringLiteral("card_giorno_azioni_hr"));

    auto *semplice = retro(QStringLiteral("g12"));
    // These three depend on the day's data: the later tests find the first two on a day with only
    // an absence, and the leave deletion on a day with only `ferieHM`.
    EXPECT_FALSE(azione(semplice, QStringLiteral("protocolloMalattia")));
    EXPECT_FALSE(azione(semplice, QStringLiteral("eliminaAssenza")));
    EXPECT_FALSE(azione(semplice, QStringLiteral("eliminaFerie")));
    EXPECT_EQ(
        qobject_cast<TesselFlowIconButton *>(azione(semplice, QStringLiteral("registroModifiche")))
            ->iconColor(),
        TesselFlowTheme::of(nullptr)->tealPrimaryV2());
    // Proves that the control exists under this name, so its absence on z5 below means something.
    EXPECT_TRUE(semplice->findChild<QWidget *>(QStringLiteral("elimina_timbratura_08:00")));

    // No employee number: no action and no delete control.
    auto *senzaNumero = retro(QStringLiteral("z5"));
    EXPECT_FALSE(senzaNumero->findChild<QWidget *>(QStringLiteral("azioni_giorno")));
    EXPECT_FALSE(senzaNumero->findChild<QWidget *>(QStringLiteral("elimina_timbratura_08:00")));
}

TEST_F(AzioniCardGiornoTest, AClockInIsDeletedUnderTheLoadingSheet) {
    giorno(QStringLiteral("c6"), 7, roma(6), {{"codiceTimbrComp", "7_Acme_20260106"}});
    apriComeHR(4);
    // The delay holds the reply back until the clock moves, which leaves time to look at the
    // loading sheet.
    rispondiOk(QStringLiteral("eliminaTimbratura"), 100ms);
    auto *s = retro(QStringLiteral("c6"));
    QTest::mouseClick(s->findChild<QWidget *>(QStringLiteral("elimina_timbratura_16:00")),
                      Qt::LeftButton);
    // Must come before the clock is advanced: once the reply is in, the sheet closes.
    ASSERT_TRUE(attendi([this] { return testiAperti().contains("Cancellazione In Corso"); }));
    EXPECT_TRUE(testiAperti().contains(QStringLiteral("Attendere...")));
    m_clock.advance(100ms);
    attendiChiamata(QStringLiteral("eliminaTimbratura"));
    const QJsonObject args = chiamate(QStringLiteral("eliminaTimbratura")).first().args;
    // The code comes from the day's `codiceTimbrComp`, not from the document id c6. The hour in
    // the control's name goes out unchanged with a Z, 16:00 as 16:00:00.000Z, and the employee
    // number 7 goes as text.
    EXPECT_EQ(args.value("codiceDocTimbratura"), "7_Acme_20260106");
    EXPECT_EQ(args.value("orarioTimbratura"), "2026-01-06T16:00:00.000Z");
    EXPECT_EQ(args.value("azienda"), "Acme");
    EXPECT_EQ(args.value("idUtente"), "7");
    ASSERT_TRUE(attendi([this] { return messaggio() == QStringLiteral("Flusso Completato"); }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app->window()).isEmpty());

    // A day without its computation code: refused before the server.
    auto *senzaCodice = retro(QStringLiteral("g12"));
    QTest::mouseClick(senzaCodice->findChild<QWidget *>(QStringLiteral("elimina_timbratura_08:00")),
                      Qt::LeftButton);
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    // The message lists all four parameters, not just the missing one: g12 does have an employee
    // and a company, as the recompute test shows.
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: Parametri obbligatori mancanti: "
                                          "codiceDocTimbratura, orarioTimbratura, azienda, "
                                          "idUtente"));
    // The one call is the deletion on c6; the refused click added none.
    EXPECT_EQ(chiamate(QStringLiteral("eliminaTimbratura")).size(), 1);
}

TEST_F(AzioniCardGiornoTest, ALeaveLosesOneDayOrGoesWhole) {
    giorno(QStringLiteral("f5"), 7, roma(5), {{"ferieHM", "08:00"}});
    giorno(QStringLiteral("f9"), 7, roma(9), {{"ferieHM", "08:00"}});
    // Runs from 3 to 7 January, so f5 on the 5th is one day among several and HR gets to choose
    // between that day and the whole period.
    richiesta(QStringLiteral("lunga"),
              {{"tipoRichiesta", "ferie"}, {"inizioFerie", roma(3)}, {"fineFerie", roma(7, 18)}});
    // Starts and ends on 9 January, the end at a later hour, so it counts as a single day and
    // there is nothing to split.
    richiesta(QStringLiteral("breve"),
              {{"tipoRichiesta", "ferie"}, {"inizioFerie", roma(9)}, {"fineFerie", roma(9, 18)}});
    apriComeHR(5);
    rispondiOk(QStringLiteral("rimuoviGiornoFerieHR"));
    // The call itself succeeds and only its payload reports the failure, with no reason, so the
    // message falls back to an unknown error.
    rispondi(QStringLiteral("eliminaFerieHR"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", false}});
    });

    auto *cinque = retro(QStringLiteral("f5"));
    premi(cinque, QStringLiteral("eliminaFerie"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("scelta_giorno")) != nullptr; }));
    EXPECT_TRUE(testiAperti().contains(QStringLiteral("Ferie di Dipendente 7")));
    EXPECT_EQ(trova<QAbstractButton>(QStringLiteral("scelta_giorno"))->text(),
              QStringLiteral("SOLO IL 05/01"));
    EXPECT_EQ(trova<QAbstractButton>(QStringLiteral("scelta_tutto"))->text(),
              QStringLiteral("TUTTO IL PERIODO"));
    salvaPng(QStringLiteral("card_giorno_elimina_ferie"));
    clicca(QStringLiteral("scelta_giorno"));
    attendiChiamata(QStringLiteral("rimuoviGiornoFerieHR"));
    // The day goes out year first, though the button shows 05/01. The id is that of the request
    // covering the day, not that of the card.
    EXPECT_EQ(chiamate(QStringLiteral("rimuoviGiornoFerieHR")).first().args.value("giorno"),
              "2026-01-05");
    EXPECT_EQ(
        chiamate(QStringLiteral("rimuoviGiornoFerieHR")).first().args.value("richiestaDocumentId"),
        "lunga");
    ASSERT_TRUE(
        attendi([this] { return messaggio() == QStringLiteral("Giorno tolto dalle ferie"); }));

    // One day: the plain question; the server's failure without a reason.
    auto *nove = retro(QStringLiteral("f9"));
    premi(nove, QStringLiteral("eliminaFerie"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("scelta_tutto")) != nullptr; }));
    // Checked only after the dialog is known to be open; before that the button would be missing
    // anyway.
    EXPECT_FALSE(trova(QStringLiteral("scelta_giorno")));
    EXPECT_TRUE(testiAperti().contains(
        QStringLiteral("Eliminare le ferie dal 09/01/2026 al 09/01/2026 di Dipendente 7?")));
    clicca(QStringLiteral("scelta_annulla"));
    // Has to be checked before the second, confirmed attempt, while the list of calls is still
    // empty if cancelling sent nothing.
    EXPECT_TRUE(chiamate(QStringLiteral("eliminaFerieHR")).isEmpty());
    premi(nove, QStringLiteral("eliminaFerie"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("scelta_tutto")) != nullptr; }));
    clicca(QStringLiteral("scelta_tutto"));
    attendiChiamata(QStringLiteral("eliminaFerieHR"));
    ASSERT_TRUE(attendi([this] {
        return messaggio() == QStringLiteral("Operazione fallita: errore sconosciuto");
    }));

    // No leave behind the card's hours.
    auto *dodici = retro(QStringLiteral("g12"));
    EXPECT_FALSE(azione(dodici, QStringLiteral("eliminaFerie")));
}

// A deletion whose card closes during the call still tells its outcome.
TEST_F(AzioniCardGiornoTest, TheDeletionOutcomeIsShownAfterTheCardClosed) {
    // One round of the loop: the action's key, the object name of the confirming button, the
    // server function it calls and the message expected at the end.
    struct Caso {
        const char *azione;
        const char *scelta;
        const char *funzione;
        const char *messaggio;
    };
    const Caso casi[] = {
        {"eliminaAssenza", "scelta_elimina", "eliminaAssenzaHR", "Assenza eliminata"},
        {"eliminaFerie", "scelta_tutto", "eliminaFerieHR", "Ferie eliminate"},
    };
    giorno(QStringLiteral("a6"), 7, roma(6), {{"assenzaGiustTipo", "Malattia"}});
    giorno(QStringLiteral("f9"), 7, roma(9), {{"ferieHM", "08:00"}});
    richiesta(QStringLiteral("malattia"), {{"tipoRichiesta", "assenzaGiustificata"},
                                           {"tipoAssenzaGiust", "Malattia"},
                                           {"dataInizioAssenzaGiust", roma(6)},
                                           {"dataFineAssenzaGiust", roma(6, 18)}});
    richiesta(QStringLiteral("breve"),
              {{"tipoRichiesta", "ferie"}, {"inizioFerie", roma(9)}, {"fineFerie", roma(9, 18)}});
    apriComeHR(5);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.azione);
        // The first round uses the page opened above and pops it. The next one finds `pagina`
        // null, opens the page again and points `pagina` at the new one.
        if (!pagina) {
            m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
            ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
            pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
            // Five is the count given to `apriComeHR` above; the cards must be listed before
            // `retro` looks for one.
            ASSERT_TRUE(attendi(
                [this] { return pagina->elenco() && pagina->elenco()->giorniMostrati() == 5; }));
            settle();
        }
        // Long enough to keep the call open while the page is popped, since the reply waits for
        // the clock to advance by 5s.
        rispondiOk(QString::fromLatin1(c.funzione), 5s);
        auto *card = retro(QString::fromLatin1(c.azione) == QLatin1String("eliminaAssenza")
                               ? QStringLiteral("a6")
                               : QStringLiteral("f9"));
        premi(card, QString::fromLatin1(c.azione));
        ASSERT_TRUE(attendi([&] { return trova(QString::fromLatin1(c.scelta)) != nullptr; }));
        clicca(QString::fromLatin1(c.scelta));
        attendiChiamata(QString::fromLatin1(c.funzione));
        // Becomes null when the card is destroyed, where a plain pointer would dangle. The wait on
        // it must end before the clock moves, or the reply could reach a living card and the test
        // would prove nothing.
        QPointer<QWidget> chiusa(card);
        m_app->router()->pop();
        ASSERT_TRUE(attendi([&] { return chiusa.isNull(); }));
        m_clock.advance(5s);
        // The two rounds expect different texts, so a message left from the first can't satisfy
        // the second.
        ASSERT_TRUE(attendi([&] { return messaggio() == QString::fromUtf8(c.messaggio); }))
            << messaggio().toStdString();
    }
}

TEST_F(AzioniCardGiornoTest, AbsenceDeletionAndTheSicknessProtocolLookUpTheirRequest) {
    giorno(QStringLiteral("a6"), 7, roma(6), {{"assenzaGiustTipo", "Malattia"}});
    // No request covers 8 January, so this card leads to the not-found message.
    giorno(QStringLiteral("a8"), 7, roma(8), {{"assenzaGiustTipo", "Lutto"}});
    richiesta(QStringLiteral("studio"), {{"tipoRichiesta", "assenzaGiustificata"},
                                         {"tipoAssenzaGiust", "Permesso studio"},
                                         {"dataInizioAssenzaGiust", roma(6)},
                                         {"dataFineAssenzaGiust", roma(6, 18)}});
    apriComeHR(5);
    rispondi(QStringLiteral("eliminaAssenzaHR"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", false}});
    });

    auto *sei = retro(QStringLiteral("a6"));
    // The card says sickness, the day's request is another kind.
    premi(sei, QStringLiteral("protocolloMalattia"));
    ASSERT_TRUE(attendi(
        [this] { return messaggio() == QStringLiteral("Comunicazione di malattia non trovata"); }));
    premi(sei, QStringLiteral("eliminaAssenza"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("scelta_elimina")) != nullptr; }));
    // The kind in the question comes from the request found for the day, not from the card, which
    // says Malattia.
    EXPECT_TRUE(testiAperti().contains(
        QStringLiteral("Eliminare Permesso studio dal 06/01/2026 al 06/01/2026 di Dipendente 7?")));
    clicca(QStringLiteral("scelta_elimina"));
    attendiChiamata(QStringLiteral("eliminaAssenzaHR"));
    EXPECT_EQ(
        chiamate(QStringLiteral("eliminaAssenzaHR")).first().args.value("richiestaDocumentId"),
        "studio");
    ASSERT_TRUE(attendi([this] {
        return messaggio() == QStringLiteral("Eliminazione fallita: errore sconosciuto");
    }));

    auto *otto = retro(QStringLiteral("a8"));
    premi(otto, QStringLiteral("eliminaAssenza"));
    ASSERT_TRUE(attendi([this] { return messaggio() == QStringLiteral("Assenza non trovata"); }));
    // Reads fail only from here on, after the page has loaded. The same press now gives another
    // message, so a failed read is told apart from a request that doesn't exist, and the lookup is
    // seen to read again each time.
    falliscanoLetture(QStringLiteral("unavailable"));
    premi(otto, QStringLiteral("eliminaAssenza"));
    ASSERT_TRUE(attendi([this] {
        return messaggio() == QStringLiteral("Errore nel recupero dell'assenza giustificata");
    }));
}

TEST_F(AzioniCardGiornoTest, RecomputeSplitAndSheets) {
    apriComeHR();
    rispondi(QStringLiteral("calcolaTimeComputoGiornaliero"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("internal"), QStringLiteral("calcolo rotto"));
    });
    auto *s = retro(QStringLiteral("g12"));
    premi(s, QStringLiteral("ricalcolaComputo"));
    attendiChiamata(QStringLiteral("calcolaTimeComputoGiornaliero"));
    const QJsonObject args = chiamate(QStringLiteral("calcolaTimeComputoGiornaliero")).first().args;
    // The keys differ from those of the clock-in deletion, which sends `idUtente` and `azienda`;
    // JSON keys are case-sensitive.
    EXPECT_EQ(args.value("IdUtente"), "7");
    EXPECT_EQ(args.value("IdAzienda"), "Acme");
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_TRUE(messaggio().contains(QStringLiteral("calcolo rotto")));
    // No overlay may stay open after the failure, or it would cover the page.
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app->window()).isEmpty());

    premi(s, QStringLiteral("dividiNotturne"));
    // The recompute error may still be showing, so the wait is for a text without its word
    // "calcolo". An empty message would pass that too, hence the check that follows.
    ASSERT_TRUE(attendi([this] { return !messaggio().contains(QStringLiteral("calcolo")); }));
    EXPECT_FALSE(messaggio().isEmpty());

    premi(s, QStringLiteral("aggiungiTimbratura"));
    ASSERT_TRUE(attendi(
        [this] { return m_app->window()->findChild<BSaddTimbraturaV2Widget *>() != nullptr; }));
    // The sheet just opened is the last overlay; it is closed before the next action opens its
    // own.
    ui::ModalOverlay::openOverlays(m_app->window()).last()->dismiss();
    settle();
    premi(s, QStringLiteral("registroModifiche"));
    ASSERT_TRUE(attendi(
        [this] { return m_app->window()->findChild<SheetRegistroModifiche *>() != nullptr; }));
}

// The night split still reading when two pages cover the page: the page
// stays whole and shows the split's outcome once its reads go on, also when
// the day changed meanwhile and the card made its buttons again.
TEST_F(AzioniCardGiornoTest, NightSplitHeldWhileCoveredShowsItsMessage) {
    apriComeHR();
    auto *s = retro(QStringLiteral("g12"));
    ASSERT_TRUE(s);
    // Reads are held before the press, so the split can't finish until they are released below.
    trattieniLetture();
    // Taken before the day changes: it turns null when the card destroys this button, which shows
    // that the buttons were really made again while the split was waiting.
    const QPointer<QWidget> bottone = azione(s, QStringLiteral("dividiNotturne"));
    premi(s, QStringLiteral("dividiNotturne"));
    unisci(QStringLiteral("timeComputoGiornaliero/g12"), {{"wsHM", "07:00"}});
    ASSERT_TRUE(attendi([&] { return !bottone; })) << "the card kept its buttons";
    // Still no message, so the split is pending when the page gets covered.
    EXPECT_TRUE(messaggio().isEmpty());
    // The reads are released inside the callback, while the page is covered, so the message must
    // come from a split that outlived its own button.
    ASSERT_TRUE(copriConAzioneInCorso(QStringLiteral("orv::TimeHRTimbratureV2Widget"), [&] {
        rilasciaLetture();
        EXPECT_TRUE(attendi([this] {
            return messaggio().startsWith(QStringLiteral("Errore: documento computo"));
        })) << messaggio().toStdString();
    }));
}

} // namespace
} // namespace orv::test
