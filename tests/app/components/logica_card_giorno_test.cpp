/*
 * Checks the rules behind a day's card: which figures become rows, which colour and texts it
 * shows, when the periods of leave and absence are requested, and which HR actions are offered.
 * Most cases take a fresh plain day, change a few fields and compare the outcome with a short
 * text, so a rule is seen apart from the others. One test starts from a stored record instead, to
 * show what missing fields turn into. An empty hours text and "00:00" mean different things
 * throughout.
 */
#include "components/giorno_hr/logica_card_giorno.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A plain day: every hours figure zero, nothing else.
DatiCardGiorno vuoto() {
    DatiCardGiorno d;
    // The zeros have to be written out, because an empty text is not a zero: an empty wsHM, for
    // one, makes a row appear. An hours field missing from this list would stay empty in every
    // test.
    for (QString *s :
         {&d.wsHM, &d.overtimeHM, &d.permitHM, &d.permitAutoHM, &d.effectiveHM, &d.ferieHM,
          &d.straordinarioNotturnoHM, &d.straordinarioDiurnoHM, &d.forfeHM})
        *s = QStringLiteral("00:00");
    // Company and employee number must be set for the other rules to show: without a company no
    // period is requested, and with number 0 no action is offered.
    d.azienda = QStringLiteral("Alfa");
    d.idUtente = 42;
    d.data = QDateTime(QDate(2026, 2, 4), QTime(0, 0), core::romeTimeZone());
    return d;
}

// Joins each row as label=value, with | between rows, so one comparison covers texts, order and
// absent rows. Labels that end in a colon therefore read ":=" in the expected texts.
QString righe(const DatiCardGiorno &d, std::optional<QString> ferie = std::nullopt,
              std::optional<QString> assenza = std::nullopt) {
    QStringList out;
    for (const RigaCifra &r : righeFronte(d, ferie, assenza))
        out << r.etichetta + QLatin1Char('=') + r.valore;
    return out.join(QLatin1Char('|'));
}

TEST(CardGiorno, FigureRowsConditionsAndFallbacks) {
    struct Caso {
        const char *nome;
        // Edits a plain day in place; whatever it does not touch keeps the zero or empty value
        // from vuoto().
        std::function<void(DatiCardGiorno &)> cambia;
        QString attese;
    };
    const Caso casi[] = {
        {"all zero: no rows", [](DatiCardGiorno &) {}, QString()},
        {"missing ordinary hours show the fallback", [](DatiCardGiorno &d) { d.wsHM.clear(); },
         QStringLiteral("Ore Ordinarie Lavorate:=wshm")},
        {"day overtime follows the total overtime",
         [](DatiCardGiorno &d) {
             // The day row depends on the total and not on its own figure: with a total of 00:30
             // it appears even at 00:00, while in the next case its own 00:30 is not enough
             // without a total.
             d.overtimeHM = QStringLiteral("00:30");
             d.straordinarioNotturnoHM = QStringLiteral("00:30");
         },
         QStringLiteral("Ore Starordinario Diurno:=00:00|Ore Starordinario Notturno:=00:30")},
        {"no total overtime hides the day row",
         [](DatiCardGiorno &d) { d.straordinarioDiurnoHM = QStringLiteral("00:30"); }, QString()},
        {"permits and leave",
         [](DatiCardGiorno &d) {
             // The permits share one row, one per line, so the value itself contains a line break.
             d.permitHM = QStringLiteral("01:00");
             d.permits = {QStringLiteral("a"), QStringLiteral("b")};
             d.ferieHM = QStringLiteral("08:00");
         },
         QStringLiteral("Ore Permesso:=01:00|Lista Permessi:=a\nb|Ferie:=08:00")},
        {"absence and notes",
         [](DatiCardGiorno &d) {
             // The rows follow a fixed order whatever the order of these assignments. Protocol,
             // period and notes appear only when they have text, as the other cases show.
             d.assenzaGiustTipo = QStringLiteral("Malattia");
             d.assenzaInizioFine = QStringLiteral("Giornata intera");
             d.assenzaGiustProtocollo = QStringLiteral("P1");
             d.note = QStringLiteral("n");
             d.noteUtente = QStringLiteral("u");
         },
         QStringLiteral("Assenza Giustificata=Malattia|A.Giustificata Inizio-Fine =Giornata "
                        "intera|Protocollo=P1|Note:=n|Note Utente:=u")},
    };
    for (const Caso &c : casi) {
        // A new day for each case keeps one case's changes from leaking into the next.
        DatiCardGiorno d = vuoto();
        c.cambia(d);
        EXPECT_EQ(righe(d), c.attese) << c.nome;
    }
}

