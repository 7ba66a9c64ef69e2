/*
 * Checks the text of the reminder e-mail and the data it is built from, with the current day
 * passed in so that the results do not depend on the clock. Most expectations compare the whole
 * body: corpo() supplies the fixed opening and closing, and bozza() calls bozzaSollecito with
 * empty lists for whatever a test leaves out. Separate tests cover the step before it, where
 * dipendentiPerSollecito turns requirements and documents into missing items, and the wording of a
 * single expiry date.
 */
#include "date_archivio.h"
#include "rspp/sollecito_rspp.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::roma;

// The 30-day window counted from this day ends on 9 June 2026; 10 June is 31 days away. The dates
// below sit on both sides of that edge.
const QDate kOggi(2026, 5, 10);

// The scope name and the date are written into the frame, so they must agree with bozza() and
// kOggi.
QString corpo(const QString &centro, const QString &mittente = QStringLiteral("Rita Rspp")) {
    return QStringLiteral("Buongiorno,\ndi seguito la situazione dei documenti dell'ambito "
                          "«Nord (tutte)» al 10/05/2026, con le cose da sistemare.\n\n") +
           centro +
           QStringLiteral("\n\nVi chiedo di provvedere e di caricare i documenti mancanti "
                          "nell'Archivio documenti di Orvanto.\n\nGrazie,\n") +
           mittente;
}

QString bozza(const QList<DipSollecito> &dipendenti,
              const QList<DocAziendaleSollecito> &aziendali = {},
              const QList<IncaricoScoperto> &presto = {},
              const QList<IncaricoScoperto> &scoperti = {},
              const QList<AttesoSollecito> &attesi = {},
              const QString &mittente = QStringLiteral("Rita Rspp")) {
    // The order differs from that of the helper's own parameters. presto and scoperti have the
    // same type, so the compiler would not notice if they were swapped.
    return bozzaSollecito(QStringLiteral("Nord (tutte)"), attesi, aziendali, dipendenti, mittente,
                          presto, scoperti, kOggi);
}

TEST(Sollecito, NienteDaSegnalare) {
    // When every list is empty, one sentence takes the place of all the sections.
    EXPECT_EQ(bozza({}),
              corpo(QStringLiteral("Non risultano documenti scaduti, in scadenza o mancanti.")));
    // The sender's record not loaded: the e-mail ends with the greeting and a line break.
    EXPECT_TRUE(bozza({}, {}, {}, {}, {}, QString()).endsWith(QStringLiteral("Grazie,\n")));
    EXPECT_EQ(oggettoSollecito(QStringLiteral("Acme"), kOggi),
              QStringLiteral("Sollecito documenti — Acme — 10/05/2026"));
}

