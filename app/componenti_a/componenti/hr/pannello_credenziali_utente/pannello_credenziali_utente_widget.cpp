/*
 * Shows one employee's credential rows and writes the operative switch back to the account. Two
 * live queries, one for the account and one for the HR record, fill m_account and m_info; their
 * answers and the local changes end in ridisegna, which rebuilds the whole content from the
 * members. aggiornaFlussi runs inside that redraw and reopens the queries only when the person's
 * key changes. m_memorizzato, read at the start and again after a sheet closes, stands in while
 * the HR query has no row. Coroutines and callbacks hold a QPointer and test it before touching
 * members again, because the widget can be destroyed while they wait.
 */
#include "componenti_a/componenti/hr/pannello_credenziali_utente/pannello_credenziali_utente_widget.h"

#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/account_dipendente.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"
#include "componenti_a/componenti/hr/fogli_credenziali/h_rcredenziali_v2_widget.h"
#include "componenti_a/componenti/hr/fogli_credenziali/h_rlista_superiori_widget.h"
#include "componenti_a/componenti/hr/fogli_credenziali/h_rnome_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/multiazienda/pannello_account_collegati.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/interruttore_on_off.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// The two member pointers must name the same field: one asks whether it is present, the other
// reads it. An absent date gives "n.a." and is not read.
QString dataGiorno(const InfoUtentiRecord &r, bool (InfoUtentiRecord::*ha)() const,
                   QDateTime (InfoUtentiRecord::*leggi)() const) {
    if (!(r.*ha)())
        return QStringLiteral("n.a.");
    return dateTimeFormat(QStringLiteral("d/M/y"), (r.*leggi)());
}

// "Etichetta: valore" with the label in bold.
QLabel *rigaTesto(const QString &etichetta, const QString &valore, const QString &nome,
                  QWidget *parent) {
    // Rich text would take markup out of the data, so both parts are escaped and a "<" in a value
    // is shown as typed. The two-argument arg fills both places in one pass, so a "%2" inside the
    // label is left alone. The label brings its own colon and space.
    auto *l = new QLabel(
        QStringLiteral("<b>%1</b>%2").arg(etichetta.toHtmlEscaped(), valore.toHtmlEscaped()),
        parent);
    l->setTextFormat(Qt::RichText);
    l->setObjectName(nome);
    l->setFont(TesselFlowTheme::of(parent)->bodyMedium().toFont());
    return l;
}

QWidget *cornice(QWidget *parent) {
    auto *box = new RiquadroNav(parent);
    const auto tema = TesselFlowTheme::of(parent);
    box->riempimento = tema->whiteBgV2();
    box->bordo = tema->grayBorderV2();
    box->spessoreBordo = 1;
    box->raggi = CornerRadii::all(12);
    return box;
}

} // namespace

PannelloCredenzialiUtenteWidget::PannelloCredenzialiUtenteWidget(
    std::optional<InfoUtentiRecord> infoUtente, bool comePagina, QWidget *parent)
    : QWidget(parent)
    , m_dato(std::move(infoUtente))
    , m_comePagina(comePagina)
    , m_memorizzato(m_dato) {
    setObjectName(QStringLiteral("pannello_credenziali"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_scorrimento = new QScrollArea(this);
    m_scorrimento->setWidgetResizable(true);
    m_scorrimento->setFrameShape(QFrame::NoFrame);
    m_scorrimento->viewport()->setAutoFillBackground(false);
    l->addWidget(m_scorrimento);
    QPointer<PannelloCredenzialiUtenteWidget> self(this);
    // contenuto asks isAmministratoreCorrente while building, so a new record of the signed-in
    // user has to bring a redraw. The scroll area must exist before this subscription, because
    // ridisegna reads and fills it.
    m_utenteCorrente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self)
                self->ridisegna();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("pannello_credenziali_utente_widget: record utente"));
    ridisegna();
    // avvia waits for the event loop, so its message and its page exit don't happen while the
    // widget is still being constructed. Nothing waits for the task to end.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                static_cast<void>(self->avvia());
        },
        Qt::QueuedConnection);
}

PannelloCredenzialiUtenteWidget::~PannelloCredenzialiUtenteWidget() = default;

