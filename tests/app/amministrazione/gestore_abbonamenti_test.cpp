/*
 * Seeds the fixture with companies, users, consultants' engagements and usage counters, opens the
 * subscriptions page as the manager, and checks what its cards, switches and dialogs show. The
 * data, and any refusal of the engagements, is set up before entraGestore and apriPagina, since
 * the page's counts come from it. Widgets are found by object names, many of which end with the
 * company's name. Calls to the server are checked by their arguments, and one test builds the
 * page's body directly from ready-made counts.
 */
#include "amministrazione/gestione_abbonamenti_page.h"
#include "tests/app/amministrazione/gestore_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

const QString kPagina = QStringLiteral("orv::GestioneAbbonamentiPage");

class GestoreAbbonamentiTest : public GestoreTest {
public:
    void utente(const QString &id, const QString &azienda, QVariantMap campi) {
        campi.insert(QStringLiteral("azienda"), azienda);
        campi.insert(QStringLiteral("email"), id + QStringLiteral("@x.it"));
        scrivi(QStringLiteral("users/") + id, campi);
    }
    // Returns once the page has either its body or the message for failed counts, so tests of a
    // failed reading can use it too.
    void apriPagina() {
        apri(QStringLiteral("GestioneAbbonamenti"));
        ASSERT_TRUE(attendiPagina(kPagina));
        ASSERT_TRUE(attendi([this] {
            return trova(QStringLiteral("corpo_abbonamenti")) ||
                   trova(QStringLiteral("conteggi_non_disponibili"));
        }));
        // The usage has a loading placeholder of its own, which can outlast the first wait.
        // Without this step the checks on the usage card could read it too early.
        ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("consumi_in_caricamento")); }));
        settle();
    }
    // Takes the text of the label with this name, or, if there is no such label, the texts that
    // testi finds under the name, joined with "|".
    QString testo(const QString &nome) {
        auto *l = trova<QLabel>(nome);
        if (l)
            return l->text();
        const QStringList t = testi(nome);
        return t.join(QLatin1Char('|'));
    }
    // False for a switch that is off and also for one that is not there.
    bool acceso(const QString &nome) {
        auto *b = trova<QAbstractButton>(nome);
        return b && b->isChecked();
    }
};

