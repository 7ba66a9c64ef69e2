/*
 * Follows a kitchen user through the day's menu: listing the dishes, deleting one, copying a whole
 * day onto another, and coming back after other pages covered it. The fixture stores dishes and
 * order counters, opens the route and waits until both have been read, since the delete buttons
 * depend on the counters as well as on the dishes. Most tests act on widgets found by object name,
 * then check the message shown and the dishes stored. The copy and delete rules, the wording of
 * the question and the diet colours are also checked directly as plain functions, without a page.
 */
#include "cucina_fixture.h"
#include "cucina_operatori/chef_menu_v2_widget.h"
#include "cucina_operatori/menu_giornata.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::test {
namespace {

// Cards are found as "piatto_" plus the document id, so the short ids given to `piatto` are also
// the handles the tests use later.
class MenuCucinaTest : public CucinaTest {
protected:
    void apriMenu() {
        apri(QStringLiteral("ChefMenuV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefMenuV2Widget")));
        attendiMenu();
    }
    // The page shown, once its dishes and their counters have been read.
    void attendiMenu() {
        // Asks the app for the current page instead of trusting the old pointer, so it also serves
        // a page built again after being covered.
        pagina = qobject_cast<ChefMenuV2Widget *>(paginaCorrente());
        ASSERT_TRUE(pagina);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // An empty day passes too, since `piatti()` only has to be there. The counters
                // matter because every delete is blocked until they arrive: a test looking sooner
                // would find all buttons disabled.
                return pagina->menu() && pagina->menu()->piatti() &&
                       pagina->menu()->contatoriCaricati();
            },
            5000));
        settle();
    }
    // Hidden labels are skipped because a redrawn list can leave the old one in the tree for a
    // while, and its names would then appear twice.
    QStringList nomiMostrati() const {
        QStringList nomi;
        for (QLabel *l : pagina->findChildren<QLabel *>(QStringLiteral("nome_piatto")))
            if (l->isVisible())
                nomi << l->text();
        return nomi;
    }
    // Null when the card or its button is not there, so a caller that polls during a redraw checks
    // the pointer first.
    QAbstractButton *elimina(const QString &id) const {
        QWidget *card = trova(QStringLiteral("piatto_") + id);
        return card ? card->findChild<QAbstractButton *>(QStringLiteral("azioneElimina")) : nullptr;
    }
    // The document id is the dish name, so a second call for the same name overwrites that
    // counter. A counter is tied to a dish by name and menu time, not by the dish's id.
    void contatore(const QString &nome, int quantita, const QDateTime &menu) {
        scrivi(QStringLiteral("app2OrdiniRaggruppati/") + nome,
               {{"nome", nome}, {"quantita", quantita}, {"dataMenu", menu}, {"cucina", "K1"}});
    }
    ChefMenuV2Widget *pagina = nullptr;
};

