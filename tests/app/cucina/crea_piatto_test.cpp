/*
 * Drives the dish creation form as a user would, by typing, picking chips and clicking, then
 * checks the stored menu records and the messages shown. The same page serves two paths: a new
 * dish for today, and the duplication of an existing dish onto days picked in a calendar. A
 * refused or failed attempt has to leave the number of dishes unchanged, so most tests count
 * records as well as reading the message. Tests open the page first, because the helpers look up
 * widgets on it, and choose a diet before pressing the button, which is absent without one.
 */
#include "components/cucine_aziende/cucine_aziende.h"
#include "cucina_fixture.h"
#include "cucina_operatori/chef_crea_piatto_v2_widget.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orv::test {
namespace {

// Holds the helpers that fill the form by object name. They look widgets up at each call, since
// the button and the error labels come and go with the state of the form.
class CreaPiattoTest : public CucinaTest {
protected:
    // The extra map carries the page parameters: empty for a new dish, piattoDaDuplicare for a
    // duplication. It must run before any use of pagina, which is null until then.
    void apriCrea(const QVariantMap &extra = {}) {
        apri(QStringLiteral("ChefCreaPiattoV2"), extra);
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::ChefCreaPiattoV2Widget")));
        pagina = qobject_cast<ChefCreaPiattoV2Widget *>(paginaCorrente());
    }
    // Gives an empty string both when the label is absent and when it has no text, so an empty
    // result means only that no error is readable.
    QString errore(const char *campo) const {
        auto *l = trova<QLabel>(QStringLiteral("errore_") + QString::fromLatin1(campo));
        return l ? l->text() : QString();
    }
    // Chips are chosen by position. The checks on the saved records show the mapping: category 1
    // is Primo, diet 0 is Onnivoro and diet 1 is Vegetariano.
    void scegliChip(const char *gruppo, int i) {
        auto *chips = trova<TesselFlowChoiceChips>(QString::fromLatin1(gruppo));
        ASSERT_TRUE(chips);
        QTest::mouseClick(chips->chip(i), Qt::LeftButton);
        settle();
    }
    // Null while no diet is chosen, so tests use the result itself as the check that the form can
    // be sent.
    FFButtonWidget *bottone() const {
        return trova<FFButtonWidget>(QStringLiteral("bottone_crea"));
    }
    // Fills the three text fields with valid values and leaves the chips alone. The texts are
    // lower case on purpose: the form turns them into Pasta Al Sugo and Pomodoro E Basilico.
    void compila() {
        digita(QStringLiteral("campo_nome"), QStringLiteral("pasta al sugo"));
        digita(QStringLiteral("campo_descrizione"), QStringLiteral("pomodoro e basilico"));
        digita(QStringLiteral("campo_prezzo"), QStringLiteral("5.50"));
    }
    ChefCreaPiattoV2Widget *pagina = nullptr;
};

TEST_F(CreaPiattoTest, RegoleDelModuloEUnaCreazione) {
    apriCrea();
    // The calendar belongs to duplication only, so a new dish must not show it.
    EXPECT_FALSE(trova(QStringLiteral("calendarioDuplica0")));
    // The rules: required texts, 32 characters, capitalisation.
    digita(QStringLiteral("campo_nome"), QStringLiteral("x"));
    // A character is typed first so that emptying the field is a real change; the error is
    // expected after the edit.
    digita(QStringLiteral("campo_nome"), QString());
    EXPECT_EQ(errore("nome"), QStringLiteral("Testo Obbligatorio"));
    digita(QStringLiteral("campo_descrizione"), QStringLiteral("x"));
    digita(QStringLiteral("campo_descrizione"), QString());
    EXPECT_EQ(errore("descrizione"), QStringLiteral("Testo Obbligatorio"));
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("1"));
    digita(QStringLiteral("campo_prezzo"), QString());
    EXPECT_EQ(errore("prezzo"), QStringLiteral("Prezzo Obbligatorio"));
    // One character over the limit: 33 are typed and 32 stay in the field.
    digita(QStringLiteral("campo_nome"), QString(33, QLatin1Char('a')));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_nome"))->text().size(), 32);
    compila();
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_nome"))->text(),
              QStringLiteral("Pasta Al Sugo"));
    EXPECT_EQ(trova<QPlainTextEdit>(QStringLiteral("campo_descrizione"))->toPlainText(),
              QStringLiteral("Pomodoro E Basilico"));
    // Either outcome is accepted once the text is valid: an error label left empty or no label at
    // all.
    EXPECT_TRUE(errore("nome").isEmpty() || !trova(QStringLiteral("errore_nome")));

    // No diet, no button.
    EXPECT_FALSE(bottone());
    scegliChip("chip_categoria", 1);
    scegliChip("chip_dieta", 0);
    ASSERT_TRUE(bottone());
    EXPECT_EQ(bottone()->text(), QStringLiteral("Crea Prodotto"));
    salvaPng(QStringLiteral("crea_piatto"));

    // A comma in the price: the message, nothing written.
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("5,50"));
    clicca(QStringLiteral("bottone_crea"));
    EXPECT_EQ(errore("prezzo"), QStringLiteral("Prezzo non valido: scrivi ad esempio 5.50"));
    EXPECT_TRUE(piatti().isEmpty());

    // A dish for today.
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("5.50"));
    clicca(QStringLiteral("bottone_crea"));
    // Waits until the form reports nothing unsaved, then reads the records, since the write
    // finishes after the click returns.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !pagina->nonSalvato(); }, 5000));
    const QList<App2MenuRecord> scritti = piatti();
    ASSERT_EQ(scritti.size(), 1);
    const App2MenuRecord &p = scritti.first();
    EXPECT_EQ(p.name(), QStringLiteral("Pasta Al Sugo"));
    EXPECT_EQ(p.categoria(), QStringLiteral("Primo"));
    EXPECT_EQ(p.abitudiniAlimentari(), QStringLiteral("Onnivoro"));
    EXPECT_EQ(p.price(), 5.5);
    EXPECT_EQ(p.cucina(), QStringLiteral("K1"));
    EXPECT_EQ(p.dataMenu(), roma(7, 13));
    // The key is stored in the document even though the record reports no allergies, so the
    // presence of the key and hasAllergieLista are separate facts.
    EXPECT_TRUE(p.snapshotData().contains(QStringLiteral("allergieLista")));
    EXPECT_FALSE(p.hasAllergieLista());

    // Category and diet go back to none, the texts stay; a diet brings the new label.
    EXPECT_FALSE(bottone());
    EXPECT_TRUE(
        pagina->animazioni().hasBeenTriggered(QStringLiteral("buttonOnActionTriggerAnimation")));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_nome"))->text(),
              QStringLiteral("Pasta Al Sugo"));
    scegliChip("chip_dieta", 1);
    ASSERT_TRUE(bottone());
    EXPECT_EQ(bottone()->text(), QStringLiteral("Prodotto Creato / Crea Nuovo"));
    // Saved without a category: allowed, 35 units.
    clicca(QStringLiteral("bottone_crea"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 2; }, 5000));
    // The second dish is recognised by its diet, because both share the same name and the first
    // one is Onnivoro.
    for (const App2MenuRecord &r : piatti())
        if (r.abitudiniAlimentari() == QLatin1String("Vegetariano")) {
            EXPECT_FALSE(r.hasCategoria());
            EXPECT_EQ(r.numeroUnita(), 35);
        }
}

