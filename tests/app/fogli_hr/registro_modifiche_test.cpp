/*
 * Checks the sheet that lists the register of HR changes for one employee, with the opened day's
 * own information on top. Entries are written straight to the database before sign-in, then the
 * sheet is opened on a day and its visible titles are read. The list grows by pages of 50 through
 * a button, and a failed read puts a retry button in its place. apriRegistro returns once the
 * progress circle has gone, so the first page has either arrived or failed by then.
 */
#include "tests/app/fogli_hr/fogli_hr_test.h"
#include "time_utenti/registro/sheet_registro_modifiche.h"

#include <QAbstractButton>
#include <QSet>

namespace orv::test {
namespace {

class RegistroModificheTest : public FogliHRTest {
protected:
    // Register entries written in one batch: `quanti` for employee 7 of "Acme", all at one moment.
    void registro(int quanti, qint64 idUtente = 7) {
        // All entries share one timestamp, so only the document id can tell them apart at a page
        // border. The number is padded to three digits, r7-000 to r7-099, which makes the order of
        // ids match the order of numbers.
        db::WriteBatch b = m_db->batch();
        for (int i = 0; i < quanti; ++i) {
            b.set(db::DocumentReference(QStringLiteral("registroModificheHR/r%1-%2")
                                            .arg(idUtente)
                                            .arg(i, 3, 10, QLatin1Char('0'))),
                  db::Map{{"azienda", "Acme"},
                          {"idUtente", idUtente},
                          {"azione", QStringLiteral("codice_%1").arg(i)},
                          {"timestamp", roma(2025, 3, 10, 9)}});
        }
        ASSERT_TRUE(esegui(b.commit()).ok());
    }
    // Looks through all top-level windows and keeps only labels that are visible, in the order
    // they are found, so that tests can compare the order too.
    QStringList titoli() const {
        QStringList t;
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QLabel *l : w->findChildren<QLabel *>(QStringLiteral("voce_titolo")))
                if (l->isVisible())
                    t << l->text();
        return t;
    }
    // This form stores a new day and reads it back; the one below takes a record already read, for
    // tests in which reading must fail.
    void apriRegistro(QVariantMap campi = {}) { apriRegistro(giorno(std::move(campi))); }
    void apriRegistro(const TimeComputoGiornalieroRecord &g) {
        apri(new SheetRegistroModifiche(g, QStringLiteral("Mario Rossi")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !trova("cerchio_avanzamento"); }));
        settle();
    }
};

TEST_F(RegistroModificheTest, PagesOf50WithEqualTimestampsLoseAndRepeatNothing) {
    // Exactly two full pages, so a full second page cannot tell the sheet that the list has ended.
    registro(100);
    // Employee 8's titles, codice_0 to codice_2, repeat those of employee 7. If they slipped in,
    // both the count and the check for repeats would fail.
    registro(3, 8);
    entraComeHR();
    apriRegistro();
    EXPECT_EQ(titoli().size(), 50);
    clicca(QStringLiteral("carica_altre"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return titoli().size() == 100; }));
    // A full second page: one more read, which brings nothing.
    clicca(QStringLiteral("carica_altre"));
    settle();
    EXPECT_FALSE(trova(QStringLiteral("carica_altre")));
    const QStringList t = titoli();
    EXPECT_EQ(t.size(), 100);
    // 100 different titles out of 100 written: none was lost at the page border and none was shown
    // twice.
    EXPECT_EQ(QSet<QString>(t.cbegin(), t.cend()).size(), 100);
    EXPECT_FALSE(t.contains(QStringLiteral("codice_100")));
}

