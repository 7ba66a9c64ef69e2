/*
 * Checks the rules behind the company profile page: searching and reading the ATECO catalogue, the
 * INAIL tariff table, the first-aid line, who may name the employer, which companies and source
 * documents are offered, and the field changes and rows of its cards. The rules are called
 * directly with values built in place, without opening a page; only the catalogue shipped with the
 * program goes through an asynchronous task. Most tests walk a table of named cases, and the name
 * is printed with a failure. Expected texts and lists are compared whole, so wording and order are
 * part of what is checked.
 */
#include "amministrazione/gestione_liste/profilo_azienda/ateco.h"
#include "amministrazione/gestione_liste/profilo_azienda/inail.h"
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"
#include "tests/app/rspp/date_archivio.h"
#include "tests/app/rspp/record_archivio.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::documentoArchivio;
using test::roma;
using test::utenteArchivio;

// Keeps the order of the rows found, so comparing the codes also checks the order of the results.
QStringList codici(const QList<AtecoVoce> &voci) {
    QStringList out;
    for (const AtecoVoce &v : voci)
        out << v.ateco;
    return out;
}

// The rows are chosen to tell near misses apart: 26.20 has the digits 62 in a row once the dot is
// dropped, yet does not begin with 62, and its description holds a lone 0. The accented word
// appears once in lower case and once in capitals.
const QList<AtecoVoce> kCatalogo = {
    {"62.01", "Si produce software su misura"},
    {"62.02", "Consulenza nel settore delle tecnologie dell'informatica"},
    {"06.10", "Estrazione di petrolio greggio"},
    {"26.20", "Fabbricazione di computer: 0 difetti"},
    {"58.29", "Edizione di altri software"},
    {"70.22", "Altre attività di consulenza"},
    {"63.10", "ATTIVITÀ di elaborazione dati"}};

