/*
 * Builds an HR page that lists recorded days for one company, a period and optionally one person,
 * with buttons to fill in missing days, recalculate and export. The choices live in m_model, and
 * handlers change it and then call aggiorna, which rebuilds the rows around the list and replaces
 * the list only when its filter differs. The period and company defaults come from
 * applicaDefaultApertura, tried once the event loop runs and again at each user record. Server
 * work runs in coroutines that can outlive the page, so each keeps a QPointer and tests it after a
 * wait before touching members. Running actions are tracked by key in m_inCorso, outside the
 * buttons that start them.
 */
#include "amministrazione/time_hr_timbrature_v2_widget.h"

#include "amministrazione/elenco_giorni_hr.h"
#include "amministrazione/ricalcolo_periodo_logic.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/b_slista_dipendenti_v_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/elenco_aziende/liste_ereditate.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/azioni_hr.h"
#include "custom_code/actions/conta_pending.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "time_quadri/cornice_quadri.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// An empty string stands both for no signed-in record and for a record without a company, so
// callers test isEmpty() and need not tell the two apart.
QString aziendaPropria() {
    const std::optional<UsersRecord> utente = currentUserRecord();
    return utente ? utente->azienda() : QString();
}

// The day is anchored to Rome and not to the computer's own zone, so the same pick gives the same
// instant everywhere: 5 March becomes 00:00 in Rome, which is 23:00 UTC on 4 March.
QDateTime mezzanotte(const QDate &d) {
    return QDateTime(d, QTime(0, 0), core::romeTimeZone());
}

} // namespace

TimeHRTimbratureV2Widget::TimeHRTimbratureV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("time_hr_timbrature_v2"));
    // The controller must exist before rigaAzienda runs, because the drop-down receives its raw
    // pointer while m_model keeps ownership.
    m_model.aziendaController = std::make_unique<FormFieldController<QString>>();
    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(18, 18, 18, 8);
    m_colonna->setSpacing(12);
    m_colonna->addWidget(new HeaderGenericoWidget(
        QStringLiteral("Timbrature"),
        iconaWidget(FFIcon{QStringLiteral("access_time"), 32, QColor(Qt::black)}), std::nullopt,
        std::nullopt, false, nullptr, this));
    // Remembers the company the row is built for. The user subscription compares against it to
    // decide whether the row must be built again.
    m_aziendaRiga = aziendaPropria();
    m_rigaAzienda = rigaAzienda(this);
    m_colonna->addWidget(m_rigaAzienda);
    // From here on, empty widgets hold the places in the column. sostituisci swaps a widget for
    // another at the same position, so each seat must be in the layout before the first aggiorna,
    // and the order of these calls is the order on screen.
    m_periodo = new QWidget(this);
    m_colonna->addWidget(m_periodo);
    m_azioni = new QWidget(this);
    m_colonna->addWidget(m_azioni);
    m_bottoni = new QWidget(this);
    m_colonna->addWidget(m_bottoni);
    m_persona = new QWidget(this);
    m_colonna->addWidget(m_persona);
    m_postoElenco = new QWidget(this);
    // The stretch of 1 gives the list the height left over by the other rows.
    m_colonna->addWidget(m_postoElenco, 1);
    m_barra = new QWidget(this);
    m_colonna->addWidget(m_barra);
    aggiorna();

    QPointer<TimeHRTimbratureV2Widget> self(this);
    m_subUtente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (!self)
                return;
            // The row reads the lists of the user's own company, so it is rebuilt only when that
            // company changes. Other updates of the record leave the drop-down alone, even while
            // it is open.
            if (aziendaPropria() != self->m_aziendaRiga) {
                self->m_aziendaRiga = aziendaPropria();
                self->sostituisci(self->m_rigaAzienda, self->rigaAzienda(self));
            }
            // Repeating this at each record is cheap: once the period is set and the automatic
            // choice has been tried, it returns without a query. It matters when the user's
            // company becomes known only after the page opened.
            static_cast<void>(self->applicaDefaultApertura());
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("time_hr_timbrature_v2_widget: record utente"));
    // A zero timer fires when control is back in the event loop, after the constructor. A caller
    // that runs riprendiScelte right after construction therefore comes first, and its restored
    // period is not replaced by the current month.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->applicaDefaultApertura();
        self->contaPending();
        self->aggiorna();
    });
}

