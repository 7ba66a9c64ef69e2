#include "components/giorno_hr/logica_card_giorno.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A plain day: every hours figure zero, nothing else.
DatiCardGiorno vuoto() {
    DatiCardGiorno d;
    for (QString *s :
         {&d.wsHM, &d.overtimeHM, &d.permitHM, &d.permitAutoHM, &d.effectiveHM, &d.ferieHM,
          &d.straordinarioNotturnoHM, &d.straordinarioDiurnoHM, &d.forfeHM})
        *s = QStringLiteral("00:00");
    d.azienda = QStringLiteral("Alfa");
    d.idUtente = 42;
    d.data = QDateTime(QDate(2026, 2, 4), QTime(0, 0), core::romeTimeZone());
    return d;
}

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
        std::function<void(DatiCardGiorno &)> cambia;
        QString attese;
    };
    const Caso casi[] = {
        {"all zero: no rows", [](DatiCardGiorno &) {}, QString()},
        {"missing ordinary hours show the fallback", [](DatiCardGiorno &d) { d.wsHM.clear(); },
         QStringLiteral("Ore Ordinarie Lavorate:=wshm")},
        {"day overtime follows the total overtime",
         [](DatiCardGiorno &d) {
             d.overtimeHM = QStringLiteral("00:30");
             d.straordinarioNotturnoHM = QStringLiteral("00:30");
         },
         QStringLiteral("Ore Starordinario Diurno:=00:00|Ore Starordinario Notturno:=00:30")},
        {"no total overtime hides the day row",
         [](DatiCardGiorno &d) { d.straordinarioDiurnoHM = QStringLiteral("00:30"); }, QString()},
        {"permits and leave",
         [](DatiCardGiorno &d) {
             d.permitHM = QStringLiteral("01:00");
             d.permits = {QStringLiteral("a"), QStringLiteral("b")};
             d.ferieHM = QStringLiteral("08:00");
         },
         QStringLiteral("Ore Permesso:=01:00|Lista Permessi:=a\nb|Ferie:=08:00")},
        {"absence and notes",
         [](DatiCardGiorno &d) {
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
        DatiCardGiorno d = vuoto();
        c.cambia(d);
        EXPECT_EQ(righe(d), c.attese) << c.nome;
    }
}

TEST(CardGiorno, LeaveAndAbsenceLabelsCarryTheirPeriods) {
    DatiCardGiorno d = vuoto();
    d.ferieHM = QStringLiteral("08:00");
    d.assenzaGiustTipo = QStringLiteral("Lutto");
    EXPECT_EQ(righe(d, QStringLiteral("03/02 → 05/02"), QStringLiteral("01/02 → 09/02")),
              QStringLiteral("Ferie 03/02 → 05/02:=08:00|Assenza Giustificata 01/02 → "
                             "09/02=Lutto"));
}

TEST(CardGiorno, StateColoursPersonalHoursAndPeriodRequests) {
    EXPECT_EQ(coloreStatoGiorno(QStringLiteral("zero")), ColoreStato::tealChiaro);
    EXPECT_EQ(coloreStatoGiorno(QStringLiteral("chiuso")), ColoreStato::grigio);
    EXPECT_EQ(coloreStatoGiorno(QStringLiteral("aperto")), ColoreStato::rosso);
    EXPECT_EQ(orarioPersonaleTesto(QStringLiteral("08:00"), QString()), QStringLiteral("sì"));
    EXPECT_EQ(orarioPersonaleTesto(QStringLiteral("08:00"), QStringLiteral("16:00")),
              QStringLiteral("08:00 – 16:00"));

    DatiCardGiorno d = vuoto();
    EXPECT_FALSE(chiedePeriodoFerie(d));
    EXPECT_FALSE(chiedePeriodoAssenza(d));
    d.ferieHM.clear(); // an empty text is not "00:00"
    d.assenzaGiustTipo = QStringLiteral("Lutto");
    EXPECT_TRUE(chiedePeriodoFerie(d));
    EXPECT_TRUE(chiedePeriodoAssenza(d));
    d.azienda.clear();
    EXPECT_FALSE(chiedePeriodoFerie(d));
    EXPECT_FALSE(chiedePeriodoAssenza(d));

    DatiCardGiorno altra = vuoto();
    altra.note = QStringLiteral("altra nota");
    EXPECT_TRUE(stessiInputPeriodi(vuoto(), altra));
    altra.ferieHM = QStringLiteral("08:00");
    EXPECT_FALSE(stessiInputPeriodi(vuoto(), altra));
}

TEST(CardGiorno, FromARecordWithMissingValues) {
    const auto r = TimeComputoGiornalieroRecord::getDocumentFromData(
        mapToFirestore({{"data", QDateTime(QDate(2026, 2, 4), QTime(0, 0), Qt::UTC)},
                        {"realEffectiveMinutes", 95},
                        {"assenzaGiustInizio", QDateTime(QDate(2026, 2, 4), QTime(8, 0))}}),
        db::DocumentReference(QStringLiteral("timeComputoGiornaliero/g1")));
    ASSERT_TRUE(r.ok());
    const DatiCardGiorno d = datiCardDaRecord(r.value());
    EXPECT_EQ(d.realEffectiveMinutes, QStringLiteral("95"));
    EXPECT_EQ(d.idUtente, 0);
    EXPECT_TRUE(d.wsHM.isEmpty());
    EXPECT_TRUE(d.assenzaInizioFine.isEmpty()); // only one end
    EXPECT_FALSE(d.orarioPersonalizzato);
}

} // namespace
} // namespace orv
