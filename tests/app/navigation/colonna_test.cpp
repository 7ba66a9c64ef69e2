/*
 * Runs the whole window and checks its navigation: the side column, the bottom bars, the menu
 * sheet they open and the limit on page width. A test writes the user's record and the pending
 * counts, starts the window at a chosen width, signs in, then reads the pills, badges or buttons
 * on show. Counts are set before signing in because the column fetches them as soon as it appears.
 * Clicks are followed by settle, and results that arrive later by qWaitFor. Delayed counts are
 * released by moving the test clock.
 */
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/menu_bottom.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/rotte.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/navigation/nav_test_util.h"
#include "tests/app/support/pagina_test.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// Expected fills are read from the theme, so the checks follow its palette instead of repeating
// colour values.
const LightModeTheme kTema;

// The pills shown in the column, top to bottom (the profile last).
QStringList idMostrati(ColonnaNavDesktop *c) {
    QStringList ids;
    for (PillVoceNav *p : c->pillMostrate())
        ids << p->voce().id;
    return ids;
}

// Maps entry id to the number shown. The id is what follows the 6 characters of "badge_", so
// "badge_valutaFerie" gives "valutaFerie". Visibility is judged relative to the column, and hidden
// badges are left out, so an empty map means that no count is on show. The map sorts by id, which
// keeps the order of the child widgets out of the comparison.
QMap<QString, QString> badgeMostrati(ColonnaNavDesktop *c) {
    QMap<QString, QString> out;
    for (QWidget *w : c->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QLatin1String("badge_")) && w->isVisibleTo(c))
            out.insert(w->objectName().mid(6),
                       w->findChild<QLabel *>(QStringLiteral("conteggio"))->text());
    }
    return out;
}

// Same idea for the warning dots: the id follows the 7 characters of "avviso_".
QStringList puntiMostrati(ColonnaNavDesktop *c) {
    QStringList out;
    for (QWidget *w : c->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QLatin1String("avviso_")) && w->isVisibleTo(c))
            out << w->objectName().mid(7);
    }
    return out;
}

// Takes the first visible pill with that name, passing over hidden ones, which a click would not
// reach. Null means the entry is not on show for this user.
PillVoceNav *pillDi(ColonnaNavDesktop *c, const QString &id) {
    for (PillVoceNav *p : c->findChildren<PillVoceNav *>(QStringLiteral("nav_") + id)) {
        if (p->isVisibleTo(c))
            return p;
    }
    return nullptr;
}

// Returns a list so that a test also notices two pills marked at once, or none.
QStringList correnti(ColonnaNavDesktop *c) {
    QStringList out;
    for (PillVoceNav *p : c->findChildren<PillVoceNav *>()) {
        if (p->isVisibleTo(c) && p->corrente())
            out << p->voce().id;
    }
    return out;
}

// These groups are joined into the expected lists of each role. The order inside them matters,
// because idMostrati is compared as a list from top to bottom.
const QStringList kValutazioni = {QStringLiteral("valutaTimbratura"),
                                  QStringLiteral("valutaPermesso"), QStringLiteral("valutaFerie"),
                                  QStringLiteral("valutaTrasferte")};
const QStringList kHr = {
    QStringLiteral("personale"),        QStringLiteral("staffTree"), QStringLiteral("timbrature"),
    QStringLiteral("assenze"),          QStringLiteral("pasti"),     QStringLiteral("parametri"),
    QStringLiteral("gestioneIncarichi")};
const QStringList kLavoro = {QStringLiteral("richieste"), QStringLiteral("storico")};

// One user and what the column must show for them. The keys of pending are request types such as
// "ferie", while badge and punti use entry ids such as "valutaFerie".
struct Ruolo {
    const char *nome;
    QVariantMap campi;
    QHash<QString, int> pending;
    QStringList attesi;
    QMap<QString, QString> badge;
    QStringList punti;
};

} // namespace

class ColonnaTest : public PaginaTest {};

