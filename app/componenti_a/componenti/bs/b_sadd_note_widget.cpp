/*
 * Builds a fixed-height sheet for editing a day's note and saves it to that day's record. Each
 * text change runs limitaTesto, which enforces the maximum length and refreshes the counter. The
 * confirm button runs conferma, which writes the text and closes the sheet once the write has
 * succeeded. The field belongs to the sheet, while the model keeps a guarded pointer to it.
 */
#include "componenti_a/componenti/bs/b_sadd_note_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

BSaddNoteWidget::BSaddNoteWidget(TimeComputoGiornalieroRecord giorno, QWidget *parent)
    : RiquadroNav(parent)
    , m_giorno(std::move(giorno)) {
    setObjectName(QStringLiteral("bs_add_note"));
    m_model = createModel<BSaddNoteModel>(this);
    const auto theme = TesselFlowTheme::of(this);
    preparaPannelloFoglio(this);
    bordo = theme->grayBottoni();
    spessoreBordo = 1;
    setFixedHeight(270);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(16, 12, 16, 16);
    colonna->setSpacing(6);
    auto *testa = new QHBoxLayout();
    testa->addWidget(testoConStile(QStringLiteral("Aggiungi Modifica Note"),
                                   theme->labelMedium().override({.color = theme->grayTextV2()}),
                                   this));
    testa->addStretch(1);
    testa->addWidget(bottoneChiudiFoglio(this));
    colonna->addLayout(testa);

    // The field is created and filled with the day's note only when the model has none yet.
    if (!m_model->textController) {
        m_model->textController = new QPlainTextEdit(this);
        m_model->textController->setPlainText(m_giorno.note());
    }
    m_campo = m_model->textController;
    m_campo->setObjectName(QStringLiteral("campo_note"));
    m_campo->setPlaceholderText(QStringLiteral("Note..."));
    m_campo->setFont(theme->bodyMedium().toFont());
    const int riga = QFontMetrics(m_campo->font()).lineSpacing();
    m_campo->setFixedHeight(riga * 4 + 14);
    colonna->addWidget(m_campo);
    m_contatore = testoConStile(QString(), theme->bodySmall(), this);
    m_contatore->setObjectName(QStringLiteral("contatore_note"));
    m_contatore->setAlignment(Qt::AlignRight);
    colonna->addWidget(m_contatore);
    // Connected only after the counter exists, because limitaTesto writes to it.
    connect(m_campo, &QPlainTextEdit::textChanged, this, [this] { limitaTesto(); });
    // The initial text was set before the connection, so this call is what first fills the
    // counter.
    limitaTesto();

    m_errore = avvisoErrore(this);
    colonna->addWidget(m_errore);
    colonna->addStretch(1);
    QPointer<BSaddNoteWidget> self(this);
    auto *b = bottoneFoglio(
        QStringLiteral("Conferma"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->conferma();
        },
        this);
    b->setObjectName(QStringLiteral("conferma"));
    ui::setMainButton(this, b);
    colonna->addWidget(b);
}

BSaddNoteWidget::~BSaddNoteWidget() = default;

void BSaddNoteWidget::limitaTesto() {
    const QString testo = m_campo->toPlainText();
    if (testo.size() > kMassimoCaratteri) {
        // The characters just typed past the limit are not taken, as a field
        // with a maximum length does.
        const int troppi = int(testo.size()) - kMassimoCaratteri;
        // The excess is cut just before the cursor, where typing has put it. With 103 characters
        // and the cursor at 53, troppi is 3 and inizio is 50: characters 50 to 52 go and the
        // cursor returns to 50.
        const int inizio = std::max(0, m_campo->textCursor().position() - troppi);
        m_campo->setPlainText(testo.left(inizio) + testo.mid(inizio + troppi));
        QTextCursor cursore = m_campo->textCursor();
        cursore.setPosition(inizio);
        m_campo->setTextCursor(cursore);
        // The counter needs no update here: setPlainText has emitted textChanged, and that nested
        // call has already written it for the shortened text.
        return;
    }
    m_contatore->setText(QStringLiteral("%1/%2").arg(testo.size()).arg(kMassimoCaratteri));
}

QCoro::Task<void> BSaddNoteWidget::conferma() {
    // The sheet can be deleted while the write is awaited, so members are touched afterwards only
    // if this pointer is still set.
    QPointer<BSaddNoteWidget> self(this);
    nascondiErrore(m_errore);
    const db::Map dati = createTimeComputoGiornalieroRecordData(
        {.dataAgg = core::clock().now(), .note = m_campo->toPlainText()});
    const core::Status scritto = co_await firestore().update(m_giorno.reference(), dati);
    if (!self)
        co_return;
    // A failed write leaves the sheet open with the text intact, so the user can confirm again.
    if (!scritto.ok()) {
        mostraErrore(m_errore, scritto.error().message);
        co_return;
    }
    chiudiFoglio(this);
}

} // namespace orv
