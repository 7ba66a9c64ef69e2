/*
 * Collects a justified absence for one employee and sends it through chiamaInserimentoDirettoHR().
 * The constructor builds the fields, then subscribes to the list of kinds, and each list that
 * arrives rebuilds the drop-down. The choices live in m_tipo, two dates and two times; the
 * drop-down and the pickers change them, and aggiorna() brings labels and visible fields into
 * line. salva() checks the choices, turns them into moments in Rome time, sends them and closes
 * the sheet. Callbacks and coroutines hold a QPointer, since the sheet may go while they wait.
 */
#include "time_utenti/malattia/sheet_inserisci_assenza_hr.h"

#include "backend/backend.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/action_template.h"
#include "custom_code/actions/azioni_hr.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "time_utenti/malattia/logica_malattia.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace orv {

namespace {

// Compared with the chosen kind both to show the protocol field and to decide whether its text is
// sent.
const QString kMalattia = QStringLiteral("Malattia");

// Takes the day and clock time as Rome time, whatever zone the device uses; without a time it
// gives midnight at the start of the day.
QDateTime aRoma(const QDate &giorno, const QTime &ora = QTime(0, 0)) {
    return QDateTime(giorno, ora, core::romeTimeZone());
}

QLineEdit *campo(const QString &etichetta, int massimo, const QString &nome, QWidget *parent) {
    auto *c = new QLineEdit(parent);
    c->setObjectName(nome);
    c->setPlaceholderText(etichetta);
    c->setMaxLength(massimo);
    c->setMinimumHeight(40);
    return c;
}

} // namespace

SheetInserisciAssenzaHR::SheetInserisciAssenzaHR(qint64 idUtente, QString nomeDipendente,
                                                 QString azienda, QDateTime giorno, QWidget *parent)
    : RiquadroNav(parent)
    , m_idUtente(idUtente)
    , m_nome(std::move(nomeDipendente))
    , m_azienda(std::move(azienda))
    , m_inizio(core::romeDate(giorno))
    , m_fine(m_inizio) {
    setObjectName(QStringLiteral("sheet_inserisci_assenza_hr"));
    preparaPannelloFoglio(this);
    const auto theme = TesselFlowTheme::of(this);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(20, 16, 20, 24);
    colonna->setSpacing(12);
    colonna->addWidget(
        testoConStile(QStringLiteral("Assenza giustificata — ") + m_nome,
                      theme->titleMedium().override({.fontSize = 18, .fontWeight = 600}), this));
    colonna->addWidget(
        testoConStile(QStringLiteral("Registrata da HR, già approvata"),
                      theme->bodySmall().override({.color = theme->grayTextLightV2()}), this));
    m_postoTipologia = new QVBoxLayout();
    colonna->addLayout(m_postoTipologia);

    QPointer<SheetInserisciAssenzaHR> self(this);
    const auto delineato = [&](const QString &nome, AsyncAction azione) {
        FFButtonOptions o;
        o.width = kInfiniteWidth;
        o.height = 40;
        o.color = theme->whiteBgV2();
        o.borderRadius = CornerRadii::all(8);
        o.borderSide = BorderSide{theme->grayBottoni(), 1};
        o.textStyle = theme->bodyMedium();
        auto *b = new FFButtonWidget(QString(), std::move(azione), o, {}, this);
        b->setObjectName(nome);
        return b;
    };
    // The flag is fixed when the button is made: true changes the start, false the end. The
    // pointer is tested when the button is pressed.
    const auto data = [self](bool inizio) -> AsyncAction {
        return [self, inizio]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegliData(inizio);
        };
    };
    const auto ora = [self](bool inizio) -> AsyncAction {
        return [self, inizio]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegliOra(inizio);
        };
    };
    auto *date = new QHBoxLayout();
    m_dal = delineato(QStringLiteral("data_dal"), data(true));
    m_al = delineato(QStringLiteral("data_al"), data(false));
    date->addWidget(m_dal);
    date->addWidget(m_al);
    colonna->addLayout(date);
    m_orari = new QWidget(this);
    auto *orari = new QHBoxLayout(m_orari);
    orari->setContentsMargins(0, 0, 0, 0);
    m_dalle = delineato(QStringLiteral("ora_dalle"), ora(true));
    m_alle = delineato(QStringLiteral("ora_alle"), ora(false));
    // Both buttons sit in m_orari, so aggiorna() shows or hides them together through that one
    // widget.
    m_dalle->setParent(m_orari);
    m_alle->setParent(m_orari);
    orari->addWidget(m_dalle);
    orari->addWidget(m_alle);
    colonna->addWidget(m_orari);
    m_note = campo(QStringLiteral("Motivo / note"), 100, QStringLiteral("campo_note"), this);
    colonna->addWidget(m_note);
    m_protocollo = campo(QStringLiteral("Numero di protocollo (opzionale)"), 50,
                         QStringLiteral("campo_protocollo"), this);
    colonna->addWidget(m_protocollo);
    FFButtonWidget *registra = bottoneFoglio(
        QStringLiteral("REGISTRA ASSENZA"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        this);
    registra->setObjectName(QStringLiteral("registra_assenza"));
    colonna->addWidget(registra);
    ui::setMainButton(this, registra);

    // These two calls must follow the creation of the fields above: mostraTipologie() fills
    // m_postoTipologia, and aggiorna() writes to the buttons and the protocol field. They come
    // before the read, so the sheet is usable with an empty list while the kinds load.
    mostraTipologie();
    aggiorna();
    QueryOptions opzioni;
    opzioni.queryBuilder = [](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, QStringLiteral("TUTTE"));
    };
    opzioni.singleRecord = true;
    // Shared by the two callbacks: once a list has arrived, a later error adds no notice, because
    // the kinds already received stay in the drop-down.
    auto arrivate = std::make_shared<bool>(false);
    m_liste = queryListeRecord(opzioni).subscribe(
        [self, arrivate](const QList<ListeRecord> &liste) {
            *arrivate = true;
            if (!self)
                return;
            self->m_tipologie = liste.isEmpty() ? QStringList() : liste.first().tipologiaAssenze();
            self->mostraTipologie();
        },
        [self, arrivate](const core::StreamError &) {
            // Without the kinds the drop-down stays empty: say why under it.
            if (self && !*arrivate)
                self->m_postoTipologia->addWidget(new ErroreLettura(self));
        });
}

