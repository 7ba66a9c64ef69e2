/*
 * Runs the page where a company's time rules, lunch break, closing days and absence kinds are
 * read, edited and saved. A live subscription fills the form, while a separate single read
 * supplies the document that the time rules are written into; saving stays locked until that read
 * matches the chosen company. ridisegna throws the drawn content away and builds it again from the
 * members, so whatever must outlive a redraw is kept in m_valori or m_sezioni, not in a control. A
 * save writes the time rules directly first, then makes the server calls. Coroutines test a
 * QPointer after waiting, since the page may have closed.
 */
#include "amministrazione/time_hr_setting_v2_widget.h"

#include "amministrazione/amministrazione_server.h"
#include "amministrazione/logica_orari.h"
#include "amministrazione/time_h_rsetting_v2/controlli_parametri.h"
#include "amministrazione/time_h_rsetting_v2/parametri_azienda_sezioni.h"
#include "amministrazione/time_h_rsetting_v2/testi_parametri.h"
#include "app_state/app_state.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/info_parametro/info_parametro.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/conta_pending.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/ui/date_range_picker.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/interruttore_on_off.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QAbstractButton>
#include <QApplication>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// The 1440 is written out here, while the check uses kMinutiGiorno (24 * 60 = 1440); the two have
// to change together.
const QString kMessaggioNumeri =
    QStringLiteral("Controlla i campi segnati: servono minuti interi da 0 a 1440.");
const QString kMessaggioOre =
    QStringLiteral("Ore giornaliere non valide: inserisci un numero, ad esempio 6,5");
const QString kSpiegaFine = QStringLiteral(
    "La fine si calcola da sola: inizio + ore standard + pausa massima (se attiva).");

// An optional can hold an invalid QDateTime, so presence alone is not enough; both cases give an
// empty label.
QString hm(const std::optional<QDateTime> &t) {
    return t && t->isValid() ? dateTimeFormat(QStringLiteral("Hm"), t) : QString();
}

// Takes the pair of getters of one time field and asks the first whether the document has it
// before reading it with the second. A missing field, like a missing record, becomes none and so
// stays distinct from a stored time.
std::optional<QDateTime> orarioDi(const std::optional<ListeRecord> &r,
                                  bool (ListeRecord::*ha)() const,
                                  QDateTime (ListeRecord::*leggi)() const) {
    if (!r || !((*r).*ha)())
        return std::nullopt;
    return ((*r).*leggi)();
}

QWidget *spinner(QWidget *parent) {
    auto *w = new AttesaStandard(parent);
    w->setObjectName(QStringLiteral("spinner"));
    return w;
}

// The left part of a row: its label, an optional caption and the help icon.
QWidget *etichettaRiga(QWidget *parent, const QString &etichetta, const QString &didascalia,
                       const QString &chiave) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    auto *riga = new QHBoxLayout(box);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(0);
    auto *colonna = new QVBoxLayout;
    colonna->setSpacing(2);
    auto *titolo = new QLabel(etichetta, box);
    // By default QLabel guesses from the content whether a text is markup. Fixing the plain format
    // shows characters such as < as they are.
    titolo->setTextFormat(Qt::PlainText);
    titolo->setFont(tema->bodyMedium().toFont());
    titolo->setWordWrap(true);
    colonna->addWidget(titolo);
    if (!didascalia.isEmpty()) {
        auto *sotto = new QLabel(didascalia, box);
        sotto->setTextFormat(Qt::PlainText);
        sotto->setFont(tema->bodySmall().toFont());
        sotto->setStyleSheet(QStringLiteral("color: %1;").arg(tema->secondaryText().name()));
        sotto->setWordWrap(true);
        colonna->addWidget(sotto);
    }
    riga->addLayout(colonna, 1);
    // An empty key means a row without help, as the row with the company's name asks for.
    if (!chiave.isEmpty())
        riga->addWidget(new InfoParametro(chiave, testoParametro(chiave), std::nullopt, box));
    return box;
}

// Both parts are moved under the row's box, which then owns them; callers can therefore build a
// control without a parent. A null control leaves the label alone on the row.
QWidget *riga(QWidget *parent, QWidget *sinistra, QWidget *controllo) {
    auto *box = new QWidget(parent);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(16, 6, 16, 6);
    l->setSpacing(12);
    sinistra->setParent(box);
    l->addWidget(sinistra, 1);
    if (controllo) {
        controllo->setParent(box);
        l->addWidget(controllo, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return box;
}

} // namespace

// The scroll area and the bar's place are created before the subscriptions, because the handlers
// of those draw into them. The first redraw and the first bar come at the end, so the page shows
// something while the data is still on its way.
TimeHRsettingV2Widget::TimeHRsettingV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    m_postoBarra = new QWidget(this);
    // montaBarra adds to this widget's layout without testing it, so the layout has to exist from
    // the start, even empty.
    new QVBoxLayout(m_postoBarra);
    m_postoBarra->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_postoBarra);

    // The handlers below can be called after the page is gone. QPointer turns null when the widget
    // is destroyed, which a captured `this` would not do.
    QPointer<TimeHRsettingV2Widget> self(this);
    m_subUtente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self) {
                self->montaBarra();
                self->applicaAutoSelezioneAzienda();
            }
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("time_hr_setting_v2_widget: record utente"));
    m_subAziende = streamNomiAziendePerimetro(FFAppState::instance().aziendePredefinite)
                       .subscribe(
                           [self](const QStringList &nomi) {
                               if (!self)
                                   return;
                               self->m_aziende = nomi;
                               self->m_aziendeArrivate = true;
                               self->ridisegna();
                               self->applicaAutoSelezioneAzienda();
                           },
                           // The company list keeps its last names; the page goes on with
                           // them. Failing before any, the page says so instead of waiting.
                           [self](const core::StreamError &e) {
                               erroreSoloConsole("impostazioni: aziende del perimetro")(e);
                               if (self && !self->m_aziendeArrivate && !self->m_azienda) {
                                   self->m_listeFallita = true;
                                   self->ridisegna();
                               }
                           });
    seguiListe();
    ridisegna();
    montaBarra();
    // With the page as context object, Qt drops this connection when the page is destroyed.
    connect(&FFAppState::instance(), &FFAppState::changed, this, [this] { ridisegna(); });
    // Queued, so it runs from the event loop after the constructor has returned. The automatic
    // choice tried here covers the case in which the user record and the companies are known
    // already and no further delivery would trigger it.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->applicaAutoSelezioneAzienda();
            static_cast<void>(self->contaPending());
        },
        Qt::QueuedConnection);
}

