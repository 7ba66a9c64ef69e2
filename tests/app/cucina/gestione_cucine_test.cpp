/*
 * Drives the page that gives each company its kitchen, from a tap on a company's card, through the
 * dialog, to the `assegnaCucina` call and the message that follows. The fixture stores companies
 * and assignments, opens the route and reaches the widgets by object name. Successful answers are
 * due 200 ms later on the test clock, so a save stays pending until a test advances `m_clock`. The
 * calls sent during a test pile up in one list, so later steps find theirs by position. One plain
 * test covers how the list of known kitchens is reduced.
 */
#include "amministrazione/dialog_cucina.h"
#include "amministrazione/gestione_cucine_page.h"
#include "tessel_flow/router/nav.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// The register holds Acme, Beta, Gamma, "TUTTE" and an empty name; Acme is
// served by "Centrale", Beta by " Nord " (stored with blanks), Gamma by none,
// and a company outside the register by "Sud".
class GestioneCucineTest : public PaginaTest {
protected:
    void SetUp() override {
        PaginaTest::SetUp();
        // The fixed "a" and "x" give the empty name an id as well: "" becomes "ax", "Gamma"
        // becomes "agammax". The names are written out of alphabetical order, so a page listing
        // them as written would put Gamma first and fail the order check.
        for (const char *nome : {"Gamma", "Acme", "TUTTE", "", "Beta"})
            scrivi(QStringLiteral("aziendePubbliche/a") + QString::fromLatin1(nome).toLower() +
                       QStringLiteral("x"),
                   {{"azienda", QString::fromLatin1(nome)}});
        scrivi(QStringLiteral("cucineAziende/Acme"), {{"cucina", "Centrale"}});
        scrivi(QStringLiteral("cucineAziende/Beta"), {{"cucina", " Nord "}});
        // A company outside the register gets no card, yet its kitchen still counts as known: the
        // chip "Sud" comes from this line alone.
        scrivi(QStringLiteral("cucineAziende/Zeta"), {{"cucina", "Sud"}});
        // "Centrale" a second time, so the chips show whether duplicates are dropped.
        scrivi(QStringLiteral("cucineAziende/Omega"), {{"cucina", "Centrale"}});
    }
    // Takes the level so that a test chooses who opens the page. A failed ASSERT_TRUE returns from
    // this helper only: `pagina` then stays null while the test body goes on.
    void apri(const QString &livello) {
        account(QStringLiteral("utente@acme.it"),
                {{"azienda", "Acme"}, {"livelloGestione", livello}, {"privacy", true}});
        avvia();
        accedi(QStringLiteral("utente@acme.it"));
        m_app->router()->pushNamed(QStringLiteral("GestioneCucine"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::GestioneCucinePage")));
        pagina = qobject_cast<GestioneCucinePage *>(paginaCorrente());
    }
    // A missing card gives a marker text, so the comparison fails with a readable value instead of
    // following a null pointer.
    QString sottotitolo(const QString &azienda) const {
        QWidget *card = trova(QStringLiteral("card_cucina_") + azienda);
        if (!card)
            return QStringLiteral("<nessuna card>");
        return card->findChild<QLabel *>(QStringLiteral("sottotitolo_cucina"))->text();
    }
    // Looked up afresh at each call; the tests read null as "the dialog has closed".
    DialogCucina *dialogo() const { return trova<DialogCucina>(QStringLiteral("dialog_cucina")); }
    void apriDialogo(const QString &azienda) {
        clicca(QStringLiteral("card_cucina_") + azienda);
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo() != nullptr; }, 3000));
    }
    // Returns right after the click. The caller waits for the dialog to close, the call to go out
    // or the save to end, whichever it checks.
    void salvaCon(const QString &testo) {
        digita(QStringLiteral("campo_nome_cucina"), testo);
        clicca(QStringLiteral("dialog_cucina_salva"));
    }
    // Set by `apri` and not owned here: popping the route destroys the page, so a test that does
    // so must clear this pointer.
    GestioneCucinePage *pagina = nullptr;
};

TEST_F(GestioneCucineTest, AltriVedonoSoloIlTestoRiservato) {
    account(QStringLiteral("utente@acme.it"),
            {{"azienda", "Acme"}, {"livelloGestione", "Cucina"}, {"privacy", true}});
    avvia();
    accedi(QStringLiteral("utente@acme.it"));
    // The route refuses this user; the page itself, built anyway, shows only the text.
    GestioneCucinePage fuori;
    fuori.resize(800, 600);
    fuori.show();
    // Gives the event loop time in which a query or a card could still turn up; without it the two
    // negative checks below would prove little.
    QTest::qWait(100);
    QLabel *testo = fuori.findChild<QLabel *>(QStringLiteral("gestione_cucine_riservata"));
    ASSERT_TRUE(testo);
    EXPECT_EQ(testo->text(), QStringLiteral("Sezione riservata al Gestore piattaforma"));
    EXPECT_FALSE(fuori.interrogazioniAperte());
    EXPECT_FALSE(fuori.findChild<QWidget *>(QStringLiteral("card_cucina_Acme")));
    salvaPng(&fuori, QStringLiteral("gestione_cucine_riservata"));
}