// Enter in a one-line field creates the dish, as the button does.
TEST_F(CreaPiattoTest, InvioInUnCampoCrea) {
    apriCrea();
    compila();
    scegliChip("chip_categoria", 1);
    scegliChip("chip_dieta", 0);
    ASSERT_TRUE(bottone());
    auto *prezzo = trova<QLineEdit>(QStringLiteral("campo_prezzo"));
    prezzo->setFocus();
    // The key goes to the price field and the button is never clicked, so the dish can come only
    // from the handling of Enter.
    QTest::keyClick(prezzo, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 1; }, 5000));
    EXPECT_EQ(piatti().first().name(), QStringLiteral("Pasta Al Sugo"));
}

// Each refused before anything is written, with its message under the field.
TEST_F(CreaPiattoTest, PrezziAssurdiENomiConControlliDiDirezioneRifiutati) {
    apriCrea();
    compila();
    // One choice serves the whole loop: a refused attempt does not reset the diet, so the button
    // is still there for the next case.
    scegliChip("chip_dieta", 0);
    // One refused input: nome only labels the trace, campo picks both the field to type in and the
    // error label to read, testo is typed and errore is the exact message expected.
    struct Caso {
        const char *nome;
        const char *campo;
        QString testo;
        QString errore;
    } casi[] = {
        {"negative", "prezzo", QStringLiteral("-5"),
         QStringLiteral("Il prezzo non può essere negativo")},
        {"negative with an exponent", "prezzo", QStringLiteral("-1.5e1"),
         QStringLiteral("Il prezzo non può essere negativo")},
        {"not finite", "prezzo", QStringLiteral("1e999"),
         QStringLiteral("Prezzo non valido: scrivi ad esempio 5.50")},
        {"a cent above the ceiling", "prezzo", QStringLiteral("10000.01"),
         QStringLiteral("Il prezzo non può superare 10000 €")},
        {"above the ceiling with an exponent", "prezzo", QStringLiteral("1e16"),
         QStringLiteral("Il prezzo non può superare 10000 €")},
        {"a right-to-left override in the name", "nome", QStringLiteral("Pasta \u202Eatsap"),
         QStringLiteral("Il testo contiene caratteri che invertono la direzione della "
                        "scrittura: toglierli e riprovare")},
        {"an isolate in the name", "nome", QStringLiteral("Pasta \u2067x\u2069"),
         QStringLiteral("Il testo contiene caratteri che invertono la direzione della "
                        "scrittura: toglierli e riprovare")},
    };
    // Prices are judged by value, not by their look: -1.5e1 is -15 and so negative, 1e16 is over
    // the ceiling, while 1e999 does not fit a double and counts as not valid.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Restores valid texts before each case, so a bad price left by the previous one cannot be
        // the cause of the refusal under test.
        compila();
        digita(QStringLiteral("campo_") + QString::fromLatin1(c.campo), c.testo);
        clicca(QStringLiteral("bottone_crea"));
        settle();
        EXPECT_EQ(errore(c.campo), c.errore);
        EXPECT_TRUE(piatti().isEmpty());
        if (c.errore.contains(QStringLiteral("10000")))
            salvaPng(QStringLiteral("crea_piatto_prezzo_oltre_tetto"));
    }
    // A price over 1000 € is a price like any other.
    compila();
    digita(QStringLiteral("campo_prezzo"), QStringLiteral("1500.50"));
    clicca(QStringLiteral("bottone_crea"));
    // A count of exactly one also confirms that none of the refused cases left a dish behind.
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 1; }, 5000));
    EXPECT_EQ(piatti().first().price(), 1500.5);
}