TEST_F(ColonnaTest, EachRoleSeesExactlyItsEntriesBadgesAndDots) {
    // The regulatory check is overdue.
    scrivi(QStringLiteral("liste/tutte"), {{QStringLiteral("azienda"), QStringLiteral("TUTTE")},
                                           {QStringLiteral("controlloNormativoScaduto"), true}});
    // The first two cases differ only in the pending counts: two leave requests bring the whole
    // kValutazioni group to a grade-1 employee, though a single pill gets a number, and without
    // them the group is gone. The overdue flag is stored for all the cases, but only the
    // administrator, who has the entry, sees the dot. The doctor has grade 3 and still gets
    // neither "assenze" nor the kValutazioni group.
    const std::vector<Ruolo> ruoli = {
        {"grade-1 employee with 2 leave requests pending",
         {{QStringLiteral("grado"), 1}, {QStringLiteral("azienda"), QStringLiteral("Acme")}},
         {{QStringLiteral("ferie"), 2}},
         kLavoro + kValutazioni + QStringList{QStringLiteral("profilo")},
         {{QStringLiteral("valutaFerie"), QStringLiteral("2")}},
         {}},
        {"grade-1 employee with nothing pending",
         {{QStringLiteral("grado"), 1}, {QStringLiteral("azienda"), QStringLiteral("Acme")}},
         {},
         kLavoro + QStringList{QStringLiteral("profilo")},
         {},
         {}},
        {"grade-2 head",
         {{QStringLiteral("grado"), 2}, {QStringLiteral("azienda"), QStringLiteral("Acme")}},
         {{QStringLiteral("timbratura"), 1}, {QStringLiteral("permesso"), 3}},
         kLavoro + QStringList{QStringLiteral("assenze")} + kValutazioni +
             QStringList{QStringLiteral("profilo")},
         {{QStringLiteral("valutaTimbratura"), QStringLiteral("1")},
          {QStringLiteral("valutaPermesso"), QStringLiteral("3")}},
         {}},
        {"HR office member",
         {{QStringLiteral("grado"), 1},
          {QStringLiteral("azienda"), QStringLiteral("Acme")},
          {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")}},
         {{QStringLiteral("trasferta"), 4}},
         kLavoro + kHr + kValutazioni +
             QStringList{QStringLiteral("profiloAzienda"), QStringLiteral("profilo")},
         {{QStringLiteral("valutaTrasferte"), QStringLiteral("4")}},
         {}},
        {"platform administrator",
         {{QStringLiteral("azienda"), QStringLiteral("Acme")},
          {QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")}},
         {},
         kLavoro + QStringList{QStringLiteral("sibe")} + kHr + kValutazioni +
             QStringList{QStringLiteral("profiloAzienda"), QStringLiteral("creaAzienda"),
                         QStringLiteral("abbonamenti"), QStringLiteral("aggiornamentiNormativi"),
                         QStringLiteral("profilo")},
         {},
         {QStringLiteral("aggiornamentiNormativi")}},
        {"employer without an external role",
         {{QStringLiteral("grado"), 1},
          {QStringLiteral("azienda"), QStringLiteral("Acme")},
          {QStringLiteral("datoreDi"), QStringLiteral("Acme")}},
         {},
         kLavoro + QStringList{QStringLiteral("laMiaAzienda"), QStringLiteral("profilo")},
         {},
         {}},
        {"company doctor only, grade 3",
         {{QStringLiteral("grado"), 3},
          {QStringLiteral("azienda"), QStringLiteral("Acme")},
          {QStringLiteral("aziendeSeguiteMedico"), QStringList{QStringLiteral("Beta")}}},
         {},
         kLavoro + QStringList{QStringLiteral("profilo")},
         {},
         {}},
    };
    // The window is started once and the roles sign in one after the other, so the loop also
    // proves that nothing of one user's column stays for the next.
    avvia(1280);
    int n = 0;
    for (const Ruolo &r : ruoli) {
        SCOPED_TRACE(r.nome);
        // A new address for each role gives each one a record of its own, with no fields from the
        // role before.
        const QString email = QStringLiteral("utente%1@example.com").arg(n++);
        account(email, r.campi);
        // Must come before accedi, whose first count reads it.
        m_pending = r.pending;
        accedi(email);
        ColonnaNavDesktop *c = colonna();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->width(), 264);
        EXPECT_EQ(idMostrati(c), r.attesi);
        EXPECT_EQ(badgeMostrati(c), r.badge);
        EXPECT_EQ(puntiMostrati(c), r.punti);
        esci();
        // Signing out removes the column, so c is not to be used past this point; the next turn
        // asks for a new one.
        EXPECT_FALSE(colonna());
    }
}

TEST_F(ColonnaTest, ClickingAnEntryOpensItsRouteAndRefreshesOnceForANewPath) {
    account(QStringLiteral("hr@example.com"),
            {{QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")},
             {QStringLiteral("display_name"), QStringLiteral("Anna Neri")}});
    avvia(1280);
    accedi(QStringLiteral("hr@example.com"));
    ColonnaNavDesktop *c = colonna();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->findChild<QLabel *>(QStringLiteral("colonna_titolo"))->text(),
              QStringLiteral("Orvanto"));
    auto *chi = c->findChild<QLabel *>(QStringLiteral("colonna_utente"));
    EXPECT_TRUE(chi->isVisibleTo(c));
    EXPECT_TRUE(chi->text().startsWith(QStringLiteral("Anna Neri · Ufficio")));
    // Signing in has already caused one refresh. The later checks count from here.
    const int avviati = c->aggiornamentiAvviati();
    EXPECT_EQ(avviati, 1);

    // Changed before the click, so that the badge checked below can only come from the refresh
    // that the click starts.
    m_pending = {{QStringLiteral("permesso"), 5}};
    QTest::mouseClick(pillDi(c, QStringLiteral("personale")), Qt::LeftButton);
    // The first settle lets the click change the route and start the refresh. Waiting at once
    // could find no refresh under way yet and end too early. The second settle lets the badges be
    // drawn.
    settle();
    ASSERT_TRUE(QTest::qWaitFor([c] { return !c->aggiornamentoInCorso(); }, 5000));
    settle();
    EXPECT_EQ(m_app->getRoute(), QStringLiteral("/hRDipendentiSearchV2"));
    EXPECT_EQ(correnti(c), QStringList{QStringLiteral("personale")});
    EXPECT_EQ(c->aggiornamentiAvviati(), avviati + 1);
    EXPECT_EQ(badgeMostrati(c),
              (QMap<QString, QString>{{QStringLiteral("valutaPermesso"), QStringLiteral("5")}}));

    // The same path again starts no refresh.
    m_posto->setPercorsoCorrente(m_app->getRoute());
    settle();
    EXPECT_EQ(c->aggiornamentiAvviati(), avviati + 1);

    // The profile entry opens the profile page and never shows a count.
    QTest::mouseClick(pillDi(c, QStringLiteral("profilo")), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_app->getRoute(), QStringLiteral("/utenteHomeV2"));
    EXPECT_EQ(correnti(c), QStringList{QStringLiteral("profilo")});
}

TEST_F(ColonnaTest, NoColumnBelow1180AndAFreshOneAbove) {
    account(QStringLiteral("anna@example.com"), {{QStringLiteral("grado"), 1}});
    // One pixel below the limit, with the same user who gets a column at 1280.
    avvia(1179);
    accedi(QStringLiteral("anna@example.com"));
    EXPECT_FALSE(colonna());
    EXPECT_FALSE(m_posto->isVisible());
    // The cap on page width holds without the column too: 1179 are available and the page gets
    // 1000.
    EXPECT_EQ(m_app->router()->navigator()->width(), 1000);

    // Widening the window while signed in is enough to build the column, which then runs a first
    // refresh of its own.
    m_app->resize(1280, 800);
    settle();
    ColonnaNavDesktop *c = colonna();
    ASSERT_TRUE(c);
    ASSERT_TRUE(QTest::qWaitFor([c] { return c->aggiornamentiAvviati() == 1; }, 5000));
    // The page right of the column is still told at most 1000.
    EXPECT_EQ(LarghezzaMassima::larghezzaVista(m_app->router()->currentPage()), 1000);
    // Neither display name nor level: the title only.
    EXPECT_FALSE(c->findChild<QLabel *>(QStringLiteral("colonna_utente"))->isVisibleTo(c));
}

TEST_F(ColonnaTest, RouteChangesDuringARefreshStartNoOtherAndAFailedCountShowsNothing) {
    account(QStringLiteral("capo@example.com"),
            {{QStringLiteral("grado"), 2}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    // Seven clockings are pending but their count fails, so they get no badge, while the leave
    // count beside them still shows its 2.
    m_pending = {{QStringLiteral("ferie"), 2}, {QStringLiteral("timbratura"), 7}};
    m_fallisce = {QStringLiteral("timbratura")};
    avvia(1280);
    accedi(QStringLiteral("capo@example.com"));
    ColonnaNavDesktop *c = colonna();
    ASSERT_TRUE(c);
    EXPECT_EQ(badgeMostrati(c),
              (QMap<QString, QString>{{QStringLiteral("valutaFerie"), QStringLiteral("2")}}));
    const int avviati = c->aggiornamentiAvviati();

    // Slow counts: the second change comes while the first refresh runs.
    m_ritardo = 500ms;
    m_fallisce.clear();
    // This is the count the running refresh must end with. The 9 set below, once it has started,
    // must not appear.
    m_pending = {{QStringLiteral("ferie"), 1}};
    QTest::mouseClick(pillDi(c, QStringLiteral("storico")), Qt::LeftButton);
    settle();
    // The answer is held back until the clock moves, so the refresh is sure to be still running at
    // the second click.
    EXPECT_TRUE(c->aggiornamentoInCorso());
    m_pending = {{QStringLiteral("ferie"), 9}};
    QTest::mouseClick(pillDi(c, QStringLiteral("richieste")), Qt::LeftButton);
    settle();
    // The second route change falls within the running refresh and starts none of its own.
    EXPECT_EQ(c->aggiornamentiAvviati(), avviati + 1);
    m_clock.advance(500ms);
    ASSERT_TRUE(QTest::qWaitFor([c] { return !c->aggiornamentoInCorso(); }, 5000));
    settle();
    EXPECT_EQ(badgeMostrati(c),
              (QMap<QString, QString>{{QStringLiteral("valutaFerie"), QStringLiteral("1")}}));
    // The current pill follows the route at once and does not depend on the refresh: the counts
    // date from the first click, the mark from the second.
    EXPECT_EQ(correnti(c), QStringList{QStringLiteral("richieste")});
}

TEST_F(ColonnaTest, RecordChangeRebuildsWithoutRefreshing) {
    const QString uid =
        account(QStringLiteral("piero@example.com"), {{QStringLiteral("grado"), 1}});
    avvia(1280);
    accedi(QStringLiteral("piero@example.com"));
    ColonnaNavDesktop *c = colonna();
    ASSERT_TRUE(c);
    EXPECT_EQ(idMostrati(c), kLavoro + QStringList{QStringLiteral("profilo")});
    const int avviati = c->aggiornamentiAvviati();
    // An update changes just the grade and leaves the other fields of the record, so the new entry
    // can be due to nothing else.
    const core::Status ok =
        QCoro::waitFor(m_db->update(db::DocumentReference(QStringLiteral("users/") + uid),
                                    mapToFirestore({{QStringLiteral("grado"), 2}})));
    ASSERT_TRUE(ok.ok());
    // The changed record reaches the column through its listener some time after the write
    // returns, hence the wait.
    ASSERT_TRUE(
        QTest::qWaitFor([c] { return idMostrati(c).contains(QStringLiteral("assenze")); }, 5000));
    // New entries come from the record alone; the counts are not asked for again.
    EXPECT_EQ(c->aggiornamentiAvviati(), avviati);
}

TEST_F(ColonnaTest, AssistantEntryOpensTheConsentPageUntilConsented) {
    // The flag gives the assistant's entry to a grade-1 user. The record holds no consent, so the
    // click must lead to the consent page.
    account(QStringLiteral("sibe@example.com"),
            {{QStringLiteral("grado"), 1}, {QStringLiteral("puoUsareSibe"), true}});
    avvia(1280);
    accedi(QStringLiteral("sibe@example.com"));
    ColonnaNavDesktop *c = colonna();
    ASSERT_TRUE(c);
    QTest::mouseClick(pillDi(c, QStringLiteral("sibe")), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_app->router()->currentPage()->route().name, QStringLiteral("privacySibe"));
    // On the consent page no pill is current.
    EXPECT_TRUE(correnti(c).isEmpty());
}

// The page's real width and the width it is told are separate things. At 1180 the spacer takes
// 264, so the page has 916 but is told 1000, the window's width after the cap. At 2000 there are
// 1736 left: the page stops at 1000 and is centred at x = 368. At 800 it is told 800, although the
// spacer leaves it 536.
TEST(LarghezzaMassimaTest, PageToldAtMost1000AndNeverWiderThanItsSpace) {
    Finestra f({1180, 700});
    auto *riga = new QHBoxLayout(f.get());
    // Without margins or spacing the widths add up exactly: 1180 less 264 is 916.
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(0);
    auto *spazio = new QWidget();
    spazio->setFixedWidth(264);
    riga->addWidget(spazio);
    auto *pagina = new QWidget();
    auto *dentro = new QWidget(pagina);
    auto *lm = new LarghezzaMassima(pagina);
    // The stretch gives lm whatever the fixed spacer leaves, as the page area has beside the real
    // column.
    riga->addWidget(lm, 1);
    settle();
    EXPECT_EQ(lm->width(), 916);
    EXPECT_EQ(pagina->width(), 916);
    EXPECT_EQ(LarghezzaMassima::larghezzaVista(dentro), 1000);
    f.window->resize(2000, 700);
    settle();
    EXPECT_EQ(pagina->width(), 1000);
    EXPECT_EQ(pagina->x(), (lm->width() - 1000) / 2);
    f.window->resize(800, 700);
    settle();
    EXPECT_EQ(LarghezzaMassima::larghezzaVista(dentro), 800);
}

// ---- bottom bars and menu sheet ----

class BarreTest : public PaginaTest {
protected:
    // The sheet lies in an overlay of the window and not inside the page, so it is looked for
    // there. Null means that no sheet is open, which the tests use to check that it has closed.
    BSMenuQuadroEtcWidget *foglio() const {
        for (ui::ModalOverlay *o : ui::ModalOverlay::openOverlays(m_app))
            if (auto *f = o->findChild<BSMenuQuadroEtcWidget *>())
                return f;
        return nullptr;
    }
    static QStringList etichette(BSMenuQuadroEtcWidget *f) {
        QStringList out;
        for (BottoneIconaNavWidget *b : f->bottoni())
            out << b->testoMostrato();
        return out;
    }
    // Finds a button by its exact text. Null means this user's sheet has no such button.
    BottoneIconaNavWidget *bottone(BSMenuQuadroEtcWidget *f, const QString &testo) {
        for (BottoneIconaNavWidget *b : f->bottoni())
            if (b->testoMostrato() == testo)
                return b;
        return nullptr;
    }
    // A page bar on the page now shown.
    BarraMenuPagina *barra() {
        // The bar belongs to the page shown now and goes with it. After moving to another page, a
        // test needs a new bar. No layout places it, hence the fixed geometry.
        auto *b = new BarraMenuPagina(QStringLiteral("quadro"), m_app->router()->currentPage());
        b->setGeometry(0, 700, 1000, 72);
        b->show();
        settle();
        return b;
    }
};

TEST_F(BarreTest, PageBarShowsMenuOnlyToThoseWhoMayOpenIt) {
    account(QStringLiteral("uno@example.com"), {{QStringLiteral("grado"), 1}});
    account(QStringLiteral("capo@example.com"), {{QStringLiteral("grado"), 2}});
    avvia(1000);
    accedi(QStringLiteral("uno@example.com"));
    BarraMenuPagina *b = barra();
    EXPECT_FALSE(b->barra()->menu()->isVisible());
    EXPECT_EQ(b->barra()->testoSinistra(), QStringLiteral("BACK"));
    EXPECT_EQ(b->barra()->home()->width(), 150);
    EXPECT_EQ(b->barra()->height(), 72);
    // Home pushes the time home page; back returns.
    QTest::mouseClick(b->barra()->home(), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_app->router()->currentPage()->route().name, QStringLiteral("timeHomeV2"));
    // Home has pushed a new page, so Back is tried on a bar built there. One page left afterwards
    // shows that Back removed the pushed page and did not open another.
    BarraMenuPagina *b2 = barra();
    QTest::mouseClick(b2->barra()->sinistra(), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_app->router()->pages().size(), 1);
    esci();

    accedi(QStringLiteral("capo@example.com"));
    BarraMenuPagina *c = barra();
    ASSERT_TRUE(c->barra()->menu()->isVisible());
    QTest::mouseClick(c->barra()->menu(), Qt::LeftButton);
    settle();
    BSMenuQuadroEtcWidget *f = foglio();
    ASSERT_TRUE(f);
    // The bar was built with "quadro", and the sheet it opens must be in that same mode.
    EXPECT_TRUE(f->modoQuadro());
    ui::closeOverlay(f);
    settle();
}

TEST_F(BarreTest, PageBarFollowsTheRecordThatArrivesAfterIt) {
    const QString uid = account(QStringLiteral("capo@example.com"), {{QStringLiteral("grado"), 2}});
    avvia(1000);
    // Built while nobody is signed in, on the window itself so that it outlives
    // the login page.
    auto *b = new BarraMenuPagina(QStringLiteral("quadro"), m_app);
    b->setGeometry(0, 700, 1000, 72);
    b->show();
    settle();
    EXPECT_FALSE(b->barra()->menu()->isVisible());

    accedi(QStringLiteral("capo@example.com"));
    // The bar was not rebuilt: the same widget must show Menu once the record of the new user
    // arrives.
    ASSERT_TRUE(QTest::qWaitFor([b] { return b->barra()->menu()->isVisible(); }, 5000));

    // Demoted while the page is open: the button goes.
    scrivi(QStringLiteral("users/") + uid, {{QStringLiteral("grado"), 1},
                                            {QStringLiteral("email"), "capo@example.com"},
                                            {QStringLiteral("uid"), uid}});
    ASSERT_TRUE(QTest::qWaitFor([b] { return !b->barra()->menu()->isVisible(); }, 5000));
    // Its parent is the window, so no page change would remove it.
    delete b;
}

TEST_F(BarreTest, BottomBarConfigurationsAndLiveCanteenButton) {
    scrivi(QStringLiteral("cucineAziende/Acme"),
           {{QStringLiteral("cucina"), QStringLiteral("K1")}});
    account(QStringLiteral("mensa@example.com"),
            {{QStringLiteral("grado"), 1}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    avvia(1000);
    accedi(QStringLiteral("mensa@example.com"));
    // The kitchen map follows the signed-in user.
    notificaRecordUtente(currentUserRecord());
    // The bar decides on its canteen button from this shared map. The test waits until it is
    // loaded, so that the button is checked against real data and not against a map still empty.
    CucineAziende::instance().avviaSuAuth();
    ASSERT_TRUE(QTest::qWaitFor([] { return CucineAziende::instance().mappaCaricata(); }, 5000));
    ASSERT_TRUE(haMensaCorrente());

    // Makes an action that counts its own runs. It holds the counter by reference, so the counter
    // must live as long as the bar can still be clicked.
    auto azione = [](int &n) -> AsyncAction {
        return [&n]() -> QCoro::Task<void> {
            ++n;
            co_return;
        };
    };
    int sx = 0, home = 0;
    MenuBottomParametri mensa;
    mensa.modalitaMensa = true;
    mensa.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36};
    mensa.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48};
    mensa.azioneSinistra = azione(sx);
    mensa.azioneHome = azione(home);
    auto *barra = new MenuBottomWidget(mensa, m_app->router()->currentPage());
    barra->setGeometry(0, 600, 1000, 72);
    barra->show();
    auto *pagina = new BarraMenuPagina(QStringLiteral("quadro"), m_app->router()->currentPage());
    pagina->setGeometry(0, 680, 1000, 72);
    pagina->show();
    settle();
    salvaPng(m_app, QStringLiteral("barre_in_basso"));
    // The second bar was there for the picture only.
    delete pagina;
    EXPECT_TRUE(barra->sinistra()->isVisible());
    EXPECT_FALSE(barra->menu()->isVisible());
    // Beside a left button Home keeps a width of 150. When the kitchen is taken away below, Home
    // grows to fill the bar: 1000 less 12, so 988.
    EXPECT_EQ(barra->home()->width(), 150);
    QTest::mouseClick(barra->sinistra(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sx, 1);

    // The company loses its kitchen while the page is open.
    scrivi(QStringLiteral("cucineAziende/Acme"), {{QStringLiteral("cucina"), QString()}});
    // No new bar is built: the one on the page must drop its canteen button when the stored
    // kitchen becomes empty.
    ASSERT_TRUE(QTest::qWaitFor([barra] { return !barra->sinistra()->isVisible(); }, 5000));
    settle();
    EXPECT_EQ(barra->home()->width(), 1000 - 12);

    // No left action and no home: only Menu, or nothing.
    MenuBottomParametri soloMenu;
    soloMenu.mostraMenu = true;
    auto *solo = new MenuBottomWidget(soloMenu, m_app->router()->currentPage());
    solo->show();
    settle();
    EXPECT_FALSE(solo->sinistra()->isVisible());
    EXPECT_FALSE(solo->home()->isVisible());
    EXPECT_TRUE(solo->menu()->isVisible());
    auto *niente = new MenuBottomWidget(MenuBottomParametri{}, m_app->router()->currentPage());
    // This bar is never shown, so isVisible would be false whatever its set-up. isVisibleTo tells
    // whether the button would appear if the bar did.
    EXPECT_FALSE(niente->sinistra()->isVisibleTo(niente));
    EXPECT_FALSE(niente->menu()->isVisibleTo(niente));
    EXPECT_FALSE(niente->home()->isVisibleTo(niente));
    MenuBottomParametri vuoto;
    vuoto.azioneSinistra = azione(sx);
    auto *testo = new MenuBottomWidget(vuoto, m_app->router()->currentPage());
    // With an action but no text the button falls back to "TESTO", and both buttons to their
    // default fills.
    EXPECT_EQ(testo->testoSinistra(), QStringLiteral("TESTO"));
    EXPECT_EQ(testo->sinistra()->riempimento(), kTema.yellowActionV2());
    EXPECT_EQ(testo->menu()->riempimento(), kTema.tealLightV2());
}

TEST_F(BarreTest, ManagerSheetItemsByRoleAndTintedCounts) {
    account(QStringLiteral("hr@example.com"),
            {{QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")}});
    m_pending = {{QStringLiteral("ferie"), 1}, {QStringLiteral("trasferta"), 3}};
    avvia(1000);
    accedi(QStringLiteral("hr@example.com"));
    // The task returned ends when the sheet is closed. Waiting for it here would block the test,
    // so it is kept and waited for after the click that closes the sheet.
    auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), QStringLiteral("quadro"));
    settle();
    BSMenuQuadroEtcWidget *f = foglio();
    ASSERT_TRUE(f);
    // The sheet opens before its counts are in. The fills checked below depend on them.
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->conteggiCaricati(); }, 5000));
    settle();
    EXPECT_EQ(etichette(f),
              (QStringList{QStringLiteral("Personale"), QStringLiteral("Staff Tree"),
                           QStringLiteral("Timbrature"), QStringLiteral("Assenze"),
                           QStringLiteral("Pasti"), QStringLiteral("Parametri azienda"),
                           QStringLiteral("Gestione incarichi"), QStringLiteral("Profilo azienda"),
                           QStringLiteral("Valuta Timbratura"), QStringLiteral("Valuta Permesso"),
                           QStringLiteral("Valuta Ferie"), QStringLiteral("Valuta Trasferte")}));
    EXPECT_EQ(f->titoli(), (QStringList{QStringLiteral("QUADRI / HR"), QStringLiteral("RSPP")}));
    // One leave request and three trips are pending, so those two buttons are red; the two types
    // with nothing pending stay white.
    EXPECT_EQ(bottone(f, QStringLiteral("Valuta Timbratura"))->riempimento, kTema.whiteBgV2());
    EXPECT_EQ(bottone(f, QStringLiteral("Valuta Permesso"))->riempimento, kTema.whiteBgV2());
    EXPECT_EQ(bottone(f, QStringLiteral("Valuta Ferie"))->riempimento, kTema.redErrorV2());
    EXPECT_EQ(bottone(f, QStringLiteral("Valuta Trasferte"))->riempimento, kTema.redErrorV2());
    // A width of 1000 less the margins: two buttons a row.
    EXPECT_EQ(bottone(f, QStringLiteral("Personale"))->width(), (1000 - 24) / 2 - 6);
    salvaPng(m_app, QStringLiteral("menu_quadro_hr"));

    // Every button closes the sheet and opens its page over the one below.
    QTest::mouseClick(bottone(f, QStringLiteral("Staff Tree"))->areaEtichetta(), Qt::LeftButton);
    settle();
    // The sheet has closed by now, so f and its buttons must not be used again.
    QCoro::waitFor(std::move(apertura));
    EXPECT_FALSE(foglio());
    EXPECT_EQ(m_app->router()->currentPage()->route().name, QStringLiteral("hRStaffTreeV2"));
    // Two pages: the new one was pushed over the old, which is still there to go back to.
    EXPECT_EQ(m_app->router()->pages().size(), 2);
}

TEST_F(BarreTest, ManagerSheetWidthRuleAndDoctorAndClosingEarly) {
    account(QStringLiteral("medico@example.com"),
            {{QStringLiteral("grado"), 3},
             {QStringLiteral("aziendeSeguiteMedico"), QStringList{QStringLiteral("Beta")}},
             {QStringLiteral("figureEsterne"), QStringList{QStringLiteral("medico")}}});
    avvia(1000);
    accedi(QStringLiteral("medico@example.com"));
    struct Larghezza {
        int finestra;
        int bottone;
    };
    // The step from one to two buttons a row: 623 less 24 is 599, a single button as wide as the
    // row; 624 less 24 is 600, and half of that less 6 is 294.
    for (const Larghezza &l : {Larghezza{623, 599}, Larghezza{624, 294}}) {
        m_app->resize(l.finestra, 800);
        settle();
        auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), QStringLiteral("quadro"));
        settle();
        BSMenuQuadroEtcWidget *f = foglio();
        ASSERT_TRUE(f);
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->conteggiCaricati(); }, 5000));
        settle();
        // A doctor only: neither "Assenze" nor "Profilo azienda".
        EXPECT_EQ(
            etichette(f),
            (QStringList{QStringLiteral("Archivio documenti"), QStringLiteral("Valuta Timbratura"),
                         QStringLiteral("Valuta Permesso"), QStringLiteral("Valuta Ferie"),
                         QStringLiteral("Valuta Trasferte")}));
        EXPECT_EQ(f->titoli(), QStringList{QStringLiteral("RSPP")});
        EXPECT_EQ(bottone(f, QStringLiteral("Valuta Ferie"))->width(), l.bottone) << l.finestra;
        QTest::mouseClick(f->findChild<QWidget *>(QStringLiteral("chiudi_menu")), Qt::LeftButton);
        settle();
        // The close button must also end the task. Otherwise the code that opened the sheet would
        // wait for good.
        QCoro::waitFor(std::move(apertura));
        EXPECT_FALSE(foglio());
    }

    // Closing before the counts arrive leaves nothing behind.
    m_ritardo = 500ms;
    auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), QStringLiteral("quadro"));
    settle();
    // A QPointer becomes null when its widget is deleted, so the check at the end can look at it
    // after the sheet is gone.
    QPointer<BSMenuQuadroEtcWidget> f = foglio();
    ASSERT_TRUE(f);
    ui::closeOverlay(f);
    settle();
    QCoro::waitFor(std::move(apertura));
    // Releases the held counts now that the sheet is closed. Their answer must cope with the
    // missing sheet and must not bring it back.
    m_clock.advance(500ms);
    settle();
    EXPECT_FALSE(f);
}

