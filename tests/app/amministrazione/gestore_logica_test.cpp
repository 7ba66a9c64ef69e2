/*
 * Checks the plain calculations behind the administration pages, without opening a page: which
 * company names can be used, which employees a panel lists, how assignments become consultant
 * counts, how role counts split into a bar, and how monthly usage records are read, summed and
 * labelled. Small builders turn short arguments into the records or maps that the functions take.
 * Every test builds its own input, so none depends on another having run.
 */
#include "amministrazione/gestione_abbonamenti/consumi_agentici.h"
#include "amministrazione/gestione_abbonamenti/conti_azienda.h"
#include "amministrazione/gestione_liste/pannello_sibe/righe_sibe.h"
#include "amministrazione/nome_azienda.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The name is judged without its outer blanks: "  Gamma srl " passes, while " . " is refused as a
// single dot. Dots inside a longer name are accepted.
TEST(NomeAzienda, RefusesNamesThatCannotBeKeys) {
    struct Caso {
        const char *nome;
        QString testo;
        bool ammesso;
    };
    const Caso casi[] = {
        {"blanks around", QStringLiteral("  Gamma srl "), true},
        {"slash", QStringLiteral("a/b"), false},
        {"dot dot", QStringLiteral(".."), false},
        {"single dot", QStringLiteral(" . "), false},
        {"all companies, lower case", QStringLiteral("tutte"), false},
        {"archive's all companies", QStringLiteral("TUTTE*"), false},
        {"tab inside", QStringLiteral("Gam\tma"), false},
        {"only blanks", QStringLiteral("   "), false},
        {"dots inside", QStringLiteral("A.B. srl"), true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(nomeAziendaAmmesso(c.testo), c.ammesso) << c.nome;
}

// The fields are filled by position, so their order must match UtenteSibe. Without an e-mail one
// is made from the uid, which keeps it clear of the words the tests search for.
UtenteSibe utente(const QString &uid, const QString &nome, bool abilitato,
                  const QString &email = {}) {
    return {uid, nome, email.isEmpty() ? uid + QStringLiteral("@x.it") : email, abilitato};
}

// With no search text only enabled users are listed; with one, the match runs over everybody,
// enabled or not. The enabled count ignores the search: " ROSSI " filters out user d, yet
// abilitati stays 2.
TEST(RigheDaMostrare, SearchAndEnabledRows) {
    const QList<UtenteSibe> nessuno = {utente("a", "Anna", false), utente("b", "Bruno", false)};
    RigheSibe r = righeDaMostrare(nessuno, QString());
    EXPECT_TRUE(r.righe.isEmpty());
    EXPECT_EQ(r.abilitati, 0);
    EXPECT_EQ(r.totale, 2);

    const QList<UtenteSibe> misti = {utente("a", "Anna Rossi", true), utente("b", "Bruno", false),
                                     utente("c", "Carla", false, QStringLiteral("c.rossini@x.it")),
                                     utente("d", "Dario", true)};
    r = righeDaMostrare(misti, QString());
    ASSERT_EQ(r.righe.size(), 2);
    EXPECT_EQ(r.righe[1].uid, QStringLiteral("d"));
    r = righeDaMostrare(misti, QStringLiteral(" ROSSI "));
    ASSERT_EQ(r.righe.size(), 2) << "name and e-mail, any case";
    EXPECT_EQ(r.righe[0].uid, QStringLiteral("a"));
    EXPECT_EQ(r.righe[1].uid, QStringLiteral("c"));
    EXPECT_EQ(r.abilitati, 2);

    // The list stops at twelve rows, so the two sizes sit at the limit and just past it: 12
    // matches hide 0, 13 show 12 and report 1 hidden.
    for (const int quanti : {12, 13}) {
        QList<UtenteSibe> molti;
        for (int i = 0; i < quanti; ++i)
            molti << utente(QString::number(i), QStringLiteral("Verdi %1").arg(i), false);
        r = righeDaMostrare(molti, QStringLiteral("verdi"));
        EXPECT_EQ(r.righe.size(), 12) << quanti;
        EXPECT_EQ(r.nascosti, quanti - 12) << quanti;
    }
}

// The records arrive as z, m, b and must leave sorted by the name shown. Record m has no display
// name, so its e-mail serves both as name and as sort key and puts it between the other two.
TEST(RigheDaMostrare, WithoutDisplayNameTheEmailNamesAndSorts) {
    const auto record = [](const QString &id, const db::Map &dati) {
        return UsersRecord::getDocumentFromData(
                   dati, db::DocumentReference(QStringLiteral("users/") + id))
            .value();
    };
    const QList<UsersRecord> records = {
        record("z", {{"display_name", "zoe"}, {"email", "zoe@x.it"}}),
        record("m", {{"email", "Mario@x.it"}, {"puoUsareSibe", true}}),
        record("b", {{"display_name", "Bea"}, {"email", "bea@x.it"}}),
    };
    const QList<UtenteSibe> u = utentiSibeOrdinati(records);
    ASSERT_EQ(u.size(), 3);
    EXPECT_EQ(u[0].nome, QStringLiteral("Bea"));
    EXPECT_EQ(u[1].nome, QStringLiteral("Mario@x.it"));
    EXPECT_TRUE(u[1].abilitato);
    EXPECT_EQ(u[2].nome, QStringLiteral("zoe"));
}

QVariantMap incarico(const char *uid, const char *stato, QStringList aziende,
                     const char *studio = "Studio") {
    return {{"uid", uid}, {"stato", stato}, {"studio", studio}, {"aziende", QVariant(aziende)}};
}

// Each company counts distinct uids over active assignments: Acme has u1 twice and u2 once, which
// gives 2; Beta has u1 and the revoked u3, which gives 1.
TEST(EsterniPerAzienda, DistinctActiveConsultantsPerCompany) {
    const QVariantList incarichi = {
        incarico("u1", "attivo", {"Acme", "Beta"}),
        incarico("u1", "attivo", {"Acme"}),
        incarico("u2", "attivo", {"Studio", "Acme"}),
        incarico("u3", "revocato", {"Beta"}),
    };
    const ResultMap ok{{"success", true}, {"data", QVariantMap{{"incarichi", incarichi}}}};
    const std::optional<QHash<QString, int>> n = esterniDaRisposta(ok);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value("Acme"), 2);
    EXPECT_EQ(n->value("Beta"), 1) << "a revoked assignment does not count";
    EXPECT_FALSE(n->contains("Studio")) << "the firm's own company is skipped";

    const ResultMap rifiuto{
        {"success", false}, {"error", "no"}, {"errorCode", "permission-denied"}};
    // A refused call gives no value, while an answer without the list gives an empty count, so
    // unknown and zero stay apart.
    EXPECT_FALSE(esterniDaRisposta(rifiuto));
    const ResultMap vuota{{"success", true}, {"data", QVariantMap{}}};
    EXPECT_EQ(esterniDaRisposta(vuota)->size(), 0);
}

// The standard count is what is left of the active employees once the special roles are taken off:
// 10 - 4 - 4 - 3 = -1, and a negative rest marks the counts as incoherent. With 1, 0 and 2 the
// rest is 7.
TEST(ContiAziendaTest, StandardIncoherenceAndBar) {
    ContiAzienda c;
    c.attivi = 10;
    c.amministratori = 4;
    c.quadriHR = 4;
    c.cucina = 3;
    EXPECT_EQ(c.standard(), -1);
    EXPECT_TRUE(c.incoerente());

    c.amministratori = 1;
    c.quadriHR = 0;
    c.cucina = 2;
    EXPECT_FALSE(c.incoerente());
    const QList<VoceMansione> segmenti = segmentiBarra(c);
    ASSERT_EQ(segmenti.size(), 3) << "the zero count is left out";
    EXPECT_EQ(segmenti[0].colore, QColor(0x7F, 0x77, 0xDD));
    // With quadriHR at zero the second segment belongs to cucina, not to the role before it.
    EXPECT_EQ(segmenti[1].colore, QColor(0xD8, 0x5A, 0x30));
    EXPECT_EQ(segmenti[2].etichetta, QStringLiteral("Standard"));
    EXPECT_EQ(segmenti[2].conteggio, 7);
    EXPECT_EQ(legendaMansioni(c)[0].etichetta, QStringLiteral("Gestore piattaforma"));

    ContiAzienda vuota;
    EXPECT_TRUE(segmentiBarra(vuota).isEmpty());

    ContiAzienda rspp;
    rspp.rspp = 2;
    rspp.consulenti = 1;
    // Officers and consultants add up, 2 + 1, while the package is off; turning it on brings the
    // notice to 0.
    EXPECT_EQ(avvisoPacchetto(rspp), 3);
    rspp.consulenti = std::nullopt;
    EXPECT_EQ(avvisoPacchetto(rspp), 2) << "unknown consultants: the officers alone";
    rspp.pacchettoRspp = true;
    EXPECT_EQ(avvisoPacchetto(rspp), 0);
}

db::Map contatore(double chiamate, double costo) {
    return {{"chiamate", chiamate}, {"tokenIn", 10}, {"tokenOut", 5}, {"costoUsd", costo}};
}

TEST(Consumi, FormatsAndMonthNames) {
    EXPECT_EQ(formattaUsd(0), QStringLiteral("0 €"));
    EXPECT_EQ(formattaUsd(0.005), QStringLiteral("< 0,01 €"));
    EXPECT_EQ(formattaUsd(-1), QStringLiteral("< 0,01 €"));
    // The amount is converted at 0.86 before printing: 1234.5 * 0.86 = 1061.67, with a decimal
    // comma and no thousands separator.
    EXPECT_EQ(formattaUsd(1234.5), QStringLiteral("1061,67 €"));
    EXPECT_EQ(nomeMese(1), QStringLiteral("gennaio"));
    EXPECT_EQ(nomeMese(12), QStringLiteral("dicembre"));
    EXPECT_EQ(nomeMese(0), QStringLiteral("—"));
    EXPECT_EQ(nomeMese(13), QStringLiteral("—"));
}

TEST(Consumi, ReadsRecordsAndSums) {
    // With no fields stored, year and month are taken from the document's id and the total stays
    // at its default.
    const core::Result<ConsumoMese> daId = ConsumoMese::daDocumento("2025-07", {});
    ASSERT_TRUE(daId.ok());
    EXPECT_EQ(daId.value().anno, 2025);
    EXPECT_EQ(daId.value().mese, 7);
    EXPECT_EQ(daId.value().totale, Contatore{});

    // A value of the wrong type makes the read fail instead of counting as zero.
    const db::Map malformato = {{"totale", db::Map{{"chiamate", "tre"}}}};
    EXPECT_FALSE(ConsumoMese::daDocumento("2025-08", malformato).ok());
    EXPECT_FALSE(Contatore::daMappa(db::Value("x")).ok());

    const db::Map luglio = {
        {"anno", 2025},
        {"mese", 7},
        {"totale", contatore(3.9, 1)},
        {"perServizio", db::Map{{"zeta", contatore(1, 0.1)},
                                {"alfa", contatore(1, 0.1)},
                                {"normativa", contatore(1, 0.2)}}},
        {"perAzienda", db::Map{{"Acme", contatore(2, 0.7)}, {"Beta", contatore(1, 0.3)}}}};
    const db::Map agosto = {{"anno", 2025},
                            {"mese", 8},
                            {"totale", contatore(2, 2)},
                            {"perServizio", db::Map{{"sibe", contatore(2, 2)}}},
                            {"perAzienda", db::Map{{"Beta", contatore(2, 2)}}}};
    const QList<ConsumoMese> mesi = {ConsumoMese::daDocumento("x", luglio).value(),
                                     ConsumoMese::daDocumento("y", agosto).value()};
    EXPECT_EQ(mesi[0].totale.chiamate, 3) << "truncated";
    EXPECT_EQ(sommaAnno(mesi).chiamate, 5);
    EXPECT_DOUBLE_EQ(sommaAnno(mesi).costoUsd, 3);

    const QList<VoceConsumo> aziende = perAziendaAnno(mesi);
    ASSERT_EQ(aziende.size(), 2);
    // Beta adds 0.3 and 2 over the two months and passes Acme's 0.7, though July alone puts Acme
    // first.
    EXPECT_EQ(aziende[0].first, QStringLiteral("Beta"));
    EXPECT_EQ(aziende[0].second.chiamate, 3);
    EXPECT_DOUBLE_EQ(aziende[0].second.costoUsd, 2.3);
    EXPECT_EQ(perAziendaMese(mesi[0])[0].first, QStringLiteral("Acme"));

    QStringList servizi;
    for (const VoceConsumo &v : perServizioAnno(mesi))
        servizi << v.first;
    // Cost decides the order, highest first: the three July services have one call each, and
    // normativa leads them with 0.2. The tie between alfa and zeta at 0.1 is settled by the
    // alphabet.
    EXPECT_EQ(servizi, (QStringList{"sibe", "normativa", "alfa", "zeta"}));
    EXPECT_EQ(etichettaServizio("zeta"), QStringLiteral("zeta"));
    EXPECT_EQ(etichettaServizio("archivista"), QStringLiteral("archivista (Carica con Sibe)"));
}

} // namespace
} // namespace orv
