/*
 * Follows one user from the login screen to a sent invitation, as a single path through start-up,
 * navigation, the staff list and the sheet. The stored documents and the fake endpoint are
 * prepared before the program starts. It signs in with accediDalLogin and clicks the side column
 * instead of calling the fixture's apri(), which pushes the page's route directly.
 */
#include "amministrazione/inviti_dipendenti/inviti_dipendenti_sheet.h"
#include "tests/app/personale/personale_fixture.h"

#include <QJsonArray>

using namespace orv;
using namespace orv::test;

namespace {

// The real start-up: an HR user signs in, opens "Personale" from the side
// column, sees the perimeter's employees and sends one invitation.
TEST_F(PersonaleTest, DalLoginAllInvito) {
    // Links Beta to Acme, so the user's perimeter spans both companies. Zeta, in Gamma, is the one
    // who must stay out of the list.
    scrivi("liste/acme", {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Beta"}}});
    persona("anna", "Acme", 2, "Anna", "Rossi");
    persona("elio", "Beta", 5, "Elio", "Gialli");
    persona("zeta", "Gamma", 1, "Zeta", "Fuori");
    account("hr.percorso@acme.it", {{"azienda", "Acme"},
                                    {"livelloGestione", "QuadroHR"},
                                    {"numeroID", 900},
                                    {"privacy", true}});
    rispondi("gestisciInviti", [](const QJsonObject &args) {
        if (args.value("azione") == "elenca")
            return successo(QJsonObject{{"inviti", QJsonArray{}}});
        // With no warningNumeroID in the answer, the sheet reports the plain "Invito inviato"
        // awaited below.
        return successo(QJsonObject{{"ok", true}});
    });
    avviaProgramma(1280);
    accediDalLogin("hr.percorso@acme.it");
    ASSERT_TRUE(attendi([this] { return trova("nav_personale") != nullptr; }));
    clicca("nav_personale");
    ASSERT_TRUE(attendiPagina(kPaginaPersonale)) << paginaMostrata().toStdString();
    // Compares the exact names in order, so an extra row for Zeta would fail it as well.
    ASSERT_TRUE(mostra({"Anna Rossi", "Elio Gialli"})) << nomi().join(",").toStdString();

    clicca("bottoneInviti");
    ASSERT_TRUE(attendi([this] { return trova("campoEmailInvito") != nullptr; }));
    digita("campoEmailInvito", "nuovo@acme.it");
    digita("campoNumeroID", "31");
    digita("campoNomeInvito", "Nino");
    digita("campoCognomeInvito", "Neri");
    clicca("bottoneInviaInvito");
    auto *foglio = trova<InvitiDipendentiSheet>("invitiDipendentiSheet");
    ASSERT_TRUE(attendi([foglio] { return foglio->esito() == "Invito inviato"; }));
    QList<Chiamata> crea;
    // The sheet's list reads use the same endpoint, so the creations are picked out before
    // counting.
    for (const Chiamata &c : chiamate("gestisciInviti"))
        if (c.args.value("azione") == "crea")
            crea << c;
    ASSERT_EQ(crea.size(), 1);
    EXPECT_EQ(crea.first().args, (QJsonObject{{"azione", "crea"},
                                              {"azienda", "Acme"},
                                              {"email", "nuovo@acme.it"},
                                              {"numeroID", 31},
                                              {"nome", "Nino"},
                                              {"cognome", "Neri"}}));
    // The time limit belongs to the recorded call, not to its arguments, so it needs its own
    // check.
    EXPECT_EQ(crea.first().timeout, std::chrono::seconds(60));
    salvaPng(QStringLiteral("percorso_personale"));
}

} // namespace
