/*
 * Lets the user choose a company, an employee and a range of days, adds up the carts served to
 * that employee and lists them. The choices live in the model, and aggiorna builds a whole new
 * page from them, carrying over only the meal list and its status area. eseguiCalcolo reads once
 * for the summary and stores the employee's accounts in m_account; seguiCarrelli turns these into
 * a live query for the rows, which can therefore change while the total stays as computed. Reads
 * may end after the page has closed or the choice has changed, so their results are checked before
 * use.
 */
#include "amministrazione/lista_pasti_v2_widget.h"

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
#include "components/navigazione/stato_query.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "cucina_utenti/regole_carrello.h"
#include "custom_code/actions/azioni_hr.h"
#include "custom_code/actions/conta_pending.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions_mensa.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "time_quadri/cornice_quadri.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Shared by the one-time read behind the total and the live query behind the rows, so both are cut
// at the same number of carts. Changing it for one alone would let the table and the summary
// disagree.
constexpr int kMassimoCarrelli = 250;

// Empty while no user record is available; applicaDefaultApertura then skips the search for a
// company and leaves it for a later call.
QString aziendaPropria() {
    const std::optional<UsersRecord> u = currentUserRecord();
    return u ? u->azienda() : QString();
}

QString giornoMese(const QDateTime &d) {
    return dateTimeFormat(QStringLiteral("d/M"),
                          d.isValid() ? std::optional<QDateTime>(d) : std::nullopt);
}

QString importo(double valore) {
    return formatNumber(valore, DecimalType::automatic);
}

// The served carts of the accounts with a menu day from the start of the
// first day to the end of the last, asked by the chosen company: carts carry
// the orderer's company, whatever kitchen served them, and a kitchen serves
// other companies too, so a server gives HR its companies' carts only so.
QueryBuilder carrelliServiti(const QList<db::DocumentReference> &account, const QDateTime &inizio,
                             const QDateTime &fine, const QString &azienda) {
    db::Array riferimenti;
    for (const db::DocumentReference &r : account)
        riferimenti.append(db::Value::reference(r.path()));
    // The chosen dates may carry a time of day, since scegliData can store the present moment, so
    // both ends are widened to whole days here. The upper bound itself is excluded by the Less
    // filter below.
    const QDateTime da = mensaInizioGiorno2(inizio).value_or(QDateTime());
    const QDateTime a = mensaFineGiorno(fine).value_or(QDateTime());
    // Everything is captured by value because the builder is run after this function has returned.
    return [riferimenti, da, a, azienda](db::Query q) {
        q = q.where(db::FieldPath(QString::fromLatin1(kCampoAziendaCarrello)), db::Op::Equal,
                    db::Value(azienda));
        q = q.where(db::FieldPath(QStringLiteral("userRifRef")), db::Op::In,
                    db::Value(riferimenti));
        q = q.where(db::FieldPath(QStringLiteral("statoCarrello")), db::Op::Equal,
                    db::Value(qint64(2)));
        q = q.where(db::FieldPath(QStringLiteral("dataMenu")), db::Op::GreaterOrEqual,
                    db::Value(da));
        return q.where(db::FieldPath(QStringLiteral("dataMenu")), db::Op::Less, db::Value(a));
    };
}

QWidget *cella(const QString &testo, QWidget *parent, int peso = 400) {
    QLabel *l = etichettaMensa(testo, parent, 13, peso);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

void ListaPastiV2Model::initState(QWidget *) {
    // Each rebuilt company menu gets this controller as a raw pointer. It lives in the model and
    // not in the page, so the selection survives when aggiorna throws the menu away.
    aziendaController = std::make_unique<FormFieldController<QString>>();
    headerGenericoModel = std::make_unique<HeaderGenericoModel>();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void ListaPastiV2Model::dispose() {
    aziendaController.reset();
    headerGenericoModel.reset();
    menuBottomModel.reset();
}

// The row model, the list view and the status area are made once and kept hidden under this widget
// until aggiorna moves them into a page. They must exist before the subscription and the final
// aggiorna, since both lead to code that moves them.
ListaPastiV2Widget::ListaPastiV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ListaPastiV2Widget"));
    m_model = createModel<ListaPastiV2Model>(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(this)->grayBgV2());
    setPalette(pal);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_corpo = new QWidget(this);
    auto *c = new QVBoxLayout(m_corpo);
    c->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_corpo);
    QPointer<ListaPastiV2Widget> self(this);
    m_righe = new ui::KeyedListModel<App2CarrelloRecord>(this);
    m_vistaRighe = new ui::LongListView(this);
    m_vistaRighe->setObjectName(QStringLiteral("righe_pasti"));
    m_vistaRighe->setSpacing(2);
    m_vistaRighe->setEstimatedRowHeight(48);
    m_vistaRighe->setAutoFillBackground(false);
    m_vistaRighe->viewport()->setAutoFillBackground(false);
    m_vistaRighe->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    // The record is looked up by row when the view asks for a widget, so a row built later shows
    // the data the model holds by then.
    m_vistaRighe->setRowFactory([self](const QModelIndex &i, QWidget *parent) -> QWidget * {
        if (!self)
            return nullptr;
        return self->rigaPasto(self->m_righe->value(i.row()), parent);
    });
    m_vistaRighe->setModel(m_righe);
    m_vistaRighe->hide();
    m_postoStato = new QWidget(this);
    m_postoStato->setObjectName(QStringLiteral("stato_pasti"));
    auto *stato = new QVBoxLayout(m_postoStato);
    stato->setContentsMargins(0, 0, 0, 0);
    // Status widgets are inserted at index 0, above this stretch, which keeps them at the top of
    // the area.
    stato->addStretch(1);
    m_postoStato->hide();
    // The user's record may arrive after the page is built, so each report applies the defaults
    // again. Repeating is harmless: the dates are set only when both are missing, and the company
    // is searched for once.
    m_record = authenticatedUserStream().subscribe([self](const std::optional<UsersRecord> &) {
        if (self)
            eseguiAzione(
                [self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->applicaDefaultApertura();
                },
                "ListaPastiV2Widget");
    });
    aggiorna();
}

