/*
 * Checks the day card widget by building it from one sample day, changing some inputs and reading
 * back the label texts or row heights of its faces, which are found by object name. The leave
 * period is not among the inputs: the card finds it in the leave requests stored in the test
 * database, some time after construction. Tests that store a request therefore wait for
 * periodoFerie() before reading anything that depends on it. Cached periods outlive a single card,
 * so the fixture empties them around each test.
 */
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/core/clock.h"
#include "platform/ui/flip_card.h"
#include "tests/app/backend/test_database.h"
#include "tests/support/test_support.h"
#include "time_utenti/periodo_richiesta/periodo_richiesta.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

// The year is fixed at 2026 and the zone is Rome, so roma(2, 4, 8) is 4 February 2026 at 08:00
// there; without an hour it is midnight.
QDateTime roma(int m, int d, int h = 0) {
    return QDateTime(QDate(2026, m, d), QTime(h, 0), core::romeTimeZone());
}

// The texts shown by a face, in layout order.
QStringList testi(QWidget *faccia) {
    QStringList out;
    // The search goes through nested widgets too. Labels with no text are skipped, so they never
    // affect a comparison. The face must not be null.
    for (QLabel *l : faccia->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

class CardGiornoTest : public ::testing::Test {
protected:
    // A period cached by an earlier test would otherwise hide the requests that this one stores.
    void SetUp() override { svuotaCachePeriodi(); }
    void TearDown() override { svuotaCachePeriodi(); }

    // Stores one leave request for user 42 of Alfa, the same pair that giorno() puts on the card,
    // and waits for the write so that a card built afterwards can find it.
    void ferie(const QString &id, QDateTime da, QDateTime a) {
        const core::Status ok = QCoro::waitFor(
            m_db->set(db::DocumentReference(QStringLiteral("tutteLeRichieste/") + id),
                      mapToFirestore({{"tipoRichiesta", "ferie"},
                                      {"statoRichiesta", "positivo"},
                                      {"IdUtente", 42},
                                      {"azienda", "Alfa"},
                                      {"inizioFerie", da},
                                      {"fineFerie", a}})));
        // A failed assertion here returns from this helper only; the calling test carries on,
        // already marked as failed.
        ASSERT_TRUE(ok.ok());
    }

    // Mario's 4 February: two clock-ins, leave hours, a warning and a note.
    static DatiCardGiorno giorno() {
        DatiCardGiorno d;
        d.nomeUtente = QStringLiteral("Mario Rossi");
        d.azienda = QStringLiteral("Alfa");
        d.idUtente = 42;
        d.data = roma(2, 4);
        d.stato = QStringLiteral("chiuso");
        d.numTimb = 2;
        d.timbrature = {roma(2, 4, 8), roma(2, 4, 12)};
        d.richTimb = {roma(2, 4, 13)};
        // The figures agree with each other: 04:00 worked plus 04:00 of leave make 08:00, which is
        // 480 minutes.
        d.wsHM = QStringLiteral("04:00");
        d.ferieHM = QStringLiteral("04:00");
        d.effectiveHM = QStringLiteral("08:00");
        d.realEffectiveMinutes = QStringLiteral("480");
        d.warnings = {QStringLiteral("Timbratura mancante")};
        d.note = QStringLiteral("rientro anticipato");
        for (QString *s : {&d.overtimeHM, &d.permitHM, &d.permitAutoHM, &d.forfeHM})
            *s = QStringLiteral("00:00");
        return d;
    }

    // Lives as long as the fixture, so it outlasts the cards, which are local to the test bodies.
    test::TestDatabase m_db;
};

TEST_F(CardGiornoTest, FrontShowsTheDayWithItsLeavePeriodAndTurnsToTheBack) {
    // The period from 3 to 5 February surrounds the card's day, 4 February.
    ferie(QStringLiteral("f1"), roma(2, 3), roma(2, 5));
    TimeComputoGiornalieroQuadroV11Widget card(giorno());
    card.resize(420, card.sizeHint().height());
    card.show();
    // The lookup finishes while the event loop runs, so this waits up to five seconds for it; the
    // leave line checked below carries its result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.periodoFerie().has_value(); }, 5000));

    QWidget *fronte = card.findChild<QWidget *>(QStringLiteral("card_fronte"));
    const QStringList davanti = testi(fronte);
    for (const char *atteso : {"Mario Rossi", "4/2/2026", "Sessione Lavorativa: chiuso",
                               "N° Timbrature: 2", "08:00", "12:00", "Ore Ordinarie Lavorate:",
                               "Ferie 03/02 → 05/02:", "Ore Totali: 08:00", "Minuti Reali: 480"})
        EXPECT_TRUE(davanti.contains(QString::fromUtf8(atteso))) << atteso;
    // contains() on a string list compares whole entries, so this looks for the label without a
    // period; "Ferie 03/02 → 05/02:" does not match it.
    EXPECT_FALSE(davanti.contains(QStringLiteral("Ferie:")));
    test::settle();
    // The first height was taken before the period text arrived, so the card is sized again before
    // its picture is saved.
    card.resize(420, card.sizeHint().height());
    test::settle();
    test::salvaPng(&card, QStringLiteral("card_giorno_fronte"));

    // The back is made when the card first turns to it.
    QWidget *retro = card.findChild<QWidget *>(QStringLiteral("card_retro"));
    EXPECT_TRUE(testi(retro).isEmpty());
    QTest::mouseClick(card.card(), Qt::LeftButton, {}, QPoint(200, 10));
    // Ends the turn at once, so the checks below don't depend on how long the animation lasts.
    card.card()->finishFlip();
    EXPECT_FALSE(card.card()->isFrontShown());
    const QStringList dietro = testi(retro);
    for (const char *atteso : {"Timbrature:", "Richieste Timbrature:", "13:00",
                               "Warning:", "Timbratura mancante", "Note", "rientro anticipato"})
        EXPECT_TRUE(dietro.contains(QString::fromUtf8(atteso))) << atteso;
    test::salvaPng(&card, QStringLiteral("card_giorno_retro"));
}

TEST_F(CardGiornoTest, NewInputsKeepOrDropThePeriodTexts) {
    ferie(QStringLiteral("f1"), roma(2, 3), roma(2, 5));
    TimeComputoGiornalieroQuadroV11Widget card(giorno());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.periodoFerie().has_value(); }, 5000));

    DatiCardGiorno altraNota = giorno();
    altraNota.note = QStringLiteral("altra");
    card.impostaDati(altraNota);
    // Only the note changed, so the period must still be there straight after the call, with no
    // new wait.
    EXPECT_EQ(card.periodoFerie(), QStringLiteral("03/02 → 05/02"));

    DatiCardGiorno senzaFerie = giorno();
    // Zero leave hours drop the period, although the request is still in the database.
    senzaFerie.ferieHM = QStringLiteral("00:00");
    card.impostaDati(senzaFerie);
    EXPECT_EQ(card.periodoFerie(), std::nullopt);
    // Lets the event loop run for a while, so that a late lookup result putting the period back
    // would be caught.
    QTest::qWait(50);
    EXPECT_EQ(card.periodoFerie(), std::nullopt);
    const QStringList davanti = testi(card.findChild<QWidget *>(QStringLiteral("card_fronte")));
    // filter() matches parts of a text, so this rules out the leave label both with and without
    // its period.
    EXPECT_FALSE(davanti.filter(QStringLiteral("Ferie")).size() > 0);
}

