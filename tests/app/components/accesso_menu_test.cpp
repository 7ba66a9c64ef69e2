/*
 * Checks who sees which menu entry and who may open which route. A table of sample users states,
 * for each role, the expected menu, role predicates and reachable pages, and RuoliTest compares
 * these with the live rules for the signed-in user. Tests of single rules follow, then one that
 * holds the route table and the role table against each other. GuardiaTest finally puts the rules
 * inside a real router, where a page may open, be refused, be redirected or wait for data that has
 * not arrived.
 */
#include "components/accesso_menu/accesso_menu.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "components/accesso_menu/menu_voci.h"
#include "components_fixture.h"
#include "tessel_flow/router/nav.h"

#include <QLabel>
#include <QSet>

namespace orv::test {
namespace {

using R = RegolaRotta;

QVariantMap m(std::initializer_list<std::pair<const char *, QVariant>> campi) {
    QVariantMap out;
    for (const auto &[k, v] : campi)
        out.insert(QString::fromLatin1(k), v);
    return out;
}

// Decodes UTF-8, unlike the keys in m(), because some lists hold a dash outside ASCII.
QStringList l(std::initializer_list<const char *> voci) {
    QStringList out;
    for (const char *v : voci)
        out << QString::fromUtf8(v);
    return out;
}

// "Title[id,id]|Title[]" for the sections of the signed-in user.
QString menuComeTesto(int pending) {
    QStringList parti;
    // Sections and entries are written in the order received, so a changed order fails as well as
    // a changed content. A section without entries still appears as "Title[]", which tells it
    // apart from one that is absent.
    for (const SezioneNav &s : sezioniNavCorrenti(pending)) {
        QStringList ids;
        for (const VoceNav &v : s.voci)
            ids << v.id;
        parti << s.titolo + QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return parti.join(QLatin1Char('|'));
}

// These constants are the expected menu spelled out by hand. They are not derived from the route
// table, or an error there would confirm itself.
const char kLavoro[] = "Il mio lavoro[richieste,storico]";
const char kHr[] = "Quadri / HR[personale,staffTree,timbrature,assenze,pasti,parametri,"
                   "gestioneIncarichi]";
// Shares its title with kHr but has a single entry: managers without the personnel role get this
// short form.
const char kQuadro[] = "Quadri / HR[assenze]";
const char kValuta[] = "Valutazioni[valutaTimbratura,valutaPermesso,valutaFerie,valutaTrasferte]";
const char kCucina[] = "Cucina[chefMenu,chefCreaPiatto,chefClienti,chefOrdini]";
const char kGestore[] = "Gestore piattaforma[creaAzienda,abbonamenti,aggiornamentiNormativi]";

QString unisci(std::initializer_list<QString> parti) {
    // Must join with the same "|" that menuComeTesto() uses, as the two texts are compared
    // directly.
    return QStringList(parti).join(QLatin1Char('|'));
}
QString s(const char *t) {
    return QString::fromUtf8(t);
}
// "Il mio lavoro" with extra entries after the two fixed ones.
QString lavoro(const char *extra) {
    return QStringLiteral("Il mio lavoro[richieste,storico,%1]").arg(QString::fromLatin1(extra));
}

// The pages each role reaches, written out once from the behaviour before
// the routes had one table. Every signed-in user, record or not, opens these:
const QStringList kPerTutti =
    l({"_initialize", "utenteLogin", "utenteResetPasswordV2", "utenteCambioEmailV2",
       "timeQuadriPermessiV2", "timeQuadriTimbratureV2", "utentePrivacyV2", "timeQuadriFerieV2",
       "sendGridEmail", "utenteHomeV2", "timeHomeV2", "timeCalendarioV2", "timeStoricoTimbratureV2",
       "utenteAbitudiniAlimentariV2", "timeQuadriTrasferteV2", "TimeQuadriAssenzeV2",
       "MieiDocumenti"});
// The others, by the menu that leads to them; a role reaches them only once
// its record has arrived.
const QStringList kPagineMensa =
    l({"mensaOrdinaProdottoV2", "mensaListaOrdiniV2", "mensaAnnullaOrdineV2", "mensaHomeV2"});
// These need the kitchen role and a company that has a kitchen: the row "cucina senza mensa"
// reaches none of them.
const QStringList kPagineCucina = l({"ChefCreaPiattoV2", "ChefListaOrdiniV2", "ChefListaClientiV2",
                                     "ChefPopUp", "ChefModificaProdotto", "ChefMenuV2"});
const QStringList kPaginePersonale =
    l({"HRCredenzialiUtenteV2", "listaPastiV2", "HRGestioneUtenteV2", "HRabitudiniAlimentariV2",
       "hRDipendentiSearchV2", "HRConfermaQuadroV2", "HRConfermaResponsabileV2", "timeHRsettingV2",
       "timeHRTimbratureV2", "hRStaffTreeV2", "HRorariUtenteV2", "GestioneIncarichi"});
const QStringList kPagineGestore = l({"GestioneCucine", "GestioneListe", "GestioneAbbonamenti",
                                      "AggiornamentiNormativi", "CreaAzienda"});
// RevisioneArchivista also stands in the next list, because two different roles lead to it.
const QStringList kPagineArchivio = l({"RsppHome2", "RevisioneArchivista"});
const QStringList kPagineProfiloAzienda = l({"ProfiloAzienda", "RevisioneArchivista"});
// Consent page and chat are kept apart: being allowed to use the assistant opens the first, and
// the second also needs the consent to be given.
const QStringList kConsensoSibe = l({"privacySibe"});
const QStringList kChatSibe = l({"SibeChat"});

QStringList pagine(std::initializer_list<QStringList> gruppi) {
    QStringList out;
    for (const QStringList &g : gruppi)
        out << g;
    // Groups may overlap, as the archive and company profile pages do, so repeated names are
    // dropped.
    out.removeDuplicates();
    return out;
}

// One sample user with the answers expected for it. In predicati each digit is one rule in the
// order given there: "01000100" means the personnel role and the managers' menu, and nothing else.
struct Utente {
    const char *nome;
    std::optional<QVariantMap> campi; // none: the record has not arrived
    // The number of requests awaiting a decision. Any above zero in the rows adds the
    // "Valutazioni" section, even for a grade 1 user or before the record has arrived.
    int pending;
    QString menu;
    QStringList raggiunte; // the pages beyond kPerTutti the role opens
    // isAmministratore, haMansionePersonale, haFiguraEsterna, soloDatore, soloMedico,
    // menuQuadro, menuCucina, vedeSibe
    const char *predicati;
};
// The row's name in test names and failures, not a dump of its bytes.
void PrintTo(const Utente &u, std::ostream *os) {
    *os << u.nome;
}

// "Alfa" has a kitchen, "Beta" has a document without one, "Gamma" has no document.
std::vector<Utente> utenti() {
    const QVariant alfa = QStringLiteral("Alfa");
    const QVariant beta = QStringLiteral("Beta");
    // Pairs of rows that differ in one field show what decides. " Amministratore " with spaces has
    // the role while "amministratore" does not, so spaces are ignored but case matters. The
    // administrator reaches the consent page but not the chat, since no consent is stored. Being
    // also a company doctor removes "Valutazioni" from a grade 3 user or from the personnel
    // office, although the managers' menu predicate stays true. An outside safety role cancels the
    // restriction to employer or doctor alone.
    return {
        {"non caricato", std::nullopt, 0, s(kLavoro), {}, "00000000"},
        {"non caricato con pendenti",
         std::nullopt,
         2,
         unisci({s(kLavoro), s(kValuta)}),
         {},
         "00000000"},
        {"grado 1 con mensa", m({{"grado", 1}, {"azienda", alfa}}), 0, lavoro("mensa"),
         pagine({kPagineMensa}), "00000000"},
        {"grado 1 con richieste da decidere",
         m({{"grado", 1}, {"azienda", beta}}),
         3,
         unisci({s(kLavoro), s(kValuta)}),
         {},
         "00000000"},
        {"grado 1 con Sibe", m({{"grado", 1}, {"azienda", beta}, {"puoUsareSibe", true}}), 0,
         lavoro("sibe"), pagine({kConsensoSibe}), "00000001"},
        {"grado 1 con Sibe e consenso",
         m({{"grado", 1}, {"azienda", beta}, {"puoUsareSibe", true}, {"consensoSibe", true}}), 0,
         lavoro("sibe"), pagine({kConsensoSibe, kChatSibe}), "00000001"},
        {"grado 1 con consenso senza Sibe",
         m({{"grado", 1}, {"azienda", beta}, {"consensoSibe", true}}),
         0,
         s(kLavoro),
         {},
         "00000000"},
        {"grado 2",
         m({{"grado", 2}, {"azienda", beta}}),
         0,
         unisci({s(kLavoro), s(kQuadro), s(kValuta)}),
         {},
         "00000100"},
        {"grado 3",
         m({{"grado", 3}, {"azienda", QStringLiteral("Gamma")}}),
         0,
         unisci({s(kLavoro), s(kQuadro), s(kValuta)}),
         {},
         "00000100"},
        {"grado 4 con mensa", m({{"grado", 4}, {"azienda", alfa}}), 0,
         unisci({lavoro("mensa"), s(kQuadro), s(kValuta)}), pagine({kPagineMensa}), "00000100"},
        {"ufficio personale", m({{"grado", 1}, {"azienda", alfa}, {"livelloGestione", "QuadroHR"}}),
         0, unisci({lavoro("mensa"), s(kHr), s(kValuta), s("RSPP[profiloAzienda]")}),
         pagine({kPagineMensa, kPaginePersonale, kPagineProfiloAzienda}), "01000100"},
        {"cucina con mensa", m({{"azienda", alfa}, {"livelloGestione", " Cucina "}}), 0,
         unisci({lavoro("mensa"), s(kCucina)}), pagine({kPagineMensa, kPagineCucina}), "00000010"},
        {"cucina senza mensa",
         m({{"azienda", beta}, {"livelloGestione", "Cucina"}}),
         0,
         s(kLavoro),
         {},
         "00000000"},
        {"amministratore", m({{"azienda", alfa}, {"livelloGestione", " Amministratore "}}), 0,
         unisci({lavoro("mensa,sibe"), s(kHr), s(kValuta), s("RSPP[profiloAzienda]"), s(kCucina),
                 s(kGestore)}),
         pagine({kPagineMensa, kConsensoSibe, kPaginePersonale, kPagineProfiloAzienda,
                 kPagineCucina, kPagineGestore}),
         "11000111"},
        {"amministratore senza mensa",
         m({{"azienda", beta}, {"livelloGestione", "Amministratore"}}), 0,
         unisci({lavoro("sibe"), s(kHr), s(kValuta), s("RSPP[profiloAzienda]"), s(kGestore)}),
         pagine({kConsensoSibe, kPaginePersonale, kPagineProfiloAzienda, kPagineGestore}),
         "11000101"},
        {"amministratore in minuscolo",
         m({{"azienda", alfa}, {"livelloGestione", "amministratore"}}), 0, lavoro("mensa"),
         pagine({kPagineMensa}), "00000000"},
        {"RSPP", m({{"azienda", beta}, {"isRspp", true}, {"aziendeGestiteRspp", l({"Beta"})}}), 0,
         unisci({s(kLavoro), s(kQuadro), s(kValuta), s("RSPP[rspp,profiloAzienda]")}),
         pagine({kPagineArchivio, kPagineProfiloAzienda}), "00100100"},
        {"RLS", m({{"azienda", beta}, {"figureEsterne", l({"rls"})}}), 0,
         unisci({s(kLavoro), s(kQuadro), s(kValuta), s("RSPP[rspp,profiloAzienda]")}),
         pagine({kPagineArchivio, kPagineProfiloAzienda}), "00100100"},
        {"RSPP e medico", m({{"isRspp", true}, {"aziendeSeguiteMedico", l({"Beta"})}}), 0,
         unisci({s(kLavoro), s(kQuadro), s(kValuta), s("RSPP[rspp,profiloAzienda]")}),
         pagine({kPagineArchivio, kPagineProfiloAzienda}), "00100100"},
        {"solo medico di grado 3",
         m({{"grado", 3}, {"aziendeSeguiteMedico", l({"Beta"})}}),
         0,
         s(kLavoro),
         {},
         "00001100"},
        {"solo medico con pendenti",
         m({{"aziendeSeguiteMedico", l({"Beta"})}}),
         1,
         unisci({s(kLavoro), s(kValuta)}),
         {},
         "00001000"},
        {"ufficio personale e solo medico",
         m({{"livelloGestione", "QuadroHR"}, {"aziendeSeguiteMedico", l({"Beta"})}}), 0,
         unisci({s(kLavoro), s(kHr), s("RSPP[]")}), pagine({kPaginePersonale}), "01001100"},
        {"solo datore", m({{"datoreDi", " Alfa "}}), 0,
         unisci({s(kLavoro), s("Datore di lavoro[laMiaAzienda]")}), pagine({kPagineArchivio}),
         "00010100"},
        {"datore con figura esterna", m({{"datoreDi", "Alfa"}, {"figureEsterne", l({"rspp"})}}), 0,
         unisci({s(kLavoro), s(kQuadro), s(kValuta), s("RSPP[rspp,profiloAzienda]")}),
         pagine({kPagineArchivio, kPagineProfiloAzienda}), "00100100"},
        {"datore vuoto", m({{"datoreDi", "   "}}), 0, s(kLavoro), {}, "00000000"},
    };
}

// Runs once for each row of utenti(), on top of the fixture that provides the stores and the
// sign-in.
class RuoliTest : public ComponentsTest, public ::testing::WithParamInterface<Utente> {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        // The two documents make the kitchen rule visible: " K1 " counts as a kitchen, while a
        // value of blanks counts as none. Gamma gets no document and must behave like Beta.
        scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), " K1 "}});
        scrivi(QStringLiteral("cucineAziende/Beta"), {{QStringLiteral("cucina"), "  "}});
    }
};

