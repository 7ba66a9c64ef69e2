/*
 * Checks how the required documents of an employee are described and matched, and how the state,
 * the short pill text and the position of a row in the employee list follow from them. The first
 * tests call the single rules: parsing a requirement, choosing a date, sorting, searching and
 * building names. The fixture at the end joins them: it holds the requirements and one company
 * profile, and statoDipendente turns a user with documents into a finished row. Dates are measured
 * from one fixed day, so day counts in the texts stay the same.
 */
#include "date_archivio.h"
#include "record_archivio.h"
#include "rspp/stato_dipendente.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::documentoArchivio;
using test::roma;
using test::utenteArchivio;

// The day counts below start here: 30 May is 20 days away, and 28 April lies 12 days back.
const QDate kOggi(2026, 5, 10);

TEST(RequisitiDipendenti, VociDiRequisito) {
    // An entry reads as a label, a colon, then alternatives parted by "|", with blanks trimmed.
    // The last argument is a label to fall back on and goes unused here because the entry brings
    // its own.
    const RequisitoDoc alternativa =
        RequisitoDoc::daVoce(QStringLiteral(" Antincendio : anti_basso|anti_alto "),
                             QStringLiteral("formazione"), QStringLiteral("Formazione"));
    EXPECT_EQ(alternativa.label, QStringLiteral("Antincendio"));
    EXPECT_EQ(alternativa.alternative(), (QStringList{"anti_basso", "anti_alto"}));
    // Coverage needs the same category and a whole alternative: "anti" is merely the beginning of
    // both and does not count.
    EXPECT_TRUE(alternativa.copertoDa(QStringLiteral("formazione"), QStringLiteral("anti_alto")));
    EXPECT_FALSE(alternativa.copertoDa(QStringLiteral("nomine"), QStringLiteral("anti_basso")));
    EXPECT_FALSE(alternativa.copertoDa(QStringLiteral("formazione"), QStringLiteral("anti")));

    const RequisitoDoc tutte =
        RequisitoDoc::daVoce(QStringLiteral("*"), QStringLiteral("idoneita"), QString());
    // "*" accepts whatever subcategory there is and has no name of its own, so its label is the
    // fallback, empty here. Named alternatives do better: the next entry is labelled after its
    // first one, "primo_soccorso", in capitals and with a space, and not with the fallback "F".
    EXPECT_EQ(tutte.label, QString());
    EXPECT_TRUE(tutte.copertoDa(QStringLiteral("idoneita"), QStringLiteral("qualsiasi")));
    EXPECT_EQ(RequisitoDoc::daVoce(QStringLiteral("primo_soccorso|pronto"),
                                   QStringLiteral("formazione"), QStringLiteral("F"))
                  .label,
              QStringLiteral("PRIMO SOCCORSO"));
    // A ":" in first place is no label separator.
    EXPECT_EQ(RequisitoDoc::daVoce(QStringLiteral(":x"), QStringLiteral("c"), QStringLiteral("L"))
                  .alternativeTesto,
              QStringLiteral(":x"));
}

TEST(RequisitiDipendenti, RequisitiDellaPersonaPerSorveglianza) {
    const QList<RequisitoDoc> obbligatori = {
        {QStringLiteral("formazione"), QStringLiteral("generale"), QStringLiteral("Generale")},
        {QStringLiteral("idoneita"), QStringLiteral("*"), QStringLiteral("Idoneità")}};
    const QSet<QString> sorvegliate = {QStringLiteral("saldatore")};
    // With surveillance for everyone the role does not matter. Without it the fitness requirement
    // stays just for a listed role, compared after trimming, and a person with no role is treated
    // like one whose role is not listed.
    EXPECT_EQ(
        requisitiPerPersona(obbligatori, QStringLiteral("impiegato"), sorvegliate, true).size(), 2);
    EXPECT_EQ(
        requisitiPerPersona(obbligatori, QStringLiteral(" saldatore "), sorvegliate, false).size(),
        2);
    EXPECT_EQ(requisitiPerPersona(obbligatori, QStringLiteral("impiegato"), sorvegliate, false),
              obbligatori.mid(0, 1));
    EXPECT_EQ(requisitiPerPersona(obbligatori, QString(), sorvegliate, false),
              obbligatori.mid(0, 1));
}

