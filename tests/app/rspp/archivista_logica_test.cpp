/*
 * Checks the rules that carry an uploaded document from selection to confirmation, using only
 * values built in memory. Selected files first meet the guards, which refuse them or attach a
 * warning. Stored proposals are then read from loosely typed maps, merged across queries, compared
 * with the archive for duplicates and judged ready to confirm or not. Most tests run a table of
 * named cases through one function, and the case name is streamed into the failure message. The
 * small builders at the top of each section give a valid baseline, so a case changes only what it
 * is about. The Italian messages are compared word for word, so rewording one means changing it
 * here too.
 */
#include "rspp/archivista/logica_archivista.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace orv::db {
// Readable values in test failures.
inline void PrintTo(const Value &v, std::ostream *os) {
    *os << v.debugString().toStdString();
}
} // namespace orv::db

namespace orv {
namespace {

// Shared tail of the warnings about equal content. It is kept in one place because several
// expected strings end with it.
const QString kCollettivo = QStringLiteral("se è un documento collettivo va bene");

// Holds just the three fields a proposal needs to count as complete: company, category and title.
// Tests clear or blank one of them to show that it is required, so adding a default here can
// change what those cases prove.
PropostaSibe completa() {
    PropostaSibe p;
    p.azienda = QStringLiteral("A");
    p.categoria = QStringLiteral("formazione");
    p.titolo = QStringLiteral("Antincendio");
    return p;
}

// Leaves the proposal empty, so the result is not confirmable until a test fills in d.proposta.
// Without a creation time the document counts as undated, which matters for sorting.
PropostaDocumento documento(const QString &id, const QString &stato,
                            std::optional<QDateTime> creatoIl = std::nullopt) {
    PropostaDocumento d;
    d.id = id;
    d.stato = stato;
    d.creatoIl = creatoIl;
    return d;
}

// Reduces a list to its ids in the same order, so one comparison checks both which proposals
// survive and how they are sorted.
QStringList ids(const QList<PropostaDocumento> &lista) {
    QStringList out;
    for (const PropostaDocumento &p : lista)
        out.append(p.id);
    return out;
}

// Uses a fixed day in UTC so results don't depend on the machine's clock or time zone. ora(9) is
// the same instant as the text 2026-03-01T09:00:00Z parsed further down.
QDateTime ora(int ore) {
    return QDateTime(QDate(2026, 3, 1), QTime(ore, 0), Qt::UTC);
}

// ---------------------------------------------------------------- proposals

TEST(ArchivistaProposte, DocumentoSenzaChiaviLettoConIRipieghi) {
    // An empty map must still give a usable proposal. The missing state falls back to daRivedere,
    // which is an open state, so a record without keys stays in the review list instead of
    // vanishing.
    const PropostaDocumento d = PropostaDocumento::daMappa(QStringLiteral("p1"), {});
    EXPECT_EQ(d.id, QStringLiteral("p1"));
    EXPECT_EQ(d.stato, QStringLiteral("daRivedere"));
    EXPECT_TRUE(propostaAperta(d.stato));
    EXPECT_FALSE(d.errore);
    EXPECT_EQ(d.nomeFile, QString());
    EXPECT_TRUE(d.aziende.isEmpty());
    // A missing nested map and an absent one passed directly must read the same, so the expected
    // value comes from daMappa(nullopt) and not from a hand-written default.
    EXPECT_EQ(d.proposta, PropostaSibe::daMappa(std::nullopt));
    EXPECT_EQ(d.percorsoStorage, QString());
    EXPECT_EQ(d.origine, QStringLiteral("app"));
    // Sender fields and the creation time stay absent, while the file name, storage path and hash
    // become empty strings. Callers have to test the two groups differently.
    EXPECT_EQ(d.mittenteNome, std::nullopt);
    EXPECT_EQ(d.mittenteEmail, std::nullopt);
    EXPECT_EQ(d.creatoIl, std::nullopt);
    EXPECT_EQ(d.hash, QString());
}

// Every key except the id is present but several have the wrong type. Reading must fall back field
// by field: one bad value may not throw or spoil its neighbours.
TEST(ArchivistaProposte, DocumentoConValoriIlleggibili) {
    const db::Map dati{
        {"stato", "nonArchiviabile"},
        {"errore", "true"},
        {"aziende", "A"},
        {"proposta", "non una mappa"},
        {"origine", "email"},
        {"mittenteNome", "   "},
        {"mittenteEmail", " ufficio@ditta.it "},
        {"creatoIl", 1700000000},
        {"hash", 42},
    };
    const PropostaDocumento d = PropostaDocumento::daMappa(QStringLiteral("p2"), dati);
    EXPECT_TRUE(d.nonArchiviabile());
    // nonArchiviabile is still an open state. Such a document stays listed even though it can't be
    // confirmed.
    EXPECT_TRUE(propostaAperta(d.stato));
    // The text "true" is not the boolean true, so the flag stays off. There is no conversion from
    // strings here.
    EXPECT_FALSE(d.errore);
    EXPECT_TRUE(d.aziende.isEmpty());
    EXPECT_EQ(d.proposta, PropostaSibe::daMappa(std::nullopt));
    // A name made of spaces is trimmed to nothing and becomes absent. That is what lets the label
    // two lines below fall back to the e-mail address, itself trimmed.
    EXPECT_EQ(d.mittenteNome, std::nullopt);
    EXPECT_EQ(d.mittenteEmail, QStringLiteral("ufficio@ditta.it"));
    EXPECT_EQ(d.etichettaOrigineEmail(), QStringLiteral("da email · ufficio@ditta.it"));
    // A bare integer is not taken as a timestamp; a date value or ISO text is needed.
    EXPECT_EQ(d.creatoIl, std::nullopt);
    // A numeric hash is dropped instead of being turned into "42". A number inside the company
    // array is treated differently: there 7 becomes "7".
    EXPECT_EQ(d.hash, QString());
}

TEST(ArchivistaProposte, DocumentoLetto) {
    const QDateTime creato = ora(9);
    const db::Map dati{
        {"stato", "daRivedere"},
        {"errore", true},
        {"nomeFile", "dvr.pdf"},
        {"aziende", db::Array{"A", 7, "B"}},
        {"proposta", db::Map{{"titolo", " DVR "}}},
        {"percorsoStorage", "rspp/A/1_dvr.pdf"},
        {"mittenteNome", " Ufficio HR "},
        {"mittenteEmail", "hr@ditta.it"},
        {"creatoIl", creato},
        {"hash", "abc"},
    };
    const PropostaDocumento d = PropostaDocumento::daMappa(QStringLiteral("p3"), dati);
    EXPECT_TRUE(d.errore);
    EXPECT_EQ(d.nomeFile, QStringLiteral("dvr.pdf"));
    // Array elements are converted to text one by one, so the 7 between "A" and "B" is kept as "7"
    // and not skipped.
    EXPECT_EQ(d.aziende, (QStringList{"A", "7", "B"}));
    EXPECT_EQ(d.proposta.titolo, QStringLiteral("DVR"));
    EXPECT_EQ(d.percorsoStorage, QStringLiteral("rspp/A/1_dvr.pdf"));
    // The trimmed sender name wins over the address when both exist. The map has no origine key,
    // so the label depends on the sender fields and not on the origin.
    EXPECT_EQ(d.etichettaOrigineEmail(), QStringLiteral("da email · Ufficio HR"));
    EXPECT_EQ(d.creatoIl, creato);
    EXPECT_EQ(d.hash, QStringLiteral("abc"));

    // A date written as text is still a date.
    const PropostaDocumento testo =
        PropostaDocumento::daMappa(QStringLiteral("p4"), {{"creatoIl", "2026-03-01T09:00:00Z"}});
    EXPECT_EQ(testo.creatoIl, creato);
    // With neither name nor address the label shrinks to its fixed part, without the separator
    // dot.
    EXPECT_EQ(testo.etichettaOrigineEmail(), QStringLiteral("da email"));
}

// Covers how single fields of the nested proposal are cleaned: the confidence is clamped to 0..1,
// the texts are trimmed or kept, and the flags are strict.
TEST(ArchivistaProposte, ConfidenzaFlagETesti) {
    struct Caso {
        const char *nome;
        db::Value valore;
        double attesa;
    };
    // Numbers outside the range move to the nearest end, so 1.7 gives 1.0 and -0.2 gives 0.0, and
    // an integer 1 is accepted as 1.0. Text, null and NaN all give 0.0. NaN needs its own case
    // because ordinary comparisons with it are false, so a simple clamp can let it through.
    const Caso casi[] = {
        {"oltre uno", 1.7, 1.0},    {"sotto zero", -0.2, 0.0}, {"nel mezzo", 0.55, 0.55},
        {"intero", 1, 1.0},         {"testo", "0.9", 0.0},     {"nullo", nullptr, 0.0},
        {"NaN", std::nan(""), 0.0},
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(PropostaSibe::daMappa(db::Map{{"confidenza", c.valore}}).confidenza,
                         c.attesa)
            << c.nome;

    const PropostaSibe p = PropostaSibe::daMappa(db::Map{
        {"categoria", "  "},
        {"sottocategoria", " base "},
        {"userId", nullptr},
        {"certificatoMalattia", "true"},
        {"moduloVuoto", true},
        {"note", " forse un modulo "},
    });
    // Identifying texts are trimmed and become absent when nothing is left. Notes follow another
    // rule: they keep their surrounding spaces and are empty, not absent, when missing.
    EXPECT_EQ(p.categoria, std::nullopt);
    EXPECT_EQ(p.sottocategoria, QStringLiteral("base"));
    EXPECT_EQ(p.userId, std::nullopt);
    EXPECT_FALSE(p.certificatoMalattia);
    EXPECT_TRUE(p.moduloVuoto);
    EXPECT_EQ(p.note, QStringLiteral(" forse un modulo "));
    EXPECT_EQ(PropostaSibe::daMappa(db::Map{}).note, QString());
}

// The written map must contain all eleven keys, with null for absent values, and reading it back
// must give an equal proposal. The expected keys are in alphabetical order, as keys() returns
// them.
TEST(ArchivistaProposte, AMappaTutteLeChiaviEDiRitorno) {
    PropostaSibe p = completa();
    p.dataEmissione = QStringLiteral("2024-03-05");
    p.confidenza = 0.7;
    p.moduloVuoto = true;
    p.note = QStringLiteral("nota");
    const db::Map m = p.aMappa();
    EXPECT_EQ(m.keys(), (QStringList{"azienda", "categoria", "certificatoMalattia", "confidenza",
                                     "dataEmissione", "dataScadenza", "moduloVuoto", "note",
                                     "sottocategoria", "titolo", "userId"}));
    // Absent fields are written as explicit nulls, so the key is present in the map and a reader
    // can see that the value is none.
    EXPECT_TRUE(m.value("dataScadenza").isNull());
    EXPECT_TRUE(m.value("userId").isNull());
    EXPECT_EQ(m.value("confidenza"), db::Value(0.7));
    EXPECT_EQ(PropostaSibe::daMappa(m), p);
}

// An edit has three possible meanings per field: not passed keeps the old value, passed with a
// value replaces it, and passed as none clears it.
TEST(ArchivistaProposte, ConDistingueNonPassatoDaNessuno) {
    PropostaSibe p = completa();
    p.userId = QStringLiteral("u1");
    p.sottocategoria = QStringLiteral("base");
    p.confidenza = 0.9;
    p.certificatoMalattia = true;
    p.note = QStringLiteral("nota");

    CampiProposta campi;
    // The inner optional has to be spelled out. Assigning std::nullopt directly would mean "not
    // passed", and the old u1 would survive.
    campi.userId = std::optional<QString>(); // passed as none
    campi.azienda = QStringLiteral("B");
    const PropostaSibe q = p.con(campi);
    EXPECT_EQ(q.userId, std::nullopt);
    EXPECT_EQ(q.azienda, QStringLiteral("B"));
    // Not passed: kept, as are the assistant's own values.
    EXPECT_EQ(q.sottocategoria, QStringLiteral("base"));
    EXPECT_EQ(q.titolo, p.titolo);
    EXPECT_DOUBLE_EQ(q.confidenza, 0.9);
    EXPECT_TRUE(q.certificatoMalattia);
    EXPECT_EQ(q.note, QStringLiteral("nota"));
    // An edit with nothing passed is the identity, so it can be applied without checking first
    // whether anything changed.
    EXPECT_EQ(p.con({}), p);
}

TEST(ArchivistaProposte, Completa) {
    struct Caso {
        const char *nome;
        CampiProposta campi;
        bool attesa;
    };
    // Builds an edit that touches a single field, chosen by pointer to member. The parameter type
    // matters: std::nullopt first becomes an empty optional string and is then stored as a passed
    // "none". Stored directly it would leave the baseline value in place, and the "senza" cases
    // would come out complete.
    const auto con = [](auto campo, std::optional<QString> valore) {
        CampiProposta c;
        c.*campo = valore;
        return c;
    };
    // Blank counts as missing: an empty company and a title of three spaces fail just as absent
    // ones do. The first row passes no change and proves that the baseline itself is complete.
    const Caso casi[] = {
        {"completa", {}, true},
        {"senza azienda", con(&CampiProposta::azienda, std::nullopt), false},
        {"azienda vuota", con(&CampiProposta::azienda, QString()), false},
        {"senza categoria", con(&CampiProposta::categoria, std::nullopt), false},
        {"titolo di spazi", con(&CampiProposta::titolo, QStringLiteral("   ")), false},
        {"senza titolo", con(&CampiProposta::titolo, std::nullopt), false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(completa().con(c.campi).completa(), c.attesa) << c.nome;

    PropostaDocumento d = documento("p", "daRivedere");
    d.proposta = completa();
    // Confirming needs both a complete proposal and the state daRivedere. Changing only the state
    // to nonArchiviabile blocks it, although the data is still complete.
    EXPECT_TRUE(d.confermabile());
    d.stato = QStringLiteral("nonArchiviabile");
    EXPECT_FALSE(d.confermabile());
}

// The map sent on confirmation has a fixed set of seven keys whatever is filled in. Confidence,
// flags and notes are left out because they are not part of the user's choice.
TEST(ArchivistaProposte, SceltaPerConfermaSempreSetteChiavi) {
    PropostaSibe p = completa();
    p.titolo = QStringLiteral("  Antincendio ");
    p.userId = QString();
    p.dataEmissione = QStringLiteral("2024-03-05");
    // Each field has its own way of being empty. The title is trimmed, an empty userId becomes
    // null, and a missing subcategory becomes an empty string and not null.
    const db::Map attesa{
        {"azienda", "A"},          {"categoria", "formazione"},     {"sottocategoria", ""},
        {"titolo", "Antincendio"}, {"dataEmissione", "2024-03-05"}, {"dataScadenza", nullptr},
        {"userId", nullptr},
    };
    EXPECT_EQ(p.sceltaPerConferma(), attesa);

    // Even a blank proposal yields all seven keys, with the same difference between a null title
    // and an empty subcategory.
    const db::Map vuota = PropostaSibe().sceltaPerConferma();
    EXPECT_EQ(vuota.size(), 7);
    EXPECT_TRUE(vuota.value("titolo").isNull());
    EXPECT_EQ(vuota.value("sottocategoria"), db::Value(""));
}

TEST(ArchivistaProposte, Date) {
    struct Caso {
        const char *nome;
        std::optional<QString> testo;
        std::optional<QDate> attesa;
    };
    // Only zero-padded yyyy-MM-dd with ASCII digits and a real calendar day is read. Outer spaces
    // are forgiven, but a time part is not. 2024-02-29 passes because 2024 is a leap year; the
    // same day in 2023 gives nothing and does not roll over to 1 March.
    const Caso casi[] = {
        {"bisestile", QStringLiteral("2024-02-29"), QDate(2024, 2, 29)},
        {"non bisestile", QStringLiteral("2023-02-29"), std::nullopt},
        {"senza zeri", QStringLiteral("2024-2-1"), std::nullopt},
        {"spazio in coda", QStringLiteral("2024-03-05 "), QDate(2024, 3, 5)},
        {"mese 13", QStringLiteral("2025-13-01"), std::nullopt},
        {"30 febbraio", QStringLiteral("2025-02-30"), std::nullopt},
        {"con l'ora", QStringLiteral("2024-03-05T10:00"), std::nullopt},
        {"cifre arabe", QStringLiteral("٢٠٢٤-٠٣-٠٥"), std::nullopt},
        {"vuoto", QString(), std::nullopt},
        {"nessuno", std::nullopt, std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(dataDaIso(c.testo), c.attesa) << c.nome;

    EXPECT_EQ(isoDaData(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    // The year is not padded to four digits, unlike month and day.
    EXPECT_EQ(isoDaData(QDate(987, 11, 20)), QStringLiteral("987-11-20"));
    EXPECT_EQ(dataItaliana(QStringLiteral("2024-03-05")), QStringLiteral("05/03/2024"));
    // Missing dates show as a dash, so the result can be displayed without a check by the caller.
    EXPECT_EQ(dataItaliana(QString()), QStringLiteral("—"));
    EXPECT_EQ(dataItaliana(std::nullopt), QStringLiteral("—"));
}

// Works out whose proposals a user may review. No list at all, as for an administrator, is a
// different answer from an empty list, which means no company; callers must not treat them alike.
TEST(ArchivistaProposte, Perimetro) {
    struct Caso {
        const char *nome;
        bool amministratore;
        QString azienda;
        QStringList rspp;
        QStringList medico;
        bool isRspp;
        QString livello;
        std::optional<QStringList> atteso;
    };
    // In the second row " A " comes first because the trimmed level is QuadroHR. The rspp list
    // then adds B, drops the blank and the repeated A, and the medico list adds C from " C" and
    // drops the repeated B: A, B, C. In the third row isRspp is false, so B is ignored, and the
    // level gives no right to A, leaving C. The medico list needs no flag.
    const Caso casi[] = {
        {"amministratore", true, "A", {"B"}, {}, true, "QuadroHR", std::nullopt},
        {"quadro prima, poi rspp e medico senza doppioni",
         false,
         " A ",
         {"B", " ", "A"},
         {" C", "B"},
         true,
         " QuadroHR ",
         QStringList{"A", "B", "C"}},
        {"non rspp: solo medico", false, "A", {"B"}, {"C"}, false, "Dipendente", QStringList{"C"}},
        {"quadro senza azienda", false, "  ", {}, {}, false, "QuadroHR", QStringList{}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(aziendePerimetroRevisione(c.amministratore, c.azienda, c.rspp, c.medico, c.isRspp,
                                            c.livello),
                  c.atteso)
            << c.nome;
}

// Splits the companies into blocks of at most ten, keeping their order: 23 become 10, 10 and 3.
TEST(ArchivistaProposte, VentitreAziendeInTreBlocchi) {
    QStringList rspp;
    for (int i = 1; i <= 23; ++i)
        rspp.append(QStringLiteral("az%1").arg(i));
    const std::optional<QStringList> perimetro =
        aziendePerimetroRevisione(false, {}, rspp, {}, true, QStringLiteral("RSPP"));
    // Stops here if there is no list, because the next line dereferences the optional.
    ASSERT_TRUE(perimetro);
    const QList<QStringList> blocchi = blocchiDa(*perimetro);
    // With the own-uploads query, four queries.
    ASSERT_EQ(blocchi.size(), 3);
    EXPECT_EQ(blocchi[0], rspp.mid(0, 10));
    EXPECT_EQ(blocchi[1], rspp.mid(10, 10));
    EXPECT_EQ(blocchi[2], rspp.mid(20));
    // No companies means no blocks, not one empty block, so no query is made with an empty list of
    // values.
    EXPECT_TRUE(blocchiDa({}).isEmpty());
}

// The same proposal can arrive from several queries. Later lists replace earlier ones by id,
// closed proposals are removed, and the rest is sorted newest first with undated ones at the end
// in the order they were met.
TEST(ArchivistaProposte, UnisciEOrdina) {
    // "chiusa" is still open in this list and closed in the next, with the same creation time, so
    // the position of the list decides and not the date. Closed entries must be dropped only after
    // merging; filtering first would bring this stale open copy back.
    const QList<PropostaDocumento> proprie{
        documento("senzaData1", "daRivedere"),
        documento("vecchia", "daRivedere", ora(8)),
        documento("chiusa", "daRivedere", ora(9)),
    };
    const QList<PropostaDocumento> blocco{
        documento("recente", "nonArchiviabile", ora(11)),
        documento("chiusa", "confermata", ora(9)), // the later version closes it
        documento("senzaData2", "daRivedere"),
        documento("vecchia", "daRivedere", ora(10)),
    };
    EXPECT_EQ(ids(unisciProposte({proprie, blocco})),
              (QStringList{"recente", "vecchia", "senzaData1", "senzaData2"}));
    EXPECT_TRUE(unisciProposte({}).isEmpty());
}

TEST(ArchivistaProposte, AziendeScelta) {
    // The first list keeps its own order and loses blanks and repeats, giving B, A. Whatever the
    // second list adds is sorted and appended, which is why C, D and D, C give the same result.
    const QStringList prima{"B", "", "A", "B"};
    EXPECT_EQ(aziendeScelta(prima, {"C", "A", "D"}), (QStringList{"B", "A", "C", "D"}));
    EXPECT_EQ(aziendeScelta(prima, {"D", "C"}), (QStringList{"B", "A", "C", "D"}));
    // Sorting and duplicate checks are case sensitive: "B" and "b" are both kept, and capitals
    // come before small letters.
    EXPECT_EQ(aziendeScelta({}, {"b", "B", "", "a"}), (QStringList{"B", "a", "b"}));
}

// Confirming in bulk is stricter than confirming one by one. A form marked as blank is complete
// and in the right state, but it is left out so that somebody has to look at it.
TEST(ArchivistaProposte, DaConfermareTutte) {
    PropostaDocumento pronta = documento("pronta", "daRivedere");
    pronta.proposta = completa();
    PropostaDocumento bianco = pronta;
    bianco.id = QStringLiteral("bianco");
    bianco.proposta.moduloVuoto = true;
    PropostaDocumento malattia = pronta;
    malattia.id = QStringLiteral("malattia");
    malattia.stato = QStringLiteral("nonArchiviabile");
    const PropostaDocumento incompleta = documento("incompleta", "daRivedere");
    EXPECT_EQ(ids(daConfermareTutte({bianco, pronta, malattia, incompleta})),
              QStringList{"pronta"});
}

// ------------------------------------------------------------------ guards

FileScelto file(const QString &nome, const QString &hash = {}, qint64 dimensione = 1000) {
    // An empty hash, the default, switches off content comparison for the file. The default size
    // is far below the limit, so neither interferes unless a test sets it.
    FileScelto f;
    f.nome = nome;
    f.hash = hash;
    f.dimensione = dimensione;
    return f;
}

// Names and hashes are all different, so none of these files can be refused or flagged as a
// duplicate, and only the count limit is left to act.
QList<FileScelto> valide(int quante) {
    QList<FileScelto> lista;
    for (int i = 1; i <= quante; ++i)
        lista.append(file(QStringLiteral("f%1.pdf").arg(i), QStringLiteral("h%1").arg(i)));
    return lista;
}

TEST(ArchivistaGuardie, EstensioniENomi) {
    EXPECT_EQ(estensioneDi(QStringLiteral("photo.HEIC")), QStringLiteral("heic"));
    EXPECT_EQ(estensioneDi(QStringLiteral("a.b.Png")), QStringLiteral("png"));
    // Having no dot and ending with a dot both give an empty extension, which the format check
    // then refuses.
    EXPECT_EQ(estensioneDi(QStringLiteral("scan")), QString());
    EXPECT_EQ(estensioneDi(QStringLiteral("scan.")), QString());
    EXPECT_TRUE(isPdf(QStringLiteral("report.PDF")));
    EXPECT_FALSE(isPdf(QStringLiteral("report.pdf.png")));
    // Names are compared trimmed and in lower case, so " Report.PDF  " and "report.pdf" are the
    // same file name.
    EXPECT_EQ(chiaveNomeFile(QStringLiteral(" Report.PDF  ")), QStringLiteral("report.pdf"));
    // A megabyte is 1024 * 1024 bytes here: 22334669 / 1048576 is about 21.3, while dividing by a
    // million would show 22.3.
    EXPECT_EQ(_mb(22334669), QStringLiteral("21.3"));
    EXPECT_EQ(_mb(0), QStringLiteral("0.0"));
}

TEST(ArchivistaGuardie, MotivoRifiuto) {
    const QString heic =
        QStringLiteral("formato HEIC: esporta la foto in JPG (o PDF) e ricaricala");
    const QString formato = QStringLiteral("formato non ammesso: solo PDF, JPG e PNG");
    // A file one byte over the limit also shows as 20.0 MB, because the size is rounded to one
    // decimal.
    const QString troppo = QStringLiteral("troppo grande (20.0 MB): il massimo è 20 MB");
    struct Caso {
        const char *nome;
        QString file;
        qint64 dimensione;
        std::optional<QString> atteso;
    };
    const qint64 limite = kMassimoByteArchivista;
    // The order of the checks decides which reason the user sees: HEIC first, with its own advice,
    // then the format, then the size. A HEIC of twice the limit therefore gets the HEIC message.
    // The limit itself is allowed, and a size of zero is not refused.
    const Caso casi[] = {
        {"heic maiuscolo", "photo.HEIC", 10, heic},
        {"heif", "photo.heif", 10, heic},
        {"heic prima della dimensione", "photo.heic", limite * 2, heic},
        {"pdf maiuscolo", "report.PDF", 10, std::nullopt},
        {"jpeg", "foto.jpeg", 10, std::nullopt},
        {"senza estensione", "scan", 10, formato},
        {"punto finale", "scan.", 10, formato},
        {"formato prima della dimensione", "note.txt", limite + 1, formato},
        {"esattamente il limite", "a.pdf", limite, std::nullopt},
        {"un byte oltre", "a.pdf", limite + 1, troppo},
        {"vuoto", "a.pdf", 0, std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(motivoRifiuto(file(c.file, {}, c.dimensione)), c.atteso) << c.nome;
}

TEST(ArchivistaGuardie, VentiFilePerGiro) {
    const QString oltre = QStringLiteral("oltre il 20° file: ricaricalo al prossimo giro");
    const QList<EsitoGuardia> esiti = guardieArchivista(valide(25), {}, {}, true);
    ASSERT_EQ(esiti.size(), 25);
    // Results come back one per file in input order. Indexes 0 to 19 pass and 20 to 24 are refused
    // as beyond the twentieth.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(esiti[i].scarto, i < 20 ? std::nullopt : std::optional(oltre)) << i;

    // Refused files among the first 20 do not count: 21 to 23 still go.
    QList<FileScelto> miste = valide(25);
    // Changes three files so they fail for reasons of their own: two by format and one by size.
    // The twentieth accepted file then sits at index 22, and only 23 and 24 are over the limit.
    miste[2].nome = QStringLiteral("foto.heic");
    miste[7].dimensione = kMassimoByteArchivista + 1;
    miste[11].nome = QStringLiteral("note.txt");
    const QList<EsitoGuardia> altre = guardieArchivista(miste, {}, {}, true);
    int accettati = 0;
    for (int i = 0; i < 25; ++i) {
        const bool rifiutato = i == 2 || i == 7 || i == 11;
        if (rifiutato)
            EXPECT_NE(altre[i].scarto, oltre) << i;
        else
            EXPECT_EQ(altre[i].scarto, i < 23 ? std::nullopt : std::optional(oltre)) << i;
        accettati += altre[i].scarto ? 0 : 1;
    }
    // Closes a gap in the loop: EXPECT_NE alone would also pass if one of the three bad files were
    // accepted, but then the total would be 21.
    EXPECT_EQ(accettati, 20);
}

// Equal name and equal content make a twin, which is discarded only when the last argument is
// true. Equal content alone, or an equal name in the archive alone, produces a warning and the
// file still goes up.
TEST(ArchivistaGuardie, GemelliEStessoContenuto) {
    const auto gemello = [](const char *luogo) {
        return QStringLiteral("file identico a uno ") + QString::fromUtf8(luogo) +
               QStringLiteral(": stesso nome e stesso contenuto — scartato senza caricarlo");
    };
    ArchivioNoto archivio;
    // Keys are content hashes and values are names as displayed in the warnings. The separate list
    // of names is in the lower-case form used for comparison, which is how archiviato.PDF finds
    // its twin.
    archivio.perHash.insert(QStringLiteral("hArch"), QStringLiteral("Archiviato.pdf"));
    // This file is both in the archive and among the proposals, to show that the review list is
    // reported before the archive.
    archivio.perHash.insert(QStringLiteral("hEntrambi"), QStringLiteral("doppio.pdf"));
    archivio.nomi = {QStringLiteral("archiviato.pdf"), QStringLiteral("omonimo.pdf"),
                     QStringLiteral("doppio.pdf")};
    const QHash<QString, QString> proposte{
        {QStringLiteral("hProp"), QStringLiteral("prop.pdf")},
        {QStringLiteral("hEntrambi"), QStringLiteral("doppio.pdf")}};

    struct Caso {
        const char *nome;
        QList<FileScelto> file;
        bool scarta;
        QList<EsitoGuardia> attesi;
    };
    // In the first row " A.PDF" matches "a.pdf" after trimming and lower-casing, yet the result
    // keeps the name as it was chosen. Only the second of two equal files is refused or warned
    // about; the first stays untouched. In the last row there is no hash, so two files with the
    // same name both pass without a warning.
    const Caso casi[] = {
        {"due volte nel giro, scartando",
         {file("a.pdf", "h1"), file(" A.PDF", "h1")},
         true,
         {{"a.pdf", {}, {}}, {" A.PDF", gemello("scelto due volte in questo giro"), {}}}},
        {"due volte nel giro, tenendo",
         {file("a.pdf", "h1"), file("a.pdf", "h1")},
         false,
         {{"a.pdf", {}, {}},
          {"a.pdf",
           {},
           "stesso contenuto di «a.pdf», scelto due volte in questo giro — caricati tutti e "
           "due: " +
               kCollettivo}}},
        {"già da rivedere prima che in archivio",
         {file("doppio.pdf", "hEntrambi")},
         true,
         {{"doppio.pdf", gemello("già nella lista «da rivedere»"), {}}}},
        {"gemello in archivio",
         {file("archiviato.PDF", "hArch")},
         true,
         {{"archiviato.PDF", gemello("già in archivio"), {}}}},
        {"copia archiviata con un altro nome",
         {file("copia.pdf", "hArch")},
         true,
         {{"copia.pdf",
           {},
           "stesso contenuto di «Archiviato.pdf», già in archivio — caricato lo stesso: " +
               kCollettivo}}},
        {"stesso nome e contenuto in archivio, tenendo",
         {file("archiviato.pdf", "hArch")},
         false,
         {{"archiviato.pdf",
           {},
           "stesso contenuto di «Archiviato.pdf», già in archivio — caricato lo stesso: " +
               kCollettivo}}},
        {"solo il nome",
         {file("Omonimo.pdf", "hNuovo")},
         true,
         {{"Omonimo.pdf", {}, "in archivio c'è già un file con questo nome — caricato lo stesso"}}},
        {"senza hash nessun confronto di contenuto",
         {file("x.pdf"), file("x.pdf")},
         true,
         {{"x.pdf", {}, {}}, {"x.pdf", {}, {}}}},
    };
    for (const Caso &c : casi) {
        const QList<EsitoGuardia> esiti = guardieArchivista(c.file, archivio, proposte, c.scarta);
        // Stops on a wrong count, because the loop below indexes the expected list with positions
        // taken from the actual one.
        ASSERT_EQ(esiti.size(), c.attesi.size()) << c.nome;
        for (qsizetype i = 0; i < esiti.size(); ++i) {
            EXPECT_EQ(esiti[i].nome, c.attesi[i].nome) << c.nome << " " << i;
            EXPECT_EQ(esiti[i].scarto, c.attesi[i].scarto) << c.nome << " " << i;
            EXPECT_EQ(esiti[i].avviso, c.attesi[i].avviso) << c.nome << " " << i;
        }
    }
}

// Warnings about length and about content can meet on one file. They are joined with a dot, the
// length first. Discarding is on, but the names differ, so the file is not a twin and is kept.
TEST(ArchivistaGuardie, PdfLungoGiaDaRivedereDueAvvisi) {
    FileScelto lungo = file(QStringLiteral("manuale.pdf"), QStringLiteral("hProp"));
    lungo.pagine = 45;
    FileScelto trenta = file(QStringLiteral("trenta.pdf"), QStringLiteral("h30"));
    // Exactly thirty pages are still read in full, so no warning is due; the message starts above
    // thirty.
    trenta.pagine = 30;
    const QList<EsitoGuardia> esiti = guardieArchivista(
        {lungo, trenta}, {}, {{QStringLiteral("hProp"), QStringLiteral("proposto.pdf")}}, true);
    EXPECT_EQ(esiti[0].avviso,
              "documento di 45 pagine: Sibe legge le prime 30, il file si archivia intero · "
              "stesso contenuto di «proposto.pdf», già nella lista «da rivedere» — caricato lo "
              "stesso: " +
                  kCollettivo);
    EXPECT_EQ(esiti[1].avviso, std::nullopt);
}

// Files and results are parallel lists matched by position, so they must have the same length and
// order. A file is accepted when its result has no refusal; a warning, as on a.pdf, does not
// exclude it.
TEST(ArchivistaGuardie, EsitoFiltroListeDerivate) {
    EsitoFiltro filtro;
    for (const char *nome : {"a.pdf", "b.heic", "c.pdf"})
        filtro.file.append(FileDaLeggere{QString::fromUtf8(nome), QByteArray(nome), -1});
    filtro.esiti = {{"a.pdf", {}, QStringLiteral("attenzione")},
                    {"b.heic", QStringLiteral("no"), {}},
                    {"c.pdf", {}, {}}};
    QStringList accettati;
    for (const FileDaLeggere &f : filtro.accettati())
        accettati.append(f.nome);
    EXPECT_EQ(accettati, (QStringList{"a.pdf", "c.pdf"}));
    ASSERT_EQ(filtro.accettatiEsiti().size(), 2);
    EXPECT_EQ(filtro.accettatiEsiti()[0].avviso, QStringLiteral("attenzione"));
    ASSERT_EQ(filtro.scartati().size(), 1);
    EXPECT_EQ(filtro.scartati()[0].nome, QStringLiteral("b.heic"));
}

// --------------------------------------------------------------- duplicates

TEST(ArchivistaDoppioni, Titoli) {
    // Titles are compared after lower-casing, removing accents and turning punctuation into single
    // spaces. A letter that has no plain equivalent, such as ß, is dropped.
    EXPECT_EQ(titoloConfronto(QStringLiteral("Documento di valutazione (DVR) 2024 rev. 1")),
              QStringLiteral("documento di valutazione dvr 2024 rev 1"));
    EXPECT_EQ(titoloConfronto(QStringLiteral("  Perché  Sì—ÇA Ñ ß ")),
              QStringLiteral("perche si ca n"));
    struct Caso {
        const char *nome;
        std::optional<QString> primo;
        QString secondo;
        bool atteso;
    };
    // Titles match when the whole words of one are contained in the other, in either direction.
    // "DVR 20" doesn't match "DVR 2024" because 20 is only part of a word. Two titles of
    // punctuation reduce to nothing and must not match, or any empty title would be contained in
    // every other.
    const Caso casi[] = {
        {"parole contenute", "DVR 2024", "Documento di valutazione (DVR) 2024 rev. 1", true},
        {"al contrario", "Documento di valutazione (DVR) 2024 rev. 1", "DVR 2024", true},
        {"parola attaccata", "DVR", "DVR2024", false},
        {"parola a metà", "DVR 20", "DVR 2024", false},
        {"accenti", "Attività più", "ATTIVITA PIU", true},
        {"primo mancante", std::nullopt, "DVR", false},
        {"solo segni", "--", "--", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(stessoTitolo(c.primo, c.secondo), c.atteso) << c.nome;
}

TEST(ArchivistaDoppioni, DoppioneInArchivio) {
    const DocArchivio altraData{
        "DVR 2024", "A", "valutazione_rischi", "", "", QDate(2024, 1, 10), QDate(2027, 1, 10)};
    const DocArchivio soloScadenza{"Documento di valutazione (DVR) 2024",
                                   "A",
                                   "valutazione_rischi",
                                   "generale",
                                   "",
                                   std::nullopt,
                                   QDate(2027, 1, 10)};
    const DocArchivio personale{"DVR 2024", "A",          "valutazione_rischi", "",
                                "u1",       std::nullopt, QDate(2027, 1, 10)};
    // The personal document comes first on purpose. It has the same title, company, category and
    // expiry as the proposal, so a search that ignored the employee would return it for a company
    // document.
    const QList<DocArchivio> archivio{personale, altraData, soloScadenza};

    PropostaSibe p;
    p.azienda = QStringLiteral("A");
    p.categoria = QStringLiteral("valutazione_rischi");
    p.titolo = QStringLiteral("dvr 2024");
    p.dataScadenza = QStringLiteral("2027-01-10");

    // Only an expiry date: the first company document with that expiry day, whatever its
    // emission date.
    std::optional<DocArchivio> trovato = doppioneInArchivio(p, archivio);
    ASSERT_TRUE(trovato);
    EXPECT_EQ(trovato->titolo, altraData.titolo);

    // With an emission date, the emission day decides.
    PropostaSibe emessa = p;
    // One day off in the emission date is enough to reject altraData, although the expiry dates
    // are still equal: the expiry is not used as a second chance.
    emessa.dataEmissione = QStringLiteral("2024-01-11");
    EXPECT_FALSE(doppioneInArchivio(emessa, archivio));
    emessa.dataEmissione = QStringLiteral("2024-01-10");
    EXPECT_TRUE(doppioneInArchivio(emessa, archivio));

    PropostaSibe sotto = p;
    // Asking for "generale" passes over altraData, whose subcategory is empty, and reaches the
    // next document.
    sotto.sottocategoria = QStringLiteral("generale");
    trovato = doppioneInArchivio(sotto, archivio);
    ASSERT_TRUE(trovato);
    EXPECT_EQ(trovato->titolo, soloScadenza.titolo);

    PropostaSibe dipendente = p;
    dipendente.userId = QStringLiteral("u1");
    trovato = doppioneInArchivio(dipendente, archivio);
    ASSERT_TRUE(trovato);
    EXPECT_EQ(trovato->userId, QStringLiteral("u1"));

    PropostaSibe senzaDate = p;
    // This date is not in ISO form, so it can't be read and the proposal has no usable date. A
    // matching title alone is not enough to report a duplicate, and neither is a proposal without
    // a company.
    senzaDate.dataScadenza = QStringLiteral("10/01/2027");
    EXPECT_FALSE(doppioneInArchivio(senzaDate, archivio));
    PropostaSibe senzaAzienda = p;
    senzaAzienda.azienda.reset();
    EXPECT_FALSE(doppioneInArchivio(senzaAzienda, archivio));
}

// ---------------------------------------------------------- the review row

TEST(ArchivistaRiga, LivelloConfidenza) {
    // Both thresholds belong to the higher level: 0.8 is already alta and 0.5 already media.
    EXPECT_EQ(livelloConfidenza(0.8), LivelloConfidenza::alta);
    EXPECT_EQ(livelloConfidenza(0.79), LivelloConfidenza::media);
    EXPECT_EQ(livelloConfidenza(0.5), LivelloConfidenza::media);
    EXPECT_EQ(livelloConfidenza(0.49), LivelloConfidenza::bassa);
}

// Lists the fields still to fill in a fixed order. The missing employee is reported as
// "dipendente", not by the name of the userId field, and only for personal categories.
TEST(ArchivistaRiga, CampiVuoti) {
    PropostaSibe piena = completa();
    piena.sottocategoria = QStringLiteral("base");
    piena.dataEmissione = QStringLiteral("2024-03-05");
    piena.userId = QStringLiteral("u1");
    PropostaSibe spazi = PropostaSibe();
    spazi.titolo = QStringLiteral("  ");
    PropostaSibe aziendale = piena;
    aziendale.userId.reset();
    struct Caso {
        const char *nome;
        PropostaSibe proposta;
        bool personale;
        bool conSottocategorie;
        QStringList attesi;
    };
    // The full proposal has no expiry date and still gives an empty list, so a missing expiry is
    // not reported. Blank text counts as empty, as the title of two spaces shows. The two flags
    // silence the subcategory and the employee where the category doesn't use them.
    const Caso casi[] = {
        {"tutto pieno", piena, true, true, {}},
        {"tutto vuoto",
         spazi,
         true,
         true,
         {"azienda", "categoria", "sottocategoria", "titolo", "dataEmissione", "dipendente"}},
        {"categoria senza sottocategorie né persona",
         spazi,
         false,
         false,
         {"azienda", "categoria", "titolo", "dataEmissione"}},
        {"personale senza dipendente", aziendale, true, true, {"dipendente"}},
        {"aziendale senza dipendente", aziendale, false, true, {}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(campiVuoti(c.proposta, c.personale, c.conSottocategorie), c.attesi) << c.nome;
}

TEST(ArchivistaRiga, Avvisi) {
    const QString malattia = QStringLiteral(
        "Sembra un certificato di malattia: non si archivia qui, va allegato alla richiesta di "
        "assenza del dipendente. Si può solo scartare.");
    const QString nonLetto = QStringLiteral("Sibe non ha letto il documento: compila a mano");
    const QString bianco = QStringLiteral(
        "Sibe dice che è un modulo in bianco (caselle vuote, senza firma né data): non ha senso "
        "archiviarlo, scartalo. Se invece è compilato, conferma pure.");
    // Starts with all three conditions set and removes them one at a time, which proves the
    // priority: sick-note state, then failed reading, then blank form. Only one warning is shown
    // per row.
    PropostaDocumento d = documento("p", "nonArchiviabile");
    d.errore = true;
    d.proposta.moduloVuoto = true;
    EXPECT_EQ(avvisoRiga(d), malattia);
    d.stato = QStringLiteral("daRivedere");
    EXPECT_EQ(avvisoRiga(d), nonLetto);
    d.errore = false;
    EXPECT_EQ(avvisoRiga(d), bianco);
    d.proposta.moduloVuoto = false;
    EXPECT_EQ(avvisoRiga(d), std::nullopt);

    // The date in the message is the emission date, or the expiry when there is none, and with
    // neither the whole "del" part disappears. Both dates differ only in the year, 2024 against
    // 2027, so the text shows which one was used.
    DocArchivio doc{"DVR 2024",       "A", "valutazione_rischi", "", "", QDate(2024, 1, 5),
                    QDate(2027, 1, 5)};
    EXPECT_EQ(avvisoDoppione(doc), QStringLiteral("Probabile doppione: in archivio c'è già «DVR "
                                                  "2024» del 05/01/2024. Se è lo stesso "
                                                  "documento, scartalo."));
    doc.dataEmissione.reset();
    EXPECT_EQ(avvisoDoppione(doc), QStringLiteral("Probabile doppione: in archivio c'è già «DVR "
                                                  "2024» del 05/01/2027. Se è lo stesso "
                                                  "documento, scartalo."));
    doc.dataScadenza.reset();
    EXPECT_EQ(avvisoDoppione(doc), QStringLiteral("Probabile doppione: in archivio c'è già «DVR "
                                                  "2024». Se è lo stesso documento, scartalo."));
}

} // namespace
} // namespace orv
