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

} // namespace
} // namespace orv::test