TEST_P(RuoliTest, RegoleMenuERotte) {
    const Utente &u = GetParam();
    // Left empty when the row has no fields, which stands for a signed-in user whose record has
    // not arrived.
    std::optional<UsersRecord> record;
    if (u.campi)
        record = utente(QStringLiteral("u1"), *u.campi);
    accedi(record);

    EXPECT_EQ(menuComeTesto(u.pending), u.menu);

    // The order of the calls must match the order of digits in Utente::predicati; each bool
    // becomes "1" or "0".
    const QString predicati =
        QString::number(isAmministratoreCorrente()) +
        QString::number(haMansionePersonaleCorrente()) +
        QString::number(haFiguraEsternaCorrente()) + QString::number(soloDatoreCorrente()) +
        QString::number(soloMedicoCorrente()) + QString::number(puoAprireMenuQuadroCorrente()) +
        QString::number(puoAprireMenuCucinaCorrente()) + QString::number(vedeSibeCorrente());
    EXPECT_EQ(predicati, QString::fromLatin1(u.predicati));

    for (const DescrizioneRotta &rotta : tabellaRotte()) {
        SCOPED_TRACE(rotta.nome.toStdString());
        DecisioneAccesso attesa = DecisioneAccesso::Consenti;
        // The order of these tests is the rule itself. Pages open to everyone are allowed even
        // without a record; for the others a record not yet there means wait, and refusal needs a
        // record. So before the record timeHomeV2 opens and CreaAzienda waits.
        if (!kPerTutti.contains(rotta.nome)) {
            if (!u.campi)
                attesa = DecisioneAccesso::Attendi;
            else if (!u.raggiunte.contains(rotta.nome))
                attesa = DecisioneAccesso::Rifiuta;
        }
        EXPECT_EQ(decisioneAccessoCorrente(rotta.nome), attesa);
    }

    // Every entry the menu shows comes from the table and opens for the role.
    for (const SezioneNav &s : sezioniNavCorrenti(u.pending)) {
        for (const VoceNav &v : s.voci) {
            SCOPED_TRACE(v.id.toStdString());
            const std::optional<VoceConRotta> voce = voceMenuRotta(v.id);
            // Asserted rather than expected, because the lines below dereference it.
            ASSERT_TRUE(voce);
            EXPECT_EQ(v.etichetta, voce->voce->etichetta);
            EXPECT_EQ(v.icona, voce->voce->icona);
            EXPECT_EQ(v.tipoPending, voce->voce->tipoPending);
            EXPECT_EQ(v.percorso(), voce->rotta->percorso);
            // The name is asked of the entry, not taken from the table row: for the assistant,
            // nomeRotta() can give the consent page while the path stays that of the chat.
            ASSERT_TRUE(descrizioneRotta(v.nomeRotta()));
            EXPECT_EQ(decisioneAccessoCorrente(v.nomeRotta()), DecisioneAccesso::Consenti);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Utenti, RuoliTest, ::testing::ValuesIn(utenti()),
                         [](const ::testing::TestParamInfo<Utente> &info) {
                             QString nome = QString::fromUtf8(info.param.nome);
                             // GoogleTest accepts just letters, digits and underscores in these
                             // names and wants them unique, so a new row needs a distinct name
                             // without accents or punctuation.
                             nome.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return nome.toStdString();
                         });

TEST(RegolePure, MansioniEtichetteERuoli) {
    EXPECT_TRUE(isAmministratore(QStringLiteral("  Amministratore ")));
    // Outer spaces are forgiven, a different case is not.
    EXPECT_FALSE(isAmministratore(QStringLiteral("amministratore")));
    EXPECT_EQ(etichettaMansione(QStringLiteral(" QuadroHR ")),
              QStringLiteral("Ufficio personale e amministrazione"));
    EXPECT_EQ(etichettaMansione(QStringLiteral(" Cucina ")), QStringLiteral("Cucina"));
    EXPECT_EQ(etichettaMansione(QString()), QString());
    // A known management role wins over the grade: grade 4 with QuadroHR reads as the personnel
    // office.
    EXPECT_EQ(ruoloLeggibile(4, QStringLiteral("QuadroHR")),
              QStringLiteral("Ufficio personale e amministrazione"));
    // Grades outside the known range, above or below, fall back to the plain employee label.
    EXPECT_EQ(ruoloLeggibile(5, QString()), QStringLiteral("Dipendente"));
    EXPECT_EQ(ruoloLeggibile(-1, QString()), QStringLiteral("Dipendente"));
    // An unknown role is ignored and the grade decides.
    EXPECT_EQ(ruoloLeggibile(2, QStringLiteral("Altro")), QStringLiteral("Capo reparto"));
    EXPECT_EQ(ruoloLeggibile(3, QString()), QStringLiteral("Quadro"));
    EXPECT_EQ(ruoloLeggibile(1, QStringLiteral(" Cucina")), QStringLiteral("Cucina"));
    // The two lists run in parallel: the label at a position belongs to the value at the same
    // position, with the dash first in both. They have to be changed together.
    EXPECT_EQ(opzioniDropdownMansione(), l({"—", "Amministratore", "QuadroHR", "Cucina"}));
    EXPECT_EQ(etichetteDropdownMansione(),
              l({"—", "Gestore piattaforma", "Ufficio personale e amministrazione", "Cucina"}));

    // With the last argument false the answer is no even though the two roles differ.
    EXPECT_FALSE(serveAssegnazioneMansione(QStringLiteral("A"), QStringLiteral("B"), false));
    // Spaces count on one side only. " Cucina " against "Cucina" needs no assignment, but "Cucina"
    // against " Cucina" does, so swapping the two arguments changes the answer.
    EXPECT_FALSE(
        serveAssegnazioneMansione(QStringLiteral(" Cucina "), QStringLiteral("Cucina"), true));
    EXPECT_TRUE(
        serveAssegnazioneMansione(QStringLiteral("Cucina"), QStringLiteral(" Cucina"), true));

    // Without a kitchen the menu stays shut even for the administrator.
    EXPECT_FALSE(puoAprireMenuCucina(false, QStringLiteral("Amministratore")));
    EXPECT_TRUE(puoAprireMenuCucina(true, QStringLiteral("Amministratore")));
    EXPECT_FALSE(puoAprireMenuQuadro({.grado = 1}));
    // Requests addressed to the user open the managers' menu at a grade that would not open it
    // otherwise.
    EXPECT_TRUE(puoAprireMenuQuadro({.grado = 1, .haPendingIndirizzati = true}));
}

TEST(RegolePure, PerimetroEArchivio) {
    // With the flag false the first list is ignored. The second comes back sorted, without the
    // repeated B and without the empty name.
    EXPECT_EQ(aziendePerimetroEsterno(l({"Z"}), l({"B", "A", "B", ""}), false), l({"A", "B"}));
    // With the flag true both lists are merged. Names are not trimmed here, so " A" and "A" remain
    // two entries, and the space sorts first.
    EXPECT_EQ(aziendePerimetroEsterno(l({"Z", " A"}), l({"A"}), true), l({" A", "A", "Z"}));
    // The single company is trimmed before the merge, so " D " and "D" become one; a blank one
    // adds nothing.
    EXPECT_EQ(aziendeArchivio(QStringLiteral(" D "), l({"C", "", "D"})), l({"C", "D"}));
    EXPECT_EQ(aziendeArchivio(QStringLiteral("  "), l({})), l({}));
}

TEST_F(ComponentsTest, RegoleCorrentiSenzaUtente) {
    accedi(std::nullopt);
    EXPECT_FALSE(isAmministratoreCorrente());
    EXPECT_FALSE(puoAprireMenuQuadroCorrente());
    EXPECT_TRUE(aziendePerimetroEsternoCorrente().isEmpty());
    EXPECT_TRUE(aziendeArchivioCorrente().isEmpty());
    // Without a record the observer equals a default-built one, so callers get empty fields rather
    // than an error.
    EXPECT_EQ(osservatoreCorrente(), Osservatore());
    // A grade-1 user without roles opens the managers' menu only with pending requests.
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("grado"), 1}}), false);
    EXPECT_FALSE(puoAprireMenuQuadroCorrente());
    EXPECT_TRUE(puoAprireMenuQuadroCorrente(true));
}