TimeHRTimbratureV2Widget::~TimeHRTimbratureV2Widget() = default;

namespace {

// What the page keeps while it lies under other pages.
struct ScelteTimbratureHR {
    TimeHRTimbratureV2Scelte scelte;
    bool autoSelezioneTentata = false;
};

} // namespace

// Only the TimeHRTimbratureV2Scelte part of m_model is copied. The drop-down controller is not in
// that part, since it has a single owner and std::any accepts only copyable contents.
std::any TimeHRTimbratureV2Widget::scelte() const {
    return ScelteTimbratureHR{m_model, m_autoSelezioneTentata};
}

void TimeHRTimbratureV2Widget::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so foreign contents leave the page as it is.
    const auto *s = std::any_cast<ScelteTimbratureHR>(&scelte);
    if (!s)
        return;
    // Assigns the base part alone, which keeps the controller object that the drop-down already
    // points to.
    static_cast<TimeHRTimbratureV2Scelte &>(m_model) = s->scelte;
    // The company chosen before (or its absence) is not chosen again for the user.
    m_autoSelezioneTentata = s->autoSelezioneTentata;
    // The controller holds its own copy of the company, so it must be set along with the model or
    // the drop-down and the list would disagree.
    m_model.aziendaController->setValue(s->scelte.aziendaScelta);
    aggiorna();
}

// True while at least one action registered under a key in m_inCorso is running: the two period
// actions or an export.
bool TimeHRTimbratureV2Widget::lavoroInCorso() const {
    return m_inCorso.alcunaInCorso();
}

void TimeHRTimbratureV2Widget::mousePressEvent(QMouseEvent *event) {
    // isAncestorOf limits this to fields inside the page; a focused widget elsewhere keeps its
    // focus.
    if (QWidget *campo = QApplication::focusWidget(); campo && isAncestorOf(campo))
        campo->clearFocus();
    QWidget::mousePressEvent(event);
}

// `posto` is a reference to the member pointer, so the member names the new widget on return. The
// old widget must be in m_colonna and `nuovo` must not be null, which is why builders with nothing
// to show return a hidden widget.
void TimeHRTimbratureV2Widget::sostituisci(QWidget *&posto, QWidget *nuovo) {
    // replaceWidget hands back the layout item of the old widget, which the caller owns. Deleting
    // the item frees no widget, so the old one is disposed of separately below.
    delete m_colonna->replaceWidget(posto, nuovo);
    // The old widget may contain the very button whose handler led here, so it is destroyed later
    // from the event loop. Hiding it first keeps it from showing over its replacement until then.
    posto->hide();
    posto->deleteLater();
    posto = nuovo;
}

