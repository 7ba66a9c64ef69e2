/*
 * Exercises how an administrator's company is chosen on the parameters page and what happens to
 * edited absence kinds. The register of public companies is seeded before the page opens, since it
 * decides which companies can be picked and whether one opens by itself. The last test holds the
 * server replies back on a controlled clock, so that the company can be changed between two linked
 * saves.
 */
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/parametri_azienda_fixture.h"

#include <QJsonArray>
#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

// In a process of its own: the signed-in user's record stream outlives a test,
// and a user signed in earlier in the process would decide this perimeter.
TEST_F(ParametriAziendaTest, AmministratoreFuoriElencoNonHaSceltaAutomatica) {
    // Acme is absent from the register here. The last test shows it opening by itself even with
    // Beta listed, so its absence is what leaves the choice to the user.
    scrivi(QStringLiteral("aziendePubbliche/b"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}});
    scrivi(QStringLiteral("aziendePubbliche/g"),
           {{QStringLiteral("azienda"), QStringLiteral("Gamma")}});
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aziendaDropDown")) != nullptr; }));
    // Something that must not happen cannot be waited for; the pause gives an automatic choice
    // time to show up before its absence is checked.
    QTest::qWait(100);
    EXPECT_TRUE(trova<DropDownBox>(QStringLiteral("aziendaDropDown"))->isShowingHint());
    EXPECT_FALSE(trova(QStringLiteral("switchModifica")));
}

TEST_F(ParametriAziendaTest, TipologieAggiunteDoppioniIgnoratiUltimaRifiutata) {
    // The administrator's perimeter is the register: Acme alone, chosen by itself.
    scrivi(QStringLiteral("aziendePubbliche/a"),
           {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(modulo());
    modifica();
    // Without its blanks this is a kind already in the list. The text staying in the field shows
    // that it was not added.
    digita(QStringLiteral("nuovaTipologia"), QStringLiteral(" Malattia "));
    clicca(QStringLiteral("aggiungiTipologia"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("nuovaTipologia"))->text(),
              QStringLiteral(" Malattia "));
    digita(QStringLiteral("nuovaTipologia"), QStringLiteral(" Lutto "));
    clicca(QStringLiteral("aggiungiTipologia"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("tipologia_Lutto")) != nullptr; }));
    // Ferie and Malattia go first, leaving Lutto alone, so that the next removal is the one
    // refused.
    clicca(QStringLiteral("rimuoviTipologia_Ferie"));
    clicca(QStringLiteral("rimuoviTipologia_Malattia"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("tipologia_Malattia")) == nullptr; }));
    clicca(QStringLiteral("rimuoviTipologia_Lutto"));
    EXPECT_EQ(messaggio(), QStringLiteral("Serve almeno una tipologia"));
    EXPECT_TRUE(trova(QStringLiteral("tipologia_Lutto")));
    salvaPng(trova(QStringLiteral("parametriAzienda-Acme")),
             QStringLiteral("parametri_azienda_tipologie"));
}

// The administrator's edited absence kinds are sent even when another
// company is chosen while the company's own save is at the server, and that
// save went to the company it was started for.
TEST_F(ParametriAziendaTest, TipologieInviateAncheSeLAziendaCambiaDuranteIlSalvataggio) {
    scrivi(QStringLiteral("aziendePubbliche/a"),
           {{QStringLiteral("azienda"), QStringLiteral("Acme")}});
    scrivi(QStringLiteral("aziendePubbliche/b"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}});
    scrivi(QStringLiteral("liste/beta"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}, {QStringLiteral("clusterM"), 30}});
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(modulo());
    modifica();
    // This edit is what makes a second server call due after the company's own save.
    digita(QStringLiteral("nuovaTipologia"), QStringLiteral("Lutto"));
    clicca(QStringLiteral("aggiungiTipologia"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("tipologia_Lutto")) != nullptr; }));
    // The server answers only when the clock moves on.
    rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
        return successo(QJsonObject{{"ok", true}}, std::chrono::seconds(2));
    });
    clicca(QStringLiteral("salvaParametriAzienda"));
    ASSERT_TRUE(attendi([this] { return chiamate(QStringLiteral("gestisciListe")).size() == 1; }));
    // The first save is still unanswered here, and the drop-down must be usable all the same for
    // the company to change midway.
    ASSERT_TRUE(attendi([this] {
        auto *scelta = trova<DropDownBox>(QStringLiteral("aziendaDropDown"));
        return scelta && scelta->isEnabled() && !scelta->style().disabled;
    }));
    clicca(QStringLiteral("aziendaDropDown"));
    // Options are numbered from zero, so this is the second company, Beta.
    clicca(QStringLiteral("dropdown_option_1"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("liste-Beta")) != nullptr; }));
    // Three seconds pass the two-second delay and release the first reply; only then is the call
    // for the absence kinds expected.
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(attendi([this] { return chiamate(QStringLiteral("gestisciListe")).size() == 2; }));
    // The second call gets the same delayed reply, so the clock has to move again for it to finish
    // before the test ends.
    m_clock.advance(std::chrono::seconds(3));
    settle();
    const QList<Chiamata> fatte = chiamate(QStringLiteral("gestisciListe"));
    EXPECT_EQ(fatte[0].args.value(QStringLiteral("operazione")), QStringLiteral("aggiornaAzienda"));
    // Acme, although Beta is on screen by the time the reply arrives.
    EXPECT_EQ(fatte[0].args.value(QStringLiteral("azienda")), QStringLiteral("Acme"));
    EXPECT_EQ(fatte[1].args.value(QStringLiteral("operazione")),
              QStringLiteral("aggiornaTipologieAssenze"));
    // The whole list is sent, existing kinds first and the new one last, not just the addition.
    EXPECT_EQ(fatte[1].args.value(QStringLiteral("tipologie")),
              (QJsonArray{"Ferie", "Malattia", "Lutto"}));
}

} // namespace
