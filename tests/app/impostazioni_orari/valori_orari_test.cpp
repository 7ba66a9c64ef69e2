/*
 * Checks how the working-hours form becomes the map to be written, and how the end of the day is
 * worked out from the form and the stored document. The fields of ValoriOrari can be unset, which
 * means the form has not made them yet; the end-of-day computation then takes the stored value.
 * Text that cannot be read as a number gets no key in the map. Tests start from moduloVuoto or
 * from an empty ValoriOrari, change a few fields and compare.
 */
#include "amministrazione/time_h_rsetting_v2/valori_orari.h"

#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

ListeRecord documento(const QVariantMap &dati = {}) {
    return ListeRecord(db::DocumentReference(QStringLiteral("liste/acme")), dati);
}

// Times compare with their date, so every test takes them from this one day.
QDateTime roma(int ora, int minuto) {
    return romeDateTime(QDate(2026, 5, 4), QTime(ora, minuto));
}

// The form as drawn for a document without keys: every row made from the fallbacks.
ValoriOrari moduloVuoto() {
    // The four times and snapPausaP are left unset on purpose; the first test relies on it to find
    // no key for them.
    ValoriOrari v;
    v.emailHR = QString();
    v.clusterM = v.snapM = v.clusterFerie = v.giornoStandardOre = v.pausaMaxM = QStringLiteral("0");
    v.permStraord = v.tagliaPerm = v.cWorked = v.ferieStraord = v.tagliaFerie = v.pausaMax =
        v.permAuto = v.sabatoStraordinario = v.domenicaStraordinario = v.trasfForfaFest =
            v.pausaPranzo = false;
    v.approvatore = QString();
    return v;
}

TEST(MappaOrari, DocumentoSenzaChiavi) {
    const db::Map mappa = mappaOrari(moduloVuoto(), documento());
    // The text "0" is parsed: a whole number for clusterM and clusterFerie, a decimal for the
    // hours. Switches that are off and empty texts are still written.
    EXPECT_EQ(mappa.value(QStringLiteral("clusterM")), db::Value(0));
    EXPECT_EQ(mappa.value(QStringLiteral("clusterFerie")), db::Value(0));
    EXPECT_EQ(mappa.value(QStringLiteral("giornoStandardOre")), db::Value(0.0));
    EXPECT_EQ(mappa.value(QStringLiteral("pausaPranzo")), db::Value(false));
    EXPECT_EQ(mappa.value(QStringLiteral("approvatore")), db::Value(QString()));
    EXPECT_EQ(mappa.value(QStringLiteral("emailHR")), db::Value(QString()));
    for (const char *assente :
         {"orarioInizio", "orarioFine", "inizioPausaP", "finePausaP", "snapPausaP"})
        EXPECT_FALSE(mappa.contains(QString::fromLatin1(assente))) << assente;
}

TEST(MappaOrari, CampiCheNonSiLeggonoLascianoIlValoreSalvato) {
    // An empty atteso means the key must not be in the map. Hours take a comma or a point and may
    // have spaces around them, while the e-mail keeps its spaces. The 2000 minutes are written as
    // typed.
    const struct {
        const char *nome;
        void (*modifica)(ValoriOrari &);
        const char *chiave;
        std::optional<db::Value> atteso;
    } casi[] = {
        {"ore con la virgola", [](ValoriOrari &v) { v.giornoStandardOre = QStringLiteral("6,5"); },
         "giornoStandardOre", db::Value(6.5)},
        {"ore con il punto", [](ValoriOrari &v) { v.giornoStandardOre = QStringLiteral(" 6.5 "); },
         "giornoStandardOre", db::Value(6.5)},
        {"ore vuote", [](ValoriOrari &v) { v.giornoStandardOre = QString(); }, "giornoStandardOre",
         std::nullopt},
        {"intero con decimali", [](ValoriOrari &v) { v.clusterM = QStringLiteral("1.5"); },
         "clusterM", std::nullopt},
        {"intero con lettere", [](ValoriOrari &v) { v.snapM = QStringLiteral("dieci"); }, "snapM",
         std::nullopt},
        {"minuti non limitati", [](ValoriOrari &v) { v.pausaMaxM = QStringLiteral("2000"); },
         "pausaMaxM", db::Value(2000)},
        {"approvatore sconosciuto riscritto",
         [](ValoriOrari &v) { v.approvatore = QStringLiteral("Direttore"); }, "approvatore",
         db::Value(QStringLiteral("Direttore"))},
        {"email com'e' scritta", [](ValoriOrari &v) { v.emailHR = QStringLiteral(" hr@a.it "); },
         "emailHR", db::Value(QStringLiteral(" hr@a.it "))},
        {"pausa pranzo mostrata", [](ValoriOrari &v) { v.snapPausaP = QStringLiteral("10"); },
         "snapPausaP", db::Value(10)},
        {"orari pranzo scritti anche a pausa spenta",
         [](ValoriOrari &v) { v.inizioPausaP = roma(12, 30); }, "inizioPausaP",
         db::Value(roma(12, 30))},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new form for each case, so that one change cannot leak into the next.
        ValoriOrari v = moduloVuoto();
        c.modifica(v);
        const db::Map mappa = mappaOrari(v, documento());
        const QString chiave = QString::fromLatin1(c.chiave);
        if (c.atteso)
            EXPECT_EQ(mappa.value(chiave), *c.atteso);
        else
            EXPECT_FALSE(mappa.contains(chiave));
    }
}