// Stores seven dishes of which five belong on the page, then goes through their order, the labels
// on the cards, which deletes are blocked, and the confirmation.
TEST_F(MenuCucinaTest, OrdineEliminazioneEConferma) {
    piatto("a", "Pasta", roma(7, 13),
           {{"categoria", "Primo"}, {"abitudiniAlimentari", "Onnivoro"}});
    piatto("b", "Pollo", roma(7, 13),
           {{"categoria", "Secondo"},
            {"abitudiniAlimentari", "Vegetariano"},
            {"apportoCalorico", QStringList{"alto"}}});
    // No category: the dish must still be listed, and it comes last.
    piatto("c", "Senza Categoria", roma(7, 13), {{"abitudiniAlimentari", "Vegano"}});
    piatto("d", "Torta", roma(7, 13), {{"categoria", "Dolce"}, {"price", 4.75}});
    piatto("e", "Presto", roma(7, 12), {{"categoria", "Primo"}});
    // Another kitchen's dish and, on the next line, one from the day before: neither is shown, but
    // both count in `piatti()`, which reads the whole collection.
    piatto("altra", "Altrove", roma(7, 13), {{"cucina", "K2"}});
    piatto("ieri", "Ieri", roma(6, 13));
    contatore(QStringLiteral("Pasta"), 0, roma(7, 13));
    apriMenu();
    // Menu time comes first, so "Presto" at 12:00 leads. Among the dishes at 13:00 the second
    // course precedes the first, then the dessert, then the dish without a category.
    EXPECT_EQ(nomiMostrati(),
              (QStringList{"Presto", "Pollo", "Pasta", "Torta", "Senza Categoria"}));
    EXPECT_TRUE(trova(QStringLiteral("copiaGiornata")));
    QWidget *pollo = trova(QStringLiteral("piatto_b"));
    EXPECT_TRUE(pollo->findChild<QLabel *>(QStringLiteral("piatto_speciale")));
    // 5.5 is the price `piatto` fills in when none is given; the card shows two decimals and a
    // comma.
    EXPECT_EQ(pollo->findChild<QLabel *>(QStringLiteral("prezzo_piatto"))->text(),
              QStringLiteral("€5,50"));
    EXPECT_EQ(trova(QStringLiteral("piatto_d"))
                  ->findChild<QLabel *>(QStringLiteral("prezzo_piatto"))
                  ->text(),
              QStringLiteral("€4,75"));
    // A diet is a pill; a dish without one shows no empty chip.
    EXPECT_EQ(pollo->findChild<QLabel *>(QStringLiteral("dieta_piatto"))->text(),
              QStringLiteral("Vegetariano"));
    EXPECT_FALSE(
        trova(QStringLiteral("piatto_d"))->findChild<QLabel *>(QStringLiteral("dieta_piatto")));
    salvaPng(QStringLiteral("menu_cucina"));
    // The bar's "Mensa" icon is dark on its yellow: no white pixel in the button.
    QWidget *mensa = trova(QStringLiteral("bottone_sinistra"));
    ASSERT_TRUE(mensa);
    const QImage bottone = mensa->grab().toImage();
    int bianchi = 0;
    // Inside the rounded border, where only the fill, the icon and the word are.
    for (int y = 6; y < bottone.height() - 6; ++y)
        for (int x = 14; x < bottone.width() - 14; ++x) {
            const QColor c = bottone.pixelColor(x, y);
            // The comparison adds 0 or 1. All three channels must exceed 235, so nearly white edge
            // pixels count while a yellow, low in blue, does not.
            bianchi += c.red() > 235 && c.green() > 235 && c.blue() > 235;
        }
    EXPECT_EQ(bianchi, 0);

    // A counter at quantity 0 and a dish at 12:00 block; the others do not.
    EXPECT_FALSE(elimina("a")->isEnabled());
    EXPECT_EQ(elimina("a")->toolTip(), QStringLiteral("Già ordinato: non eliminabile"));
    EXPECT_FALSE(elimina("e")->isEnabled());
    EXPECT_TRUE(elimina("b")->isEnabled());
    EXPECT_EQ(elimina("b")->toolTip(), QStringLiteral("Elimina"));
    // An order arriving blocks at once.
    contatore(QStringLiteral("Pollo"), 1, roma(7, 13));
    // The counter is written while the page is open, so the change must come through the page's
    // own listening. The null check covers a moment in which the card is being redrawn.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return elimina("b") && !elimina("b")->isEnabled(); }, 3000));

    // The confirmation: "Annulla" keeps, "Elimina" deletes.
    QTest::mouseClick(elimina("c"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_title")); }, 3000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_title"))->text(),
              QStringLiteral("Eliminare \"Senza Categoria\"?"));
    clicca(QStringLiteral("dialog_cancel"));
    settle();
    // The five dishes on show plus the other kitchen's and yesterday's: cancelling removed none.
    EXPECT_EQ(piatti().size(), 7);
    QTest::mouseClick(elimina("c"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_confirm")); }, 3000));
    clicca(QStringLiteral("dialog_confirm"));
    // The card goes once the deletion has reached the page, so the count is read after this wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !trova(QStringLiteral("piatto_c")); }, 3000));
    EXPECT_EQ(piatti().size(), 6);
}

// Copies Wednesday's three dishes four ways: onto the same day, an empty day, a day holding two of
// them, and that day again once complete. The order matters, as each count of stored dishes
// includes the copies made before.
TEST_F(MenuCucinaTest, CopiaGiornata) {
    piatto("x", "Pasta", roma(7, 13),
           {{"categoria", "Primo"}, {"allergieLista", QStringList{"Glutine"}}});
    piatto("y", "Pollo", roma(7, 13), {{"categoria", "Secondo"}});
    // A price over 1000 € is copied like any other.
    piatto("z", "Torta", roma(7, 13), {{"categoria", "Dolce"}, {"price", 1500.0}});
    // Blanks and capitals differ from "Pasta" and "Pollo" on the 7th, yet both count as already
    // present, so only "Torta" is missing on the 9th.
    piatto("t1", " pasta", roma(9, 13));
    piatto("t2", "POLLO ", roma(9, 13));
    apriMenu();

    // Onto the day on show.
    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 7));
    EXPECT_EQ(messaggio(),
              QStringLiteral("Il giorno scelto è quello già visualizzato: scegli un altro giorno"));

    // Onto an empty day: no question.
    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 8));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Copiati 3 piatti sul 08/01"); }, 3000));
    QList<App2MenuRecord> giorno8;
    // The copy changes the day and keeps the hour: 13:00 on the 7th becomes 13:00 on the 8th.
    for (const App2MenuRecord &p : piatti())
        if (p.dataMenu() == roma(8, 13))
            giorno8 << p;
    ASSERT_EQ(giorno8.size(), 3);
    for (const App2MenuRecord &p : giorno8) {
        EXPECT_EQ(p.cucina(), QStringLiteral("K1"));
        // Ordering closes at 14:00 on the day before the menu, so the copy's value follows the
        // target day: the 7th for a menu on the 8th.
        EXPECT_EQ(p.dataOrdinabile(), roma(7, 14));
        // The list of allergies comes over from the source, while `numeroUnita` is 35 although the
        // source was written without one.
        if (p.name() == QLatin1String("Pasta")) {
            EXPECT_EQ(p.allergieLista(), QStringList{"Glutine"});
            EXPECT_EQ(p.numeroUnita(), 35);
        }
        if (p.name() == QLatin1String("Torta")) {
            EXPECT_EQ(p.price(), 1500.0);
        }
    }

    // One to copy, two present: the question, then a failed batch.
    falliscanoCommit(QStringLiteral("unavailable"));
    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 9));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_title")); }, 3000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_title"))->text(),
              QStringLiteral("Il 09/01 ha già dei piatti: verrà copiato 1 piatto mancante, 2 sono "
                             "già presenti e verranno saltati. Continuare?"));
    salvaPng(QStringLiteral("menu_cucina_copia"));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Copia non riuscita, riprova"); }, 3000));
    // Five dishes written by the test and three copied onto the 8th: the failed batch left nothing
    // behind.
    EXPECT_EQ(piatti().size(), 8);

    falliscanoCommit(QString());
    // The same copy again, now with commits going through. The question returns because the failed
    // try wrote nothing.
    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 9));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_confirm")); }, 3000));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Copiato 1 piatto sul 09/01"); }, 3000));
    EXPECT_EQ(piatti().size(), 9);

    // Every name present: only the message.
    clicca(QStringLiteral("copiaGiornata"));
    // "Torta" is now on the 9th too, so nothing is missing and no question is asked.
    scegliData(QDate(2026, 1, 9));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return messaggio() == QStringLiteral("Tutti i piatti sono già presenti sul 09/01");
        },
        3000));
}