TEST(RequisitiDipendenti, PezziDellaPill) {
    auto req = [](const char *label) {
        return RequisitoDoc{QStringLiteral("c"), QStringLiteral("*"), QString::fromUtf8(label)};
    };
    // An empty list means that no document exists at all, so the text differs from "manca".
    // Otherwise two labels are shown and the rest is counted: five missing give "A, B +3".
    EXPECT_EQ(pillMancanti({}), QStringLiteral("nessun documento"));
    EXPECT_EQ(pillMancanti({req("A"), req("B")}), QStringLiteral("manca: A, B"));
    EXPECT_EQ(pillMancanti({req("A"), req("B"), req("C"), req("D"), req("E")}),
              QStringLiteral("manca: A, B +3"));
    // Expired accessories have room for one label, not two, and the word changes from singular to
    // plural with the count.
    EXPECT_EQ(pillAccessoriScaduti({"X"}), QStringLiteral("scaduto: X"));
    EXPECT_EQ(pillAccessoriScaduti({"X", "Y", "Z"}), QStringLiteral("scaduti: X +2"));
    EXPECT_EQ(pillScadenza({}, kOggi), QStringLiteral("—"));
    EXPECT_EQ(pillScadenza(roma(2026, 4, 28), kOggi), QStringLiteral("-12g"));
    // B and C share the earliest date, 30 May, and the first of them in the list is named; A comes
    // two days later. An entry without a date gives no reason at all.
    EXPECT_EQ(
        pillMotivoStato(
            {{"A", roma(2026, 6, 1)}, {"B", roma(2026, 5, 30)}, {"C", roma(2026, 5, 30)}}, kOggi),
        QStringLiteral("scade tra 20g: B"));
    EXPECT_EQ(pillMotivoStato({{"A", {}}}, kOggi), std::nullopt);
    EXPECT_EQ(etichettaCartellaNonOperativi(3), QStringLiteral("Non più operativi (3)"));
}

TEST(RequisitiDipendenti, ProssimaScadenza) {
    // The nearest date that is not past wins, and a date earlier on the current day still counts
    // as not past. When every date is past, the latest of them is returned, as the next check
    // shows; undated entries are passed over.
    EXPECT_EQ(
        prossimaScadenza({{}, roma(2026, 9, 1), roma(2026, 5, 10, 8), roma(2026, 1, 1)}, kOggi),
        roma(2026, 5, 10, 8));
    EXPECT_EQ(prossimaScadenza({roma(2025, 1, 1), roma(2026, 1, 1)}, kOggi), roma(2026, 1, 1));
    EXPECT_EQ(prossimaScadenza({{}}, kOggi), std::nullopt);
}

