/*
 * Checks the parts of the profile proposal that need no window: reading it from database maps,
 * deciding whether a run is still alive, wording and ordering its items, and turning server errors
 * into messages. Inputs are built in memory and the current time is passed in, so results do not
 * depend on a server or the clock. Items mostly come from the voce() helper, which goes through
 * the same map parser as a stored proposal, so a change in parsing can also show up in the wording
 * and ordering tests.
 */
#include "amministrazione/gestione_liste/profilo_azienda/proposta_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/server_profilo.h"
#include "tests/app/rspp/date_archivio.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// `altro` is taken by value so that the two fixed fields can be added without touching the
// caller's map.
VoceProfilo voce(const QString &campo, const QString &valore, db::Map altro = {}) {
    altro.insert("campo", campo);
    altro.insert("valore", valore);
    return VoceProfilo::daMappa(altro);
}

TEST(PropostaProfilo, Lettura) {
    // 0 and 25 are out of range and a numeric string is not converted: each leaves the number
    // unset rather than clamped. A double with a whole value, 20.0, is accepted as 20.
    EXPECT_EQ(voce("x", "y", {{"numero", 0}}).numero, std::nullopt);
    EXPECT_EQ(voce("x", "y", {{"numero", 25}}).numero, std::nullopt);
    EXPECT_EQ(voce("x", "y", {{"numero", 20.0}}).numero, 20);
    EXPECT_EQ(voce("x", "y", {{"numero", "3"}}).numero, std::nullopt);
    EXPECT_EQ(voce("x", "y").stato, "aperta");

    // A bad element does not spoil the rest: the string "no" is dropped from the items and one is
    // left. A source name has its underscores turned into spaces and is put in capitals, then come
    // date and pages; with all of these empty, the lone separating space remains.
    const auto p = PropostaProfilo::daMappa(
        {{"stato", "aperta"},
         {"voci", db::Array{db::Value(db::Map{{"id", "1"}, {"campo", "ateco"}}), db::Value("no")}},
         {"fonti", db::Array{db::Value(db::Map{{"voce", "visura_camerale"},
                                               {"dataEmissione", "2024-03-01"},
                                               {"pagineInviate", 3}}),
                             db::Value(db::Map{{"voce", ""}})}}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->voci.size(), 1);
    EXPECT_EQ(p->fonti, (QStringList{"VISURA CAMERALE 2024-03-01 (3 pagine)", " "}));
    EXPECT_DOUBLE_EQ(p->costoUsd, 0);
    // A top-level field of the wrong type rejects the whole proposal, unlike a missing cost, which
    // reads as 0 above.
    EXPECT_FALSE(PropostaProfilo::daMappa({{"costoUsd", "0.5"}}));
    EXPECT_FALSE(PropostaProfilo::daMappa({{"voci", db::Map{}}}));
    EXPECT_FALSE(PropostaProfilo::daMappa({{"fonti", "visura"}}));
}

TEST(PropostaProfilo, InCorsoVivo) {
    const QDateTime ora = test::roma(2026, 5, 10, 12, 0);
    PropostaProfilo p;
    p.stato = "inCorso";
    // A run started 10 minutes ago is alive and one of 20 minutes is not, so the limit lies
    // between the two. Without a start time the run counts as dead, so a proposal cannot stay in
    // progress forever.
    p.quando = ora.addSecs(-10 * 60);
    EXPECT_TRUE(p.inCorsoVivo(ora));
    p.quando = ora.addSecs(-20 * 60);
    EXPECT_FALSE(p.inCorsoVivo(ora));
    p.quando.reset();
    EXPECT_FALSE(p.inCorsoVivo(ora));
}

TEST(PropostaProfilo, Testi) {
    EXPECT_EQ(costoIt(0.5), "0,50 $");
    EXPECT_EQ(costoIt(0), "0,00 $");
    // The fields are state, number of items, reason and cost. An error shows its reason and leaves
    // the cost out, even though 0.1 is given; an open result with no items has a sentence of its
    // own.
    EXPECT_EQ(messaggio({"errore", 0, "nessun documento", 0.1}),
              "Sibe non ha potuto fare il profilo: nessun documento");
    EXPECT_EQ(messaggio({"aperta", 0, "", 0.5}),
              "Sibe ha letto i documenti: il profilo è già come lo propone (0,50 $)");
    EXPECT_EQ(messaggio({"aperta", 1, "", 0.5}),
              "Sibe propone 1 voce (0,50 $): rivedile qui sotto");
    EXPECT_EQ(messaggio({"aperta", 3, "", 1.234}),
              "Sibe propone 3 voci (1,23 $): rivedile qui sotto");

    // `attuale` is unset when there is no current value to show, whether the field is missing or
    // an empty string, as in the "ateco" case. `nome` identifies the failing row.
    struct Caso {
        const char *nome;
        VoceProfilo voce;
        QString valore;
        std::optional<QString> attuale;
    };
    // A required assignment without a number counts as one person, hence "1 addetto". For INAIL
    // the text joins value, label and detail: "0700", "Uffici" and "0722" give "0700 · Uffici
    // (voce 0722)". An unknown field shows its raw values, without "oggi".
    const QList<Caso> casi = {
        {"ateco", voce("ateco", "62.01", {{"valoreEtichetta", "Software"}, {"valoreAttuale", ""}}),
         "62.01 · Software", std::nullopt},
        {"incarico senza numero",
         voce("incaricoRichiesto", "primo_soccorso", {{"valoreAttuale", "1"}}),
         "PRIMO SOCCORSO · 1 addetto", "oggi 1 addetto"},
        {"incarico con numero",
         voce("incaricoRichiesto", "antincendio", {{"numero", 2}, {"valoreAttuale", "3"}}),
         "ANTINCENDIO · 2 addetti", "oggi 3 addetti"},
        {"attestato", voce("attestatoPerTutti", "lavori_quota"), "LAVORI QUOTA", std::nullopt},
        {"gruppo INAIL",
         voce("gruppoTariffaInail", "0700",
              {{"valoreEtichetta", "Uffici"}, {"dettaglio", "0722"}, {"valoreAttuale", "3100"}}),
         "0700 · Uffici (voce 0722)", "oggi 3100"},
        {"altro campo", voce("altro", "v", {{"valoreAttuale", "w"}}), "v", "w"},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(descriviValoreProfilo(c.voce), c.valore) << c.nome;
        EXPECT_EQ(descriviAttualeProfilo(c.voce), c.attuale) << c.nome;
    }
    EXPECT_EQ(etichettaCampoProfilo("gruppoTariffaInail"), "Gruppo di tariffa INAIL");
    EXPECT_EQ(etichettaCampoProfilo("altro"), "altro");
}

TEST(PropostaProfilo, OrdineEStato) {
    // The input is shuffled on purpose: fields come out as ATECO, assignments, INAIL group, then
    // unknown ones last. The two assignments also swap places, "ps" before "rls", so input order
    // is not kept within a field.
    const QList<VoceProfilo> ordinate = ordinaVoci(
        {voce("gruppoTariffaInail", "0700"), voce("zzz", "a"), voce("incaricoRichiesto", "rls"),
         voce("ateco", "62"), voce("incaricoRichiesto", "ps")});
    QStringList valori;
    for (const VoceProfilo &v : ordinate)
        valori << v.valore;
    EXPECT_EQ(valori, (QStringList{"62", "ps", "rls", "0700", "a"}));

    PropostaProfilo p;
    p.voci = {voce("altro", "x"), voce("ateco", "62", {{"stato", "applicata"}}),
              voce("ateco", "63")};
    EXPECT_EQ(p.vociAperte().size(), 1);
    EXPECT_EQ(p.applicate(), 1);
}

TEST(PropostaProfilo, IdDocumento) {
    EXPECT_TRUE(idDocumentoValido("Acme"));
    // The company name serves as a document id in paths such as "profiliProposti/Acme", where a
    // slash would start a new segment.
    for (const char *nome : {"", "a/b", ".", ".."})
        EXPECT_FALSE(idDocumentoValido(nome)) << nome;
}

TEST(ServerProfilo, Motivo) {
    struct Caso {
        const char *nome;
        ResultMap r;
        QString atteso;
    };
    // The two known codes have fixed texts, and the timeout one wins over the server's own "x".
    // Other codes show the error text, or the bare code when that text is null.
    const QList<Caso> casi = {
        {"tempo scaduto",
         {{"errorCode", "deadline-exceeded"}, {"error", "x"}},
         "Sibe non ha finito in tempo: riprova fra qualche minuto"},
        {"non autenticato",
         {{"errorCode", "unauthenticated"}},
         "non autenticato: esci e rientra nell'app"},
        {"testo", {{"errorCode", "internal"}, {"error", "rotto"}}, "rotto"},
        {"solo codice", {{"errorCode", "internal"}, {"error", QVariant()}}, "internal"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(motivoGestisciListe(c.r), c.atteso) << c.nome;
}

} // namespace
} // namespace orv