namespace {

// What the page keeps while it lies under other pages.
struct ScelteListaPasti {
    ListaPastiV2Scelte scelte;
    bool aziendaCercata = false;
    bool primoCalcolo = false;
    // A computation was running: it runs again.
    bool ricalcola = false;
};

} // namespace

std::any ListaPastiV2Widget::scelte() const {
    // Only the ListaPastiV2Scelte part of the model is copied, so the controllers stay behind. The
    // counter of running computations becomes a flag, because one repeat is enough however many
    // were under way.
    return ScelteListaPasti{*m_model, m_aziendaCercata, m_primoCalcolo, m_calcoliInCorso > 0};
}

void ListaPastiV2Widget::riprendiScelte(const std::any &scelte) {
    const auto *s = std::any_cast<ScelteListaPasti>(&scelte);
    // A value of another type, or an empty one, leaves the page with its own defaults.
    if (!s)
        return;
    static_cast<ListaPastiV2Scelte &>(*m_model) = s->scelte;
    // The company found or the first computation made are not made again for the user.
    m_aziendaCercata = s->aziendaCercata;
    m_primoCalcolo = s->primoCalcolo;
    // The menu shows what the controller holds, while the queries read the model, so the company
    // has to be put back in both.
    m_model->aziendaController->setValue(s->scelte.aziendaScelta);
    QPointer<ListaPastiV2Widget> self(this);
    // An interrupted computation is run again in full. A finished one keeps its saved total and
    // only needs m_account, which is not part of the saved choices and has to be read again before
    // the rows can be asked for.
    if (s->ricalcola) {
        eseguiAzione(
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->eseguiCalcolo();
            },
            "ListaPastiV2Widget");
    } else if (m_model->calcolato && m_model->dipendenteScelto.value_or(0) != 0 &&
               !m_model->aziendaScelta.value_or(QString()).isEmpty()) {
        // The summary stays as computed; the meals follow the data as they are now.
        m_accountDaRileggere = true;
        eseguiAzione(
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->seguiDipendente();
                // Still set means that the read failed. A successful read clears the flag, and so
                // does choosing another employee or company, so a read that was merely overtaken
                // does not show up as an error.
                if (self && self->m_accountDaRileggere) {
                    // Not read: the failure shows where the meals would.
                    self->m_accountDaRileggere = false;
                    self->m_accountNonLetti = true;
                    self->carrelliCambiati();
                }
            },
            "ListaPastiV2Widget");
    }
    aggiorna();
}

void ListaPastiV2Widget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag lets the opening work start
    // once.
    if (m_avviata)
        return;
    m_avviata = true;
    QPointer<ListaPastiV2Widget> self(this);
    dopoIlPrimoFotogramma(
        this,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->primoFotogramma();
        },
        "ListaPastiV2Widget");
}

// Applies the defaults first and counts the pending items afterwards. The page is already on
// screen by then, so the count arrives with a second rebuild that also colours the menu button.
QCoro::Task<void> ListaPastiV2Widget::primoFotogramma() {
    QPointer<ListaPastiV2Widget> self(this);
    QCoro::Task<void> defaults = applicaDefaultApertura();
    co_await std::move(defaults);
    if (!self)
        co_return;
    QCoro::Task<int> conteggio =
        contaPendingPerTipo(QStringLiteral("totale"), currentUserEmail(), aziendaPropria());
    const int pending = co_await std::move(conteggio);
    if (!self)
        co_return;
    m_model->conteggioPending = pending;
    m_model->pendingTotale = pending;
    aggiorna();
}