TimeHRsettingV2Widget::~TimeHRsettingV2Widget() = default;

// A click on an empty part of the page takes the focus away from the field being edited. The
// ancestor test leaves alone a focused widget that belongs to another part of the window.
void TimeHRsettingV2Widget::mousePressEvent(QMouseEvent *event) {
    if (QWidget *campo = QApplication::focusWidget(); campo && isAncestorOf(campo))
        campo->clearFocus();
    QWidget::mousePressEvent(event);
}

// m_recordPer names the company of the last successful read. After a switch from A to B it still
// says A, so this is false until B's read succeeds. It is true as well when the read succeeded and
// found no document: ready means that the answer is known, not that a record exists.
bool TimeHRsettingV2Widget::recordPronto() const {
    return m_azienda && m_recordPer == m_azienda;
}

QCoro::Task<void> TimeHRsettingV2Widget::contaPending() {
    QPointer<TimeHRsettingV2Widget> self(this);
    // These locals live in the coroutine's frame, so they remain valid during the wait even if the
    // page is closed meanwhile.
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString tipo = QStringLiteral("totale");
    const QString email = currentUserEmail();
    const QString azienda = utente ? utente->azienda() : QString();
    const int totale = co_await contaPendingPerTipo(tipo, email, azienda);
    if (!self)
        co_return;
    // The bar takes its colour and its menu condition from this count when it is built, so it has
    // to be built again after the change.
    m_pending = totale;
    montaBarra();
}

// Replaces the whole bar instead of updating it; it runs when the user record arrives and when the
// pending count changes. Only the direct children are collected, since deeper widgets go with
// their parent. They are deleted later, not at once, because one of the bar's own actions may
// still be running.
void TimeHRsettingV2Widget::montaBarra() {
    const auto tema = TesselFlowTheme::of(this);
    for (QWidget *vecchia :
         m_postoBarra->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        vecchia->deleteLater();
    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.azioneSinistra = [this]() -> QCoro::Task<void> {
        safePop(this);
        co_return;
    };
    p.azioneHome = [this]() -> QCoro::Task<void> {
        AppRouter::of(this)->pushNamed(QStringLiteral("timeHomeV2"));
        co_return;
    };
    p.mostraMenu = puoAprireMenuQuadroCorrente(m_pending > 0);
    // A count of 0 gives the teal menu, 1 or more the red one.
    p.coloreMenu = m_pending >= 1 ? tema->redErrorV2() : tema->tealLightV2();
    p.azioneMenu = [this]() -> QCoro::Task<void> {
        QPointer<TimeHRsettingV2Widget> self(this);
        const QString modalita = QStringLiteral("quadro");
        co_await apriMenuQuadroEtc(this, modalita);
        // The menu can stay open for as long as the user likes, so the page is checked again
        // before it is redrawn.
        if (self)
            self->ridisegna();
    };
    m_postoBarra->layout()->addWidget(new MenuBottomWidget(p, m_postoBarra));
}

// Called when the user record arrives, when the companies arrive and once after construction,
// because these come in no fixed order and the choice may need both. No candidate means that
// nothing changes.
void TimeHRsettingV2Widget::applicaAutoSelezioneAzienda() {
    const std::optional<UsersRecord> utente = currentUserRecord();
    const std::optional<QString> candidata =
        aziendaAutoSelezionata(m_azienda, utente ? utente->azienda() : QString(), m_aziende);
    if (!candidata)
        return;
    // m_azienda is set before the three calls below: seguiListe builds its query from it,
    // ridisegna picks the content by it, and leggiAzienda drops its answer if the company differs.
    m_azienda = *candidata;
    m_aziendaController.setValue(*candidata);
    seguiListe();
    ridisegna();
    static_cast<void>(leggiAzienda(*candidata, false));
}

// Switches the page to another company: forgets the old form values, follows the new settings
// document and starts the read that unlocks saving. Choosing the current company again returns at
// once, so it does not throw away what was typed.
void TimeHRsettingV2Widget::scegliAzienda(const QString &azienda) {
    if (m_azienda == azienda)
        return;
    // modulo fills only fields that are none. Without this reset, the minutes typed for company A
    // would appear under company B and be saved there. The error labels and the approver's
    // drop-down carry the same leftovers, so they are cleared too.
    m_valori.azzeraCampiAzienda();
    m_erroriNumeri.clear();
    m_approvatoreController.setValue(std::nullopt);
    m_azienda = azienda;
    m_erroreLettura.reset();
    seguiListe();
    ridisegna();
    // The coroutine is started and not awaited; it reports its own errors and checks the choice
    // again when it resumes.
    static_cast<void>(leggiAzienda(azienda, true));
}

// Reads the company's document once, for the save to write into and for the four times of the
// form. The company is taken by value, so the coroutine keeps its own copy to compare with
// m_azienda after the wait: if the user moves from A to B and A's answer arrives last, it is
// dropped.
QCoro::Task<void> TimeHRsettingV2Widget::leggiAzienda(QString azienda, bool) {
    QPointer<TimeHRsettingV2Widget> self(this);
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    opzioni.singleRecord = true;
    const core::Result<QList<ListeRecord>> letto = co_await queryListeRecordOnce(opzioni);
    if (!self || m_azienda != azienda)
        co_return; // the page closed or another company was chosen meanwhile
    if (!letto.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + letto.error().message);
        // The message passes, while this text stays on the page next to the retry button.
        // m_recordPer is left as it was, so a newly chosen company remains locked for saving.
        m_erroreLettura = QStringLiteral("Errore: ") + letto.error().message;
        ridisegna();
        co_return;
    }
    m_erroreLettura.reset();
    // No document is a valid answer: the record becomes none while m_recordPer still names the
    // company, and the save then skips the direct write.
    m_recordAzienda =
        letto.value().isEmpty() ? std::nullopt : std::optional<ListeRecord>(letto.value().first());
    m_recordPer = azienda;
    // The times are replaced even by none. They are the one part of m_valori that
    // azzeraCampiAzienda keeps, so a time missing here must not leave the previous company's on
    // show.
    m_valori.orarioInizio =
        orarioDi(m_recordAzienda, &ListeRecord::hasOrarioInizio, &ListeRecord::orarioInizio);
    m_valori.orarioFine =
        orarioDi(m_recordAzienda, &ListeRecord::hasOrarioFine, &ListeRecord::orarioFine);
    m_valori.inizioPausaP =
        orarioDi(m_recordAzienda, &ListeRecord::hasInizioPausaP, &ListeRecord::inizioPausaP);
    m_valori.finePausaP =
        orarioDi(m_recordAzienda, &ListeRecord::hasFinePausaP, &ListeRecord::finePausaP);
    ridisegna();
}