TEST(RequisitiDipendenti, OrdineRicercaEFiltroPerCategoria) {
    auto riga = [](const char *azienda, qint64 numero, const char *chiave, const char *stato,
                   bool attenzione, int docs, DataFacoltativa prossima) {
        RigaDip r;
        r.azienda = QString::fromLatin1(azienda);
        r.numeroID = numero;
        r.chiaveCognome = QString::fromLatin1(chiave);
        r.stato = QString::fromLatin1(stato);
        r.attenzione = attenzione;
        r.numeroDocumenti = docs;
        r.prossimaScadenza = prossima;
        return r;
    };
    // The expected orders below are positions in this list, not employee numbers. A numeroID of 0
    // stands for a row without a number, and an empty date for a row without an expiry.
    const QList<RigaDip> righe = {
        riga("b", 0, "verdi", "ok", false, 2, roma(2026, 7, 1)),
        riga("a", 5, "rossi", "", false, 1, {}),
        riga("B", 2, "bianchi", "critico", true, 0, roma(2026, 6, 1)),
        riga("a", 3, "neri", "ok", true, 4, {}),
    };
    EXPECT_EQ(ordinaDipendenti(righe, OrdinamentoDip::cognomeAZ), (QList<int>{2, 3, 1, 0}));
    EXPECT_EQ(ordinaDipendenti(righe, OrdinamentoDip::cognomeZA), (QList<int>{0, 1, 3, 2}));
    // Rows 2 and 0 have dates, in June and July; the undated rows 3 and 1 follow them.
    EXPECT_EQ(ordinaDipendenti(righe, OrdinamentoDip::scadenza), (QList<int>{2, 0, 3, 1}));
    // The empty state sorts after "ok".
    EXPECT_EQ(ordinaDipendenti(righe, OrdinamentoDip::stato), (QList<int>{2, 3, 0, 1}));
    EXPECT_EQ(ordinaDipendenti(righe, OrdinamentoDip::numeroDoc), (QList<int>{2, 1, 0, 3}));
    // By company ignoring case, numbered first, the number ascending.
    EXPECT_EQ(ordinaDipendenti(righe, OrdinamentoDip::numeroId), (QList<int>{3, 1, 2, 0}));
    // The lowest severity belongs to the empty state, which is why row 1 closes the order by
    // state.
    EXPECT_EQ(severitaRigaDip(righe[1]), -2);

    const QStringList nomi = {"Mario Verdi", "Anna Rossi", "Luca 7"};
    const QStringList chiavi = {"verdi mario", "rossi anna", "7 luca"};
    const QList<qint64> numeri = {7, 70, 0};
    // The search text is trimmed and read as the number 7, which must match a whole employee
    // number: 70 is not found, and neither is "Luca 7", whose name merely contains the digit.
    EXPECT_EQ(indiciDipendenti(nomi, QStringLiteral(" 007 "), chiavi, numeri), (QList<int>{0}));
    EXPECT_EQ(indiciDipendenti(nomi, QStringLiteral("ROS"), chiavi, numeri), (QList<int>{1}));
    // An empty search returns everybody, ordered by surname key: "7 luca", "rossi anna", "verdi
    // mario".
    EXPECT_EQ(indiciDipendenti(nomi, QString(), chiavi, numeri), (QList<int>{2, 1, 0}));

    const QList<DocCategoriaScadenza> docs = {
        {QStringLiteral("idoneita"), roma(2026, 5, 9)},
        {QStringLiteral("formazione"), {}},
        {QStringLiteral("formazione"), roma(2027, 1, 1)},
        {QStringLiteral("formazione"), roma(2026, 8, 1)},
    };
    // Of the three training documents the one that expires first, in August 2026, is chosen ahead
    // of the undated one and the one of 2027. The result is an index into the list passed in, so
    // the shortened list in the next check gives 0.
    EXPECT_EQ(indiceDocPerFiltro(docs, QStringLiteral("formazione"), kOggi), 3);
    EXPECT_EQ(indiceDocPerFiltro(docs.mid(1, 1), QStringLiteral("formazione"), kOggi), 0);
    // The only fitness document expired the day before. It counts as absent, so the person passes
    // the filter for those missing it and fails the one for holders.
    EXPECT_EQ(indiceDocPerFiltro(docs, QStringLiteral("idoneita"), kOggi), std::nullopt);
    EXPECT_TRUE(
        passaFiltroTipoDoc(docs, QStringLiteral("idoneita"), ModalitaFiltroDoc::mancante, kOggi));
    EXPECT_FALSE(
        passaFiltroTipoDoc(docs, QStringLiteral("idoneita"), ModalitaFiltroDoc::detentore, kOggi));
}

