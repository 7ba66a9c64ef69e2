/*
 * Drives the kitchen's dish edit page through its widgets and checks what ends up in the database.
 * A test seeds a dish, and where needed order lines and day counters, then opens the page, waits
 * for its form to be ready, types and clicks, and waits for the form's state to change before
 * reading the documents back. The dish has to be stored first, because the page is handed a record
 * read at opening. Refusals are checked from both sides: the message shown, and a state, record or
 * commit count that has not moved.
 */
#include "cucina_fixture.h"
#include "cucina_operatori/chef_modifica_prodotto_widget.h"
#include "platform/db/path.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

namespace orv::test {
namespace {

// The helpers and the waiting lambdas share one page pointer. A test that moves to a second dish
// must point it at the new page before waiting for the form.
class ModificaPiattoTest : public CucinaTest {
protected:
    // record(id) is read here, so the dish must already be stored. A failed ASSERT leaves this
    // helper but not the test that called it, and pagina then stays as it was, null on the first
    // opening.
    void apriModifica(const QString &id) {
        apri(QStringLiteral("ChefModificaProdotto"),
             {{QStringLiteral("prodottoSelezionatoDaChef"), QVariant::fromValue(record(id))}});
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefModificaProdottoWidget")));
        pagina = qobject_cast<ChefModificaProdottoWidget *>(paginaCorrente());
    }
    // Needs pagina set. The form may not exist yet when the page appears, so the wait tests the
    // pointer before asking whether it is ready, and settle runs before any field is looked up.
    void attendiModulo() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return pagina->modulo() && pagina->modulo()->pronto(); }, 5000));
        settle();
    }
    // The defaults match the dishes seeded here: kitchen K1, the same menu day and a price of 5.5.
    // A line shares name, day and kitchen with a counter, while menuRifRef can name a different
    // dish, which lets a test tell the two links apart.
    void riga(const QString &id, const QString &nome, const QString &piatto = QStringLiteral("p"),
              double prezzo = 5.5) {
        scrivi(QStringLiteral("app2Ordini/") + id,
               {{"nome", nome},
                {"dataMenu", roma(7, 13)},
                {"cucina", "K1"},
                {"prezzo", prezzo},
                {"categoria", "Primo"},
                {"menuRifRef",
                 QVariant::fromValue(db::DocumentReference(QStringLiteral("app2Menu/") + piatto))},
                {"quantita", 1}});
    }
    // The document id is fixed, so a test has room for one such counter. Its quantity is 0, yet
    // the dish is expected to count as ordered once it exists beside a line: its presence matters
    // here, not the number in it.
    void contatore(const QString &nome) {
        scrivi(QStringLiteral("app2OrdiniRaggruppati/cont"),
               {{"nome", nome}, {"dataMenu", roma(7, 13)}, {"cucina", "K1"}, {"quantita", 0}});
    }
    ChefModificaProdottoWidget *pagina = nullptr;
};