TEST_F(CreaPiattoTest, CucinaNonAncoraCaricata) {
    apriCrea();
    compila();
    scegliChip("chip_dieta", 0);
    // The kitchen data is cleared only after the form is complete, so the missing kitchen is the
    // one thing that can stop the creation.
    CucineAziende::instance().reimposta();
    clicca(QStringLiteral("bottone_crea"));
    EXPECT_EQ(messaggio(),
              QStringLiteral("Un attimo: sto ancora caricando i dati della cucina. Riprova."));
    EXPECT_TRUE(piatti().isEmpty());
}

// Walks one duplication through its outcomes on the same open page: no day, only a taken day,
// failed reads, failed commit, success. The chosen days carry over from step to step, so the order
// of the steps matters.
TEST_F(CreaPiattoTest, DuplicazioneSuTreGiorni) {
    piatto(QStringLiteral("orig"), QStringLiteral("Pasta"), roma(5, 13),
           {{"categoria", "Primo"},
            {"abitudiniAlimentari", "Onnivoro"},
            {"ingredienti", "Sugo"},
            {"allergieLista", QStringList{"Glutine"}}});
    apriCrea({{QStringLiteral("piattoDaDuplicare"), QVariant::fromValue(record("orig"))}});
    ASSERT_TRUE(pagina->duplicazione());
    // The price is shown in its shortest form, 5.5 and not 5.50.
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_prezzo"))->text(), QStringLiteral("5.5"));
    // The button is there at once, with no chip clicked, because the diet comes from the original
    // dish.
    ASSERT_TRUE(bottone());
    ASSERT_TRUE(trova(QStringLiteral("calendarioDuplica0")));

    // No day chosen.
    clicca(QStringLiteral("bottone_crea"));
    EXPECT_EQ(messaggio(), QStringLiteral("Seleziona almeno un giorno"));

    // Only the day that has it: the notice, nothing written.
    clicca(QStringLiteral("day_2026-01-05"));
    clicca(QStringLiteral("bottone_crea"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_title")); }, 3000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_title"))->text(),
              QStringLiteral("\"Pasta\" esiste già in tutti i giorni selezionati"));
    clicca(QStringLiteral("dialog_ok"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !trova(QStringLiteral("dialog_title")); }, 3000));

    // 5, 6 and 7 January: 05/01 is skipped, two are made in one batch.
    clicca(QStringLiteral("day_2026-01-06"));
    clicca(QStringLiteral("day_2026-01-07"));
    // A day that cannot be checked: the message, nothing written.
    falliscanoLetture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("bottone_crea"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Creazione non riuscita, riprova"); }, 3000));
    falliscanoLetture(QString());
    // The one dish is the original.
    EXPECT_EQ(piatti().size(), 1);
    // Moves the test clock on until the message goes away. The failed commit below shows the same
    // text, so a message left over from here would satisfy that wait too early.
    m_clock.advance(std::chrono::milliseconds(4500));
    settle();
    ASSERT_TRUE(messaggio().isEmpty());
    // A failed batch: the message, nothing written.
    falliscanoCommit(QStringLiteral("unavailable"));
    clicca(QStringLiteral("bottone_crea"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_title")); }, 3000));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_title"))->text(),
              QStringLiteral("\"Pasta\" esiste già il 05/01: quei giorni verranno saltati. "
                             "Creare negli altri 2 giorni?"));
    salvaPng(QStringLiteral("crea_piatto_duplica_domanda"));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Creazione non riuscita, riprova"); }, 3000));
    EXPECT_EQ(piatti().size(), 1);
    // A failed batch keeps the three days chosen, which lets the next attempt start without
    // picking them again.
    EXPECT_EQ(pagina->giorniScelti().size(), 3);

    falliscanoCommit(QString());
    // Taken after the failed attempt, so the difference below counts the successful one alone.
    const int prima = commitEseguiti();
    clicca(QStringLiteral("bottone_crea"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("dialog_confirm")); }, 3000));
    clicca(QStringLiteral("dialog_confirm"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 3; }, 5000));
    // Two dishes but a single commit: both days are written together or not at all.
    EXPECT_EQ(commitEseguiti(), prima + 1);
    const QList<App2MenuRecord> tutti = piatti();
    EXPECT_EQ(tutti.at(1).dataMenu(), roma(6, 13));
    EXPECT_EQ(tutti.at(2).dataMenu(), roma(7, 13));
    EXPECT_EQ(tutti.at(2).allergieLista(), QStringList{"Glutine"});
    // Orders for a copy close on the day before its own menu, at 14: the dish of the 7th gets the
    // 6th, not a date copied from the original.
    EXPECT_EQ(tutti.at(2).dataOrdinabile(), roma(6, 14));
    // The calendar starts again with no day; the diet is reset.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("calendarioDuplica1")); }, 3000));
    EXPECT_TRUE(pagina->giorniScelti().isEmpty());
    EXPECT_FALSE(bottone());
}