// Must follow a change to m_model that the page should show, because the rows are built from the
// values of the moment and do not watch the model. The company row is not rebuilt here, so its
// drop-down survives and only its people icon is adjusted.
void TimeHRTimbratureV2Widget::aggiorna() {
    // The people icon only while a company is chosen.
    if (auto *persone = findChild<QWidget *>(QStringLiteral("scegli_persona")))
        persone->setVisible(!m_model.aziendaScelta.value_or(QString()).isEmpty());
    sostituisci(m_periodo, rigaPeriodo(this));
    sostituisci(m_azioni, azioniPeriodo(this));
    sostituisci(m_bottoni, rigaBottoni(this));
    sostituisci(m_persona, intestazionePersona(this));
    // The list is queried anew only when what it shows changed, so cards keep
    // their face and period texts across other refreshes.
    const FiltroGiorniHR filtro{m_model.aziendaScelta.value_or(QString()),
                                m_model.inizioPeriodo.value_or(QDateTime()),
                                m_model.finePeriodo.value_or(QDateTime()), m_model.idUtenteScelto};
    // Joins all the filter's parts into one comparable text. For company A and person 7 it ends in
    // "|7"; with nobody chosen it ends in "|", so going back to everybody counts as a change.
    // Milliseconds are included so that two moments within the same second still differ.
    const QString chiave = filtro.azienda + QLatin1Char('|') +
                           filtro.inizio.toString(Qt::ISODateWithMs) + QLatin1Char('|') +
                           filtro.fine.toString(Qt::ISODateWithMs) + QLatin1Char('|') +
                           (filtro.idUtente ? QString::number(*filtro.idUtente) : QString());
    // With a company chosen, both ends of the period are required; without one the list may be
    // built at once. While this is false, the list already on the page stays.
    const bool pronto =
        !filtro.azienda.isEmpty() ? m_model.inizioPeriodo && m_model.finePeriodo : true;
    if (pronto && (chiave != m_chiaveElenco || !m_elenco)) {
        m_chiaveElenco = chiave;
        auto *elenco = new ElencoGiorniHR(filtro, this);
        m_elenco = elenco;
        sostituisci(m_postoElenco, elenco);
    }
    // Applied at every refresh, outside the key, so switching the alert filter acts on the
    // existing list without a new query, and a list just created receives it too.
    if (m_elenco)
        m_elenco->impostaFiltroAlert(m_model.filtroAlert);
    sostituisci(m_barra, barra(this));
}

// Fills in the period and company that the user has not set. It can be entered again while an
// earlier call is waiting, from the timer or from a user record, so the flag and the second check
// below matter.
QCoro::Task<void> TimeHRTimbratureV2Widget::applicaDefaultApertura() {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    // The current month is used only when both ends are missing; a period restored or partly
    // chosen is left alone.
    if (!m_model.inizioPeriodo && !m_model.finePeriodo) {
        const Periodo p = periodoMeseCorrente(core::clock().now());
        m_model.inizioPeriodo = p.inizio;
        m_model.finePeriodo = p.fine;
        m_model.periodoPronto = true;
        aggiorna();
    }
    const QString propria = aziendaPropria();
    // Without a company of its own the method leaves before setting the flag, so a later user
    // record can still make the attempt.
    if (propria.isEmpty() || m_autoSelezioneTentata)
        co_return;
    if (m_model.aziendaScelta && !m_model.aziendaScelta->isEmpty())
        co_return;
    // Set before the wait so that a second call during the query does not start another one. It
    // stays set if the query fails, which makes this a single attempt.
    m_autoSelezioneTentata = true;
    QueryOptions opzioni;
    opzioni.singleRecord = true;
    opzioni.queryBuilder = [propria](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, propria);
    };
    const auto liste = co_await queryListeRecordOnce(opzioni);
    // The user may have picked a company while the query was running, and that choice wins over
    // the automatic one.
    if (!self || (m_model.aziendaScelta && !m_model.aziendaScelta->isEmpty()))
        co_return;
    // A failed read and an empty answer both give an empty group; aziendaAutoSelezionata then
    // decides from the user's own company and the current choice alone.
    const QStringList gruppo = liste.ok() && !liste.value().isEmpty()
                                   ? liste.value().first().aziendeGrup()
                                   : QStringList();
    const std::optional<QString> scelta =
        aziendaAutoSelezionata(m_model.aziendaScelta, propria, gruppo);
    if (!scelta)
        co_return;
    m_model.aziendaScelta = scelta;
    m_model.aziendaController->setValue(scelta);
    aggiorna();
}

// The count reaches the screen through barra, which picks the menu colour from pendingTotale;
// hence the refresh at the end.
QCoro::Task<void> TimeHRTimbratureV2Widget::contaPending() {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    const int totale = co_await contaPendingPerTipo(QStringLiteral("totale"), currentUserEmail(),
                                                    aziendaPropria());
    if (!self)
        co_return;
    m_model.pendingIniziale = totale;
    m_model.pendingTotale = totale;
    aggiorna();
}