// A dish without a price cannot be copied: it is neither counted in the
// question nor written, and with nothing else to copy nothing is written.
TEST_F(MenuCucinaTest, CopiaGiornataSenzaPrezzo) {
    piatto("x", "Pasta", roma(7, 13), {{"categoria", "Primo"}});
    // The invalid QVariant still puts the key "price" in the map, so `piatto` does not fill in
    // 5.5. Leaving the key out would give the dish a price.
    piatto("y", "Zuppa", roma(7, 13), {{"categoria", "Primo"}, {"price", QVariant()}});
    piatto("w", "Pollo", roma(7, 13), {{"categoria", "Secondo"}});
    piatto("t1", "Pollo", roma(9, 13));
    apriMenu();

    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 9));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_title")); }, 3000));
    // Three dishes on the 7th, but the question speaks of two: "Pasta" to copy and "Pollo" already
    // there. "Zuppa" appears in neither number.
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_title"))->text(),
              QStringLiteral("Il 09/01 ha già dei piatti: verrà copiato 1 piatto mancante, 1 è "
                             "già presente e verrà saltato. Continuare?"));
    // The question's buttons are the theme's, not the toolkit's purple.
    for (const char *b : {"dialog_confirm", "dialog_cancel"})
        EXPECT_FALSE(trova(QLatin1String(b))->styleSheet().contains(QLatin1String("103,80,164")))
            << b;
    salvaPng(QStringLiteral("menu_cucina_copia_senza_prezzo"));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Copiato 1 piatto sul 09/01"); }, 3000));
    // Four dishes written by the test plus the copied "Pasta".
    EXPECT_EQ(piatti().size(), 5);

    // Now only the priceless dish is missing there: said, and nothing written.
    const int prima = commitEseguiti();
    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 9));
    ASSERT_TRUE(QTest::qWaitFor([this] { return messaggio() == kNessunPiattoCopiabile; }, 3000));
    EXPECT_FALSE(trova(QStringLiteral("dialog_title")));
    EXPECT_EQ(commitEseguiti(), prima);
    EXPECT_EQ(piatti().size(), 5);

    // The same onto an empty day, where no question is asked.
    piatto("x", "Pasta", roma(7, 13), {{"categoria", "Primo"}, {"price", QVariant()}});
    // Same ids as before, so the two dishes lose their price and none is added: the day now holds
    // nothing that can be copied. `prima` is still the value compared with at the end, across
    // these fixture writes.
    piatto("w", "Pollo", roma(7, 13), {{"categoria", "Secondo"}, {"price", QVariant()}});
    settle();
    clicca(QStringLiteral("copiaGiornata"));
    scegliData(QDate(2026, 1, 12));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The second condition also keeps the constant itself from being a "Copiati 0 piatti"
            // kind of text.
            return messaggio() == kNessunPiattoCopiabile &&
                   !messaggio().startsWith(QStringLiteral("Copiati"));
        },
        3000));
    settle();
    EXPECT_EQ(commitEseguiti(), prima);
    EXPECT_EQ(piatti().size(), 5);
}

