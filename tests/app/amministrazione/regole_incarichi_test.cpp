/*
 * Checks the rules behind the appointments list and the new-appointment form as plain functions,
 * with no window or server. On the reading side, maps become records, records are reduced to one
 * row per person and figure, and rows are filtered, ranked and labelled. On the writing side, a
 * filled form is validated and then turned into server arguments. Rules that depend on the date
 * take "now" as a parameter, so the results do not change with the day the tests run.
 */
#include "amministrazione/consulenti/gestisci_incarichi.h"
#include "amministrazione/consulenti/logica_consulenti.h"
#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Noon in Rome of a day: the "now" of the row rules.
QDateTime mezzogiorno(int anno, int mese, int giorno) {
    return romeDateTime(QDate(anno, mese, giorno), QTime(12, 0));
}

// Builds an appointment that is already registered and, unless an end is passed, endless. Setting
// nominaIl matters: without it the label of an active appointment gains "nomina da registrare",
// which would blur cases about other fields.
Incarico incarico(const QString &stato, const std::optional<QString> &al = std::nullopt) {
    Incarico i;
    i.incaricoId = QStringLiteral("i1");
    i.uid = QStringLiteral("u1");
    i.figura = QStringLiteral("rspp");
    i.stato = stato;
    i.al = al;
    i.dal = QStringLiteral("2025-01-01");
    i.nominaIl = QStringLiteral("2025-01-02");
    return i;
}

TEST(IncaricoDaMappa, ReadsKeysLeniently) {
    const QVariantMap voce{{"incaricoId", "x"},
                           {"uid", " u "},
                           {"invitoDaAccettare", "true"},
                           {"figura", "medico"},
                           {"aziende", QVariantList{"Alfa", 3, "", "Beta"}},
                           {"al", "  "},
                           {"nominaEntro", "2025-02-01"},
                           {"stato", "attivo"},
                           {"nome", " Anna Rossi "}};
    // Blanks around uid are trimmed, while the name keeps its own. In aziende the number 3 and the
    // empty string are dropped, leaving Alfa and Beta in their order.
    const Incarico i = Incarico::daMappa(voce);
    EXPECT_EQ(i.uid, "u");
    EXPECT_FALSE(i.invitoDaAccettare) << "only the boolean true";
    EXPECT_EQ(i.aziende, (QStringList{"Alfa", "Beta"}));
    // An end made of blanks counts as no end, so the appointment is endless rather than one with
    // an unreadable date.
    EXPECT_EQ(i.al, std::nullopt);
    EXPECT_EQ(i.nome, " Anna Rossi ") << "not trimmed";
    // A missing start reads as an empty string, unlike a missing end, which is an empty optional.
    EXPECT_EQ(i.dal, "");
    // Open covers both "attivo" and "in_attesa"; "scaduto" is closed.
    EXPECT_TRUE(i.aperto());
    EXPECT_FALSE(incarico("scaduto").aperto());
    EXPECT_TRUE(incarico("in_attesa").aperto());
}

