/*
 * Drives the sheet with which HR registers an absence, from the choice of a type to the arguments
 * sent to inserimentoDirettoHR. The fixture stores a list of three types and a successful answer
 * before signing in, and apriFoglio waits until those types are in the drop-down, because the
 * tests choose them by position. The chosen type shapes the rest: one kind asks for a single day
 * with two times, sickness adds a protocol number, and the others take a first and a last day. The
 * tests then compare the recorded call and the message, or check that nothing was sent.
 */
#include "tests/app/fogli_hr/fogli_hr_test.h"
#include "time_utenti/malattia/sheet_inserisci_assenza_hr.h"

#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace orv::test {
namespace {

class InserisciAssenzaTest : public FogliHRTest {
protected:
    void SetUp() override {
        FogliHRTest::SetUp();
        rispondi(QStringLiteral("inserimentoDirettoHR"), [](const QJsonObject &) {
            return successo(QJsonObject{{"esito", "ok"}, {"richiestaDocumentId", "nuova"}});
        });
        // The order fixes the indexes used by tipo: 0 is Malattia, 1 Lutto Familiare, 2 Legge
        // 104/92. The list is stored under "TUTTE", and the Acme sheet still offers it.
        scrivi(QStringLiteral("liste/tutte"),
               {{"azienda", "TUTTE"},
                {"tipologiaAssenze", QStringList{"Malattia", "Lutto Familiare", "Legge 104/92"}}});
        entraComeHR();
    }
    // The sheet is given 15:00 on 4 March, but that hour shows up nowhere: whole days are sent
    // from midnight and hourly absences start from fixed times.
    void apriFoglio(qint64 id = 7) {
        apriMalattia(new SheetInserisciAssenzaHR(id, QStringLiteral("Mario Rossi"),
                                                 QStringLiteral("Acme"), roma(2025, 3, 4, 15)));
        // The types arrive after the sheet is shown. Choosing before all three are there would
        // click an option that does not exist yet.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            auto *d = trova<DropDownBox>(QStringLiteral("tipologia"));
            return d && d->optionCount() == 3;
        }));
    }
    // The first click opens the list, whose options are named by position, counted from 0.
    void tipo(int indice) {
        clicca(QStringLiteral("tipologia"));
        clicca(QStringLiteral("dropdown_option_%1").arg(indice));
    }
    QString bottone(const QString &nome) const {
        auto *b = trova<QAbstractButton>(nome);
        return b ? b->text() : QString();
    }
    // Expects exactly one call since the test began. The check does not stop the test, so an empty
    // list is caught before last() is used on it.
    QJsonObject inviata() const {
        const auto c = chiamate(QStringLiteral("inserimentoDirettoHR"));
        EXPECT_EQ(c.size(), 1);
        return c.isEmpty() ? QJsonObject() : c.last().args;
    }
};