TEST_F(ComponentsTest, OsservatoreCorrenteTieneICampiComeSalvati) {
    // The user id comes from this replaceable source and not from the record's fields, so the test
    // has to supply it.
    fontiUtenteCorrente().uid = [] { return QStringLiteral("uid-7"); };
    accedi(utente(QStringLiteral("uid-7"), {{QStringLiteral("livelloGestione"), " QuadroHR "},
                                            {QStringLiteral("azienda"), "Alfa"},
                                            {QStringLiteral("isRspp"), true},
                                            {QStringLiteral("aziendeGestiteRspp"), l({"B", "A"})},
                                            {QStringLiteral("aziendeSeguiteMedico"), l({"C"})},
                                            {QStringLiteral("datoreDi"), " D "}}),
           false);
    // Values are passed on exactly as stored: the spaces stay and B still comes before A. Trimming
    // and sorting are left to the rules that use them.
    EXPECT_EQ(osservatoreCorrente(),
              Osservatore(QStringLiteral(" QuadroHR "), QStringLiteral("Alfa"),
                          QStringLiteral("uid-7"), true, l({"B", "A"}), l({"C"}),
                          QStringLiteral(" D ")));
    // The archive joins three sources: A and B from the safety role, C from the doctor's list and
    // D from the employer field, now trimmed and sorted.
    EXPECT_EQ(aziendeArchivioCorrente(), l({"A", "B", "C", "D"}));
}