TEST(RequisitiDipendenti, NomiEChiaviDiCognome) {
    // Separate name fields take precedence over the display name "x". Without them the last word
    // of the display name is taken as the surname and moved to the front, and runs of blanks
    // shrink to one.
    EXPECT_EQ(
        chiaveCognome(QStringLiteral("x"), QStringLiteral(" Mario "), QStringLiteral("Rossi")),
        QStringLiteral("rossi mario"));
    EXPECT_EQ(chiaveCognome(QStringLiteral("  Anna  Maria   Bianchi "), {}, {}),
              QStringLiteral("bianchi anna maria"));
    EXPECT_EQ(chiaveCognome(QStringLiteral("Zorro"), {}, {}), QStringLiteral("zorro"));
    EXPECT_EQ(chiaveCognome(QStringLiteral("  "), {}, {}), QString());
    // The name fields come first, then the display name, then the e-mail when the display name is
    // blank.
    EXPECT_EQ(nomeVisualizzato(QStringLiteral("dn"), QStringLiteral("e@x"),
                               QStringLiteral(" Mario"), QString()),
              QStringLiteral("Mario"));
    EXPECT_EQ(nomeVisualizzato(QStringLiteral(" "), QStringLiteral(" e@x "), {}, {}),
              QStringLiteral("e@x"));
    const UsersRecord u = utenteArchivio(QStringLiteral("u"), {{"display_name", "Anna Neri"}});
    EXPECT_EQ(NomeDipendenteRspp(u).nomeRspp(), QStringLiteral("Anna Neri"));
    EXPECT_EQ(NomeDipendenteRspp(u).chiaveCognomeRspp(), QStringLiteral("neri anna"));
}

// One company: general training and fitness required (fitness only for
// welders), a contract in the personal file, first aid an accessory role.
class StatoDipendenteTest : public ::testing::Test {
protected:
    StatoDipendenteTest() {
        contesto.obbligatori = {
            RequisitoDoc::daVoce(QStringLiteral("Formazione generale: generale"),
                                 QStringLiteral("formazione"), QStringLiteral("Formazione")),
            RequisitoDoc::daVoce(QStringLiteral("*"), QStringLiteral("idoneita"),
                                 QStringLiteral("Idoneità"))};
        contesto.fascicolo = {
            RequisitoDoc::daVoce(QStringLiteral("Contratto: *"), QStringLiteral("contratto"), {}),
            RequisitoDoc::daVoce(QStringLiteral("Privacy: informativa"), QStringLiteral("privacy"),
                                 {})};
        ProfiloAzienda profilo;
        // Has to be false here: when it is true the fitness requirement applies to everyone and
        // the list of roles on the next line makes no difference.
        profilo.sorveglianzaSanitariaPerTutti = false;
        profilo.mansioniConSorveglianza = {QStringLiteral("saldatore")};
        // The key must equal the "azienda" value that doc() and stato() write, otherwise the
        // profile is not found for the person.
        contesto.profili.insert(QStringLiteral("A"), profilo);
    }

    static DocumentiRecord doc(const char *id, const char *categoria, const char *sotto,
                               DataFacoltativa scadenza = {}) {
        QVariantMap campi{{"azienda", "A"},
                          {"categoria", QString::fromLatin1(categoria)},
                          {"sottocategoria", QString::fromLatin1(sotto)}};
        if (scadenza)
            campi.insert(QStringLiteral("dataScadenza"), *scadenza);
        return documentoArchivio(QString::fromLatin1(id), campi);
    }
    // A set that meets what an office worker needs: general training, some contract and the
    // privacy notice. It has no fitness document, so a welder still misses one. Privacy stands
    // last, which lets a caller cut it off with mid(0, 2).
    QList<DocumentiRecord> base(DataFacoltativa scadenzaGenerale = roma(2027, 1, 1)) const {
        return {doc("g", "formazione", "generale", scadenzaGenerale),
                doc("c", "contratto", "tempo_indeterminato"), doc("p", "privacy", "informativa")};
    }
    // The titolari map counts valid holders by company and subcategory, as in "A|primo_soccorso";
    // left empty, it means that nobody else can cover for an expired accessory.
    StatoDipendente stato(const char *mansione, const QList<DocumentiRecord> &docs,
                          const TitolariValidi &titolari = {}) const {
        const UsersRecord u = utenteArchivio(QStringLiteral("u"),
                                             {{"azienda", "A"}, {"mansioneOperativa", mansione}});
        return statoDipendente(u, docs, contesto, titolari, kOggi);
    }