// Starts following the settings document of the chosen company, and the shared one if it is not
// followed yet. It has to run after each change of m_azienda, since the query keeps the company it
// was built with.
void TimeHRsettingV2Widget::seguiListe() {
    // The state is cleared before subscribing; cleared afterwards, it could wipe out a delivery
    // that had already come in. Until the next delivery the page shows the spinner.
    m_listeArrivata = false;
    m_listeFallita = false;
    m_liste.reset();
    const std::optional<QString> azienda = m_azienda;
    QueryOptions opzioni;
    // While no company is chosen the condition is left out: any settings document.
    opzioni.queryBuilder = [azienda](db::Query q) {
        return whereEqualsIfPresent(q, db::FieldPath(QStringLiteral("azienda")), azienda);
    };
    opzioni.singleRecord = true;
    QPointer<TimeHRsettingV2Widget> self(this);
    m_subListe = queryListeRecord(opzioni).subscribe(
        [self](const QList<ListeRecord> &lista) {
            if (self)
                self->nuovaListe(lista);
        },
        [self](const core::StreamError &) {
            // An error after the first delivery leaves the form standing on the last data; only an
            // error before it counts as a failed page.
            if (self && !self->m_listeArrivata)
                self->letturaFallita();
        });
    // The shared document is the same for each company, so its subscription is made once and kept
    // across switches.
    if (!m_subTutte.active()) {
        QueryOptions tutte;
        tutte.queryBuilder = [](db::Query q) {
            return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal,
                           db::Value(QStringLiteral("TUTTE")));
        };
        tutte.singleRecord = true;
        m_subTutte = queryListeRecord(tutte).subscribe(
            [self](const QList<ListeRecord> &lista) {
                if (self)
                    self->nuovaTutte(lista);
            },
            // Without the shared kinds the form would save a partial list.
            [self](const core::StreamError &) {
                if (self && !self->m_tutte)
                    self->letturaFallita();
            });
    }
}

void TimeHRsettingV2Widget::letturaFallita() {
    // While this is set, ridisegna shows the failure in place of the form, and the header leaves
    // out the company drop-down.
    m_listeFallita = true;
    ridisegna();
}

// Takes in each delivery of the settings document, but rebuilds the sections only for another
// company or another document path. The stored data may come again while the user edits closing
// days: same company, same path, so m_sezioni stays as edited and only m_liste is renewed. A
// missing document counts as an empty path.
void TimeHRsettingV2Widget::nuovaListe(const QList<ListeRecord> &lista) {
    m_listeArrivata = true;
    m_liste = lista.isEmpty() ? std::nullopt : std::optional<ListeRecord>(lista.first());
    const QString percorso = m_liste ? m_liste->reference().path() : QString();
    // The same documents delivered again keep what the user set.
    if (m_azienda && (m_sezioniPer != m_azienda || percorso != m_percorsoSezioni)) {
        // The shared document may not have arrived yet, in which case m_tutte is none here;
        // nuovaTutte loads the absence kinds when it comes. The two deliveries can thus arrive in
        // either order.
        m_sezioni = StatoParametriAzienda::daRecord(m_liste, m_tutte);
        m_sezioniPer = m_azienda;
        m_percorsoSezioni = percorso;
    }
    ridisegna();
}

void TimeHRsettingV2Widget::nuovaTutte(const QList<ListeRecord> &lista) {
    m_tutte = lista.isEmpty() ? std::nullopt : std::optional<ListeRecord>(lista.first());
    const QString percorso = m_tutte ? m_tutte->reference().path() : QString();
    // A new delivery of the same shared document renews m_tutte, against which changes are
    // measured, but keeps the kinds as edited in the form.
    if (percorso != m_percorsoTutte) {
        m_percorsoTutte = percorso;
        m_sezioni.ricaricaTipologie(m_tutte);
    }
    ridisegna();
}

// Rebuilds the whole scrolled content from the members. Typed text survives because the fields
// write into m_valori at each keystroke; focus and cursor do not, which is why typing itself asks
// for no redraw.
void TimeHRsettingV2Widget::ridisegna() {
    // The position is read before the content is swapped and set again at the end, otherwise each
    // switch pressed low in the form would throw the user back to the top.
    const int scorrimento = m_scroll->verticalScrollBar()->value();
    auto *contenuto = new QWidget;
    auto *margini = new QVBoxLayout(contenuto);
    margini->setContentsMargins(12, 12, 12, 16);
    margini->setSpacing(0);
    // The header and the form stand on one white card over the grey page.
    auto *carta = new QWidget(contenuto);
    carta->setObjectName(QStringLiteral("corpoParametriAzienda"));
    carta->setAutoFillBackground(true);
    QPalette bianco = carta->palette();
    bianco.setColor(QPalette::Window, Qt::white);
    carta->setPalette(bianco);
    margini->addWidget(carta);
    margini->addStretch(1);
    auto *colonna = new QVBoxLayout(carta);
    colonna->setContentsMargins(0, 0, 0, 16);
    colonna->setSpacing(0);
    colonna->addWidget(intestazione(carta));
    // The order of the cases matters: a failed read wins over waiting, or the page would show a
    // spinner for data that is not coming. With no company chosen and the list of companies
    // arrived, the header stands alone.
    if (m_listeFallita) {
        colonna->addWidget(new ErroreLettura(carta));
    } else if (!m_azienda && !m_aziendeArrivate) {
        // The companies decide which settings are shown: wait for them visibly.
        colonna->addWidget(spinner(carta), 0, Qt::AlignCenter);
    } else if (m_azienda && !m_azienda->isEmpty()) {
        auto *corpo = new QWidget(carta);
        corpo->setObjectName(QStringLiteral("liste-") + *m_azienda);
        auto *l = new QVBoxLayout(corpo);
        l->setContentsMargins(0, 0, 0, 0);
        // This stands above the form and does not replace it, because the live subscription may
        // have delivered the document even though the single read failed.
        if (m_erroreLettura)
            l->addWidget(erroreLettura(corpo));
        if (!m_listeArrivata)
            l->addWidget(spinner(corpo), 0, Qt::AlignCenter);
        else if (m_liste)
            l->addWidget(modulo(corpo, *m_liste));
        colonna->addWidget(corpo);
    }
    // The old content may be running the handler that asked for this redraw.
    if (QWidget *vecchio = m_scroll->takeWidget()) {
        vecchio->hide();
        vecchio->deleteLater();
    }
    m_scroll->setWidget(contenuto);
    m_scroll->verticalScrollBar()->setValue(scorrimento);
}

