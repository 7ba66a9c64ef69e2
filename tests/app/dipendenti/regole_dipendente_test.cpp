/*
 * Checks the rules behind the employee pages without opening a page: when a change of company
 * clears the superiors, who may open a record, who may be chosen as superior, what an edit of the
 * hours writes and which end of day it computes. Most tests run a table of cases through one
 * function, with the case name in the trace so that a failure tells which row broke. Only the last
 * test needs a database, and it installs a fake one for its own duration.
 */
#include "backend/firestore.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/azzeramento_riferimenti.h"
#include "componenti_a/componenti/hr/dipendente/scrittura_accoppiata.h"
#include "componenti_a/componenti/hr/dipendente/superiore_scelto.h"
#include "componenti_a/componenti/hr/pannello_orari_utente/logica_pannello_orari.h"
#include "tessel_flow/utils/date_format.h"
#include "tests/app/components/database_finto.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace orv;
using orv::test::run;

namespace {

const db::DocumentReference kUtente(QStringLiteral("users/u1"));

// Builds an account record in memory from the given fields, with no database behind it. A field
// left out of the map is how the cases express an account that never had that value.
UsersRecord utente(const QVariantMap &campi, const QString &path = QStringLiteral("users/u1")) {
    return UsersRecord(db::DocumentReference(path), campi);
}

// Both names are trimmed before they are compared, so " Acme " and "Acme  " count as the same
// company and clear nothing. A missing or blank choice also clears nothing, while moving from no
// company to "Beta" counts as a change.
TEST(AzzeramentoRiferimenti, SoloUnAltraAziendaAzzeraISuperiori) {
    struct Caso {
        const char *nome;
        std::optional<QString> scelta;
        QString attuale;
        bool azzera;
    } casi[] = {
        {"stessa azienda", QStringLiteral("Acme"), QStringLiteral("Acme"), false},
        {"scelta assente", std::nullopt, QStringLiteral("Acme"), false},
        {"scelta di spazi", QStringLiteral("   "), QStringLiteral("Acme"), false},
        {"uguale dopo il taglio", QStringLiteral(" Acme "), QStringLiteral("Acme  "), false},
        {"altra azienda", QStringLiteral("Beta"), QStringLiteral("Acme"), true},
        {"da nessuna azienda", QStringLiteral("Beta"), QString(), true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const db::Map m = campiAzzeramentoRiferimenti(c.scelta, c.attuale);
        if (!c.azzera) {
            EXPECT_TRUE(m.isEmpty());
            continue;
        }
        // A change touches exactly six fields. The four texts become empty strings, but the two
        // references are removed from the document, and an empty map means that there is nothing
        // to write.
        ASSERT_EQ(m.size(), 6);
        for (const char *k : {"quadro", "quadroEmail", "superiore", "superioreEmail"})
            EXPECT_EQ(m.value(QString::fromLatin1(k)), db::Value(QString())) << k;
        for (const char *k : {"quadroRef", "superioreRef"})
            EXPECT_EQ(m.value(QString::fromLatin1(k)), db::FieldValue::deleteField()) << k;
    }
}

// A record without fields still gives a key, number 0 and an empty company, while no record at all
// gives a fixed dash. The two must stay different, or a missing record could not be told from an
// empty one.
TEST(ChiavePersona, NumeroEAziendaOUnTestoFisso) {
    const InfoUtentiRecord pieno(db::DocumentReference(QStringLiteral("infoUtenti/a")),
                                 {{"idUtente", 12}, {"azienda", "Acme"}});
    const InfoUtentiRecord vuoto(db::DocumentReference(QStringLiteral("infoUtenti/b")), {});
    EXPECT_EQ(chiavePersona(pieno), QStringLiteral("12·Acme"));
    EXPECT_EQ(chiavePersona(vuoto), QStringLiteral("0·"));
    EXPECT_EQ(chiavePersona(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(chiavePersona(std::nullopt), chiavePersona(std::nullopt));
    EXPECT_NE(chiavePersona(std::nullopt), chiavePersona(vuoto));
}

// An administrator is accepted even without a perimeter. For anybody else the answer stays
// inAttesa until both the user and the perimeter have arrived, so that a slow load is not taken
// for a refusal. After that the company must be in the list, trimmed on both sides but with case
// respected: "  Beta" matches " Beta ", "acme" does not match "Acme".
TEST(AccessoDipendente, AmministratoreOPerimetroAltrimentiAttendeORifiuta) {
    const QStringList perimetro{QStringLiteral("Acme"), QStringLiteral(" Beta ")};
    struct Caso {
        const char *nome;
        QString azienda;
        bool noto;
        bool amministratore;
        std::optional<QStringList> perimetro;
        EsitoAccesso atteso;
    } casi[] = {
        {"amministratore, ogni azienda", "Zeta", true, true, std::nullopt, EsitoAccesso::accettato},
        {"nel perimetro", "Acme", true, false, perimetro, EsitoAccesso::accettato},
        {"nel perimetro dopo il taglio", "  Beta", true, false, perimetro, EsitoAccesso::accettato},
        {"perimetro non ancora arrivato", "Acme", true, false, std::nullopt,
         EsitoAccesso::inAttesa},
        {"utente non ancora arrivato", "Acme", false, false, perimetro, EsitoAccesso::inAttesa},
        {"fuori perimetro", "Zeta", true, false, perimetro, EsitoAccesso::rifiutato},
        {"senza azienda", "", true, false, perimetro, EsitoAccesso::rifiutato},
        {"maiuscole contano", "acme", true, false, perimetro, EsitoAccesso::rifiutato},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(accessoDipendente(c.azienda, c.noto, c.amministratore, c.perimetro), c.atteso);
    }
}

// A quadro may have grade 3 or 4, a capo reparto must have grade 2, so the grade 3 that suits the
// first role is refused for the second. Unlike the perimeter check, the company is compared as it
// stands: "Acme " with a trailing space is refused. A missing grade or a missing document is
// refused too.
TEST(SuperioreScelto, SoloUnAccountDelGradoEDellAziendaGiusti) {
    struct Caso {
        const char *nome;
        RuoloSuperiore ruolo;
        std::optional<QVariantMap> account;
        bool ammesso;
    } casi[] = {
        {"quadro di grado 4", RuoloSuperiore::quadro,
         QVariantMap{{"grado", 4}, {"azienda", "Acme"}}, true},
        {"quadro di grado 3", RuoloSuperiore::quadro,
         QVariantMap{{"grado", 3}, {"azienda", "Acme"}}, true},
        {"grado 2 come quadro", RuoloSuperiore::quadro,
         QVariantMap{{"grado", 2}, {"azienda", "Acme"}}, false},
        {"capo reparto di grado 2", RuoloSuperiore::capoReparto,
         QVariantMap{{"grado", 2}, {"azienda", "Acme"}}, true},
        {"grado 3 come capo reparto", RuoloSuperiore::capoReparto,
         QVariantMap{{"grado", 3}, {"azienda", "Acme"}}, false},
        {"altra azienda", RuoloSuperiore::quadro, QVariantMap{{"grado", 3}, {"azienda", "Beta"}},
         false},
        {"azienda con spazi", RuoloSuperiore::quadro,
         QVariantMap{{"grado", 3}, {"azienda", "Acme "}}, false},
        {"senza grado", RuoloSuperiore::quadro, QVariantMap{{"azienda", "Acme"}}, false},
        {"documento mancante", RuoloSuperiore::quadro, std::nullopt, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // No map stands for an account document that could not be found, which is a different case
        // from a record with empty fields.
        const std::optional<UsersRecord> letto =
            c.account ? std::optional(utente(*c.account)) : std::nullopt;
        EXPECT_EQ(candidatoAmmesso(c.ruolo, letto, QStringLiteral("Acme")), c.ammesso);
    }
}

// An explicit reference wins over the chosen record's own path, and with neither there is no
// document to read. What gets written comes from the account that was read, so here Luca's data is
// stored although Dora's record was the one chosen.
TEST(SuperioreScelto, SiLeggeIlRiferimentoESiScriveLAccountLetto) {
    const UsersRecord scelto = utente({{"name", "Dora"}}, QStringLiteral("users/dora"));
    const db::DocumentReference altro(QStringLiteral("users/luca"));
    // A reference naming another document than the record: that one is read.
    EXPECT_EQ(documentoCandidato(altro, scelto)->path(), altro.path());
    EXPECT_EQ(documentoCandidato(std::nullopt, scelto)->path(), QStringLiteral("users/dora"));
    EXPECT_FALSE(documentoCandidato(std::nullopt, std::nullopt));

    const UsersRecord letto =
        utente({{"name", " Luca "}, {"surname", "Bianchi "}, {"email", "luca@acme.it"}},
               QStringLiteral("users/luca"));
    // Name and surname are trimmed one by one and then joined: " Luca " and "Bianchi " give "Luca
    // Bianchi".
    const db::Map quadro = datiSuperiore(RuoloSuperiore::quadro, letto, altro);
    EXPECT_EQ(quadro.value("quadro"), db::Value(QStringLiteral("Luca Bianchi")));
    EXPECT_EQ(quadro.value("quadroEmail"), db::Value(QStringLiteral("luca@acme.it")));
    EXPECT_EQ(quadro.value("quadroRef"), db::Value::reference(QStringLiteral("users/luca")));
    // An account without a name gives an empty text, not a lone space between two empty parts.
    const db::Map capo = datiSuperiore(RuoloSuperiore::capoReparto, utente({}), std::nullopt);
    EXPECT_EQ(capo.keys(), (QStringList{"superiore", "superioreEmail"}))
        << "without a reference the stored one stays";
    EXPECT_EQ(capo.value("superiore"), db::Value(QString()));
}

// --- The hours block of the personal hours --------------------------------

QDateTime ora(int h, int m) {
    // All times built here fall on the same day, so two of them differ only by hour and minute.
    return romeDateTime(QDate(2026, 3, 2), QTime(h, m));
}

// A key missing from the map leaves the stored value alone, so unusable or absent input must leave
// its key out instead of writing a zero. Hours take a comma or a point, "6,5" and " 6.5 " both
// giving 6.5. Minutes must be whole, so "dieci" and "1.5" write nothing, while "0" is a real value
// and is written.
TEST(OrariPersonali, LaMappaDiModifica) {
    const QDateTime adesso = ora(10, 0);
    const UsersRecord letto = utente({{"oreLavoroStandard", 7.0}, {"pausaMaxM", 15}});
    struct Caso {
        const char *nome;
        QString ore;
        std::optional<QString> snap;
        std::optional<QString> cap;
        std::optional<double> oreScritte;
        std::optional<qint64> snapScritto;
        std::optional<qint64> capScritto;
    } casi[] = {
        {"virgola", "6,5", "10", "30", 6.5, 10, 30},
        {"punto", " 6.5 ", "10", "30", 6.5, 10, 30},
        {"ore vuote restano", "", "10", "30", std::nullopt, 10, 30},
        {"minuti non interi restano", "8", "dieci", "1.5", 8.0, std::nullopt, std::nullopt},
        {"campi mai mostrati restano", "8", std::nullopt, std::nullopt, 8.0, std::nullopt,
         std::nullopt},
        {"tetto oltre il giorno scritto com'è", "8", "0", "2000", 8.0, 0, 2000},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CampiOrariPersonali campi;
        campi.ore = c.ore;
        campi.snapPausa = c.snap;
        campi.pausaMaxMinuti = c.cap;
        campi.pausaPranzo = false; // a hidden lunch block is still written
        campi.pausaMax = false;
        const db::Map m = mappaOrariPersonali(campi, letto, adesso);
        EXPECT_EQ(m.value("modificatoDaAmministrazione"), db::Value(adesso));
        EXPECT_EQ(m.value("pausaPranzo"), db::Value(false));
        // An empty expectation demands that the key is absent; a key holding zero or an empty
        // value would fail.
        const auto atteso = [&](const char *k, const std::optional<db::Value> &v) {
            if (v)
                EXPECT_EQ(m.value(QString::fromLatin1(k)), *v) << k;
            else
                EXPECT_FALSE(m.contains(QString::fromLatin1(k))) << k;
        };
        atteso("oreLavoroStandard",
               c.oreScritte ? std::optional(db::Value(*c.oreScritte)) : std::nullopt);
        atteso("snapPausaP",
               c.snapScritto ? std::optional(db::Value(*c.snapScritto)) : std::nullopt);
        atteso("pausaMaxM", c.capScritto ? std::optional(db::Value(*c.capScritto)) : std::nullopt);
        EXPECT_FALSE(m.contains("inizioGiornata")) << "no time picked: the stored one stays";
    }
    // Text that is not a number is invalid, but blank text is not: it means that the stored hours
    // are kept.
    EXPECT_TRUE(oreGiornaliereNonValide(QStringLiteral("sei")));
    EXPECT_FALSE(oreGiornaliereNonValide(QStringLiteral("  ")));
}

// The end is the start plus the daily hours, plus the break cap in minutes when the cap is
// switched on. Whatever the form leaves empty is taken from the account: 9:00 plus 7 hours plus 15
// minutes gives 16:15. A cap switched off in the form wins over the account's, so 8:00 plus the 7
// stored hours gives 15:00.
TEST(OrariPersonali, LaFineCalcolataESueRiserve) {
    const UsersRecord letto = utente({{"inizioGiornata", ora(9, 0)},
                                      {"oreLavoroStandard", 7.0},
                                      {"pausaMax", true},
                                      {"pausaMaxM", 15}});
    // The form is filled by position: hours first, cap third, start fourth, cap switch last.
    // Changing the order of the struct's fields would change what these rows mean.
    struct Caso {
        const char *nome;
        CampiOrariPersonali campi;
        std::optional<UsersRecord> letto;
        QString fine;
    } casi[] = {
        {"inizio 8, ore 8, senza tetto",
         {"8", {}, {}, ora(8, 0), {}, {}, {}, {}, false},
         {},
         "16:00"},
        {"tetto di 30 minuti", {"8", {}, "30", ora(8, 0), {}, {}, {}, {}, true}, {}, "16:30"},
        {"tetto 2000 conta 1440", {"8", {}, "2000", ora(8, 0), {}, {}, {}, {}, true}, {}, "16:00"},
        {"tutto dalla lettura", {"", {}, {}, {}, {}, {}, {}, {}, {}}, letto, "16:15"},
        {"ore vuote: quelle lette", {"", {}, {}, ora(8, 0), {}, {}, {}, {}, false}, letto, "15:00"},
        {"ore lette assenti contano 0",
         {"", {}, {}, ora(8, 0), {}, {}, {}, {}, false},
         utente({}),
         ""},
        {"senza lettura né ore", {"", {}, {}, ora(8, 0), {}, {}, {}, {}, false}, {}, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const std::optional<QDateTime> fine = fineCalcolataPersonale(c.campi, c.letto);
        // Only hour and minute are compared, so the day is not seen. The cap of 2000 counts as
        // 1440 minutes, a full day, and 16:00 stays 16:00; the whole 2000 would show 1:20. An
        // empty text stands for no computed end, as when the hours are missing or zero.
        EXPECT_EQ(fine ? dateTimeFormat(QStringLiteral("Hm"), fine) : QString(), c.fine);
    }
    // Without a computed end the stored one is written.
    CampiOrariPersonali senza;
    senza.fineGiornata = ora(17, 0);
    EXPECT_EQ(mappaOrariPersonali(senza, std::nullopt, ora(10, 0)).value("fineGiornata"),
              db::Value(ora(17, 0)));
}

// Both copies travel in one batch, so they are stored together or not at all, with the HR record
// ahead of the account.
TEST(ScritturaAccoppiata, LaCopiaHRPrimaInUnSoloBatch) {
    auto finto = std::make_shared<test::DatabaseFinto>();
    // The database is a global setting, so the fake must be in place before the first save.
    setFirestore(finto);
    const db::DocumentReference info(QStringLiteral("infoUtenti/i1"));
    const db::Map a{{"grado", db::Value(2)}};
    const db::Map b{{"grado", db::Value(3)}};
    EXPECT_TRUE(run(salvaSuEntrambe(a, b, info, kUtente)).ok());
    ASSERT_EQ(finto->scritture.size(), 1);
    const auto &w = finto->scritture.first().writes();
    ASSERT_EQ(w.size(), 2);
    EXPECT_EQ(w.at(0).reference.path(), info.path());
    EXPECT_EQ(w.at(1).reference.path(), kUtente.path());
    // From here the fake refuses writes, and the caller must get that same error back with its
    // message unchanged.
    finto->esitoScrittura = [](const db::WriteBatch &) {
        return core::Status(core::Error{QStringLiteral("unavailable"), QStringLiteral("giù")});
    };
    const core::Status fallito = run(salvaSuEntrambe(a, b, info, kUtente));
    EXPECT_FALSE(fallito.ok());
    EXPECT_EQ(fallito.error().message, QStringLiteral("giù"));
    // Takes the fake out again so that later tests do not write into it.
    setFirestore(nullptr);
}

} // namespace
