/*
 * Checks how uncovered roles are found and how a scope turns into a list of companies. People's
 * documents become a count of valid holders per "company|role", and that count is held against the
 * minimums in the configuration to give the shortfalls. Running the same calculation for today and
 * for a later day, and comparing the two, gives the roles about to lose their holder. The scope
 * checks at the end are independent of this path.
 */
#include "date_archivio.h"
#include "rspp/ambito_rspp.h"
#include "rspp/titolari_incarichi.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::roma;
using test::romaUtc;

DocPersona ruolo(const char *sotto, DataFacoltativa scadenza,
                 const char *categoria = "formazione") {
    return {QString::fromLatin1(categoria), QString::fromLatin1(sotto), scadenza, {}};
}

// Passed as the label function, so an expected "RLS" shows that the results carry the label and
// not the code "rls".
QString etichetta(const QString &r) {
    return r.toUpper();
}

TEST(TitolariIncarichi, TitolariValidi) {
    const QDate oggi(2026, 5, 10);
    // The first person holds "ps" twice but counts once, and a document with no role adds nothing.
    // The second person's expires on 10 May and is still valid that day, so A has 2 holders on the
    // 10th and 1 on the 11th. B's expired on the 9th, and a count of zero leaves no entry.
    const QList<PersonaDocumenti> persone = {
        {QStringLiteral("A"), {ruolo("ps", {}), ruolo("ps", roma(2027, 1, 1), "nomine")}},
        {QStringLiteral("A"), {ruolo("ps", romaUtc(2026, 5, 10, 0, 30)), ruolo("", {})}},
        {QStringLiteral("B"), {ruolo("ps", roma(2026, 5, 9))}},
    };
    const TitolariValidi oggiValidi = titolariValidi(persone, oggi);
    EXPECT_EQ(oggiValidi, (TitolariValidi{{"A|ps", 2}}));
    EXPECT_EQ(titolariValidi(persone, oggi.addDays(1)), (TitolariValidi{{"A|ps", 1}}));
}

