/*
 * Checks the folder page's rules as plain functions, with no window or database: folder names,
 * preselected HR contacts, the order of expiries and the people tied to a set of companies. Each
 * test passes small literal lists and compares the whole result, order included where the result
 * is a list.
 */
#include "date_archivio.h"
#include "rspp/destinatari_sollecito.h"
#include "rspp/nome_cartella.h"
#include "rspp/ordine_scadenze.h"
#include "rspp/referenti_logica.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::roma;

TEST(CartelleLogica, NomeCartella) {
    // The blank entry shows that a blank input is reported as a missing name and not as a
    // duplicate.
    const QStringList esistenti{QStringLiteral("  Cantieri Nord "), QString()};
    struct Caso {
        const char *nome;
        QString digitato;
        std::optional<QString> atteso;
    };
    // The messages quote the typed name after trimming, not the stored one: " cantieri NORD  "
    // clashes with "  Cantieri Nord " and is shown as "cantieri NORD". nullopt means the name is
    // accepted.
    const Caso casi[] = {
        {"vuoto", QStringLiteral("   "), QStringLiteral("Dai un nome alla cartella")},
        {"tutte* con spazi", QStringLiteral(" tutte* "),
         QStringLiteral("\"tutte*\" è un nome riservato")},
        {"senza cartella misto", QStringLiteral("Senza Cartella"),
         QStringLiteral("\"Senza Cartella\" è un nome riservato")},
        {"tutte senza asterisco", QStringLiteral("Tutte"), std::nullopt},
        {"doppione per maiuscole e spazi", QStringLiteral(" cantieri NORD  "),
         QStringLiteral("Esiste già una cartella \"cantieri NORD\"")},
        {"nuovo", QStringLiteral("Uffici"), std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(validaNomeCartella(c.digitato, esistenti), c.atteso) << c.nome;
}

TEST(CartelleLogica, HrPreselezionati) {
    const QList<HrSollecito> hr{{"u1", "Anna", "a@x.it"},
                                {"u2", "Bruno", "   "},
                                {"u3", "Carla", ""},
                                {"u4", "Dario", " d@x.it "}};
    EXPECT_EQ(hrPreselezionati(hr), (QStringList{"u1", "u4"}));
    EXPECT_TRUE(hrPreselezionati({}).isEmpty());
}

TEST(CartelleLogica, IndiciPerStatoOrdinaPerScadenzaESenzaDataInFondo) {
    const QList<StatoScadenza> coppie{
        {"critico", std::nullopt},         // 0
        {"critico", roma(2026, 3, 20)},    // 1
        {"in_scadenza", roma(2026, 3, 1)}, // 2
        {"critico", roma(2026, 3, 5)},     // 3
        {"critico", roma(2026, 3, 20)},    // 4: same expiry as 1
        {"critico", std::nullopt},         // 5
    };
    // The results are positions in the full input list, not in the filtered one. 5 March (3) comes
    // before 20 March (1 and 4, a tie that keeps input order), and the undated 0 and 5 close the
    // list.
    EXPECT_EQ(indiciPerStato(coppie, "critico"), (QList<int>{3, 1, 4, 0, 5}));
    EXPECT_EQ(indiciPerStato(coppie, "in_scadenza"), (QList<int>{2}));
    EXPECT_TRUE(indiciPerStato(coppie, "ok").isEmpty());
}

TEST(CartelleLogica, Referenti) {
    const MappaGruppi gruppi{
        {"Esterna", {"Alfa", "Zeta"}}, {"Beta", {}}, {"", {"Alfa"}}, {"Lontana", {"Omega"}}};
    const QStringList ambito{"Alfa", "Beta", ""};
    // "Esterna" is added because it lists Alfa, but its other member Zeta is not. "Lontana" lists
    // only Omega and stays out, and the empty name is dropped both as a scope entry and as a
    // group.
    EXPECT_EQ(aziendeCoprenti(gruppi, ambito), (QSet<QString>{"Alfa", "Beta", "Esterna"}));
    EXPECT_TRUE(aziendeCoprenti(gruppi, {}).isEmpty());

    const QList<Referente> persone{{"Hr Alfa", "Alfa", {}},
                                   {"Hr Esterna", "Esterna", {}},
                                   {"Hr Lontana", "Lontana", {}},
                                   {"Rspp Alfa", "Studio", {"Omega", "Alfa"}},
                                   {"Rspp Altro", "Beta", {"Omega"}}};
    QStringList hr;
    // HR people match through their own company, here Alfa or the covering Esterna, so "Rspp Alfa"
    // of Studio is not among them.
    for (const Referente &r : hrPerAmbito(persone, gruppi, {"Alfa"}))
        hr << r.nome;
    EXPECT_EQ(hr, (QStringList{"Hr Alfa", "Hr Esterna"}));
    QStringList rspp;
    // Here the list in the third field decides: "Hr Alfa" belongs to Alfa but has an empty list,
    // and "Rspp Altro" follows only Omega.
    for (const Referente &r : rsppPerAmbito(persone, {"Alfa"}))
        rspp << r.nome;
    EXPECT_EQ(rspp, (QStringList{"Rspp Alfa"}));
}

} // namespace
} // namespace orv