void TimeHRTimbratureV2Widget::sceltaAzienda(const std::optional<QString> &azienda) {
    // The comparison must come before the assignment. A person picked under company A is dropped
    // on moving to B, since the number would otherwise filter B's list, while choosing A again
    // keeps the person.
    if (azienda != m_model.aziendaScelta) {
        m_model.idUtenteScelto.reset();
        m_model.nomeUtenteScelto.reset();
    }
    m_model.aziendaScelta = azienda;
    aggiorna();
}

QWidget *TimeHRTimbratureV2Widget::rigaAzienda(QWidget *parent) {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    // The content is built by a callback that receives the lists, possibly after the page has
    // gone; it then returns a bare row, since the controller it would use belongs to the page.
    return conListeAzienda(
        aziendaPropria(),
        [self](const ListeRecord &liste, QWidget *p) -> QWidget * {
            auto *riga = new QWidget(p);
            riga->setObjectName(QStringLiteral("riga_azienda"));
            if (!self)
                return riga;
            auto *l = new QHBoxLayout(riga);
            l->setContentsMargins(0, 0, 0, 0);
            DropDownStyle stile;
            stile.hintText = QStringLiteral("Azienda");
            stile.height = 40;
            auto *menu = TesselFlowDropDown<QString>::single(
                self->m_model.aziendaController.get(), liste.aziendeGrup(), std::nullopt,
                [self](const std::optional<QString> &v) {
                    if (self)
                        self->sceltaAzienda(v);
                },
                stile, riga);
            menu->setObjectName(QStringLiteral("dropdown_azienda"));
            l->addWidget(menu, 1);
            auto *persone = new TesselFlowIconButton(
                {.icon = FFIcon{QStringLiteral("group"), 30, QColor(Qt::black)}},
                [self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->scegliPersona();
                },
                riga);
            persone->setObjectName(QStringLiteral("scegli_persona"));
            // Sets the icon's first state. Later changes come from aggiorna, which finds it by
            // object name, so the name here and the one searched there must stay equal.
            persone->setVisible(!self->m_model.aziendaScelta.value_or(QString()).isEmpty());
            l->addWidget(persone);
            return riga;
        },
        parent);
}

QCoro::Task<void> TimeHRTimbratureV2Widget::scegliPersona() {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    if (!m_model.aziendaScelta || m_model.aziendaScelta->isEmpty())
        co_return;
    // Kept as a local so that the callback and its captures stay alive in this coroutine's frame
    // until the chooser has finished.
    const SceltaDipendente onScelta = [self](qint64 numero, QString nome) -> QCoro::Task<void> {
        if (self) {
            self->m_model.idUtenteScelto = numero;
            self->m_model.nomeUtenteScelto = nome;
            self->aggiorna();
        }
        co_return;
    };
    // The callback refreshes the page when a person is picked; the refresh after the wait also
    // covers closing the chooser without a choice.
    co_await apriSceltaDipendente(this, *m_model.aziendaScelta, onScelta);
    if (self)
        aggiorna();
}

QWidget *TimeHRTimbratureV2Widget::rigaPeriodo(QWidget *parent) {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    auto *riga = new QWidget(parent);
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // Gives day and month without padding or year, so 5 March reads "5/3"; a missing end reads
    // "n.d.".
    const auto valore = [](const std::optional<QDateTime> &d) -> std::optional<QString> {
        return d ? std::optional<QString>(dateTimeFormat(QStringLiteral("d/M"), *d))
                 : std::optional<QString>(QStringLiteral("n.d."));
    };
    for (bool inizio : {true, false}) {
        auto *r = new RowInfoLabelWidget(
            inizio ? QStringLiteral("Data inizio") : QStringLiteral("Data fine"),
            valore(inizio ? m_model.inizioPeriodo : m_model.finePeriodo), true,
            [self, inizio]() -> QCoro::Task<void> {
                if (self)
                    co_await self->scegliData(inizio);
            },
            riga);
        r->setObjectName(inizio ? QStringLiteral("data_inizio") : QStringLiteral("data_fine"));
        // Named apart from the edit icons of the sheets opened over the page.
        if (r->iconaModifica())
            r->iconaModifica()->setObjectName(r->objectName() + QStringLiteral("_modifica"));
        l->addWidget(r, 1);
    }
    return riga;
}

