/*
 * Lays out a page with recipient, subject and body fields and a button whose action reads none of
 * them. The fields are not kept in members, so other code can reach them only through their object
 * names.
 */
#include "utente_profilo/send_grid_email_widget.h"

#include "componenti_a/componenti/varie/back/back_widget.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "utente_profilo/campo_testo.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orv {

SendGridEmailWidget::SendGridEmailWidget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->primaryBackground());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(12);
    col->addWidget(new BackWidget(this), 0, Qt::AlignLeft);
    col->addWidget(
        campoTesto(QStringLiteral("TextField"), QStringLiteral("mail_destinatario"), this));
    col->addWidget(campoTesto(QStringLiteral("TextField"), QStringLiteral("mail_oggetto"), this));
    auto *contenuto = new QPlainTextEdit(this);
    contenuto->setObjectName(QStringLiteral("mail_contenuto"));
    contenuto->setPlaceholderText(QStringLiteral("TextField"));
    // Must come before the height is worked out below, because fontMetrics() follows the font: a
    // line spacing of 18 pixels gives 18 * 6 + 24 = 132.
    contenuto->setFont(tema->bodyMedium().toFont());
    contenuto->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1;"
                       " border-radius: 8px; padding: 6px; }")
            .arg(tema->grayBorderV2().name()));
    // Up to six lines of text, then it scrolls.
    contenuto->setFixedHeight(contenuto->fontMetrics().lineSpacing() * 6 + 24);
    col->addWidget(contenuto);

    FFButtonOptions opzioni;
    opzioni.height = 40;
    opzioni.width = kInfiniteWidth;
    opzioni.color = QColor(0x90, 0xEE, 0x90);
    opzioni.borderRadius = CornerRadii::all(8);
    opzioni.textStyle = tema->titleSmall().override({.color = QColor(Qt::black)});
    // The lambda captures nothing; its co_return makes it a coroutine, which is what gives the
    // button the task it expects.
    auto *invia = new FFButtonWidget(
        QStringLiteral("Invia"),
        []() -> QCoro::Task<void> {
            qInfo().noquote() << QStringLiteral("SendEmail pressed ...");
            co_return;
        },
        opzioni, {}, this);
    invia->setObjectName(QStringLiteral("mail_invia"));
    col->addWidget(invia);
    col->addStretch();
}

// Presses the child widgets do not handle arrive here, so a click on the empty page ends typing in
// a field.
void SendGridEmailWidget::mousePressEvent(QMouseEvent *event) {
    if (QWidget *attivo = QApplication::focusWidget())
        attivo->clearFocus();
    QWidget::mousePressEvent(event);
}

} // namespace orv