TEST_F(ModificaPiattoTest, OrdinatoDalVivoERinominaInUnSoloCommit) {
    piatto("p", "Pasta", roma(7, 13),
           {{"categoria", "Primo"}, {"abitudiniAlimentari", "Onnivoro"}});
    apriModifica(QStringLiteral("p"));
    attendiModulo();
    EXPECT_EQ(trova<QLabel>(QStringLiteral("data_menu"))->text(),
              QStringLiteral("Data Menu: 7/1/2026"));
    // The dish was seeded without a price, so 5.5 is the fixture's default. It lies between the
    // 5.0 and 6.0 of the lines added below, so a line repriced from the dish would show.
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_prezzo"))->text(), QStringLiteral("5.5"));
    EXPECT_TRUE(trova(QStringLiteral("campo_prezzo")));
    EXPECT_TRUE(trova(QStringLiteral("bottone_elimina")));
    salvaPng(QStringLiteral("modifica_piatto"));

    // Two orders arrive, the first charged before a change of the dish's
    // price, the second of another dish of the same name and day at another
    // price: price and delete go away at once.
    riga(QStringLiteral("r1"), QStringLiteral("Pasta"), QStringLiteral("p"), 5.0);
    // No dish called altra is written. This line must still follow the rename at the end, so lines
    // are expected to be found by what they share with the dish rather than by menuRifRef.
    riga(QStringLiteral("r2"), QStringLiteral("Pasta"), QStringLiteral("altra"), 6.0);
    contatore(QStringLiteral("Pasta"));
    // The page needs time to hear of the orders. The delete button is then checked without a wait
    // of its own, because the two must vanish together.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !trova(QStringLiteral("campo_prezzo")); }, 3000));
    EXPECT_FALSE(trova(QStringLiteral("bottone_elimina")));

    // An empty name is refused.
    digita(QStringLiteral("campo_nome"), QString());
    clicca(QStringLiteral("bottone_modifica"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("errore_nome"))->text(),
              QStringLiteral("Testo Obbligatorio"));
    EXPECT_EQ(record(QStringLiteral("p")).name(), QStringLiteral("Pasta"));

    // A rename, written as typed: the dish, both lines and the counter in one commit.
    digita(QStringLiteral("campo_nome"), QStringLiteral("pasta corta"));
    // Changing the category along with the name lets one save prove that both reach the order
    // lines.
    QTest::mouseClick(trova<TesselFlowChoiceChips>(QStringLiteral("chip_categoria"))->chip(5),
                      Qt::LeftButton);
    // Read right before the click, so the difference is the save alone. Four documents change (the
    // dish, r1, r2 and cont), and prima + 1 shows that they went together: a save split in two
    // would leave the rename half done if the second part failed.
    const int prima = commitEseguiti();
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    EXPECT_EQ(commitEseguiti(), prima + 1);
    const App2MenuRecord p = record(QStringLiteral("p"));
    EXPECT_EQ(p.name(), QStringLiteral("pasta corta"));
    EXPECT_EQ(p.categoria(), QStringLiteral("Piatto Unico"));
    EXPECT_EQ(p.numeroUnita(), 45);
    EXPECT_EQ(p.price(), 5.5);
    // Both lines follow the name and category; each keeps what it was charged.
    for (const auto &[id, prezzo] : {std::pair{"r1", 5.0}, std::pair{"r2", 6.0}}) {
        const QVariantMap r = leggi(QStringLiteral("app2Ordini/") + QString::fromLatin1(id));
        EXPECT_EQ(r.value("nome"), QStringLiteral("pasta corta")) << id;
        EXPECT_EQ(r.value("categoria"), QStringLiteral("Piatto Unico")) << id;
        EXPECT_EQ(r.value("prezzo").toDouble(), prezzo) << id;
    }
    EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/cont")).value("nome"),
              QStringLiteral("pasta corta"));
    auto *salva = trova<FFButtonWidget>(QStringLiteral("bottone_modifica"));
    EXPECT_EQ(salva->text(), QStringLiteral("Modificato"));
    EXPECT_FALSE(salva->isEnabled());
}

