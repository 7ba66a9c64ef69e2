/*
 * Pins the rules behind the document archive with fixed inputs and exact results: what a row
 * shows, where a file is stored, which documents are superseded or archived, and how rows are
 * sorted and filtered. The tests call free functions directly, without a page or a database, and
 * share no state. Results that pick or order rows are positions in the input list, so the order of
 * the sample rows matters.
 */
#include "date_archivio.h"
#include "rspp/documenti_archivio.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::roma;
using test::romaUtc;

TEST(DocumentiArchivio, EtichetteDiTipo) {
    struct Caso {
        const char *nome, *sotto, *categoria, *atteso;
    };
    // The sub-category decides first: "malattia" gives "Malattia" even under "formazione". With no
    // sub-category the category is used, and a code without a label of its own is upper-cased with
    // "_" turned into a space.
    const Caso casi[] = {
        {"malattia in qualunque categoria", "malattia", "formazione", "Malattia"},
        {"legge 104", "legge_104", "assenza", "Legge 104/92"},
        {"assenza senza sottocategoria", "", "assenza", "Certificati di assenza"},
        {"sottocategoria con _", "primo_soccorso", "formazione", "PRIMO SOCCORSO"},
        {"solo categoria", "", "valutazione_rischi", "VALUTAZIONE RISCHI"},
        {"tutto vuoto", "", "", ""},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(etichettaTipo(QString::fromUtf8(c.sotto), QString::fromUtf8(c.categoria)),
                  QString::fromUtf8(c.atteso))
            << c.nome;
    EXPECT_EQ(etichettaTipoSuperato(QStringLiteral("DVR")), QStringLiteral("superato · DVR"));
}

TEST(DocumentiArchivio, DataDellaRiga) {
    // The first date wins over the second, and the third is shown when both are missing. The times
    // close to midnight check that the printed day does not slip: 00:30 on 5 March still prints
    // 05/03/2026.
    EXPECT_EQ(pillData(romaUtc(2026, 3, 5, 0, 30), roma(2020, 1, 1), {}),
              QStringLiteral("05/03/2026"));
    EXPECT_EQ(pillData({}, {}, romaUtc(2025, 12, 31, 23, 59)), QStringLiteral("31/12/2025"));
    EXPECT_EQ(pillData({}, {}, {}), QStringLiteral("—"));
}

TEST(DocumentiArchivio, PercorsoDiArchiviazioneSicuro) {
    struct Caso {
        const char *nome;
        QString azienda, file, atteso;
    };
    // Reserved characters are replaced one for one by "_", and a company that is empty or ".."
    // becomes "_", so the path keeps its three segments: root, company, file.
    const Caso casi[] = {
        {"nome con caratteri riservati", "Acme", "a/b#c?d.pdf", "rspp/Acme/1700_a_b_c_d.pdf"},
        {"tabulazione", "Acme", "x\ty.pdf", "rspp/Acme/1700_x_y.pdf"},
        {"azienda con barra", "a/b", "f.pdf", "rspp/a_b/1700_f.pdf"},
        {"azienda ..", "..", "f.pdf", "rspp/_/1700_f.pdf"},
        {"azienda vuota", "", "f.pdf", "rspp/_/1700_f.pdf"},
    };
    for (const Caso &c : casi) {
        const QString percorso = percorsoStorageDocumento(c.azienda, c.file, 1700);
        EXPECT_EQ(percorso, c.atteso) << c.nome;
        // From the third segment on there must be just "1700_" (5 characters) and the name at its
        // original length: "x\ty.pdf" has 7 characters, so 12. A slash surviving in the company
        // would lengthen this part and fail the check.
        EXPECT_EQ(percorso.section(QLatin1Char('/'), 2).size(), c.file.size() + 5) << c.nome;
    }
}

TEST(DocumentiArchivio, Superati) {
    // The text before the colon is a label and is not part of the key. "|" joins sub-categories
    // into one family, and "*" puts the sub-categories of "nomine" together.
    const MappaFamiglie famiglie =
        famiglieDaVoci({{QStringLiteral("formazione"),
                         {QStringLiteral("Antincendio: anti_basso|anti_alto"),
                          QStringLiteral(" primo_soccorso ")}},
                        {QStringLiteral("nomine"), {QStringLiteral("*")}}});
    // Company and person are fixed, so the cases differ just in category, sub-category and dates.
    auto doc = [](const char *id, const char *cat, const char *sotto, DataFacoltativa data,
                  DataFacoltativa scadenza = {}) {
        return DocSuperabile{QString::fromLatin1(id),
                             QStringLiteral("A"),
                             QStringLiteral("u1"),
                             QString::fromLatin1(cat),
                             QString::fromLatin1(sotto),
                             data,
                             scadenza};
    };
    struct Caso {
        const char *nome;
        QList<DocSuperabile> docs;
        QSet<QString> superati;
    };
    // One document per family survives, and the expected set names the others. A later issue date
    // wins and a dated document beats an undated one; on equal issue dates the later expiry wins,
    // then having an expiry at all. On a full tie the first in the list stays, so "b" is
    // superseded.
    const Caso casi[] = {
        {"emissione piu recente vince",
         {doc("a", "formazione", "primo_soccorso", roma(2026, 2, 1)),
          doc("b", "formazione", "primo_soccorso", roma(2025, 2, 1))},
         {"b"}},
        {"solo uno datato",
         {doc("a", "formazione", "primo_soccorso", {}),
          doc("b", "formazione", "primo_soccorso", roma(2020, 1, 1))},
         {"a"}},
        {"stessa data: scadenza piu tarda",
         {doc("a", "formazione", "primo_soccorso", roma(2026, 1, 1), roma(2027, 1, 1)),
          doc("b", "formazione", "primo_soccorso", roma(2026, 1, 1), roma(2028, 1, 1))},
         {"a"}},
        {"stessa data: con scadenza batte senza",
         {doc("a", "formazione", "primo_soccorso", roma(2026, 1, 1), roma(2027, 1, 1)),
          doc("b", "formazione", "primo_soccorso", roma(2026, 1, 1))},
         {"b"}},
        {"parita piena: resta il primo",
         {doc("a", "formazione", "primo_soccorso", roma(2026, 1, 1)),
          doc("b", "formazione", "primo_soccorso", roma(2026, 1, 1))},
         {"b"}},
        {"alternative A|B una famiglia",
         {doc("a", "formazione", "anti_basso", roma(2024, 1, 1)),
          doc("b", "formazione", "anti_alto", roma(2025, 1, 1))},
         {"a"}},
        {"famiglia *",
         {doc("a", "nomine", "rspp", roma(2024, 1, 1)),
          doc("b", "nomine", "medico", roma(2025, 1, 1))},
         {"a"}},
        {"sottocategorie diverse senza famiglia",
         {doc("a", "formazione", "carrelli", roma(2024, 1, 1)),
          doc("b", "formazione", "gru", roma(2025, 1, 1))},
         {}},
        {"categorie diverse mai insieme",
         {doc("a", "formazione", "primo_soccorso", roma(2024, 1, 1)),
          doc("b", "idoneita", "primo_soccorso", roma(2025, 1, 1))},
         {}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(idSuperati(c.docs, famiglie), c.superati) << c.nome;

    EXPECT_EQ(chiaveFamiglia(QStringLiteral("formazione"), QStringLiteral("anti_alto"), famiglie),
              QStringLiteral("anti_basso|anti_alto"));
    // A category with no configured families uses the sub-category itself as the key, so different
    // sub-categories never supersede one another there.
    EXPECT_EQ(chiaveFamiglia(QStringLiteral("ambiente"), QStringLiteral("x"), famiglie),
              QStringLiteral("x"));
}

TEST(DocumentiArchivio, PartizioneOggiCorrenteIeriArchiviato) {
    const QDate oggi(2026, 5, 10);
    // A document dated today stays current even at 23:30, while one dated 23:59 yesterday is
    // archived. A missing date means current. Being superseded outweighs the date: row 3 is
    // archived although it is dated 2030.
    const PartizioneArchivio p =
        partizioneArchivio({{QStringLiteral("oggi"), romaUtc(2026, 5, 10, 23, 30)},
                            {QStringLiteral("ieri"), romaUtc(2026, 5, 9, 23, 59)},
                            {QStringLiteral("senza"), {}},
                            {QStringLiteral("superato"), roma(2030, 1, 1)}},
                           {QStringLiteral("superato")}, oggi);
    EXPECT_EQ(p.correnti, (QList<int>{0, 2}));
    EXPECT_EQ(p.archiviati, (QList<int>{1, 3}));
}

TEST(DocumentiArchivio, Ordinamenti) {
    const QList<RigaDoc> righe = {
        {QStringLiteral("beta"), QString(), roma(2026, 1, 1), {}},
        {QStringLiteral("Alfa"), QStringLiteral("rossi"), {}, roma(2026, 6, 1)},
        {QStringLiteral("gamma"), QStringLiteral("bianchi"), roma(2025, 1, 1), roma(2026, 3, 1)},
        {QStringLiteral("alfa"), QStringLiteral("rossi"), roma(2025, 1, 1), {}},
    };
    // Rows without an employee go last, so "beta" (0) follows the two "rossi" rows.
    EXPECT_EQ(ordinaDocumenti(righe, OrdinamentoDoc::dipendente), (QList<int>{2, 1, 3, 0}));
    // Expiries run from the earliest, and rows without one follow by title: "alfa" (3) before
    // "beta" (0).
    EXPECT_EQ(ordinaDocumenti(righe, OrdinamentoDoc::scadenza), (QList<int>{2, 1, 3, 0}));
    // The newest issue date comes first and the undated row last. Rows 3 and 2 share 1 January
    // 2025, so the title puts "alfa" before "gamma".
    EXPECT_EQ(ordinaDocumenti(righe, OrdinamentoDoc::dataRecente), (QList<int>{0, 3, 2, 1}));
    EXPECT_EQ(ordinaDocumenti(righe, OrdinamentoDoc::titolo), (QList<int>{1, 3, 0, 2}));
}

TEST(DocumentiArchivio, FiltriArcoEdEtichetta) {
    // The end bound counts as a whole day: it is set to midnight of 10 March, yet 23:00 that day
    // passes and 00:05 on the 11th does not. An undated row fails as soon as a bound is set and
    // passes when there is none.
    const DataFacoltativa al = roma(2026, 3, 10, 0, 0);
    EXPECT_TRUE(passaFiltroArco(romaUtc(2026, 3, 10, 23, 0), {}, al));
    EXPECT_FALSE(passaFiltroArco(roma(2026, 3, 11, 0, 5), {}, al));
    EXPECT_FALSE(passaFiltroArco({}, {}, al));
    EXPECT_TRUE(passaFiltroArco({}, {}, {}));
    EXPECT_FALSE(passaFiltroArco(roma(2026, 3, 1), roma(2026, 3, 2), {}));
    // An empty selection lets the label through; otherwise it must be among those selected.
    EXPECT_TRUE(passaFiltroEtichetta(QStringLiteral("x"), {}));
    EXPECT_FALSE(passaFiltroEtichetta(QStringLiteral("x"), {QStringLiteral("y")}));
}

TEST(DocumentiArchivio, OrdiniDiData) {
    // A positive result puts the first argument after the second. The first comparison runs from
    // newest to oldest, `_senzaNullInCoda` from oldest to newest; both place a missing date at the
    // end.
    EXPECT_EQ(confrontaPerData({}, {}), 0);
    EXPECT_GT(confrontaPerData({}, roma(2026, 1, 1)), 0);
    EXPECT_LT(confrontaPerData(roma(2026, 1, 2), roma(2026, 1, 1)), 0);
    EXPECT_GT(_senzaNullInCoda(roma(2026, 1, 2), roma(2026, 1, 1)), 0);
    EXPECT_LT(_senzaNullInCoda(roma(2026, 1, 2), {}), 0);
}

} // namespace
} // namespace orv
