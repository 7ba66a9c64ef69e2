/*
 * Builds the editors of the dish forms and the red line under each that tells what is wrong.
 * campoTesto and campoDescrizione create and wire an editor, then hand it to boxCampo, which
 * stacks label, editor and error line in one box. The caller places the box, keeps the pointers
 * and later drives the error line through mostraErrorePiatto. Corrections happen inside the
 * editors' own change signals, so a listener connected afterwards finds the corrected text in the
 * editor.
 */
#include "cucina_operatori/campi_piatto.h"

#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kMassimoDescrizione = 150;

// The box takes over the editor, whose signals are already wired, so deleting the box deletes it
// too. The error line goes out through `errore`, hidden, and takes no room until it has a message.
QWidget *boxCampo(const QString &etichetta, QWidget *editor, QLabel **errore, const QString &nome,
                  QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    if (!etichetta.isEmpty())
        l->addWidget(testoConStile(
            etichetta, tema->bodySmall().override({.color = tema->secondaryText()}), box));
    editor->setParent(box);
    editor->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1; border-radius: "
                                         "8px; padding: 6px;")
                              .arg(tema->grayBorderV2().name()));
    l->addWidget(editor);
    *errore =
        testoConStile(QString(), tema->bodySmall().override({.color = tema->redErrorV2()}), box);
    (*errore)->setObjectName(QStringLiteral("errore_") + nome);
    (*errore)->hide();
    l->addWidget(*errore);
    return box;
}

} // namespace

CampoPiatto campoTesto(const QString &etichetta, const QString &suggerimento, const QString &nome,
                       QWidget *parent, bool maiuscole) {
    CampoPiatto c;
    c.linea = new QLineEdit(parent);
    c.linea->setObjectName(QStringLiteral("campo_") + nome);
    c.linea->setPlaceholderText(suggerimento);
    c.linea->setMinimumHeight(40);
    if (maiuscole) {
        QLineEdit *linea = c.linea;
        // textEdited follows the user's typing and not setText, so the setText below does not call
        // this handler again, and a text set by code keeps its capitals as given.
        QObject::connect(linea, &QLineEdit::textEdited, linea, [linea](const QString &testo) {
            const QString maiuscolo = toCapitalization(testo);
            if (maiuscolo == testo)
                return;
            // setText sends the cursor to the end; without this a letter typed mid-word would
            // throw the user out of the word.
            const int cursore = linea->cursorPosition();
            linea->setText(maiuscolo);
            linea->setCursorPosition(cursore);
        });
    }
    c.box = boxCampo(etichetta, c.linea, &c.errore, nome, parent);
    return c;
}

CampoPiatto campoDescrizione(QWidget *parent, bool maiuscole) {
    CampoPiatto c;
    c.area = new QPlainTextEdit(parent);
    c.area->setObjectName(QStringLiteral("campo_descrizione"));
    c.area->setPlaceholderText(QStringLiteral("Descrizione..."));
    const int riga = QFontMetrics(c.area->font()).lineSpacing();
    c.area->setFixedHeight(riga * 2 + 24);
    QPlainTextEdit *area = c.area;
    // textChanged also follows a text set by code, so, unlike in campoTesto, a prefilled
    // description is capitalised and cut as well.
    QObject::connect(area, &QPlainTextEdit::textChanged, area, [area, maiuscole] {
        QString testo = area->toPlainText();
        QString nuovo = maiuscole ? toCapitalization(testo) : testo;
        // Typing stops at the limit: what goes beyond is dropped at once.
        if (nuovo.size() > kMassimoDescrizione)
            nuovo.truncate(kMassimoDescrizione);
        if (nuovo == testo)
            return;
        // Pasting 40 characters after 130 leaves the cursor at 170 in a text cut to 150, so it is
        // brought back to 150. The cut takes the tail: a letter typed at position 10 of a full
        // text stays and the last character goes.
        const int cursore = std::min<int>(area->textCursor().position(), int(nuovo.size()));
        // setPlainText would emit textChanged and enter this handler again.
        const QSignalBlocker blocco(area);
        area->setPlainText(nuovo);
        QTextCursor c = area->textCursor();
        c.setPosition(cursore);
        area->setTextCursor(c);
        Q_EMIT area->textChanged();
    });
    c.box = boxCampo(QStringLiteral("Descrizione"), c.area, &c.errore,
                     QStringLiteral("descrizione"), parent);
    return c;
}

void mostraErrorePiatto(QLabel *errore, const QString &testo) {
    errore->setText(testo);
    errore->setVisible(!testo.isEmpty());
}

} // namespace orv
