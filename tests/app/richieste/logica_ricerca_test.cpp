/*
 * Checks how a request becomes searchable text and the two values shown in its row, and how a list
 * of requests is narrowed by a typed query and a kind. Requests are built in memory with just the
 * fields a case needs, handed to the functions, and the results compared as exact strings or
 * ordered lists of ids. No page or database is set up. The expected texts are Italian and follow
 * Rome days, so the fixture sets the locale before each test and dates are built in the Rome zone.
 */
#include "time_utenti/richieste/logica_ricerca_richieste.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The zone is fixed so that the expected days and hours do not depend on the zone of the machine
// running the tests.
QDateTime roma(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), core::romeTimeZone());
}

VoceRichiesta voce(const QString &id, const QString &tipo) {
    VoceRichiesta v;
    v.documentId = id;
    v.tipo = tipo;
    return v;
}

// Keeps the order of the input, so comparing two results also checks that filtering does not
// reorder the requests.
QStringList ids(const QList<VoceRichiesta> &voci) {
    QStringList r;
    for (const VoceRichiesta &v : voci)
        r.append(v.documentId);
    return r;
}

class LogicaRicerca : public ::testing::Test {
protected:
    // Month names such as "marzo" are expected in Italian, so the locale must be in place before a
    // date is formatted.
    void SetUp() override { setDefaultLocale(QStringLiteral("it_IT")); }
};