// Builds the page anew from the model and swaps it in. Nothing on the old page is updated in
// place, so code that changes the model must call this for the change to show, including whether
// the buttons are enabled.
void ListaPastiV2Widget::aggiorna() {
    if (!m_corpo)
        return;
    // The meal list is kept out of the page that is thrown away.
    for (QWidget *w : {static_cast<QWidget *>(m_vistaRighe), m_postoStato}) {
        w->hide();
        // Besides saving them from deletion, this parent serves as a mark: carrelliCambiati takes
        // a list directly under this widget as not yet placed and leaves both widgets hidden.
        w->setParent(this);
    }
    auto *pagina = new QWidget(m_corpo);
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(12);
    col->addWidget(new HeaderGenericoWidget(
        QStringLiteral("Pasti"),
        iconaWidget(FFIcon{QStringLiteral("restaurant"), 32, QColor(Qt::black)}, pagina),
        std::nullopt, std::nullopt, false, nullptr, pagina));
    col->addWidget(rigaAzienda(pagina));

    QPointer<ListaPastiV2Widget> self(this);
    for (bool inizio : {true, false}) {
        const std::optional<QDateTime> &d = inizio ? m_model->dataInizio : m_model->dataFine;
        auto *r = new RowEditLabelWidget(
            true, d ? giornoMese(*d) : QString(),
            inizio ? QStringLiteral("Data Inizio") : QStringLiteral("Data Fine"),
            [self, inizio]() -> QCoro::Task<void> {
                if (self)
                    co_await self->scegliData(inizio);
            },
            nullptr, pagina);
        r->setObjectName(inizio ? QStringLiteral("data_inizio") : QStringLiteral("data_fine"));
        // Named apart: both rows' edit icons are "row_edit_timer".
        if (r->bottoneTimer())
            r->bottoneTimer()->setObjectName(r->objectName() + QStringLiteral("_modifica"));
        col->addWidget(r);
    }

    auto *bottoni = new QHBoxLayout();
    // Computing needs both dates and an employee. The export passes on only the dates and the
    // company, so it is enabled without an employee.
    const bool date = m_model->dataInizio && m_model->dataFine;
    FFButtonWidget *calcola = bottoneMensa(
        QStringLiteral("Calcola"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->eseguiCalcolo();
        },
        date && m_model->dipendenteScelto.has_value(), pagina);
    calcola->setObjectName(QStringLiteral("bottone_calcola"));
    bottoni->addWidget(calcola);
    FFButtonWidget *esporta = bottoneMensa(
        QStringLiteral("Esporta Tutti"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->esporta();
        },
        date, pagina);
    esporta->setObjectName(QStringLiteral("bottone_esporta"));
    bottoni->addWidget(esporta);
    col->addLayout(bottoni);

    // The summary appears as soon as an employee is chosen, before anything is computed; the table
    // waits for calcolato.
    if (m_model->dipendenteScelto)
        col->addWidget(riepilogo(pagina));
    if (m_model->calcolato) {
        col->addWidget(tabella(pagina), 1);
    } else {
        // These calls are needed even without a table. With calcolato false, seguiCarrelli arrives
        // at an empty question and stops the live query, and carrelliCambiati then empties the row
        // model, so no rows of the former choice remain.
        seguiCarrelli();
        carrelliCambiati();
        col->addStretch(1);
    }
    col->addWidget(barra(pagina));
    sostituisciContenuto(m_corpo, pagina);
    static_cast<QVBoxLayout *>(m_corpo->layout())->setStretch(0, 1);
}

// The row is built inside a callback because the company names come from a ListeRecord. The
// callback reads the model when it runs and tests self, since it does not run as part of this
// widget's own call.
QWidget *ListaPastiV2Widget::rigaAzienda(QWidget *parent) {
    QPointer<ListaPastiV2Widget> self(this);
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
                self->m_model->aziendaController.get(), liste.aziendeGrup(), std::nullopt,
                [self](const std::optional<QString> &v) {
                    if (!self)
                        return;
                    // Numbers restart in each company: the employee and the
                    // summary of another company go with it.
                    if (v != self->m_model->aziendaScelta)
                        self->dimenticaDipendente();
                    // Stored only after the comparison above, which needs the former company.
                    // Choosing the same company again therefore keeps the employee and the
                    // summary.
                    self->m_model->aziendaScelta = v;
                    self->aggiorna();
                },
                stile, riga);
            menu->setObjectName(QStringLiteral("dropdown_azienda"));
            l->addWidget(menu, 1);
            // The people button needs a company because scegliDipendente opens the choice for that
            // company and does nothing without one.
            if (self->m_model->aziendaScelta && !self->m_model->aziendaScelta->isEmpty()) {
                auto *persone = new TesselFlowIconButton(
                    {.icon = FFIcon{QStringLiteral("group"), 30, QColor(Qt::black)}},
                    [self]() -> QCoro::Task<void> {
                        if (self)
                            co_await self->scegliDipendente();
                    },
                    riga);
                persone->setObjectName(QStringLiteral("scegli_dipendente"));
                l->addWidget(persone);
            }
            auto *ricarica = new TesselFlowIconButton(
                {.icon = FFIcon{QStringLiteral("refresh"), 30, QColor(Qt::black)}},
                [self]() -> QCoro::Task<void> {
                    // Reloading opens the page's route again instead of refreshing this widget in
                    // place.
                    if (self)
                        AppRouter::of(self)->pushNamed(QStringLiteral("listaPastiV2"));
                    co_return;
                },
                riga);
            ricarica->setObjectName(QStringLiteral("ricarica_pagina"));
            l->addWidget(ricarica);
            return riga;
        },
        parent);
}

