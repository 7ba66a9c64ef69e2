/*
 * Checks how a company's profile is read from a stored record and how duties, certificates and
 * headcounts are worked out from it. Records are built in memory and handed to ProfiloAzienda or
 * to the free functions around it, so no database takes part. The expected values fix what happens
 * with absent fields, zero counts and repeated entries.
 */
#include "amministrazione/gestione_liste/profilo_azienda/profilo_azienda.h"
#include "date_archivio.h"
#include "record_archivio.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::documentoArchivio;
using test::roma;
using test::utenteArchivio;

ListeRecord liste(const QVariantMap &campi) {
    return ListeRecord(db::DocumentReference(QStringLiteral("liste/x")), test::comeLetto(campi));
}

TEST(ProfiloAzienda, DefaultEAteco) {
    const ProfiloAzienda vuoto = ProfiloAzienda::daRecord(liste({{"azienda", "A"}}));
    EXPECT_TRUE(vuoto.sorveglianzaSanitariaPerTutti);
    EXPECT_TRUE(vuoto.minimiIncarichi.isEmpty());
    EXPECT_TRUE(vuoto.documentiAttesi.isEmpty());
    EXPECT_FALSE(vuoto.profiloAggiornatoIl.has_value());
    EXPECT_EQ(vuoto.etichettaAteco(), QStringLiteral("non indicato"));

    // Of the three minimums just "a" survives: a count of 0 and a number stored as text are both
    // dropped while reading.
    const ProfiloAzienda p = ProfiloAzienda::daRecord(
        liste({{"ateco", "62.01"},
               {"sorveglianzaSanitariaPerTutti", false},
               {"minimiIncarichi", QVariantMap{{"a", 2}, {"b", 0}, {"c", "3"}}},
               {"profiloAggiornatoIl", roma(2026, 1, 1)}}));
    EXPECT_FALSE(p.sorveglianzaSanitariaPerTutti);
    EXPECT_EQ(p.minimiIncarichi, (QMap<QString, qint64>{{"a", 2}}));
    EXPECT_TRUE(p.profiloAggiornatoIl.has_value());
    EXPECT_EQ(p.etichettaAteco(), QStringLiteral("62.01"));
    ProfiloAzienda conDescrizione = p;
    conDescrizione.atecoDescrizione = QStringLiteral("Software");
    EXPECT_EQ(conDescrizione.etichettaAteco(), QStringLiteral("62.01 · Software"));
}

TEST(ProfiloAzienda, IncarichiAttestatiEMinimi) {
    // An entry counted 0 gives no slug, while "rls" needs no count because it comes in the second
    // list.
    const QSet<QString> slug = slugIncarichi({{"ps", 1}, {"gru", 0}}, {QStringLiteral("rls")});
    EXPECT_EQ(slug, (QSet<QString>{"ps", "rls"}));
    ProfiloAzienda p;
    p.incarichiRichiesti = {"ps", "carrelli", "ps", "gru"};
    p.attestatiPerTutti = {"lavori_quota", "carrelli"};
    p.minimiIncarichi = {{"ps", 3}};
    // Order and repeats are kept, so "ps" comes out twice. "carrelli" and "gru" are not among the
    // slugs: they move to the certificates for everyone, where "carrelli" is already listed and is
    // not added again.
    EXPECT_EQ(p.incarichiVeri(slug), (QStringList{"ps", "ps"}));
    EXPECT_EQ(p.attestatiPerTuttiDi(slug), (QStringList{"lavori_quota", "carrelli", "gru"}));
    // The company's own minimum wins over the general one (3 over 2); with neither the answer is
    // 1.
    EXPECT_EQ(p.minimoIncarico(QStringLiteral("ps"), {{"ps", 2}}), 3);
    EXPECT_EQ(p.minimoIncarico(QStringLiteral("rls"), {{"rls", 2}}), 2);
    EXPECT_EQ(p.minimoIncarico(QStringLiteral("altro"), {}), 1);
}

TEST(ProfiloAzienda, GruppiObbligatori) {
    // Five entries give four groups: "*" is skipped, a lone "|" leaves an empty group, and a colon
    // in first place stays part of the name.
    EXPECT_EQ(gruppiObbligatori({" Label : x | y ", "*", ":z", "|", "c"}),
              (QList<QStringList>{{"x", "y"}, {":z"}, {}, {"c"}}));
}

TEST(ProfiloAzienda, ContiDeiLavoratori) {
    const QDate oggi(2026, 5, 10);
    const QList<UsersRecord> persone = {
        utenteArchivio(QStringLiteral("u1"), {}),
        utenteArchivio(QStringLiteral("u2"), {{"onOff", true}}),
        utenteArchivio(QStringLiteral("u3"), {{"onOff", false}}),
        utenteArchivio(QStringLiteral("u4"), {{"accountServizio", true}}),
    };
    auto doc = [](const char *id, const char *uid, const char *sotto,
                  std::optional<QDateTime> scadenza) {
        QVariantMap campi{{"userId", uid}, {"categoria", "formazione"}, {"sottocategoria", sotto}};
        if (scadenza)
            campi.insert(QStringLiteral("dataScadenza"), *scadenza);
        return documentoArchivio(QString::fromLatin1(id), campi);
    };
    // d1 expires today at 8 and still counts, since days are compared; d3 expired yesterday. d2
    // repeats what u1 already has, d5 belongs to someone switched off and d6 to nobody, so "ps"
    // ends at 1.
    const QList<DocumentiRecord> attestati = {
        doc("d1", "u1", "ps", roma(2026, 5, 10, 8)),
        doc("d2", "u1", "ps", {}),
        doc("d3", "u2", "ps", roma(2026, 5, 9)),
        doc("d4", "u2", "anti", {}),
        doc("d5", "u3", "ps", {}),
        doc("d6", "", "ps", {}),
    };
    EXPECT_FALSE(contiProfilo(attestati, QStringLiteral("A"), oggi, std::nullopt).lavoratori);
    const ContiProfilo soloPersone = contiProfilo(std::nullopt, QStringLiteral("A"), oggi, persone);
    EXPECT_EQ(soloPersone.lavoratori, 2);
    EXPECT_FALSE(soloPersone.coperti);
    const ContiProfilo conti = contiProfilo(attestati, QStringLiteral("A"), oggi, persone);
    EXPECT_EQ(conti.lavoratori, 2);
    EXPECT_EQ(*conti.coperti, (QMap<QString, int>{{"ps", 1}, {"anti", 1}}));
    EXPECT_EQ(*conti.attestatiPerLavoratore, (QList<QSet<QString>>{{"ps"}, {"anti"}}));
    EXPECT_EQ(copertiGruppo(*conti.attestatiPerLavoratore, {"ps", "anti"}), 2);
    EXPECT_EQ(copertiGruppo(*conti.attestatiPerLavoratore, {"gru"}), 0);
}

TEST(ProfiloAzienda, AttesiMancantiEAziendeSenzaProfilo) {
    // An entry needs a category before its first slash, so "c" and "/d" fall out; "e/f/g" splits
    // at the first slash and stays twice.
    EXPECT_EQ(documentiAttesiMancanti({"a/b", "c", "/d", "e/f/g", "e/f/g"}, {{"a", "b"}}),
              (QList<CoppiaCategoria>{{"e", "f/g"}, {"e", "f/g"}}));
    EXPECT_EQ(aziendeSenzaProfilo({"b", "a", "c", "a"}, {QStringLiteral("c")}),
              (QStringList{"a", "a", "b"}));
}

} // namespace
} // namespace orv