TEST_F(ComponentsTest, VoceSibeSegueIlConsenso) {
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("livelloGestione"), "Amministratore"}}),
           false);
    // Returns a copy, since the sections are local to the lambda. If the entry is not found an
    // empty one comes back, which the assertion on the id below then catches.
    auto sibe = [] {
        const QList<SezioneNav> sezioni = sezioniNavCorrenti(0);
        for (const VoceNav &v : sezioni.first().voci) {
            if (v.id == QStringLiteral("sibe"))
                return v;
        }
        return VoceNav();
    };
    const VoceNav voce = sibe();
    ASSERT_EQ(voce.id, QStringLiteral("sibe"));
    EXPECT_EQ(voce.nomeRotta(), QStringLiteral("privacySibe"));
    // The path belongs to the entry and stays that of the chat, even while the route name points
    // to the consent page.
    EXPECT_EQ(voce.percorso(), QStringLiteral("/sibeChat"));
    // Evaluated when used: the consent given later changes the route of the same entry.
    notificaRecordUtente(
        utente(QStringLiteral("u1"), {{QStringLiteral("livelloGestione"), "Amministratore"},
                                      {QStringLiteral("consensoSibe"), true}}));
    // This is the copy taken before the consent, not a fresh lookup: it must not have stored its
    // route name when it was made.
    EXPECT_EQ(voce.nomeRotta(), QStringLiteral("SibeChat"));

    // The profile entry comes from its own function and is in none of the menu sections expected
    // above.
    const VoceNav profilo = voceProfilo();
    EXPECT_EQ(profilo.id, QStringLiteral("profilo"));
    EXPECT_EQ(profilo.etichetta, QStringLiteral("Profilo e impostazioni"));
    EXPECT_EQ(profilo.nomeRotta(), QStringLiteral("utenteHomeV2"));
    EXPECT_EQ(profilo.percorso(), QStringLiteral("/utenteHomeV2"));
}