// A total or count that was never set shows as "-", which tells "not computed" apart from a
// computed zero. The name comes from the employee chosen, or from the carts once they have been
// read.
QWidget *ListaPastiV2Widget::riepilogo(QWidget *parent) {
    auto *w = new RiquadroNav(parent);
    w->setObjectName(QStringLiteral("riepilogo_pasti"));
    w->riempimento = Qt::white;
    w->raggi = CornerRadii::all(12);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(12, 8, 12, 8);
    auto *r = new QHBoxLayout();
    const QString nome = m_model->nomeMostrato.value_or(QString());
    QLabel *n = etichettaMensa(nome.isEmpty() ? QStringLiteral("surname") : nome, w, 16, 600);
    n->setObjectName(QStringLiteral("riepilogo_nome"));
    r->addWidget(n, 1);
    QLabel *t = etichettaMensa(m_model->totale ? importo(*m_model->totale) : QStringLiteral("-"), w,
                               16, 600);
    t->setObjectName(QStringLiteral("riepilogo_totale"));
    r->addWidget(t);
    col->addLayout(r);
    QLabel *p = etichettaMensa(
        QStringLiteral("N.Pasti: ") +
            (m_model->numeroPasti ? QString::number(*m_model->numeroPasti) : QStringLiteral("-")),
        w);
    p->setObjectName(QStringLiteral("riepilogo_pasti_numero"));
    col->addWidget(p);
    return w;
}

QWidget *ListaPastiV2Widget::tabella(QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *testa = new QHBoxLayout();
    // The six titles have equal stretch and the same order as the six cells made by rigaPasto,
    // which is what lines the columns up. A column added here needs its cell there.
    for (const char *t : {"ID", "CON.DIP.", "SEN.CON.", "TAKE.", "DATA", "TOT."})
        testa->addWidget(cella(QString::fromLatin1(t), w, 700), 1);
    col->addLayout(testa);
    auto *regola = new QWidget(w);
    regola->setFixedHeight(2);
    regola->setStyleSheet(QStringLiteral("background: white;"));
    col->addWidget(regola);
    // Both widgets share the space under the header, and carrelliCambiati shows one of them at a
    // time.
    m_postoStato->setParent(w);
    col->addWidget(m_postoStato, 1);
    m_vistaRighe->setParent(w);
    col->addWidget(m_vistaRighe, 1);
    // Order matters here. The widgets must already have their new parent, or carrelliCambiati
    // would leave them hidden, and seguiCarrelli must first settle the question whose data
    // carrelliCambiati shows.
    seguiCarrelli();
    carrelliCambiati();
    return w;
}

// Writes everything the query depends on into one text and compares it with the last one. For a
// single account that is four lines: its path, the start and the end in milliseconds, and the
// company. An equal text leaves the live query running, so rebuilding the page does not restart
// it; an empty text means there is nothing to ask.
void ListaPastiV2Widget::seguiCarrelli() {
    QString domanda;
    if (m_model->calcolato && !m_account.isEmpty() && m_model->dataInizio && m_model->dataFine) {
        QStringList parti;
        for (const db::DocumentReference &r : m_account)
            parti << r.path();
        parti << QString::number(m_model->dataInizio->toMSecsSinceEpoch())
              << QString::number(m_model->dataFine->toMSecsSinceEpoch())
              << m_model->aziendaScelta.value_or(QString());
        domanda = parti.join(QLatin1Char('\n'));
    }
    if (domanda == m_domandaCarrelli)
        return;
    // Stored before the query starts, because the callback ends in carrelliCambiati, which takes
    // an empty question as having no data to show.
    m_domandaCarrelli = domanda;
    if (domanda.isEmpty()) {
        m_carrelli.ferma();
        return;
    }
    QueryOptions o;
    o.queryBuilder = carrelliServiti(m_account, *m_model->dataInizio, *m_model->dataFine,
                                     m_model->aziendaScelta.value_or(QString()));
    o.limit = kMassimoCarrelli;
    QPointer<ListaPastiV2Widget> self(this);
    m_carrelli.segui(queryApp2CarrelloRecord(o), [self] {
        if (self)
            self->carrelliCambiati();
    });
}

