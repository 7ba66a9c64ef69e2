/*
 * Runs the diet page through its real widgets: a test seeds documents, opens the page, finds
 * controls by object name, works them with clicks or keys, then reads back both the labels and the
 * stored records. A save goes to Anna's document under users and, when infoUtenti holds an entry
 * with her number and her company, to that copy as well. Text sheets tolerate a failure on the
 * copy, while the allergy sheet treats the two records as one unit. Data needed at loading is
 * seeded before the page opens, and focus or geometry is checked only after the interface has
 * settled.
 */
#include "tests/app/cucina_utenti/mensa_test.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/overlay.h"
#include "tests/support/console_capture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv::test {
namespace {

class DietaPagina : public MensaTest {
protected:
    // Reads the whole record, lays the given fields over it and writes the result back, so fields
    // that a test does not name keep their values. A key already present is overwritten.
    void aggiornaAnna(const QVariantMap &campi) {
        QVariantMap d = leggi(QStringLiteral("users/") + m_uidAnna);
        d.insert(campi);
        scrivi(QStringLiteral("users/") + m_uidAnna, d);
    }
    // Anna's copy in Acme and a namesake's entry with her number in Beta.
    void copie() {
        // Both entries carry number 7, so only azienda tells them apart. A save that matched on
        // the number alone would also change the Beta entry, which the tests below would catch.
        scrivi(
            QStringLiteral("infoUtenti/anna"),
            {{QStringLiteral("idUtente"), 7}, {QStringLiteral("azienda"), QStringLiteral("Acme")}});
        scrivi(
            QStringLiteral("infoUtenti/beta"),
            {{QStringLiteral("idUtente"), 7}, {QStringLiteral("azienda"), QStringLiteral("Beta")}});
    }
    void apriDieta() {
        apri(QStringLiteral("utenteAbitudiniAlimentariV2"),
             QStringLiteral("orv::UtenteAbitudiniAlimentariV2Widget"));
    }
    // Asks about overlays over the current page, whichever they are, so it serves any sheet. The
    // tests mostly wait for it to turn false, since a sheet closes some time after the click that
    // confirms it.
    bool foglioAperto() const {
        return !ui::ModalOverlay::openOverlays(paginaCorrente()).isEmpty();
    }
    // A field missing from the record comes back as an invalid QVariant. Tests rely on this to
    // tell "never written" from "written as empty", which a comparison of strings would not show.
    QVariant campo(const QString &percorso, const char *nome) {
        return leggi(percorso).value(QString::fromLatin1(nome));
    }
};

TEST_F(DietaPagina, TheThreeRowsShowTheStoredValuesOrNonIndicato) {
    // Two sides of the blank rule: three spaces count as no value and show as "Non indicato",
    // while "  lattosio" has real text and is shown with its leading spaces untouched. The list is
    // joined with a comma and a space.
    aggiornaAnna({{QStringLiteral("abitudiniAlimentari"), QStringLiteral("   ")},
                  {QStringLiteral("intolleranze"), QStringLiteral("  lattosio")},
                  {QStringLiteral("listaAllergie"),
                   QStringList{QStringLiteral("Glutine"), QStringLiteral("Soia e derivati")}}});
    apriDieta();
    // The label stays empty until the record has been loaded, so a non-empty text is the signal
    // that the rows can be compared.
    ASSERT_TRUE(presto([&] { return !testo(QStringLiteral("valore_abitudini")).isEmpty(); }));
    EXPECT_EQ(testo(QStringLiteral("valore_abitudini")), QStringLiteral("Non indicato"));
    EXPECT_EQ(testo(QStringLiteral("valore_intolleranze")), QStringLiteral("  lattosio"));
    EXPECT_EQ(testo(QStringLiteral("valore_allergie")), QStringLiteral("Glutine, Soia e derivati"));
    salvaPng(QStringLiteral("dieta_pagina"));
}

// A long intolerances text: two lines under the button, the second cut
// with an ellipsis.
TEST_F(DietaPagina, ALongValueShowsTwoLinesWithAnEllipsis) {
    // Repeated three times so that it cannot fit in two lines. The trailing comma and space are
    // part of the value and must survive in testoCompleto.
    const QString lungo =
        QStringLiteral("lattosio, fruttosio, sorbitolo, istamina, nichel, glutine in tracce, "
                       "solfiti del vino, caffeina, lievito di birra, uova crude, ")
            .repeated(3);
    aggiornaAnna({{QStringLiteral("intolleranze"), lungo}});
    apriDieta();
    ASSERT_TRUE(presto([&] { return !testo(QStringLiteral("valore_intolleranze")).isEmpty(); }));
    settle();
    auto *valore = trova<QLabel>(QStringLiteral("valore_intolleranze"));
    ASSERT_TRUE(valore);
    // The line break is in the label's text itself: one newline means two lines. The cut affects
    // only what is displayed, because the property keeps the full string.
    EXPECT_EQ(valore->text().count(QLatin1Char('\n')), 1) << valore->text().toStdString();
    EXPECT_TRUE(valore->text().endsWith(QChar(0x2026))) << valore->text().toStdString();
    EXPECT_EQ(valore->property("testoCompleto").toString(), lungo);
    // Whole lines below the button, none cut through.
    QWidget *bottone = trova(QStringLiteral("bottone_intolleranze"));
    // Both points are mapped to the window because the label and the button need not share a
    // parent. The top of the text must not lie above the button's bottom edge.
    EXPECT_GE(valore->mapTo(valore->window(), QPoint(0, 0)).y(),
              bottone->mapTo(bottone->window(), QPoint(0, bottone->height())).y());
    // heightForWidth gives the height the text needs at its present width; a lower label would
    // slice the second line.
    EXPECT_GE(valore->height(), valore->heightForWidth(valore->width()));
    salvaPng(QStringLiteral("dieta_intolleranze_lunghe"));
}

// Without a copy only the user's record changes, with no message; with one,
// the copy of the user's own company follows and the namesake's does not.
TEST_F(DietaPagina, TextSheetsWithAndWithoutACopy) {
    aggiornaAnna({{QStringLiteral("abitudiniAlimentari"), QStringLiteral("onnivoro")}});
    apriDieta();
    clicca(QStringLiteral("bottone_abitudini"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_campo")); }));
    salvaPng(QStringLiteral("dieta_foglio_abitudini"));
    digita(QStringLiteral("dieta_campo"), QStringLiteral("vegano"));
    clicca(QStringLiteral("dieta_conferma"));
    ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
    EXPECT_EQ(campo(QStringLiteral("users/") + m_uidAnna, "abitudiniAlimentari"),
              QStringLiteral("vegano"));
    // Saving must not create a copy where none existed, and the absence of one is a normal case
    // that raises no message.
    EXPECT_TRUE(documenti(QStringLiteral("infoUtenti")).isEmpty());
    EXPECT_TRUE(messaggio().isEmpty());
    // The stored value and the row on the page are checked separately, since the label follows the
    // save with a delay of its own.
    ASSERT_TRUE(presto([&] { return testo(QStringLiteral("valore_abitudini")) == "vegano"; }));

    // The copies appear while the page is already open, so the second save has to find documents
    // that did not exist when the page was loaded.
    copie();
    clicca(QStringLiteral("bottone_intolleranze"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_campo")); }));
    digita(QStringLiteral("dieta_campo"), QStringLiteral("Nessuna"));
    clicca(QStringLiteral("dieta_conferma"));
    ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
    EXPECT_EQ(campo(QStringLiteral("users/") + m_uidAnna, "intolleranze"),
              QStringLiteral("Nessuna"));
    EXPECT_EQ(campo(QStringLiteral("infoUtenti/anna"), "intolleranze"), QStringLiteral("Nessuna"));
    EXPECT_FALSE(campo(QStringLiteral("infoUtenti/beta"), "intolleranze").isValid());
}

// The sheet opens with its field taking the keyboard; Tab then Space on the
// close button keeps the typed text, Tab on to "Conferma" and Space saves it.
TEST_F(DietaPagina, TypedTextSurvivesTabAndSpaceAndIsSaved) {
    apriDieta();
    clicca(QStringLiteral("bottone_abitudini"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_campo")); }));
    settle();
    auto *scritto = qobject_cast<QPlainTextEdit *>(trova(QStringLiteral("dieta_campo")));
    ASSERT_TRUE(scritto);
    // The keys below go to whatever holds the focus, not to a named widget, so this check is what
    // guarantees that they land in the field.
    ASSERT_EQ(QApplication::focusWidget(), scritto);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("vegano"));
    salvaPng(QStringLiteral("dieta_foglio_digitato"));
    QWidget *chiudi = trova(QStringLiteral("dieta_chiudi"));
    // Tabs until the button is reached, at most four times. The limit keeps a broken tab order
    // from looping for ever; the assertion after it reports the failure.
    for (int i = 0; i < 4 && QApplication::focusWidget() != chiudi; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), chiudi);
    QTest::keyClick(chiudi, Qt::Key_Space);
    settle();
    // Must hold before the next line, because scritto points into the sheet and is of use only
    // while the sheet exists.
    ASSERT_TRUE(foglioAperto());
    EXPECT_EQ(scritto->toPlainText(), QStringLiteral("vegano"));
    QWidget *conferma = trova(QStringLiteral("dieta_conferma"));
    for (int i = 0; i < 4 && QApplication::focusWidget() != conferma; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), conferma);
    QTest::keyClick(conferma, Qt::Key_Space);
    ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
    EXPECT_EQ(campo(QStringLiteral("users/") + m_uidAnna, "abitudiniAlimentari"),
              QStringLiteral("vegano"));
}

// Enter on a focused control does what Space does there, in the shared
// confirmation and in the two kinds of sheet: the focused button answers or
// closes, the close cross of a sheet holding typed text keeps it, the
// drop-down opens; only the main button saves.
TEST_F(DietaPagina, EnterOnAFocusedControlDoesWhatSpaceDoes) {
    // The expected ends: no and si are the answers of the confirmation, resta a sheet that stays
    // open with its text, chiuso one that closes without saving, salvato one that saves and
    // closes, menu an opened drop-down.
    enum class Esito { no, si, resta, chiuso, salvato, menu };
    struct Caso {
        const char *foglio; // nullptr: the confirmation
        const char *controllo;
        Esito atteso;
    };
    // dieta_chiudi is listed twice because its effect depends on the sheet's state: it stays open
    // when text was typed, and closes when nothing was chosen in the allergy sheet.
    const Caso casi[] = {
        {nullptr, "dialog_cancel", Esito::no},
        {nullptr, "dialog_confirm", Esito::si},
        {"bottone_abitudini", "dieta_chiudi", Esito::resta},
        {"bottone_abitudini", "dieta_conferma", Esito::salvato},
        {"bottone_allergie", "dieta_allergie", Esito::menu},
        {"bottone_allergie", "dieta_chiudi", Esito::chiuso},
    };
    apriDieta();
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("bottone_abitudini")); }));
    const QString anna = QStringLiteral("users/") + m_uidAnna;
    // The six cases run once for each key with the same expectations, twelve passes in all. They
    // share one open page, so each pass has to leave it without overlays for the next.
    for (const Qt::Key tasto : {Qt::Key_Return, Qt::Key_Space}) {
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(tasto == Qt::Key_Space ? "Space " : "Enter ") +
                         (c.foglio ? c.foglio : "conferma") + " " + c.controllo);
            // Restores the stored value before each pass. Without it the "vegano" saved by the
            // dieta_conferma case would still be there in the next one, which expects "onnivoro".
            aggiornaAnna({{QStringLiteral("abitudiniAlimentari"), QStringLiteral("onnivoro")}});
            settle();
            // Filled only for the confirmation. It lives outside the branch because the task must
            // outlast the key press that answers it.
            std::optional<QCoro::Task<bool>> domanda;
            if (c.foglio) {
                clicca(QString::fromLatin1(c.foglio));
                ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_chiudi")); }));
                settle();
                // Applies to the text sheets only. Selecting everything first makes the typing
                // replace the stored text: the field ends as "vegano", not "onnivorovegano".
                if (trova(QStringLiteral("dieta_campo"))) {
                    // Typed over the stored text.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("vegano"));
                }
            } else {
                // A QCoro task starts running when it is called, so the dialog is up before anyone
                // waits for the answer. Waiting here would block, as the key that gives the answer
                // is sent further down.
                domanda = ui::showConfirm(paginaCorrente(), QStringLiteral("Elimina"),
                                          QStringLiteral("Sei sicuro?"));
                settle();
            }
            QWidget *controllo = trova(QString::fromLatin1(c.controllo));
            ASSERT_TRUE(controllo);
            for (int i = 0; i < 6 && QApplication::focusWidget() != controllo; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), controllo);
            QTest::keyClick(controllo, tasto);
            settle();
            switch (c.atteso) {
            case Esito::no:
            case Esito::si:
                ASSERT_TRUE(domanda);
                // Collects the answer after the key press: dialog_confirm must give true and
                // dialog_cancel false.
                EXPECT_EQ(QCoro::waitFor(*domanda), c.atteso == Esito::si);
                break;
            case Esito::resta:
                EXPECT_TRUE(foglioAperto());
                EXPECT_EQ(trova<QPlainTextEdit>(QStringLiteral("dieta_campo"))->toPlainText(),
                          QStringLiteral("vegano"));
                // The sheet has resisted its close button, so Escape clears it away for the next
                // pass. The typed text is dropped, as the check on the stored value confirms.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                break;
            case Esito::menu:
                EXPECT_TRUE(foglioAperto());
                ASSERT_TRUE(trova(QStringLiteral("dropdown_menu")));
                EXPECT_TRUE(trova(QStringLiteral("dropdown_menu"))->isVisible());
                // Two layers are open, so two Escapes are needed: the first goes to the menu, the
                // second to the sheet beneath it.
                QTest::keyClick(trova(QStringLiteral("dropdown_menu")), Qt::Key_Escape);
                settle();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                break;
            case Esito::chiuso:
            case Esito::salvato:
                EXPECT_TRUE(presto([&] { return !foglioAperto(); }));
                break;
            }
            ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
            settle();
            const bool salvato = c.atteso == Esito::salvato;
            const QLatin1String foglio(c.foglio ? c.foglio : "");
            // Only one of the six cases may change the record. Everywhere else the value set at
            // the start of the pass must still be there, including where "vegano" was typed and
            // then abandoned.
            EXPECT_EQ(campo(anna, "abitudiniAlimentari").toString(),
                      salvato && foglio == QLatin1String("bottone_abitudini")
                          ? QStringLiteral("vegano")
                          : QStringLiteral("onnivoro"));
        }
    }
}

