/*
 * Checks the map from company to kitchen: first the plain lookup, then the shared CucineAziende
 * instance as it follows sign-in, data changes and sign-out on the embedded database, and last its
 * restarts after a listener failure, on a hand-driven database and clock. Each listener test gives
 * it a signed-in user through notificaRecordUtente and the hook through avviaSuAuth; snapshots
 * then fill the map that cucinaDi and haMensaCorrente read. The instance outlives a test, so it is
 * reset around each one that uses it, by the fixture or by hand.
 */
#include "components/cucine_aziende/cucine_aziende.h"
#include "components_fixture.h"
#include "database_finto.h"
#include "platform/core/clock.h"

namespace orv::test {
namespace {

TEST(CucinaDaMappa, ConfrontoEsattoDelNome) {
    // The entry under the null name gives the last check its point: without it, an ordinary miss
    // would return the same empty result.
    const CucineAziende::Mappa mappa{{QStringLiteral("Alfa"), QStringLiteral("K1")},
                                     {QString(), QStringLiteral("X")}};
    EXPECT_EQ(cucinaDaMappa(mappa, QStringLiteral("Alfa")), QStringLiteral("K1"));
    EXPECT_EQ(cucinaDaMappa(mappa, QStringLiteral("alfa")), QString());
    EXPECT_EQ(cucinaDaMappa(mappa, QStringLiteral(" Alfa")), QString());
    EXPECT_EQ(cucinaDaMappa(mappa, QString()), QString());
}

TEST_F(ComponentsTest, MappaDelleCucineSegueAccessoEDati) {
    // " K1 " must come back trimmed as "K1", while a blank value and a document without the field
    // both mean no kitchen.
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), " K1 "}});
    scrivi(QStringLiteral("cucineAziende/Beta"), {{QStringLiteral("cucina"), "   "}});
    scrivi(QStringLiteral("cucineAziende/Gamma"), {{QStringLiteral("altro"), 1}});
    CucineAziende &cucine = CucineAziende::instance();
    int notifiche = 0;
    core::Subscription ascolto = cucine.aggiungiAscoltatore([&] { ++notifiche; });

    // Before the first snapshot nobody has a canteen.
    accedi(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Alfa"}}), false);
    // accedi did not wait here, so these two checks see the time between opening the listener and
    // its first snapshot.
    EXPECT_FALSE(cucine.mappaCaricata());
    EXPECT_FALSE(haMensaCorrente());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cucine.mappaCaricata(); }, 5000));
    // Three documents arrived but the observer ran once: it is told per snapshot, not per company.
    EXPECT_EQ(notifiche, 1);
    EXPECT_EQ(cucinaUtenteCorrente(), QStringLiteral("K1"));
    EXPECT_TRUE(haMensaCorrente());
    EXPECT_EQ(cucine.cucinaDi(QStringLiteral("Beta")), QString());
    EXPECT_EQ(cucine.cucinaDi(QStringLiteral("Gamma")), QString());
    EXPECT_EQ(cucine.cucinaDi(QStringLiteral("Delta")), QString());

    // A change on the server arrives with the next snapshot.
    scrivi(QStringLiteral("cucineAziende/Beta"), {{QStringLiteral("cucina"), "K2"}});
    // Waits on the value itself, because mappaCaricata has been true since the first snapshot and
    // would end the wait at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cucine.cucinaDi(QStringLiteral("Beta")) == QStringLiteral("K2"); }, 5000));
    EXPECT_EQ(notifiche, 2);

    // Signing out forgets the map and notifies; signing in again starts anew.
    notificaRecordUtente(std::nullopt);
    EXPECT_FALSE(cucine.mappaCaricata());
    EXPECT_FALSE(cucine.inAscolto());
    EXPECT_EQ(notifiche, 3);
    EXPECT_EQ(cucine.cucinaDi(QStringLiteral("Alfa")), QString()); // nobody signed in: no listener
    EXPECT_FALSE(cucine.inAscolto());
    // No second avviaSuAuth: the hook installed at the first sign-in reopens the listener by
    // itself.
    notificaRecordUtente(utente(QStringLiteral("u2"), {{QStringLiteral("azienda"), "Beta"}}));
    EXPECT_TRUE(cucine.inAscolto());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cucine.mappaCaricata(); }, 5000));
    EXPECT_EQ(cucinaUtenteCorrente(), QStringLiteral("K2"));
}