// Each company stands for one case: Acme has standard users alone, Beta no active user, Gamma
// safety officers and a consultant without the package, Delta the package already on.
TEST_F(GestoreAbbonamentiTest, ConteggiInterruttoriECucina) {
    registro({"Acme", "Beta", "Gamma", "Delta"}, {"Studio Sicuro"});
    for (int i = 0; i < 3; ++i)
        utente(QStringLiteral("acme%1").arg(i), "Acme", {{"onOff", true}, {"livelloGestione", ""}});
    utente("beta0", "Beta", {{"onOff", false}});
    utente("gamma0", "Gamma", {{"onOff", true}, {"isRspp", true}});
    utente("gamma1", "Gamma", {{"onOff", true}, {"isRspp", true}, {"puoUsareSibe", true}});
    utente("delta0", "Delta", {{"onOff", true}, {"isRspp", true}, {"livelloGestione", "QuadroHR"}});
    liste("Acme");
    liste("Delta", {{"pacchettoRspp", true}});
    // The same consultant has two engagements for Gamma, and the first also lists his own studio
    // among the companies. The count must go by uid, giving 1 and not 2.
    m_incarichi = QJsonArray{
        QJsonObject{{"uid", "c1"},
                    {"stato", "attivo"},
                    {"studio", "Studio Sicuro"},
                    {"aziende", QJsonArray{"Gamma", "Studio Sicuro"}}},
        QJsonObject{{"uid", "c1"}, {"stato", "attivo"}, {"aziende", QJsonArray{"Gamma"}}}};
    // The cost is in dollars and the page shows euros: 1234.5 becomes 1061,67, a factor of 0.86.
    const QVariantMap contatore = {{"chiamate", 4}, {"costoUsd", 1234.5}};
    scrivi("consumiAgentici/2026-07", {{"anno", 2026},
                                       {"mese", 7},
                                       {"totale", contatore},
                                       {"perServizio", QVariantMap{{"sibe", contatore}}},
                                       {"perAzienda", QVariantMap{{"Acme", contatore}}}});
    // Months 13 and 0 have no name and are shown as a dash. They sort by number around July: 0, 7,
    // 13.
    scrivi("consumiAgentici/a", {{"anno", 2026}, {"mese", 13}, {"totale", contatore}});
    scrivi("consumiAgentici/b", {{"anno", 2026}, {"mese", 0}});
    // Same month of another year, which must stay out of the 2026 total: the calls are 4 for July
    // plus 4 for month 13, so 8 and not 12.
    scrivi("consumiAgentici/2025-07", {{"anno", 2025}, {"mese", 7}, {"totale", contatore}});
    lettureDi(QStringLiteral("consumiAgentici"));
    entraGestore();
    apriPagina();

    // The usage of the year, months in order of their number.
    const QStringList consumi = testi(QStringLiteral("card_consumi"));
    // True if the first a comes before the last b. It also fails when either text is missing: a is
    // checked outright, and a missing b gives -1, which no valid index is below.
    const auto prima = [&](const QString &a, const QString &b) {
        return consumi.indexOf(a) >= 0 && consumi.indexOf(a) < consumi.lastIndexOf(b);
    };
    EXPECT_TRUE(consumi.contains(QStringLiteral("Consumo Sibe e uso agentico 2026")));
    EXPECT_TRUE(prima(QStringLiteral("—"), QStringLiteral("luglio")));
    EXPECT_TRUE(consumi.contains(QStringLiteral("1061,67 €")));
    EXPECT_TRUE(consumi.contains(QStringLiteral("totale 2026")));
    EXPECT_TRUE(consumi.contains(QStringLiteral("8")));
    EXPECT_TRUE(consumi.contains(QStringLiteral("chat di Sibe")));
    EXPECT_TRUE(consumi.contains(QStringLiteral("Per azienda, anno 2026")));
    // The first dash belongs to month 0, so the last one is compared here to find month 13 on the
    // other side of July.
    EXPECT_GT(consumi.lastIndexOf(QStringLiteral("—")), consumi.indexOf(QStringLiteral("luglio")))
        << "month 13 after July: " << consumi.join("|").toStdString();

    // All standard: one grey segment.
    EXPECT_EQ(testo(QStringLiteral("attivi_Acme")), QStringLiteral("3"));
    EXPECT_TRUE(trova(QStringLiteral("card_azienda_Acme"))
                    ->findChild<QWidget *>(QStringLiteral("barra_mansioni")));
    EXPECT_FALSE(trova(QStringLiteral("avviso_pacchetto_Acme")));
    // No active user: no bar, zero everywhere.
    EXPECT_EQ(testo(QStringLiteral("attivi_Beta")), QStringLiteral("0"));
    EXPECT_FALSE(trova(QStringLiteral("card_azienda_Beta"))
                     ->findChild<QWidget *>(QStringLiteral("barra_mansioni")));
    // Two safety officers, one consultant (counted once, not for his studio).
    EXPECT_EQ(testo(QStringLiteral("esterni_Gamma")), QStringLiteral("+ 1 consulenti esterni = 3"));
    // The 3 is the two safety officers plus the one consultant.
    EXPECT_EQ(testo(QStringLiteral("avviso_pacchetto_Gamma")),
              QStringLiteral("3 fra RSPP e consulenti esterni ma pacchetto non attivo: attivalo "
                             "qui sotto"));
    EXPECT_EQ(testo(QStringLiteral("chip_consulenti_Gamma")),
              QStringLiteral("Consulenti esterni 1"));
    // The studio is in the registry and in an engagement's list of companies, yet it must not get
    // a company card.
    EXPECT_FALSE(trova(QStringLiteral("card_azienda_Studio Sicuro")));
    // The package on: no warning, the chip active.
    EXPECT_FALSE(trova(QStringLiteral("avviso_pacchetto_Delta")));
    EXPECT_EQ(testo(QStringLiteral("chip_pacchetto_Delta")),
              QStringLiteral("Pacchetto RSPP attivo"));
    EXPECT_TRUE(acceso(QStringLiteral("interruttore_pacchettoRspp_Delta")));
    salvaPng(QStringLiteral("gestore_abbonamenti"));
    salvaPng(trova(QStringLiteral("corpo_abbonamenti")),
             QStringLiteral("gestore_abbonamenti_schede"));

    // Identical files on, accepted: still on after the reload.
    clicca(QStringLiteral("interruttore_caricaAncheIdentici_Acme"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Caricamento dei file identici attivato per \"Acme\""));
    const QList<Chiamata> liste = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(liste.size(), 1);
    // The call carries the changed setting alone, not the company's other ones.
    EXPECT_EQ(liste[0].args, (QJsonObject{{"operazione", "aggiornaAzienda"},
                                          {"azienda", "Acme"},
                                          {"caricaAncheIdentici", true}}));
    // The switch already shows the new value before the server answers, so this pause lets the
    // reload replace it. A check made at once could pass on the provisional value.
    QTest::qWait(200);
    settle();
    EXPECT_TRUE(acceso(QStringLiteral("interruttore_caricaAncheIdentici_Acme")));
    EXPECT_TRUE(leggi(percorsoListe("Acme")).value("caricaAncheIdentici").toBool());
    EXPECT_EQ(lettureDi(QStringLiteral("consumiAgentici")), 1) << "usage read once";

    // The same kitchen sends nothing; a new one is assigned, then none.
    clicca(QStringLiteral("cucina_Acme"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_cucina")) != nullptr; }));
    // Saved without touching the field, so the dialog must close without a call to assegnaCucina.
    clicca(QStringLiteral("dialog_cucina_salva"));
    ASSERT_TRUE(attendi([this] { return !trova(QStringLiteral("dialog_cucina")); }));
    settle();
    EXPECT_TRUE(chiamate(QStringLiteral("assegnaCucina")).isEmpty());
    clicca(QStringLiteral("cucina_Acme"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_cucina")) != nullptr; }));
    digita(QStringLiteral("campo_nome_cucina"), QStringLiteral("Nord"));
    clicca(QStringLiteral("dialog_cucina_salva"));
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("cucina_riga_Acme_sottotitolo")) ==
               QStringLiteral("cucina: Nord");
    }));
    EXPECT_EQ(messaggio(), QStringLiteral("Cucina \"Nord\" assegnata a \"Acme\""));
    clicca(QStringLiteral("cucina_Acme"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("dialog_cucina")) != nullptr; }));
    // An empty name is how the kitchen is removed: it is sent as an empty string, which turns the
    // canteen off.
    digita(QStringLiteral("campo_nome_cucina"), QString());
    clicca(QStringLiteral("dialog_cucina_salva"));
    ASSERT_TRUE(attendi([this] {
        return testo(QStringLiteral("cucina_riga_Acme_sottotitolo")) ==
               QStringLiteral("nessuna cucina: mensa disattivata");
    }));
    EXPECT_EQ(messaggio(), QStringLiteral("Mensa disattivata per \"Acme\""));
    // Three saves but two calls, because the unchanged one sent nothing. The size is asserted
    // first so that index 1, the removal, exists.
    ASSERT_EQ(chiamate(QStringLiteral("assegnaCucina")).size(), 2);
    EXPECT_EQ(chiamate(QStringLiteral("assegnaCucina"))[1].args,
              (QJsonObject{{"azienda", "Acme"}, {"cucina", ""}}));
}