TEST_F(BarreTest, KitchenSheetForAnyOtherModeAndSignedOutManagerSheet) {
    account(QStringLiteral("chef@example.com"), {{QStringLiteral("grado"), 1}});
    avvia(1000);
    accedi(QStringLiteral("chef@example.com"));
    // The home page below reads its pending total once; only the sheets count here.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !m_functions->callsTo(QStringLiteral("contaPendingPerTipo")).isEmpty(); },
        5000));
    m_functions->clearCalls();
    const QStringList cucina = {QStringLiteral("Menu"), QStringLiteral("Crea Piatto"),
                                QStringLiteral("Utenti da Servire"),
                                QStringLiteral("Lista Ordini")};
    // Any mode other than "quadro" gives the kitchen sheet, so "altro" must show the same buttons.
    // It comes last because its turn ends by opening another page, while the first one just closes
    // the overlay.
    for (const QString &modo : {QStringLiteral("cucina"), QStringLiteral("altro")}) {
        auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), modo);
        settle();
        BSMenuQuadroEtcWidget *f = foglio();
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->modoQuadro());
        EXPECT_EQ(etichette(f), cucina);
        if (modo == QLatin1String("altro")) {
            salvaPng(m_app, QStringLiteral("menu_cucina"));
            QTest::mouseClick(bottone(f, QStringLiteral("Menu"))->areaEtichetta(), Qt::LeftButton);
            settle();
            EXPECT_EQ(m_app->router()->currentPage()->route().name, QStringLiteral("ChefMenuV2"));
        } else {
            ui::closeOverlay(f);
            settle();
        }
        QCoro::waitFor(std::move(apertura));
    }
    // No count call is made in kitchen mode.
    EXPECT_TRUE(m_functions->callsTo(QStringLiteral("contaPendingPerTipo")).isEmpty());

    // Without a user record every role is false.
    esci();
    // Opened over the page shown after signing out. The sheet must cope with having no record: it
    // has no "Archivio documenti", which the doctor saw, but it does have "Assenze", which the
    // doctor did not.
    auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), QStringLiteral("quadro"));
    settle();
    BSMenuQuadroEtcWidget *f = foglio();
    ASSERT_TRUE(f);
    EXPECT_EQ(etichette(f),
              (QStringList{QStringLiteral("Assenze"), QStringLiteral("Valuta Timbratura"),
                           QStringLiteral("Valuta Permesso"), QStringLiteral("Valuta Ferie"),
                           QStringLiteral("Valuta Trasferte")}));
    ui::closeOverlay(f);
    settle();
    QCoro::waitFor(std::move(apertura));
}