TEST_F(RegistroModificheTest, TheDayOnTopAndTheRecordsOwnChanges) {
    db::WriteBatch b = m_db->batch();
    b.set(db::DocumentReference("registroModificheHR/nuova"),
          db::Map{{"azienda", "Acme"},
                  {"idUtente", 7},
                  {"azione", "riduci_ferie"},
                  {"operatoreEmail", "hr@acme.it"},
                  {"dataInizio", roma(2025, 3, 20)},
                  {"dataFine", roma(2025, 3, 21)},
                  {"timestamp", roma(2025, 3, 22, 9, 5)}});
    // The oldest entry by timestamp, 1 March, but its span from 3 to 5 March contains the sheet's
    // day, 4 March. That alone puts it first.
    b.set(db::DocumentReference("registroModificheHR/del-giorno"),
          db::Map{{"azienda", "Acme"},
                  {"idUtente", 7},
                  {"azione", "inserimento_ferie"},
                  {"dataInizio", roma(2025, 3, 3)},
                  {"dataFine", roma(2025, 3, 5)},
                  {"dettagli", db::Map{{"giorni", 3}, {"nota", "ok"}}},
                  {"timestamp", roma(2025, 3, 1, 8)}});
    // Without dates the title has no period, and an action the sheet has no wording for appears
    // under its raw code.
    b.set(db::DocumentReference("registroModificheHR/senza-date"),
          db::Map{{"azienda", "Acme"},
                  {"idUtente", 7},
                  {"azione", "ricalcolo_speciale"},
                  {"timestamp", roma(2025, 3, 23)}});
    ASSERT_TRUE(esegui(b.commit()).ok());
    entraComeHR();
    apriRegistro({{"timRimoAgg", QVariantList{roma(2025, 3, 4, 8, 30), roma(2025, 3, 4, 17, 5)}},
                  {"modificatoDa", QStringList{"Giulia Neri", "Anna Bianchi"}}});

    EXPECT_EQ(testo(QStringLiteral("registro_sottotitolo")),
              QStringLiteral("Mario Rossi · 04/03/2025"));
    EXPECT_EQ(testo(QStringLiteral("registro_timbrature")), QStringLiteral("08:30  17:05"));
    EXPECT_EQ(testo(QStringLiteral("registro_autori")),
              QStringLiteral("Modificate da: Giulia Neri, Anna Bianchi"));
    // After the entry of the day the others run from newest to oldest: 23 March comes before 22
    // March.
    EXPECT_EQ(titoli(),
              (QStringList{"Ferie inserite — dal 03/03/2025 al 05/03/2025", "ricalcolo_speciale",
                           "Ferie ridotte — dal 20/03/2025 al 21/03/2025"}));
    QWidget *delGiorno = trova(QStringLiteral("voce_registro_giorno"));
    ASSERT_TRUE(delGiorno);
    // The details are a map, flattened into one line of key and value pairs.
    EXPECT_EQ(delGiorno->findChild<QLabel *>("voce_dettagli")->text(),
              QStringLiteral("giorni: 3 · nota: ok"));
    // This entry has no operator's e-mail, so the line holds its time alone.
    EXPECT_EQ(delGiorno->findChild<QLabel *>("voce_autore")->text(),
              QStringLiteral("01/03/2025 08:00"));
    salvaPng(QStringLiteral("foglio_registro_modifiche"));
}

TEST_F(RegistroModificheTest, NothingForEmployeeZeroOrAnEmptyRegister) {
    // These two entries belong to number 0 and must still not appear: 0 stands for no employee,
    // not for one whose register can be read.
    registro(2, 0);
    entraComeHR();
    // 0 has entries that are withheld, 9 has none at all; both must end in the same empty message.
    for (const qint64 id : {0, 9}) {
        SCOPED_TRACE(id);
        apriRegistro({{"IdUtente", id}});
        EXPECT_EQ(testo(QStringLiteral("registro_vuoto")),
                  QStringLiteral("Nessun intervento registrato"));
        // The day has neither changed times nor authors, so those parts are left out instead of
        // being shown empty.
        EXPECT_FALSE(trova(QStringLiteral("registro_timbrature_titolo")));
        EXPECT_FALSE(trova(QStringLiteral("registro_autori")));
        clicca(QStringLiteral("chiudi"));
        ASSERT_TRUE(attendiChiusura());
    }
}

TEST_F(RegistroModificheTest, AFailedReadOffersRiprovaInPlaceOfTheListOrAtItsEnd) {
    // One full page and a second of 10, so that both the first read and a later one can be made to
    // fail.
    registro(60);
    entraComeHR();
    // Read before the failures begin, because giorno() itself reads the day and expects that to
    // work.
    const TimeComputoGiornalieroRecord g = giorno();
    falliscanoLetture(QStringLiteral("unavailable"));
    apriRegistro(g);
    EXPECT_EQ(testo(QStringLiteral("registro_errore")),
              QStringLiteral("Errore nel caricamento del registro"));
    EXPECT_TRUE(titoli().isEmpty());
    // An empty code lets reads succeed again.
    falliscanoLetture({});
    clicca(QStringLiteral("riprova"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return titoli().size() == 50; }));
    EXPECT_FALSE(trova(QStringLiteral("registro_errore")));

    // Now the second page fails: the 50 entries already shown must stay, with the retry button
    // after them.
    falliscanoLetture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("carica_altre"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("riprova")) != nullptr; }));
    EXPECT_EQ(titoli().size(), 50);
    falliscanoLetture({});
    clicca(QStringLiteral("riprova"));
    // The retry goes on from the end of the first page, 50 + 10, and does not start the list
    // again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return titoli().size() == 60; }));
    EXPECT_FALSE(trova(QStringLiteral("riprova")));
    // A page of 10 is shorter than 50, so the end is known without a further read.
    EXPECT_FALSE(trova(QStringLiteral("carica_altre")));
}

} // namespace
} // namespace orv::test
