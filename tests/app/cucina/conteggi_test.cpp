/*
 * Seeds counter documents in app2OrdiniRaggruppati, opens the ChefListaOrdiniV2 page and reads
 * back the count rows it draws. Rows are compared as name=quantity text taken from the widgets, so
 * one comparison covers filtering, order and figures. The page updates some time after a write or
 * a click, hence the timed waits before the checks. The first test covers filtering, an update
 * while the page is open and a change of day; the second covers the state kept while other pages
 * lie on top.
 */
#include "cucina_fixture.h"
#include "cucina_operatori/chef_lista_ordini_v2_widget.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::test {
namespace {

class ConteggiTest : public CucinaTest {
protected:
    // Calling this again with the same id changes that counter instead of adding one: c3 is
    // written with quantity 0 and later with 1.
    void contatore(const QString &id, const QString &nome, int quantita, const QDateTime &menu,
                   const QString &cucina = QStringLiteral("K1")) {
        scrivi(QStringLiteral("app2OrdiniRaggruppati/") + id, {{"nome", nome},
                                                               {"quantita", quantita},
                                                               {"dataMenu", menu},
                                                               {"cucina", cucina},
                                                               {"categoria", "Primo"},
                                                               {"ingredienti", "Sugo"}});
    }
    // Keeps the order in which findChildren yields the rows and leaves hidden ones out. mid(10)
    // drops the ten characters of conteggio_, so conteggio_Zuppa with the label 3 becomes Zuppa=3.
    QStringList righe() const {
        QStringList out;
        for (QWidget *w : paginaCorrente()->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("conteggio_")) && w->isVisible())
                out << w->objectName().mid(10) + QLatin1Char('=') +
                           w->findChild<QLabel *>(QStringLiteral("quantita_conteggio"))->text();
        return out;
    }
};

TEST_F(ConteggiTest, OrdineSenzaQuantitaZeroESeguono) {
    contatore("c1", "Zuppa", 3, roma(7, 13));
    contatore("c2", "Arrosto", 2, roma(7, 13));
    contatore("c3", "Annullato", 0, roma(7, 13));
    contatore("c4", "Mela", 1, roma(7, 12));
    contatore("c5", "Altrove", 4, roma(7, 13), QStringLiteral("K2"));
    contatore("c6", "Domani", 4, roma(8, 13));
    apri(QStringLiteral("ChefListaOrdiniV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaOrdiniV2Widget")));
    auto *pagina = qobject_cast<ChefListaOrdiniV2Widget *>(paginaCorrente());
    ASSERT_TRUE(QTest::qWaitFor(
        [pagina] { return pagina->conteggi() && pagina->conteggi()->contatori(); }, 5000));
    settle();
    // Three of the six counters remain: c3 has quantity 0, c5 belongs to K2 and c6 is for the 8th.
    // Mela leads with the earlier menu hour, 12 against 13, and Arrosto precedes Zuppa despite its
    // later id.
    EXPECT_EQ(righe(), (QStringList{"Mela=1", "Arrosto=2", "Zuppa=3"}));
    EXPECT_EQ(trova(QStringLiteral("conteggio_Zuppa"))->height(), 96);
    salvaPng(QStringLiteral("conteggi_cucina"));
    // An order of the day shows at once; the other day follows the calendar.
    contatore("c3", "Annullato", 1, roma(7, 13));
    ASSERT_TRUE(QTest::qWaitFor([this] { return righe().size() == 4; }, 3000));
    clicca(QStringLiteral("day_2026-01-08"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return righe() == QStringList{"Domani=4"}; }, 3000));
}

// Let go under two other pages, the orders page comes back on the day and
// the week chosen and with the view where it was left.
TEST_F(ConteggiTest, SottoDuePagineTieneGiornoSettimanaERiga) {
    // Quantities start at 1 because a counter at zero gets no row.
    for (int i = 0; i < 30; ++i)
        contatore(QStringLiteral("c%1").arg(i),
                  QStringLiteral("Piatto %1").arg(i, 2, 10, QLatin1Char('0')), i + 1, roma(30, 13));
    apri(QStringLiteral("ChefListaOrdiniV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefListaOrdiniV2Widget")));
    clicca(QStringLiteral("calendar_pick"));
    scegliData(QDate(2026, 1, 30));
    // Moves the shown week away from the selected day, so that the two can be checked separately
    // after the return.
    clicca(QStringLiteral("calendar_next_week"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return righe().size() == 30; }, 5000));
    settle();
    // Finds the bar afresh at each call, through the visible scroll area that holds the first row,
    // so no pointer is kept across the return to the page.
    const auto barra = [this]() -> QScrollBar * {
        for (QScrollArea *area : paginaCorrente()->findChildren<QScrollArea *>())
            if (!area->isHidden() &&
                area->isAncestorOf(trova(QStringLiteral("conteggio_Piatto 00"))))
                return area->verticalScrollBar();
        return nullptr;
    };
    ASSERT_TRUE(barra());
    barra()->setValue(barra()->maximum() / 2 + 7);
    settle();
    const int valore = barra()->value();
    // The bar clamps to its maximum, so this passes only if the list really scrolls: a maximum of
    // 7 would give 7 and fail, 8 gives 8.
    ASSERT_GT(valore, 7);
    const QDate settimana =
        trova<TesselFlowCalendar>(QStringLiteral("calendario"))->shownWeek().first();
    ASSERT_GT(settimana, QDate(2026, 1, 30));

    ASSERT_TRUE(copriETorna(QStringLiteral("orv::ChefListaOrdiniV2Widget")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return righe().size() == 30; }, 5000));
    auto *calendario = trova<TesselFlowCalendar>(QStringLiteral("calendario"));
    ASSERT_TRUE(calendario);
    EXPECT_EQ(calendario->selectedDay().date().toString(Qt::ISODate), QStringLiteral("2026-01-30"));
    EXPECT_EQ(calendario->shownWeek().first(), settimana);
    // The position is polled because it may be restored after the rows appear; -1 in the failure
    // text means that no bar was found.
    EXPECT_TRUE(QTest::qWaitFor([&] { return barra() && barra()->value() == valore; }, 3000))
        << (barra() ? barra()->value() : -1) << " " << valore;
    salvaPng(QStringLiteral("ordini_cucina_dopo_indietro"));
}

} // namespace
} // namespace orv::test