    ContestoRequisiti contesto;
};

TEST_F(StatoDipendenteTest, CasiDellAzienda) {
    struct Caso {
        const char *nome;
        const char *mansione;
        QList<DocumentiRecord> docs;
        TitolariValidi titolari;
        const char *stato;
        bool attenzione;
        const char *pill;
    };
    const QList<DocumentiRecord> conPrimoSoccorsoScaduto =
        base() +
        QList<DocumentiRecord>{doc("ps", "formazione", "primo_soccorso", roma(2026, 1, 1))};
    const QList<DocumentiRecord> senzaFascicolo = base().mid(0, 2);
    // The first row misses training, contract and privacy: two are named and one is counted.
    // "236g" is the distance from 10 May 2026 to 1 January 2027. An expired first aid certificate
    // leaves the person "ok" with a warning while another holder exists and turns critical when
    // there is none. Gaps in the personal file alone raise the warning but do not change the
    // state.
    const Caso casi[] = {
        {"nessun documento",
         "impiegato",
         {},
         {},
         "critico",
         true,
         "manca: Formazione generale, Contratto +1"},
        {"idoneita per mansione", "saldatore", base(), {}, "critico", false, "manca: Idoneità"},
        {"idoneita non richiesta", "impiegato", base(), {}, "ok", false, "236g"},
        {"accessorio scaduto coperto",
         "impiegato",
         conPrimoSoccorsoScaduto,
         {{"A|primo_soccorso", 1}},
         "ok",
         true,
         "scaduto: PRIMO SOCCORSO"},
        {"accessorio scaduto scoperto",
         "impiegato",
         conPrimoSoccorsoScaduto,
         {},
         "critico",
         false,
         "scaduto: PRIMO SOCCORSO · unico in azienda"},
        {"fondamentale scade oggi",
         "impiegato",
         base(roma(2026, 5, 10, 7)),
         {},
         "critico",
         false,
         "scade oggi: FORMAZIONE"},
        {"fondamentale tra 20 giorni",
         "impiegato",
         base(roma(2026, 5, 30)),
         {},
         "in_scadenza",
         false,
         "scade tra 20g: FORMAZIONE"},
        {"fascicolo incompleto", "impiegato", senzaFascicolo, {}, "ok", true, "manca: Privacy"},
    };
    for (const Caso &c : casi) {
        const StatoDipendente s = stato(c.mansione, c.docs, c.titolari);
        EXPECT_EQ(s.riga.stato, QString::fromLatin1(c.stato)) << c.nome;
        EXPECT_EQ(s.riga.attenzione, c.attenzione) << c.nome;
        EXPECT_EQ(s.riga.pill, QString::fromUtf8(c.pill)) << c.nome;
        EXPECT_EQ(s.riga.numeroDocumenti, c.docs.size()) << c.nome;
    }
}

TEST_F(StatoDipendenteTest, SoloDocumentiDIdentitaSenzaRequisiti) {
    // Clearing the context removes the requirements and the profile, so the identity card has
    // nothing to be judged against. The row gets an empty state and passes none of the five
    // filters, not even the one for people without documents, since it has one.
    contesto = {};
    const StatoDipendente s = stato("", {doc("i", "identita", "carta", roma(2030, 1, 1))});
    EXPECT_EQ(s.riga.stato, QString());
    EXPECT_TRUE(s.documentiColore.isEmpty());
    for (FiltroStato f : {FiltroStato::critico, FiltroStato::inScadenza, FiltroStato::inRegola,
                          FiltroStato::daCompletare, FiltroStato::senzaDocumenti})
        EXPECT_FALSE(
            passaFiltroStato(s.riga.stato, s.riga.numeroDocumenti, f, s.fascicoloIncompleto));
    EXPECT_EQ(stato("", {}).riga.pill, QStringLiteral("nessun documento"));
}

} // namespace
} // namespace orv