// A usable record only replaces m_dato: the redraw reaches aggiornaFlussi, which compares the
// person's key and reopens the queries just when it differs. With an equal key the current answers
// stay on screen.
void PannelloCredenzialiUtenteWidget::impostaRecord(std::optional<InfoUtentiRecord> infoUtente) {
    m_dato = std::move(infoUtente);
    if (!m_dato || m_dato->reference().path().isEmpty()) {
        // The record went away (or left the perimeter): as an unusable one.
        m_nonValido = true;
        m_sottoAccount.reset();
        m_sottoInfo.reset();
        m_chiave.reset();
    }
    ridisegna();
}

std::optional<InfoUtentiRecord> PannelloCredenzialiUtenteWidget::recordMostrato() const {
    // The live row wins. While the query has not answered, or has answered with an empty list, the
    // copy in m_memorizzato is used; that one is none when the panel was given no record.
    if (m_info && !m_info->isEmpty())
        return m_info->first();
    return m_memorizzato;
}

// Checks the record, then reads its document once to refresh m_memorizzato. Until the read ends
// the record handed in serves as the fallback, and a failed read leaves it in place without a
// message.
QCoro::Task<void> PannelloCredenzialiUtenteWidget::avvia() {
    QPointer<PannelloCredenzialiUtenteWidget> self(this);
    m_memorizzato = m_dato;
    if (!m_dato || m_dato->reference().path().isEmpty()) {
        ui::showMessage(this, QStringLiteral("Utente non trovato: riapri la scheda dal personale"));
        if (m_comePagina)
            safePop(this);
        m_nonValido = true;
        ridisegna();
        co_return;
    }
    ridisegna();
    const db::DocumentReference doc = m_dato->reference();
    const core::Result<InfoUtentiRecord> letto = co_await InfoUtentiRecord::getDocumentOnce(doc);
    if (!self)
        co_return;
    if (letto.ok())
        m_memorizzato = letto.value();
    ridisegna();
}

// Opens the two queries for the current person. ridisegna calls this, and the query callbacks call
// ridisegna, so the key test is what stops a redraw from subscribing again and again.
void PannelloCredenzialiUtenteWidget::aggiornaFlussi() {
    // Without a document there is nobody to follow: no query at all.
    if (m_nonValido || !m_dato || m_dato->reference().path().isEmpty())
        return;
    const QString chiave = chiavePersona(m_dato);
    if (m_chiave == chiave)
        return;
    // The key is stored and the old answers are dropped before subscribing, so the previous
    // person's account can't be paired with the new one's record: ridisegna waits until both lists
    // have arrived or a read has failed.
    m_chiave = chiave;
    m_letturaFallita = false;
    m_account.reset();
    m_info.reset();
    QPointer<PannelloCredenzialiUtenteWidget> self(this);
    m_sottoAccount = streamAccountDipendente(*m_dato).subscribe(
        [self](const QList<UsersRecord> &lista) {
            if (!self)
                return;
            self->m_account = lista;
            self->ridisegna();
        },
        [self](const core::StreamError &) {
            // m_letturaFallita matters only while a list is missing; once this list has come, an
            // error neither sets the flag nor redraws.
            if (!self || self->m_account)
                return; // the last answer stays
            self->m_letturaFallita = true;
            self->ridisegna();
        });
    // A number of 0 or below is not searched for. The empty list counts as an answer, so ridisegna
    // stops waiting for it and recordMostrato falls back on m_memorizzato.
    if (m_dato->idUtente() <= 0) {
        m_info = QList<InfoUtentiRecord>();
        return;
    }
    const qint64 numero = m_dato->idUtente();
    const QString azienda = m_dato->azienda();
    QueryOptions opzioni;
    opzioni.queryBuilder = [numero, azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("idUtente")), db::Op::Equal, db::Value(numero))
            .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    opzioni.singleRecord = true;
    m_sottoInfo = queryInfoUtentiRecord(opzioni).subscribe(
        [self](const QList<InfoUtentiRecord> &lista) {
            if (!self)
                return;
            self->m_info = lista;
            self->ridisegna();
        },
        [self](const core::StreamError &) {
            if (!self || self->m_info)
                return; // the last answer stays
            self->m_letturaFallita = true;
            self->ridisegna();
        });
}