TEST(CardGiorno, LeaveAndAbsenceLabelsCarryTheirPeriods) {
    DatiCardGiorno d = vuoto();
    d.ferieHM = QStringLiteral("08:00");
    d.assenzaGiustTipo = QStringLiteral("Lutto");
    // The period goes inside the label, before the colon for leave, while the absence label has no
    // colon at all. Both are passed in as ready text and shown unchanged.
    EXPECT_EQ(righe(d, QStringLiteral("03/02 → 05/02"), QStringLiteral("01/02 → 09/02")),
              QStringLiteral("Ferie 03/02 → 05/02:=08:00|Assenza Giustificata 01/02 → "
                             "09/02=Lutto"));
}

TEST(CardGiorno, StateColoursPersonalHoursAndPeriodRequests) {
    EXPECT_EQ(coloreStatoGiorno(QStringLiteral("zero")), ColoreStato::tealChiaro);
    EXPECT_EQ(coloreStatoGiorno(QStringLiteral("chiuso")), ColoreStato::grigio);
    EXPECT_EQ(coloreStatoGiorno(QStringLiteral("aperto")), ColoreStato::rosso);
    // Both ends are needed to print the hours; with a start alone the card only says that personal
    // hours exist.
    EXPECT_EQ(orarioPersonaleTesto(QStringLiteral("08:00"), QString()), QStringLiteral("sì"));
    EXPECT_EQ(orarioPersonaleTesto(QStringLiteral("08:00"), QStringLiteral("16:00")),
              QStringLiteral("08:00 – 16:00"));

    DatiCardGiorno d = vuoto();
    // Leave at "00:00" and no type of absence leave nothing to look up.
    EXPECT_FALSE(chiedePeriodoFerie(d));
    EXPECT_FALSE(chiedePeriodoAssenza(d));
    d.ferieHM.clear(); // an empty text is not "00:00"
    d.assenzaGiustTipo = QStringLiteral("Lutto");
    EXPECT_TRUE(chiedePeriodoFerie(d));
    EXPECT_TRUE(chiedePeriodoAssenza(d));
    // Without a company neither period is requested, even though the leave and absence fields
    // still call for it.
    d.azienda.clear();
    EXPECT_FALSE(chiedePeriodoFerie(d));
    EXPECT_FALSE(chiedePeriodoAssenza(d));

    // Only the fields that decide the periods are compared: a different note leaves the inputs
    // equal, different leave hours do not.
    DatiCardGiorno altra = vuoto();
    altra.note = QStringLiteral("altra nota");
    EXPECT_TRUE(stessiInputPeriodi(vuoto(), altra));
    altra.ferieHM = QStringLiteral("08:00");
    EXPECT_FALSE(stessiInputPeriodi(vuoto(), altra));
}

TEST(CardGiorno, FromARecordWithMissingValues) {
    // The record is built from a map in memory with most fields left out on purpose. It comes back
    // as a result, so ok() is checked before value() is used.
    const auto r = TimeComputoGiornalieroRecord::getDocumentFromData(
        mapToFirestore({{"data", QDateTime(QDate(2026, 2, 4), QTime(0, 0), Qt::UTC)},
                        {"realEffectiveMinutes", 95},
                        {"assenzaGiustInizio", QDateTime(QDate(2026, 2, 4), QTime(8, 0))}}),
        db::DocumentReference(QStringLiteral("timeComputoGiornaliero/g1")));
    ASSERT_TRUE(r.ok());
    const DatiCardGiorno d = datiCardDaRecord(r.value());
    // The stored number 95 becomes text on the card.
    EXPECT_EQ(d.realEffectiveMinutes, QStringLiteral("95"));
    // A missing number turns into 0, the value for which no HR action is offered.
    EXPECT_EQ(d.idUtente, 0);
    // Missing hours stay empty and do not become "00:00", so the fallback row for ordinary hours
    // applies to them.
    EXPECT_TRUE(d.wsHM.isEmpty());
    EXPECT_TRUE(d.assenzaInizioFine.isEmpty()); // only one end
    EXPECT_FALSE(d.orarioPersonalizzato);
}