TEST_F(GestoreAbbonamentiTest, IncarichiRifiutatiEConsumiIlleggibili) {
    registro({"Gamma"});
    utente("gamma0", "Gamma", {{"onOff", true}, {"isRspp", true}});
    // The call count is a text and the month is missing, so this document cannot be read as usage.
    // The card must then show its message and no yearly total.
    scrivi("consumiAgentici/2026-01", {{"anno", 2026}, {"totale", QVariantMap{{"chiamate", "x"}}}});
    // The engagements are refused even though one for Gamma is set below, so a count of 1 on the
    // chip would mean the refusal was ignored.
    m_elencaRifiutato = true;
    m_incarichi = QJsonArray{
        QJsonObject{{"uid", "c1"}, {"stato", "attivo"}, {"aziende", QJsonArray{"Gamma"}}}};
    entraGestore();
    apriPagina();
    // A dash means the number is unknown, which differs from 0. The sum with consultants is left
    // out too, and the warning counts just the one safety officer.
    EXPECT_EQ(testo(QStringLiteral("chip_consulenti_Gamma")),
              QStringLiteral("Consulenti esterni —"));
    EXPECT_FALSE(trova(QStringLiteral("esterni_Gamma")));
    EXPECT_EQ(testo(QStringLiteral("avviso_pacchetto_Gamma")),
              QStringLiteral("1 fra RSPP e consulenti esterni ma pacchetto non attivo: attivalo "
                             "qui sotto"));
    EXPECT_EQ(testo(QStringLiteral("consumi_non_disponibili")),
              QStringLiteral("Consumi non disponibili: riapri la pagina"));
    EXPECT_FALSE(testi(QStringLiteral("card_consumi")).contains(QStringLiteral("totale 2026")));
    // findChildren also returns hidden widgets, so only the visible cards are counted.
    int carte = 0;
    for (QWidget *w : paginaCorrente()->findChildren<QWidget *>(QStringLiteral("card_consumi")))
        carte += w->isVisible() ? 1 : 0;
    EXPECT_EQ(carte, 1);
    salvaPng(QStringLiteral("gestore_abbonamenti_senza_incarichi"));

    // A switch shows the new value at once and goes back when refused.
    rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
        // The delay leaves a gap between the click and the refusal, in which the provisional state
        // can be checked.
        return fallimento(QStringLiteral("permission-denied"), QStringLiteral("no"),
                          std::chrono::milliseconds(1000));
    });
    clicca(QStringLiteral("interruttore_pacchettoRspp_Gamma"));
    ASSERT_TRUE(
        attendi([this] { return acceso(QStringLiteral("interruttore_pacchettoRspp_Gamma")); }));
    // The warning follows the provisional value as well, so it goes away with the switch and must
    // come back with it.
    EXPECT_FALSE(trova(QStringLiteral("avviso_pacchetto_Gamma")));
    // Moves the test clock by the whole delay of the answer, so that the refusal arrives.
    m_clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(attendi([this] { return messaggio() == QStringLiteral("Errore: no"); }));
    settle();
    EXPECT_FALSE(acceso(QStringLiteral("interruttore_pacchettoRspp_Gamma")));
    EXPECT_TRUE(trova(QStringLiteral("avviso_pacchetto_Gamma")));
}