TEST_F(InserisciAssenzaTest, AnHourlyAbsenceOfOneDayWithItsTimesChecked) {
    apriFoglio();
    EXPECT_EQ(bottone("data_dal"), QStringLiteral("Dal: 04/03/2025"));
    EXPECT_EQ(bottone("data_al"), QStringLiteral("Al: 04/03/2025"));
    // The note has the keyboard, and Enter there registers (here: says what is missing).
    auto *note = trova<QLineEdit>(QStringLiteral("campo_note"));
    ASSERT_EQ(QApplication::focusWidget(), note);
    QTest::keyClick(note, Qt::Key_Return);
    // Enter already acts as the register button here, and the missing type is the first thing it
    // reports.
    EXPECT_TRUE(QTest::qWaitFor([&] { return messaggio() == "Scegli la tipologia di assenza"; }));

    // Legge 104/92 is the hourly type: the end day disappears, "Dal" becomes "Giorno", and two
    // time buttons appear, set to 09:00 and 11:00.
    tipo(2);
    EXPECT_EQ(bottone("data_dal"), QStringLiteral("Giorno: 04/03/2025"));
    EXPECT_FALSE(trova(QStringLiteral("data_al")));
    EXPECT_FALSE(trova(QStringLiteral("campo_protocollo")));
    EXPECT_EQ(bottone("ora_dalle"), QStringLiteral("Dalle: 09:00"));
    EXPECT_EQ(bottone("ora_alle"), QStringLiteral("Alle: 11:00"));
    salvaPng(QStringLiteral("foglio_inserisci_assenza_oraria"));
    clicca(QStringLiteral("ora_alle"));
    // The end now equals the start, 09:00 to 09:00. Equal times are refused as well: the end must
    // be strictly later.
    scegliOra(QTime(9, 0));
    clicca(QStringLiteral("registra_assenza"));
    EXPECT_EQ(messaggio(), QStringLiteral("L'ora di fine deve seguire quella d'inizio"));
    // A refused time leaves the sheet open, so the same sheet can be corrected and sent below.
    EXPECT_FALSE(chiuso());
    EXPECT_TRUE(chiamate("inserimentoDirettoHR").isEmpty());

    clicca(QStringLiteral("ora_alle"));
    scegliOra(QTime(11, 0));
    digita(QStringLiteral("campo_note"), QStringLiteral("  visita  "));
    // Qt has a separate key code for Enter on the keypad, so this covers a different key from the
    // Key_Return pressed above.
    QTest::keyClick(trova(QStringLiteral("campo_note")), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(attendiChiusura());
    // The note goes out trimmed, "  visita  " as "visita". Both times fall on the one chosen day.
    EXPECT_EQ(inviata(), (QJsonObject{{"tipo", "assenza"},
                                      {"idUtente", 7},
                                      {"azienda", "Acme"},
                                      {"dataInizio", "2025-03-04T09:00:00.000"},
                                      {"dataFine", "2025-03-04T11:00:00.000"},
                                      {"oraria", true},
                                      {"tipoAssenza", "Legge 104/92"},
                                      {"note", "visita"}}));
    EXPECT_EQ(messaggio(), QStringLiteral("Assenza registrata per Mario Rossi"));
}

TEST_F(InserisciAssenzaTest, AWholeDaySicknessWithItsProtocolAndTheDaysKeptInOrder) {
    apriFoglio();
    tipo(0);
    ASSERT_TRUE(trova(QStringLiteral("campo_protocollo")));
    // A start after the end moves the end; an end before the start moves the start.
    clicca(QStringLiteral("data_dal"));
    // Both days begin at 4 March. Start 6 pulls the end to 6, end 2 then pulls the start back to
    // 2, and end 5 is already in order, so the start stays at 2.
    scegliData(QDate(2025, 3, 6));
    EXPECT_EQ(bottone("data_al"), QStringLiteral("Al: 06/03/2025"));
    clicca(QStringLiteral("data_al"));
    scegliData(QDate(2025, 3, 2));
    EXPECT_EQ(bottone("data_dal"), QStringLiteral("Dal: 02/03/2025"));
    clicca(QStringLiteral("data_al"));
    scegliData(QDate(2025, 3, 5));
    digita(QStringLiteral("campo_protocollo"), QStringLiteral(" INPS-77 "));
    salvaPng(QStringLiteral("foglio_inserisci_assenza_malattia"));
    clicca(QStringLiteral("registra_assenza"));
    ASSERT_TRUE(attendiChiusura());
    // The last choices give 2 to 5 March. The protocol loses its outer blanks, and the untouched
    // note has no key at all.
    EXPECT_EQ(inviata(), (QJsonObject{{"tipo", "assenza"},
                                      {"idUtente", 7},
                                      {"azienda", "Acme"},
                                      {"dataInizio", "2025-03-02T00:00:00.000"},
                                      {"dataFine", "2025-03-05T00:00:00.000"},
                                      {"oraria", false},
                                      {"tipoAssenza", "Malattia"},
                                      {"numeroProtocollo", "INPS-77"}}));
}

TEST_F(InserisciAssenzaTest, AProtocolIsSentOnlyForSicknessAndAServerRefusalIsShown) {
    rispondi(QStringLiteral("inserimentoDirettoHR"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", false}, {"motivo", "Periodo già coperto"}});
    });
    apriFoglio();
    tipo(0);
    digita(QStringLiteral("campo_protocollo"), QStringLiteral("P-1"));
    // Changing from sickness to bereavement takes the protocol field away after a number was typed
    // in it; that number must not be sent with the new type.
    tipo(1);
    EXPECT_FALSE(trova(QStringLiteral("campo_protocollo")));
    clicca(QStringLiteral("registra_assenza"));
    ASSERT_TRUE(attendiChiusura());
    const QJsonObject args = inviata();
    EXPECT_FALSE(args.contains("numeroProtocollo"));
    // Neither day was touched, so both are still the day the sheet was opened with.
    EXPECT_EQ(args.value("dataInizio"), args.value("dataFine"));
    // The sheet closes on a refusal too, and the server's reason is shown afterwards.
    EXPECT_EQ(messaggio(), QStringLiteral("Inserimento fallito: Periodo già coperto"));
}

TEST_F(InserisciAssenzaTest, RefusedOnTheDeviceBeforeAnythingIsSent) {
    // An empty `messaggio` marks the case that is checked in the protocol field itself and closed
    // without pressing the register button.
    struct Caso {
        const char *nome;
        qint64 idUtente;
        QString protocollo;
        QString messaggio;
    } casi[] = {
        {"protocol over 50 characters after trimming", 7, QString(50, QLatin1Char('x')), {}},
        {"employee number 0", 0, QString(), QStringLiteral("Errore: dipendente senza numero")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apriFoglio(c.idUtente);
        tipo(0);
        digita(QStringLiteral("campo_protocollo"), c.protocollo);
        if (c.messaggio.isEmpty()) {
            // The field itself stops at 50.
            EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_protocollo"))->text().size(), 50);
            // A click outside the sheet closes it without registering, which leaves the page free
            // for the next case.
            chiudiFuori();
            ASSERT_TRUE(attendiChiusura());
            continue;
        }
        clicca(QStringLiteral("registra_assenza"));
        EXPECT_EQ(messaggio(), c.messaggio);
        // Employee number 0 is reported with the sheet still open, so it too has to be closed from
        // outside.
        EXPECT_FALSE(chiuso());
        chiudiFuori();
        ASSERT_TRUE(attendiChiusura());
    }
    // Calls are not cleared between the cases, so this one check covers them all.
    EXPECT_TRUE(chiamate("inserimentoDirettoHR").isEmpty());
}

} // namespace
} // namespace orv::test