TEST(TitolariIncarichi, IncarichiScoperti) {
    ConfigIncarichi config;
    // A company's own minimum replaces the general one: B needs 3 "ps" instead of 1 and has 2, so
    // it is short. A needs 2 "anti" and has them. "rls" is asked of each company with an implied
    // minimum of 1, which C meets.
    config.minimiAzienda = {{"ps", 1}, {"anti", 0}};
    config.incarichiPerTutte = {QStringLiteral("rls")};
    config.incarichiRichiestiAzienda = {{"B", {"ps", "anti", "gru"}}, {"A", {"anti"}}};
    config.minimiIncarichiAzienda = {{"B", {{"ps", 3}}}, {"A", {{"anti", 2}}}};
    const TitolariValidi titolari = {{"B|ps", 2}, {"A|anti", 2}, {"C|rls", 1}};
    // B is passed twice and reported once, and the result is ordered by company, not by input.
    const QList<IncaricoScoperto> scoperti = incarichiScoperti(
        {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")},
        etichetta, config, titolari);
    // "gru" has no minimum anywhere; "anti" of B is switched off by its 0.
    const QList<IncaricoScoperto> attesi = {
        {"A", "RLS", 1, 0},
        {"B", "PS", 3, 2},
        {"B", "RLS", 1, 0},
    };
    EXPECT_EQ(scoperti, attesi);
}

TEST(TitolariIncarichi, SenzaMinimiMaiScoperti) {
    ConfigIncarichi config;
    config.incarichiPerTutte = {QStringLiteral("rls")};
    config.incarichiRichiestiAzienda = {{"A", {"ps"}}};
    // With no minimum configured, nothing is reported, not even the role asked of every company.
    // One minimum for "ps" is enough to bring in "rls" as well, hence 2 below.
    EXPECT_TRUE(_incarichiScoperti({QStringLiteral("A")}, {}, QDate(2026, 1, 1), config).isEmpty());
    config.minimiAzienda = {{"ps", 1}};
    EXPECT_EQ(_incarichiScoperti({QStringLiteral("A")}, {}, QDate(2026, 1, 1), config).size(), 2);
}

TEST(TitolariIncarichi, OrizzonteDiTrentaGiorniDiCalendario) {
    ConfigIncarichi config;
    config.minimiAzienda = {{"primo_soccorso", 1}};
    config.incarichiRichiestiAzienda = {{"A", {"primo_soccorso"}}};
    struct Caso {
        const char *nome;
        QDate oggi;
        DataFacoltativa scadenza;
        bool inScadenza;
    };
    // The horizon is the 30th calendar day, whatever the clock change in between.
    const Caso casi[] = {
        {"scade fra 12 giorni", QDate(2026, 5, 1), roma(2026, 5, 13), true},
        {"9 marzo: scade il 30esimo giorno, appena dopo mezzanotte", QDate(2026, 3, 9),
         romaUtc(2026, 4, 8, 0, 30), false},
        {"9 marzo: scade il 29esimo giorno, a tarda sera", QDate(2026, 3, 9),
         romaUtc(2026, 4, 7, 23, 30), true},
        {"28 settembre: scade il 30esimo giorno, appena dopo mezzanotte", QDate(2026, 9, 28),
         romaUtc(2026, 10, 28, 0, 15), false},
        {"28 settembre: scade il 29esimo giorno, a tarda sera", QDate(2026, 9, 28),
         romaUtc(2026, 10, 27, 23, 45), true},
    };
    for (const Caso &c : casi) {
        const QList<PersonaDocumenti> persone = {
            {QStringLiteral("A"), {ruolo("primo_soccorso", c.scadenza)}}};
        const QList<IncaricoScoperto> oggi =
            _incarichiScoperti({QStringLiteral("A")}, persone, c.oggi, config);
        // Keeps what is uncovered at the horizon but not today. From 9 March the horizon is 8
        // April: a document expiring that day is still valid then, so nothing is listed, while one
        // expiring on 7 April leaves the role uncovered.
        const QList<IncaricoScoperto> presto =
            incarichiInScadenza(oggi, _incarichiScoperti({QStringLiteral("A")}, persone,
                                                         orizzonteIncarichi(c.oggi), config));
        EXPECT_TRUE(oggi.isEmpty()) << c.nome;
        EXPECT_EQ(presto.size(), c.inScadenza ? 1 : 0) << c.nome;
    }
}

TEST(TitolariIncarichi, PresentiEPill) {
    // "x" is dropped because it is not among the known roles and "mai" because nobody holds it;
    // "alfa", held by two people, appears once.
    EXPECT_EQ(
        incarichiPresenti({{"zeta", "x", "alfa"}, {"alfa"}}, {"alfa", "zeta", "mai"}, etichetta),
        (QStringList{"alfa", "zeta"}));
    EXPECT_EQ(pillIncarichiScoperti(1), QStringLiteral("incarico senza titolare: 1"));
    EXPECT_EQ(pillIncarichiScoperti(3), QStringLiteral("incarichi senza titolare: 3"));
    // Expiring roles make the text alone when nothing is uncovered; otherwise they go in brackets,
    // and singular or plural follows the uncovered count.
    EXPECT_EQ(pillIncarichi(0, 2), QStringLiteral("incarichi in scadenza: 2"));
    EXPECT_EQ(pillIncarichi(2, 0), QStringLiteral("incarichi senza titolare: 2"));
    EXPECT_EQ(pillIncarichi(1, 4), QStringLiteral("incarico senza titolare: 1 (+4 in scadenza)"));
    EXPECT_TRUE(docValido({}, QDate(2026, 1, 1)));
    // 29 March 2026 is the day of the spring clock change; the calendar day must come out
    // unchanged.
    EXPECT_EQ(_giorno(romaUtc(2026, 3, 29, 0, 30)), QDate(2026, 3, 29));
}

TEST(AmbitoRspp, EtichetteEAziende) {
    const QStringList perimetro = {"A", "B", "C"};
    const ScopeRspp tutte;
    EXPECT_EQ(tutte.etichetta(), QStringLiteral("tutte le aziende"));
    EXPECT_EQ(tutte.aziende(perimetro, {}), perimetro);
    const ScopeRspp cartella(QStringLiteral("Nord"));
    EXPECT_EQ(cartella.etichetta(), QStringLiteral("Nord (tutte)"));
    EXPECT_EQ(cartella.conAzienda(QStringLiteral("B")).etichetta(), QStringLiteral("B"));
    EXPECT_EQ(cartella.conAzienda(QStringLiteral("B")).conAzienda(std::nullopt), cartella);
    // A chosen company is returned as it is, even outside the perimeter and with an empty folder.
    EXPECT_EQ(cartella.conAzienda(QStringLiteral("Z")).aziende(perimetro, {}), QStringList{"Z"});
    // A folder keeps its own order and loses the companies outside the perimeter: C, X, A gives C,
    // A.
    EXPECT_EQ(cartella.aziende(perimetro, {"C", "X", "A"}), (QStringList{"C", "A"}));
    EXPECT_TRUE(cartella.aziende(perimetro, {"X", "Y"}).isEmpty());
    EXPECT_EQ(aziendeSenzaGruppo(perimetro, {{"A"}, {"A", "X"}}), (QStringList{"B", "C"}));
}

} // namespace
} // namespace orv
