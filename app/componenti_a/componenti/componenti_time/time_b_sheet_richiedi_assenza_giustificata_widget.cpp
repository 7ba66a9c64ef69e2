/*
 * Builds a sheet on which the user picks an absence kind, fills in a period and a note, and sends
 * them. The constructor subscribes to one settings record, and mostraTipi redraws the kind row
 * from the flags and the list each time an answer comes. Choosing a kind locks it and builds the
 * rest of the form, so the period, note and send button are null until then. The send takes a
 * snapshot of the fields, awaits the call and stores the result in the model. Changing the kind
 * means closing this sheet and opening a new one.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_assenza_giustificata_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/invio_richiesta.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/periodo_richiesta.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/azioni_richieste.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

namespace {

// The server reads local wall-clock values followed by a literal Z.
const QString kFormatoInvio = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");

// Empties a layout for a redraw. takeAt hands the item over to the caller, and deleting an item
// does not delete its widget, so both are deleted here. A stretch has no widget, and deleting that
// null pointer does nothing. The widgets die at once, so this must not run while one of them is
// still handling its own signal.
void svuota(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

TimeBSheetRichiediAssenzaGiustificataWidget::TimeBSheetRichiediAssenzaGiustificataWidget(
    QWidget *parent)
    : FoglioRichiesta(parent) {
    setObjectName(QStringLiteral("foglio_assenza"));
    m_model = createModel<TimeBSheetRichiediAssenzaGiustificataModel>(this);
    m_rigaTipo = new QWidget(this);
    m_layoutTipo = new QHBoxLayout(m_rigaTipo);
    m_layoutTipo->setContentsMargins(0, 0, 0, 0);
    m_layoutTipo->setSpacing(12);
    righe()->addWidget(m_rigaTipo);
    // Draws the waiting state before the subscription exists; both flags are still false here.
    mostraTipi(std::nullopt);

    QueryOptions options;
    options.queryBuilder = [](db::Query q) {
        // The list comes from the record whose azienda is "TUTTE", not from the record of the
        // user's own company.
        return q.where("azienda", db::Op::Equal, db::Value(QStringLiteral("TUTTE")));
    };
    options.singleRecord = true;
    // Both callbacks can outlive the sheet, so they hold a guarded pointer that turns null when
    // the sheet is destroyed.
    QPointer<TimeBSheetRichiediAssenzaGiustificataWidget> self(this);
    m_liste = queryListeRecord(options).subscribe(
        [self](const QList<ListeRecord> &liste) {
            if (!self)
                return;
            // The flags are set before the redraw because mostraTipi reads them. An answer also
            // clears an earlier failure. No record gives nullopt and an empty row, while a record
            // with an empty list still gives a drop-down, just without kinds.
            self->m_tipiArrivati = true;
            self->m_tipiFalliti = false;
            self->mostraTipi(liste.isEmpty()
                                 ? std::nullopt
                                 : std::optional<QStringList>(liste.first().tipologiaAssenze()));
        },
        [self](const core::StreamError &) {
            if (!self || self->m_tipiArrivati)
                return; // the last answer stays
            self->m_tipiFalliti = true;
            self->mostraTipi(std::nullopt);
        });
}

// The kind row: a progress circle until the list arrives, nothing without the
// shared settings, else the drop-down (locked once a kind is chosen, with the
// reset icon beside it).
void TimeBSheetRichiediAssenzaGiustificataWidget::mostraTipi(
    const std::optional<QStringList> &tipi) {
    // Kept so that tipoScelto can redraw without a new answer. That call passes m_tipi itself,
    // which makes this a harmless self-assignment.
    m_tipi = tipi;
    svuota(m_layoutTipo);
    // Must be tested before the waiting state: after a failure with no answer m_tipiArrivati is
    // false too, and the progress circle would hide the error.
    if (m_tipiFalliti) {
        m_layoutTipo->addWidget(new ErroreLettura(m_rigaTipo), 1);
        return;
    }
    if (!m_tipiArrivati) {
        auto *attesa = new AttesaStandard(m_rigaTipo);
        attesa->setObjectName(QStringLiteral("assenza_attesa"));
        m_layoutTipo->addWidget(attesa, 0, Qt::AlignCenter);
        return;
    }
    if (!tipi) {
        m_layoutTipo->addStretch();
        return;
    }
    const auto theme = TesselFlowTheme::of(this);
    // Created once and kept in the model, so the chosen kind survives each rebuild of the
    // drop-down.
    if (!m_model->tipoController)
        m_model->tipoController = std::make_unique<FormFieldController<QString>>();
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Select...");
    stile.width = 200;
    stile.height = 40;
    stile.textStyle = theme->bodyMedium();
    stile.borderWidth = 1;
    stile.borderColor = theme->grayBottoni();
    stile.disabled = m_model->tipoBloccato;
    QPointer<TimeBSheetRichiediAssenzaGiustificataWidget> self(this);
    auto *tendina = TesselFlowDropDown<QString>::single(
        m_model->tipoController.get(), *tipi, std::nullopt,
        [self](const std::optional<QString> &tipo) {
            // Ignores a cleared choice and any choice after the lock. A second pass would append a
            // second form, since costruisciModulo adds rows without removing the earlier ones.
            if (self && tipo && !self->m_model->tipoBloccato)
                self->tipoScelto(*tipo);
        },
        stile, m_rigaTipo);
    tendina->setObjectName(QStringLiteral("assenza_tipo"));
    tendina->setEnabled(!m_model->tipoBloccato);
    m_layoutTipo->addWidget(tendina);
    if (m_model->tipoBloccato) {
        TesselFlowIconButton::Settings reset;
        reset.icon = FFIcon{QStringLiteral("replay"), 24, theme->primaryText()};
        reset.buttonSize = 40;
        auto *bottone = new TesselFlowIconButton(
            reset,
            [self]() -> QCoro::Task<void> {
                if (self)
                    self->ricomincia();
                co_return;
            },
            m_rigaTipo);
        bottone->setObjectName(QStringLiteral("assenza_reset"));
        m_layoutTipo->addWidget(bottone);
    }
    m_layoutTipo->addStretch();
}

void TimeBSheetRichiediAssenzaGiustificataWidget::tipoScelto(const QString &tipo) {
    // The model is updated before the redraw is queued, because mostraTipi reads tipoBloccato to
    // disable the drop-down and add the reset button. Later list updates keep the lock for the
    // same reason.
    m_model->tipo = tipo;
    m_model->tipoBloccato = true;
    // The drop-down being replaced is the one whose menu is closing: let it finish first.
    QPointer<TimeBSheetRichiediAssenzaGiustificataWidget> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->mostraTipi(self->m_tipi);
        },
        Qt::QueuedConnection);
    // Built right away, without waiting for the queued redraw, which touches only the kind row.
    costruisciModulo(tipoAssenzaOraria(tipo));
}

// With oraria true both ends ask for a day and a time, and no length function is set. Otherwise
// the default choice of ConfigPeriodo stays and timeDurataFerie gives the length. Runs once per
// sheet, after the kind is locked.
void TimeBSheetRichiediAssenzaGiustificataWidget::costruisciModulo(bool oraria) {
    ConfigPeriodo config;
    if (oraria) {
        config.sceltaInizio = ConfigPeriodo::Scelta::giornoEOra;
        config.sceltaFine = ConfigPeriodo::Scelta::giornoEOra;
        config.formatoInizio = QStringLiteral("d/M H:mm");
        config.formatoFine = QStringLiteral("d/M H:mm");
        config.testoInizio = QStringLiteral("Scegli Data  e Orario Inizio");
        config.testoFine = QStringLiteral("Scegli Data e Orario Fine");
    } else {
        config.formatoInizio = QStringLiteral("d/M");
        config.formatoFine = QStringLiteral("d/M");
        config.testoInizio = QStringLiteral("Scegli Data  Inizio");
        config.testoFine = QStringLiteral("Scegli Data Fine");
        config.durata = timeDurataFerie;
    }
    m_periodo = new PeriodoRichiesta(config, this);
    m_note = campoFoglio(QStringLiteral("foglio_note"), QStringLiteral("Note..."), 100, this);
    // The button's action captures oraria, so the send uses the same mode the form was built with.
    QPointer<TimeBSheetRichiediAssenzaGiustificataWidget> self(this);
    m_invia = bottoneInvio(
        QStringLiteral("Comunica Assenza"),
        [self, oraria]() -> QCoro::Task<void> {
            if (self)
                co_await self->invia(oraria);
        },
        this);
    m_invia->setAttivo(false);
    righe()->addWidget(m_periodo);
    righe()->addWidget(m_note);
    righe()->addWidget(m_invia);
    // Every change of the period re-evaluates the button, which starts off.
    connect(m_periodo, &PeriodoRichiesta::cambiato, this,
            [this] { m_invia->setAttivo(m_periodo->passo().invioAttivo()); });
}

// A new, empty sheet in place of this one.
void TimeBSheetRichiediAssenzaGiustificataWidget::ricomincia() {
    // The window is read before closing, since the new sheet opens on it. The action captures only
    // this guarded pointer and nothing of the old sheet, which may be gone when it runs.
    QPointer<QWidget> finestra(window());
    chiudi();
    eseguiAzione(
        [finestra]() -> QCoro::Task<void> {
            if (finestra)
                co_await apriFoglioRichiesta(finestra,
                                             new TimeBSheetRichiediAssenzaGiustificataWidget);
        },
        "nuovo foglio assenza");
}

QCoro::Task<void> TimeBSheetRichiediAssenzaGiustificataWidget::invia(bool oraria) {
    // For a period with times, an end before the start stops here, before any call is made.
    if (oraria && rifiutaFinePrimaDellInizio(this, m_periodo->inizio(), m_periodo->fine()))
        co_return;
    QPointer<TimeBSheetRichiediAssenzaGiustificataWidget> self(this);
    const MittenteRichiesta mittente = mittenteRichiesta();
    const QString nome = mittente.nomeCompleto();
    const std::optional<QString> tipo = m_model->tipo;
    // The quoted Z in the pattern is plain text and shifts nothing: 9:30 on 5 March 2024 is
    // written as 2024-03-05T09:30:00.000Z.
    const QString inizio = dateTimeFormat(kFormatoInvio, m_periodo->inizio());
    const QString fine = dateTimeFormat(kFormatoInvio, m_periodo->fine());
    const QString note = m_note->text();
    const ResultMap risultato =
        co_await chiamaProcessaRichiestaAssenza(mittente.idUtente, mittente.email, nome,
                                                mittente.azienda, tipo, oraria, inizio, fine, note);
    // The sheet may have been destroyed during the call, so no member is touched before this test.
    // The result then goes to the slot of the mode that was sent.
    if (!self)
        co_return;
    (oraria ? m_model->risultatoOrario : m_model->risultatoGiornaliero) = risultato;
    concludiInvio(this, risultato, QStringLiteral("Comunicazione di assenza inviata"),
                  QStringLiteral("Comunicazione fallita: {motivo}{error}"));
}

} // namespace orv