// With no kind chosen this is false, so the sheet opens with both dates and no times.
bool SheetInserisciAssenzaHR::oraria() const {
    return tipologiaOraria(m_tipo.value().value_or(QString()));
}

// Replaces the whole drop-down, because the options are handed over when it is created. The
// controller m_tipo belongs to the sheet, and the new drop-down is given the same one. The old
// widget is destroyed later by the event loop, so it is hidden at once.
void SheetInserisciAssenzaHR::mostraTipologie() {
    if (m_tipologia) {
        m_tipologia->hide();
        m_tipologia->deleteLater();
    }
    const auto theme = TesselFlowTheme::of(this);
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Tipologia");
    stile.height = 48;
    stile.elevation = 0;
    stile.borderWidth = 1;
    stile.borderColor = theme->grayBottoni();
    stile.textStyle = theme->bodyMedium();
    QPointer<SheetInserisciAssenzaHR> self(this);
    m_tipologia = TesselFlowDropDown<QString>::single(
        &m_tipo, m_tipologie, std::nullopt,
        [self](const std::optional<QString> &) {
            if (self)
                self->aggiorna();
        },
        stile, this);
    m_tipologia->setObjectName(QStringLiteral("tipologia"));
    m_postoTipologia->addWidget(m_tipologia);
}

void SheetInserisciAssenzaHR::aggiorna() {
    const auto giorno = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    // An hourly kind takes a single day, so the end date gives way to the two times. m_fine keeps
    // its value while hidden and shows again if a whole-day kind is chosen.
    const bool perOre = oraria();
    m_dal->setText((perOre ? QStringLiteral("Giorno: ") : QStringLiteral("Dal: ")) +
                   giorno(m_inizio));
    m_al->setText(QStringLiteral("Al: ") + giorno(m_fine));
    m_al->setVisible(!perOre);
    m_orari->setVisible(perOre);
    m_dalle->setText(QStringLiteral("Dalle: ") + m_oraInizio.toString(QStringLiteral("HH:mm")));
    m_alle->setText(QStringLiteral("Alle: ") + m_oraFine.toString(QStringLiteral("HH:mm")));
    m_protocollo->setVisible(m_tipo.value() == kMalattia);
    update();
}

QCoro::Task<void> SheetInserisciAssenzaHR::scegliData(bool inizio) {
    QPointer<SheetInserisciAssenzaHR> self(this);
    const auto theme = TesselFlowTheme::of(this);
    const ui::DatePickerLook look = wrapInMaterialDatePickerTheme(
        this, theme->headlineLarge().override({.fontSize = 32, .fontWeight = 600}));
    const std::optional<QDate> scelto = co_await ui::showDatePicker(
        this, inizio ? m_inizio : m_fine, QDate(2020, 1, 1), QDate(2100, 1, 1), look);
    if (!self || !scelto)
        co_return;
    // The date just chosen wins and the other is pulled along, so m_inizio never comes after
    // m_fine: from 10 to 12 March, a start on the 15th gives 15 to 15, and an end on the 8th gives
    // 8 to 8.
    if (inizio) {
        m_inizio = *scelto;
        if (m_fine < m_inizio)
            m_fine = m_inizio;
    } else {
        m_fine = *scelto;
        if (m_fine < m_inizio)
            m_inizio = m_fine;
    }
    aggiorna();
}