QCoro::Task<void> TimeHRTimbratureV2Widget::scegliData(bool inizio) {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    // The picker opens on today for either end. A start cannot lie after today, whereas an end may
    // be as late as 1 January 2050.
    const QDate oggi = core::clock().today();
    const std::optional<QDate> scelta = co_await ui::showDatePicker(
        this, oggi, QDate(1900, 1, 1), inizio ? oggi : QDate(2050, 1, 1));
    if (!self)
        co_return;
    // The reference selects the end being edited, so the assignments below write straight into the
    // model. It is taken only after the check that the page still exists.
    std::optional<QDateTime> &estremo = inizio ? m_model.inizioPeriodo : m_model.finePeriodo;
    if (scelta)
        estremo = mezzanotte(*scelta);
    else if (estremo)
        estremo = core::clock().now(); // kept as the page always did: the moment of dismissal
    // Alignment may move the opposite end to suit the one just edited. Only that opposite end is
    // copied back, so the user's pick is never overwritten by the result.
    const PeriodoAllineato p = allineaPeriodo(m_model.finePeriodo, m_model.inizioPeriodo,
                                              inizio ? EstremoScelto::inizio : EstremoScelto::fine);
    if (inizio) {
        m_model.finePeriodo = p.fine;
        m_model.periodoPronto = p.fine.has_value();
    } else {
        m_model.inizioPeriodo = p.inizio;
        m_model.periodoPronto = p.inizio.has_value();
    }
    aggiorna();
}

QWidget *TimeHRTimbratureV2Widget::azioniPeriodo(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setVisible(m_model.mostraAzioni);
    const auto t = TesselFlowTheme::of(this);
    QPointer<TimeHRTimbratureV2Widget> self(this);
    // Both actions need a ready period, a company and a person accepted by personaConNumero. Their
    // coroutines dereference the two ends of the period directly, so this condition has to hold
    // before they are reachable.
    const bool conAzienda = m_model.periodoPronto && m_model.aziendaScelta &&
                            !m_model.aziendaScelta->isEmpty() &&
                            personaConNumero(m_model.idUtenteScelto);
    const auto opzioni = [&t](bool attivo) {
        FFButtonOptions o;
        o.textStyle = t->bodyMedium();
        o.color = attivo ? t->gialloOcraV2() : t->grayBottoni();
        o.borderRadius = CornerRadii{12, 12, 12, 12};
        o.padding = QMargins(12, 0, 12, 0);
        return o;
    };
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    auto *colonna = new QVBoxLayout;
    // The buttons are built again at every refresh; the running state stays
    // with the page.
    const QString chiaveCompleta = QStringLiteral("completa");
    AsyncAction azioneCompleta;
    // When the condition fails the action stays empty and the button is disabled and grey, so the
    // look and the behaviour follow the same flag.
    if (conAzienda)
        azioneCompleta = [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->completaCalendario();
        };
    auto *completa = new FFButtonWidget(QStringLiteral("Completa calendario"),
                                        m_inCorso.azione(chiaveCompleta, azioneCompleta),
                                        opzioni(conAzienda), {}, box);
    completa->setObjectName(QStringLiteral("completa_calendario"));
    completa->setEnabled(conAzienda);
    m_inCorso.segui(completa, chiaveCompleta);
    colonna->addWidget(completa, 0, Qt::AlignHCenter);
    QLabel *nota =
        testoConStile(QStringLiteral("aggiunge i giorni senza timbrature"), t->bodySmall(), box);
    nota->setAlignment(Qt::AlignCenter);
    nota->setWordWrap(true);
    nota->setMaximumWidth(180);
    colonna->addWidget(nota, 0, Qt::AlignHCenter);
    l->addLayout(colonna);
    const QString chiaveRicalcola = QStringLiteral("ricalcola");
    AsyncAction azioneRicalcola;
    if (conAzienda)
        azioneRicalcola = [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->ricalcolaAzienda();
        };
    auto *ricalcola = new FFButtonWidget(QStringLiteral("Ricalcola l'azienda"),
                                         m_inCorso.azione(chiaveRicalcola, azioneRicalcola),
                                         opzioni(conAzienda), {}, box);
    ricalcola->setObjectName(QStringLiteral("ricalcola_azienda"));
    ricalcola->setEnabled(conAzienda);
    m_inCorso.segui(ricalcola, chiaveRicalcola);
    l->addWidget(ricalcola, 0, Qt::AlignTop);
    l->addStretch();
    return box;
}

