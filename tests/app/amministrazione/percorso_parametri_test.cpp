/*
 * Drives the company parameters page end to end against seeded data: login, navigation, edit,
 * save. The stored lists, the account and the server reply are set up before the program starts,
 * and the page is then worked through its widgets. The outcome is checked in three places: the
 * stored document, the recorded server call and the page's return to read-only.
 */
#include "tests/app/amministrazione/parametri_azienda_fixture.h"

#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

// The real start-up: an HR user signs in on the login page, opens "Parametri
// azienda" from the side column, edits and saves.
TEST_F(ParametriAziendaTest, DalLoginAlSalvataggio) {
    scrivi(QStringLiteral("liste/acme"), {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                          {QStringLiteral("giornoStandardOre"), 8.0},
                                          {QStringLiteral("permAuto"), false}});
    account(QStringLiteral("quadrohr@acme.it"),
            {{QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")},
             {QStringLiteral("numeroID"), 3},
             {QStringLiteral("privacy"), true}});
    // The reply reports success and writes nothing itself, so the new values read back later do
    // not come from this handler.
    rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
        return successo(QJsonObject{{"ok", true}});
    });
    avviaProgramma(1280);
    accediDalLogin(QStringLiteral("quadrohr@acme.it"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("nav_parametri")) != nullptr; }));
    clicca(QStringLiteral("nav_parametri"));
    ASSERT_TRUE(attendiPagina(kPagina)) << paginaMostrata().toStdString();
    ASSERT_TRUE(modulo());
    EXPECT_TRUE(trova(QStringLiteral("liste-Acme")));

    modifica();
    // Typed with the Italian decimal comma; it must come back from storage as the number 7.5.
    digita(QStringLiteral("campo_giornoStandardOre"), QStringLiteral("7,5"));
    clicca(QStringLiteral("switch_permAuto"));
    // The switch has to show its new state before the save, or the old value could be sent.
    ASSERT_TRUE(attendi([this] { return acceso(QStringLiteral("switch_permAuto")); }));
    salvaEAttendi(1);

    const QVariantMap acme = leggi(QStringLiteral("liste/acme"));
    EXPECT_EQ(acme.value(QStringLiteral("giornoStandardOre")), 7.5);
    EXPECT_EQ(acme.value(QStringLiteral("permAuto")), true);
    const QList<Chiamata> chiamateListe = chiamate(QStringLiteral("gestisciListe"));
    ASSERT_EQ(chiamateListe.size(), 1);
    EXPECT_EQ(chiamateListe.first().args.value("operazione"), QStringLiteral("aggiornaAzienda"));
    EXPECT_EQ(chiamateListe.first().args.keys().size(), 13);
    EXPECT_FALSE(trova(QStringLiteral("salvaParametriAzienda"))) << "read-only again";
    EXPECT_FALSE(trova<QAbstractButton>(QStringLiteral("switchModifica"))->isChecked());
    salvaPng(QStringLiteral("percorso_parametri_azienda"));
}

} // namespace