TEST_F(ComponentsTest, SoloLaVoceNormativaHaUnAvvisoCheSegueIlControllo) {
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("livelloGestione"), "Amministratore"}}),
           false);
    const VoceNav *normativa = nullptr;
    // Held in a local because normativa points into it; a pointer into a temporary list would
    // dangle after the loop.
    const QList<SezioneNav> sezioni = sezioniNavCorrenti(0);
    for (const SezioneNav &sezione : sezioni) {
        for (const VoceNav &v : sezione.voci) {
            if (v.id == QStringLiteral("aggiornamentiNormativi"))
                normativa = &v;
            else
                EXPECT_FALSE(v.avviso) << v.id.toStdString();
            // A pending counter belongs to the entries of "Valutazioni" and to no others, checked
            // in both directions.
            const bool valuta = sezione.titolo == QStringLiteral("Valutazioni");
            EXPECT_EQ(v.tipoPending.has_value(), valuta) << v.id.toStdString();
        }
    }
    ASSERT_TRUE(normativa && normativa->avviso);
    QList<bool> valori;
    // The subscription is kept in a local while values are awaited. It is declared after valori,
    // so it is destroyed first and the callback does not outlive the list it writes to.
    core::Subscription sub = normativa->avviso().subscribe([&](bool v) { valori << v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !valori.isEmpty(); }, 5000));
    // The notice must start as false before the document is written; otherwise the true awaited
    // below would prove nothing.
    EXPECT_FALSE(valori.last());
    // Written while subscribed, so the same subscription has to deliver the change from false to
    // true.
    scrivi(QStringLiteral("liste/tutte"), {{QStringLiteral("azienda"), "TUTTE"},
                                           {QStringLiteral("controlloNormativoScaduto"), true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return valori.last(); }, 5000));
}

