/*
 * Checks the sheet that edits the note of an employee's day, by reading the stored document after
 * each action. A day is written, the sheet is opened on the record read back, and the text is
 * changed and then either dropped with the cross or confirmed. Confirming also stamps dataAgg from
 * the test clock, so the absence of that key shows that nothing was written. Save failures are
 * produced by a fault switch of the test database.
 */
#include "componenti_a/componenti/bs/b_sadd_note_widget.h"
#include "tests/app/fogli_hr/fogli_hr_test.h"

#include <QPlainTextEdit>

namespace orv::test {
namespace {

class NoteGiornoTest : public FogliHRTest {
protected:
    QString campo() const {
        auto *c = trova<QPlainTextEdit>(QStringLiteral("campo_note"));
        return c ? c->toPlainText() : QStringLiteral("<none>");
    }
};

TEST_F(NoteGiornoTest, SavedAsTypedOrEmptiedAndTheCrossWritesNothing) {
    entraComeHR();
    struct Caso {
        const char *nome;
        QVariantMap giorno;
        QString mostrata;
        QString digitata;
    } casi[] = {
        {"a note changed, blanks kept",
         {{"note", "uscita anticipata"}},
         QStringLiteral("uscita anticipata"),
         QStringLiteral("  rientro alle 14  ")},
        {"a note cleared", {{"note", "da togliere"}}, QStringLiteral("da togliere"), QString()},
        {"a day without note", {}, QString(), QStringLiteral("prima nota")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case writes the same document g1. The write has to replace it whole, or the dataAgg
        // saved by the case before would break the check after the cross.
        const TimeComputoGiornalieroRecord g = giorno(c.giorno);
        // Edited and closed with the cross: nothing is written.
        apri(new BSaddNoteWidget(g));
        EXPECT_EQ(campo(), c.mostrata);
        digita(QStringLiteral("campo_note"), QStringLiteral("scartata"));
        clicca(QStringLiteral("chiudi"));
        ASSERT_TRUE(attendiChiusura());
        EXPECT_FALSE(leggi(QStringLiteral("timeComputoGiornaliero/g1")).contains("dataAgg"));

        // Opened again on the same record, now to be confirmed.
        apri(new BSaddNoteWidget(g));
        digita(QStringLiteral("campo_note"), c.digitata);
        // Time moves on while the sheet is open, so the stamp compared below can only match if it
        // is taken on saving and not on opening.
        m_clock.advance(std::chrono::minutes(1));
        clicca(QStringLiteral("conferma"));
        ASSERT_TRUE(attendiChiusura()) << errore().toStdString();
        const QVariantMap salvato = leggi(QStringLiteral("timeComputoGiornaliero/g1"));
        EXPECT_EQ(salvato.value("note"), QVariant(c.digitata));
        EXPECT_EQ(salvato.value("dataAgg").toDateTime(), m_clock.now());
        EXPECT_EQ(salvato.value("IdUtente").toLongLong(), 7) << "other keys untouched";
    }
}

TEST_F(NoteGiornoTest, AtMost100CharactersAndAFailedSaveKeepsTheSheetAndTheText) {
    entraComeHR();
    apri(new BSaddNoteWidget(giorno()));
    EXPECT_EQ(trova<QPlainTextEdit>(QStringLiteral("campo_note"))->placeholderText(),
              QStringLiteral("Note..."));
    // Of 105 characters typed, the last 5 are dropped and the counter stops at 100/100.
    digita(QStringLiteral("campo_note"), QString(105, QLatin1Char('a')));
    EXPECT_EQ(campo(), QString(100, QLatin1Char('a')));
    EXPECT_EQ(testo(QStringLiteral("contatore_note")), QStringLiteral("100/100"));
    salvaPng(QStringLiteral("foglio_note_giorno"));

    m_db->faults().failBatchWrite = 1;
    clicca(QStringLiteral("conferma"));
    EXPECT_FALSE(chiuso());
    // The prefix "Errore: " is 8 characters long, so a size above 8 means that a reason follows
    // it.
    EXPECT_TRUE(errore().startsWith(QStringLiteral("Errore: ")) && errore().size() > 8)
        << errore().toStdString();
    EXPECT_EQ(campo(), QString(100, QLatin1Char('a')));
    // The day was stored without a note, so the key would be there if part of the failed save had
    // gone through.
    EXPECT_FALSE(leggi(QStringLiteral("timeComputoGiornaliero/g1")).contains("note"));

    // Pressed again once the database answers.
    m_db->faults().failBatchWrite = 0;
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiChiusura());
    EXPECT_EQ(leggi(QStringLiteral("timeComputoGiornaliero/g1")).value("note").toString(),
              QString(100, QLatin1Char('a')));
}

} // namespace
} // namespace orv::test