// The dishes have arrived when the counters' query is refused: the dishes
// stay, the failure shows above them and every delete stays blocked.
TEST_F(MenuCucinaTest, ContatoriRifiutatiDopoIPiatti) {
    piatto("a", "Pasta", roma(7, 13), {{"categoria", "Primo"}});
    piatto("b", "Pollo", roma(7, 13), {{"categoria", "Secondo"}});
    // Holds back only the listening on the counters' collection; the one on the dishes goes
    // through, which fixes the order in which the two arrive.
    trattieniAscolti([](const db::Query &q) {
        return q.collection().id() == QLatin1String("app2OrdiniRaggruppati");
    });
    // `apriMenu` cannot be used here: it waits for the counters, which are held back, and would
    // time out.
    apri(QStringLiteral("ChefMenuV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefMenuV2Widget")));
    pagina = qobject_cast<ChefMenuV2Widget *>(paginaCorrente());
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("piatto_b")); }, 5000));
    ASSERT_FALSE(pagina->menu()->contatoriCaricati());
    EXPECT_FALSE(trova(QStringLiteral("errore_contatori")));

    // The result is the number of listenings refused; exactly one means the filter caught the
    // counters' query and nothing else.
    ASSERT_EQ(rifiutaAscoltiTrattenuti(QStringLiteral("permission-denied")), 1);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("errore_contatori")); }, 3000));
    settle();
    EXPECT_EQ(nomiMostrati(), (QStringList{"Pollo", "Pasta"}));
    EXPECT_EQ(trova(QStringLiteral("errore_contatori"))
                  ->findChild<QLabel *>(QStringLiteral("errore_lettura_testo"))
                  ->text(),
              QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina."));
    EXPECT_TRUE(trova(QStringLiteral("copiaGiornata")));
    // Neither dish has a counter, so what blocks them is not knowing: without the counters the
    // page cannot tell that a dish is free. Copying does not need them and stays available.
    EXPECT_FALSE(elimina("a")->isEnabled());
    EXPECT_FALSE(elimina("b")->isEnabled());
    salvaPng(QStringLiteral("menu_cucina_contatori_rifiutati"));
}

