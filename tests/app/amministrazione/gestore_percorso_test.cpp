/*
 * Drives the running program by widget name, as a user would, from the login form through the
 * creation page and the group page to the subscriptions page. The data are seeded and the fake
 * server is set up before the program starts. Each page step then waits for a widget or page to
 * appear before touching it, since navigation and replies come later. The steps build on one
 * another: the company created first is the one preselected, saved and listed afterwards, so they
 * cannot be reordered.
 */
#include "tests/app/amministrazione/gestore_fixture.h"

#include "tessel_flow/widgets/tessel_flow_drop_down.h"

using namespace orv;
using namespace orv::test;

namespace {

// The real start-up: the administrator signs in, creates a company, sets its
// group and finds it among the services.
TEST_F(GestoreTest, DalLoginAllaNuovaAzienda) {
    registro({"Acme"});
    liste("Acme");
    account(QStringLiteral("gestore@orvanto.it"), {{"azienda", "Acme"},
                                                   {"livelloGestione", "Amministratore"},
                                                   {"numeroID", 1},
                                                   {"privacy", true}});
    serverFinto();
    m_creaNelRegistro = true;
    avviaProgramma(1280);
    accediDalLogin(QStringLiteral("gestore@orvanto.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_creaAzienda")) != nullptr; }));
    clicca(QStringLiteral("nav_creaAzienda"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::CreaAziendaPage")));

    // Typed with a space at each end; the call checked below must carry "Gamma srl", so the page
    // has to trim the name before sending it.
    digita(QStringLiteral("nome_azienda"), QStringLiteral(" Gamma srl "));
    clicca(QStringLiteral("crea_azienda"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_creata")) != nullptr; }));
    const QList<Chiamata> create = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(create.size(), 1);
    EXPECT_EQ(create[0].args,
              (QJsonObject{{"operazione", "creaDocAzienda"}, {"azienda", "Gamma srl"}}));
    // The confirmation card does not prove that the record can be read yet, so its stored name is
    // polled for.
    ASSERT_TRUE(attendi([this] {
        return leggi(percorsoListe(QStringLiteral("Gamma srl"))).value("azienda") ==
               QStringLiteral("Gamma srl");
    }));
    EXPECT_EQ(messaggio(), QStringLiteral("Azienda \"Gamma srl\" creata coi valori standard"));
    EXPECT_TRUE(
        mostraTesto(QStringLiteral("card_creata"), QStringLiteral("Azienda «Gamma srl» creata")));

    clicca(QStringLiteral("vai_gestione_gruppo"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::GestioneListePage")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aggiungi_azienda")) != nullptr; }));
    EXPECT_EQ(trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->shownText(),
              QStringLiteral("Gamma srl"));
    clicca(QStringLiteral("aggiungi_azienda"));
    clicca(QStringLiteral("dropdown_option_0")); // Acme
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aggiungi"))->isEnabled(); }));
    clicca(QStringLiteral("aggiungi"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("chip_Acme")) != nullptr; }));
    clicca(QStringLiteral("salva_gruppo"));
    // The count covers the whole test: one call for the creation plus one for this save makes 2,
    // and last() is then the save.
    ASSERT_TRUE(attendi([this] { return chiamate(QStringLiteral("gestisciListe")).size() == 2; }));
    const Chiamata salva = chiamate(QStringLiteral("gestisciListe")).last();
    EXPECT_EQ(salva.args.value("operazione").toString(), QStringLiteral("aggiornaAzienda"));
    // Arrays compare in order, so the company itself must come first and the one added after it.
    EXPECT_EQ(salva.args.value("aziendeGrup").toArray(), (QJsonArray{"Gamma srl", "Acme"}));
    ASSERT_TRUE(attendi([this] {
        return messaggio() == QStringLiteral("Configurazione di \"Gamma srl\" salvata");
    }));
    salvaPng(QStringLiteral("gestore_percorso_gruppo"));

    clicca(QStringLiteral("nav_abbonamenti"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::GestioneAbbonamentiPage")));
    ASSERT_TRUE(
        attendi([this] { return trova(QStringLiteral("card_azienda_Gamma srl")) != nullptr; }));
    EXPECT_TRUE(trova(QStringLiteral("card_azienda_Acme")));
    salvaPng(QStringLiteral("gestore_percorso_abbonamenti"));
}

} // namespace