TEST_F(ComponentsTest, UtenteSenzaAziendaNonHaMensa) {
    scrivi(QStringLiteral("cucineAziende/Alfa"), {{QStringLiteral("cucina"), "K1"}});
    accedi(utente(QStringLiteral("u1"), {}));
    // The map is loaded, so the missing canteen below comes from the user's missing company and
    // not from missing data.
    EXPECT_TRUE(CucineAziende::instance().mappaCaricata());
    EXPECT_FALSE(haMensaCorrente());
}

TEST_F(ComponentsTest, AggancioSoloConUnDatabase) {
    setFirestore(nullptr);
    CucineAziende::instance().avviaSuAuth();
    // The record arrives while there is no hook; the later avviaSuAuth must pick up the user
    // already signed in.
    notificaRecordUtente(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Alfa"}}));
    EXPECT_FALSE(CucineAziende::instance().inAscolto());
    EXPECT_EQ(cucinaUtenteCorrente(), QString());
    setFirestore(database);
    // A later call installs the hook.
    CucineAziende::instance().avviaSuAuth();
    EXPECT_TRUE(CucineAziende::instance().inAscolto());
}

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

using namespace std::chrono_literals;

TEST(CucineAziendeRiarmo, AttesaCrescenteDopoOgniCaduta) {
    core::ScopedClock orologio;
    auto finto = std::make_shared<DatabaseFinto>();
    setFirestore(finto);
    fontiUtenteCorrente() = {};
    CucineAziende &cucine = CucineAziende::instance();
    cucine.reimposta();
    notificaRecordUtente(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Alfa"}}));
    cucine.avviaSuAuth();
    ASSERT_EQ(finto->ascoltiAperti, 1);
    int notifiche = 0;
    core::Subscription ascolto = cucine.aggiungiAscoltatore([&] { ++notifiche; });

    db::QuerySnapshot snapshot;
    snapshot.docs << db::DocumentSnapshot(
        db::DocumentReference(QStringLiteral("cucineAziende/Alfa")),
        db::Map{{QStringLiteral("cucina"), db::Value("K")}});
    finto->invia(snapshot);
    EXPECT_EQ(cucine.cucinaDi(QStringLiteral("Alfa")), QStringLiteral("K"));

    // Waits of 1, 2, 4, 8, 16, 30, 30 s; the map and the observers stay as they were.
    const int attese[] = {1, 2, 4, 8, 16, 30, 30};
    // Round i begins with i + 1 listeners opened so far. For i = 2 the wait is 4 s: after 3.999 s
    // the count is still 3, and the last millisecond makes it 4.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        finto->fallisci(QStringLiteral("unavailable"));
        EXPECT_EQ(finto->ascoltiAttivi, 0);
        // Reads the map directly, since a lookup through cucinaDi would reopen the listener and
        // upset the timing.
        EXPECT_EQ(cucine.mappa()->value(QStringLiteral("Alfa")), QStringLiteral("K"));
        orologio.advance(std::chrono::seconds(attese[i]) - 1ms);
        EXPECT_EQ(finto->ascoltiAperti, i + 1);
        orologio.advance(1ms);
        EXPECT_EQ(finto->ascoltiAperti, i + 2);
    }
    EXPECT_EQ(notifiche, 1);

    // A snapshot brings the wait back to 1 s; a lookup restarts a fallen listener at once.
    finto->invia(snapshot);
    finto->fallisci(QStringLiteral("unavailable"));
    // The failure used the 1 s wait and doubled the next one, so the value read here is already 2.
    EXPECT_EQ(cucine.ritardoRiprovaSecondi(), 2);
    const int aperti = finto->ascoltiAperti;
    EXPECT_TRUE(haMensaCorrente());
    EXPECT_EQ(finto->ascoltiAperti, aperti + 1);
    orologio.advance(1s);
    EXPECT_EQ(finto->ascoltiAperti, aperti + 1); // the timer finds it listening

    // A sign-out clears the map, cancels a pending retry and notifies.
    finto->fallisci(QStringLiteral("unavailable"));
    notificaRecordUtente(std::nullopt);
    EXPECT_FALSE(cucine.mappaCaricata());
    // One for each of the two snapshots, though their content was equal, and one for the sign-out.
    EXPECT_EQ(notifiche, 3);
    // Longer than the 30 s ceiling, so a retry left pending would show up in the count.
    orologio.advance(60s);
    EXPECT_EQ(finto->ascoltiAperti, aperti + 1);

    cucine.reimposta();
    setFirestore(nullptr);
}

} // namespace
} // namespace orv::test