// A failing mirror is only printed: the user's record is saved and the sheet
// closes as after a success.
TEST_F(DietaPagina, AFailingMirrorIsOnlyPrinted) {
    copie();
    apriDieta();
    clicca(QStringLiteral("bottone_abitudini"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_campo")); }));
    digita(QStringLiteral("dieta_campo"), QStringLiteral("vegetariano"));
    ConsoleCapture console;
    // Reads start failing once the sheet is open and filled in, so the failure strikes the search
    // for the copy during the save and not the opening. The capture is already running by then and
    // catches the printed line.
    falliscanoLetture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("dieta_conferma"));
    ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
    falliscanoLetture(QString());
    EXPECT_EQ(campo(QStringLiteral("users/") + m_uidAnna, "abitudiniAlimentari"),
              QStringLiteral("vegetariano"));
    // The Acme copy does exist, but the failed read kept the save from reaching it, so it lacks
    // the new field.
    EXPECT_FALSE(campo(QStringLiteral("infoUtenti/anna"), "abitudiniAlimentari").isValid());
    // Exactly one line with this prefix: the failure is reported once. The captured output is
    // added to the message if the count differs.
    EXPECT_EQ(
        console.linesStartingWith(QStringLiteral("specchioDieta: allineamento non riuscito: "))
            .size(),
        1)
        << console.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messaggio().isEmpty());
}