QWidget *TimeHRTimbratureV2Widget::rigaBottoni(QWidget *parent) {
    auto *riga = new QWidget(parent);
    const auto t = TesselFlowTheme::of(this);
    QPointer<TimeHRTimbratureV2Widget> self(this);
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    const auto opzioni = [&t](QColor colore) {
        FFButtonOptions o;
        o.textStyle = t->bodyMedium();
        o.color = colore;
        o.borderRadius = CornerRadii{12, 12, 12, 12};
        o.padding = QMargins(12, 0, 12, 0);
        o.borderSide = BorderSide{QColor(0xC8, 0xC8, 0xC8), 1};
        return o;
    };
    auto *alert = new FFButtonWidget(
        QStringLiteral("Alert"),
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The filter and the visibility of the actions flip together at each press, so the
            // period actions and the exports come and go with the alert view.
            self->m_model.filtroAlert = !self->m_model.filtroAlert;
            self->aggiorna();
            self->m_model.mostraAzioni = !self->m_model.mostraAzioni;
            self->aggiorna();
        },
        opzioni(m_model.filtroAlert ? t->alertV2() : QColor(Qt::white)), {}, riga);
    alert->setObjectName(QStringLiteral("bottone_alert"));
    alert->setToolTip(QStringLiteral("controlli sulle anomalie"));
    l->addWidget(alert);
    // An export needs the period and a person but, unlike the period actions, no company: esporta
    // passes none when it is missing.
    const bool pronto = m_model.periodoPronto && personaConNumero(m_model.idUtenteScelto);
    for (const auto &[testo, modo, suggerimento] :
         {std::tuple{"Export Light", "light", "Excel sintetico"},
          std::tuple{"Export All", "all", "Excel completo"}}) {
        const QString m = QString::fromLatin1(modo);
        // The mode forms the key, giving "export_light" and "export_all", so the two exports are
        // tracked apart. The same text serves as object name.
        const QString chiave = QStringLiteral("export_") + m;
        AsyncAction azione;
        if (pronto)
            azione = [self, m]() -> QCoro::Task<void> {
                if (self)
                    co_await self->esporta(m);
            };
        auto *b =
            new FFButtonWidget(QString::fromLatin1(testo), m_inCorso.azione(chiave, azione),
                               opzioni(pronto ? t->gialloOcraV2() : t->grayBottoni()), {}, riga);
        b->setObjectName(chiave);
        m_inCorso.segui(b, chiave);
        b->setToolTip(QString::fromLatin1(suggerimento));
        b->setEnabled(pronto);
        b->setVisible(m_model.mostraAzioni);
        l->addWidget(b);
    }
    auto *assenze = new FFButtonWidget(
        QStringLiteral("Assenze"),
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The chosen company travels to the absences page as a parameter; with none chosen the
            // map stays empty.
            QMap<QString, QString> parametri;
            if (self->m_model.aziendaScelta)
                parametri.insert(QStringLiteral("azienda"), *self->m_model.aziendaScelta);
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(QStringLiteral("TimeQuadriAssenzeV2"), parametri);
        },
        opzioni(QColor(Qt::white)), {}, riga);
    assenze->setObjectName(QStringLiteral("bottone_assenze"));
    l->addWidget(assenze);
    return riga;
}