// Under two other pages the menu holds none of its dishes. Back on top it
// reads them again: the day chosen, the week shown, a change written while it
// was covered, and the dish it was scrolled to, kept while new readings come.
TEST_F(MenuCucinaTest, CopertoDaDuePagineTornaComeLoAvevaLasciato) {
    // Two-digit numbers, so 7 gives "p07" and "Piatto 07". All are on the 30th, which leaves the
    // opening day, the 7th, empty.
    for (int i = 0; i < 24; ++i)
        piatto(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
               QStringLiteral("Piatto %1").arg(i, 2, 10, QLatin1Char('0')), roma(30, 13),
               {{"categoria", "Primo"}});
    apriMenu();
    // Friday 30 January from the date chooser, then the next week on show.
    clicca(QStringLiteral("calendar_pick"));
    scegliData(QDate(2026, 1, 30));
    // Moves only the week on show; the chosen day stays the 30th, so the two must be restored
    // separately.
    clicca(QStringLiteral("calendar_next_week"));
    // Waiting for 24 dishes matters: the empty list of the 7th would satisfy `attendiMenu` before
    // the new day had been read.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return pagina->menu() && pagina->menu()->piatti() &&
                   pagina->menu()->piatti()->size() == 24 && pagina->menu()->contatoriCaricati();
        },
        5000));
    settle();
    // The dishes' scroll bar (a redrawn list leaves the old one hidden until it goes).
    const auto barra = [this]() -> QScrollBar * {
        for (QScrollArea *area : pagina->menu()->findChildren<QScrollArea *>())
            if (!area->isHidden())
                return area->verticalScrollBar();
        return nullptr;
    };
    ASSERT_TRUE(barra());
    // Far enough from both ends to be a real position, and part-way through a card, which the
    // check on `scarto` below insists on.
    barra()->setValue(barra()->maximum() / 2 + 7);
    settle();
    const int valore = barra()->value();
    const std::optional<AncoraCucina> cima = pagina->menu()->ancora();
    ASSERT_TRUE(cima && cima->riga.startsWith(QStringLiteral("piatto_p")));
    ASSERT_GT(cima->scarto, 0);

    // "piatto_" has 7 characters, so "piatto_p11" gives "p11". The dish changed while covered is
    // the very one the view is held on.
    const QString cambiato = cima->riga.mid(7);
    // The covered page is replaced by a new one, so the old pointer is dropped before it dangles;
    // `attendiMenu` sets it again.
    pagina = nullptr;
    ASSERT_TRUE(copriETorna(QStringLiteral("orv::ChefMenuV2Widget"), [&] {
        unisci(QStringLiteral("app2Menu/") + cambiato, {{"name", "Zuppa Nuova"}});
    }));
    ASSERT_NO_FATAL_FAILURE(attendiMenu());
    EXPECT_EQ(pagina->giorno().start.toString(Qt::ISODate), roma(30).toString(Qt::ISODate));
    auto *calendario = trova<TesselFlowCalendar>(QStringLiteral("calendario"));
    ASSERT_TRUE(calendario);
    EXPECT_EQ(calendario->selectedDay().date().toString(Qt::ISODate), QStringLiteral("2026-01-30"));
    // Weeks start on Sunday: 1 February 2026 is the Sunday after Friday the 30th. The title
    // follows this week, not the chosen day, hence "febbraio".
    EXPECT_EQ(calendario->shownWeek().first().toString(Qt::ISODate), QStringLiteral("2026-02-01"));
    EXPECT_EQ(calendario->title(), QStringLiteral("febbraio 2026"));
    EXPECT_EQ(pagina->menu()->piatti()->size(), 24);
    QWidget *card = trova(cima->riga);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("nome_piatto"))->text(),
              QStringLiteral("Zuppa Nuova"));
    // The bar can only reach its value once the cards are laid out again, so the check waits and
    // prints both numbers if it fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barra() && barra()->value() == valore; }, 3000))
        << barra()->value() << " " << valore;
    // Row and offset are compared as well as the bar, so the same dish must be at the top, cut at
    // the same point, even with its new name.
    const std::optional<AncoraCucina> dopo = pagina->menu()->ancora();
    ASSERT_TRUE(dopo);
    EXPECT_EQ(dopo->riga, cima->riga);
    EXPECT_EQ(dopo->scarto, cima->scarto);
    salvaPng(QStringLiteral("menu_cucina_dopo_indietro"));

    // The user scrolls on; an order arriving redraws the dishes and the view
    // stays where the user left it.
    barra()->setValue(valore - 150);
    settle();
    // Turns null when the old list is destroyed. Without waiting for that, the next check could
    // pass on the old bar, before the redraw had happened.
    const QPointer<QScrollBar> vecchia = barra();
    contatore(QStringLiteral("Piatto 00"), 1, roma(30, 13));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vecchia; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return barra()->value() == valore - 150; }, 3000))
        << barra()->value() << " " << valore - 150;
}