// A dish kept above the price ceiling is not duplicated at that price: the
// message under the price, nothing written; at the ceiling it is.
TEST_F(CreaPiattoTest, DuplicazioneOltreIlTetto) {
    piatto(QStringLiteral("orig"), QStringLiteral("Aragosta"), roma(5, 13),
           {{"categoria", "Secondo"},
            {"abitudiniAlimentari", "Onnivoro"},
            {"ingredienti", "Burro"},
            {"price", 20000.0}});
    apriCrea({{QStringLiteral("piattoDaDuplicare"), QVariant::fromValue(record("orig"))}});
    ASSERT_TRUE(pagina->duplicazione());
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("campo_prezzo"))->text(), QStringLiteral("20000"));
    clicca(QStringLiteral("day_2026-01-08"));
    // The commit count shows that nothing was even attempted, which the number of dishes alone
    // could not tell.
    const int prima = commitEseguiti();
    clicca(QStringLiteral("bottone_crea"));
    settle();
    EXPECT_EQ(errore("prezzo"), QStringLiteral("Il prezzo non può superare 10000 €"));
    salvaPng(QStringLiteral("crea_piatto_duplica_oltre_tetto"));
    EXPECT_EQ(commitEseguiti(), prima);
    EXPECT_EQ(piatti().size(), 1);

    digita(QStringLiteral("campo_prezzo"), QStringLiteral("10000"));
    // The message has to go as soon as the price is corrected, before any new press.
    EXPECT_TRUE(errore("prezzo").isEmpty());
    // The day picked before the refusal is still chosen, so a press is enough. The ceiling itself
    // is allowed: 10000 passes here, while 10000.01 is refused for a new dish.
    clicca(QStringLiteral("bottone_crea"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 2; }, 5000));
    EXPECT_EQ(piatti().at(1).price(), 10000.0);
    EXPECT_EQ(piatti().at(1).dataMenu(), roma(8, 13));
}