TEST(Ateco, Ricerca) {
    struct Caso {
        const char *nome;
        QString ricerca;
        QStringList attesi;
    };
    // One character finds nothing. Text that looks like a code matches the start of codes, while
    // anything else is matched against descriptions, ignoring accents, case and word order, and
    // every word must be there. "informatica 62" therefore finds nothing: 62.02 has the word in
    // its description, but 62 only in its code.
    const QList<Caso> casi = {
        {"un carattere", "6", {}},
        {"prefisso di codice", "62", {"62.01", "62.02"}},
        {"codice con punto", "62.0", {"62.01", "62.02"}},
        {"parole, non codice", "62 0", {}},
        {"parola con accento", "Attività", {"70.22", "63.10"}},
        {"parola senza accento", "attivita", {"70.22", "63.10"}},
        {"tutte le parole", "software produce", {"62.01"}},
        {"il codice non è cercato a parole", "informatica 62", {}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(codici(cercaAteco(kCatalogo, c.ricerca)), c.attesi) << c.nome;

    // Forty rows, 62.00 to 62.39, that match both by code and by word. The number is padded to two
    // digits, so the first code is 62.00 and not 62.0.
    QList<AtecoVoce> molte;
    for (int i = 0; i < 40; ++i)
        molte << AtecoVoce{QStringLiteral("62.%1").arg(i, 2, 10, QLatin1Char('0')), "attività"};
    // Both kinds of search stop at 30 results, and the ones kept start from the head of the list.
    EXPECT_EQ(cercaAteco(molte, "62").size(), 30);
    EXPECT_EQ(cercaAteco(molte, "attivita").size(), 30);
    EXPECT_EQ(cercaAteco(molte, "62").first().ateco, "62.00");
}

TEST(Ateco, DaJson) {
    // Of the five entries two survive. A third element is ignored, numbers become text (6201 gives
    // "6201", 1.5 gives "1.5"), and entries that are too short, empty or not arrays are skipped
    // without failing the whole reading.
    const auto voci = vociAtecoDaJson(
        R"({"voci": [["62.01", "Software", "x"], ["solo"], "testo", [6201, 1.5], []]})");
    ASSERT_TRUE(voci.ok());
    EXPECT_EQ(voci.value(), (QList<AtecoVoce>{{"62.01", "Software"}, {"6201", "1.5"}}));
    // A damaged entry is skipped, but a wrong outer shape is an error: "voci" must be an array and
    // the root must be an object.
    EXPECT_FALSE(vociAtecoDaJson(R"({"voci": 3})").ok());
    EXPECT_FALSE(vociAtecoDaJson("[]").ok());
}

// The shipped catalogue: Istat's 1,290 sub-categories, found by code and by
// words; read once, later calls share what was read.
TEST(Ateco, IlCatalogoDelProgrammaSiLegge) {
    const auto voci = test::run(caricaAteco());
    ASSERT_TRUE(voci.ok()) << voci.error().message.toStdString();
    EXPECT_EQ(voci.value().size(), 1290);
    const QString programmazione =
        QStringLiteral("62.10.00 · Attività di programmazione informatica");
    // A partial code, the full code and the words in either case must all lead to this single row,
    // so a second match would fail the test too.
    for (const QString &ricerca : {QStringLiteral("62.10"), QStringLiteral("62.10.00"),
                                   QStringLiteral("programmazione informatica"),
                                   QStringLiteral("PROGRAMMAZIONE informatica")}) {
        const QList<AtecoVoce> trovate = cercaAteco(voci.value(), ricerca);
        QStringList testi;
        for (const AtecoVoce &v : trovate)
            testi << testoOpzioneAteco(v);
        EXPECT_EQ(testi, QStringList{programmazione}) << ricerca.toStdString();
    }
    const auto ancora = test::run(caricaAteco());
    ASSERT_TRUE(ancora.ok());
    // Equal contents would also come from reading the asset twice, so the data pointers are
    // compared as well. QList copies share one buffer until one of them is modified, which makes
    // equal pointers proof of a shared list.
    EXPECT_EQ(ancora.value(), voci.value());
    // The same list, not a second reading of the asset.
    EXPECT_EQ(ancora.value().constData(), voci.value().constData());
}

TEST(Inail, Tabella) {
    const QList<RigaInail> &t = tabellaInail();
    ASSERT_EQ(t.size(), 39);
    EXPECT_EQ(t.first().codice, "0100");
    EXPECT_EQ(t.first().descrizione, "Attività commerciali");
    EXPECT_EQ(t.at(13).codice, "3100");
    EXPECT_DOUBLE_EQ(t.at(13).indice, 8.6);
    EXPECT_EQ(t.at(37).descrizione, "Facchinaggio");
    EXPECT_DOUBLE_EQ(t.at(37).indice, 15.99);
    EXPECT_EQ(t.last().codice, "9300");
    // The rows checked above are only samples; the sum brings in the index of every row. The
    // tolerance absorbs the rounding of adding 39 doubles.
    double somma = 0;
    for (const RigaInail &r : t)
        somma += r.indice;
    EXPECT_NEAR(somma, 195.91, 1e-9) << "every index as in the ministerial table";

    // Blanks around the code are dropped, but the code is compared as text: without its leading
    // zero "700" is not found, and neither is an empty code.
    ASSERT_TRUE(rigaInail(" 0700 "));
    EXPECT_EQ(rigaInail(" 0700 ")->descrizione, "Uffici e altre attività");
    EXPECT_FALSE(rigaInail("700"));
    EXPECT_FALSE(rigaInail(""));
    // Italian format with a comma and two fixed decimals, so 8.6 gains a zero.
    EXPECT_EQ(indiceIt(0.72), "0,72");
    EXPECT_EQ(indiceIt(8.6), "8,60");
}

TEST(Inail, PrimoSoccorso) {
    // The ending shared by the group B cases; groups A and C spell out their own.
    const QString b =
        "corso addetti 12 h, aggiornamento triennale 4 h, cassetta di pronto soccorso";
    struct Caso {
        const char *nome;
        std::optional<double> indice;
        std::optional<int> lavoratori;
        QString atteso;
    };
    // A missing count wins over a known index and gives the waiting line. With 0, 1 or 2 workers
    // the group is C even at index 15.99, and with 5 it is B without any index. At 6 the index
    // decides: 8.60 gives A, exactly 4 still gives B because the limit must be exceeded, and no
    // index leaves the group open.
    const QList<Caso> casi = {
        {"ancora da contare", 0.72, std::nullopt, "Primo soccorso: conto i lavoratori…"},
        {"2 lavoratori", 15.99, 2,
         "Primo soccorso: gruppo C · 2 lavoratori · indice 15,99 — corso addetti 12 h, "
         "aggiornamento triennale 4 h, pacchetto di medicazione"},
        {"5 senza gruppo", std::nullopt, 5,
         "Primo soccorso: gruppo B · 5 lavoratori · indice non indicato — " + b},
        {"6 con 0700", 0.72, 6, "Primo soccorso: gruppo B · 6 lavoratori · indice 0,72 — " + b},
        {"6 con 3100", 8.6, 6,
         "Primo soccorso: gruppo A · 6 lavoratori · indice 8,60 — corso addetti 16 h, "
         "aggiornamento triennale 6 h, cassetta di pronto soccorso"},
        {"indice esattamente 4", 4.0, 6,
         "Primo soccorso: gruppo B · 6 lavoratori · indice 4,00 — " + b},
        {"6 senza gruppo", std::nullopt, 6,
         "Primo soccorso: 6 lavoratori, gruppo da decidere — serve il gruppo di tariffa INAIL "
         "(gruppo A oltre i cinque lavoratori se l'indice supera 4)"},
        {"1 lavoratore", std::nullopt, 1,
         "Primo soccorso: gruppo C · 1 lavoratore · indice non indicato — corso addetti 12 h, "
         "aggiornamento triennale 4 h, pacchetto di medicazione"},
        {"0 lavoratori", std::nullopt, 0,
         "Primo soccorso: gruppo C · 0 lavoratori · indice non indicato — corso addetti 12 h, "
         "aggiornamento triennale 4 h, pacchetto di medicazione"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(rigaPrimoSoccorso(c.indice, c.lavoratori), c.atteso) << c.nome;
}

// An administrator may do it for another company too, and blanks around the role are ignored.
// QuadroHR needs the two companies to be equal and not empty: two empty names match each other but
// give no right.
TEST(PaginaProfilo, ChiPuoNominareIlDatore) {
    EXPECT_TRUE(puoNominareDatore("Beta", "Acme", " Amministratore "));
    EXPECT_TRUE(puoNominareDatore("Acme", "Acme", "QuadroHR"));
    EXPECT_FALSE(puoNominareDatore("Beta", "Acme", "QuadroHR"));
    EXPECT_FALSE(puoNominareDatore("", "", "QuadroHR"));
    EXPECT_FALSE(puoNominareDatore("Acme", "Acme", "Quadro"));
}

TEST(PaginaProfilo, CandidatiDatore) {
    // A person without the "onOff" field is left out just like one with false. The lower-case
    // "bianchi" tests the sorting: by plain character codes "Zeta" would come first, since
    // capitals precede small letters.
    const QList<UsersRecord> persone = {
        utenteArchivio("z", {{"surname", "Zeta"}, {"onOff", true}}),
        utenteArchivio("senza", {{"surname", "Alfa"}}),
        utenteArchivio("spento", {{"surname", "Beta"}, {"onOff", false}}),
        utenteArchivio("b", {{"surname", "bianchi"}, {"onOff", true}}),
    };
    QStringList ids;
    for (const UsersRecord &u : candidatiDatore(persone))
        ids << u.reference().id();
    EXPECT_EQ(ids, (QStringList{"b", "z"})) << "onOff true only, by surname ignoring case";
}

TEST(PaginaProfilo, AziendeOfferte) {
    const QList<AziendePubblicheRecord> registro = {
        AziendePubblicheRecord(db::DocumentReference("aziendePubbliche/a"), {{"azienda", "Gamma"}}),
        AziendePubblicheRecord(db::DocumentReference("aziendePubbliche/b"), {{"azienda", "Acme"}}),
        AziendePubblicheRecord(db::DocumentReference("aziendePubbliche/c"),
                               {{"azienda", "Delta"}})};
    struct Caso {
        const char *nome;
        UtenteProfilo utente;
        QStringList attese;
    };
    // The administrator gets the whole register, sorted. HR gets its own company and the last
    // list; the list before it counts only when the flag is true, so Zeta is missing from the
    // second case. With both roles the lists are merged and Beta appears once. An RSPP without the
    // HR role gets neither its own company nor the last list.
    const QList<Caso> casi = {
        {"amministratore",
         {"Acme", "Amministratore", false, {"Zeta"}, {}},
         {"Acme", "Delta", "Gamma"}},
        {"HR con gruppo", {"Acme", "QuadroHR", false, {"Zeta"}, {"Beta"}}, {"Acme", "Beta"}},
        {"HR anche RSPP",
         {"Acme", "QuadroHR", true, {"Zeta", "Beta"}, {"Beta"}},
         {"Acme", "Beta", "Zeta"}},
        {"RSPP", {"Acme", "", true, {"Zeta", "Beta"}, {"Gamma"}}, {"Beta", "Zeta"}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(aziendeProfilo(c.utente, registro, {"Predefinita"}, {}), c.attese) << c.nome;
    // With an empty register and no company of their own, even an administrator falls back to the
    // default list.
    EXPECT_EQ(aziendeProfilo({"", "Amministratore", false, {}, {}}, {}, {"Predefinita"}, {}),
              QStringList{"Predefinita"});
}

TEST(PaginaProfilo, DocumentoFonte) {
    const FonteProfilo visura = fontiProfilo().first();
    // The title repeats the id, so the assertions can tell by title which document was picked. The
    // dates are merged in last and would replace a base field of the same name.
    const auto doc = [](const QString &id, const QVariantMap &date) {
        QVariantMap campi{
            {"categoria", "regolarita"}, {"sottocategoria", "visura_camerale"}, {"titolo", id}};
        campi.insert(date);
        return documentoArchivio(id, campi);
    };
    // The newest document is neither first nor last, so picking by position would fail. The
    // undated one must not win here, but is accepted when it is the only candidate.
    const QList<DocumentiRecord> due = {doc("senza data", {}),
                                        doc("vecchia", {{"dataEmissione", roma(2023, 1, 5)}}),
                                        doc("nuova", {{"dataEmissione", roma(2024, 3, 1)}}),
                                        doc("caricata", {{"dataCaricamento", roma(2023, 6, 1)}})};
    ASSERT_TRUE(documentoFonte(due, visura));
    EXPECT_EQ(documentoFonte(due, visura)->titolo(), "nuova");
    EXPECT_EQ(testoDocumentoFonte(*documentoFonte(due, visura)), "nuova · emesso 01/03/2024");
    EXPECT_EQ(documentoFonte({due.first()}, visura)->titolo(), "senza data");
    // The same documents do not answer for the second source, so the result is empty.
    EXPECT_FALSE(documentoFonte(due, fontiProfilo().at(1)));
}

TEST(PaginaProfilo, Modifiche) {
    // "ps" appears twice on purpose: removing it must take out both copies, while adding or
    // removing something else must leave both in place.
    ProfiloAzienda p;
    p.incarichiRichiesti = {"ps", "carrelli", "ps"};
    p.attestatiPerTutti = {"privacy"};
    p.minimiIncarichi = {{"ps", 2}};
    struct Caso {
        const char *nome;
        ResultMap modifica;
        ResultMap attesa;
    };
    // Each change holds only the fields to write, but those fields whole: the minimum for "rls"
    // comes with the one already set for "ps". Clearing writes an empty text instead of leaving
    // the key out. All cases start from the same profile, so no call may alter it. A certificate
    // is removed from the list that holds it.
    const QList<Caso> casi = {
        {"scelta ATECO",
         modificaAteco({"62.01", "Software"}),
         {{"ateco", "62.01"}, {"atecoDescrizione", "Software"}}},
        {"ATECO tolto", modificaTogliAteco(), {{"ateco", ""}, {"atecoDescrizione", ""}}},
        {"minimo",
         modificaMinimo(p, "rls", 3),
         {{"minimiIncarichi", QVariantMap{{"ps", 2}, {"rls", 3}}}}},
        {"incarico tolto",
         modificaTogliIncarico(p, "ps"),
         {{"incarichiRichiesti", QStringList{"carrelli"}}}},
        {"incarico aggiunto",
         modificaAggiungiIncarico(p, "rls"),
         {{"incarichiRichiesti", QStringList{"ps", "carrelli", "ps", "rls"}}}},
        {"attestato tolto da incarichiRichiesti",
         modificaTogliAttestato(p, "carrelli"),
         {{"incarichiRichiesti", QStringList{"ps", "ps"}}}},
        {"attestato tolto da attestatiPerTutti",
         modificaTogliAttestato(p, "privacy"),
         {{"attestatiPerTutti", QStringList{}}}},
        {"attestato aggiunto",
         modificaAggiungiAttestato(p, "quota"),
         {{"attestatiPerTutti", QStringList{"privacy", "quota"}}}},
        {"gruppo INAIL", modificaGruppoInail(""), {{"gruppoTariffaInail", ""}}},
    };
    for (const Caso &c : casi) {
        // Comparing the keys first catches a change that writes a field too many, which the loop
        // over the expected keys would not see.
        EXPECT_EQ(c.modifica.keys(), c.attesa.keys()) << c.nome;
        for (const QString &k : c.attesa.keys())
            EXPECT_EQ(c.modifica.value(k), c.attesa.value(k)) << c.nome << " " << k.toStdString();
    }
}

TEST(PaginaProfilo, RigheDellaCard) {
    // "quota" is required by the company but has no minimum and is not universal, so it must show
    // up among the certificates and not among the roles.
    CatalogoFormazione c;
    c.incarichi = {"ps", "rls", "gru", "privacy", "base", "quota"};
    c.minimi = {{"gru", 2}};
    c.universali = {"rls", "ps"};
    c.obbligatorie = {{"base", "aggiornamento"}};
    ProfiloAzienda p;
    p.incarichiRichiesti = {"gru", "quota"};
    p.minimiIncarichi = {{"ps", 25}};

    // "ps" is missing from the counts, which means 0 holders against the company's minimum of 25;
    // "gru" has 1 against the catalogue's 2. Both are short. Without any counts no shortage is
    // reported, so nothing looks missing while they load.
    const RigheIncarichi inc = righeIncarichi(p, c, QMap<QString, int>{{"gru", 1}});
    ASSERT_EQ(inc.righe.size(), 3);
    EXPECT_EQ(inc.righe[0].incarico, "ps");
    EXPECT_TRUE(inc.righe[0].universale);
    EXPECT_EQ(inc.righe[0].titolari, 0);
    EXPECT_EQ(inc.righe[0].richiesti, 25);
    EXPECT_TRUE(inc.righe[0].corto());
    EXPECT_EQ(inc.righe[2].incarico, "gru");
    EXPECT_TRUE(inc.righe[2].corto());
    EXPECT_TRUE(inc.aggiungibili.isEmpty());
    EXPECT_FALSE(righeIncarichi(p, c, std::nullopt).righe[0].corto()) << "counts loading";

    // One set of certificates per person, three people in all. Only the first has "base", so the
    // mandatory row shows 1 of 3 and is short.
    const RigheAttestati att =
        righeAttestati(p, c, QList<QSet<QString>>{{"base"}, {"quota"}, {}}, 3);
    ASSERT_EQ(att.righe.size(), 2);
    EXPECT_TRUE(att.righe[0].obbligatorio);
    EXPECT_EQ(att.righe[0].hanno, 1);
    EXPECT_TRUE(att.righe[0].corto());
    EXPECT_EQ(att.righe[1].gruppo, QStringList{"quota"});
    EXPECT_EQ(att.aggiungibili, QStringList{"privacy"});
}

} // namespace
} // namespace orv