// Brings the rows and the status area in line with the live query. It is called for new data and
// after each rebuild of the page, so it must also cope with no question, no data yet and a list
// that is not placed.
void ListaPastiV2Widget::carrelliCambiati() {
    const std::optional<QList<App2CarrelloRecord>> &dati = m_carrelli.dati();
    QStringList chiavi;
    QSet<QString> cambiate;
    QList<App2CarrelloRecord> carrelli;
    if (!m_domandaCarrelli.isEmpty() && dati) {
        carrelli = *dati;
        for (const App2CarrelloRecord &c : carrelli) {
            // The path: the same id may be a cart of another company's database.
            const QString chiave = c.reference().path();
            chiavi << chiave;
            // The comparison has to come before update replaces the stored records; afterwards old
            // and new would be the same. A cart not yet in the model gives a negative row and is
            // not marked as changed.
            const int prima = m_righe->rowOf(chiave);
            if (prima >= 0 && m_righe->value(prima).snapshotData() != c.snapshotData())
                cambiate.insert(chiave);
        }
    }
    m_righe->update(chiavi, carrelli, cambiate);
    // The former status is removed on each call, and one of the branches below adds a new one when
    // there are no rows to show.
    if (m_statoRighe) {
        m_statoRighe->hide();
        m_statoRighe->deleteLater();
    }
    // An empty list still counts as data: dati holds a value, so the table appears without rows
    // instead of a wait sign.
    const bool conRighe = !m_domandaCarrelli.isEmpty() && dati.has_value();
    // A question without data is either still waiting or has concluded without a result. The wait
    // sign is centred, while a concluded state gets the full width for its message.
    if (!conRighe && !m_domandaCarrelli.isEmpty()) {
        const InstantaneaQuery<QList<App2CarrelloRecord>> &q = m_carrelli.istantanea();
        m_statoRighe = statoQuery(q, m_postoStato);
        static_cast<QVBoxLayout *>(m_postoStato->layout())
            ->insertWidget(0, m_statoRighe, 0,
                           q.stato == StatoConnessione::conclusa ? Qt::Alignment()
                                                                 : Qt::AlignHCenter);
    } else if (!conRighe && (m_accountDaRileggere || m_accountNonLetti)) {
        // Built again: waiting for the accounts the meals are asked by, or
        // their read failed.
        m_statoRighe =
            statoQuery(m_accountNonLetti ? StatoConnessione::conclusa : StatoConnessione::inAttesa,
                       false, m_postoStato);
        static_cast<QVBoxLayout *>(m_postoStato->layout())
            ->insertWidget(0, m_statoRighe, 0,
                           m_accountNonLetti ? Qt::Alignment() : Qt::AlignHCenter);
    }
    // Moved by a rebuild of the page, both stay hidden until placed again.
    if (m_vistaRighe->parentWidget() == this)
        return;
    m_postoStato->setVisible(!conRighe);
    m_vistaRighe->setVisible(conRighe);
    // setVisible(true) does not make isVisible true while a parent is hidden, as during a rebuild,
    // so the immediate layout is done only when the list is really on screen.
    if (m_vistaRighe->isVisible())
        m_vistaRighe->layoutNow();
}

// The tap handler keeps its own copy of the cart, because c is only a reference and the handler
// runs long after this method has returned. Cells follow the order of the titles in tabella.
QWidget *ListaPastiV2Widget::rigaPasto(const App2CarrelloRecord &c, QWidget *parent) {
    QPointer<ListaPastiV2Widget> self(this);
    const ImportiCarrello i = importiCarrello(c);
    auto *riga = new AreaCliccabile(
        [self, c]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            ui::OverlayOptions o{ui::OverlayPlacement::bottomSheet};
            QCoro::Task<QVariant> foglio =
                ui::showBottomSheet(self, new BSdettaglioOrdineWidget(c), o);
            co_await std::move(foglio);
            if (self)
                self->update();
        },
        parent);
    riga->setObjectName(QStringLiteral("pasto_") + c.reference().id());
    riga->setFixedHeight(48);
    auto *r = new QHBoxLayout(riga);
    r->setContentsMargins(0, 0, 0, 0);
    for (const QString &t :
         {QString::number(c.numIdUser()), importo(c.subTotale() * 0.1), importo(c.subTotale2()),
          importo(c.takeaway()), giornoMese(c.dataMenu()), importo(i.totale)})
        r->addWidget(cella(t, riga), 1);
    return riga;
}

QWidget *ListaPastiV2Widget::barra(QWidget *parent) {
    const auto t = TesselFlowTheme::of(parent);
    QPointer<ListaPastiV2Widget> self(this);
    MenuBottomParametri p = parametriBarraIndietro(this);
    p.mostraMenu = puoAprireMenuQuadroCorrente();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await apriMenuQuadroEtc(self, QStringLiteral("quadro"));
        if (self)
            self->aggiorna();
    };
    // One pending item is enough for the red. The count is filled in by primoFotogramma, so a bar
    // built before that uses the model's initial value.
    p.coloreMenu = m_model->pendingTotale >= 1 ? t->redErrorV2() : t->tealLightV2();
    return new MenuBottomWidget(p, parent);
}