// Rebuilds everything under the scroll area from the members. The cases are tried in this order:
// unusable record, a list missing after a read error, something still awaited, all present. For
// example, an account answer plus a failed HR query gives the error view; a later HR answer
// replaces it with the rows, although m_letturaFallita is still set, because no list is missing
// any more.
void PannelloCredenzialiUtenteWidget::ridisegna() {
    const int scorrimento = m_scorrimento->verticalScrollBar()->value();
    QWidget *nuovo = nullptr;
    if (m_nonValido) {
        auto *testo =
            new QLabel(QStringLiteral("Record non valido: riapri la scheda dal Personale"));
        testo->setTextFormat(Qt::PlainText);
        testo->setObjectName(QStringLiteral("record_non_valido"));
        testo->setAlignment(Qt::AlignCenter);
        testo->setWordWrap(true);
        nuovo = testo;
    } else {
        aggiornaFlussi();
        const std::optional<InfoUtentiRecord> mostrato = recordMostrato();
        if ((!m_account || !m_info) && m_letturaFallita) {
            nuovo = new ErroreLettura;
        } else if (!m_account || !m_info || !mostrato) {
            auto *attesa = new QWidget;
            auto *al = new QVBoxLayout(attesa);
            al->addWidget(new AttesaStandard(attesa), 0, Qt::AlignCenter);
            nuovo = attesa;
        } else {
            // The employee may have no account: an empty list becomes none here, and contenuto
            // then locks the switch and the edits.
            const std::optional<UsersRecord> account =
                m_account->isEmpty() ? std::nullopt : std::optional(m_account->first());
            nuovo = contenuto(*mostrato, account);
        }
    }
    nuovo->setAutoFillBackground(false);
    // takeWidget hands the old content back, where setWidget alone would delete it at once. The
    // redraw can run inside a click of a control in that content, so the old tree must last until
    // the event loop deletes it.
    QWidget *vecchio = m_scorrimento->takeWidget();
    m_scorrimento->setWidget(nuovo);
    if (vecchio) {
        vecchio->hide();
        vecchio->deleteLater();
    }
    // Puts the reader back where they were; the scroll bar clamps the value if the new content is
    // shorter.
    m_scorrimento->verticalScrollBar()->setValue(scorrimento);
}