// A day with no dishes offers no copy, as there is nothing to take from it.
TEST_F(MenuCucinaTest, GiornoSenzaPiatti) {
    apriMenu();
    EXPECT_TRUE(nomiMostrati().isEmpty());
    EXPECT_FALSE(trova(QStringLiteral("copiaGiornata")));
}

// Builds a dish in memory, with no database. An invalid `prezzo` leaves the field out altogether.
// Tests on the fixture see the member `record` instead, which reads a stored dish.
App2MenuRecord record(const char *nome, QVariant prezzo = 5.0) {
    QVariantMap d{{"name", QString::fromLatin1(nome)}, {"cucina", "K1"}};
    if (prezzo.isValid())
        d.insert("price", prezzo);
    return App2MenuRecord(db::DocumentReference(QStringLiteral("app2Menu/") + nome), d);
}

// The rules behind the page, called directly: which dishes are copied, the wording for one and for
// several, when a delete is blocked, and the colour of each diet.
TEST(MenuGiornata, RegoleDiCopiaEdEliminazione) {
    EXPECT_EQ(normalizzaNomePiatto(QStringLiteral("  Pasta AL Sugo ")),
              QStringLiteral("pasta al sugo"));
    // Names are compared with those of the target day and not with each other: "Pasta" and "pasta
    // " are both copied, "Pollo" matches " POLLO", and "x" matches nothing.
    const auto [copia, presenti] = piattiDaCopiare(
        {record("Pasta"), record("Pollo"), record("pasta "), record("Torta")}, {" POLLO", "x"});
    QStringList nomi;
    for (const auto &p : copia)
        nomi << p.name();
    EXPECT_EQ(nomi, (QStringList{"Pasta", "pasta ", "Torta"}));
    ASSERT_EQ(presenti.size(), 1);
    // A dish without a price, or kept above the ceiling, is left out of the
    // copy; the ceiling itself is copied.
    const QDateTime otto(QDate(2026, 1, 8), QTime(0, 0), core::romeTimeZone());
    EXPECT_EQ(
        campiCopiaGiornoMenu({record("A"), record("B", QVariant()), record("C")}, otto).size(), 2);
    // The ceiling is 10000 inclusive: "D" at exactly that price and "G" pass, while 10000.01 and
    // 1e308 are left out.
    const QList<App2MenuRecord> caro = {record("D", 10000.0), record("E", 10000.01),
                                        record("F", 1e308), record("G", 4.75)};
    const QList<db::Map> copie = campiCopiaGiornoMenu(caro, otto);
    ASSERT_EQ(copie.size(), 2);
    EXPECT_EQ(copie.at(0).value("name"), db::Value("D"));
    EXPECT_EQ(copie.at(0).value("price"), db::Value(10000.0));
    EXPECT_EQ(copie.at(1).value("name"), db::Value("G"));
    // The dishes offered for copying and the fields written must agree, or the question would
    // announce a number different from what is stored.
    EXPECT_EQ(piattiCopiabili(caro, otto).size(), 2);

    // With none already present, the part about skipped dishes disappears; verb and noun follow
    // each count on its own, as the next case shows with 3 and 1.
    EXPECT_EQ(_messaggioConferma(QStringLiteral("09/01"), 1, 0),
              QStringLiteral("Il 09/01 ha già dei piatti: verrà copiato 1 piatto mancante. "
                             "Continuare?"));
    EXPECT_EQ(_messaggioConferma(QStringLiteral("09/01"), 3, 1),
              QStringLiteral("Il 09/01 ha già dei piatti: verranno copiati 3 piatti mancanti, 1 "
                             "è già presente e verrà saltato. Continuare?"));
    EXPECT_EQ(esitoCopiaGiornata(1, QStringLiteral("08/01")),
              QStringLiteral("Copiato 1 piatto sul 08/01"));
    // Zero takes the plural, like any count other than one.
    EXPECT_EQ(esitoCopiaGiornata(0, QStringLiteral("08/01")),
              QStringLiteral("Copiati 0 piatti sul 08/01"));

    const QDateTime menu(QDate(2026, 1, 7), QTime(13, 0), core::romeTimeZone());
    const QSet<QString> ordinati{QStringLiteral("Pasta")};
    struct Caso {
        const char *nome;
        bool caricati;
        QDateTime ora;
        const char *piatto;
        bool bloccato;
    };
    // Each case changes one thing from the free "Torta" at 13:00. The second subtracts 3600
    // seconds, which gives 12:00. Here "pasta" is not held by an order for "Pasta": the name must
    // match exactly, unlike in the copy.
    const Caso casi[] = {
        {"contatori in arrivo", false, menu, "Torta", true},
        {"altra ora", true, menu.addSecs(-3600), "Torta", true},
        {"ordinato", true, menu, "Pasta", true},
        {"nome diverso per maiuscole", true, menu, "pasta", false},
        {"libero", true, menu, "Torta", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(
            eliminazioneBloccata(c.caricati, c.ora, menu, ordinati, QString::fromLatin1(c.piatto)),
            c.bloccato)
            << c.nome;

    // Magenta is far from both fixed colours, so a result equal to it can only be the accent
    // passed in. An empty diet gets the same colour as "Onnivoro".
    const QColor accent(Qt::magenta);
    EXPECT_EQ(coloreDieta(QStringLiteral("Vegetariano"), accent), QColor(0xA8, 0xD8, 0xA8));
    EXPECT_EQ(coloreDieta(QStringLiteral("Vegano"), accent), accent);
    EXPECT_EQ(coloreDieta(QStringLiteral("Onnivoro"), accent), QColor(0xFB, 0xE3, 0x8B));
    EXPECT_EQ(coloreDieta(QString(), accent), QColor(0xFB, 0xE3, 0x8B));
}

// The question closed with Esc or a click outside copies nothing; a copy
// whose write is pending when the page is left is written, with no message.
TEST_F(MenuCucinaTest, CopiaGiornataChiusaOPaginaLasciata) {
    piatto("x", "Pasta", roma(7, 13), {{"categoria", "Primo"}});
    piatto("t1", "Riso", roma(9, 13));
    apriMenu();
    const qsizetype prima = piatti().size();
    // Both ways of closing run against the same question: the 9th already holds "Riso", so "Pasta"
    // cannot be copied there without asking.
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "clic fuori");
        clicca(QStringLiteral("copiaGiornata"));
        scegliData(QDate(2026, 1, 9));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_confirm")); }, 3000));
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        ASSERT_FALSE(aperti.isEmpty());
        if (esc)
            QTest::keyClick(aperti.last(), Qt::Key_Escape);
        else
            QTest::mouseClick(aperti.last(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !trova(QStringLiteral("dialog_confirm")); }, 3000));
        // Time for a copy started by mistake to be written before the dishes are counted.
        QTest::qWait(50);
        settle();
        EXPECT_EQ(piatti().size(), prima);
    }

    trattieniScritture();
    clicca(QStringLiteral("copiaGiornata"));
    // The 8th is empty, so no question comes in between and the write starts at once, only to be
    // held.
    scegliData(QDate(2026, 1, 8));
    // The page may be left only after the write has been queued; popping sooner would not test a
    // copy already under way.
    ASSERT_TRUE(QTest::qWaitFor([this] { return scrittureInAttesa() > 0; }, 3000));
    QPointer<ChefMenuV2Widget> lasciata(pagina);
    m_app->router()->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lasciata.isNull(); }, 5000));
    pagina = nullptr;
    rilasciaScritture();
    ASSERT_TRUE(QTest::qWaitFor([this] { return scrittureInAttesa() == 0; }, 3000));
    QTest::qWait(50);
    settle();
    // The one dish of the 7th is now on the 8th as well: destroying the page did not withdraw the
    // pending write.
    EXPECT_EQ(piatti().size(), prima + 1);
    EXPECT_NE(messaggio(), QStringLiteral("Copiato 1 piatto sul 08/01"));
}

} // namespace
} // namespace orv::test
