/*
 * Walks one whole scenario through the running program, from sign-in to the row of a newly created
 * assignment. Lists, account, stored assignments and fake server functions are put in place before
 * the program starts, so the pages find them on first load. Each step then waits for the widget
 * that the next click needs, and the end compares both the request sent and the row shown.
 */
#include "tests/app/amministrazione/incarichi_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

// The real start-up: the HR office signs in, opens the assignments from the
// side column and invites an outside safety officer.
TEST_F(IncarichiTest, DalLoginAlNuovoIncaricoEsterno) {
    registro({"Acme", "Beta"});
    liste("Acme", {{"aziendeGrup", QStringList{"Acme", "Beta"}}});
    account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                           {"livelloGestione", "QuadroHR"},
                                           {"display_name", "Ufficio HR"},
                                           {"numeroID", 2},
                                           {"privacy", true}});
    // The id "a" is what the widget name incarico_a is built on, so waiting for that row proves
    // the stored list has reached the page.
    m_incarichi = {incarico("a", "attivo", "medico", {"Acme"}, {{"nominaIl", "2025-06-02"}})};
    serverFinto();
    serverIncarichi();
    avviaProgramma(1280);
    accediDalLogin(QStringLiteral("hr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_gestioneIncarichi")); }));
    clicca(QStringLiteral("nav_gestioneIncarichi"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::GestioneIncarichiPage")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("incarico_a")); }));

    clicca(QStringLiteral("nuovo_incarico"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_nuovo_incarico")); }));
    clicca(QStringLiteral("riga_selezione_0")); // Acme
    settle();
    clicca(QStringLiteral("scegli_figura_rspp"));
    settle();
    clicca(QStringLiteral("chip_1")); // Collaboratore esterno
    settle();
    digita(QStringLiteral("nome_esterno"), QStringLiteral("Mario Bianchi"));
    digita(QStringLiteral("email_esterno"), QStringLiteral("Mario@Studio.it"));
    settle();
    clicca(QStringLiteral("crea_incarico"));
    ASSERT_TRUE(attendi([this] { return messaggio().startsWith("Incarico creato"); }));
    EXPECT_EQ(messaggio(), "Incarico creato: invito con il codice inviato a mario@studio.it");

    QJsonObject crea;
    // Keeps the arguments of the last "crea" call, as other actions go through the same function.
    // If none was made, crea stays empty and the comparison fails.
    for (const Chiamata &c : chiamate(QStringLiteral("gestisciIncarichi")))
        if (c.args.value("azione").toString() == QLatin1String("crea"))
            crea = c.args;
    // The whole object is compared, so an extra or missing key fails too. The address is typed
    // with capitals and must leave in lower case; dal is never typed, so the form fills it in,
    // while the other dates go out as empty strings.
    EXPECT_EQ(crea, (QJsonObject{{"azione", "crea"},
                                 {"aziende", QJsonArray{"Acme"}},
                                 {"figure", QJsonArray{"rspp"}},
                                 {"email", "mario@studio.it"},
                                 {"nome", "Mario Bianchi"},
                                 {"dal", "2026-01-15"},
                                 {"al", ""},
                                 {"nominaIl", ""},
                                 {"nominaDocId", ""}}));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("incarico_n1")); }));
    EXPECT_TRUE(testoDi("stato_n1").startsWith("invito da accettare"));
    salvaPng(QStringLiteral("incarichi_percorso"));
}

} // namespace