// A price typed while nobody had ordered the dish is not saved once an order
// has landed: the hidden field is back at the price the page opened with, a
// text that is not a price no longer stops the save, and no line is repriced.
// A line seen before its counter (the order still landing) keeps its price
// while the dish, not yet shown as ordered, takes the new one.
TEST_F(ModificaPiattoTest, IlPrezzoDigitatoPrimaDellOrdineNonVaSulleRighe) {
    struct Caso {
        const char *digitato;
        bool contatore;
        double prezzoPiatto;
    };
    // In the first row the counter arrives, the field is hidden and reset, and the dish stays at
    // 5.5. In the second the comma in 6,50 would be refused in a visible field, but once hidden
    // the text is dropped and the save goes through. In the third no counter comes, so the dish
    // takes 7.0 while its line stays at 5.5.
    const Caso casi[] = {{"7", true, 5.5}, {"6,50", true, 5.5}, {"7", false, 7.0}};
    for (int i = 0; i < 3; ++i) {
        const Caso &c = casi[i];
        SCOPED_TRACE(testing::Message() << c.digitato << (c.contatore ? " ordered" : " racing"));
        // Ids and names differ per pass, because orders are matched by name: with one shared name,
        // the counter of pass 0 would make the dish of pass 2 look ordered from the start.
        const QString id = QStringLiteral("p%1").arg(i);
        const QString nome = QStringLiteral("Pasta %1").arg(i);
        piatto(id, nome, roma(7, 13), {{"categoria", "Primo"}});
        if (i == 0)
            apriModifica(id);
        else
            m_app->router()->pushNamed(
                QStringLiteral("ChefModificaProdotto"), {},
                {{QStringLiteral("prodottoSelezionatoDaChef"), QVariant::fromValue(record(id))}});
        // The page of the previous pass is of the same class, so waiting for the class alone could
        // succeed too early on the old page. The dish id tells them apart, and the lambda moves
        // pagina along before attendiModulo uses it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pagina = qobject_cast<ChefModificaProdottoWidget *>(paginaCorrente());
                return pagina && pagina->prodottoSelezionatoDaChef() &&
                       pagina->prodottoSelezionatoDaChef()->reference().id() == id;
            },
            5000));
        attendiModulo();
        digita(QStringLiteral("campo_prezzo"), QString::fromLatin1(c.digitato));
        const QString rigaId = QStringLiteral("r%1").arg(i);
        riga(rigaId, nome, id, 5.5);
        if (c.contatore) {
            scrivi(QStringLiteral("app2OrdiniRaggruppati/c%1").arg(i),
                   {{"nome", nome}, {"dataMenu", roma(7, 13)}, {"cucina", "K1"}, {"quantita", 1}});
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return !trova(QStringLiteral("campo_prezzo")); }, 3000));
        } else {
            // Without a counter nothing visible changes, so the test waits for the line to reach
            // the form. Clicking sooner could save before the line is known, and the case would
            // then show nothing about its price.
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return pagina->modulo()->righe().size() == 1; }, 3000));
            EXPECT_TRUE(trova(QStringLiteral("campo_prezzo")));
        }
        clicca(QStringLiteral("bottone_modifica"));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
            3000));
        EXPECT_EQ(record(id).price(), c.prezzoPiatto);
        EXPECT_EQ(leggi(QStringLiteral("app2Ordini/") + rigaId).value("prezzo").toDouble(), 5.5);
        if (i == 1)
            salvaPng(QStringLiteral("modifica_piatto_ordinato"));
    }
}