TEST(CardGiorno, HrActionsFollowTheDayAndTheRole) {
    struct Caso {
        const char *nome;
        std::function<void(DatiCardGiorno &)> cambia;
        bool hr;
        QString attese; // tutte/protocollo/assenza/ferie as 0/1
    };
    // Sickness is the only absence here with the protocol action; Lutto can just be deleted.
    // Cleared leave hours offer no deletion, although the same empty text does cause a request for
    // the leave period.
    const Caso casi[] = {
        {"plain day", [](DatiCardGiorno &) {}, true, "1000"},
        {"no HR duty: nothing", [](DatiCardGiorno &) {}, false, "0000"},
        {"no employee number: nothing",
         [](DatiCardGiorno &d) {
             // The sickness is added so that the case proves the missing number wins: with a
             // number the same day would give 1110.
             d.idUtente = 0;
             d.assenzaGiustTipo = QStringLiteral("Malattia");
         },
         true, "0000"},
        {"sickness", [](DatiCardGiorno &d) { d.assenzaGiustTipo = QStringLiteral("Malattia"); },
         true, "1110"},
        {"another absence", [](DatiCardGiorno &d) { d.assenzaGiustTipo = QStringLiteral("Lutto"); },
         true, "1010"},
        {"leave hours", [](DatiCardGiorno &d) { d.ferieHM = QStringLiteral("04:00"); }, true,
         "1001"},
        {"no leave hours at all", [](DatiCardGiorno &d) { d.ferieHM.clear(); }, true, "1000"},
    };
    for (const Caso &c : casi) {
        DatiCardGiorno d = vuoto();
        c.cambia(d);
        const AzioniGiorno a = azioniDelGiorno(d, c.hr);
        // Packs the four flags in the order given beside attese; "1010", for instance, means all
        // actions and absence deletion.
        const QString bit = QString::number(a.tutte) + QString::number(a.protocolloMalattia) +
                            QString::number(a.eliminaAssenza) + QString::number(a.eliminaFerie);
        EXPECT_EQ(bit, c.attese) << c.nome;
    }
}

TEST(CardGiorno, ServerTimeAndDeletionQuestions) {
    const QTimeZone roma = core::romeTimeZone();
    // The Z is only part of the expected format. Rome is one hour ahead of UTC in February, so a
    // true conversion would give 07:15, not 08:15.
    EXPECT_EQ(orarioTimbraturaPerServer(QDateTime(QDate(2026, 2, 3), QTime(8, 15), roma)),
              QStringLiteral("2026-02-03T08:15:00.000Z"));
    // Rome's wall clock, not UTC: 22:30 UTC in summer is 00:30 the next day.
    EXPECT_EQ(
        orarioTimbraturaPerServer(QDateTime(QDate(2026, 7, 1), QTime(22, 30), QTimeZone::utc())),
        QStringLiteral("2026-07-02T00:30:00.000Z"));

    // Midnight in Rome on a day of February 2026, the month used by all the questions below.
    const auto giorno = [&](int g) { return QDateTime(QDate(2026, 2, g), QTime(0, 0), roma); };
    EXPECT_EQ(domandaEliminaAssenza(QStringLiteral("Lutto"), giorno(3), giorno(4),
                                    QStringLiteral("Mario Rossi")),
              QStringLiteral("Eliminare Lutto dal 03/02/2026 al 04/02/2026 di Mario Rossi?"));

    // The end is 18 hours after the start but on the same date, so it counts as a single day:
    // dates are compared, not instants.
    const DomandaFerie una =
        domandaEliminaFerie(giorno(5), giorno(5).addSecs(3600 * 18), giorno(5), "Mario Rossi");
    EXPECT_FALSE(una.piuGiorni);
    EXPECT_EQ(una.titolo, QStringLiteral("Elimina ferie"));
    EXPECT_EQ(una.testo,
              QStringLiteral("Eliminare le ferie dal 05/02/2026 al 05/02/2026 di Mario Rossi?"));

    // The third argument is the card's day. In a longer period, here from the 3rd to the 7th, it
    // becomes the day that can be removed alone, written without the year.
    const DomandaFerie piu = domandaEliminaFerie(giorno(3), giorno(7), giorno(5), "Mario Rossi");
    EXPECT_TRUE(piu.piuGiorni);
    EXPECT_EQ(piu.titolo, QStringLiteral("Ferie di Mario Rossi"));
    EXPECT_EQ(piu.testo, QStringLiteral("Le ferie vanno dal 03/02/2026 al 07/02/2026. Togliere "
                                        "solo il 05/02 o eliminare tutto il periodo?"));
    EXPECT_EQ(piu.soloGiorno, QStringLiteral("SOLO IL 05/02"));
}

} // namespace
} // namespace orv