// New inputs that keep the front's lines set its texts in place; others
// rebuild it. Either way the front reads as a card made with those inputs.
TEST_F(CardGiornoTest, NewInputsShowAsANewCardWouldAndKeepTheLabelsWhenTheLinesStay) {
    struct Caso {
        const char *nome;
        std::function<void(DatiCardGiorno &)> cambia;
        // True when the existing labels must survive the change, false when the front must be
        // rebuilt.
        bool alPosto;
    };
    const Caso casi[] = {
        {"another name and note",
         [](DatiCardGiorno &d) {
             d.nomeUtente = QStringLiteral("Mario Bianchi");
             d.note = QStringLiteral("altra");
         },
         true},
        {"other hours",
         [](DatiCardGiorno &d) {
             d.wsHM = QStringLiteral("03:30");
             d.ferieHM = QStringLiteral("04:30");
             d.effectiveHM = QStringLiteral("07:30");
             d.realEffectiveMinutes = QStringLiteral("450");
             // The count rises to 5 while timbrature still holds two times, so the text changes
             // but the number of clock-in lines does not.
             d.numTimb = 5;
         },
         true},
        {"a clock-in at another time",
         [](DatiCardGiorno &d) {
             // Still two times, so 09:00 can take the place of 08:00 in the same label.
             d.timbrature = {roma(2, 4, 9), roma(2, 4, 12)};
         },
         true},
        {"one more clock-in", [](DatiCardGiorno &d) { d.timbrature << roma(2, 4, 14); }, false},
        {"no leave hours", [](DatiCardGiorno &d) { d.ferieHM = QStringLiteral("00:00"); }, false},
        {"the warning solved", [](DatiCardGiorno &d) { d.warnings.clear(); }, false},
        {"a personal timetable",
         [](DatiCardGiorno &d) {
             d.orarioPersonalizzato = true;
             d.orarioInizioPersonaleHM = QStringLiteral("09:00");
             d.orarioFinePersonaleHM = QStringLiteral("17:00");
         },
         false},
    };
    for (const Caso &c : casi) {
        TimeComputoGiornalieroQuadroV11Widget card(giorno());
        test::settle();
        QWidget *fronte = card.findChild<QWidget *>(QStringLiteral("card_fronte"));
        // QPointer turns null when its label is deleted, so this one label tells whether the front
        // was rebuilt or only given new texts.
        const QPointer<QLabel> stato = fronte->findChild<QLabel *>(QStringLiteral("card_stato"));
        DatiCardGiorno nuovi = giorno();
        c.cambia(nuovi);
        card.impostaDati(nuovi);
        // Lets pending work finish, including the deletion of replaced labels, before the texts
        // and the pointer are read.
        test::settle();
        TimeComputoGiornalieroQuadroV11Widget nuova(nuovi);
        test::settle();
        EXPECT_EQ(testi(fronte), testi(nuova.findChild<QWidget *>(QStringLiteral("card_fronte"))))
            << c.nome;
        // Checks both directions: a case marked true fails if the label was replaced, and one
        // marked false fails if it was kept.
        EXPECT_EQ(!stato.isNull(), c.alPosto) << c.nome;
    }
}