// The edit page shows and saves the texts as stored and as typed.
TEST_F(ModificaPiattoTest, TestiComeScrittiSenzaMaiuscole) {
    piatto("p", "Pollo arrosto", roma(7, 13),
           {{"categoria", "Secondo"}, {"ingredienti", "Pollo, rosmarino, patate"}});
    apriModifica(QStringLiteral("p"));
    attendiModulo();
    auto *descrizione = trova<QPlainTextEdit>(QStringLiteral("campo_descrizione"));
    ASSERT_TRUE(descrizione);
    EXPECT_EQ(descrizione->toPlainText(), QStringLiteral("Pollo, rosmarino, patate"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_nome"))->text(),
              QStringLiteral("Pollo arrosto"));
    // Saving with nothing changed still ends in modificato and writes back the text the page
    // loaded. A name turned into Pollo Arrosto on the way in or out would show up in the stored
    // record.
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    EXPECT_EQ(record(QStringLiteral("p")).ingredienti(),
              QStringLiteral("Pollo, rosmarino, patate"));
    EXPECT_EQ(record(QStringLiteral("p")).name(), QStringLiteral("Pollo arrosto"));
}

// Covers the same rule for new text: the lower-case start of the description and the lower-case
// words in the name must survive both typing and saving.
TEST_F(ModificaPiattoTest, TestiDigitatiRestanoComeScritti) {
    piatto("p", "Pollo arrosto", roma(7, 13), {{"categoria", "Secondo"}});
    apriModifica(QStringLiteral("p"));
    attendiModulo();
    digita(QStringLiteral("campo_nome"), QStringLiteral("Pollo arrosto al limone"));
    digita(QStringLiteral("campo_descrizione"), QStringLiteral("pollo, limone e timo"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_nome"))->text(),
              QStringLiteral("Pollo arrosto al limone"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    EXPECT_EQ(record(QStringLiteral("p")).name(), QStringLiteral("Pollo arrosto al limone"));
    EXPECT_EQ(record(QStringLiteral("p")).ingredienti(), QStringLiteral("pollo, limone e timo"));
}

TEST_F(ModificaPiattoTest, PrezzoIllegibileEdEliminazione) {
    piatto("p", "Pasta", roma(7, 13), {{"price", 6.0}});
    apriModifica(QStringLiteral("p"));
    attendiModulo();
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_prezzo"))->text(), QStringLiteral("6"));
    // The comma is the point here, since the message asks for a dot as in 5.50. The text must not
    // be taken for 6 or 650.
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("6,50"));
    clicca(QStringLiteral("bottone_modifica"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("errore_prezzo"))->text(),
              QStringLiteral("Prezzo non valido: scrivi ad esempio 5.50"));
    EXPECT_EQ(pagina->modulo()->stato(), ModificaPiattoCucina::Stato::modificabile);
    clicca(QStringLiteral("bottone_elimina"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::eliminato; },
        3000));
    EXPECT_TRUE(leggi(QStringLiteral("app2Menu/p")).isEmpty());
    EXPECT_FALSE(trova(QStringLiteral("bottone_modifica")));
    EXPECT_EQ(trova<FFButtonWidget>(QStringLiteral("bottone_elimina"))->text(),
              QStringLiteral("Eliminato"));
}

// Enter in a one-line field presses "Modifica"; in the description it is a
// new line. A refused price is refused by Enter too, and a price over 1000 €
// is a price.
TEST_F(ModificaPiattoTest, InvioPremeModifica) {
    piatto("p", "Pasta", roma(7, 13), {{"categoria", "Primo"}, {"ingredienti", "Sugo"}});
    apriModifica(QStringLiteral("p"));
    attendiModulo();
    auto *descrizione = trova<QPlainTextEdit>(QStringLiteral("campo_descrizione"));
    ASSERT_TRUE(descrizione);
    descrizione->setFocus();
    // Keys go in at the cursor. From the start of the text, the same keys would give an empty line
    // followed by basilicoSugo.
    descrizione->moveCursor(QTextCursor::End);
    QTest::keyClick(descrizione, Qt::Key_Return);
    QTest::keyClicks(descrizione, QStringLiteral("basilico"));
    // Gives a save wrongly started by Return the time to show before the state is read.
    settle();
    EXPECT_EQ(pagina->modulo()->stato(), ModificaPiattoCucina::Stato::modificabile);
    EXPECT_EQ(descrizione->toPlainText(), QStringLiteral("Sugo\nbasilico"));

    digita(QStringLiteral("campo_prezzo"), QStringLiteral("-3"));
    // Enter has to take the same path as the button: -3 does read as a number, and is turned down
    // for its sign with a message of its own.
    QTest::keyClick(trova(QStringLiteral("campo_prezzo")), Qt::Key_Return);
    settle();
    EXPECT_EQ(trova<QLabel>(QStringLiteral("errore_prezzo"))->text(),
              QStringLiteral("Il prezzo non può essere negativo"));
    EXPECT_EQ(pagina->modulo()->stato(), ModificaPiattoCucina::Stato::modificabile);

    digita(QStringLiteral("campo_prezzo"), QStringLiteral("1200"));
    // Key_Enter with the keypad modifier is the numeric keypad's key. Its code differs from the
    // Key_Return used above, so both need handling.
    QTest::keyClick(trova(QStringLiteral("campo_prezzo")), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    const App2MenuRecord p = record(QStringLiteral("p"));
    EXPECT_EQ(p.price(), 1200.0);
    EXPECT_EQ(p.ingredienti(), QStringLiteral("Sugo\nbasilico"));
    // Done: Enter again writes nothing more.
    const int prima = commitEseguiti();
    QTest::keyClick(trova(QStringLiteral("campo_nome")), Qt::Key_Return);
    settle();
    EXPECT_EQ(commitEseguiti(), prima);
}

// A price above 10000 € is refused under its field and writes nothing; the
// ceiling itself, typed with an exponent, is a price.
TEST_F(ModificaPiattoTest, PrezzoOltreIlTetto) {
    piatto("p", "Pasta", roma(7, 13), {{"categoria", "Primo"}, {"price", 6.0}});
    apriModifica(QStringLiteral("p"));
    attendiModulo();
    const int prima = commitEseguiti();
    // The first value is one cent over the ceiling. The other two are valid doubles in exponent
    // form, 1e308 close to the largest there is, and must get the ceiling's message rather than
    // the one for unreadable text.
    for (const char *testo : {"10000.01", "1e16", "1e308"}) {
        SCOPED_TRACE(testo);
        digita(QStringLiteral("campo_prezzo"), QString::fromLatin1(testo));
        clicca(QStringLiteral("bottone_modifica"));
        settle();
        EXPECT_EQ(trova<QLabel>(QStringLiteral("errore_prezzo"))->text(),
                  QStringLiteral("Il prezzo non può superare 10000 €"));
        EXPECT_EQ(pagina->modulo()->stato(), ModificaPiattoCucina::Stato::modificabile);
    }
    salvaPng(QStringLiteral("modifica_piatto_prezzo_oltre_tetto"));
    EXPECT_EQ(commitEseguiti(), prima);
    EXPECT_EQ(record(QStringLiteral("p")).price(), 6.0);
    // 1e4 is exactly 10000, so the limit is inclusive.
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("1e4"));
    EXPECT_FALSE(trova(QStringLiteral("errore_prezzo")));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    EXPECT_EQ(record(QStringLiteral("p")).price(), 10000.0);
}

// A dish kept above the ceiling keeps its price through a rename, ordered
// (its price hidden) or not; another price above the ceiling is refused.
TEST_F(ModificaPiattoTest, PiattoGiaOltreIlTettoRinominato) {
    piatto("caro", "Aragosta", roma(7, 13), {{"categoria", "Secondo"}, {"price", 20000.0}});
    apriModifica(QStringLiteral("caro"));
    attendiModulo();
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_prezzo"))->text(), QStringLiteral("20000"));
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("25000"));
    clicca(QStringLiteral("bottone_modifica"));
    settle();
    EXPECT_EQ(trova<QLabel>(QStringLiteral("errore_prezzo"))->text(),
              QStringLiteral("Il prezzo non può superare 10000 €"));
    EXPECT_EQ(record(QStringLiteral("caro")).price(), 20000.0);
    // Back to the stored value. The ceiling is waived for a price equal to the one kept: 25000
    // against 20000 is refused, 20000 against 20000 passes, and the new name is saved with it.
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("20000"));
    digita(QStringLiteral("campo_nome"), QStringLiteral("Aragosta alla griglia"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    EXPECT_EQ(record(QStringLiteral("caro")).name(), QStringLiteral("Aragosta alla griglia"));
    EXPECT_EQ(record(QStringLiteral("caro")).price(), 20000.0);

    // Ordered: the price is hidden and goes as kept, with the line and counter.
    piatto("ordinato", "Caviale", roma(7, 13), {{"categoria", "Secondo"}, {"price", 12345.67}});
    riga(QStringLiteral("r1"), QStringLiteral("Caviale"), QStringLiteral("ordinato"), 12345.67);
    contatore(QStringLiteral("Caviale"));
    m_app->router()->pushNamed(
        QStringLiteral("ChefModificaProdotto"), {},
        {{QStringLiteral("prodottoSelezionatoDaChef"), QVariant::fromValue(record("ordinato"))}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pagina = qobject_cast<ChefModificaProdottoWidget *>(paginaCorrente());
            return pagina && pagina->prodottoSelezionatoDaChef() &&
                   pagina->prodottoSelezionatoDaChef()->reference().id() == "ordinato";
        },
        5000));
    attendiModulo();
    ASSERT_TRUE(pagina->modulo()->ordinato());
    EXPECT_FALSE(trova(QStringLiteral("campo_prezzo")));
    digita(QStringLiteral("campo_nome"), QStringLiteral("Caviale beluga"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
        3000));
    EXPECT_EQ(record(QStringLiteral("ordinato")).name(), QStringLiteral("Caviale beluga"));
    EXPECT_EQ(record(QStringLiteral("ordinato")).price(), 12345.67);
    EXPECT_EQ(leggi(QStringLiteral("app2Ordini/r1")).value("nome"),
              QStringLiteral("Caviale beluga"));
    EXPECT_EQ(leggi(QStringLiteral("app2Ordini/r1")).value("prezzo").toDouble(), 12345.67);
    EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/cont")).value("nome"),
              QStringLiteral("Caviale beluga"));
}