QWidget *TimeHRsettingV2Widget::erroreLettura(QWidget *parent) {
    // The company's document could not be read: its save stays locked until a
    // read succeeds, so the page offers the read again.
    const auto tema = TesselFlowTheme::of(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("erroreLetturaAzienda"));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(16, 12, 16, 4);
    auto *testo = new QLabel(m_erroreLettura.value_or(QString()), box);
    testo->setObjectName(QStringLiteral("testoErroreLetturaAzienda"));
    testo->setTextFormat(Qt::PlainText);
    testo->setWordWrap(true);
    testo->setFont(tema->bodyMedium().toFont());
    testo->setStyleSheet(QStringLiteral("color: %1;").arg(tema->alertV2().name()));
    l->addWidget(testo, 1);
    FFButtonOptions o;
    o.height = 36;
    o.color = tema->tealPrimaryV2();
    o.borderRadius = CornerRadii::all(8);
    o.padding = QMargins(16, 0, 16, 0);
    o.textStyle = tema->titleSmall().override({.color = QColor(Qt::white)});
    QPointer<TimeHRsettingV2Widget> self(this);
    // The name is fixed when the button is drawn, so the retry reads the company whose error is
    // shown. If another one has been chosen by then, leggiAzienda discards the answer.
    const QString azienda = m_azienda.value_or(QString());
    auto *riprova = new FFButtonWidget(
        QStringLiteral("Riprova"),
        [self, azienda]() -> QCoro::Task<void> {
            if (self)
                co_await self->leggiAzienda(azienda, false);
        },
        o, {}, box);
    riprova->setObjectName(QStringLiteral("riprovaLetturaAzienda"));
    l->addWidget(riprova, 0, Qt::AlignVCenter);
    return box;
}

QWidget *TimeHRsettingV2Widget::intestazione(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("barraAzienda"));
    barra->setFixedHeight(72);
    barra->setAutoFillBackground(true);
    QPalette pal = barra->palette();
    pal.setColor(QPalette::Window, tema->tealPrimaryV2());
    barra->setPalette(pal);
    auto *riga = new QHBoxLayout(barra);
    riga->setSpacing(12);
    riga->addStretch(1);
    if (m_listeFallita) {
        // The read failure stands below the bar.
    } else if (!m_listeArrivata) {
        riga->addWidget(spinner(barra));
    } else if (m_liste) {
        DropDownStyle stile;
        stile.hintText = QStringLiteral("Seleziona Azienda");
        stile.width = 180;
        stile.height = 40;
        stile.textStyle = tema->bodyMedium();
        // A switch of company drops the typed values, so the choice is closed while the form is
        // being edited.
        stile.disabled = m_inModifica;
        auto *scelta = TesselFlowDropDown<QString>::single(
            &m_aziendaController, m_aziende, std::nullopt,
            [this](const std::optional<QString> &nome) {
                if (nome)
                    scegliAzienda(*nome);
            },
            stile, barra);
        scelta->setObjectName(QStringLiteral("aziendaDropDown"));
        // On the bar's teal the usual ring would not show.
        anelloFuori(scelta, CornerRadii::all(stile.borderRadius), Qt::white);
        riga->addWidget(scelta);
    }
    if (m_azienda && !m_azienda->isEmpty()) {
        auto *etichetta = new QLabel(QStringLiteral("Modifica"), barra);
        etichetta->setTextFormat(Qt::PlainText);
        etichetta->setFont(tema->titleSmall().toFont());
        etichetta->setStyleSheet(QStringLiteral("color: white;"));
        riga->addWidget(etichetta);
        auto *modifica = new InterruttoreOnOff(InterruttoreOnOff::Aspetto::BiancoSuNero, barra);
        modifica->setObjectName(QStringLiteral("switchModifica"));
        // The state is set from the member at each redraw. Qt sends clicked for a press and not
        // for setChecked, so this does not start another redraw.
        modifica->setChecked(m_inModifica);
        modifica->setColoreAnello(Qt::white);
        connect(modifica, &QAbstractButton::clicked, this, [this](bool acceso) {
            m_inModifica = acceso;
            // The redraw is requested here rather than run directly, because ridisegna replaces
            // this very switch while its click is being handled. Turning editing off leaves the
            // typed values in m_valori.
            m_ridisegnoDopo.chiedi();
        });
        riga->addWidget(modifica);
    }
    riga->addStretch(1);
    return barra;
}