// With no company in the registry there is still one company card, for a name this test does not
// register, while the studio gets none.
TEST_F(GestoreAbbonamentiTest, SoloStudiNelRegistroEPrimaLetturaFallita) {
    registro({}, {"Studio Uno"});
    entraGestore();
    apriPagina();
    EXPECT_FALSE(trova(QStringLiteral("card_azienda_Studio Uno")));
    EXPECT_TRUE(trova(QStringLiteral("card_azienda_Calvenor S.r.l.")));
    // Leaves the page so that the next apriPagina opens a new one and reads the data again, this
    // time with failing reads.
    m_app->router()->pop();
    settle();

    falliscanoLetture(QStringLiteral("unavailable"));
    apriPagina();
    EXPECT_EQ(testo(QStringLiteral("conteggi_non_disponibili")),
              QStringLiteral("Conteggi non disponibili: lettura non riuscita"));
}

// Builds the body by hand, so the counts can be ones that do not add up.
TEST_F(GestoreAbbonamentiTest, ConteggiIncoerentiSenzaBarra) {
    entraGestore();
    ContiAzienda c;
    c.azienda = QStringLiteral("Acme");
    // The roles add up to 4 + 4 + 3 = 11 against 10 active users. The rest would be -1, which a
    // bar cannot show, so a message takes its place.
    c.attivi = 10;
    c.amministratori = 4;
    c.quadriHR = 4;
    c.cucina = 3;
    GestioneAbbonamentiBody corpo({c}, {}, {});
    corpo.resize(700, 500);
    corpo.show();
    settle();
    ASSERT_TRUE(corpo.findChild<QLabel *>(QStringLiteral("incoerenti_Acme")));
    EXPECT_EQ(corpo.findChild<QLabel *>(QStringLiteral("incoerenti_Acme"))->text(),
              QStringLiteral("Conteggi incoerenti: gli attivi sono meno delle mansioni contate. "
                             "Controllare le mansioni fuori vocabolario."));
    EXPECT_FALSE(corpo.findChild<QWidget *>(QStringLiteral("barra_mansioni")));
    salvaPng(&corpo, QStringLiteral("gestore_conti_incoerenti"));

    // This body is not shown or settled, so its message label has to exist as soon as the
    // constructor returns.
    GestioneAbbonamentiBody vuoto({}, {}, {});
    EXPECT_EQ(vuoto.findChild<QLabel *>(QStringLiteral("nessuna_azienda"))->text(),
              QStringLiteral("Nessuna azienda da mostrare."));
}

} // namespace
