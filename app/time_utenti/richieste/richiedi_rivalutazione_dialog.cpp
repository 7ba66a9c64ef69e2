/*
 * Asks for the reason of a re-evaluation and hands it back as trimmed text.
 * mostraRichiediRivalutazioneDialog opens the widget and waits; "Invia" closes it with the text,
 * "Annulla" without a value. In between, each edit runs aggiorna(), which keeps the length limit,
 * the counter and the state of the send button in step with the field.
 */
#include "time_utenti/richieste/richiedi_rivalutazione_dialog.h"

#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/azioni_richieste.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Counted in QString units, so a character outside the basic plane, such as most emoji, takes two.
constexpr int kMassimo = 500;

} // namespace

RichiediRivalutazioneDialog::RichiediRivalutazioneDialog(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setObjectName(QStringLiteral("dialogo_rivalutazione"));
    setMinimumWidth(360);
    setMaximumWidth(520);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(12);
    col->addWidget(
        testoConStile(QStringLiteral("Chiedi rivalutazione"), tema->headlineSmall(), this));
    QLabel *spiega = testoConStile(
        QStringLiteral("Spiega all'approvatore perché la richiesta va rivalutata. Il motivo è "
                       "obbligatorio."),
        tema->bodyMedium(), this);
    spiega->setWordWrap(true);
    col->addWidget(spiega);

    m_campo = new QPlainTextEdit(this);
    m_campo->setObjectName(QStringLiteral("motivo_rivalutazione"));
    m_campo->setPlaceholderText(QStringLiteral("Motivo della rivalutazione…"));
    m_campo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid black; border-radius: 4px; }"));
    const int riga = QFontMetrics(m_campo->font()).lineSpacing();
    // The field is between three and five text lines high, plus 12 pixels: a line spacing of 16
    // gives 60 to 92.
    m_campo->setMinimumHeight(riga * 3 + 12);
    m_campo->setMaximumHeight(riga * 5 + 12);
    col->addWidget(m_campo);
    m_contatore = testoConStile(QString(), tema->bodySmall(), this);
    m_contatore->setObjectName(QStringLiteral("motivo_contatore"));
    m_contatore->setAlignment(Qt::AlignRight);
    col->addWidget(m_contatore);

    auto *azioni = new QHBoxLayout();
    azioni->addStretch();
    FFButtonOptions o;
    o.textStyle = tema->titleSmall().override({.color = tema->tealPrimaryV2()});
    o.color = Qt::transparent;
    auto *annulla = new FFButtonWidget(
        QStringLiteral("Annulla"),
        [this]() -> QCoro::Task<void> {
            ui::closeOverlay(this);
            co_return;
        },
        o, {}, this);
    annulla->setObjectName(QStringLiteral("rivalutazione_annulla"));
    azioni->addWidget(annulla);
    m_invia = new FFButtonWidget(
        QStringLiteral("Invia"),
        [this]() -> QCoro::Task<void> {
            // Tested again at the click, so closing with a reason does not rest on the button's
            // look alone.
            if (inviaAttivo())
                ui::closeOverlay(this, m_campo->toPlainText().trimmed());
            co_return;
        },
        o, {}, this);
    m_invia->setObjectName(QStringLiteral("rivalutazione_invia"));
    azioni->addWidget(m_invia);
    ui::setMainButton(this, m_invia);
    col->addLayout(azioni);

    connect(m_campo, &QPlainTextEdit::textChanged, this, [this] { aggiorna(); });
    // Sets the first state, "0/500", as no edit has happened yet. It uses the counter and the send
    // button, so it must come after both are created.
    aggiorna();
    // The focus waits for the event loop because the dialog is not yet on screen during
    // construction. With the field as context, the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, m_campo, [c = m_campo] { c->setFocus(); });
}

bool RichiediRivalutazioneDialog::inviaAttivo() const {
    return motivoRivalutazioneValido(m_campo->toPlainText());
}

void RichiediRivalutazioneDialog::aggiorna() {
    QString testo = m_campo->toPlainText();
    // Input stops at the limit: what goes beyond is dropped at once.
    if (testo.size() > kMassimo) {
        // setPlainText() would emit textChanged and enter aggiorna() again; the block ends with
        // this branch.
        const QSignalBlocker blocco(m_campo);
        testo.truncate(kMassimo);
        m_campo->setPlainText(testo);
        QTextCursor c = m_campo->textCursor();
        // Replacing the text sends the cursor to the start, so it is moved to the end. Pasting 503
        // characters into an empty field leaves the first 500 and the counter at "500/500".
        c.movePosition(QTextCursor::End);
        m_campo->setTextCursor(c);
    }
    m_contatore->setText(QStringLiteral("%1/%2").arg(testo.size()).arg(kMassimo));
    m_invia->setEnabled(inviaAttivo());
    const auto tema = TesselFlowTheme::of(this);
    // An empty style sheet removes the grey again once the reason is accepted.
    m_invia->setStyleSheet(inviaAttivo()
                               ? QString()
                               : QStringLiteral("color: %1;").arg(tema->grayTextLightV2().name()));
}

QCoro::Task<std::optional<QString>> mostraRichiediRivalutazioneDialog(QWidget *context) {
    auto *dialogo = new RichiediRivalutazioneDialog();
    const QVariant v = co_await ui::showDialog(context, dialogo);
    // An invalid variant means that no reason was sent, which keeps a cancelled dialog apart from
    // any text.
    if (!v.isValid())
        co_return std::nullopt;
    co_return v.toString();
}

} // namespace orv