// Runs on each report of the user and once after the first frame, and two runs may overlap around
// the read below. Each step therefore checks whether its value is already there before setting it.
QCoro::Task<void> ListaPastiV2Widget::applicaDefaultApertura() {
    QPointer<ListaPastiV2Widget> self(this);
    // The current month is filled in only when both dates are missing, so a range with one date
    // already set is left as it is.
    if (!m_model->dataInizio && !m_model->dataFine) {
        const Periodo p = periodoMeseCorrente(core::clock().now());
        m_model->dataInizio = p.inizio;
        m_model->dataFine = p.fine;
        aggiorna();
    }
    const QString propria = aziendaPropria();
    const bool scelta = m_model->aziendaScelta && !m_model->aziendaScelta->isEmpty();
    if (!propria.isEmpty() && !m_aziendaCercata && !scelta) {
        // Set before the await so that a second call arriving during the read does not start
        // another one. It is also among the saved choices, so a page built again does not repeat
        // the search.
        m_aziendaCercata = true;
        QueryOptions opzioni;
        opzioni.singleRecord = true;
        opzioni.queryBuilder = [propria](db::Query q) {
            return q.where(QStringLiteral("azienda"), db::Op::Equal, propria);
        };
        QCoro::Task<core::Result<QList<ListeRecord>>> lettura = queryListeRecordOnce(opzioni);
        const core::Result<QList<ListeRecord>> liste = co_await std::move(lettura);
        if (!self)
            co_return;
        // Tested again because the user may have picked a company while the read was running, and
        // that choice must not be overwritten.
        if (!(m_model->aziendaScelta && !m_model->aziendaScelta->isEmpty())) {
            // A failed read and a missing record both give an empty group; the automatic choice is
            // then left to work from the user's own company alone.
            const QStringList gruppo = liste.ok() && !liste.value().isEmpty()
                                           ? liste.value().first().aziendeGrup()
                                           : QStringList();
            const std::optional<QString> automatica =
                aziendaAutoSelezionata(m_model->aziendaScelta, propria, gruppo);
            if (automatica) {
                m_model->aziendaScelta = automatica;
                m_model->aziendaController->setValue(automatica);
                aggiorna();
            }
        }
    }
    calcolaSePronti();
}

// Starts the first computation without a press, once the dates and an employee are there. The flag
// is set before the start, so later choices of an employee do not compute by themselves and the
// total waits for "Calcola".
void ListaPastiV2Widget::calcolaSePronti() {
    if (m_primoCalcolo || !m_model->dataInizio || !m_model->dataFine || !m_model->dipendenteScelto)
        return;
    m_primoCalcolo = true;
    eseguiAzione(
        [self = QPointer<ListaPastiV2Widget>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->eseguiCalcolo();
        },
        "ListaPastiV2Widget");
}

// Works in two reads: the accounts with the chosen number in the chosen company, then their served
// carts. Model and m_account receive the result only after both reads and the company check, so an
// abandoned run leaves no half result.
QCoro::Task<void> ListaPastiV2Widget::eseguiCalcolo() {
    QPointer<ListaPastiV2Widget> self(this);
    if (!m_model->dataInizio || !m_model->dataFine)
        co_return;
    // A counter and not a flag, because a second press can start a run before the first has ended.
    // The guard lowers it on each way out, early returns included, and tests self because the page
    // may be gone by then.
    ++m_calcoliInCorso;
    const auto finito = qScopeGuard([self] {
        if (self)
            --self->m_calcoliInCorso;
    });
    m_model->totale = 0.0;
    m_model->indice = 0;
    aggiorna();
    // Copied before the first await, so the account read and the cart read belong to the same
    // choices even if the user changes a date or the employee meanwhile.
    const QDateTime inizio = *m_model->dataInizio;
    const QDateTime fine = *m_model->dataFine;
    const qint64 numero = m_model->dipendenteScelto.value_or(0);
    const QString azienda = m_model->aziendaScelta.value_or(QString());
    // Numbers restart in each company: the employee is the company's account
    // with that number; number 0 is nobody's.
    QList<db::DocumentReference> account;
    bool riuscita = true;
    QList<App2CarrelloRecord> carrelli;
    // Without a number or a company nothing is read and the run still completes: account and
    // carrelli stay empty, giving a total of 0 and 0 meals.
    if (numero != 0 && !azienda.isEmpty()) {
        QueryOptions utenti;
        // Caps how many references can reach the In filter of carrelliServiti.
        utenti.limit = 30;
        utenti.queryBuilder = [numero, azienda](db::Query q) {
            q = q.where(QStringLiteral("azienda"), db::Op::Equal, azienda);
            return q.where(QStringLiteral("numeroID"), db::Op::Equal, numero);
        };
        QCoro::Task<core::Result<QList<UsersRecord>>> lettura = queryUsersRecordOnce(utenti);
        const core::Result<QList<UsersRecord>> trovati = co_await std::move(lettura);
        if (!self)
            co_return;
        // A failed read is kept apart from finding nobody. No matching account is a valid result
        // with no meals, while a failure ends in the message below.
        riuscita = trovati.ok();
        if (riuscita) {
            for (const UsersRecord &u : trovati.value())
                account.append(u.reference());
        }
    }
    if (riuscita && !account.isEmpty()) {
        QCoro::Task<core::Result<QList<App2CarrelloRecord>>> lettura =
            queryCollectionOnce<App2CarrelloRecord>(
                App2CarrelloRecord::collection(), &App2CarrelloRecord::fromSnapshot,
                carrelliServiti(account, inizio, fine, azienda), kMassimoCarrelli);
        const core::Result<QList<App2CarrelloRecord>> letti = co_await std::move(lettura);
        if (!self)
            co_return;
        riuscita = letti.ok();
        if (riuscita)
            carrelli = letti.value();
    }
    // Another company chosen meanwhile: this employee is no longer on show.
    if (m_model->aziendaScelta.value_or(QString()) != azienda)
        co_return;
    if (!riuscita) {
        m_model->totale = 0.0;
        m_model->indice = 0;
        m_model->numeroPasti = 0;
        aggiorna();
        ui::showMessage(this, QStringLiteral("Calcolo non riuscito"));
        co_return;
    }
    // The accounts and calcolato must both be set before the final aggiorna, since seguiCarrelli
    // builds its question from them. The two flags are cleared because the accounts are now known,
    // even if a restored page was still waiting for them.
    m_account = account;
    m_accountDaRileggere = false;
    m_accountNonLetti = false;
    m_model->carrelliLetti = carrelli;
    double totale = 0.0;
    // Carts worth 4.50 and 6.00 give a total of 10.50 and a count of 2. The name is taken from
    // each cart in turn, so the last one decides; without carts the name from the choice stays.
    for (const App2CarrelloRecord &c : carrelli) {
        totale += importiCarrello(c).totale;
        m_model->nomeMostrato = c.nomeUtente();
        ++m_model->indice;
    }
    m_model->totale = totale;
    m_model->numeroPasti = int(carrelli.size());
    m_model->calcolato = true;
    aggiorna();
}