// One long run whose steps build on each other: the calls are Gamma at index 0, Beta at 1, Acme at
// 2 and the failing one last. A step added in between shifts the indexes and the final count.
TEST_F(GestioneCucineTest, ElencoDialogoEChiamate) {
    int risposte = 0;
    // Captured by reference and read at each call, so setting it later changes the next answer
    // without registering a new handler.
    bool fallisci = false;
    rispondi(QStringLiteral("assegnaCucina"), [&](const QJsonObject &) {
        ++risposte;
        if (fallisci)
            return fallimento(QStringLiteral("internal"), QStringLiteral("guasto"));
        return successo(QJsonObject{{"ok", true}}, std::chrono::milliseconds(200));
    });
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("card_cucina_Acme")); }, 5000));
    // In the register's order, without "TUTTE", the empty name and Zeta.
    QStringList carte;
    // The prefix is 12 characters long, so `mid(12)` leaves the company name: "card_cucina_Acme"
    // gives "Acme".
    for (QWidget *w : pagina->findChildren<QWidget *>())
        if (w->objectName().startsWith(QLatin1String("card_cucina_")))
            carte << w->objectName().mid(12);
    EXPECT_EQ(carte, (QStringList{"Acme", "Beta", "Gamma"}));
    EXPECT_EQ(sottotitolo(QStringLiteral("Acme")), QStringLiteral("Cucina: Centrale"));
    // The stored blanks are shown untouched: the label's own space and the stored one make two
    // before "Nord", and one trails.
    EXPECT_EQ(sottotitolo(QStringLiteral("Beta")), QStringLiteral("Cucina:  Nord "));
    EXPECT_EQ(sottotitolo(QStringLiteral("Gamma")),
              QStringLiteral("Nessuna cucina — mensa disattivata"));
    salvaPng(QStringLiteral("gestione_cucine_elenco"));

    // The dialog: title, the current value, one chip per known kitchen.
    apriDialogo(QStringLiteral("Gamma"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("dialog_cucina_titolo"))->text(),
              QStringLiteral("Cucina di Gamma"));
    EXPECT_EQ(dialogo()->campo()->text(), QString());
    QStringList chip;
    for (QPushButton *c : dialogo()->chip())
        chip << c->text();
    // Four assignments give three chips: "Centrale" appears once, and " Nord " keeps its blanks
    // because values are not trimmed here.
    EXPECT_EQ(chip, (QStringList{"Centrale", " Nord ", "Sud"}));
    salvaPng(QStringLiteral("gestione_cucine_dialogo"));
    // A chip only fills the field; the dialog stays open and nothing is sent until "Salva".
    QTest::mouseClick(dialogo()->chip().at(2), Qt::LeftButton);
    EXPECT_EQ(dialogo()->campo()->text(), QStringLiteral("Sud"));
    // Cancelling sends nothing.
    clicca(QStringLiteral("dialog_cucina_annulla"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo() == nullptr; }, 3000));
    // An empty value for a company without a kitchen is the same value.
    apriDialogo(QStringLiteral("Gamma"));
    salvaCon(QStringLiteral("   "));
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo() == nullptr; }, 3000));
    // Leaves time for a call sent late, which the empty list below would otherwise miss.
    QTest::qWait(50);
    EXPECT_TRUE(chiamate(QStringLiteral("assegnaCucina")).isEmpty());

    // A new kitchen: the call, the ring, other cards ignore taps meanwhile.
    apriDialogo(QStringLiteral("Gamma"));
    salvaCon(QStringLiteral("  Sud "));
    // The answer waits for the clock, so this state lasts as long as the checks on the ring and on
    // the ignored tap need it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio() == "Gamma"; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return trova(QStringLiteral("cucina_in_salvataggio")) != nullptr; }, 3000));
    salvaPng(QStringLiteral("gestione_cucine_salvataggio"));
    clicca(QStringLiteral("card_cucina_Acme"));
    QTest::qWait(50);
    EXPECT_FALSE(dialogo());
    m_clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio().isEmpty(); }, 5000));
    ASSERT_EQ(chiamate(QStringLiteral("assegnaCucina")).size(), 1);
    EXPECT_EQ(chiamate(QStringLiteral("assegnaCucina")).at(0).args,
              (QJsonObject{{"azienda", "Gamma"}, {"cucina", "Sud"}}));
    EXPECT_EQ(messaggio(), QStringLiteral("Cucina \"Sud\" assegnata a \"Gamma\""));

    // The stored " Nord " saved unchanged goes out trimmed.
    apriDialogo(QStringLiteral("Beta"));
    EXPECT_EQ(dialogo()->campo()->text(), QStringLiteral(" Nord "));
    clicca(QStringLiteral("dialog_cucina_salva"));
    // The comparison is with the stored text: "Nord" differs from " Nord ", so a call goes out
    // although the user changed nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return chiamate(QStringLiteral("assegnaCucina")).size() == 2; }, 3000));
    m_clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(chiamate(QStringLiteral("assegnaCucina")).at(1).args.value("cucina").toString(),
              QStringLiteral("Nord"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio().isEmpty(); }, 5000));

    // Switching the canteen off.
    apriDialogo(QStringLiteral("Acme"));
    // For a company that has a kitchen, the empty value is a change: it is sent as an empty
    // "cucina" and has its own message.
    salvaCon(QString());
    QTest::qWait(50);
    m_clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio() == QStringLiteral("Mensa disattivata per \"Acme\""); }, 5000));
    EXPECT_EQ(chiamate(QStringLiteral("assegnaCucina")).at(2).args.value("cucina").toString(),
              QString());
    // The save must end before the next step, because cards ignore taps while one is running.
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio().isEmpty(); }, 5000));

    // A failure.
    fallisci = true;
    apriDialogo(QStringLiteral("Acme"));
    salvaCon(QStringLiteral("Est"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return messaggio().startsWith(QStringLiteral("Errore: ")); }, 5000));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: guasto"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio().isEmpty(); }, 5000));
    // Gamma, Beta and Acme twice; the cancelled dialog and the unchanged one added none.
    EXPECT_EQ(risposte, 4);
}

