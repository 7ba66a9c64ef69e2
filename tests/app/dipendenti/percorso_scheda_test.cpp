/*
 * Walks one long path through the running program, from sign-in to a stored manager, with a single
 * HR account. Pages and widgets appear asynchronously, so each page is awaited before its widgets
 * are used, and an ASSERT stops the walk at the first step that fails. It ends by reading the
 * database and then the page, so both the stored and the shown result are checked.
 */
#include "components/navigazione/righe_etichetta.h"
#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

// The real start-up: an HR user signs in on the login page, opens an
// employee's card from "Personale", chooses a manager from "Credenziali" and
// confirms it.
TEST_F(SchedaDipendenteTest, DalLoginAllaConfermaDelQuadro) {
    account(
        kHR,
        {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 1}, {"privacy", true}});
    avviaProgramma(1280);
    accediDalLogin(kHR);
    ASSERT_TRUE(compare(QStringLiteral("nav_personale")));
    clicca(QStringLiteral("nav_personale"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRDipendentiSearchV2Widget")));
    ASSERT_TRUE(compare(QStringLiteral("dipendente_0")));
    clicca(QStringLiteral("dipendente_0"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRGestioneUtenteV2Widget")));
    EXPECT_EQ(testo(QStringLiteral("testa_nome")), QStringLiteral("Mario Rossi"));
    ASSERT_TRUE(compare(QStringLiteral("area-credenziali")));
    modifica(QStringLiteral("box_quadro"));
    ASSERT_TRUE(compare(QStringLiteral("persona_luca")));
    clicca(QStringLiteral("persona_luca"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRConfermaQuadroV2Widget")));
    ASSERT_TRUE(compare(QStringLiteral("conferma")));
    clicca(QStringLiteral("conferma"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::HRCredenzialiUtenteV2Widget")));

    // The employee exists twice, as HR record and as account, and both copies must name the same
    // manager. The fixture stores "Vecchio Capo" in the HR record, so finding "Luca Bianchi" there
    // proves that the old value was replaced.
    for (const char *doc : {"infoUtenti/mario", "users/mario"}) {
        SCOPED_TRACE(doc);
        const QVariantMap d = leggi(QString::fromLatin1(doc));
        EXPECT_EQ(d.value("quadro"), QStringLiteral("Luca Bianchi"));
        EXPECT_EQ(d.value("quadroEmail"), QStringLiteral("luca@acme.it"));
        EXPECT_EQ(d.value("quadroRef").value<db::DocumentReference>().path(),
                  QStringLiteral("users/luca"));
    }
    ASSERT_TRUE(compare(QStringLiteral("box_quadro")));
    EXPECT_EQ(trova<BoxRiferimentoWidget>(QStringLiteral("box_quadro"))->personaMostrata(),
              QStringLiteral("Luca Bianchi"));
    salvaPng(QStringLiteral("percorso_scheda_quadro"));
}

} // namespace
