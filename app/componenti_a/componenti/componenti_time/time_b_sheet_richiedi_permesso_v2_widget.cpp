/*
 * Builds the permit request sheet, where a day with a start time and an end time gives a length
 * net of the lunch break. The constructor sets up the fields and queues one load of the break.
 * Once loaded, the break goes into the model, and the period is refreshed so that its length
 * function reads the new value. Sending first rejects an end before the start, then uses the
 * routine shared with the leave sheet.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_permesso_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/invio_richiesta.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/periodo_richiesta.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/azioni_richieste.h"
#include "custom_code/actions/pausa_pranzo_e_computo.h"
#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

namespace {

// A stored lunch time as Rome wall-clock time, whatever zone the record gave
// it in: only its hour and minute count.
std::optional<QDateTime> orarioPausa(const QDateTime &t) {
    // An invalid time counts as no time at all, so callers get nullopt instead of a meaningless
    // hour.
    if (!t.isValid())
        return std::nullopt;
    // The instant stays the same and only its wall-clock reading changes: 12:00 UTC in January
    // becomes 13:00, and in July 14:00.
    return t.toTimeZone(core::romeTimeZone());
}

} // namespace

TimeBSheetRichiediPermessoV2Widget::TimeBSheetRichiediPermessoV2Widget(QWidget *parent)
    : FoglioRichiesta(parent) {
    setObjectName(QStringLiteral("foglio_permesso"));
    m_model = createModel<TimeBSheetRichiediPermessoV2Model>(this);
    ConfigPeriodo config;
    // The start asks for a day and a time, the end for a time alone.
    config.sceltaInizio = ConfigPeriodo::Scelta::giornoEOra;
    config.sceltaFine = ConfigPeriodo::Scelta::ora;
    config.formatoInizio = QStringLiteral("d/M H:mm");
    config.formatoFine = QStringLiteral("Hm");
    config.testoInizio = QStringLiteral("Scegli Data  e Orario Inizio");
    config.testoFine = QStringLiteral("Scegli Orario Fine");
    config.inizioDaOggi = true;
    // The length function captures the model, not a copy of the break. It reads pausaPranzo anew
    // on each call, so a break loaded later counts without rebuilding the picker. The model must
    // therefore live as long as the picker can call it.
    TimeBSheetRichiediPermessoV2Model *model = m_model;
    config.durata = [model](const std::optional<QDateTime> &inizio,
                            const std::optional<QDateTime> &fine) {
        const PausaPranzoEffettivaStruct &p = model->pausaPranzo;
        return timeDurataPermessoStringNetta(inizio, fine, p.attiva(), orarioPausa(p.inizio()),
                                             orarioPausa(p.fine()));
    };
    m_periodo = new PeriodoRichiesta(config, this);
    m_note = campoFoglio(QStringLiteral("foglio_note"), QStringLiteral("Note..."), 100, this);
    QPointer<TimeBSheetRichiediPermessoV2Widget> self(this);
    m_invia = bottoneInvio(
        QStringLiteral("Richiedi Permesso"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->invia();
        },
        this);
    // Off until the period reports, through cambiato, that it can be sent.
    m_invia->setAttivo(false);
    const auto theme = TesselFlowTheme::of(this);
    QLabel *nota =
        testoConStile(QStringLiteral("NOTA: non è possibile richiedere piu di 8 ore di permesso."),
                      theme->bodyMedium(), this);
    nota->setWordWrap(true);
    m_referente = new RiquadroReferente(QStringLiteral("Referente:"),
                                        QStringLiteral("Referente Email :"), std::nullopt, this);
    righe()->addWidget(m_periodo);
    righe()->addWidget(m_note);
    righe()->addWidget(m_invia);
    righe()->addWidget(nota);
    righe()->addWidget(m_referente);
    connect(m_periodo, &PeriodoRichiesta::cambiato, this,
            [this] { m_invia->setAttivo(m_periodo->passo().invioAttivo()); });
    // Loaded once, after the sheet is first shown; until then the gross length shows.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                eseguiAzione([self] { return self->caricaPausaPranzo(); }, "pausa pranzo");
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> TimeBSheetRichiediPermessoV2Widget::caricaPausaPranzo() {
    QPointer<TimeBSheetRichiediPermessoV2Widget> self(this);
    // Without a signed-in user the load still runs, with an empty azienda, both flags false and no
    // times.
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString azienda = utente ? utente->azienda() : QString();
    const bool personale = utente && utente->orarioPersonalizzato();
    const bool pausaPersonale = utente && utente->pausaPranzo();
    // The user's own break times go through the same Rome conversion as the loaded ones in the
    // length function, so both are read on one clock.
    const std::optional<QDateTime> inizio =
        utente ? orarioPausa(utente->inizioPausaP()) : std::nullopt;
    const std::optional<QDateTime> fine = utente ? orarioPausa(utente->finePausaP()) : std::nullopt;
    const PausaPranzoEffettivaStruct pausa =
        co_await caricaPausaPranzoEffettiva(azienda, personale, pausaPersonale, inizio, fine);
    // The sheet may have been closed while the break was loading; the answer is then dropped.
    if (!self)
        co_return;
    // Stored before the refresh, because aggiorna would otherwise work out the length with the old
    // break.
    m_model->pausaPranzo = pausa;
    m_periodo->aggiorna();
}

QCoro::Task<void> TimeBSheetRichiediPermessoV2Widget::invia() {
    // Stops before anything is sent when the end comes before the start.
    if (rifiutaFinePrimaDellInizio(this, m_periodo->inizio(), m_periodo->fine()))
        co_return;
    co_await inviaRichiestaPeriodo(this, &chiamaProcessaRichiestaPermesso, m_periodo, m_note,
                                   m_referente, &m_model->ultimoRisultato);
}

} // namespace orv
