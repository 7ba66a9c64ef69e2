#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/amministrazione/parametri_azienda_fixture.h"

#include <QLineEdit>

using namespace orv;
using namespace orv::test;

namespace {

// In a process of its own: the signed-in user's record stream outlives a test,
// and a user signed in earlier in the process would decide this perimeter.
TEST_F(ParametriAziendaTest, AmministratoreFuoriElencoNonHaSceltaAutomatica) {
    scrivi(QStringLiteral("aziendePubbliche/b"),
           {{QStringLiteral("azienda"), QStringLiteral("Beta")}});
    scrivi(QStringLiteral("aziendePubbliche/g"),
           {{QStringLiteral("azienda"), QStringLiteral("Gamma")}});
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("aziendaDropDown")) != nullptr; }));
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
    digita(QStringLiteral("nuovaTipologia"), QStringLiteral(" Malattia "));
    clicca(QStringLiteral("aggiungiTipologia"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("nuovaTipologia"))->text(),
              QStringLiteral(" Malattia "));
    digita(QStringLiteral("nuovaTipologia"), QStringLiteral(" Lutto "));
    clicca(QStringLiteral("aggiungiTipologia"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("tipologia_Lutto")) != nullptr; }));
    clicca(QStringLiteral("rimuoviTipologia_Ferie"));
    clicca(QStringLiteral("rimuoviTipologia_Malattia"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("tipologia_Malattia")) == nullptr; }));
    clicca(QStringLiteral("rimuoviTipologia_Lutto"));
    EXPECT_EQ(messaggio(), QStringLiteral("Serve almeno una tipologia"));
    EXPECT_TRUE(trova(QStringLiteral("tipologia_Lutto")));
    salvaPng(trova(QStringLiteral("parametriAzienda-Acme")),
             QStringLiteral("parametri_azienda_tipologie"));
}

} // namespace