// Names, paths and menu entries are each given once; every route is in the
// role table above, so a new route has to say who reaches it.
TEST(TabellaRotte, UnaDescrizionePerRottaEOgniRottaNellaTabellaDeiRuoli) {
    // Starts from the pages open to everyone and then adds what each sample user reaches, giving
    // all the names the role table knows.
    QSet<QString> nomi, percorsi, voci, raggiunte(kPerTutti.cbegin(), kPerTutti.cend());
    for (const Utente &u : utenti())
        raggiunte.unite(QSet<QString>(u.raggiunte.cbegin(), u.raggiunte.cend()));
    for (const DescrizioneRotta &d : tabellaRotte()) {
        SCOPED_TRACE(d.nome.toStdString());
        EXPECT_FALSE(nomi.contains(d.nome));
        EXPECT_FALSE(percorsi.contains(d.percorso));
        EXPECT_TRUE(d.percorso.startsWith(QLatin1Char('/')));
        nomi.insert(d.nome);
        percorsi.insert(d.percorso);
        EXPECT_TRUE(raggiunte.contains(d.nome)) << "no role of the table reaches it";
        // Compares addresses: the lookup must return the table's own element, not a copy. The loop
        // therefore has to take its elements by reference.
        EXPECT_EQ(descrizioneRotta(d.nome), &d);
        EXPECT_EQ(regolaDiRotta(d.nome), d.regola);
        // A route every user opens needs no rule, and one with a rule is not
        // opened by everyone.
        EXPECT_EQ(d.regola == R::Libera, kPerTutti.contains(d.nome));
        for (const VoceMenuRotta &v : d.voci) {
            // Entry ids must be unique across all routes, not just within one, as voceMenuRotta()
            // searches by id alone.
            EXPECT_FALSE(voci.contains(v.id)) << v.id.toStdString();
            voci.insert(v.id);
            const std::optional<VoceConRotta> trovata = voceMenuRotta(v.id);
            ASSERT_TRUE(trovata);
            EXPECT_EQ(trovata->rotta, &d);
            EXPECT_FALSE(v.etichetta.isEmpty());
            EXPECT_FALSE(v.icona.isEmpty());
        }
    }
    // The opposite direction: a page named in the role table but gone from the routes, or renamed
    // there, fails here.
    for (const QString &nome : raggiunte)
        EXPECT_TRUE(nomi.contains(nome)) << nome.toStdString();
    EXPECT_FALSE(descrizioneRotta(u"nonEsiste"));
    EXPECT_FALSE(regolaDiRotta(QStringLiteral("nonEsiste")));
    EXPECT_FALSE(voceMenuRotta(u"nonEsiste"));
}