TEST(StatoRiga, DaysToTheEndAndStates) {
    struct Caso {
        const char *nome;
        Incarico incarico;
        QDateTime adesso;
        StatoRiga stato;
        QString testo;
    };
    // The state stays "attivo" on purpose: the pending invitation must win over it and turn the
    // row orange.
    Incarico invitato = incarico("attivo");
    invitato.invitoDaAccettare = true;
    invitato.nominaEntro = QStringLiteral("2025-02-01");
    // A missing registration changes the label but not the colour, which stays green.
    Incarico senzaNomina = incarico("attivo");
    senzaNomina.nominaIl.reset();
    // An active row turns orange at 30 days or fewer: from 1 July, 31 July is 30 days away and 1
    // August is 31. Calendar dates are counted, not hours. From 10 March to 10 April 2026 there
    // are 31 dates to cross, but the lost hour leaves less than 31 times 24 hours, so whole
    // 24-hour spans would give 30 and the wrong colour. A closed state goes before the end date:
    // the revoked row is grey even 10 days from its end.
    const Caso casi[] = {
        {"30 days", incarico("attivo", "2025-07-31"), mezzogiorno(2025, 7, 1), StatoRiga::arancione,
         "scade il 31/07/2025"},
        {"31 days", incarico("attivo", "2025-08-01"), mezzogiorno(2025, 7, 1), StatoRiga::verde,
         "attivo fino al 01/08/2025"},
        // Across the change to summer time (29 March 2026) a day is 23 hours.
        {"31 days over summer time", incarico("attivo", "2026-04-10"), mezzogiorno(2026, 3, 10),
         StatoRiga::verde, "attivo fino al 10/04/2026"},
        {"30 days over summer time", incarico("attivo", "2026-04-09"), mezzogiorno(2026, 3, 10),
         StatoRiga::arancione, "scade il 09/04/2026"},
        {"late in the evening", incarico("attivo", "2025-08-01"),
         romeDateTime(QDate(2025, 7, 1), QTime(23, 59)), StatoRiga::verde,
         "attivo fino al 01/08/2025"},
        {"past end still in force", incarico("attivo", "2025-06-01"), mezzogiorno(2025, 7, 1),
         StatoRiga::arancione, "scade il 01/06/2025"},
        {"revoked 10 days from its end", incarico("revocato", "2025-07-11"),
         mezzogiorno(2025, 7, 1), StatoRiga::grigio, "revocato"},
        {"expired", incarico("scaduto", "2025-06-30"), mezzogiorno(2025, 7, 1), StatoRiga::grigio,
         "scaduto il 30/06/2025"},
        {"suspended", incarico("in_attesa"), mezzogiorno(2025, 7, 1), StatoRiga::arancione,
         "sospeso: nomina non registrata"},
        {"invited", invitato, mezzogiorno(2025, 7, 1), StatoRiga::arancione,
         "invito da accettare · nomina entro il 01/02/2025"},
        {"appointment to register", senzaNomina, mezzogiorno(2025, 7, 1), StatoRiga::verde,
         "attivo · nomina da registrare"},
        {"endless", incarico("attivo"), mezzogiorno(2025, 7, 1), StatoRiga::verde, "attivo"},
    };
    // Colour and label are computed by separate functions, so both get the same record and the
    // same "now" to show that they agree.
    for (const Caso &c : casi) {
        EXPECT_EQ(statoRiga(c.incarico, c.adesso), c.stato) << c.nome;
        EXPECT_EQ(etichettaStato(c.incarico, c.adesso), c.testo) << c.nome;
    }
    // QColor built from an RGB number ignores the alpha bits and is opaque, so six digits are
    // enough.
    EXPECT_EQ(coloreStatoRiga(StatoRiga::verde), QColor(0xA8D8A8));
    EXPECT_EQ(coloreStatoRiga(StatoRiga::arancione), QColor(0xFFD8A8));
    EXPECT_EQ(coloreStatoRiga(StatoRiga::grigio), QColor(0xE0E0E0));
}

// Sets what the grouping looks at and leaves the figure at "rspp", so in the grouping cases the
// rows differ by person, state and start alone.
Incarico di(const QString &id, const QString &uid, const QString &email, const QString &stato,
            const QString &dal) {
    Incarico i = incarico(stato);
    i.incaricoId = id;
    i.uid = uid;
    i.email = email;
    i.dal = dal;
    return i;
}

// Reduces a result to its identifiers, so one comparison covers which rows are present and in what
// order.
QStringList ids(const QList<Incarico> &incarichi) {
    QStringList out;
    for (const Incarico &i : incarichi)
        out << i.incaricoId;
    return out;
}

