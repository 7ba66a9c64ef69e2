/*
 * Drives a leave request through both approval levels in the running program, from login to the
 * final message. The head signs in first and raises the request to level 2; after signing out, the
 * manager approves the same request and triggers the processing call. The order matters, because
 * the manager's card is expected only after the head's step.
 */
#include "tests/app/quadri/quadri_test.h"

#include <QTest>

namespace orv::test {
namespace {

class PercorsoFerie : public QuadriFerieTest {
protected:
    // From the time home page through "Menu" to "Valuta Ferie".
    void apriValutaFerie() {
        // Each click is preceded by a wait for its target, since pages and menu entries appear
        // asynchronously. The helper returns void because the ASSERT macros leave the function
        // with a plain return.
        ASSERT_TRUE(attendiPagina("orv::TimeHomeV2Widget"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return trova("bottone_menu") != nullptr; }, 5000));
        clicca("bottone_menu");
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova("menu_Valuta Ferie") != nullptr; }, 5000));
        settle();
        clicca("menu_Valuta Ferie");
        ASSERT_TRUE(attendiPagina("orv::TimeQuadriFerieV2Widget"));
    }
};

// The real start-up: the head approves the first level, then the manager the second.
TEST_F(PercorsoFerie, HeadThenManagerApproveALeaveRequest) {
    ferie("f1");
    // Prepares a successful answer for the call that the second approval makes.
    approvazioneRiuscita("processaApprovazioneFerie");
    avviaProgramma();
    accediDalLogin(kCapo);
    apriValutaFerie();
    ASSERT_TRUE(attendiScheda("referenteNuovi_f1"));
    clicca("approva_f1");
    // Two sent e-mails serve as the sign that the first approval has finished, so the records are
    // read only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return emailInviate().size() == 2; }, 5000));
    EXPECT_EQ(leggi("Ferie/f1").value("livelloRichiesta").toInt(), 2);
    EXPECT_EQ(leggi("tutteLeRichieste/if1").value("livelloPermesso").toInt(), 2);
    sceglieScheda(1);
    EXPECT_TRUE(attendiScheda("referenteInApp_f1"));
    salvaPng("percorso_ferie_in_app");

    esci();
    accediDalLogin(kQuadro);
    apriValutaFerie();
    ASSERT_TRUE(attendiScheda("quadroNuovi_f1"));
    clicca("approva_f1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaggio() == "Richiesta Completata"; }, 5000));
    const auto fatte = chiamate("processaApprovazioneFerie");
    // Exactly one call proves that the head's approval did not trigger the processing; only the
    // manager's did.
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args.value("ferieDocumentId"), "f1");
    EXPECT_EQ(fatte[0].args.value("azione"), "approva");
    EXPECT_EQ(fatte[0].args.value("approvatoreEmail"), kQuadro);
}

} // namespace
} // namespace orv::test