TEST_F(LogicaRicerca, NormalisationFoldsOnlyTheTenAccentedVowels) {
    struct Caso {
        const char *nome;
        QString testo;
        QString atteso;
    } casi[] = {
        {"lower case and grave/acute vowels", QStringLiteral("PERCHÈ àáèéìíòóùú"),
         QStringLiteral("perche aaeeiioouu")},
        {"other letters stay", QStringLiteral("über ç ñ ô"), QStringLiteral("über ç ñ ô")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(normalizzaRicerca(c.testo), c.atteso) << c.nome;
}

// A day gives its plain form, its padded form, then month name and year. For 25/12/2025 the first
// two are equal and the text still holds both.
TEST_F(LogicaRicerca, DateFormsAreTakenFromTheRomeDay) {
    EXPECT_EQ(dataCercabile(roma(2025, 3, 5, 9, 5)),
              QStringLiteral("5/3/2025 05/03/2025 marzo 2025"));
    EXPECT_EQ(dataCercabile(roma(2025, 12, 25)),
              QStringLiteral("25/12/2025 25/12/2025 dicembre 2025"));
    // 23:30 UTC on 31 January is already 1 February in Rome.
    EXPECT_EQ(dataCercabile(QDateTime(QDate(2025, 1, 31), QTime(23, 30), QTimeZone::utc())),
              QStringLiteral("1/2/2025 01/02/2025 febbraio 2025"));
}

TEST_F(LogicaRicerca, KindsAndLabels) {
    // A stored kind that is not known gives no TipoRiga, and its label is the stored text itself:
    // "malattia" stays "malattia" and an empty kind gives an empty label.
    struct Caso {
        const char *salvato;
        std::optional<TipoRiga> tipo;
        const char *etichetta;
    } casi[] = {{"ferie", TipoRiga::ferie, "Ferie"},
                {"permesso", TipoRiga::permesso, "Permesso"},
                {"timbratura", TipoRiga::timbratura, "Timbratura"},
                {"trasferta", TipoRiga::trasferta, "Trasferta"},
                {"assenzaGiustificata", TipoRiga::assenza, "Assenza"},
                {"malattia", std::nullopt, "malattia"},
                {"", std::nullopt, ""}};
    for (const Caso &c : casi) {
        EXPECT_EQ(tipoDa(QString::fromUtf8(c.salvato)), c.tipo) << c.salvato;
        EXPECT_EQ(etichettaTipoDa(QString::fromUtf8(c.salvato)), QString::fromUtf8(c.etichetta))
            << c.salvato;
    }
    EXPECT_EQ(nomeTipoRiga(TipoRiga::assenza), QStringLiteral("TipoRiga.assenza"));
}

TEST_F(LogicaRicerca, ShownFieldsByKind) {
    VoceRichiesta timb = voce("t", "timbratura");
    timb.orarioTimbratura = roma(2025, 3, 5, 9, 5);
    VoceRichiesta perm = voce("p", "permesso");
    perm.dataPermit = roma(2025, 3, 5);
    perm.permit = QStringLiteral("9:00 - 11:00");
    VoceRichiesta ore = voce("o", "assenzaGiustificata");
    ore.tipoAssenza = QStringLiteral("Legge 104/92");
    ore.inizioAssenza = roma(2025, 3, 5, 9, 5);
    ore.fineAssenza = roma(2025, 3, 5, 11, 0);
    // Same instants as `ore`, with another absence type. "Legge 104/92" shows day and hour ("5/3
    // 9:05"), "Malattia" just the day ("5/3/2025"), so the type decides the format, not the hours
    // stored.
    VoceRichiesta giorni = ore;
    giorni.tipoAssenza = QStringLiteral("Malattia");
    VoceRichiesta ignoto = voce("x", "altro");
    ignoto.inizioTrasferta = roma(2025, 4, 1);
    VoceRichiesta ferieSenzaDate = voce("f", "ferie");

    struct Caso {
        const char *nome;
        VoceRichiesta v;
        QString principale;
        QString secondario;
    } casi[] = {
        {"clock-in: day and hour", timb, QStringLiteral("5/3/2025"), QStringLiteral("09:05")},
        {"permit: day and its text", perm, QStringLiteral("5/3/2025"),
         QStringLiteral("9:00 - 11:00")},
        {"hourly absence", ore, QStringLiteral("5/3 9:05"), QStringLiteral("5/3 11:00")},
        {"daily absence", giorni, QStringLiteral("5/3/2025"), QStringLiteral("5/3/2025")},
        {"unknown kind reads the trip dates", ignoto, QStringLiteral("1/4/2025"), QString()},
        {"missing dates", ferieSenzaDate, QString(), QString()},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(campoPrincipale(c.v).mostrato(), c.principale) << c.nome;
        EXPECT_EQ(campoSecondario(c.v).mostrato(), c.secondario) << c.nome;
    }
}

TEST_F(LogicaRicerca, FilteringByQueryAndKind) {
    VoceRichiesta ferieMarzo = voce("ferieMarzo", "ferie");
    // This leave starts on 27 February and ends on 2 March, so "marzo" can come just from its end
    // date. "ferie marzo" finds it because the two words are looked up separately.
    ferieMarzo.inizioFerie = roma(2024, 2, 27);
    ferieMarzo.fineFerie = roma(2024, 3, 2);
    VoceRichiesta ferieMaggio = voce("ferieMaggio", "ferie");
    ferieMaggio.inizioFerie = roma(2025, 5, 5);
    ferieMaggio.fineFerie = roma(2025, 5, 6);
    VoceRichiesta timb = voce("timb", "timbratura");
    timb.orarioTimbratura = roma(2025, 3, 5, 9, 5);
    VoceRichiesta malattia = voce("malattia", "assenzaGiustificata");
    malattia.tipoAssenza = QStringLiteral("Malattia");
    malattia.numeroProtocollo = QStringLiteral("123");
    VoceRichiesta perm = voce("perm", "permesso");
    perm.permit = QStringLiteral("Visita perché über");
    VoceRichiesta ignoto = voce("ignoto", "altro");
    // One list serves all cases. `ignoto` has no TipoRiga, so a chosen kind leaves it out, while a
    // blank query with no kind keeps it.
    const QList<VoceRichiesta> tutte{ferieMarzo, ferieMaggio, timb, malattia, perm, ignoto};
    const QStringList tutti = ids(tutte);

    struct Caso {
        const char *nome;
        QString query;
        std::optional<TipoRiga> tipo;
        QStringList attesi;
    } casi[] = {
        {"empty query keeps all", QString(), std::nullopt, tutti},
        {"blanks only keep all", QStringLiteral("  \t "), std::nullopt, tutti},
        {"label and month name, any year",
         QStringLiteral("ferie marzo"),
         std::nullopt,
         {QStringLiteral("ferieMarzo")}},
        {"padded form", QStringLiteral("03/2025"), std::nullopt, {QStringLiteral("timb")}},
        {"plain form", QStringLiteral("5/3/2025"), std::nullopt, {QStringLiteral("timb")}},
        {"clock-in hours are not searchable", QStringLiteral("09:05"), std::nullopt, {}},
        {"upper case and accent folded",
         QStringLiteral("PERCHÈ"),
         std::nullopt,
         {QStringLiteral("perm")}},
        {"ü is not folded", QStringLiteral("uber"), std::nullopt, {}},
        {"ü matches itself", QStringLiteral("ÜBER"), std::nullopt, {QStringLiteral("perm")}},
        {"protocol label", QStringLiteral("prot."), std::nullopt, {QStringLiteral("malattia")}},
        {"absence found by its label",
         QStringLiteral("assenza"),
         std::nullopt,
         {QStringLiteral("malattia")}},
        {"not by the stored kind", QStringLiteral("giustificata"), std::nullopt, {}},
        {"every piece must occur", QStringLiteral("ferie 2030"), std::nullopt, {}},
        {"kind only", QString(), TipoRiga::permesso, {QStringLiteral("perm")}},
        {"kind and query",
         QStringLiteral("2025"),
         TipoRiga::ferie,
         {QStringLiteral("ferieMaggio")}},
    };
    // Query and kind must both hold. "2025" with the kind ferie leaves `ferieMaggio`: `ferieMarzo`
    // is of 2024, and `timb` is of 2025 but of another kind.
    for (const Caso &c : casi)
        EXPECT_EQ(ids(filtra(tutte, c.query, c.tipo)), c.attesi) << c.nome;
}

TEST_F(LogicaRicerca, PermitTextAndLabelsInTheSearchableText) {
    VoceRichiesta perm = voce("p", "permesso");
    perm.permit = QStringLiteral("Dentista");
    perm.numeroProtocollo = QStringLiteral("7");
    // The whole text is compared, so order and repeats count: label, permit text, bare protocol
    // number, number with "prot.", then the permit text again. The label and "Dentista" come out
    // in lower case.
    EXPECT_EQ(testoCercabile(perm), QStringLiteral("permesso dentista 7 prot. 7 dentista"));
}

} // namespace
} // namespace orv