// Draws the form for the document `d` and, on the way, fills m_valori: a row whose value is still
// none takes it from `d`, and later redraws show the kept value. Drawing is therefore part of
// preparing a save, since a row that was never drawn stays none and its key is left out of the
// write. The rows must be bound to members of the page, never to locals, because their handlers
// write through pointers after this method has returned.
QWidget *TimeHRsettingV2Widget::modulo(QWidget *parent, const ListeRecord &d) {
    const auto tema = TesselFlowTheme::of(this);
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(0);
    const bool on = m_inModifica;
    QPointer<TimeHRsettingV2Widget> self(this);
    auto ridisegnaDopo = [self] {
        if (self)
            self->m_ridisegnoDopo.chiedi();
    };

    // Adds a text row bound to one field of m_valori. The first call puts the document's text in
    // the field; after that the field rules, so a redraw does not bring the stored value back over
    // what was typed.
    auto testo = [&](const QString &etichetta, const QString &didascalia, const QString &chiave,
                     std::optional<QString> &campo, const QString &iniziale, bool attivo,
                     const QString &hint = QString()) {
        if (!campo)
            campo = iniziale;
        auto *edit = new QLineEdit(*campo);
        edit->setObjectName(QStringLiteral("campo_") + chiave);
        edit->setPlaceholderText(hint);
        edit->setReadOnly(!attivo);
        edit->setEnabled(attivo);
        edit->setFixedWidth(chiave == QLatin1String("emailHR") ? 220 : 90);
        // The handler outlives this call, so it keeps the address of the member and not the
        // reference parameter. textEdited reports the user's typing alone, which means that
        // filling the field by code writes nothing back.
        std::optional<QString> *destinazione = &campo;
        connect(edit, &QLineEdit::textEdited, this,
                [destinazione](const QString &t) { *destinazione = t; });
        col->addWidget(riga(box, etichettaRiga(box, etichetta, didascalia, chiave), edit));
        // The key must be the one that erroriNumeri uses. A label drawn here stays until the next
        // save attempt checks the fields again or the company changes; correcting the text does
        // not remove it by itself.
        if (m_erroriNumeri.contains(chiave)) {
            auto *errore = new QLabel(m_erroriNumeri.value(chiave), box);
            errore->setTextFormat(Qt::PlainText);
            errore->setObjectName(QStringLiteral("errore_") + chiave);
            errore->setFont(tema->bodySmall().toFont());
            errore->setStyleSheet(QStringLiteral("color: %1;").arg(tema->error().name()));
            errore->setAlignment(Qt::AlignRight);
            col->addWidget(errore);
        }
    };
    // The same binding for a switch. Unlike the text rows it asks for a redraw, since other parts
    // depend on switches: turning the maximum break on, for instance, moves the computed end of
    // the day.
    auto interruttore = [&](const QString &etichetta, const QString &chiave,
                            std::optional<bool> &campo, bool iniziale) {
        if (!campo)
            campo = iniziale;
        std::optional<bool> *destinazione = &campo;
        // Outside edit mode no callback is passed, so a press has no way to reach m_valori.
        auto *sw = new InterruttoreParametro(
            *campo, on ? std::function<void(bool)>([destinazione, ridisegnaDopo](bool v) {
                *destinazione = v;
                ridisegnaDopo();
            })
                       : nullptr);
        sw->setObjectName(QStringLiteral("switch_") + chiave);
        col->addWidget(riga(box, etichettaRiga(box, etichetta, QString(), chiave), sw));
    };
    auto numero = [](qint64 n) { return QString::number(n); };

    auto *nome = new QLabel(d.azienda().isEmpty() ? QStringLiteral("azienda") : d.azienda());
    // The name comes from stored data, so it too is shown literally and not read as markup.
    nome->setTextFormat(Qt::PlainText);
    nome->setFont(tema->titleSmall().toFont());
    col->addWidget(
        riga(box, etichettaRiga(box, QStringLiteral("Azienda"), QString(), QString()), nome));
    testo(QStringLiteral("Email HR"), QString(), QStringLiteral("emailHR"), m_valori.emailHR,
          d.emailHR(), on, QStringLiteral("digita email HR"));
    testo(QStringLiteral("Cluster Minuti"),
          QStringLiteral("Arrotondamento di timbrature e conteggi, in minuti"),
          QStringLiteral("clusterM"), m_valori.clusterM, numero(d.clusterM()), on);
    testo(QStringLiteral("Comporto Minuti"),
          QStringLiteral("Tolleranza sulla timbratura prima che scatti il taglio"),
          QStringLiteral("snapM"), m_valori.snapM, numero(d.snapM()), on);
    interruttore(QStringLiteral("Permesso fa Straordinario"), QStringLiteral("permStraord"),
                 m_valori.permStraord, d.permStraord());
    interruttore(QStringLiteral("Timbratura taglia Permesso"), QStringLiteral("tagliaPerm"),
                 m_valori.tagliaPerm, d.tagliaPerm());
    interruttore(QStringLiteral("Rettifica Tempo Minimo Lavorato:"), QStringLiteral("cWorked"),
                 m_valori.cWorked, d.cWorked());

    if (!m_valori.clusterFerie)
        m_valori.clusterFerie = numero(d.clusterFerie());
    // Only the value 1 counts as by the hour. A stored 8, any other number and unreadable text all
    // show as whole days, because an optional without a value does not equal 1.
    const bool aOre = leggiIntero(*m_valori.clusterFerie) == 1;
    auto *cluster = new SceltaClusterFerie(
        aOre, on ? std::function<void(bool)>([this, ridisegnaDopo](bool ore) {
            // The choice is kept as text, "1" or "8", so that the same check and conversion apply
            // to it as to the typed minutes fields.
            m_valori.clusterFerie = ore ? QStringLiteral("1") : QStringLiteral("8");
            ridisegnaDopo();
        })
                 : nullptr);
    col->addWidget(
        riga(box,
             etichettaRiga(box, QStringLiteral("Cluster Ferie Ore"),
                           QStringLiteral("Ferie a giornata intera (8) oppure a ore (1)"),
                           QStringLiteral("clusterFerie")),
             cluster));
    interruttore(QStringLiteral("Ferie Fanno Straordinario:"), QStringLiteral("ferieStraord"),
                 m_valori.ferieStraord, d.ferieStraord());
    interruttore(QStringLiteral("Timbratura Taglia Ferie:"), QStringLiteral("tagliaFerie"),
                 m_valori.tagliaFerie, d.tagliaFerie());

    auto *inizio = new RowEditLabelWidget(
        on, hm(m_valori.orarioInizio), QStringLiteral("Inizio Giornata Lavorativa"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegliOrario(&self->m_inizioScelto, &self->m_valori.orarioInizio);
        },
        new InfoParametro(QStringLiteral("orarioInizio"),
                          testoParametro(QStringLiteral("orarioInizio"))),
        box);
    inizio->setObjectName(QStringLiteral("rigaOrarioInizio"));
    col->addWidget(inizio);

    // Computed at each redraw and not editable. With a start at 08:00, 8 standard hours and an
    // active maximum break of 60 minutes it shows 17:00, and 16:00 with the break off. The
    // fallback on the loaded end is the same as in mappaOrari, so the page shows what a save would
    // write.
    std::optional<QDateTime> fine = fineCalcolata(m_valori, d);
    if (!fine)
        fine = m_valori.orarioFine;
    auto *fineBox = new QWidget;
    auto *fineRiga = new QHBoxLayout(fineBox);
    fineRiga->setContentsMargins(0, 0, 0, 0);
    auto *fineTesto = new QLabel(hm(fine), fineBox);
    fineTesto->setTextFormat(Qt::PlainText);
    fineTesto->setObjectName(QStringLiteral("fineCalcolata"));
    fineTesto->setFont(tema->titleSmall().toFont());
    fineRiga->addWidget(fineTesto);
    if (on) {
        // The theme's help icon, as the rows' own info icons.
        QPointer<TimeHRsettingV2Widget> guardia(this);
        auto *spiega = new TesselFlowIconButton(
            {.icon = FFIcon{QStringLiteral("help_outline"), 20, tema->secondaryText()},
             .borderRadius = 14,
             .buttonSize = 28},
            [guardia]() -> QCoro::Task<void> {
                if (guardia)
                    ui::showMessage(guardia, kSpiegaFine);
                co_return;
            },
            fineBox);
        spiega->setObjectName(QStringLiteral("spiegaFine"));
        spiega->setToolTip(QStringLiteral("Come si calcola la fine"));
        fineRiga->addWidget(spiega);
    }
    col->addWidget(riga(box,
                        etichettaRiga(box, QStringLiteral("Fine Giornata Lavorativa: "), QString(),
                                      QStringLiteral("orarioFine")),
                        fineBox));

    // The hours may have decimals, as in "6,5", so they have their own format and are checked by
    // oreNonValide instead of the whole-minute check.
    testo(QStringLiteral("Giorno Standard Ore"),
          QStringLiteral("Ore di una giornata piena: soglia dello straordinario"),
          QStringLiteral("giornoStandardOre"), m_valori.giornoStandardOre,
          formatOreGiornaliere(d.giornoStandardOre()), on);
    interruttore(QStringLiteral("Opzione Pausa Max:"), QStringLiteral("pausaMax"),
                 m_valori.pausaMax, d.pausaMax());
    testo(QStringLiteral("Durata Pausa Max Minuti"), QString(), QStringLiteral("pausaMaxM"),
          m_valori.pausaMaxM, numero(d.pausaMaxM()), on);
    interruttore(QStringLiteral("Opzione Permesso Auto:"), QStringLiteral("permAuto"),
                 m_valori.permAuto, d.permAuto());
    interruttore(QStringLiteral("Sabato fa Straordinario:"), QStringLiteral("sabatoStraordinario"),
                 m_valori.sabatoStraordinario, d.sabatoStraordinario());
    interruttore(QStringLiteral("Dom. e Festivi fa Straordinario:"),
                 QStringLiteral("domenicaStraordinario"), m_valori.domenicaStraordinario,
                 d.domenicaStraordinario());

    // The drop-down reads its choice from a controller, so the controller has to be filled
    // together with the field, and only the first time; doing it at each redraw would undo the
    // user's choice.
    if (!m_valori.approvatore) {
        m_valori.approvatore = d.approvatore();
        m_approvatoreController.setValue(d.approvatore());
    }
    DropDownStyle stileApprovatore;
    stileApprovatore.hintText = QStringLiteral("Seleziona");
    stileApprovatore.width = 120;
    stileApprovatore.textStyle = tema->bodySmall();
    stileApprovatore.disabled = !on;
    const QStringList opzioni = {QStringLiteral("Capo Reparto"), QStringLiteral("Quadro")};
    // A stored value outside the two options shows the hint instead. m_valori.approvatore still
    // holds the stored text, so saving without a choice writes it back unchanged.
    if (!opzioni.contains(m_approvatoreController.value().value_or(QString())))
        m_approvatoreController.setValue(std::nullopt);
    auto *approvatore = TesselFlowDropDown<QString>::single(
        &m_approvatoreController, opzioni, std::nullopt,
        [this, ridisegnaDopo](const std::optional<QString> &v) {
            if (v) {
                m_valori.approvatore = *v;
                ridisegnaDopo();
            }
        },
        stileApprovatore);
    approvatore->setObjectName(QStringLiteral("approvatoreDropDown"));
    col->addWidget(riga(box,
                        etichettaRiga(box, QStringLiteral("Chi Approva Trasferta:"), QString(),
                                      QStringLiteral("approvatore")),
                        approvatore));
    interruttore(QStringLiteral("Trasferta Forfait festivi:"), QStringLiteral("trasfForfaFest"),
                 m_valori.trasfForfaFest, d.trasfForfaFest());

    // The lunch block: a coloured header with its switch, then its rows while on.
    if (!m_valori.pausaPranzo)
        m_valori.pausaPranzo = d.pausaPranzo();
    auto *testata = new QWidget(box);
    testata->setAutoFillBackground(true);
    QPalette pt = testata->palette();
    pt.setColor(QPalette::Window, tema->tealPrimaryV2());
    testata->setPalette(pt);
    auto *rigaTestata = new QHBoxLayout(testata);
    rigaTestata->setContentsMargins(16, 6, 16, 6);
    auto *titoloPranzo = new QLabel(QStringLiteral("Pausa Pranzo"), testata);
    titoloPranzo->setTextFormat(Qt::PlainText);
    titoloPranzo->setFont(tema->titleMedium().toFont());
    titoloPranzo->setStyleSheet(QStringLiteral("color: white;"));
    rigaTestata->addWidget(titoloPranzo);
    rigaTestata->addWidget(new InfoParametro(QStringLiteral("pausaPranzo"),
                                             testoParametro(QStringLiteral("pausaPranzo")),
                                             QColor(Qt::white), testata));
    rigaTestata->addStretch(1);
    // Built by hand and not through `interruttore`, since it belongs in the coloured header. It
    // follows the same rule: no callback outside edit mode.
    auto *swPranzo =
        new InterruttoreParametro(*m_valori.pausaPranzo,
                                  on ? std::function<void(bool)>([this, ridisegnaDopo](bool v) {
                                      m_valori.pausaPranzo = v;
                                      ridisegnaDopo();
                                  })
                                     : nullptr,
                                  testata);
    swPranzo->setObjectName(QStringLiteral("switch_pausaPranzo"));
    // On the header's teal the usual ring would not show.
    swPranzo->setColoreAnello(Qt::white);
    rigaTestata->addWidget(swPranzo);
    col->addSpacing(8);
    col->addWidget(testata);
    // While the switch is off these rows are not built, so a tolerance not drawn before stays none
    // and a save leaves the stored one as it is.
    if (*m_valori.pausaPranzo) {
        testo(QStringLiteral("Comporto Minuti Pausa Pranzo"), QString(),
              QStringLiteral("snapPausaP"), m_valori.snapPausaP, numero(d.snapPausaP()),
              on && d.pausaPranzo());
        // This helper may capture by reference because it is called only while modulo runs. The
        // click handler inside it lives longer, so it copies the two pointers and tests `self`
        // before using them.
        const auto rigaOrario = [&](const QString &etichetta, const QString &chiave,
                                    std::optional<QDateTime> *scelto,
                                    std::optional<QDateTime> *campo) {
            auto *valore = new QWidget;
            auto *l = new QHBoxLayout(valore);
            l->setContentsMargins(0, 0, 0, 0);
            auto *t = new QLabel(hm(*campo), valore);
            t->setTextFormat(Qt::PlainText);
            t->setObjectName(QStringLiteral("orario_") + chiave);
            l->addWidget(t);
            if (on) {
                auto *b = new QPushButton(QStringLiteral("Scegli"), valore);
                b->setObjectName(QStringLiteral("scegli_") + chiave);
                connect(b, &QPushButton::clicked, this, [self, scelto, campo] {
                    if (self)
                        static_cast<void>(self->scegliOrario(scelto, campo));
                });
                l->addWidget(b);
            }
            col->addWidget(riga(box, etichettaRiga(box, etichetta, QString(), chiave), valore));
        };
        rigaOrario(QStringLiteral("Inizio Pausa Pranzo: "), QStringLiteral("inizioPausaP"),
                   &m_inizioPausaScelto, &m_valori.inizioPausaP);
        rigaOrario(QStringLiteral("Fine Pausa Pranzo: "), QStringLiteral("finePausaP"),
                   &m_finePausaScelto, &m_valori.finePausaP);
    }

    col->addSpacing(12);
    IngressiSezioni ingressi;
    ingressi.conRecord = true;
    ingressi.inModifica = on;
    // The button is shown as busy in two cases: during a save, and while the document of the
    // chosen company has not been read. The second prevents a save that salvaOrariEPaghe would
    // refuse.
    ingressi.salvando = m_salvando || !recordPronto();
    ingressi.amministratore = isAmministratoreCorrente();
    ingressi.ridisegna = ridisegnaDopo;
    // The call is queued so that the button's own handler returns first: salva redraws at once,
    // and that replaces the button that was pressed.
    ingressi.salva = [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    static_cast<void>(self->salva());
            },
            Qt::QueuedConnection);
    };
    ingressi.aggiungiChiusura = [self] {
        if (self)
            static_cast<void>(self->scegliChiusura());
    };
    // The sections edit m_sezioni in place. It is a member, so it outlives the widgets built here
    // and keeps the edits across redraws.
    auto *sezioni = costruisciSezioni(box, m_sezioni, ingressi);
    sezioni->setObjectName(QStringLiteral("parametriAzienda-") + m_azienda.value_or(QString()));
    // Enter in a field saves, as the button does.
    if (auto *salva =
            sezioni->findChild<QAbstractButton *>(QStringLiteral("salvaParametriAzienda")))
        ui::setMainButton(box, salva);
    auto *margini = new QWidget(box);
    auto *lm = new QVBoxLayout(margini);
    lm->setContentsMargins(12, 0, 12, 0);
    sezioni->setParent(margini);
    lm->addWidget(sezioni);
    col->addWidget(margini);
    return box;
}