// The form changed while the duplication reads its days (price cleared, name
// changed): the batch writes what the form held at the press.
TEST_F(CreaPiattoTest, DuplicazioneScriveIValoriDellaPressione) {
    // A whole dish: the form is valid at the press.
    piatto(QStringLiteral("orig"), QStringLiteral("Pasta"), roma(5, 13),
           {{"categoria", "Primo"}, {"abitudiniAlimentari", "Onnivoro"}, {"ingredienti", "Sugo"}});
    apriCrea({{QStringLiteral("piattoDaDuplicare"), QVariant::fromValue(record("orig"))}});
    ASSERT_TRUE(bottone());
    clicca(QStringLiteral("day_2026-01-06"));
    clicca(QStringLiteral("day_2026-01-07"));
    const QString menu = App2MenuRecord::collection().id();
    const int prima = lettureDi(menu);
    // Reads are held back before the press, which keeps the duplication waiting on its days while
    // the form is edited.
    trattieniLetture();
    clicca(QStringLiteral("bottone_crea"));
    // A higher read count proves that the press has been handled. Editing before that point could
    // change the values the press takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lettureDi(menu) > prima; }, 3000));
    digita(QStringLiteral("campo_prezzo"), QString());
    digita(QStringLiteral("campo_nome"), QStringLiteral("riso"));
    rilasciaLetture();
    // No question appears here, since neither chosen day has the dish: the original plus two
    // copies makes three.
    ASSERT_TRUE(QTest::qWaitFor([this] { return piatti().size() == 3; }, 5000));
    const QList<App2MenuRecord> tutti = piatti();
    // Index 0 is the original; 1 and 2 are the copies. They must hold Pasta at 5.5, not the later
    // name or the emptied price.
    for (int i : {1, 2}) {
        EXPECT_EQ(tutti.at(i).name(), QStringLiteral("Pasta"));
        EXPECT_EQ(tutti.at(i).price(), 5.5);
    }
    EXPECT_EQ(tutti.at(2).dataMenu(), roma(7, 13));
}

} // namespace
} // namespace orv::test