TEST(RigheDaMostrare, OneRowPerPersonAndFigure) {
    struct Caso {
        const char *nome;
        QList<Incarico> incarichi;
        QStringList attesi;
    };
    // People are matched by uid, or by e-mail when the uid is empty. Between two rows of one
    // person, an open one beats a closed one whatever their dates; with both open or both closed
    // the later start wins, and a tie keeps the first. The winner takes the place where its person
    // first appeared: "c" replaces "a" and therefore comes before "b", giving c, b.
    const Caso casi[] = {
        {"same e-mail without uid",
         {di("a", "", "x@y.it", "attivo", "2025-01-01"),
          di("b", "", "x@y.it", "attivo", "2025-02-01")},
         {"b"}},
        {"closed after open never replaces",
         {di("a", "u", "", "attivo", "2025-01-01"), di("b", "u", "", "revocato", "2025-05-01")},
         {"a"}},
        {"open after closed always replaces",
         {di("a", "u", "", "scaduto", "2025-05-01"), di("b", "u", "", "in_attesa", "2025-01-01")},
         {"b"}},
        {"two revoked keep the later start",
         {di("a", "u", "", "revocato", "2025-01-01"), di("b", "u", "", "revocato", "2025-03-01")},
         {"b"}},
        {"two revoked with equal start keep the first",
         {di("a", "u", "", "revocato", "2025-01-01"), di("b", "u", "", "revocato", "2025-01-01")},
         {"a"}},
        {"keys in order of first appearance",
         {di("a", "u", "", "attivo", "2025-01-01"), di("b", "v", "", "attivo", "2025-01-01"),
          di("c", "u", "", "attivo", "2025-02-01")},
         {"c", "b"}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ids(righeDaMostrare(c.incarichi)), c.attesi) << c.nome;
}

TEST(FiltraEOrdina, FiltersAndRanks) {
    Incarico verde = di("verde", "1", "", "attivo", "2025-01-01");
    verde.nome = QStringLiteral("Aldo");
    verde.aziende = {QStringLiteral("Alfa")};
    Incarico grigio = di("grigio", "2", "", "revocato", "2025-01-01");
    grigio.nome = QStringLiteral("Aaron");
    grigio.aziende = {QStringLiteral("Beta")};
    Incarico arancione = di("arancione", "3", "", "in_attesa", "2025-01-01");
    arancione.nome = QStringLiteral("Zeno");
    arancione.figura = QStringLiteral("medico");
    arancione.aziende = {QStringLiteral("Alfa"), QStringLiteral("Beta")};
    // Same colour as the row it copies, so the name has to decide between them.
    Incarico verde2 = verde;
    verde2.incaricoId = QStringLiteral("verde2");
    verde2.nome = QStringLiteral("bruno");
    // The two green rows go in with bruno before Aldo, so the expected order cannot come from
    // merely keeping the input order.
    const QList<Incarico> tutti{grigio, verde2, verde, arancione};
    // Colour ranks before name: orange, green, grey. Zeno comes first although last by name, and
    // Aaron comes last although first by name; within green, Aldo precedes bruno.
    EXPECT_EQ(ids(ordinaIncarichi(tutti, mezzogiorno(2025, 7, 1))),
              (QStringList{"arancione", "verde", "verde2", "grigio"}));
    // Filtering keeps the input order. A row passes when the chosen company is among its
    // companies, so the one with both Alfa and Beta is found too.
    EXPECT_EQ(ids(filtraIncarichi(tutti, QStringLiteral("Beta"), std::nullopt)),
              (QStringList{"grigio", "arancione"}));
    EXPECT_EQ(ids(filtraIncarichi(tutti, QStringLiteral("Beta"), QStringLiteral("medico"))),
              (QStringList{"arancione"}));
    // An empty optional switches its filter off; with both empty the four rows remain.
    EXPECT_EQ(ids(filtraIncarichi(tutti, std::nullopt, std::nullopt)).size(), 4);
}

TEST(Candidati, EmployeesOfChosenCompaniesFirstAndByEmail) {
    const QList<Candidato> candidati{
        {"e1", "Esterno", "Studio X", "Est@Studio.it ", "esterno"},
        {"d1", "Dip Beta", "Beta", "b@beta.it", "dipendente"},
        {"d2", "Dip Alfa", "Alfa", "a@alfa.it", "dipendente"},
    };
    QStringList nomi;
    // The external candidate is left out. Employees of other companies are kept, but placed after
    // those of the chosen ones.
    for (const Candidato &c : candidatiInterni(candidati, {QStringLiteral("Alfa")}))
        nomi << c.nome;
    EXPECT_EQ(nomi, (QStringList{"Dip Alfa", "Dip Beta"}));
    // With no company chosen the input order stands: Dip Beta is first, which sorting by name
    // would not give.
    EXPECT_EQ(candidatiInterni(candidati, {}).first().nome, "Dip Beta");
    // Blanks and capitals are ignored on both sides: the stored address ends with a blank and the
    // searched one starts with two. The result is an optional, dereferenced here because a match
    // is expected.
    EXPECT_EQ(candidatoConEmail(candidati, QStringLiteral("  EST@studio.it"))->uid, "e1");
    // A blank search finds nobody, just like an unknown address.
    EXPECT_EQ(candidatoConEmail(candidati, QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(candidatoConEmail(candidati, QStringLiteral("x@y.it")), std::nullopt);
}

TEST(ValidaNuovoIncarico, FirstFailingCheckInOrder) {
    const QDate d(2025, 3, 1);
    struct Caso {
        const char *nome;
        NuovoIncarico n;
        std::optional<QString> atteso;
    };
    const QStringList az{"Alfa"};
    const QStringList fig{"rspp"};
    // The forms are filled by position: companies, figures, kind, uid, e-mail, name, firm, start,
    // end, registration date. Each failing case passes the checks before its own, so the message
    // also proves their order; the empty form breaks several rules and reports the company. Blanks
    // around the e-mail and a double blank inside the name are accepted, since the "no start" case
    // gets as far as the date. An end equal to the start is valid, and an empty optional means no
    // error.
    const Caso casi[] = {
        {"empty", {}, "Scegli almeno un'azienda"},
        {"no figure", {az, {}, "", "", "", "", "", d, {}, {}}, "Scegli almeno una figura"},
        {"no kind",
         {az, fig, "", "", "", "", "", d, {}, {}},
         "Scegli: personale interno o collaboratore esterno"},
        {"no employee", {az, fig, "interno", "", "", "", "", d, {}, {}}, "Scegli la persona"},
        {"one-word name",
         {az, fig, "esterno", "", "a@b.it", " Anna ", "", d, {}, {}},
         "Scrivi nome e cognome"},
        {"no dot after the at sign",
         {az, fig, "esterno", "", "a@bit", "Anna Rossi", "", d, {}, {}},
         "Scrivi un'email valida"},
        {"blank in the e-mail",
         {az, fig, "esterno", "", "a b@c.it", "Anna Rossi", "", d, {}, {}},
         "Scrivi un'email valida"},
        {"no start",
         {az, fig, "esterno", "", " a@b.it ", "Anna  Rossi", "", {}, {}, {}},
         "Indica da quando"},
        {"end the day before",
         {az, fig, "interno", "u", "", "", "", d, d.addDays(-1), {}},
         "La fine precede l'inizio"},
        {"end equal to start", {az, fig, "interno", "u", "", "", "", d, d, {}}, std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(controllaNuovoIncarico(c.n), c.atteso) << c.nome;
}

TEST(ArgomentiNuovoIncarico, KeysInTheServersOrder) {
    const QDate dal(2025, 3, 1);
    struct Caso {
        const char *nome;
        NuovoIncarico n;
        QStringList chiavi;
        QVariantList valori;
    };
    // A person inside the company is identified by uid, an external one by e-mail, name and, when
    // given, firm. The keys after those are the same for both.
    const QStringList chiaviInterno{"aziende", "figure",   "uid",        "dal",
                                    "al",      "nominaIl", "nominaDocId"};
    const QStringList chiaviEsterno{"aziende", "figure", "email",    "nome",       "studio",
                                    "dal",     "al",     "nominaIl", "nominaDocId"};
    // Companies go out sorted by name, while figures follow a fixed order: "rspp" precedes
    // "medico", which the alphabet would not give. The e-mail is trimmed and lowercased; name and
    // firm are only trimmed. A missing end or registration date is sent as an empty string, so its
    // key is still there.
    const Caso casi[] = {
        {"internal, two figures tapped in reverse",
         {{"Beta", "Alfa"},
          {"medico", "rspp"},
          "interno",
          "u1",
          "",
          "",
          "",
          dal,
          QDate(2025, 12, 31),
          QDate(2025, 2, 3)},
         chiaviInterno,
         {QStringList{"Alfa", "Beta"}, QStringList{"rspp", "medico"}, "u1", "2025-03-01",
          "2025-12-31", "2025-02-03", ""}},
        {"external with a firm, capitals and blanks",
         {{"Alfa"},
          {"rls"},
          "esterno",
          "",
          " Mario@Studio.IT ",
          " Mario Bianchi ",
          " Studio ",
          dal,
          {},
          {}},
         chiaviEsterno,
         {QStringList{"Alfa"}, QStringList{"rls"}, "mario@studio.it", "Mario Bianchi", "Studio",
          "2025-03-01", "", "", ""}},
    };
    for (const Caso &c : casi) {
        const ResultMap m = argomentiNuovoIncarico(c.n);
        // The keys are compared as a list, so their order counts as well as their presence.
        EXPECT_EQ(m.keys(), c.chiavi) << c.nome;
        // Values are matched to keys by index; a case must therefore list as many values as keys,
        // 7 for internal and 9 for external.
        for (int i = 0; i < c.valori.size(); ++i)
            EXPECT_EQ(m.value(c.chiavi[i]), c.valori[i])
                << c.nome << " " << c.chiavi[i].toStdString();
    }
    // A firm made of blanks drops its key altogether, unlike the dates, which stay as empty
    // strings.
    NuovoIncarico senzaStudio{{"Alfa"}, {"rls"}, "esterno", "", "a@b.it", "A B", "  ", dal, {}, {}};
    EXPECT_FALSE(argomentiNuovoIncarico(senzaStudio).contains(QStringLiteral("studio")));
}

TEST(AccessiFigura, CountedFromTheVisibilityTable) {
    // The three counts add up to the same 19 categories for each figure: 13 + 3 + 3, 3 + 9 + 7 and
    // 0 + 0 + 19.
    EXPECT_EQ(accessiFigura("rspp"), "RSPP: tutto su 13, solo riga su 3, niente su 3 categorie.");
    EXPECT_EQ(accessiFigura("medico"),
              "Medico competente: tutto su 3, solo riga su 9, niente su 7 categorie.");
    EXPECT_EQ(accessiFigura("rls"), "RLS: tutto su 0, solo riga su 0, niente su 19 categorie.");
}

TEST(RiassuntoAperture, NewestFirst) {
    const RiassuntoAperture vuoto = riassuntoAperture({});
    EXPECT_EQ(vuoto.numero, 0);
    // With no openings there is no latest time; the epoch is not used as a substitute here.
    EXPECT_EQ(vuoto.ultima, std::nullopt);
    const Apertura vecchia = Apertura::daMappa({{"titolo", "v"}});
    const Apertura nuova =
        Apertura::daMappa({{"titolo", "n"}, {"quando", mezzogiorno(2025, 7, 1)}});
    EXPECT_EQ(vecchia.quando.toMSecsSinceEpoch(), 0) << "a missing time is the epoch";
    // Passed oldest first, so finding "n" at the front proves the sorting. An opening without a
    // time sits at the epoch and so falls behind dated ones.
    const RiassuntoAperture r = riassuntoAperture({vecchia, nuova});
    EXPECT_EQ(r.numero, 2);
    EXPECT_EQ(r.ultima, mezzogiorno(2025, 7, 1));
    EXPECT_EQ(r.aperture.first().titolo, "n");
}

TEST(GestisciIncarichiLettura, MissingListsReadAsEmpty) {
    // A successful reply with no "data" at all: the three readers must give empty lists, not fail.
    const ResultMap senzaDati{{"success", true}};
    EXPECT_TRUE(incarichiDa(senzaDati).isEmpty());
    EXPECT_TRUE(candidatiDa(senzaDati).isEmpty());
    EXPECT_TRUE(studiDa(senzaDati).isEmpty());
    const ResultMap dati{
        {"success", true},
        {"data", QVariantMap{{"incarichi", QVariantList{QVariantMap{{"incaricoId", "a"}}}},
                             {"studi", QVariantList{"Studio X"}}}}};
    EXPECT_EQ(incarichiDa(dati).first().incaricoId, "a");
    EXPECT_EQ(studiDa(dati), QStringList{"Studio X"});
}

} // namespace
} // namespace orv