// Lets the user pick a time and stores it in `scelto`, which remembers the last pick, and in
// `campo`, which the form shows and saves. Both point into the page, so after the wait they may be
// touched only once `self` has been found alive.
QCoro::Task<void> TimeHRsettingV2Widget::scegliOrario(std::optional<QDateTime> *scelto,
                                                      std::optional<QDateTime> *campo) {
    QPointer<TimeHRsettingV2Widget> self(this);
    const QDateTime adesso = localValues(core::clock().now());
    const QTime iniziale = *scelto ? localValues(**scelto).time() : adesso.time();
    const ui::TimePickerLook look = wrapInMaterialTimePickerTheme(this, QColor(Qt::black));
    const std::optional<QTime> ora = co_await ui::showTimePicker(this, iniziale, look);
    if (!self)
        co_return;
    if (ora) {
        // A picked time has no date, so it takes the one of the previous pick, or today's. Seconds
        // are dropped: 08:30 is kept as 08:30:00, as Rome time.
        const QDate giorno = *scelto ? localValues(**scelto).date() : adesso.date();
        *scelto = romeDateTime(giorno, QTime(ora->hour(), ora->minute()));
    }
    *campo = *scelto;
    ridisegna();
}

// Offers whole years, from 1 January of last year to 31 December two years ahead: in 2030 that is
// 2029 to 2032. Closing the picker without a choice changes nothing.
QCoro::Task<void> TimeHRsettingV2Widget::scegliChiusura() {
    QPointer<TimeHRsettingV2Widget> self(this);
    const int anno = core::clock().today().year();
    const QDate primo(anno - 1, 1, 1);
    const QDate ultimo(anno + 2, 12, 31);
    const ui::DatePickerLook look =
        wrapInMaterialDatePickerTheme(this, TesselFlowTheme::of(this)->titleMedium());
    const std::optional<ui::DateRange> scelta =
        co_await ui::showDateRangePicker(this, primo, ultimo, look);
    if (!self || !scelta)
        co_return;
    // The period is added to the form's list only; it reaches the server when the page is saved.
    m_sezioni.chiusure = conPeriodo(m_sezioni.chiusure, scelta->first, scelta->last);
    ridisegna();
}