// A route the table forgot is refused whoever asks, even before the record.
TEST_F(ComponentsTest, RottaSenzaRegolaRifiutata) {
    notificaRecordUtente(std::nullopt);
    // A restricted page would answer Attendi at this point. An unknown name cannot be decided by
    // later data, so it is refused at once.
    EXPECT_EQ(decisioneAccessoCorrente(QStringLiteral("nonEsiste")), DecisioneAccesso::Rifiuta);
    accedi(utente(QStringLiteral("u1"),
                  {{QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")}}),
           false);
    EXPECT_EQ(decisioneAccessoCorrente(QStringLiteral("nonEsiste")), DecisioneAccesso::Rifiuta);
    // The same user opens a restricted page, which shows that the refusal above comes from the
    // name and not from the role.
    EXPECT_EQ(decisioneAccessoCorrente(QStringLiteral("CreaAzienda")), DecisioneAccesso::Consenti);
}

// The guard inside a router: a route whose data has not arrived shows no page
// until it has, and is decided then.
class GuardiaTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        // The hooks are global, so they are cleared here and again in TearDown() to keep one test
        // from affecting the next.
        navHooks() = {};
        navHooks().isSignedIn = [] { return true; };
        notifier.update(SignInEvent{true, QStringLiteral("u1")});
        // The start-up splash must be off, so that a splash seen later can be put down to the
        // access guard.
        notifier.stopShowingSplashImage();
        installaAccessoRotte();
        QList<FFRoute> rotte;
        for (const char *nome : {"timeHomeV2", "CreaAzienda", "mensaHomeV2", "SibeChat",
                                 "privacySibe", "rottaSenzaRegola"}) {
            // The last name in the list has a page but no rule, to show that a registered route
            // alone is not enough.
            FFRoute r;
            r.name = QString::fromLatin1(nome);
            r.path = QStringLiteral("/") + r.name;
            // The label shows the parameter the page was built with.
            r.builder = [n = r.name](FFParameters &p) -> QWidget * {
                const QString x = p.routerState().queryParameters.value(QStringLiteral("x"));
                return new QLabel(x.isEmpty() ? n : n + QStringLiteral("?x=") + x);
            };
            rotte << r;
        }
        FFRoute radice;
        // A refusal leads to the route with this name. It needs no sign-in and shows "/", which
        // the tests read as refused.
        radice.name = rottaRifiuto();
        radice.path = QStringLiteral("/");
        radice.requireAuth = false;
        radice.builder = [](FFParameters &) -> QWidget * {
            return new QLabel(QStringLiteral("/"));
        };
        rotte.prepend(radice);
        router =
            std::make_unique<AppRouter>(rotte, radice, &notifier, QStringLiteral("_initialize"));
    }
    void TearDown() override {
        // The router goes first because it was given a pointer to the notifier and works with the
        // installed rules. Declaring it after the notifier keeps that order in plain destruction
        // too.
        router.reset();
        disinstallaAccessoRotte();
        navHooks() = {};
        ComponentsTest::TearDown();
    }
    QString pagina() const {
        // While a decision waits page() is null; the cast then gives null as well and the text is
        // empty instead of a crash.
        auto *label = qobject_cast<QLabel *>(router->currentPage()->page());
        return label ? label->text() : QString();
    }
    // The page shows nothing of its route while its decision waits.
    static void inAttesa(const RoutePage *page) {
        EXPECT_TRUE(page->awaitingAccess());
        EXPECT_TRUE(page->showingSplash());
        EXPECT_EQ(page->page(), nullptr);
        EXPECT_EQ(page->buildCount(), 0);
    }
    // Runs the event loop for up to 5 seconds until the page has been decided, and reports whether
    // that happened.
    static bool decisa(const RoutePage *page) {
        return QTest::qWaitFor([page] { return !page->awaitingAccess(); }, 5000);
    }

    AppStateNotifier notifier;
    std::unique_ptr<AppRouter> router;
};

TEST_F(GuardiaTest, RottaRifiutataMostraLaRadice) {
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("grado"), 1}}), false);
    router->pushNamed(QStringLiteral("CreaAzienda"));
    EXPECT_EQ(pagina(), QStringLiteral("/"));
    // A routed page whose name the access table lacks never opens.
    router->pushNamed(QStringLiteral("rottaSenzaRegola"));
    EXPECT_EQ(pagina(), QStringLiteral("/"));
    // An allowed page opens after two refusals, so a refusal leaves the router usable.
    router->pushNamed(QStringLiteral("timeHomeV2"));
    EXPECT_EQ(pagina(), QStringLiteral("timeHomeV2"));
    EXPECT_FALSE(router->currentPage()->awaitingAccess());
}