// Builds the rows for a known record, with or without an account. Editing needs both an account
// and the operative switch on. The HR texts come from the shown record, except the email and the
// two dates, which come from m_dato when it is set.
QWidget *PannelloCredenzialiUtenteWidget::contenuto(const InfoUtentiRecord &mostrato,
                                                    const std::optional<UsersRecord> &account) {
    const auto tema = TesselFlowTheme::of(this);
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(12);
    QPointer<PannelloCredenzialiUtenteWidget> self(this);

    if (m_comePagina) {
        auto *titolo = new BottoneIconaNavWidget(
            QStringLiteral("Credenziali Utente"),
            iconaWidget(FFIcon{QStringLiteral("key"), 30, Qt::white}),
            []() -> QCoro::Task<void> { co_return; }, std::nullopt, box);
        titolo->setObjectName(QStringLiteral("titolo_credenziali"));
        col->addWidget(titolo);
    }

    // The switch takes the account's value once and then holds its own.
    if (account && !m_operativo)
        m_operativo = account->onOff();
    const bool operativo = account && m_operativo.value_or(false);
    auto *rigaSwitch = cornice(box);
    auto *rs = new QHBoxLayout(rigaSwitch);
    rs->setContentsMargins(16, 8, 16, 8);
    rs->addWidget(testoConStile(QStringLiteral("Non  Operativo"), tema->bodyMedium(), rigaSwitch));
    rs->addStretch(1);
    auto *sw = new InterruttoreOnOff(InterruttoreOnOff::Aspetto::PolliceTeal, rigaSwitch);
    sw->setObjectName(QStringLiteral("switch_operativo"));
    sw->setChecked(operativo);
    sw->setEnabled(account.has_value());
    // clicked follows the user's action and not setChecked, so building the switch doesn't start a
    // write.
    connect(sw, &QAbstractButton::clicked, this, [self](bool v) {
        if (self)
            static_cast<void>(self->cambiaOperativo(v));
    });
    rs->addWidget(sw);
    rs->addStretch(1);
    rs->addWidget(testoConStile(QStringLiteral("Operativo"), tema->bodyMedium(), rigaSwitch));
    col->addWidget(rigaSwitch);

    // Takes a factory rather than a sheet: crea runs at the click, so each opening gets a new
    // sheet and none is built for rows that are not touched. The action holds its own copy of
    // crea, because it runs after contenuto has returned.
    const auto foglio = [self](std::function<QWidget *()> crea) -> AsyncAction {
        return [self, crea]() -> QCoro::Task<void> {
            if (self)
                co_await self->apriFoglio(crea());
        };
    };
    const auto riga = [&](const QString &etichetta, const QString &valore, bool modificabile,
                          AsyncAction azione, const QString &nome, QWidget *dove, QVBoxLayout *in) {
        auto *r = new RowInfoLabelWidget(
            etichetta, valore, modificabile,
            azione ? azione : []() -> QCoro::Task<void> { co_return; }, dove);
        r->setObjectName(nome);
        in->addWidget(r);
    };
    // Copies for the sheet factories: mostrato and account are references that may no longer be
    // valid when a row is clicked.
    const InfoUtentiRecord info = mostrato;
    const std::optional<UsersRecord> utente = account;
    riga(QStringLiteral("Nome"), mostrato.name(), operativo,
         utente ? foglio([utente, info] { return new HRnomeWidget(*utente, info); })
                : AsyncAction{},
         QStringLiteral("riga_nome"), box, col);
    riga(QStringLiteral("Cognome"), mostrato.surname(), operativo,
         utente ? foglio([utente, info] { return new HRsurnameWidget(*utente, info); })
                : AsyncAction{},
         QStringLiteral("riga_cognome"), box, col);
    const QString email = m_dato ? m_dato->email() : QString();
    riga(QStringLiteral("Email"), email.isEmpty() ? QStringLiteral("nome utente") : email, false,
         {}, QStringLiteral("riga_email"), box, col);

    auto *livelli = cornice(box);
    livelli->setObjectName(QStringLiteral("riquadro_livello"));
    auto *lc = new QVBoxLayout(livelli);
    lc->setContentsMargins(12, 8, 12, 12);
    lc->setSpacing(6);
    if (operativo && utente) {
        auto *modifica = new TesselFlowIconButton(
            TesselFlowIconButton::Settings{
                .icon = FFIcon{QStringLiteral("edit"), 22, tema->tealPrimaryV2()},
                .borderRadius = 16,
                .buttonSize = 36,
                .fillColor = Qt::transparent},
            foglio([utente, info] { return new HRCredenzialiV2Widget(info, *utente); }), livelli);
        modifica->setObjectName(QStringLiteral("modifica_livello"));
        lc->addWidget(modifica, 0, Qt::AlignRight);
    }
    riga(QStringLiteral("Azienda"), mostrato.azienda(), false, {}, QStringLiteral("riga_azienda"),
         livelli, lc);
    riga(QStringLiteral("Mansione"),
         mostrato.livelloGestione().isEmpty() ? QStringLiteral("—")
                                              : etichettaMansione(mostrato.livelloGestione()),
         false, {}, QStringLiteral("riga_mansione"), livelli, lc);
    riga(QStringLiteral("Livello"), QString::number(mostrato.grado()), false, {},
         QStringLiteral("riga_livello"), livelli, lc);
    const auto segno = [](bool v) { return v ? QStringLiteral("☑") : QStringLiteral("☐"); };
    auto *marche = testoConStile(QStringLiteral("Salta Livello %1     Esente da Timbrature %2")
                                     .arg(segno(mostrato.saltaGrado()), segno(mostrato.noTimb())),
                                 tema->bodyMedium(), livelli);
    marche->setObjectName(QStringLiteral("marche_livello"));
    lc->addWidget(marche);
    col->addWidget(livelli);

    auto *quadro = new BoxRiferimentoWidget(
        QStringLiteral("Quadro di riferimento"), mostrato.quadro(), operativo,
        foglio([info] { return new HRlistaQuadriWidget(info); }), box);
    quadro->setObjectName(QStringLiteral("box_quadro"));
    col->addWidget(quadro);
    // The box is for grades below 2 that skip no level: grade 1 without saltaGrado shows it, while
    // grade 1 with saltaGrado and grade 2 don't.
    if (!mostrato.saltaGrado() && mostrato.grado() < 2) {
        auto *capo = new BoxRiferimentoWidget(
            QStringLiteral("Capo Reparto"), mostrato.superiore(), operativo,
            foglio([info] { return new HRlistaCapiRWidget(info); }), box);
        capo->setObjectName(QStringLiteral("box_capo_reparto"));
        col->addWidget(capo);
    }

    col->addWidget(rigaTesto(QStringLiteral("Privacy: "),
                             account && account->privacy() ? QStringLiteral("ACCETTATA")
                                                           : QStringLiteral("n.a."),
                             QStringLiteral("riga_privacy"), box));
    const InfoUtentiRecord base = m_dato.value_or(mostrato);
    col->addWidget(rigaTesto(
        QStringLiteral("Ultimo Accesso Utente: "),
        dataGiorno(base, &InfoUtentiRecord::hasUltimoAccesso, &InfoUtentiRecord::ultimoAccesso),
        QStringLiteral("riga_ultimo_accesso"), box));
    col->addWidget(rigaTesto(QStringLiteral("Modificato da Amministrazione: "),
                             dataGiorno(base, &InfoUtentiRecord::hasModificatoDsAmministrazione,
                                        &InfoUtentiRecord::modificatoDsAmministrazione),
                             QStringLiteral("riga_modificato"), box));
    if (isAmministratoreCorrente()) {
        auto *collegati = new PannelloAccountCollegati(email, box);
        collegati->setObjectName(QStringLiteral("account_collegati"));
        col->addWidget(collegati);
    }
    col->addStretch(1);
    return box;
}