QWidget *TimeHRTimbratureV2Widget::intestazionePersona(QWidget *parent) {
    auto *riga = new QWidget(parent);
    // An empty hidden row is returned instead of null because sostituisci needs a widget to put in
    // the seat; hidden, it takes no height.
    if (!m_model.idUtenteScelto) {
        riga->hide();
        return riga;
    }
    riga->setObjectName(QStringLiteral("intestazione_persona"));
    const auto t = TesselFlowTheme::of(this);
    QPointer<TimeHRTimbratureV2Widget> self(this);
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    FFButtonOptions o;
    o.textStyle = t->bodyMedium();
    o.color = Qt::white;
    auto *torna = new FFButtonWidget(
        QStringLiteral("Tutte le persone"),
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // Clearing the person changes the list's key, so the refresh replaces the list with
            // one for everybody in the filter.
            self->m_model.idUtenteScelto.reset();
            self->m_model.nomeUtenteScelto.reset();
            self->aggiorna();
        },
        o, FFIcon{QStringLiteral("arrow_back"), 18, QColor(Qt::black)}, riga);
    torna->setObjectName(QStringLiteral("timbratureTornaATutti"));
    l->addWidget(torna);
    // Empty parts are left out, so the separator appears only when both the labelled number and
    // the name are present.
    QStringList parti;
    const QString id = idPersonaEtichettato(m_model.idUtenteScelto);
    if (!id.isEmpty())
        parti << id;
    if (!m_model.nomeUtenteScelto.value_or(QString()).isEmpty())
        parti << *m_model.nomeUtenteScelto;
    QLabel *chi = testoConStile(parti.join(QStringLiteral(" · ")), t->bodyMedium(), riga);
    chi->setObjectName(QStringLiteral("persona_scelta"));
    chi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With an ignored width hint a long name cannot widen the page; the label takes just the space
    // that the button leaves.
    chi->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(chi, 1);
    return riga;
}

QWidget *TimeHRTimbratureV2Widget::barra(QWidget *parent) {
    const auto t = TesselFlowTheme::of(this);
    QPointer<TimeHRTimbratureV2Widget> self(this);
    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.azioneSinistra = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        if (AppRouter *router = AppRouter::of(self)) {
            // With no page underneath, as when this one was opened directly, there is nothing to
            // pop, so the button goes to the root route.
            if (router->canPop())
                router->pop();
            else
                router->go(QStringLiteral("/"));
        }
    };
    p.azioneHome = [self]() -> QCoro::Task<void> {
        if (self) {
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(QStringLiteral("timeHomeV2"));
        }
        co_return;
    };
    p.mostraMenu = puoAprireMenuQuadroCorrente();
    // A count of 0 gives teal and 1 or more gives red. The colour is fixed when the bar is built,
    // so a new count shows after the next aggiorna.
    p.coloreMenu = m_model.pendingTotale > 0 ? t->redErrorV2() : t->tealLightV2();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await apriMenuQuadroEtc(self, QStringLiteral("quadro"));
        if (self)
            self->aggiorna();
    };
    return new MenuBottomWidget(p, parent);
}

QCoro::Task<void> TimeHRTimbratureV2Widget::completaCalendario() {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    // The values are copied before the question is shown. The server call then uses exactly the
    // company, period and person the user confirmed, even if the model changes meanwhile. Both
    // ends of the period must be set on entry.
    const QString azienda = m_model.aziendaScelta.value_or(QString());
    const QDateTime inizio = *m_model.inizioPeriodo;
    const QDateTime fine = *m_model.finePeriodo;
    const std::optional<qint64> id = m_model.idUtenteScelto;
    const bool si = co_await ui::showConfirm(
        this, QStringLiteral("Completa calendario"),
        domandaCompletaCalendario(azienda, id, m_model.nomeUtenteScelto.value_or(QString()), inizio,
                                  fine));
    if (!si || !self)
        co_return;
    const ResultMap esito = co_await chiamaCreaGiorniMancanti(
        azienda, dataPerServer(inizio), dataPerServer(fine), idUtentePerServer(id));
    if (!self)
        co_return;
    m_model.esitoGiorniMancanti = esito;
    mostraEsitoCF(this, esito, QStringLiteral("Flusso Completato giorni aggiunti {creati}"),
                  QStringLiteral("Errore: {error}"));
    aggiorna();
}

