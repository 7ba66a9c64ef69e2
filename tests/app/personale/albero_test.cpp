/*
 * Drives the staff chart page against stored people and reads the tree back from the screen. A
 * test writes user records, opens the page as an HR account, clicks nodes open from the top down,
 * and compares the visible tiles with a list of strings such as 30q1, an indent followed by a
 * first name. Data arrives after the page does, so nearly all comparisons are polled. Beyond the
 * shape of the tree, the tests cover what is built late or thrown away: child lists, rows out of
 * view and covered pages, whose open nodes and scroll position must outlive their widgets.
 */
#include "amministrazione/h_r_staff_tree_v2/staff_tree_vuoto.h"
#include "amministrazione/hr_staff_tree_v2_widget.h"
#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/hr/h_rnome_gerarchia/h_rnome_gerarchia_widget.h"
#include "components/navigazione/menu_bottom.h"
#include "components/nodo_espandibile/nodo_espandibile.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/personale/personale_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace orv;
using namespace orv::test;

namespace {

// The class name by which attendiPagina recognises the chart.
const QString kPaginaAlbero = QStringLiteral("orv::HRStaffTreeV2Widget");

class AlberoTest : public PersonaleTest {
public:
    // An active account of Acme with its grade and superiors.
    void utente(const QString &id, qint64 grado, const QVariantMap &altro = {}) {
        QVariantMap dati{{"azienda", "Acme"},
                         {"onOff", true},
                         {"grado", grado},
                         {"name", id},
                         {"surname", QStringLiteral("S")},
                         {"email", id + "@acme.it"}};
        // Comes last so that a test can replace any default, for instance the company or the name.
        dati.insert(altro);
        // The id is also the record's path, so a second call with the same id rewrites that
        // person. The tests use this to make a change while the page is open.
        scrivi("users/" + id, dati);
    }
    // Call it after the people are written. The company's record has its name in lower case as its
    // path, and gruppo fills its list of grouped companies.
    void apriAlbero(const QStringList &gruppo = {}, const QString &azienda = "Acme") {
        scrivi("liste/" + azienda.toLower(),
               {{"azienda", azienda}, {"aziendeGrup", QVariant(gruppo)}});
        // This account is given no grade, and the trees expected below hold no tile for it.
        account("hr.albero@acme.it",
                {{"azienda", azienda}, {"livelloGestione", "QuadroHR"}, {"privacy", true}});
        avvia();
        accedi("hr.albero@acme.it");
        m_app->router()->pushNamed("hRStaffTreeV2");
        ASSERT_TRUE(attendiPagina(kPaginaAlbero));
    }
    // The names of the tiles shown, top to bottom, with their indent.
    QStringList tessere() const {
        QWidget *pagina = paginaCorrente();
        QList<HRnomeGerarchiaWidget *> visibili;
        // Asks whether a tile is hidden within the page, not whether it is on screen: children of
        // a closed node are left out, while tiles scrolled out of view still count.
        for (auto *t : pagina->findChildren<HRnomeGerarchiaWidget *>())
            if (t->isVisibleTo(pagina))
                visibili << t;
        // findChildren follows the widget tree, not the screen, so the tiles are put in order by
        // their height on the page.
        std::sort(visibili.begin(), visibili.end(), [pagina](QWidget *a, QWidget *b) {
            return a->mapTo(pagina, QPoint()).y() < b->mapTo(pagina, QPoint()).y();
        });
        // Indents are measured from the topmost tile, so the page's own margins do not enter the
        // expected values.
        const int base = visibili.isEmpty() ? 0 : visibili.first()->mapTo(pagina, QPoint()).x();
        QStringList out;
        for (auto *t : visibili)
            out << QStringLiteral("%1%2")
                       .arg(t->mapTo(pagina, QPoint()).x() - base)
                       .arg(t->nome().split(' ').first());
        return out;
    }
    // Polls until the whole tree matches, since both new data and a click take effect after a
    // while.
    bool albero(const QStringList &attese) {
        return attendi([&] { return tessere() == attese; });
    }
    // Null when there is no such node. A person shown under two parents has two nodes with this
    // name, and only one of them is returned.
    NodoEspandibile *nodo(const QString &id) const {
        return paginaCorrente()->findChild<NodoEspandibile *>("nodo_" + id);
    }
    // A click toggles, so calling this on an open node closes it. The node must be visible, which
    // means its parents have to be opened first.
    void apriNodo(const QString &id) {
        ASSERT_TRUE(attendi([&] { return nodo(id) && nodo(id)->isVisible(); })) << id.toStdString();
        QTest::mouseClick(nodo(id)->intestazione(), Qt::LeftButton);
        // Lets the click be handled; the caller still waits for the tree it expects.
        QTest::qWait(20);
    }
};

// The wording is fixed here alone. The page test compares with the function's own result and would
// not notice a changed text.
TEST(StaffTreeVuoto, Messaggio) {
    EXPECT_EQ(messaggioStaffTreeVuoto("Acme"),
              "Nessun Dirigente (grado 4) in «Acme».\n\nL'albero parte dal Dirigente: assegna il "
              "grado 4 al titolare o al responsabile dal Personale, nella scheda del dipendente.");
}

// The own company is chosen at once; without a director the notice names it.
TEST_F(AlberoTest, SceltaPredefinitaEAvvisoVuoto) {
    utente("quadro", 3);
    // Has grade 4, but its company ends in a space. The notice must still appear, so this person
    // does not count as a director of Acme.
    utente("altra", 4, {{"azienda", "Acme "}});
    // Set before the page opens; it is what turns the menu button to the error colour awaited
    // below.
    m_pending["totale"] = 1;
    apriAlbero({"Beta"});
    ASSERT_TRUE(attendi([this] {
        // The button may not exist yet on the first passes, hence the null check before its colour
        // is read.
        auto *menu = trova<BottoneBarra>("bottone_menu");
        return menu && menu->riempimento() == TesselFlowTheme::of(nullptr)->redErrorV2();
    }));
    ASSERT_TRUE(attendi([this] { return trova("staffTreeVuoto"); }));
    EXPECT_EQ(trova<StaffTreeVuoto>("staffTreeVuoto")->testo(), messaggioStaffTreeVuoto("Acme"));
    EXPECT_EQ(mostrato("aziendaAlbero"), "Acme");
    EXPECT_TRUE(trova("legendaGradi"));
    salvaPng(QStringLiteral("albero_vuoto"));

    // A tap on the page outside a control takes the keyboard focus away.
    QWidget *tendina = trova("aziendaAlbero");
    tendina->setFocus(Qt::TabFocusReason);
    // Makes sure the focus really was on the control, without which the last check would prove
    // nothing.
    ASSERT_EQ(QApplication::focusWidget(), tendina);
    QWidget *avviso = trova("staffTreeVuoto");
    QTest::mouseClick(avviso, Qt::LeftButton, Qt::NoModifier, avviso->rect().center());
    // Passes when nothing has the focus and also when something outside the page has it.
    EXPECT_FALSE(QApplication::focusWidget() &&
                 paginaCorrente()->isAncestorOf(QApplication::focusWidget()));
}

// Several companies without the own one: nothing is chosen, no tree, no notice.
TEST_F(AlberoTest, NessunaSceltaSenzaAziendaPropria) {
    utente("capo", 4);
    scrivi("liste/beta", {{"azienda", "Beta"}});
    // The account's company, Zeta, is not among the two on offer, so there is no own company to
    // preselect.
    account("hr.altrove@x.it",
            {{"azienda", "Zeta"}, {"livelloGestione", "Amministratore"}, {"privacy", true}});
    scrivi("aziendePubbliche/a", {{"azienda", "Acme"}});
    scrivi("aziendePubbliche/b", {{"azienda", "Beta"}});
    avvia();
    accedi("hr.altrove@x.it");
    m_app->router()->pushNamed("hRStaffTreeV2");
    ASSERT_TRUE(attendiPagina(kPaginaAlbero));
    ASSERT_EQ(opzioni("aziendaAlbero"), (QStringList{"Acme", "Beta"}));
    // An absence cannot be waited for, so a tree or notice that should not come is given 100 ms to
    // show up.
    QTest::qWait(100);
    EXPECT_TRUE(tessere().isEmpty());
    EXPECT_FALSE(trova("staffTreeVuoto"));
    EXPECT_TRUE(trova("legendaGradi"));
    // Index 0 is Acme, as the list checked above shows; its only director then appears.
    scegli("aziendaAlbero", 0);
    ASSERT_TRUE(albero({"0capo"}));
    clicca("apriPersonale");
    ASSERT_TRUE(attendiPagina(kPaginaPersonale));
}

// Every manager is listed under every director; child lists start when a
// node is first opened and stay while it closes and opens again.
TEST_F(AlberoTest, DueDirettoriOgniQuadroEFigliAllaPrimaApertura) {
    utente("dir1", 4, {{"numeroID", 1}});
    utente("dir2", 4, {{"numeroID", 2}});
    // Names only dir1 as superior, yet is expected under dir2 as well: managers are not sorted by
    // their director here.
    utente("q1", 3, {{"quadroEmail", "dir1@acme.it"}});
    // A switched-off account, absent from every tree expected below.
    utente("spento", 3, {{"onOff", false}});
    apriAlbero();
    ASSERT_TRUE(albero({"0dir1", "0dir2"}));
    EXPECT_FALSE(nodo("dir1")->figliCostruiti());
    apriNodo("dir1");
    ASSERT_TRUE(albero({"0dir1", "30q1", "0dir2"}));
    EXPECT_TRUE(nodo("dir1")->figliCostruiti());
    EXPECT_FALSE(nodo("dir2")->figliCostruiti());
    apriNodo("dir2");
    ASSERT_TRUE(albero({"0dir1", "30q1", "0dir2", "30q1"}));
    // The second click closes dir1. Its q1 disappears while the one under dir2 stays, so the two
    // copies open and close independently.
    apriNodo("dir1");
    ASSERT_TRUE(albero({"0dir1", "0dir2", "30q1"}));
    apriNodo("dir1");
    ASSERT_TRUE(albero({"0dir1", "30q1", "0dir2", "30q1"}));
    salvaPng(QStringLiteral("albero_due_direttori"));
}

// A staff member with a head who also skips the head is shown twice; a
// director's skip-level report shows their own reports 18 further in.
TEST_F(AlberoTest, SaltaGradoMostratoDueVolte) {
    utente("dir", 4);
    utente("q", 3);
    utente("capo", 2, {{"quadroEmail", "q@acme.it"}});
    // Has both a head and a manager, and skips a grade. It is expected at 90 under capo and again
    // at 60 under q.
    utente("emp", 1,
           {{"superioreEmail", "capo@acme.it"},
            {"quadroEmail", "q@acme.it"},
            {"saltaGrado", true},
            {"numeroID", 7}});
    utente("diretto", 2, {{"quadroEmail", "dir@acme.it"}, {"saltaGrado", true}});
    // Written in the reverse of the order expected on screen, so the list cannot simply follow the
    // order of writing.
    utente("zz", 1, {{"superioreEmail", "diretto@acme.it"}, {"surname", "Zeta"}});
    utente("aa", 1, {{"superioreEmail", "diretto@acme.it"}, {"surname", "Alfa"}});
    apriAlbero();
    apriNodo("dir");
    ASSERT_TRUE(albero({"0dir", "30q", "30diretto"}));
    apriNodo("q");
    ASSERT_TRUE(albero({"0dir", "30q", "60capo", "60emp", "30diretto"}));
    apriNodo("capo");
    ASSERT_TRUE(albero({"0dir", "30q", "60capo", "90emp", "60emp", "30diretto"}));
    apriNodo("diretto");
    // An ordinary level adds 30, as in 0, 30, 60, 90. Below diretto, who skips a level at 30, it
    // adds 18, which gives 48.
    ASSERT_TRUE(albero({"0dir", "30q", "60capo", "90emp", "60emp", "30diretto", "48aa", "48zz"}));
    // Only a starting value; the loop replaces it with the last tile found for emp. There are two
    // of them, for the same person.
    auto *emp = paginaCorrente()->findChild<HRnomeGerarchiaWidget *>();
    for (auto *t : paginaCorrente()->findChildren<HRnomeGerarchiaWidget *>())
        if (t->nome().startsWith("emp"))
            emp = t;
    EXPECT_EQ(emp->testoBadge(), "7");
    EXPECT_EQ(emp->ruolo(), "Dipendente");
    salvaPng(QStringLiteral("albero_salta_grado"));

    // A live change of grade moves the person; open nodes stay open.
    utente("capo", 3, {{"quadroEmail", "q@acme.it"}});
    // With grade 3, capo now stands beside q at 30. The tile of emp under capo is gone, the one
    // under q remains, and q and diretto are still open.
    ASSERT_TRUE(albero({"0dir", "30capo", "30q", "60emp", "30diretto", "48aa", "48zz"}))
        << tessere().join(",").toStdString();
}

// A director over a thousand managers: the level makes only the tiles near
// its view; one changed record remakes only its row and the view stays put.
TEST_F(AlberoTest, UnLivelloDiMilleSoloQuelliInVista) {
    utente("dir", 4);
    constexpr int kQuadri = 1000;
    // Written in batches of 450, 450 and 100. The inner loop advances n, so the outer one has no
    // step of its own.
    for (int n = 0; n < kQuadri;) {
        db::WriteBatch batch(m_db.get());
        for (int i = 0; i < 450 && n < kQuadri; ++i, ++n) {
            // Padded to four digits, q0000 to q0999, so that order by text and order by number are
            // the same.
            const QString id = QStringLiteral("q%1").arg(n, 4, 10, QLatin1Char('0'));
            batch.set(db::DocumentReference(QStringLiteral("users/") + id),
                      mapToFirestore({{"azienda", "Acme"},
                                      {"onOff", true},
                                      {"grado", 3},
                                      {"name", id},
                                      {"surname", QStringLiteral("S")},
                                      {"email", id + "@acme.it"}}));
        }
        // Each batch is awaited, so all thousand people are stored before the page opens.
        const core::Status ok = QCoro::waitFor(batch.commit());
        ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
    }
    apriAlbero();
    apriNodo("dir");
    ui::LongListView *vista = nullptr;
    ASSERT_TRUE(attendi([&] {
        vista = paginaCorrente()->findChild<ui::LongListView *>("albero_elenco_lungo");
        return vista && vista->rowWidgets().size() > 3;
    }));
    settle();
    // The model knows every manager, while the widgets checked next exist only for the rows near
    // the view.
    EXPECT_EQ(vista->model()->rowCount(), kQuadri);
    EXPECT_LT(vista->rowWidgets().size(), 60);
    EXPECT_LT(paginaCorrente()->findChildren<HRnomeGerarchiaWidget *>().size(), 60);
    // value gives an empty string for a missing tile, so a short list fails the comparison instead
    // of reading out of range.
    EXPECT_EQ(tessere().value(0), "0dir");
    EXPECT_EQ(tessere().value(1), "30q0000");

    // Down the level; a manager in view is renamed.
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    EXPECT_LT(vista->rowWidgets().size(), 60);
    const QList<QWidget *> inVista = vista->rowWidgets();
    ASSERT_GE(inVista.size(), 3);
    // A QPointer becomes null when its widget is destroyed, so rows that were remade can be told
    // from rows that were kept.
    QList<QPointer<QWidget>> prima;
    for (QWidget *w : inVista)
        prima << w;
    const int valore = barra->value();
    // Drops the five characters of the nodo_ prefix: nodo_q0500 gives q0500. The row in the middle
    // is taken, away from the edges of the view.
    const QString chi = inVista[inVista.size() / 2]->objectName().mid(5);
    ASSERT_TRUE(chi.startsWith('q')) << chi.toStdString();
    utente(chi, 3, {{"name", "Rinominato"}});
    // The row is looked up by name on each pass, because the rename replaces its widget and an
    // earlier pointer would not do.
    ASSERT_TRUE(attendi([&] {
        auto *t = paginaCorrente()->findChild<NodoEspandibile *>("nodo_" + chi);
        auto *h = t ? t->findChild<HRnomeGerarchiaWidget *>() : nullptr;
        return h && h->nome().startsWith("Rinominato");
    }));
    settle();
    // Counts the old rows that are still alive and still in the list. With 12 rows before the
    // rename, 11 must remain.
    int stesse = 0;
    for (const QPointer<QWidget> &w : prima)
        if (w && vista->rowWidgets().contains(w.data()))
            ++stesse;
    EXPECT_EQ(stesse, prima.size() - 1) << "only the renamed row is new";
    EXPECT_EQ(barra->value(), valore);
    salvaPng(QStringLiteral("albero_livello_lungo"));

    // A node opened at the top, the level scrolled to its end and back: made
    // again, it is still open.
    barra->setValue(0);
    settle();
    apriNodo("q0000");
    ASSERT_TRUE(attendi([&] { return nodo("q0000")->aperto(); }));
    settle();
    const QPointer<NodoEspandibile> aperto = nodo("q0000");
    // The end of the bar can move once rows there are laid out, so it is pushed down again until
    // it rests at the maximum, five times at most.
    for (int giro = 0; giro < 5 && barra->value() != barra->maximum(); ++giro) {
        barra->setValue(barra->maximum());
        settle();
    }
    // The pointer is null because the row's widget was destroyed. The node found after scrolling
    // back is thus a new one, and its open state was kept elsewhere.
    EXPECT_FALSE(aperto) << "far out of view";
    barra->setValue(0);
    settle();
    ASSERT_TRUE(nodo("q0000"));
    EXPECT_TRUE(nodo("q0000")->aperto());
}

// Under two other pages the chart is let go; back on top it reads again and
// shows a person renamed while it was covered, with the company, the nodes
// the user opened and the tile at the top of the view as they were.
TEST_F(AlberoTest, CoveredByTwoPagesItComesBackWithItsOpenNodesAndPlace) {
    utente("dir1", 4);
    utente("dir2", 4);
    for (int i = 0; i < 30; ++i)
        utente(QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0')), 3);
    // Together with the next person this makes a path three nodes deep, dir1, q05, capo, each
    // opened in that order below.
    utente("capo", 2, {{"quadroEmail", "q05@acme.it"}});
    utente("emp", 1, {{"superioreEmail", "capo@acme.it"}});
    apriAlbero({"Beta"});
    apriNodo("dir1");
    apriNodo("q05");
    apriNodo("capo");
    ASSERT_TRUE(attendi([this] { return tessere().contains("90emp"); }));
    settle();
    auto *pagina = qobject_cast<HRStaffTreeV2Widget *>(paginaCorrente());
    ASSERT_TRUE(pagina);
    QScrollBar *barra = pagina->scorrimento()->verticalScrollBar();
    // Guards the premise: on a page that hardly scrolls, a lost position would go unnoticed.
    ASSERT_GT(barra->maximum(), 200);
    // The open manager near the top of the view, the tile above him cut.
    barra->setValue(nodo("q05")->mapTo(pagina->scorrimento()->widget(), QPoint()).y() - 23);
    settle();
    const int valore = barra->value();
    ASSERT_GT(valore, 0);
    QStringList attese = tessere();
    ASSERT_TRUE(attese.contains("30q20"));
    // Replaced at the same index: the renamed manager is expected where q20 stood, with the same
    // indent.
    attese.replace(attese.indexOf("30q20"), "30Rinominato");

    // The rename happens while the chart is covered. The page and its scroll bar are fetched anew
    // afterwards, since the old ones may be gone.
    pagina = qobject_cast<HRStaffTreeV2Widget *>(copriETorna(kPaginaAlbero, [&] {
        utente("q20", 3, {{"name", "Rinominato"}});
        settle();
    }));
    ASSERT_TRUE(pagina);
    barra = pagina->scorrimento()->verticalScrollBar();
    // Tree and position are awaited together, because a position this far down can only be reached
    // once the tiles are back.
    ASSERT_TRUE(attendi([&] { return tessere() == attese && barra->value() == valore; }))
        << tessere().join(",").toStdString() << " " << barra->value() << " " << valore;
    EXPECT_EQ(pagina->aziendaScelta(), QStringLiteral("Acme"));
    EXPECT_EQ(mostrato("aziendaAlbero"), "Acme");
    EXPECT_TRUE(nodo("dir1")->aperto());
    // Shows that only the nodes the user opened come back open, not every director.
    EXPECT_FALSE(nodo("dir2")->aperto());
    salvaPng(QStringLiteral("albero_dopo_indietro"));
}

// Covered again before its people came back, the chart goes back once more
// to the tile it was left on, not to the top of the still-empty view.
TEST_F(AlberoTest, CoveredAgainBeforeItsFirstAnswerItKeepsItsPlace) {
    for (int i = 0; i < 30; ++i)
        utente(QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0')), 3);
    utente("dir1", 4);
    apriAlbero();
    apriNodo("dir1");
    ASSERT_TRUE(attendi([this] { return tessere().contains("30q29"); }));
    auto *pagina = qobject_cast<HRStaffTreeV2Widget *>(paginaCorrente());
    ASSERT_TRUE(pagina);
    QScrollBar *barra = pagina->scorrimento()->verticalScrollBar();
    // Once the opening node has grown to full height, a tile cut at the top.
    const auto inCima = [&] {
        // setValue is limited to the bar's range, so while the node is still growing the position
        // may fall short. The lambda then returns false, and attendi sets it again until it holds
        // after settling.
        barra->setValue(nodo("q12")->mapTo(pagina->scorrimento()->widget(), QPoint()).y() + 5);
        settle();
        return barra->value() > 0 &&
               barra->value() ==
                   nodo("q12")->mapTo(pagina->scorrimento()->widget(), QPoint()).y() + 5;
    };
    ASSERT_TRUE(attendi(inCima));
    const int valore = barra->value();
    const QStringList attese = tessere();

    // Holds back the answers to queries on users, so the page comes back from the first cover
    // without people.
    trattieniAscolti([](const db::Query &q) { return q.collection().id() == "users"; });
    ASSERT_TRUE(copriETorna(kPaginaAlbero));
    settle();
    // Checks the premise: with tiles already back, the second cover would repeat the simpler case.
    ASSERT_TRUE(tessere().isEmpty()) << "its people came back before it was covered";
    // The held answers are released during the second cover, so the page finds its people on the
    // way back and must still know the place from before the first one.
    pagina = qobject_cast<HRStaffTreeV2Widget *>(
        copriETorna(kPaginaAlbero, [&] { trattieniAscolti({}); }));
    ASSERT_TRUE(pagina);
    barra = pagina->scorrimento()->verticalScrollBar();
    EXPECT_TRUE(attendi([&] { return tessere() == attese && barra->value() == valore; }))
        << tessere().join(",").toStdString() << " " << barra->value() << " " << valore;
    EXPECT_TRUE(nodo("dir1")->aperto());
    salvaPng(QStringLiteral("albero_coperto_due_volte"));
}

// A positive number wins. Otherwise the badge takes the capitals of the first two words, AM for
// anna maria Rossi, and a question mark when the words do not begin with letters.
TEST(HRnomeGerarchia, BadgeNumberOrInitials) {
    EXPECT_EQ(HRnomeGerarchiaWidget(1, "Anna Maria Rossi", 12, "").testoBadge(), "12");
    EXPECT_EQ(HRnomeGerarchiaWidget(1, "anna maria Rossi", 0, "").testoBadge(), "AM");
    EXPECT_EQ(HRnomeGerarchiaWidget(1, "12 34", -1, "").testoBadge(), "?");
    // The HR level decides the role here even though the grade is 4; in the next case the role
    // comes from grade 2.
    EXPECT_EQ(HRnomeGerarchiaWidget(4, "X", 0, "QuadroHR").ruolo(),
              "Ufficio personale e amministrazione");
    EXPECT_EQ(HRnomeGerarchiaWidget(2, "X", 0, "").ruolo(), "Capo reparto");
}

} // namespace