// The two times are not compared here, so they can be changed in either order; salva() refuses an
// end that does not follow the start. Only hours and minutes are kept.
QCoro::Task<void> SheetInserisciAssenzaHR::scegliOra(bool inizio) {
    QPointer<SheetInserisciAssenzaHR> self(this);
    const ui::TimePickerLook look =
        wrapInMaterialTimePickerTheme(this, TesselFlowTheme::of(this)->tealPrimaryV2());
    const std::optional<QTime> scelta =
        co_await ui::showTimePicker(this, inizio ? m_oraInizio : m_oraFine, look);
    if (!self || !scelta)
        co_return;
    (inizio ? m_oraInizio : m_oraFine) = QTime(scelta->hour(), scelta->minute());
    aggiorna();
}

QCoro::Task<void> SheetInserisciAssenzaHR::salva() {
    QPointer<SheetInserisciAssenzaHR> self(this);
    const QString tipo = m_tipo.value().value_or(QString());
    ui::MessageStyle quattroSecondi;
    if (tipo.isEmpty()) {
        ui::showMessage(window(), QStringLiteral("Scegli la tipologia di assenza"), quattroSecondi);
        co_return;
    }
    const bool malattia = tipo == kMalattia;
    // The number is optional here, while validaProtocolloClient() refuses an empty one, so it is
    // asked only when something was typed. For other kinds the field is hidden, and text left in
    // it from an earlier choice is ignored.
    if (malattia && !m_protocollo->text().trimmed().isEmpty()) {
        if (const auto rifiuto = validaProtocolloClient(m_protocollo->text())) {
            ui::showMessage(window(), *rifiuto);
            co_return;
        }
    }
    const bool perOre = tipologiaOraria(tipo);
    // Whole days run to midnight at the start of the last day: 10 to 12 March ends on 12 March at
    // 00:00. By the rule of indiceAssenzaDelGiorno(), which compares calendar days, the 12th is
    // still covered.
    QDateTime inizio = aRoma(m_inizio);
    QDateTime fine = aRoma(m_fine);
    // Both times fall on m_inizio, and the hidden m_fine is ignored. 09:00 to 11:00 passes; 11:00
    // to 11:00 and 22:00 to 02:00 are refused, so the span cannot cross midnight.
    if (perOre) {
        inizio = aRoma(m_inizio, m_oraInizio);
        fine = aRoma(m_inizio, m_oraFine);
        if (fine <= inizio) {
            ui::showMessage(window(), QStringLiteral("L'ora di fine deve seguire quella d'inizio"),
                            quattroSecondi);
            co_return;
        }
    }
    // Employee number 0 is no one: nothing is sent for it.
    if (m_idUtente == 0) {
        ui::showMessage(window(), QStringLiteral("Errore: dipendente senza numero"));
        co_return;
    }
    const QPointer<QWidget> finestra = window();
    // Every argument is named before the await: g++ 12 destroys temporaries
    // inside a co_await expression twice.
    const QString tipoRichiesta = QStringLiteral("assenza");
    const QString dataInizio = actions::isoText(inizio);
    const QString dataFine = actions::isoText(fine);
    const QString note = m_note->text().trimmed();
    const std::optional<QString> tipoAssenza = tipo;
    // Stays without a value for the other kinds; a sickness absence with a blank field passes an
    // empty text instead.
    std::optional<QString> protocollo;
    if (malattia)
        protocollo = m_protocollo->text().trimmed();
    // The sheet may be closed during the call: its name is copied now.
    const QString nome = m_nome;
    const ResultMap esito =
        co_await chiamaInserimentoDirettoHR(tipoRichiesta, m_idUtente, m_azienda, dataInizio,
                                            dataFine, perOre, tipoAssenza, note, protocollo);
    const QString testo = esito.isSuccess()
                              ? QStringLiteral("Assenza registrata per ") + nome
                              : QStringLiteral("Inserimento fallito: ") + motivoFallimento(esito);
    // The sheet closes after a failed call too, and the message then carries the reason.
    if (self && foglioInCima(self))
        chiudiFoglio(self);
    if (finestra)
        ui::showMessage(finestra, testo);
}

} // namespace orv
