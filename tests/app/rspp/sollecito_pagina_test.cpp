/*
 * Opens the archive page as different accounts and exercises its reminder popup, checking both
 * what is on screen and the arguments recorded for the inviaSollecitoRspp call. Accounts and HR
 * employees are seeded before apri(), and the reply of the call is set with rispondi() before the
 * tap that sends. From there a test taps the pill, reads or edits the popup, and taps
 * sollecito_invia. The send finishes later than the tap, so its outcome is awaited with attendi(),
 * not read at once. The last tests check who sees the pill and how it adapts to the window width.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "platform/core/clock.h"
#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"
#include "rspp/popup_sollecito.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orv::test {
namespace {

// Fill colour of a chosen chip. scelto() compares it exactly, so a change of shade in the popup
// must be repeated here or every chip reads as not chosen.
const QColor kScelto(0xFB, 0xE3, 0x8B);

// Rita follows Acme and Beta; the reminder button sits on the action line.
class SollecitoPaginaTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        // Both installs follow the base set-up and precede any apri(), so the page is opened with
        // these actions already in place.
        installaAzioniCartelle();
        installaAzioniSibe();
    }
    // Adds an Acme employee at level QuadroHR, which the popup lists as hr_ followed by the uid.
    // The e-mail is passed on untouched, so a test can give one made of blanks.
    void hr(const QString &uid, const QString &nome, const QString &email) {
        dipendente(uid, QStringLiteral("Acme"), nome, QStringLiteral("Hr"), 0,
                   {{"livelloGestione", "QuadroHR"}, {"email", email}});
    }
    // A failed ASSERT_TRUE here leaves only this helper: the test that called it goes on to its
    // next line.
    void apriSollecito() {
        tocca(QStringLiteral("pill_sollecito"));
        ASSERT_TRUE(trova(QStringLiteral("popup_sollecito")));
    }
    bool scelto(const QString &chip) const { return sfondo(chip) == kScelto; }
    // Gives an empty object when no call was recorded, as last() must not be used on an empty
    // list. Lookups on it then yield undefined values.
    QJsonObject ultimaChiamata() const {
        const QList<Chiamata> c = chiamate(QStringLiteral("inviaSollecitoRspp"));
        return c.isEmpty() ? QJsonObject() : c.last().args;
    }
};

TEST_F(SollecitoPaginaTest, WithoutHrTheMailboxAloneReceivesIt) {
    rspp();
    // The number in the reply, not the number of chips chosen, feeds the closing message: 1 gives
    // the singular "destinatario".
    rispondi(QStringLiteral("inviaSollecitoRspp"), [](const QJsonObject &) {
        return successo(QJsonObject{{"inviate", 1}});
    });
    ASSERT_TRUE(apri());
    apriSollecito();
    auto *nota = trova<QLabel>(QStringLiteral("sollecito_nota"));
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->text(),
              QStringLiteral(
                  "Nessun HR nell'ambito: il sollecito va solo alla casella HR delle aziende."));
    // With no HR to pick, the mailbox and the copy to the sender are already on, so the popup can
    // be sent as it opens.
    EXPECT_TRUE(scelto(QStringLiteral("chip_casella_hr")));
    EXPECT_TRUE(scelto(QStringLiteral("chip_copia")));
    EXPECT_FALSE(trova<QLineEdit>(QStringLiteral("sollecito_oggetto"))->text().isEmpty());
    EXPECT_FALSE(trova<QPlainTextEdit>(QStringLiteral("sollecito_testo"))->toPlainText().isEmpty());
    salvaPng(QStringLiteral("sollecito_senza_hr"));

    tocca(QStringLiteral("sollecito_invia"));
    // The popup closes only after the reply has arrived, so waiting for it to go also ensures that
    // the message below is the final one.
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("popup_sollecito")); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Sollecito inviato a 1 destinatario"));
    const QJsonObject args = ultimaChiamata();
    // QJsonObject returns its keys in alphabetical order, hence the order of this list. Comparing
    // the whole list also catches an argument added or dropped.
    EXPECT_EQ(args.keys(), (QStringList{"aziende", "copiaAlMittente", "destinatariUid",
                                        "includiCasellaHr", "oggetto", "testo"}));
    EXPECT_EQ(args.value("aziende").toArray(), (QJsonArray{"Acme", "Beta"}));
    // The uid list is sent even when empty; the mailbox flag alone then names the recipient.
    EXPECT_TRUE(args.value("destinatariUid").toArray().isEmpty());
    EXPECT_TRUE(args.value("includiCasellaHr").toBool());
    EXPECT_TRUE(args.value("copiaAlMittente").toBool());
}

// Enter in the subject sends, as the button does; the text keeps its Enter.
TEST_F(SollecitoPaginaTest, EnterInTheSubjectSends) {
    rspp();
    rispondi(QStringLiteral("inviaSollecitoRspp"), [](const QJsonObject &) {
        return successo(QJsonObject{{"inviate", 1}});
    });
    ASSERT_TRUE(apri());
    apriSollecito();
    auto *testo = trova<QPlainTextEdit>(QStringLiteral("sollecito_testo"));
    testo->setFocus();
    QTest::keyClick(testo, Qt::Key_Return);
    // Pending events are run before counting the calls, otherwise a send started by the key press
    // could be missed.
    settle();
    EXPECT_TRUE(chiamate(QStringLiteral("inviaSollecitoRspp")).isEmpty());
    auto *oggetto = trova<QLineEdit>(QStringLiteral("sollecito_oggetto"));
    oggetto->setFocus();
    QTest::keyClick(oggetto, Qt::Key_Return);
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("popup_sollecito")); }));
    EXPECT_EQ(chiamate(QStringLiteral("inviaSollecitoRspp")).size(), 1);
}

TEST_F(SollecitoPaginaTest, RecipientsChecksAndAFailedSendKeepTheInput) {
    rspp();
    hr(QStringLiteral("ugo"), QStringLiteral("Ugo"), QStringLiteral("ugo@acme.it"));
    // An e-mail made of blanks counts as none: Eva is listed with "(senza email)" and starts off
    // not chosen.
    hr(QStringLiteral("eva"), QStringLiteral("Eva"), QStringLiteral("  "));
    ASSERT_TRUE(apri());
    apriSollecito();
    // The note belongs to the case without any HR. One HR in the list is enough to remove it.
    EXPECT_FALSE(trova(QStringLiteral("sollecito_nota")));
    EXPECT_TRUE(scelto(QStringLiteral("hr_ugo")));
    EXPECT_FALSE(scelto(QStringLiteral("hr_eva")));
    EXPECT_TRUE(trova(QStringLiteral("hr_eva"))
                    ->findChild<QLabel *>()
                    ->text()
                    .endsWith(QStringLiteral("Eva Hr (senza email)")));
    salvaPng(QStringLiteral("sollecito_hr"));

    // Nobody chosen and the mailbox off: the copy to me alone is no recipient.
    tocca(QStringLiteral("hr_ugo"));
    tocca(QStringLiteral("chip_casella_hr"));
    // A tap on an HR without an address changes nothing, so after these three taps only the copy
    // to the sender is still on.
    tocca(QStringLiteral("hr_eva"));
    EXPECT_FALSE(scelto(QStringLiteral("hr_eva")));
    tocca(QStringLiteral("sollecito_invia"));
    EXPECT_EQ(messaggio(), QStringLiteral("Scegli almeno un destinatario"));

    // Choosing Ugo again satisfies the recipient check, so the subject made of blanks is now the
    // only reason for the refusal.
    tocca(QStringLiteral("hr_ugo"));
    digita(QStringLiteral("sollecito_oggetto"), QStringLiteral("   "));
    tocca(QStringLiteral("sollecito_invia"));
    EXPECT_EQ(messaggio(), QStringLiteral("Oggetto e testo non possono essere vuoti"));
    // Both refusals happen before the call is made, so nothing has been recorded so far.
    EXPECT_TRUE(chiamate(QStringLiteral("inviaSollecitoRspp")).isEmpty());

    rispondi(QStringLiteral("inviaSollecitoRspp"), [](const QJsonObject &) {
        return fallimento(QStringLiteral("permission-denied"), QStringLiteral("Non autorizzato"));
    });
    // The blanks around the word serve two checks: the field keeps them after the failure, while
    // the call that succeeds receives "Documenti".
    digita(QStringLiteral("sollecito_oggetto"), QStringLiteral("  Documenti  "));
    tocca(QStringLiteral("sollecito_invia"));
    // A failed send leaves the popup open, so the wait is on the message instead of on the popup
    // closing.
    EXPECT_TRUE(attendi([&] { return messaggio().startsWith(QStringLiteral("Invio")); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Invio fallito: Exception: Non autorizzato"));
    ASSERT_TRUE(trova(QStringLiteral("popup_sollecito")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("sollecito_oggetto"))->text(),
              QStringLiteral("  Documenti  "));
    EXPECT_TRUE(scelto(QStringLiteral("hr_ugo")));
    EXPECT_FALSE(scelto(QStringLiteral("chip_casella_hr")));

    rispondi(QStringLiteral("inviaSollecitoRspp"),
             [](const QJsonObject &) { return successo(QJsonObject{}); });
    // Sends again without touching a field, so the arguments checked below come from the input
    // kept after the failure.
    tocca(QStringLiteral("sollecito_invia"));
    // The failed call is counted too, giving 2; the two refused taps added none.
    EXPECT_EQ(chiamate(QStringLiteral("inviaSollecitoRspp")).size(), 2);
    EXPECT_TRUE(attendi([&] { return !trova(QStringLiteral("popup_sollecito")); }));
    // A reply without "inviate" reads as 0 and takes the plural; it is still a success and closes
    // the popup.
    EXPECT_EQ(messaggio(), QStringLiteral("Sollecito inviato a 0 destinatari"));
    const QJsonObject args = ultimaChiamata();
    EXPECT_EQ(args.value("oggetto").toString(), QStringLiteral("Documenti"));
    EXPECT_EQ(args.value("destinatariUid").toArray(), QJsonArray{"ugo"});
    EXPECT_FALSE(args.value("includiCasellaHr").toBool());
    // A draft for a sender without a name ends in a line break; the text that is sent must not.
    EXPECT_FALSE(args.value("testo").toString().endsWith(QLatin1Char('\n')));
}

// The e-mail is dated at the tap, even when the page was last drawn the day before.
TEST_F(SollecitoPaginaTest, DatedAtTheTap) {
    rspp();
    ASSERT_TRUE(apri());
    const QDate domani = core::clock().today().addDays(1);
    // Five past midnight in Rome is still the previous day in UTC, so this catches a date taken in
    // the wrong zone as well as one kept from when the page was opened.
    m_clock.setNow(QDateTime(domani, QTime(0, 5), core::romeTimeZone()));
    apriSollecito();
    const QString data = domani.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(trova<QLineEdit>(QStringLiteral("sollecito_oggetto"))->text().endsWith(data));
    EXPECT_TRUE(trova<QPlainTextEdit>(QStringLiteral("sollecito_testo"))
                    ->toPlainText()
                    .contains(QStringLiteral("» al ") + data));
}

// Every failed call reads "Exception: " before its error, a time-out and a
// lost connection included.
TEST_F(SollecitoPaginaTest, EveryFailureOfTheCallReadsAsAnException) {
    rspp();
    ASSERT_TRUE(apri());
    apriSollecito();
    const struct {
        const char *codice;
        const char *testo;
        const char *atteso;
    } casi[] = {
        {"deadline-exceeded", "Tempo scaduto", "Invio fallito: Exception: Tempo scaduto"},
        {"unavailable", "Connessione persa", "Invio fallito: Exception: Connessione persa"},
        {"internal", "Errore del server", "Invio fallito: Exception: Errore del server"},
    };
    // One popup serves all three rounds, since a failure leaves it open. The expected texts all
    // differ, so the message of the previous round cannot satisfy the wait of the next.
    for (const auto &c : casi) {
        const QString codice = QString::fromLatin1(c.codice);
        const QString testo = QString::fromUtf8(c.testo);
        rispondi(QStringLiteral("inviaSollecitoRspp"),
                 [codice, testo](const QJsonObject &) { return fallimento(codice, testo); });
        tocca(QStringLiteral("sollecito_invia"));
        EXPECT_TRUE(attendi([&] { return messaggio() == QString::fromUtf8(c.atteso); }))
            << c.codice << " " << messaggio().toStdString();
        EXPECT_TRUE(trova(QStringLiteral("popup_sollecito"))) << c.codice;
    }
}

TEST_F(SollecitoPaginaTest, ButtonHiddenForADoctorAlone) {
    account(QStringLiteral("medico@studio.it"), {{"azienda", "Studio"},
                                                 {"aziendeSeguiteMedico", QStringList{"Acme"}},
                                                 {"figureEsterne", QStringList{"medico"}}});
    ASSERT_TRUE(apri(QStringLiteral("medico@studio.it")));
    // The action line is checked first: it shows that the page was drawn, so the missing pill
    // comes from the role and not from an empty page.
    EXPECT_TRUE(trova(QStringLiteral("linea_azioni")));
    EXPECT_FALSE(trova(QStringLiteral("pill_sollecito")));
}

TEST_F(SollecitoPaginaTest, ButtonHiddenForAnEmployerAlone) {
    // An employer gets the same result as the doctor: the line is drawn but the reminder is left
    // out.
    account(QStringLiteral("datore@acme.it"), {{"azienda", "Acme"}, {"datoreDi", "Acme"}});
    ASSERT_TRUE(apri(QStringLiteral("datore@acme.it")));
    EXPECT_TRUE(trova(QStringLiteral("linea_azioni")));
    EXPECT_FALSE(trova(QStringLiteral("pill_sollecito")));
}

TEST_F(SollecitoPaginaTest, LabelOnlyFrom700Wide) {
    rspp();
    ASSERT_TRUE(apri(kRspp, 700));
    auto *b = trova<PillolaAvviso>(QStringLiteral("pill_sollecito"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->testo(), QStringLiteral("Sollecito"));
    // One pixel below the limit: at 700 the label is there, at 699 the pill stays but its text is
    // empty.
    m_app->window()->resize(699, m_app->window()->height());
    EXPECT_TRUE(attendi([&] {
        // The pill is looked up again at each poll, so the check does not depend on the earlier
        // pointer surviving the resize.
        auto *p = trova<PillolaAvviso>(QStringLiteral("pill_sollecito"));
        return p && p->testo().isEmpty();
    }));
}

} // namespace
} // namespace orv::test