// An ordered dish renamed onto the name of another dish ordered that day in
// the kitchen would share its counter: refused under the name, nothing
// written. Onto the name of a dish nobody ordered, of a counter of another
// day or kitchen, or under its own name, it is saved; so is a dish nobody
// ordered renamed onto an ordered one's name, which then shares its counter.
TEST_F(ModificaPiattoTest, RinominaSulNomeDiUnAltroPiattoOrdinato) {
    const auto conta = [this](const QString &id, const QString &nome, const QDateTime &menu,
                              const char *cucina = "K1") {
        scrivi(QStringLiteral("app2OrdiniRaggruppati/") + id,
               {{"nome", nome}, {"dataMenu", menu}, {"cucina", cucina}, {"quantita", 1}});
    };
    piatto("a", "Pasta", roma(7, 13), {{"categoria", "Primo"}});
    piatto("b", "Pasta al forno", roma(7, 13), {{"categoria", "Primo"}});
    piatto("c", "Riso", roma(7, 13), {{"categoria", "Primo"}});
    riga(QStringLiteral("ra"), QStringLiteral("Pasta"), QStringLiteral("a"));
    riga(QStringLiteral("rb"), QStringLiteral("Pasta al forno"), QStringLiteral("b"));
    conta(QStringLiteral("ka"), QStringLiteral("Pasta"), roma(7, 13));
    conta(QStringLiteral("kb"), QStringLiteral("Pasta al forno"), roma(7, 13));
    // Counters of that name on another day and in another kitchen.
    conta(QStringLiteral("kGiorno"), QStringLiteral("Zuppa"), roma(8, 13));
    // Together with kGiorno this gives the target name Zuppa two near misses: the right kitchen on
    // another day, and the right day in another kitchen. A clash needs name, day and kitchen to
    // agree.
    conta(QStringLiteral("kCucina"), QStringLiteral("Zuppa"), roma(7, 13), "K2");

    // Waits for the right dish and its form in one go, and leaves pagina on the new page. A failed
    // ASSERT ends just the lambda, which is why the calls below stand in ASSERT_NO_FATAL_FAILURE.
    const auto apriPiatto = [this](const char *id) {
        m_app->router()->pushNamed(
            QStringLiteral("ChefModificaProdotto"), {},
            {{QStringLiteral("prodottoSelezionatoDaChef"), QVariant::fromValue(record(id))}});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pagina = qobject_cast<ChefModificaProdottoWidget *>(paginaCorrente());
                return pagina && pagina->prodottoSelezionatoDaChef() &&
                       pagina->prodottoSelezionatoDaChef()->reference().id() ==
                           QString::fromLatin1(id) &&
                       pagina->modulo() && pagina->modulo()->pronto();
            },
            5000));
        settle();
    };
    const auto salvato = [this] {
        return QTest::qWaitFor(
            [this] { return pagina->modulo()->stato() == ModificaPiattoCucina::Stato::modificato; },
            3000);
    };
    apriModifica(QStringLiteral("b"));
    attendiModulo();
    ASSERT_TRUE(pagina->modulo()->ordinato());
    const QString gia =
        QStringLiteral("Esiste già un piatto ordinato con questo nome in questo giorno");

    // Onto the other ordered dish's name: the message, nothing written.
    const int prima = commitEseguiti();
    digita(QStringLiteral("campo_nome"), QStringLiteral("Pasta"));
    clicca(QStringLiteral("bottone_modifica"));
    // Unlike the empty name, this refusal depends on counters read from the database, so the
    // message is waited for.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return trova(QStringLiteral("errore_nome")) != nullptr; }, 3000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("errore_nome"))->text(), gia);
    salvaPng(QStringLiteral("modifica_piatto_nome_gia_ordinato"));
    EXPECT_EQ(commitEseguiti(), prima);
    EXPECT_EQ(pagina->modulo()->stato(), ModificaPiattoCucina::Stato::modificabile);
    EXPECT_EQ(record(QStringLiteral("b")).name(), QStringLiteral("Pasta al forno"));
    EXPECT_EQ(leggi(QStringLiteral("app2Ordini/rb")).value("nome"),
              QStringLiteral("Pasta al forno"));
    EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/kb")).value("nome"),
              QStringLiteral("Pasta al forno"));
    // Typing again clears it.
    digita(QStringLiteral("campo_nome"), QStringLiteral("Pasta "));
    EXPECT_FALSE(trova(QStringLiteral("errore_nome")));

    // The name check cannot be read: the error, nothing written.
    falliscanoLetture(QStringLiteral("unavailable"));
    // The same clashing name is tried while reads fail. The check cannot tell whether the name is
    // free, so the save must stop instead of going ahead, and the error appears as a message
    // rather than under the field.
    digita(QStringLiteral("campo_nome"), QStringLiteral("Pasta"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio().startsWith(QStringLiteral("Errore: ")); }, 3000));
    falliscanoLetture(QString());
    EXPECT_EQ(commitEseguiti(), prima);
    EXPECT_EQ(record(QStringLiteral("b")).name(), QStringLiteral("Pasta al forno"));

    // Onto the name of a dish nobody ordered, which counters of another day
    // and kitchen have: saved, with its line and counter.
    piatto("z", "Zuppa", roma(7, 13), {{"categoria", "Primo"}});
    digita(QStringLiteral("campo_nome"), QStringLiteral("Zuppa"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(salvato());
    // Still counted from before the first attempt, so this one commit also shows that neither
    // refused save wrote anything. Seeding z in between is not counted.
    EXPECT_EQ(commitEseguiti(), prima + 1);
    EXPECT_EQ(record(QStringLiteral("b")).name(), QStringLiteral("Zuppa"));
    EXPECT_EQ(leggi(QStringLiteral("app2Ordini/rb")).value("nome"), QStringLiteral("Zuppa"));
    EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/kb")).value("nome"),
              QStringLiteral("Zuppa"));
    EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/kGiorno")).value("nome"),
              QStringLiteral("Zuppa"));

    // The other ordered dish saved under its own name.
    ASSERT_NO_FATAL_FAILURE(apriPiatto("a"));
    // Its own counter ka holds the name Pasta. The check has to leave that one out, or an ordered
    // dish could not be saved without a rename.
    ASSERT_TRUE(pagina->modulo()->ordinato());
    digita(QStringLiteral("campo_descrizione"), QStringLiteral("al pomodoro"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(salvato());
    EXPECT_EQ(record(QStringLiteral("a")).ingredienti(), QStringLiteral("al pomodoro"));

    // A dish nobody ordered renamed onto an ordered dish's name.
    ASSERT_NO_FATAL_FAILURE(apriPiatto("c"));
    // Makes sure that c goes through as unordered: ra and ka carry the name Pasta, and the same
    // rename was refused to b, which was ordered.
    ASSERT_FALSE(pagina->modulo()->ordinato());
    digita(QStringLiteral("campo_nome"), QStringLiteral("Pasta"));
    clicca(QStringLiteral("bottone_modifica"));
    ASSERT_TRUE(salvato());
    EXPECT_EQ(record(QStringLiteral("c")).name(), QStringLiteral("Pasta"));
}

// K2 is not the kitchen the other tests work in. The page opens as usual, but attendiModulo is not
// called: a notice stands in place of the form, so the notice is what the test waits for.
TEST_F(ModificaPiattoTest, PiattoDiUnAltraCucina) {
    piatto("altro", "Pasta", roma(7, 13), {{"cucina", "K2"}});
    apriModifica(QStringLiteral("altro"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("piatto_altra_cucina")) != nullptr; }, 5000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("piatto_altra_cucina"))->text(),
              QStringLiteral("Questo piatto non è della tua cucina."));
    EXPECT_FALSE(trova(QStringLiteral("campo_nome")));
    EXPECT_FALSE(trova(QStringLiteral("bottone_modifica")));
}

} // namespace
} // namespace orv::test
