/*
 * Lets the user pick a time and adds it as a clock-in to the day given to the sheet. scegliOrario
 * stores the choice in the model and mostraRiga rebuilds the row that displays it. conferma joins
 * that time to the record's day, hands it to aggiungiTimbratura and, on success, starts the HR
 * change log and closes the sheet. Code that resumes after a wait checks a guarded pointer before
 * using the sheet again.
 */
#include "componenti_a/componenti/bs/b_sadd_timbratura_v2_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/bs/aggiunta_timbratura.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "custom_code/actions/azioni_hr.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/picker_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

void BSaddTimbraturaV2Model::initState(QWidget *) {
    rowInfoLabelModel = std::make_unique<RowInfoLabelModel>();
    // The row widget is deleted and rebuilt while this model lives on in its unique_ptr, so a row
    // going away must not dispose it.
    rowInfoLabelModel->disposeWithWidget = false;
}

void BSaddTimbraturaV2Model::dispose() {
    if (rowInfoLabelModel)
        rowInfoLabelModel->dispose();
}

BSaddTimbraturaV2Widget::BSaddTimbraturaV2Widget(TimeComputoGiornalieroRecord giorno,
                                                 QWidget *parent)
    : RiquadroNav(parent)
    , m_giorno(std::move(giorno)) {
    setObjectName(QStringLiteral("bs_add_timbratura"));
    m_model = createModel<BSaddTimbraturaV2Model>(this);
    preparaPannelloFoglio(this);
    setFixedHeight(240);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(16, 12, 16, 16);
    colonna->setSpacing(10);
    auto *testa = new QHBoxLayout();
    testa->addStretch(1);
    testa->addWidget(bottoneChiudiFoglio(this));
    colonna->addLayout(testa);
    // This inner layout holds the row's place above the error text, so a rebuilt row lands in the
    // same position.
    m_postoRiga = new QVBoxLayout();
    colonna->addLayout(m_postoRiga);
    mostraRiga();
    m_errore = avvisoErrore(this);
    colonna->addWidget(m_errore);
    colonna->addStretch(1);
    QPointer<BSaddTimbraturaV2Widget> self(this);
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

// The row gets its value at construction, so showing another time means replacing the widget. On
// the first call m_riga is null and the delete does nothing.
void BSaddTimbraturaV2Widget::mostraRiga() {
    delete m_riga;
    // Until a time is chosen the row is given no value at all, rather than an empty text.
    const std::optional<QString> valore =
        m_model->orarioScelto
            ? std::optional<QString>(dateTimeFormat(QStringLiteral("Hm"), m_model->orarioScelto))
            : std::nullopt;
    QPointer<BSaddTimbraturaV2Widget> self(this);
    const AsyncAction modifica = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->scegliOrario();
    };
    m_riga = wrapWithModel(m_model->rowInfoLabelModel.get(), [&] {
        return new RowInfoLabelWidget(QStringLiteral("Orario Timbratura"), valore, true, modifica,
                                      this);
    });
    m_postoRiga->addWidget(m_riga);
}

QCoro::Task<void> BSaddTimbraturaV2Widget::scegliOrario() {
    QPointer<BSaddTimbraturaV2Widget> self(this);
    const QTimeZone roma = core::romeTimeZone();
    // The picker opens on the current hour and minute in Rome, whatever zone the computer is set
    // to.
    const QTime ora = core::clock().now().toTimeZone(roma).time();
    const ui::TimePickerLook look =
        wrapInMaterialTimePickerTheme(this, TesselFlowTheme::of(this)->tealPrimaryV2());
    const std::optional<QTime> scelta =
        co_await ui::showTimePicker(this, QTime(ora.hour(), ora.minute()), look);
    if (!self)
        co_return;
    if (scelta)
        m_model->orarioScelto =
            QDateTime(core::clock().today(), QTime(scelta->hour(), scelta->minute()), roma);
    else if (m_model->orarioScelto)
        m_model->orarioScelto = core::clock().now().toTimeZone(roma);
    mostraRiga();
}

QCoro::Task<void> BSaddTimbraturaV2Widget::conferma() {
    // Without a chosen time, confirming does nothing and the sheet stays open.
    if (!m_model->orarioScelto)
        co_return;
    QPointer<BSaddTimbraturaV2Widget> self(this);
    nascondiErrore(m_errore);
    // If the record is for 4 March and 08:30 was chosen on 10 March, the instant is 4 March at
    // 08:30 in Rome.
    const QDateTime istante = istanteTimbratura(m_giorno.data(), *m_model->orarioScelto);
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString autore = utente ? fullName(utente->name(), utente->surname()) : QString();
    // The day is copied: the sheet may be closed while the writes run.
    const TimeComputoGiornalieroRecord giorno = m_giorno;
    const EsitoAggiunta esito = co_await aggiungiTimbratura(giorno, istante, autore);
    // Logged on by itself, even after the sheet has gone; its failures reach only the console.
    if (esito.stato.ok())
        static_cast<void>(chiamaRegistraModificaHR(giorno.idUtente(), giorno.azienda(), istante));
    if (!self)
        co_return;
    // Kept even when the write failed, since the document was read before the commit.
    m_model->timbratureTrovate = esito.trovato;
    if (!esito.stato.ok()) {
        mostraErrore(m_errore, esito.stato.error().message);
        co_return;
    }
    chiudiFoglio(this);
}

} // namespace orv