TEST(MappaOrari, FineCalcolataOppureQuellaCaricata) {
    ValoriOrari v = moduloVuoto();
    // 7:00 plus 8 hours plus 60 minutes is 16:00, which wins over the 18:00 held by the form.
    v.orarioInizio = roma(7, 0);
    v.orarioFine = roma(18, 0);
    v.giornoStandardOre = QStringLiteral("8");
    v.pausaMax = true;
    v.pausaMaxM = QStringLiteral("60");
    EXPECT_EQ(mappaOrari(v, documento()).value(QStringLiteral("orarioFine")),
              db::Value(roma(16, 0)));
    // Zero hours give no computed end, so the 18:00 in the form is written after all.
    v.giornoStandardOre = QStringLiteral("0");
    EXPECT_EQ(mappaOrari(v, documento()).value(QStringLiteral("orarioFine")),
              db::Value(roma(18, 0)));
}

TEST(FineCalcolata, RipiegaSulDocumento) {
    // 8:00 plus 7.5 hours plus the 30-minute break gives the 16:00 expected below.
    const ListeRecord salvato = documento({{QStringLiteral("orarioInizio"), roma(8, 0)},
                                           {QStringLiteral("giornoStandardOre"), 7.5},
                                           {QStringLiteral("pausaMax"), true},
                                           {QStringLiteral("pausaMaxM"), 30}});
    ValoriOrari v;
    EXPECT_EQ(fineCalcolata(v, salvato), roma(16, 0)); // nothing made yet: all from the document
    v.giornoStandardOre = QStringLiteral("lettere");
    EXPECT_EQ(fineCalcolata(v, salvato), roma(16, 0)); // unreadable hours: the stored ones
    // A break turned off in the form overrides the stored true, and the stored 30 minutes no
    // longer count.
    v.pausaMax = false;
    EXPECT_EQ(fineCalcolata(v, salvato), roma(15, 30));
    // Start and hours now both come from the form: 9:00 plus 6 hours, with the break still off.
    v.orarioInizio = roma(9, 0);
    v.giornoStandardOre = QStringLiteral("6");
    EXPECT_EQ(fineCalcolata(v, salvato), roma(15, 0));
    EXPECT_EQ(fineCalcolata(ValoriOrari{}, std::nullopt), std::nullopt);
}

TEST(OreNonValide, SoloTestoPresenteCheNonSiLegge) {
    const struct {
        const char *nome;
        std::optional<QString> testo;
        bool atteso;
    } casi[] = {
        {"campo non ancora fatto", std::nullopt, false},
        {"vuoto", QStringLiteral("  "), false},
        {"virgola", QStringLiteral("6,5"), false},
        {"lettere", QStringLiteral("sei"), true},
        {"infinito", QStringLiteral("inf"), true},
        {"non un numero", QStringLiteral("nan"), true},
        {"oltre un giorno", QStringLiteral("25"), true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ValoriOrari v;
        v.giornoStandardOre = c.testo;
        EXPECT_EQ(oreNonValide(v), c.atteso);
    }
}

TEST(AzzeraCampiAzienda, DimenticaIValoriMaNonGliOrari) {
    ValoriOrari v = moduloVuoto();
    v.orarioInizio = roma(7, 0);
    v.azzeraCampiAzienda();
    // EXPECT_FALSE on these asks whether a value is held, not what it is. pausaPranzo held false
    // before the call and must now hold nothing.
    EXPECT_FALSE(v.clusterM);
    EXPECT_FALSE(v.pausaPranzo);
    EXPECT_FALSE(v.approvatore);
    EXPECT_EQ(v.orarioInizio, roma(7, 0));
}

} // namespace
} // namespace orv
