/*
 * Drives the clock-in history page from sign-in to the rows on screen. A test writes day
 * documents, apri signs in and opens the page, and the helpers then read the month title, rows,
 * totals or empty notice from the widgets. Rows follow live queries, so the tests wait up to five
 * seconds for the expected list before they check details. The clock decides the month the page
 * opens on, so a test that needs another month sets it before apri.
 */
#include "tests/app/support/pagina_test.h"
#include "time_utenti/riga_giorno_storico_widget.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

using namespace orv;
using namespace orv::test;

namespace {

const QString kStorico = QStringLiteral("orv::TimeStoricoTimbratureV2Widget");

// Without a time this gives the day's midnight in Rome, the value that giorno stores in data. The
// zone is named outright so that a machine elsewhere files the days in the same month.
QDateTime roma(QDate giorno, const char *hhmm = "00:00") {
    return QDateTime(giorno, QTime::fromString(QString::fromLatin1(hhmm), "HH:mm"),
                     QTimeZone("Europe/Rome"));
}

class StoricoTest : public PaginaTest {
protected:
    // Signs `email` in (employee `numero` of Acme) and opens the history.
    void apri(const QString &email, int numero) {
        // The account's azienda and numeroID pick the days that the page shows, so they must match
        // those passed to giorno.
        account(email, {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                        {QStringLiteral("numeroID"), numero},
                        {QStringLiteral("privacy"), true}});
        avvia();
        accedi(email);
        m_app->router()->pushNamed(QStringLiteral("timeStoricoTimbratureV2"));
        // Waits until the page is up, so callers can read it straight away. ASSERT_TRUE returns
        // from the function it stands in, which is why this helper is void.
        ASSERT_TRUE(attendiPagina(kStorico)) << paginaMostrata().toStdString();
    }
    void giorno(const QString &id, int numero, QDate data, QVariantMap campi = {},
                const QString &azienda = QStringLiteral("Acme")) {
        // The three keys are put in last and so replace fields of the same name in campi.
        campi.insert(QStringLiteral("azienda"), azienda);
        campi.insert(QStringLiteral("IdUtente"), numero);
        campi.insert(QStringLiteral("data"), roma(data));
        scrivi(QStringLiteral("timeComputoGiornaliero/") + id, campi);
    }
    QString mese() const { return trova<QLabel>(QStringLiteral("storico_mese"))->text(); }
    // The rows shown, top to bottom, by document id.
    QStringList righe() const {
        // Hidden rows are skipped, and the prefix is cut from the object name, so "giorno_g14" is
        // listed as "g14".
        QStringList out;
        for (auto *r : paginaCorrente()->findChildren<RigaGiornoStorico *>())
            if (r->isVisible())
                out << r->objectName().mid(int(qstrlen("giorno_")));
        return out;
    }
    bool attendiRighe(const QStringList &attese) {
        // Compares the whole list, so a missing, extra or misplaced row keeps it waiting until the
        // limit. qWaitFor runs the event loop meanwhile, which lets query answers in.
        return QTest::qWaitFor([&] { return righe() == attese; }, 5000);
    }
    bool attendiVuoto() {
        return QTest::qWaitFor([&] { return trova(QStringLiteral("storico_vuoto")) != nullptr; },
                               5000);
    }
    QStringList riepilogo() const {
        QStringList out;
        // The four labels must be on the page. A month without rows has no summary, so call this
        // after attendiRighe.
        for (int i = 0; i < 4; ++i)
            out << trova<QLabel>(QStringLiteral("riepilogo_%1").arg(i))->text();
        return out;
    }
};

// A month with rows newest first, today's highlighted, the night-marked day
// left out of the counts; other companies' and numbers' days never shown;
// the months around it empty.
TEST_F(StoricoTest, MesePienoERigheDallaPiuRecente) {
    // Set before apri: it makes March the opening month and g14 the day to highlight.
    m_clock->setNow(roma(QDate(2026, 3, 14), "10:00"));
    const QDate d3(2026, 3, 3), d4(2026, 3, 4), d7(2026, 3, 7), d14(2026, 3, 14);
    giorno(QStringLiteral("g3"), 57, d3,
           {{QStringLiteral("stato"), QStringLiteral("chiuso")},
            {QStringLiteral("timbrature"), QVariantList{roma(d3, "08:00"), roma(d3, "12:00"),
                                                        roma(d3, "13:00"), roma(d3, "17:00")}},
            {QStringLiteral("effectiveHM"), QStringLiteral("7:00")}});
    giorno(QStringLiteral("g4"), 57, d4,
           {{QStringLiteral("stato"), QStringLiteral("zero")},
            {QStringLiteral("assenzaGiustTipo"), QStringLiteral("Malattia")},
            {QStringLiteral("assenzaGiustInizio"), roma(d4, "00:00")},
            {QStringLiteral("assenzaGiustFine"), roma(d4, "23:59")},
            {QStringLiteral("assenzaGiustProtocollo"), QStringLiteral("123")}});
    // The 00:00 of this night day is the entry that the totals leave out; its 6:00 hours still
    // count.
    giorno(QStringLiteral("g7"), 57, d7,
           {{QStringLiteral("stato"), QStringLiteral("chiuso")},
            {QStringLiteral("isTurnoNotturno"), true},
            {QStringLiteral("timbrature"), QVariantList{roma(d7, "00:00"), roma(d7, "06:00")}},
            {QStringLiteral("effectiveHM"), QStringLiteral("6:00")}});
    // One time and no effectiveHM: the day adds a clock-in but no hours.
    giorno(QStringLiteral("g14"), 57, d14,
           {{QStringLiteral("stato"), QStringLiteral("aperto")},
            {QStringLiteral("timbrature"), QVariantList{roma(d14, "08:30")}}});
    giorno(QStringLiteral("altra_azienda"), 57, d4, {}, QStringLiteral("Beta"));
    giorno(QStringLiteral("altro_numero"), 58, d4);
    // These two lie right outside March: its eve and, at midnight of 1 April, the first instant
    // past its end.
    giorno(QStringLiteral("febbraio"), 57, QDate(2026, 2, 28));
    giorno(QStringLiteral("aprile"), 57, QDate(2026, 4, 1));

    apri(QStringLiteral("anna@example.com"), 57);
    EXPECT_EQ(mese(), QStringLiteral("Marzo 2026"));
    ASSERT_TRUE(attendiRighe({"g14", "g7", "g4", "g3"})) << righe().join(' ').toStdString();
    // g3, g7 and g14 are the 3 days with clock-ins; the times are 4 + 1 + 1 = 6, as g7 loses its
    // 00:00; g4 is the absence; 7:00 + 6:00 gives 13:00.
    EXPECT_EQ(riepilogo(), QStringList({"3", "6", "1", "13:00"}));
    const auto riga = [this](const QString &id) {
        return trova<RigaGiornoStorico>(QStringLiteral("giorno_") + id);
    };
    EXPECT_TRUE(riga("g14")->evidenziata());
    EXPECT_FALSE(riga("g7")->evidenziata());
    const auto testi = [](QWidget *w, const char *nome) {
        QStringList out;
        for (auto *l : w->findChildren<QLabel *>(QString::fromLatin1(nome)))
            out << l->text();
        return out;
    };
    EXPECT_EQ(testi(riga("g14"), "riga_stato_testo"), QStringList{"Sessione non chiusa"});
    EXPECT_EQ(riga("g14")->findChild<QWidget *>("riga_stato")->accessibleName(), "attenzione");
    EXPECT_EQ(testi(riga("g4"), "riga_data"), QStringList{"mer 4"});
    // An absence from 00:00 to 23:59 reads as a whole day rather than as two times.
    EXPECT_EQ(testi(riga("g4"), "riga_dettaglio_testo"),
              QStringList({"Malattia \u00B7 Giornata intera", "Prot. 123"}));
    EXPECT_EQ(testi(riga("g3"), "riga_orario_testo"),
              QStringList({"08:00", "12:00", "13:00", "17:00"}));
    salvaPng(QStringLiteral("storico_mese_pieno"));

    clicca(QStringLiteral("storico_mese_precedente"));
    EXPECT_EQ(mese(), QStringLiteral("Febbraio 2026"));
    ASSERT_TRUE(attendiRighe({"febbraio"}));
    // Two steps lead from February through March to April with no wait for March's rows, which
    // must not turn up in April's list.
    clicca(QStringLiteral("storico_mese_successivo"));
    clicca(QStringLiteral("storico_mese_successivo"));
    EXPECT_EQ(mese(), QStringLiteral("Aprile 2026"));
    ASSERT_TRUE(attendiRighe({"aprile"}));
    clicca(QStringLiteral("storico_mese_successivo"));
    ASSERT_TRUE(attendiVuoto());
    EXPECT_EQ(trova<QLabel>(QStringLiteral("storico_vuoto_testo"))->text(),
              QStringLiteral("Nessuna timbratura in questo mese"));
    EXPECT_EQ(trova(QStringLiteral("storico_riepilogo")), nullptr);
    salvaPng(QStringLiteral("storico_mese_vuoto"));
}

// Both arrows step across a year; a day written while the month is shown
// appears at once.
TEST_F(StoricoTest, FrecceACavalloDellAnno) {
    apri(QStringLiteral("anna@example.com"), 57); // 15 January 2026
    EXPECT_EQ(mese(), QStringLiteral("Gennaio 2026"));
    ASSERT_TRUE(attendiVuoto());
    clicca(QStringLiteral("storico_mese_precedente"));
    EXPECT_EQ(mese(), QStringLiteral("Dicembre 2025"));
    ASSERT_TRUE(attendiVuoto());
    // December is already on screen, so the new row must come without a click.
    giorno(QStringLiteral("natale"), 57, QDate(2025, 12, 24));
    ASSERT_TRUE(attendiRighe({"natale"}));
    clicca(QStringLiteral("storico_mese_successivo"));
    EXPECT_EQ(mese(), QStringLiteral("Gennaio 2026"));
    ASSERT_TRUE(attendiVuoto());
    EXPECT_TRUE(righe().isEmpty());
}

// Without an employee number nobody's days are read, not even those filed
// under number 0.
TEST_F(StoricoTest, SenzaNumeroNessunaRiga) {
    // Number 0 equals that of the user below, so a plain lookup by number would find this day in
    // the month shown.
    giorno(QStringLiteral("di_nessuno"), 0, QDate(2026, 1, 12));
    apri(QStringLiteral("nuovo@example.com"), 0);
    ASSERT_TRUE(attendiVuoto());
    EXPECT_TRUE(righe().isEmpty());
}

// A month query that fails before its first answer shows the read failure;
// the next month's query, once the fault is gone, shows its days.
TEST_F(StoricoTest, LetturaNonRiuscita) {
    giorno(QStringLiteral("febbraio"), 57, QDate(2026, 2, 2));
    apri(QStringLiteral("anna@example.com"), 57);
    ASSERT_TRUE(attendiVuoto());
    // Set before the click, since the query opened by the click is the one that must fail.
    m_db->faults().listenErrorCode = QStringLiteral("unavailable");
    clicca(QStringLiteral("storico_mese_precedente"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // Labels are fetched anew at each try, since the one with the message may not exist at
            // first.
            const QList<QLabel *> testi = paginaCorrente()->findChildren<QLabel *>();
            return std::any_of(testi.begin(), testi.end(), [](QLabel *l) {
                return l->isVisible() &&
                       l->text() ==
                           QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina.");
            });
        },
        5000));
    m_db->faults().listenErrorCode.clear();
    // From December through January to February. January is empty, so February's row is what
    // proves that reading works again.
    clicca(QStringLiteral("storico_mese_successivo"));
    clicca(QStringLiteral("storico_mese_successivo"));
    ASSERT_TRUE(attendiRighe({"febbraio"}));
}

} // namespace
