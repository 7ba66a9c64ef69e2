/*
 * Checks the canteen's home page from seeded dishes to what the user sees and where taps lead.
 * Dishes are stored before the page opens; the page filters them by day and kitchen, sorts them
 * and exposes the result through piattiMostrati, which the tests poll until loading is over. The
 * remaining tests cover the column's width at several window sizes, the weekday written to the
 * user's record on a tap or on opening, and the routing of a notification that launched the app.
 */
#include "tests/app/cucina_utenti/mensa_test.h"

#include "cucina_utenti/mensa_home_v2_widget.h"

#include <QLabel>

using namespace std::chrono_literals;

namespace orv::test {
namespace {

class HomePagina : public MensaTest {
protected:
    // The cast gives null when the opened page is of another class, so a caller can assert on the
    // result before using it.
    MensaHomeV2Widget *apriHome() {
        return qobject_cast<MensaHomeV2Widget *>(
            apri(QStringLiteral("mensaHomeV2"), QStringLiteral("orv::MensaHomeV2Widget")));
    }
    // The names of the dishes shown, top to bottom.
    static QStringList nomi(const MensaHomeV2Widget *home) {
        // Takes the order from the widget's own list of records, so sorting can be checked without
        // comparing positions on screen.
        QStringList out;
        for (const App2MenuRecord &p : home->piattiMostrati())
            out << p.name();
        return out;
    }
    // The label of a dish's category strip.
    QString striscia(const QString &id) const {
        // Looks inside the dish's own card, because the label's object name is the same in every
        // card. A missing card or label gives an empty string, which shows up as a failed
        // comparison and not as a crash.
        QWidget *scheda = trova(QStringLiteral("piatto_") + id);
        auto *l =
            scheda ? scheda->findChild<QLabel *>(QStringLiteral("piatto_categoria")) : nullptr;
        return l ? l->text() : QString();
    }
};

TEST_F(HomePagina, TheDaysDishesInCategoryOrderWithThoseWithoutOneLast) {
    piatto(QStringLiteral("b"), QStringLiteral("Acqua"), QStringLiteral("Bevande"), 1.0, 0, oggi());
    // Its categoria is null, while "vuota" below has an empty string. The two are stored
    // differently but must be treated alike: placed last and labelled "Piatto Unico".
    piatto(QStringLiteral("senza"), QStringLiteral("Frittata"), QString(), 4.0, 35, oggi(),
           {{QStringLiteral("categoria"), QVariant()}});
    piatto(QStringLiteral("p"), QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35, oggi(),
           {{QStringLiteral("abitudiniAlimentari"), QStringLiteral("Vegetariano")}});
    piatto(QStringLiteral("vuota"), QStringLiteral("Panino"), QString(), 3.5, 35, oggi());
    piatto(QStringLiteral("s"), QStringLiteral("Pollo"), QStringLiteral("Secondo"), 6.0, 35,
           oggi());
    // A null price must still produce a label with the euro sign and a zero.
    piatto(QStringLiteral("a"), QStringLiteral("Bruschetta"), QStringLiteral("Antipasto"), 2.5, 15,
           oggi(), {{QStringLiteral("price"), QVariant()}});
    piatto(QStringLiteral("altra"), QStringLiteral("Zuppa"), QStringLiteral("Primo"), 4.0, 35,
           oggi(), {}, QStringLiteral("K2"));
    piatto(QStringLiteral("domani"), QStringLiteral("Risotto"), QStringLiteral("Primo"), 5.0, 35);
    MensaHomeV2Widget *home = apriHome();
    ASSERT_TRUE(home);
    // Eight dishes are seeded and six remain: "altra" belongs to kitchen K2 and "domani" is not on
    // today's menu.
    ASSERT_TRUE(presto([&] { return home->piattiMostrati().size() == 6; }))
        << nomi(home).join(',').toStdString();
    // Categories run in reverse alphabetical order: Secondo, Primo, Bevande, Antipasto, then the
    // two dishes without one.
    EXPECT_EQ(nomi(home),
              (QStringList{"Pollo", "Pasta", "Acqua", "Bruschetta", "Frittata", "Panino"}));
    EXPECT_EQ(striscia(QStringLiteral("a")), QStringLiteral("Antipasto"));
    EXPECT_EQ(striscia(QStringLiteral("vuota")), QStringLiteral("Piatto Unico"));
    EXPECT_EQ(striscia(QStringLiteral("senza")), QStringLiteral("Piatto Unico"));
    auto *prezzo =
        trova(QStringLiteral("piatto_a"))->findChild<QLabel *>(QStringLiteral("piatto_prezzo"));
    ASSERT_TRUE(prezzo);
    EXPECT_TRUE(prezzo->text().startsWith(QStringLiteral("\u20AC")))
        << prezzo->text().toStdString();
    EXPECT_TRUE(prezzo->text().contains(QLatin1Char('0')));
    salvaPng(QStringLiteral("mensa_home"));

    // Tomorrow's menu replaces the list.
    clicca(QStringLiteral("day_2026-03-10"));
    // Compares the whole list, so today's dishes must have gone as well as tomorrow's arrived.
    ASSERT_TRUE(presto([&] { return nomi(home) == QStringList{"Risotto"}; }));
}

// From 1280 up the dishes stand in a column 40 % of the window wide (the
// page's own width is capped below the window's); narrower, the whole page.
TEST_F(HomePagina, TheColumnIsFortyPerCentOfTheWindow) {
    piatto(QStringLiteral("p"), QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35, oggi());
    MensaHomeV2Widget *home = apriHome();
    ASSERT_TRUE(home);
    auto *colonna = home->findChild<QWidget *>(QStringLiteral("mensa_colonna"));
    ASSERT_TRUE(colonna);
    // 40 % of a window 1280 wide is 512. After the resize below, 1440 gives 576.
    EXPECT_EQ(colonna->width(), 512);
    ASSERT_TRUE(presto([&] { return home->piattiMostrati().size() == 1; }));
    settle();
    // The list's area runs down to the orders link: no empty band between.
    auto *lista = trova(QStringLiteral("menu_del_giorno"));
    auto *link = trova(QStringLiteral("link_ordini"));
    ASSERT_TRUE(lista && link);
    // Both edges are mapped to the page so that they can be subtracted. A gap of up to 12 pixels
    // is accepted.
    const int fineLista = lista->mapTo(home, QPoint(0, lista->height())).y();
    const int inizioLink = link->mapTo(home, QPoint(0, 0)).y();
    EXPECT_LE(inizioLink - fineLista, 12) << fineLista << " " << inizioLink;
    m_app->window()->resize(1440, 900);
    settle();
    EXPECT_EQ(colonna->width(), 576);
    salvaPng(QStringLiteral("mensa_home_1440"));
    m_app->window()->resize(1000, 900);
    settle();
    // At 1000 the window is under the 1280 threshold, so the column takes the page's width less
    // 24.
    EXPECT_EQ(colonna->width(), home->width() - 24);
}

TEST_F(HomePagina, ATapWritesTheWeekdayThenOpensTheDish) {
    piatto(QStringLiteral("p"), QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35, oggi());
    MensaHomeV2Widget *home = apriHome();
    ASSERT_TRUE(presto([&] { return home->piattiMostrati().size() == 1; }));
    clicca(QStringLiteral("piatto_p"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaOrdinaProdottoV2Widget")));
    // The weekday is stored by its English name, whatever the language of the page. Checking it
    // once the dish page is up shows that the tap had already written it.
    EXPECT_EQ(leggi(QStringLiteral("users/") + m_uidAnna).value(QStringLiteral("dataStringa")),
              QStringLiteral("Monday"));

    safePop(paginaCorrente());
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")));
    clicca(QStringLiteral("link_ordini"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaListaOrdiniV2Widget")));
}

TEST_F(HomePagina, OpeningRoutesTheLaunchingNotificationThenWritesTheWeekday) {
    messaging::RemoteMessage m;
    m.id = QStringLiteral("lancio");
    m.data.insert(QStringLiteral("type"), QStringLiteral("approvazione_timbratura"));
    // Injected before the page opens, since opening it is what picks up the launching message.
    m_messaging->injectLaunchingMessage(m);
    apriHome();
    // Moves the test clock by hand, so the delay passes without a real wait.
    m_clock.advance(600ms);
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
    // Polled because the weekday is written after the routing and may not be stored yet when the
    // calendar page appears.
    EXPECT_TRUE(presto([&] {
        return leggi(QStringLiteral("users/") + m_uidAnna).value(QStringLiteral("dataStringa")) ==
               QStringLiteral("Monday");
    }));
}

} // namespace
} // namespace orv::test