// Moves the switch first and writes afterwards: m_operativo takes the new value, the redraw locks
// or unlocks the rows, and a failed write puts the old value back with a message. Without an
// account it returns before changing anything.
QCoro::Task<void> PannelloCredenzialiUtenteWidget::cambiaOperativo(bool valore) {
    QPointer<PannelloCredenzialiUtenteWidget> self(this);
    if (!m_account || m_account->isEmpty())
        co_return;
    const bool prima = m_operativo.value_or(false);
    m_operativo = valore;
    ridisegna();
    // Taken before the wait, since a live answer can replace m_account while the write is pending.
    const db::DocumentReference doc = m_account->first().reference();
    const db::Map dati = createUsersRecordData(
        {.modificatoDaAmministrazione = core::clock().now(), .onOff = valore});
    const core::Status scritto = co_await firestore().update(doc, dati);
    if (!self || scritto.ok())
        co_return;
    // The account kept its value: so does the switch.
    m_operativo = prima;
    ridisegna();
    mostraErroreHR(this, scritto.error().message);
}

QCoro::Task<void> PannelloCredenzialiUtenteWidget::apriFoglio(QWidget *foglio) {
    QPointer<PannelloCredenzialiUtenteWidget> self(this);
    co_await apriFoglioHR(this, foglio);
    if (self)
        co_await self->rileggiInfoUtente();
}

// Refreshes only the fallback copy from its document and leaves the live queries alone: when the
// HR query has a row, recordMostrato goes on showing that row. A failed read keeps the earlier
// copy.
QCoro::Task<void> PannelloCredenzialiUtenteWidget::rileggiInfoUtente() {
    QPointer<PannelloCredenzialiUtenteWidget> self(this);
    if (!m_memorizzato || m_memorizzato->reference().path().isEmpty())
        co_return;
    const db::DocumentReference doc = m_memorizzato->reference();
    const core::Result<InfoUtentiRecord> letto = co_await InfoUtentiRecord::getDocumentOnce(doc);
    if (!self)
        co_return;
    if (letto.ok())
        m_memorizzato = letto.value();
    ridisegna();
}

} // namespace orv