// The chat needs the consent: without it the consent page opens instead, and
// a user who may not use the assistant at all is refused both.
TEST_F(GuardiaTest, LaChatSenzaConsensoPortaAllaPaginaDelConsenso) {
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QString chat;
        QString consenso;
    };
    const QVariant si = true;
    const QList<Caso> casi{
        {"abilitato senza consenso",
         {{QStringLiteral("puoUsareSibe"), si}},
         QStringLiteral("privacySibe"),
         QStringLiteral("privacySibe")},
        {"abilitato che ha rifiutato",
         {{QStringLiteral("puoUsareSibe"), si}, {QStringLiteral("consensoSibe"), false}},
         QStringLiteral("privacySibe"),
         QStringLiteral("privacySibe")},
        {"abilitato con consenso",
         {{QStringLiteral("puoUsareSibe"), si}, {QStringLiteral("consensoSibe"), si}},
         QStringLiteral("SibeChat"),
         QStringLiteral("privacySibe")},
        {"amministratore senza consenso",
         {{QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")}},
         QStringLiteral("privacySibe"),
         QStringLiteral("privacySibe")},
        {"non abilitato con consenso",
         {{QStringLiteral("consensoSibe"), si}},
         QStringLiteral("/"),
         QStringLiteral("/")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case replaces the record while the router stays the same, so the outcome must
        // follow the current record and not an earlier decision.
        accedi(utente(QStringLiteral("u1"), c.campi), false);
        router->goNamed(QStringLiteral("SibeChat"));
        EXPECT_EQ(pagina(), c.chat);
        // Asked for directly, the consent page stays open to a user who has already agreed; a user
        // without access gets the root, even with a consent stored.
        router->goNamed(QStringLiteral("privacySibe"));
        EXPECT_EQ(pagina(), c.consenso);
    }
    // For an administrator's page a refusal goes to the general root; the detour to the consent
    // page belongs to the chat.
    EXPECT_EQ(rottaRifiuto(R::Amministratore), rottaRifiuto());
}

TEST_F(GuardiaTest, SenzaRecordAttendeEDecideAlSuoArrivo) {
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QString attesa;
    };
    const QList<Caso> casi{
        {"consentita",
         {{QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")}},
         QStringLiteral("CreaAzienda?x=7")},
        {"rifiutata", {{QStringLiteral("grado"), 4}}, QStringLiteral("/")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Takes the record away again, so that the second case also starts from unknown data.
        notificaRecordUtente(std::nullopt);
        router->goNamed(QStringLiteral("timeHomeV2")); // a free route never waits
        ASSERT_EQ(pagina(), QStringLiteral("timeHomeV2"));
        // The parameter is there to prove that it survives the wait: the page built later must
        // show "CreaAzienda?x=7".
        RoutePage *page =
            router->pushNamed(QStringLiteral("CreaAzienda"), {{QStringLiteral("x"), "7"}});
        inAttesa(page);
        // Never refused on missing data, however long it takes.
        QTest::qWait(20);
        ASSERT_EQ(router->currentPage(), page);
        inAttesa(page);

        notificaRecordUtente(utente(QStringLiteral("u1"), c.campi));
        ASSERT_TRUE(decisa(page));
        // The decision is made inside the same page object. It is not replaced or pushed again, so
        // there are still two pages: the home page and this one.
        EXPECT_EQ(router->currentPage(), page);
        EXPECT_EQ(router->pages().size(), 2);
        EXPECT_FALSE(page->showingSplash());
        // One build in both cases: a refused route builds the root in its place and never its own
        // page first.
        EXPECT_EQ(page->buildCount(), 1);
        EXPECT_EQ(pagina(), c.attesa);
    }
}

TEST_F(GuardiaTest, AttendeLaMappaDelleCucine) {
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), "K"}});
    struct Caso {
        const char *azienda;
        QString attesa;
    };
    for (const Caso &c :
         {Caso{"Alfa", QStringLiteral("mensaHomeV2")}, Caso{"Beta", QStringLiteral("/")}}) {
        SCOPED_TRACE(c.azienda);
        // The map is shared by the whole process, so the second case would otherwise find it
        // loaded by the first and never wait.
        CucineAziende::instance().reimposta();
        // The record is there, the map is not loaded yet: the canteen waits.
        notificaRecordUtente(
            utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), c.azienda}}));
        router->goNamed(QStringLiteral("mensaHomeV2"));
        RoutePage *page = router->currentPage();
        inAttesa(page);
        QTest::qWait(20);
        inAttesa(page);
        // Loading starts here, after the waiting has been checked; until then a present record is
        // not enough to decide on the canteen.
        CucineAziende::instance().avviaSuAuth();
        ASSERT_TRUE(decisa(page));
        // Beta has no document in this test. Checking that the map is loaded shows that its
        // refusal rests on known data and not on a map still empty.
        EXPECT_TRUE(CucineAziende::instance().mappaCaricata());
        EXPECT_EQ(router->currentPage(), page);
        EXPECT_EQ(pagina(), c.attesa);
    }
}

} // namespace
} // namespace orv::test