// A note ending in a new line takes no more room than without it, and the
// other figure rows keep their height.
TEST_F(CardGiornoTest, ANoteEndingInANewLineKeepsTheRowsAsTheyAre) {
    // Shows a card with the given note and returns the heights of its figure rows in the order
    // they are found. The card is sized twice because the first size hint is taken before it has
    // been shown and laid out.
    const auto altezze = [](const QString &nota, const QString &png) {
        DatiCardGiorno d = giorno();
        d.note = nota;
        TimeComputoGiornalieroQuadroV11Widget card(d);
        card.resize(420, card.sizeHint().height());
        card.show();
        test::settle();
        card.resize(420, card.sizeHint().height());
        test::settle();
        test::salvaPng(&card, png);
        QList<int> out;
        for (QWidget *riga : card.findChild<QWidget *>(QStringLiteral("card_fronte"))
                                 ->findChildren<QWidget *>(QStringLiteral("riga_cifra")))
            out << riga->height();
        return out;
    };
    const QList<int> semplice =
        altezze(QStringLiteral("rientro anticipato"), QStringLiteral("card_giorno_nota"));
    // Without this, a changed row name would give empty lists everywhere and the comparisons below
    // would pass without checking anything.
    ASSERT_GE(semplice.size(), 3);
    // List equality covers the number of rows as well as each height, so an extra row fails as
    // surely as a taller one.
    EXPECT_EQ(
        altezze(QStringLiteral("rientro anticipato\n"), QStringLiteral("card_giorno_nota_a_capo")),
        semplice);
    // The same must hold for a mixed ending: a Windows line break, a line holding just a space,
    // and another line break.
    EXPECT_EQ(altezze(QStringLiteral("rientro anticipato\r\n \n"),
                      QStringLiteral("card_giorno_nota_righe_vuote")),
              semplice);
}

} // namespace
} // namespace orv
