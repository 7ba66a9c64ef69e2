/*
 * Checks that the three administration pages close themselves to other users, both when they are
 * opened and when the signed-in user loses the level while one is on screen. The first test builds
 * the pages directly, without navigation, and compares reads and server calls before and after.
 * The second goes through the program and changes the user's record under an open page. Both rely
 * on the same helper to read the reserved notice.
 */
#include "amministrazione/crea_azienda_page.h"
#include "amministrazione/gestione_abbonamenti_page.h"
#include "amministrazione/gestione_liste_page.h"
#include "tests/app/amministrazione/gestore_fixture.h"

#include <QLineEdit>

#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

const QString kRiservato = QStringLiteral("Sezione riservata al Gestore piattaforma");

class GestoreRiservatoTest : public GestoreTest {
public:
    // Gives an empty string when the label is missing or hidden, so a comparison with kRiservato
    // passes only if the notice is really on screen.
    QString riservato(QWidget *pagina) {
        auto *l = pagina->findChild<QLabel *>(QStringLiteral("sezione_riservata"));
        return l && l->isVisible() ? l->text() : QString();
    }
};

// Each page, for anyone but the administrator, shows only the reserved text,
// and nothing is read or called.
TEST_F(GestoreRiservatoTest, AltriUtentiNonLeggonoNulla) {
    registro({"Acme"});
    liste("Acme");
    account(
        QStringLiteral("hr@acme.it"),
        {{"azienda", "Acme"}, {"livelloGestione", "QuadroHR"}, {"numeroID", 2}, {"privacy", true}});
    serverFinto();
    avvia();
    accedi(QStringLiteral("hr@acme.it"));
    // The results of this first pass are dropped on purpose: signing in may already have read some
    // of these collections, and the same lettureDi call must give 0 at the end, for the pages
    // alone.
    const QStringList raccolte = {"liste", "aziendePubbliche", "cucineAziende", "consumiAgentici",
                                  "users"};
    for (const QString &r : raccolte)
        lettureDi(r);
    // Server calls are not cleared but compared with this count, taken after sign-in.
    const int prima = int(m_functions->calls().size());

    std::vector<std::unique_ptr<QWidget>> pagine;
    pagine.emplace_back(new CreaAziendaPage());
    pagine.emplace_back(new GestioneListePage(QStringLiteral("Acme")));
    pagine.emplace_back(new GestioneAbbonamentiPage());
    for (auto &p : pagine) {
        p->resize(900, 600);
        p->show();
    }
    // Nothing can be polled for when the point is that nothing happens, so a fixed wait gives a
    // stray read or call the time to show up.
    QTest::qWait(100);
    settle();
    for (auto &p : pagine) {
        EXPECT_EQ(riservato(p.get()), kRiservato) << p->metaObject()->className();
        // findChild also finds hidden widgets, so these checks demand that the fields were not
        // built at all, not merely hidden.
        EXPECT_FALSE(p->findChild<QLineEdit *>(QStringLiteral("nome_azienda")));
        EXPECT_FALSE(p->findChild<QWidget *>(QStringLiteral("aziendaDropDown")));
    }
    salvaPng(pagine[2].get(), QStringLiteral("gestore_riservato"));
    for (const QString &r : raccolte)
        EXPECT_EQ(lettureDi(r), 0) << r.toStdString();
    EXPECT_EQ(m_functions->calls().size(), prima);
}

// A page kept open while the administrator's record changes level.
TEST_F(GestoreRiservatoTest, UnaPaginaApertaSeguePoiIlRecord) {
    registro({"Acme"});
    liste("Acme");
    entraGestore(QStringLiteral("ex-gestore@orvanto.it"));
    apri(QStringLiteral("GestioneAbbonamenti"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::GestioneAbbonamentiPage")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("card_azienda_Acme")) != nullptr; }));
    // Kept so that the notice is looked for in this very widget: the open page itself must change,
    // not a new one opened in its place.
    QWidget *pagina = paginaCorrente();
    const std::optional<UsersRecord> io = currentUserRecord();
    ASSERT_TRUE(io);
    // The record is addressed by the signed-in user's own id, so the change reaches the session
    // that has the page open.
    scriviDopo(QStringLiteral("users/") + io->reference().id(), {{"livelloGestione", "QuadroHR"}});
    ASSERT_TRUE(attendi([&] { return riservato(pagina) == kRiservato; }));
    EXPECT_FALSE(trova(QStringLiteral("card_azienda_Acme")));
    EXPECT_FALSE(trova(QStringLiteral("card_consumi")));
}

} // namespace
