/*
 * Builds a card with one e-mail field and a button that passes the typed text to the coroutine
 * given by the owner. Each edit goes through aggiorna(), which refreshes the message and the
 * button from the same text.
 */
#include "utente_profilo/modulo_email_account.h"

#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "utente_profilo/campo_testo.h"
#include "utente_profilo/validazione_email.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

ModuloEmailAccount::ModuloEmailAccount(const TestiModuloEmail &testi, const QString &nome,
                                       std::function<QCoro::Task<void>(QString)> invia,
                                       QWidget *parent)
    : RiquadroNav(parent) {
    const auto tema = TesselFlowTheme::of(parent);
    riempimento = Qt::white;
    raggi = CornerRadii::all(16);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(10);
    col->addWidget(testoConStile(testi.titolo, tema->headlineSmall(), this));
    m_campo = campoTesto(testi.hint, nome, this);
    col->addWidget(m_campo);
    m_errore = messaggioCampo(nome + QStringLiteral("_errore"), this);
    col->addWidget(m_errore);

    FFButtonOptions opzioni;
    opzioni.height = 40;
    opzioni.width = kInfiniteWidth;
    opzioni.color = tema->tealPrimaryV2();
    opzioni.borderRadius = CornerRadii::all(8);
    opzioni.textStyle = tema->titleSmall().override({.color = QColor(Qt::white)});
    // invia is captured by value because the parameter ends with the constructor; the text is read
    // at the press, not now.
    m_invia = new FFButtonWidget(
        testi.bottone, [this, invia]() { return invia(m_campo->text()); }, opzioni, {}, this);
    m_invia->setObjectName(nome + QStringLiteral("_invia"));
    col->addWidget(m_invia);
    ui::setMainButton(this, m_invia);

    // The line is shown as rich text for the bold label, so the caller's part is escaped: "a < b"
    // becomes "a &lt; b" and appears as written.
    QLabel *info = testoConStile(QStringLiteral("<b>INFO: </b>") + testi.info.toHtmlEscaped(),
                                 tema->bodyMedium(), this);
    info->setObjectName(nome + QStringLiteral("_info"));
    info->setTextFormat(Qt::RichText);
    info->setWordWrap(true);
    col->addWidget(info);
    connect(m_campo, &QLineEdit::textChanged, this, [this] { aggiorna(); });
    // textChanged has not fired yet, so the first state of message and button is set by hand.
    aggiorna();
}

void ModuloEmailAccount::aggiorna() {
    mostraMessaggioCampo(m_errore, messaggioEmailAccount(m_campo->text()).value_or(QString()));
    m_invia->setEnabled(!m_campo->text().isEmpty());
}

// A press on the card's free area takes the focus from whichever widget has it, even one outside
// the card.
void ModuloEmailAccount::mousePressEvent(QMouseEvent *event) {
    if (QWidget *attivo = QApplication::focusWidget())
        attivo->clearFocus();
    RiquadroNav::mousePressEvent(event);
}

} // namespace orv