// Saves in up to three steps: the direct write of the time rules, the server call for closing days
// and switches, and the server call for the absence kinds. Each step runs only if the one before
// it succeeded, and nothing already stored is undone, so the failure messages name what was saved
// and what was not. The result is true when all the steps that applied went through.
QCoro::Task<bool> TimeHRsettingV2Widget::salva() {
    // One save at a time: the button stays busy from the press to the end of
    // the last step, the direct write included.
    if (m_salvando)
        co_return false;
    QPointer<TimeHRsettingV2Widget> self(this);
    m_salvando = true;
    // The flag is set before the redraw, so the button is already drawn as busy when the first
    // step starts.
    ridisegna();
    // The destructor runs at each co_return below, so no way out can leave the button locked. It
    // holds a QPointer because the coroutine may finish after the page has closed.
    struct Fine {
        QPointer<TimeHRsettingV2Widget> pagina;
        ~Fine() {
            if (pagina) {
                pagina->m_salvando = false;
                pagina->ridisegna();
            }
        }
    } fine{self};

    // What is sent is taken now: another company chosen while a step runs
    // replaces the form, and must not change or drop what this save sends.
    const QString azienda = m_azienda.value_or(QString());
    const bool conListe = m_liste.has_value();
    const ResultMap argomentiAzienda = argomentiAggiornaAzienda(azienda, m_sezioni.modifiche());
    const bool conTipologie = tipologieDaSalvare();
    const ResultMap argomentiTipologie = argomentiAggiornaTipologie(m_sezioni.tipologie);
    // Without a document the first step succeeds and writes nothing. This keeps "orari" out of the
    // list of saved parts in that case.
    const bool orariScritti = static_cast<bool>(m_recordAzienda);
    // This step goes first because it also checks the typed values: a wrong number stops the save
    // before the server has been asked to store anything.
    const bool orari = co_await salvaOrariEPaghe();
    if (!self || !orari)
        co_return false;
    QStringList salvati;
    if (orariScritti)
        salvati << QStringLiteral("orari");
    if (conListe) {
        const QString successo = testoSuccessoAzienda(azienda);
        // The wording depends on what was still to come. If this call fails, the kinds are not
        // sent either, so they are named among the unsaved parts when they had changes.
        const QString nonSalvati = conTipologie
                                       ? QStringLiteral("chiusure, interruttori e tipologie")
                                       : QStringLiteral("chiusure e interruttori");
        const bool ok = co_await chiamaGestisciListe(argomentiAzienda, successo,
                                                     testoSalvataggioParziale(salvati, nonSalvati));
        if (!self)
            co_return false;
        if (!ok) {
            // Nothing of these was stored: the page shows what is.
            self->mostraSezioniSalvate();
            co_return false;
        }
        salvati << QStringLiteral("chiusure e interruttori");
    }
    if (conTipologie) {
        const QString successo = QStringLiteral("Tipologie di assenza aggiornate");
        const bool ok = co_await chiamaGestisciListe(
            argomentiTipologie, successo,
            testoSalvataggioParziale(salvati, QStringLiteral("tipologie")));
        // The kinds go back to the last shared document delivered. Closing days and switches are
        // left alone, since the step before has stored them if there was a settings document.
        if (self && !ok) {
            self->m_sezioni.ricaricaTipologie(self->m_tutte);
            self->ridisegna();
        }
        co_return ok;
    }
    co_return true;
}

