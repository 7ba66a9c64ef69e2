#include "tests/app/quadri/quadri_test.h"

#include <QTest>

namespace orv::test {
namespace {

class PercorsoPermessi : public QuadriFerieTest {
protected:
    // Signs the head in through the login page and opens a "Menu" entry.
    void apriDalMenu(const QString &voce, const QString &classe) {
        avviaProgramma();
        accediDalLogin(kCapo);
        ASSERT_TRUE(attendiPagina("orv::TimeHomeV2Widget"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return trova("bottone_menu") != nullptr; }, 5000));
        clicca("bottone_menu");
        ASSERT_TRUE(QTest::qWaitFor([&] { return trova("menu_" + voce) != nullptr; }, 5000));
        settle();
        clicca("menu_" + voce);
        ASSERT_TRUE(attendiPagina(classe));
    }
};

// The real start-up: the head signs in, goes through "Menu" to "Valuta
// Permesso" and approves a permit request.
TEST_F(PercorsoPermessi, HeadApprovesAPermitFromTheMenu) {
    scrivi("Richieste/p1",
           {{"nomeUtente", "Mario Rossi"},
            {"idUtente", 7},
            {"Inizio", QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone("Europe/Rome"))},
            {"fine", QDateTime(QDate(2026, 3, 5), QTime(11, 0), QTimeZone("Europe/Rome"))},
            {"statoRichiesta", "zero"},
            {"referenteEmail", kCapo},
            {"azienda", "Acme"}});
    approvazioneRiuscita("processaApprovazionePermesso");
    avviaProgramma();
    accediDalLogin(kCapo);
    ASSERT_TRUE(attendiPagina("orv::TimeHomeV2Widget"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova("bottone_menu") != nullptr; }, 5000));
    clicca("bottone_menu");
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova("menu_Valuta Permesso") != nullptr; }, 5000));
    settle();
    clicca("menu_Valuta Permesso");
    ASSERT_TRUE(attendiPagina("orv::TimeQuadriPermessiV2Widget"));
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_p1"));
    clicca("approva_p1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaggio() == "Richiesta Completata"; }, 5000));
    salvaPng("percorso_permessi");
    const auto fatte = chiamate("processaApprovazionePermesso");
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args.value("richiestaDocumentId"), "p1");
    EXPECT_EQ(fatte[0].args.value("azione"), "approva");
    EXPECT_EQ(fatte[0].args.value("approvatoreEmail"), kCapo);
}

// The head's address was changed and confirmed while the program was closed:
// the sign-in brings the users record to the account's address, and the
// approval page finds and decides the requests addressed to it.
TEST_F(PercorsoPermessi, TheRecordFollowsTheAddressOfTheSignIn) {
    const QString uid = m_uid.value(kCapo);
    unisci("users/" + uid, {{"email", "capo.vecchio@acme.it"}});
    scrivi("Richieste/p1",
           {{"nomeUtente", "Mario Rossi"},
            {"idUtente", 7},
            {"Inizio", QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone("Europe/Rome"))},
            {"fine", QDateTime(QDate(2026, 3, 5), QTime(11, 0), QTimeZone("Europe/Rome"))},
            {"statoRichiesta", "zero"},
            {"referenteEmail", kCapo},
            {"azienda", "Acme"}});
    approvazioneRiuscita("processaApprovazionePermesso");
    apriDalMenu("Valuta Permesso", "orv::TimeQuadriPermessiV2Widget");
    EXPECT_EQ(leggi("users/" + uid).value("email"), QString::fromLatin1(kCapo));
    EXPECT_EQ(currentUserEmail(), QString::fromLatin1(kCapo));
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_p1"));
    clicca("approva_p1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaggio() == "Richiesta Completata"; }, 5000));
    const auto fatte = chiamate("processaApprovazionePermesso");
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args.value("approvatoreEmail"), kCapo);
}

TEST_F(PercorsoPermessi, HeadApprovesATravelAsTeamLeaderFromTheMenu) {
    scrivi(
        "richiestaTrasferta/t1",
        {{"nome", "Mario"},
         {"cognome", "Rossi"},
         {"IDutente", 7},
         {"inizioTrasferta", QDateTime(QDate(2026, 3, 5), QTime(8, 0), QTimeZone("Europe/Rome"))},
         {"fineTrasferta", QDateTime(QDate(2026, 3, 6), QTime(8, 0), QTimeZone("Europe/Rome"))},
         {"statoRichiesta", "zero"},
         {"approvatoreEmail", kCapo},
         {"azienda", "Acme"}});
    approvazioneRiuscita("processaApprovazioneTrasferta");
    apriDalMenu("Valuta Trasferte", "orv::TimeQuadriTrasferteV2Widget");
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t1"));
    clicca("caposquadra_t1");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return trova("approva_t1") && trova("approva_t1")->isEnabled(); }, 5000));
    clicca("approva_t1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaggio() == "Richiesta Completata"; }, 5000));
    const auto fatte = chiamate("processaApprovazioneTrasferta");
    ASSERT_EQ(fatte.size(), 1);
    EXPECT_EQ(fatte[0].args.value("trasfertaDocumentId"), "t1");
    EXPECT_EQ(fatte[0].args.value("azione"), "approva");
    EXPECT_EQ(fatte[0].args.value("ruolo"), "caposquadra");
    EXPECT_EQ(fatte[0].args.value("approvatoreEmail"), kCapo);
}

} // namespace
} // namespace orv::test
