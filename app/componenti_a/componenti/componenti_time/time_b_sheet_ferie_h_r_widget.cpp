/*
 * Lets HR enter a leave directly for the employee of a given daily record. The start, the end and
 * the rules for which step is open sit in the model's date object; each pick updates it and then
 * calls aggiorna(), which rewrites the labels and makes the three buttons anew. Confirming sends
 * the leave, closes the sheet if it is still on top, and reports on the window behind it. The
 * pickers and the call are awaited, so every coroutine checks that the sheet still exists before
 * touching it again.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_ferie_h_r_widget.h"

#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/action_template.h"
#include "custom_code/actions/azioni_hr.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/picker_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Bounds of the start picker. The end picker shares only the upper one and takes its lower bound
// from the model.
const QDate kPrimoGiorno(2020, 1, 1);
const QDate kUltimoGiorno(2050, 1, 1);

// Converts to Rome time before formatting, as the day can differ: 22:00 UTC on 30 June is already
// 1 July there. A date not chosen yet shows "00:00".
QString dataMostrata(const std::optional<QDateTime> &d) {
    return d ? dateTimeFormat(QStringLiteral("d/M/y"), d->toTimeZone(core::romeTimeZone()))
             : QStringLiteral("00:00");
}

// Puts a new widget in the slot in place of the old one.
QWidget *sostituisci(QHBoxLayout *posto, QWidget *vecchio, QWidget *nuovo) {
    if (vecchio) {
        // Hidden at once so it takes no room beside its successor, but deleted later: the old
        // button may be the one whose action is still running, since the pickers end by calling
        // aggiorna().
        vecchio->hide();
        vecchio->deleteLater();
    }
    posto->addWidget(nuovo);
    return nuovo;
}

} // namespace

TimeBSheetFerieHRWidget::TimeBSheetFerieHRWidget(TimeComputoGiornalieroRecord giorno,
                                                 QWidget *parent)
    : RiquadroNav(parent)
    , m_giorno(std::move(giorno)) {
    setObjectName(QStringLiteral("time_b_sheet_ferie_hr"));
    m_model = createModel<TimeBSheetFerieHRModel>(this);
    const auto theme = TesselFlowTheme::of(this);
    preparaPannelloFoglio(this, true);
    bordo = theme->grayBottoni();
    spessoreBordo = 2;
    setFixedHeight(636);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(20, 12, 20, 20);
    colonna->setSpacing(18);
    auto *testa = new QHBoxLayout();
    testa->addStretch(1);
    testa->addWidget(bottoneChiudiFoglio(this));
    colonna->addLayout(testa);
    QLabel *titolo =
        testoConStile(QStringLiteral("Ferie HR — ") + m_giorno.nomeUtente(),
                      theme->titleMedium().override({.fontSize = 18, .fontWeight = 600}), this);
    titolo->setObjectName(QStringLiteral("ferie_titolo"));
    colonna->addWidget(titolo);
    colonna->addWidget(
        testoConStile(QStringLiteral("Registrate da HR, già approvate"),
                      theme->bodySmall().override({.color = theme->grayTextLightV2()}), this));
    // The date and duration labels start empty and the button slots start without buttons;
    // aggiorna() fills them at the end of the constructor.
    const TextStyle grande = theme->headlineMedium().override({.fontWeight = 600});
    m_inizio = testoConStile(QString(), grande, this);
    m_inizio->setObjectName(QStringLiteral("data_inizio"));
    colonna->addWidget(m_inizio, 0, Qt::AlignHCenter);
    m_postoInizio = new QHBoxLayout();
    colonna->addLayout(m_postoInizio);
    m_fine = testoConStile(QString(), grande, this);
    m_fine->setObjectName(QStringLiteral("data_fine"));
    colonna->addWidget(m_fine, 0, Qt::AlignHCenter);
    m_postoFine = new QHBoxLayout();
    colonna->addLayout(m_postoFine);
    auto *durata = new QHBoxLayout();
    const TextStyle stileDurata = theme->titleSmall().override({.color = theme->grayTextV2()});
    durata->addWidget(testoConStile(QStringLiteral("DURATA"), stileDurata, this));
    durata->addStretch(1);
    m_durata = testoConStile(QString(), stileDurata, this);
    m_durata->setObjectName(QStringLiteral("durata"));
    durata->addWidget(m_durata);
    colonna->addLayout(durata);

    // Created only when the model has none. Unlike the buttons, the field is not remade by
    // aggiorna(), so a typed note survives each date choice.
    if (!m_model->textController)
        m_model->textController = new QLineEdit(this);
    QLineEdit *note = m_model->textController;
    note->setObjectName(QStringLiteral("campo_note"));
    note->setPlaceholderText(QStringLiteral("Note..."));
    // The same 100 is written out in the counter text below; change both together.
    note->setMaxLength(100);
    note->setMinimumHeight(40);
    auto *campoNote = new QVBoxLayout();
    campoNote->setSpacing(2);
    campoNote->addWidget(note);
    m_contatore = testoConStile(QString(), theme->bodySmall(), this);
    m_contatore->setObjectName(QStringLiteral("contatore_note"));
    m_contatore->setAlignment(Qt::AlignRight);
    campoNote->addWidget(m_contatore);
    colonna->addLayout(campoNote);
    const auto conta = [this](const QString &t) {
        m_contatore->setText(QStringLiteral("%1/100").arg(t.size()));
    };
    connect(note, &QLineEdit::textChanged, this, conta);
    // textChanged does not fire for text that is already there, so the counter is set once by
    // hand, giving "0/100" for an empty field.
    conta(note->text());
    colonna->addStretch(1);
    m_postoConferma = new QHBoxLayout();
    colonna->addLayout(m_postoConferma);
    // Must come last, because it uses every label and slot made above.
    aggiorna();
}

// Brings the whole sheet in line with the model's dates. It has to be called after each change to
// them, as nothing here watches the model.
void TimeBSheetFerieHRWidget::aggiorna() {
    const auto theme = TesselFlowTheme::of(this);
    const PassiDateFerie &d = m_model->date;
    m_inizio->setText(dataMostrata(d.inizio));
    m_fine->setText(dataMostrata(d.fine));
    m_durata->setText(timeDurataFerie(d.inizio, d.fine).value_or(QStringLiteral("00:00")));

    QPointer<TimeBSheetFerieHRWidget> self(this);
    // Makes the button for one date step. A step that is not open gets an empty action, and the
    // method to run is passed as a member pointer so both steps share this code.
    const auto passo = [&](const QString &testo, const QString &nome, bool abilitato,
                           QCoro::Task<void> (TimeBSheetFerieHRWidget::*azione)()) {
        AsyncAction a;
        if (abilitato)
            a = [self, azione]() -> QCoro::Task<void> {
                if (self)
                    co_await (self.data()->*azione)();
            };
        FFButtonWidget *b = bottoneFoglio(testo, a, this, 40);
        b->setObjectName(nome);
        return b;
    };
    m_bottoneInizio =
        sostituisci(m_postoInizio, m_bottoneInizio,
                    passo(QStringLiteral("Scegli Data  Inizio"), QStringLiteral("scegli_inizio"),
                          d.inizioSceglibile(), &TimeBSheetFerieHRWidget::scegliInizio));
    m_bottoneFine = sostituisci(m_postoFine, m_bottoneFine,
                                passo(QStringLiteral("Data  Fine"), QStringLiteral("scegli_fine"),
                                      d.fineSceglibile(), &TimeBSheetFerieHRWidget::scegliFine));

    FFButtonOptions o;
    o.width = kInfiniteWidth;
    o.height = 48;
    o.borderRadius = CornerRadii::all(12);
    // One condition drives the colour, the text colour, the action and the enabled state, so the
    // button cannot look ready without having an action.
    const bool pronta = d.completa();
    o.color = pronta ? theme->tealPrimaryV2() : theme->tertiary();
    o.textStyle = theme->titleSmall().override(
        {.color = pronta ? QColor(Qt::white) : theme->grayTextLightV2()});
    AsyncAction conferma;
    if (pronta)
        conferma = [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->conferma();
        };
    // A new button on every refresh, which is why it is registered as the main button again below;
    // otherwise Enter would stay tied to the one being deleted.
    auto *b = new FFButtonWidget(QStringLiteral("Conferma Ferie"), conferma, o, {}, this);
    b->setObjectName(QStringLiteral("conferma_ferie"));
    b->setEnabled(pronta);
    m_bottoneConferma = sostituisci(m_postoConferma, m_bottoneConferma, b);
    // Enter confirms once the leave is complete.
    ui::setMainButton(this, b);
}

// Asks for the first day. The picker opens on today and may return nothing, which is passed on to
// the model as it is.
QCoro::Task<void> TimeBSheetFerieHRWidget::scegliInizio() {
    QPointer<TimeBSheetFerieHRWidget> self(this);
    const ui::DatePickerLook look = wrapInMaterialDatePickerTheme(
        this,
        TesselFlowTheme::of(this)->headlineLarge().override({.fontSize = 32, .fontWeight = 600}));
    const QDate oggi = core::clock().today();
    const std::optional<QDate> scelto =
        co_await ui::showDatePicker(this, oggi, kPrimoGiorno, kUltimoGiorno, look);
    if (!self)
        co_return;
    // The model also gets the present moment in Rome time, not just the day picked.
    m_model->date.dopoSceltaInizio(scelto, core::clock().now().toTimeZone(core::romeTimeZone()));
    // Choosing a start can change whether the end step is open and whether the leave is complete,
    // so all the buttons are made again.
    aggiorna();
}

QCoro::Task<void> TimeBSheetFerieHRWidget::scegliFine() {
    QPointer<TimeBSheetFerieHRWidget> self(this);
    const ui::DatePickerLook look = wrapInMaterialDatePickerTheme(
        this,
        TesselFlowTheme::of(this)->headlineLarge().override({.fontSize = 32, .fontWeight = 600}));
    // Both the day shown first and the earliest day allowed come from the model, so they are
    // worked out before the picker opens.
    const QDate apertura = m_model->date.aperturaFine(core::clock().today());
    const QDate primo = m_model->date.primoGiornoFine();
    const std::optional<QDate> scelto =
        co_await ui::showDatePicker(this, apertura, primo, kUltimoGiorno, look);
    if (!self)
        co_return;
    m_model->date.dopoSceltaFine(scelto);
    aggiorna();
}

// Sends the leave and reports the outcome. Its button has an action only while completa() holds,
// which the dereferences of inizio and fine below depend on.
QCoro::Task<void> TimeBSheetFerieHRWidget::conferma() {
    QPointer<TimeBSheetFerieHRWidget> self(this);
    // Guarded separately from the sheet: the window normally outlives it and is where the message
    // goes once the sheet has closed.
    const QPointer<QWidget> finestra = window();
    // Employee number 0 is no one: nothing is sent for it.
    if (m_giorno.idUtente() == 0) {
        ui::showMessage(finestra, QStringLiteral("Errore: dipendente senza numero"));
        co_return;
    }
    // A reference into the model, so it is used only before the await; the sheet and its model may
    // be gone afterwards.
    const PassiDateFerie &d = m_model->date;
    // Every argument is named before the await: g++ 12 destroys temporaries
    // inside a co_await expression twice.
    const QString tipo = QStringLiteral("ferie");
    const QString azienda = m_giorno.azienda();
    const QString dataInizio = actions::isoText(*d.inizio);
    const QString dataFine = actions::isoText(*d.fine);
    // Falls back to an empty note if the field no longer exists.
    const QString note = m_model->textController ? m_model->textController->text() : QString();
    // Stands for both optional arguments that this kind of entry leaves empty.
    const std::optional<QString> nessuno;
    // The sheet may be closed during the call: its name is copied now.
    const QString nomeUtente = m_giorno.nomeUtente();
    const ResultMap esito = co_await chiamaInserimentoDirettoHR(
        tipo, m_giorno.idUtente(), azienda, dataInizio, dataFine, false, nessuno, note, nessuno);
    const QString testo = esito.isSuccess()
                              ? QStringLiteral("Ferie registrate per ") + nomeUtente
                              : QStringLiteral("Inserimento fallito: ") + motivoFallimento(esito);
    // The user may have closed the sheet or opened another over it during the call; it is closed
    // only while it exists and is the top one.
    if (self && foglioInCima(self))
        chiudiFoglio(self);
    // Shown even when the sheet is gone, so the user still learns whether the leave was
    // registered. Only the loss of the window itself drops the message.
    if (finestra)
        ui::showMessage(finestra, testo);
}

} // namespace orv