// Ticking "Soia e derivati", then "Glutine", keeps that order; with a copy
// both records change in one write, or neither does.
TEST_F(DietaPagina, AllergySheetWithACopyWritesBothTogether) {
    copie();
    apriDieta();
    clicca(QStringLiteral("bottone_allergie"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_allergie")); }));
    EXPECT_TRUE(trova(QStringLiteral("dieta_chiudi")));
    clicca(QStringLiteral("dieta_allergie"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dropdown_option_5")); }));
    // Options are addressed by position, 5 for "Soia e derivati" and 0 for "Glutine". Ticking them
    // against the list's order is what lets the final comparison tell choice order from list
    // order.
    clicca(QStringLiteral("dropdown_option_5"));
    clicca(QStringLiteral("dropdown_option_0"));
    salvaPng(QStringLiteral("dieta_foglio_allergie"));
    QTest::keyClick(trova(QStringLiteral("dropdown_menu")), Qt::Key_Escape);
    settle();

    // The first attempt is refused: the message appears, the sheet stays open and neither record
    // has the field. A write applied to only one of them would fail one of the two checks.
    falliscanoScritture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("dieta_conferma"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: scrittura rifiutata"));
    EXPECT_TRUE(foglioAperto());
    EXPECT_FALSE(campo(QStringLiteral("users/") + m_uidAnna, "listaAllergie").isValid());
    EXPECT_FALSE(campo(QStringLiteral("infoUtenti/anna"), "listaAllergie").isValid());

    falliscanoScritture(QString());
    // Confirms again without touching the options, so the ticks must have outlived the refused
    // write.
    clicca(QStringLiteral("dieta_conferma"));
    ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
    const QStringList attese{QStringLiteral("Soia e derivati"), QStringLiteral("Glutine")};
    EXPECT_EQ(campo(QStringLiteral("users/") + m_uidAnna, "listaAllergie").toStringList(), attese);
    EXPECT_EQ(campo(QStringLiteral("infoUtenti/anna"), "listaAllergie").toStringList(), attese);
    EXPECT_FALSE(campo(QStringLiteral("infoUtenti/beta"), "listaAllergie").isValid());
}

// While the copy read is refused the sheet says so: no control (a choice
// could not reach the kitchen's copy), the read failure in their place.
TEST_F(DietaPagina, AllergySheetShowsTheRefusedCopyRead) {
    copie();
    apriDieta();
    // Installed after the page has loaded and limited to queries on infoUtenti, so that only the
    // sheet's search for the copy is refused.
    rifiutaQuery([](const db::Query &q) {
        return q.collection().id() == QLatin1String("infoUtenti")
                   ? QStringLiteral("permission-denied")
                   : QString();
    });
    clicca(QStringLiteral("bottone_allergie"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("errore_lettura")); }));
    settle();
    EXPECT_EQ(testo(QStringLiteral("errore_lettura_testo")),
              QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina."));
    // The drop-down must be absent, not merely disabled, while the close button is still offered.
    EXPECT_FALSE(trova(QStringLiteral("dieta_allergie")));
    EXPECT_TRUE(trova(QStringLiteral("dieta_chiudi")));
    salvaPng(QStringLiteral("dieta_foglio_allergie_copia_rifiutata"));
}

// Finding no copy is different from failing to look for one: here the search succeeds with
// nothing, so the controls appear, the user's record gets the one-item list and infoUtenti stays
// empty.
TEST_F(DietaPagina, AllergySheetWithoutACopyStillHasItsControls) {
    apriDieta();
    clicca(QStringLiteral("bottone_allergie"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dieta_allergie")); }));
    EXPECT_TRUE(trova(QStringLiteral("dieta_chiudi")));
    clicca(QStringLiteral("dieta_allergie"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dropdown_option_0")); }));
    clicca(QStringLiteral("dropdown_option_0"));
    QTest::keyClick(trova(QStringLiteral("dropdown_menu")), Qt::Key_Escape);
    settle();
    clicca(QStringLiteral("dieta_conferma"));
    ASSERT_TRUE(presto([&] { return !foglioAperto(); }));
    EXPECT_EQ(campo(QStringLiteral("users/") + m_uidAnna, "listaAllergie").toStringList(),
              QStringList{QStringLiteral("Glutine")});
    EXPECT_TRUE(documenti(QStringLiteral("infoUtenti")).isEmpty());
}

} // namespace
} // namespace orv::test