TEST(Sollecito, TutteLeSezioni) {
    // Anna covers the dates: 9 May is expired, today at 23:00 still expires today, 10 June is
    // outside the window and GRU has no date, so the last two are not mentioned. Bruno, Carla and
    // Dario have no documents and are only counted by company, two for A and one for B; Bruno's
    // missing X is therefore not listed.
    const QList<DipSollecito> dipendenti = {
        {QStringLiteral("Anna Neri"),
         QStringLiteral("A"),
         {{QStringLiteral("ANTINCENDIO"), roma(2026, 5, 9)},
          {QStringLiteral("CARTA"), roma(2026, 5, 10, 23, 0)},
          {QStringLiteral("PRIMO SOCCORSO"), roma(2026, 6, 10)},
          {QStringLiteral("GRU"), {}}},
         {QStringLiteral("Idoneità"), QStringLiteral("Contratto")},
         {QStringLiteral("Privacy")}},
        {QStringLiteral("Bruno"), QStringLiteral("A"), {}, {QStringLiteral("X")}, {}},
        {QStringLiteral("Carla"), QStringLiteral("B"), {}, {}, {}},
        {QStringLiteral("Dario"), QStringLiteral("A"), {}, {}, {}},
    };
    // DVR expires in exactly 30 days and is included. POLIZZA, at 31 days, and VISURA, without a
    // date, are left out.
    const QList<DocAziendaleSollecito> aziendali = {
        {QStringLiteral("A"), QStringLiteral("DVR"), roma(2026, 6, 9)},
        {QStringLiteral("B"), QStringLiteral("POLIZZA"), roma(2026, 6, 10)},
        {QStringLiteral("B"), QStringLiteral("VISURA"), {}},
    };
    const QString atteso = corpo(QStringLiteral(
        "DIPENDENTI SCOPERTI (manca un documento obbligatorio: sicurezza, contratto o UniLav)\n"
        "- Anna Neri (A): manca Idoneità, Contratto\n"
        "- A: 2 dipendenti senza alcun documento in archivio\n"
        "- B: 1 dipendente senza alcun documento in archivio\n"
        "(i nomi sono nell'Archivio documenti, filtro «Critici»)\n\n"
        "DOCUMENTI SCADUTI\n"
        "- Anna Neri (A): ANTINCENDIO, scaduto il 09/05/2026 (da 1 giorni)\n\n"
        "IN SCADENZA ENTRO 30 GIORNI\n"
        "- Anna Neri (A): CARTA, scade oggi\n\n"
        "FASCICOLO DA COMPLETARE\n"
        "- Anna Neri (A): Privacy\n\n"
        "DOCUMENTI AZIENDALI SCADUTI O IN SCADENZA\n"
        "- A: DVR, scade il 09/06/2026 (tra 30 giorni)\n\n"
        "INCARICHI SENZA TITOLARE (nessuno in azienda ha un attestato valido)\n"
        "- A: PRIMO SOCCORSO\n"
        "- B: ANTINCENDIO (1 su 2 richiesti)\n\n"
        "INCARICHI CHE STANNO PER RESTARE SENZA TITOLARE (entro 30 giorni)\n"
        "- A: RLS\n\n"
        "DOCUMENTI AZIENDALI ATTESI E ASSENTI (dal profilo dell'azienda)\n"
        "- B: VALUTAZIONE RISCHI"));
    // The two numbers of an assignment are how many are required and how many are covered: 2 and 1
    // print "(1 su 2 richiesti)", while 1 and 0 print the name alone.
    EXPECT_EQ(bozza(dipendenti, aziendali, {{"A", "RLS", 1, 0}},
                    {{"A", "PRIMO SOCCORSO", 1, 0}, {"B", "ANTINCENDIO", 2, 1}},
                    {{"B", "VALUTAZIONE RISCHI"}}),
              atteso);
}

TEST(Sollecito, DipendentiDaRequisiti) {
    const QList<RequisitoDoc> obbligatori = {
        {QStringLiteral("formazione"), QStringLiteral("generale"), QStringLiteral("Generale")},
        {QStringLiteral("idoneita"), QStringLiteral("*"), QStringLiteral("Idoneità")}};
    const QList<RequisitoDoc> fascicolo = {
        {QStringLiteral("contratto"), QStringLiteral("*"), QStringLiteral("Contratto")},
        {QStringLiteral("privacy"), QStringLiteral("*"), QStringLiteral("Privacy")}};
    const QList<DipendenteSollecito> dipendenti = {
        {QStringLiteral("Anna"),
         QStringLiteral("A"),
         {{QStringLiteral("formazione"), QStringLiteral("generale"), roma(2026, 5, 9),
           QStringLiteral("GENERALE")}}},
        {QStringLiteral("Bruno"), QStringLiteral("A"), {}},
    };
    // Anna's own list leaves out fitness; Bruno has none and takes the whole list.
    const QList<DipSollecito> out =
        dipendentiPerSollecito(dipendenti, kOggi, obbligatori, fascicolo, {obbligatori.mid(0, 1)});
    ASSERT_EQ(out.size(), 2);
    // Anna's training expired the day before, so it counts as missing although the document is
    // still passed on in documenti. The contract comes from the fascicolo list but is reported
    // among the missing items; Privacy stays in the fascicolo.
    EXPECT_EQ(out[0].mancanti, (QStringList{"Generale", "Contratto"}));
    EXPECT_EQ(out[0].fascicolo, QStringList{"Privacy"});
    EXPECT_EQ(out[0].documenti.size(), 1);
    // The last argument holds one list for two employees, so Bruno is checked against all of
    // obbligatori. The contract follows the items of that list.
    EXPECT_EQ(out[1].mancanti, (QStringList{"Generale", "Idoneità", "Contratto"}));
}

TEST(Sollecito, Quando) {
    // Whole days are compared, so a time already past today still reads as expiring today.
    EXPECT_EQ(_quando(roma(2026, 5, 10, 1), kOggi), QStringLiteral("scade oggi"));
    EXPECT_EQ(_quando(roma(2026, 5, 9), kOggi),
              QStringLiteral("scaduto il 09/05/2026 (da 1 giorni)"));
    // The wording has no 30-day limit: 31 days still gets a text, so leaving out distant dates is
    // up to the caller.
    EXPECT_EQ(_quando(roma(2026, 6, 10), kOggi),
              QStringLiteral("scade il 10/06/2026 (tra 31 giorni)"));
}

} // namespace
} // namespace orv