// Works in two calls to the same function: the first passes false and supplies the counts for the
// question, the second passes true and is made only after a yes. Both use the values copied here,
// so what is confirmed is what is sent.
QCoro::Task<void> TimeHRTimbratureV2Widget::ricalcolaAzienda() {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    const QString azienda = m_model.aziendaScelta.value_or(QString());
    const QDateTime inizio = *m_model.inizioPeriodo;
    const QDateTime fine = *m_model.finePeriodo;
    const std::optional<QString> id = idUtentePerServer(m_model.idUtenteScelto);
    const ResultMap prova = co_await chiamaRicalcolaComputoPeriodo(azienda, dataPerServer(inizio),
                                                                   dataPerServer(fine), id, false);
    if (!self)
        co_return;
    m_model.esitoSimulazione = prova;
    // A failed first call ends the action before any question is asked. The success text is empty
    // because this branch is reached only on failure.
    if (!prova.isSuccess()) {
        mostraEsitoCF(this, prova, QString(), QStringLiteral("Errore: {error}"));
        co_return;
    }
    // One instant serves both the closed-month check and the confirmation sent later. If the
    // dialog stayed open across the end of a month, a second clock reading could judge the same
    // period differently.
    const QDateTime adesso = core::clock().now();
    const bool chiusi = periodoToccaMesiChiusi(inizio, fine, adesso);
    const bool si = co_await ui::showConfirm(
        this, QStringLiteral("Conferma ricalcolo"),
        messaggioDialogoRicalcolo(azienda, inizio, fine, chiusi,
                                  comeIntero(prova.value(QStringLiteral("totale"))),
                                  comeIntero(prova.value(QStringLiteral("utentiCoinvolti")))));
    if (!si || !self)
        co_return;
    const ResultMap esito = co_await chiamaRicalcolaComputoPeriodo(
        azienda, dataPerServer(inizio), dataPerServer(fine), id, true,
        confermaRicalcolo(azienda, inizio, fine, adesso));
    if (!self)
        co_return;
    m_model.esitoRicalcolo = esito;
    mostraEsitoCF(this, esito, QStringLiteral("Ricalcolo completato: {totale} giorni ricalcolati"),
                  QStringLiteral("Errore: {error}"));
    aggiorna();
}

// `modo` is taken by value so that the coroutine owns it across the waits; it is read again after
// the server replies, to pick the field that keeps the result. Both ends of the period must be set
// on entry.
QCoro::Task<void> TimeHRTimbratureV2Widget::esporta(QString modo) {
    QPointer<TimeHRTimbratureV2Widget> self(this);
    // An empty company text is turned into no value, so the call sees one form of "not chosen"
    // instead of two.
    const std::optional<QString> azienda =
        m_model.aziendaScelta && !m_model.aziendaScelta->isEmpty() ? m_model.aziendaScelta
                                                                   : std::nullopt;
    const ResultMap esito = co_await chiamaExportToExcel(
        dataPerServer(*m_model.inizioPeriodo), dataPerServer(*m_model.finePeriodo),
        idUtentePerServer(m_model.idUtenteScelto), azienda, modo);
    if (!self)
        co_return;
    (modo == QLatin1String("light") ? m_model.esitoExportLight : m_model.esitoExportAll) = esito;
    // Called whatever the outcome; its answer says whether a file was opened. The checks below
    // test the server's failure first, so its own error text is shown, and report the missing link
    // only for a successful reply that opened nothing.
    const bool aperto = co_await scaricaFileExport(QVariant::fromValue(esito));
    if (!self)
        co_return;
    // A failure, or a reply without a usable address, is told rather than lost.
    if (!esito.isSuccess())
        mostraEsitoCF(this, esito, QString(), QStringLiteral("Errore: {error}"));
    else if (!aperto)
        mostraEsitoCF(
            this,
            ResultMap{{QStringLiteral("success"), false},
                      {QStringLiteral("error"), QStringLiteral("il server non ha dato il link")}},
            QString(), QStringLiteral("Errore: {error}"));
    aggiorna();
}

} // namespace orv