// Finds the accounts of the chosen employee without computing, so the rows can follow that person
// while the summary stays as it is. It serves a restored page and a choice made after the first
// computation.
QCoro::Task<void> ListaPastiV2Widget::seguiDipendente() {
    QPointer<ListaPastiV2Widget> self(this);
    const qint64 numero = m_model->dipendenteScelto.value_or(0);
    const QString azienda = m_model->aziendaScelta.value_or(QString());
    if (numero == 0 || azienda.isEmpty())
        co_return;
    QueryOptions utenti;
    utenti.limit = 30;
    utenti.queryBuilder = [numero, azienda](db::Query q) {
        q = q.where(QStringLiteral("azienda"), db::Op::Equal, azienda);
        return q.where(QStringLiteral("numeroID"), db::Op::Equal, numero);
    };
    QCoro::Task<core::Result<QList<UsersRecord>>> lettura = queryUsersRecordOnce(utenti);
    const core::Result<QList<UsersRecord>> trovati = co_await std::move(lettura);
    if (!self)
        co_return;
    if (!trovati.ok()) {
        // Returns with m_accountDaRileggere untouched, which is how riprendiScelte recognises the
        // failure.
        qWarning().noquote() << "Pasti: dipendente non letto:" << trovati.error().message;
        co_return;
    }
    // A later choice wins.
    if (m_model->dipendenteScelto != numero || m_model->aziendaScelta != azienda)
        co_return;
    // Replaced as a whole, so no account of a former employee stays in the question. The aggiorna
    // below then lets seguiCarrelli notice the new accounts and start the query.
    m_account.clear();
    for (const UsersRecord &u : trovati.value())
        m_account.append(u.reference());
    m_accountDaRileggere = false;
    m_accountNonLetti = false;
    aggiorna();
}

// Clears everything that belongs to one employee but does not redraw. The caller follows with
// aggiorna, where calcolato being false also stops the live query.
void ListaPastiV2Widget::dimenticaDipendente() {
    m_model->dipendenteScelto.reset();
    m_model->nomeMostrato.reset();
    m_model->totale.reset();
    m_model->numeroPasti.reset();
    m_model->carrelliLetti.reset();
    m_model->calcolato = false;
    m_account.clear();
    m_accountDaRileggere = false;
    m_accountNonLetti = false;
}

QCoro::Task<void> ListaPastiV2Widget::scegliData(bool inizio) {
    QPointer<ListaPastiV2Widget> self(this);
    const QDate oggi = core::clock().today();
    QCoro::Task<std::optional<QDate>> picker =
        ui::showDatePicker(this, oggi, QDate(1900, 1, 1), oggi);
    const std::optional<QDate> scelta = co_await std::move(picker);
    if (!self)
        co_return;
    // Taken only after the self test, since the reference points into the model. A picked day is
    // stored as midnight in Rome, whatever the time zone of the machine.
    std::optional<QDateTime> &data = inizio ? m_model->dataInizio : m_model->dataFine;
    if (scelta)
        data = QDateTime(*scelta, QTime(0, 0), core::romeTimeZone());
    else if (data)
        data = core::clock().now(); // as the page always did: the moment of dismissal
    // The rows belong to the old range, so the table is withdrawn and its live query stopped until
    // "Calcola" is pressed. m_account is kept, because the employee has not changed.
    m_model->calcolato = false;
    aggiorna();
}

QCoro::Task<void> ListaPastiV2Widget::scegliDipendente() {
    QPointer<ListaPastiV2Widget> self(this);
    if (!m_model->aziendaScelta || m_model->aziendaScelta->isEmpty())
        co_return;
    const SceltaDipendente onScelta = [self](qint64 numero, QString nome) -> QCoro::Task<void> {
        if (self) {
            self->m_model->dipendenteScelto = numero;
            self->m_model->nomeMostrato = nome;
            // With no accounts the question becomes empty, so the aggiorna below removes the
            // former employee's carts at once instead of leaving them under the new name.
            self->m_account.clear();
            // A new choice: the accounts read again for the page built anew do not count.
            self->m_accountDaRileggere = false;
            self->m_accountNonLetti = false;
            self->aggiorna();
            // Read before calcolaSePronti, which may set the flag. For the first employee the
            // computation finds the accounts itself; for later ones nothing is computed, so
            // seguiDipendente has to look them up.
            const bool giaCalcolato = self->m_primoCalcolo;
            self->calcolaSePronti();
            if (giaCalcolato)
                eseguiAzione(
                    [self]() -> QCoro::Task<void> {
                        if (self)
                            co_await self->seguiDipendente();
                    },
                    "ListaPastiV2Widget");
        }
        co_return;
    };
    QCoro::Task<void> foglio = apriSceltaDipendente(this, *m_model->aziendaScelta, onScelta);
    co_await std::move(foglio);
    if (self)
        aggiorna();
}