TEST_F(ColonnaTest, SideColumnRenderedForReview) {
    scrivi(QStringLiteral("liste/tutte"), {{QStringLiteral("azienda"), QStringLiteral("TUTTE")},
                                           {QStringLiteral("controlloNormativoScaduto"), true}});
    account(QStringLiteral("admin@example.com"),
            {{QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")},
             {QStringLiteral("display_name"), QStringLiteral("Giulia Bianchi")}});
    // Two digits in one badge and one in the other, so the picture shows both widths.
    m_pending = {{QStringLiteral("ferie"), 2}, {QStringLiteral("permesso"), 12}};
    avvia(1280);
    accedi(QStringLiteral("admin@example.com"));
    ColonnaNavDesktop *c = colonna();
    ASSERT_TRUE(c);
    QTest::mouseClick(pillDi(c, QStringLiteral("valutaFerie")), Qt::LeftButton);
    settle();
    // The click starts a refresh; the pictures are taken after it, with badges and current pill in
    // their final state.
    ASSERT_TRUE(QTest::qWaitFor([c] { return !c->aggiornamentoInCorso(); }, 5000));
    settle();
    salvaPng(m_app, QStringLiteral("colonna_nav_desktop_1280"));
    salvaPng(c, QStringLiteral("colonna_nav_desktop"));
}

TEST_F(BarreTest, AdministratorSheetShowsTheRegulatoryDotAndTheConsentPageFirst) {
    scrivi(QStringLiteral("liste/tutte"), {{QStringLiteral("azienda"), QStringLiteral("TUTTE")},
                                           {QStringLiteral("controlloNormativoScaduto"), true}});
    account(QStringLiteral("admin@example.com"),
            {{QStringLiteral("azienda"), QStringLiteral("Acme")},
             {QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")}});
    avvia(1000);
    accedi(QStringLiteral("admin@example.com"));
    auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), QStringLiteral("quadro"));
    settle();
    BSMenuQuadroEtcWidget *f = foglio();
    ASSERT_TRUE(f);
    // The assistant comes before the titled groups' entries, so it must be the first label.
    EXPECT_EQ(etichette(f).first(), QStringLiteral("Sibe"));
    EXPECT_EQ(f->titoli(),
              (QStringList{QStringLiteral("QUADRI / HR"), QStringLiteral("GESTORE PIATTAFORMA"),
                           QStringLiteral("RSPP")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [f] {
            // The dot may not exist yet, or may exist but be hidden, until the regulatory record
            // is read. Both count as not shown, so the wait goes on through either.
            auto *punto = f->findChild<QWidget *>(QStringLiteral("punto_aggiornamenti"));
            return punto && !punto->isHidden();
        },
        5000));
    // Not consented yet: the assistant's button opens the consent page.
    QTest::mouseClick(bottone(f, QStringLiteral("Sibe"))->areaEtichetta(), Qt::LeftButton);
    settle();
    QCoro::waitFor(std::move(apertura));
    EXPECT_EQ(m_app->router()->currentPage()->route().name, QStringLiteral("privacySibe"));
}

// Every button of the sheet opens the route its entry has in the route table
// (the assistant's the consent page until the user consents); between them
// the roles see every entry the sheet has.
TEST_F(BarreTest, EverySheetButtonOpensTheRouteOfItsTableEntry) {
    struct Caso {
        const char *email;
        QVariantMap campi;
        QString modo;
    };
    // The last case has no fields because its account was created by the first; it signs in again
    // to see the kitchen sheet.
    const QList<Caso> casi{
        {"admin@example.com",
         {{QStringLiteral("azienda"), QStringLiteral("Acme")},
          {QStringLiteral("livelloGestione"), QStringLiteral("Amministratore")}},
         QStringLiteral("quadro")},
        {"rspp@example.com",
         {{QStringLiteral("grado"), 1},
          {QStringLiteral("figureEsterne"), QStringList{QStringLiteral("rspp")}}},
         QStringLiteral("quadro")},
        {"datore@example.com",
         {{QStringLiteral("grado"), 1}, {QStringLiteral("datoreDi"), QStringLiteral("Acme")}},
         QStringLiteral("quadro")},
        {"admin@example.com", {}, QStringLiteral("cucina")},
    };
    // The route of a table entry by the text its button shows.
    const auto rottaDiEtichetta = [](const QString &etichetta) {
        // Stops at the first entry with that label and returns its route's name. The assistant is
        // the exception, as none of these users has consented. An empty result means that the
        // label is not in the table, which the caller treats as a failure.
        for (const DescrizioneRotta &d : tabellaRotte()) {
            for (const VoceMenuRotta &v : d.voci) {
                if (v.etichetta == etichetta)
                    return v.id == QLatin1String("sibe") ? QString::fromLatin1(kRottaConsensoSibe)
                                                         : d.nome;
            }
        }
        return QString();
    };
    avvia(1000);
    QSet<QString> viste;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.email);
        const QString email = QString::fromLatin1(c.email);
        if (!c.campi.isEmpty())
            account(email, c.campi);
        accedi(email);
        auto apertura = apriMenuQuadroEtc(m_app->router()->currentPage(), c.modo);
        settle();
        ASSERT_TRUE(foglio());
        // The labels are copied and this first sheet is closed. Each click below closes the sheet
        // it is made on, so pointers to buttons would not last; every label gets a sheet of its
        // own.
        const QStringList testi = etichette(foglio());
        ui::closeOverlay(foglio());
        settle();
        QCoro::waitFor(std::move(apertura));
        for (const QString &testo : testi) {
            SCOPED_TRACE(testo.toStdString());
            const QString attesa = rottaDiEtichetta(testo);
            ASSERT_FALSE(attesa.isEmpty()) << "a button without a table entry";
            // Gathered over all the cases, since no single role sees every button.
            viste.insert(testo);
            auto menu = apriMenuQuadroEtc(m_app->router()->currentPage(), c.modo);
            settle();
            ASSERT_TRUE(foglio());
            QTest::mouseClick(bottone(foglio(), testo)->areaEtichetta(), Qt::LeftButton);
            settle();
            QCoro::waitFor(std::move(menu));
            // The click must both close the sheet and open the route; either one alone fails here
            // or on the next check.
            EXPECT_FALSE(foglio());
            EXPECT_EQ(m_app->router()->currentPage()->route().name, attesa);
            // Back to the same page before the next button, so that each one starts from the same
            // place.
            m_app->router()->goNamed(QStringLiteral("timeHomeV2"));
            settle();
        }
        esci();
    }
    // Every entry of the table but the column's own (the footer, the privacy
    // notice and the canteen) is on the sheet.
    QStringList mancanti;
    for (const DescrizioneRotta &d : tabellaRotte()) {
        // The match is by label, the report by id. A new entry in the route table must therefore
        // either get a button that one of these users sees, or be added to the expected list
        // below.
        for (const VoceMenuRotta &v : d.voci) {
            if (!viste.contains(v.etichetta))
                mancanti << v.id;
        }
    }
    // Sorted so that the order of the route table does not matter; the expected ids are in
    // alphabetical order for the same reason.
    mancanti.sort();
    EXPECT_EQ(mancanti, (QStringList{QStringLiteral("informativa"), QStringLiteral("mensa"),
                                     QStringLiteral("profilo"), QStringLiteral("richieste"),
                                     QStringLiteral("storico")}));
}
