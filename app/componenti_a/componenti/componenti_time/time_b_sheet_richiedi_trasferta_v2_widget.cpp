/*
 * Builds the business trip request sheet: a period in whole days, a checkbox for trips abroad, and
 * text fields for client, job number, destination, reason and note. Three of the fields carry a
 * check whose message appears beneath them as the user types. The period drives the send button,
 * and the checkbox writes straight into the model. Sending copies all values first, awaits the
 * call, then stores the result and reports it.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_trasferta_v2_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/invio_richiesta.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/periodo_richiesta.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/azioni_richieste.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

namespace {

using Controllo = std::optional<QString> (*)(const QString &);

// A field of at most 100 characters and, under it, its check's message
// ("<chiave>_errore"), which follows every change.
QWidget *campoControllato(const QString &chiave, const QString &suggerimento, Controllo controllo,
                          QLineEdit **campo, QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    // The box is the parent of the field and its message, so they are destroyed together. The
    // caller gets the box to place in a layout, and the field itself through campo.
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    *campo = campoFoglio(chiave, suggerimento, 100, box);
    l->addWidget(*campo);
    // Without a check, as for the reason and the note, no message label is created.
    if (controllo) {
        QLabel *errore = testoConStile(
            QString(), theme->bodySmall().override({.color = theme->redErrorV2()}), box);
        errore->setObjectName(chiave + QStringLiteral("_errore"));
        // A check returns nullopt when it has nothing to say. The label is then hidden as well as
        // emptied, so it takes no room in the layout.
        const auto mostra = [errore, controllo](const QString &testo) {
            const std::optional<QString> messaggio = controllo(testo);
            errore->setText(messaggio.value_or(QString()));
            errore->setVisible(messaggio.has_value());
        };
        // textChanged fires only on a change, so the check is run once by hand on the empty text.
        // A check that objects to empty input thus shows its message from the start.
        mostra(QString());
        // The label is the context object, so the connection ends with it and the captured pointer
        // is not used after that.
        QObject::connect(*campo, &QLineEdit::textChanged, errore, mostra);
        l->addWidget(errore);
    }
    return box;
}

} // namespace

TimeBSheetRichiediTrasfertaV2Widget::TimeBSheetRichiediTrasfertaV2Widget(QWidget *parent)
    : FoglioRichiesta(parent) {
    setObjectName(QStringLiteral("foglio_trasferta"));
    m_model = createModel<TimeBSheetRichiediTrasfertaV2Model>(this);
    // Turns an unset value into false, which makes the dereference for the checkbox below valid.
    m_model->trasfertaEsteroValue = m_model->trasfertaEsteroValue.value_or(false);
    const auto theme = TesselFlowTheme::of(this);
    ConfigPeriodo config;
    config.formatoInizio = QStringLiteral("d/M/y");
    config.formatoFine = QStringLiteral("d/M/y");
    config.testoInizio = QStringLiteral("Scegli Data  Inizio");
    config.testoFine = QStringLiteral("Data  Fine");
    config.durata = timeDurataFerie;
    m_periodo = new PeriodoRichiesta(config, this);

    auto *riga = new QWidget(this);
    auto *rl = new QHBoxLayout(riga);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(testoConStile(QStringLiteral("TRASFERTA ESTERO"), theme->titleMedium(), riga));
    rl->addStretch();
    m_estero = new QCheckBox(riga);
    m_estero->setObjectName(QStringLiteral("trasferta_estero"));
    m_estero->setChecked(*m_model->trasfertaEsteroValue);
    m_estero->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:22px;height:22px;}"));
    // Keeps the model in step with the checkbox; invia reads the model, not the widget.
    connect(m_estero, &QCheckBox::toggled, this,
            [this](bool spuntata) { m_model->trasfertaEsteroValue = spuntata; });
    rl->addWidget(m_estero);

    righe()->addWidget(m_periodo);
    righe()->addWidget(riga);
    // Each of these calls also fills in the member pointer passed to it, and invia later reads the
    // text through those pointers.
    righe()->addWidget(campoControllato(QStringLiteral("trasferta_cliente"),
                                        QStringLiteral("Cliente..."), controlloCliente, &m_cliente,
                                        this));
    righe()->addWidget(campoControllato(QStringLiteral("trasferta_commessa"),
                                        QStringLiteral("Numero Commessa..."), controlloObbligatorio,
                                        &m_commessa, this));
    righe()->addWidget(campoControllato(QStringLiteral("trasferta_destinazione"),
                                        QStringLiteral("Destinazione..."), controlloObbligatorio,
                                        &m_destinazione, this));
    righe()->addWidget(campoControllato(QStringLiteral("trasferta_motivo"),
                                        QStringLiteral("Motivo..."), nullptr, &m_motivo, this));
    righe()->addWidget(campoControllato(QStringLiteral("foglio_note"), QStringLiteral("Note..."),
                                        nullptr, &m_note, this));
    QPointer<TimeBSheetRichiediTrasfertaV2Widget> self(this);
    m_invia = bottoneInvio(
        QStringLiteral("Richiedi Trasferta"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->invia();
        },
        this);
    // Starts off and then follows the period, as its connection below shows.
    m_invia->setAttivo(false);
    righe()->addWidget(m_invia);
    connect(m_periodo, &PeriodoRichiesta::cambiato, this,
            [this] { m_invia->setAttivo(m_periodo->passo().invioAttivo()); });
}

QCoro::Task<void> TimeBSheetRichiediTrasfertaV2Widget::invia() {
    QPointer<TimeBSheetRichiediTrasfertaV2Widget> self(this);
    const MittenteRichiesta mittente = mittenteRichiesta();
    // Refers into mittente, a local of the coroutine, so it stays valid across the co_await.
    const std::optional<UsersRecord> &utente = mittente.utente;
    const std::optional<QString> inizio = testoDataOraLocale(m_periodo->inizio());
    const std::optional<QString> fine = testoDataOraLocale(m_periodo->fine());
    const std::optional<bool> estero = m_model->trasfertaEsteroValue;
    // With no user record both addresses are sent as empty strings.
    const QString referente = utente ? utente->superioreEmail() : QString();
    const QString quadro = utente ? utente->quadroEmail() : QString();
    // All texts are copied before the call, so edits made while it runs do not alter what is sent,
    // and no widget is needed until the answer comes.
    const QString note = m_note->text();
    const QString motivo = m_motivo->text();
    const QString destinazione = m_destinazione->text();
    const QString cliente = m_cliente->text();
    const QString commessa = m_commessa->text();
    const ResultMap risultato = co_await chiamaProcessaRichiestaTrasferta(
        mittente.idUtente, mittente.email, mittente.nome, mittente.cognome, mittente.azienda,
        inizio, fine, estero, note, referente, quadro, motivo, destinazione, cliente, commessa);
    // If the sheet was destroyed meanwhile, the request has already been made, but its result is
    // neither stored nor shown.
    if (!self)
        co_return;
    m_model->ultimoRisultato = risultato;
    concludiInvio(this, risultato, QStringLiteral("Richiesta Completata"),
                  QStringLiteral("Richiesta Fallita: {error}"));
}

} // namespace orv