QCoro::Task<void> ListaPastiV2Widget::esporta() {
    QPointer<ListaPastiV2Widget> self(this);
    // Converted to Rome time so that the day sent is the day chosen: midnight of 5 May in Rome is
    // 22:00 UTC on 4 May, and without the conversion a UTC value would give the wrong day. A
    // missing date becomes an empty text.
    const auto testo = [](const std::optional<QDateTime> &d) {
        return d ? d->toTimeZone(core::romeTimeZone()).toString(QStringLiteral("yyyy-MM-dd"))
                 : QString();
    };
    QCoro::Task<ResultMap> chiamata = chiamaEsportaPastiEmail(
        testo(m_model->dataInizio), testo(m_model->dataFine), m_model->aziendaScelta);
    const ResultMap esito = co_await std::move(chiamata);
    if (self)
        m_model->esitoExport = esito;
    // A returned address is opened even when the page has gone meanwhile.
    QCoro::Task<bool> apertura = scaricaFileExport(QVariant::fromValue(esito));
    co_await std::move(apertura);
    if (!self)
        co_return;
    mostraEsitoCF(this, esito, QStringLiteral("Email inviata a {recipientEmail} "),
                  QStringLiteral("Errore: {error}"));
    aggiorna();
}

// Shows one cart with its number, day and total, and below them its order lines from a live query.
// The lines are found by company, user and menu date, since the query does not use the cart's own
// id.
BSdettaglioOrdineWidget::BSdettaglioOrdineWidget(const App2CarrelloRecord &carrello,
                                                 QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BSdettaglioOrdineWidget"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 16);
    auto *pannello = new QWidget(this);
    pannello->setFixedHeight(120);
    auto *p = new QHBoxLayout(pannello);
    p->setContentsMargins(0, 0, 0, 0);
    const auto etichetta = [&](const QString &t, const char *nome) {
        QLabel *l = etichettaMensa(t, pannello, 16, 600);
        l->setObjectName(QString::fromLatin1(nome));
        p->addWidget(l);
        p->addStretch();
    };
    etichetta(QStringLiteral("ID:") + QString::number(carrello.numIdUser()), "dettaglio_id");
    etichetta(QStringLiteral("DATA: ") + giornoMese(carrello.dataMenu()), "dettaglio_data");
    etichetta(QStringLiteral("TOT.") + importo(importiCarrello(carrello).totale),
              "dettaglio_totale");
    col->addWidget(pannello);
    // Copied out of the cart for the query builder, which captures them by value and so does not
    // depend on the constructor's reference.
    const db::DocumentReference utente = carrello.userRifRef();
    const QDateTime giorno = carrello.dataMenu();
    const QString azienda = aziendaCarrello(carrello);
    // The lines by the cart's company, as the cart itself was asked.
    QueryOptions o;
    // At most ten order lines are asked for, and the total above comes from the cart, not from
    // adding up these lines.
    o.limit = 10;
    o.queryBuilder = [utente, giorno, azienda](db::Query q) {
        q = q.where(QString::fromLatin1(kCampoAziendaCarrello), db::Op::Equal, azienda);
        q = q.where(QStringLiteral("userRifRef"), db::Op::Equal,
                    db::Value::reference(utente.path()));
        // The date must equal the cart's own value exactly; this is not a range over the day as in
        // carrelliServiti. An invalid date is asked for as a null value.
        return q.where(QStringLiteral("dataMenu"), db::Op::Equal,
                       giorno.isValid() ? db::Value(giorno) : db::Value());
    };
    // Without a user reference or a company the filters would have nothing to match, so no query
    // is made and the section receives an empty list instead.
    col->addWidget(new SezioneLive<QList<App2OrdiniRecord>>(
        carrello.hasUserRifRef() && !azienda.isEmpty()
            ? queryApp2OrdiniRecord(o)
            : core::Stream<QList<App2OrdiniRecord>>::just({}),
        [](const QList<App2OrdiniRecord> &righe, QWidget *parent) -> QWidget * {
            auto *w = new QWidget(parent);
            w->setObjectName(QStringLiteral("dettaglio_righe"));
            auto *l = new QVBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            for (const App2OrdiniRecord &r : righe) {
                auto *riga = new QHBoxLayout();
                riga->setSpacing(12);
                riga->addWidget(etichettaMensa(r.nome(), w));
                riga->addWidget(etichettaMensa(importo(r.prezzo()), w));
                riga->addStretch();
                l->addLayout(riga);
            }
            return w;
        },
        this));
    col->addStretch();
}

} // namespace orv