// Rebuilds the sections from the last documents delivered, which drops their unsaved edits. The
// time rules in m_valori are not touched: their own step has already succeeded when this is
// called.
void TimeHRsettingV2Widget::mostraSezioniSalvate() {
    m_sezioni = StatoParametriAzienda::daRecord(m_liste, m_tutte);
    ridisegna();
}

// The kinds are shared by all companies, so they are sent only by an administrator and only when
// they differ from the shared document. An empty list is held back, so it cannot take the place of
// the shared kinds.
bool TimeHRsettingV2Widget::tipologieDaSalvare() const {
    return isAmministratoreCorrente() && m_sezioni.tipologieCambiate(m_tutte) &&
           !m_sezioni.tipologie.isEmpty();
}

// Checks the typed values, then writes the time rules directly to the document. False means that
// the save must stop: a refused value, a document not read yet, a failed write or a closed page.
// True also covers a company without a document, for which there is nothing to write.
QCoro::Task<bool> TimeHRsettingV2Widget::salvaOrariEPaghe() {
    QPointer<TimeHRsettingV2Widget> self(this);
    if (oreNonValide(m_valori)) {
        ui::showMessage(this, kMessaggioOre);
        co_return false;
    }
    // A field that is not a whole number of minutes stops the whole save.
    m_erroriNumeri = erroriNumeri(m_valori);
    if (!m_erroriNumeri.isEmpty()) {
        // The redraw puts the error labels under the fields they belong to; the message alone
        // would not say which field is wrong.
        ridisegna();
        ui::showMessage(this, kMessaggioNumeri);
        co_return false;
    }
    // The rows already show the new company while its document is still being
    // read: never write them into the previous company's document.
    if (!recordPronto())
        co_return false;
    if (!m_recordAzienda)
        co_return true;
    const db::DocumentReference documento = m_recordAzienda->reference();
    // The document reference and the map are fixed before the wait, so a change of company during
    // the write cannot redirect it.
    const db::Map mappa = mappaOrari(m_valori, *m_recordAzienda);
    const core::Status scritto = co_await firestore().update(documento, mappa);
    if (!self)
        co_return false;
    if (!scritto.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + scritto.error().message);
        co_return false;
    }
    // Editing ends as soon as the time rules are stored, even if a later server step fails. The
    // form then shows the values as read-only until the switch is pressed again.
    m_inModifica = false;
    ridisegna();
    co_return true;
}

// Makes one server call and shows its outcome. The arguments are taken by value, so they live in
// the coroutine's frame during the wait. False also means that the page closed meanwhile; the
// request had been sent by then, so it does not prove that nothing was stored.
QCoro::Task<bool> TimeHRsettingV2Widget::chiamaGestisciListe(ResultMap argomenti,
                                                             QString testoSuccesso,
                                                             QString giaSalvato) {
    QPointer<TimeHRsettingV2Widget> self(this);
    const core::Status esito = co_await inviaGestisciListe(argomenti);
    if (!self)
        co_return false;
    // `giaSalvato` is added to the error text alone: after a success there is no partial state to
    // explain.
    mostraEsitoCF(this, esito, testoSuccesso, QStringLiteral("Errore: {error}") + giaSalvato);
    co_return esito.ok();
}

} // namespace orv