// Values are compared exactly and keep the place of their first appearance: "B" and " B" are two
// kitchens, and the empty string stays as a value of its own.
TEST(CucineNote, OgniValoreUnaVoltaNellOrdine) {
    EXPECT_EQ(cucineNote({"B", "", "A", "B", " B", ""}), (QStringList{"B", "", "A", " B"}));
}

// Enter in the name field saves, as "Salva" does; Esc closes without a call.
TEST_F(GestioneCucineTest, InvioSalvaEscChiude) {
    rispondi(QStringLiteral("assegnaCucina"), [](const QJsonObject &) {
        return successo(QJsonObject{{"ok", true}}, std::chrono::milliseconds(200));
    });
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("card_cucina_Gamma")); }, 5000));
    apriDialogo(QStringLiteral("Gamma"));
    auto *campo = trova<QLineEdit>(QStringLiteral("campo_nome_cucina"));
    ASSERT_TRUE(campo);
    QTest::keyClick(campo, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo() == nullptr; }, 3000));
    QTest::qWait(50);
    EXPECT_TRUE(chiamate(QStringLiteral("assegnaCucina")).isEmpty());

    apriDialogo(QStringLiteral("Gamma"));
    digita(QStringLiteral("campo_nome_cucina"), QStringLiteral("Sud"));
    // The first dialog is gone and its field with it, so the old pointer must not be used for the
    // second round.
    campo = trova<QLineEdit>(QStringLiteral("campo_nome_cucina"));
    ASSERT_TRUE(campo);
    QTest::keyClick(campo, Qt::Key_Return);
    // The dialog closes while the answer is still held, so closing does not depend on the outcome
    // of the call.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo() == nullptr; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return chiamate(QStringLiteral("assegnaCucina")).size() == 1; }, 5000));
    EXPECT_EQ(chiamate(QStringLiteral("assegnaCucina")).at(0).args,
              (QJsonObject{{"azienda", "Gamma"}, {"cucina", "Sud"}}));
    // The answer is let in once the call is out, so the save ends within the test.
    m_clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio().isEmpty(); }, 5000));
}

// Leaving the page while the call runs: the call finishes, nothing is shown after.
TEST_F(GestioneCucineTest, PaginaLasciataMentreSalva) {
    rispondi(QStringLiteral("assegnaCucina"), [](const QJsonObject &) {
        return successo(QJsonObject{{"ok", true}}, std::chrono::milliseconds(200));
    });
    apri(QStringLiteral("Amministratore"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return trova(QStringLiteral("card_cucina_Gamma")); }, 5000));
    apriDialogo(QStringLiteral("Gamma"));
    salvaCon(QStringLiteral("Sud"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pagina->inSalvataggio() == "Gamma"; }, 3000));
    // Becomes null when the page is destroyed, which the plain pointer `pagina` cannot show.
    QPointer<GestioneCucinePage> lasciata(pagina);
    m_app->router()->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lasciata.isNull(); }, 5000));
    pagina = nullptr;
    m_clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return chiamate(QStringLiteral("assegnaCucina")).size() == 1; }, 5000));
    // Time for a late message to appear before checking that it did not.
    QTest::qWait(100);
    EXPECT_NE(messaggio(), QStringLiteral("Cucina \"Sud\" assegnata a \"Gamma\""));
}

} // namespace
} // namespace orv::test
