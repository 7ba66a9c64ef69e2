/*
 * Shows the people of one company as a tree, with a company selector above it and a bar below.
 * Choosing a company rebuilds the tree from a root ElencoAlbero; a list follows its own live query
 * and asks voce() for a widget per person, and voce() returns a leaf or a node carrying a builder
 * for the lists one level down. Places in the tree are strings of record ids, shared by the set of
 * open nodes and the scroll target. scelte() saves both and riprendiScelte() takes them back,
 * after which a timer retries the scroll while the lists are still arriving.
 */
#include "amministrazione/hr_staff_tree_v2_widget.h"

#include "amministrazione/h_r_staff_tree_v2/staff_tree_vuoto.h"
#include "amministrazione/pagina_personale.h"
#include "amministrazione/posto_pagina.h"
#include "app_state/app_state.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/legenda_gradi/legenda_gradi.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "components/nodo_espandibile/nodo_espandibile.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace orv {
namespace {

constexpr int kRientro = 30;
// Used for the children of a saltaSottoDirettore node; the other kinds of node indent by kRientro.
constexpr int kRientroSalta = 18;
// A level with more people than this goes on a long list of its own height:
// only the rows near its view are made.
constexpr int kVociInColonna = 40;
// In pixels: with the estimated row height of 60 set in mostraLunga(), about nine rows are in
// view.
constexpr int kAltezzaElencoLungo = 560;
// Holds the model key of a long-list row, which is the full record path and not the place in the
// tree.
constexpr char kChiaveVoce[] = "chiaveVoceAlbero";
// The place of a node or leaf in the tree: the ids of the people from the
// director down to it, "/" between them.
constexpr char kPercorsoVoce[] = "percorsoVoceAlbero";

// One live list of the tree: a spinner until its first answer, then a widget
// per person. People whose record did not change keep their widget, so an
// open node stays open while the list moves around it. A long level makes
// only the widgets near its view ("albero_elenco_lungo").
class ElencoAlbero : public QWidget {
public:
    using Voce = std::function<QWidget *(const UsersRecord &, int indice, QWidget *parent)>;

    // `percorso` is the place of the list's node in the tree ("" for the directors).
    ElencoAlbero(const QString &azienda, QueryBuilder condizioni, Voce voce, bool radice,
                 const QString &percorso, QWidget *parent)
        : QWidget(parent)
        , m_voce(std::move(voce))
        , m_radice(radice)
        , m_azienda(azienda)
        , m_percorso(percorso) {
        setObjectName(radice ? QStringLiteral("albero_radici") : QStringLiteral("albero_elenco"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        if (m_radice) {
            mostraStato(statoQuery(StatoConnessione::inAttesa, false, this));
        } else {
            auto *attesa = new AttesaStandard(this);
            attesa->setObjectName(QStringLiteral("albero_attesa"));
            attesa->setFixedSize(50, 50);
            mostraStato(attesa);
        }
        // The company and onOff conditions come first for any level, and the caller adds only what
        // differs: the directors' query, for instance, ends as azienda, onOff and grado equal to
        // 4. A null condizioni leaves just the first two.
        QueryOptions opzioni;
        opzioni.queryBuilder = [azienda, condizioni](db::Query q) {
            q = q.where(QStringLiteral("azienda"), db::Op::Equal, azienda)
                    .where(QStringLiteral("onOff"), db::Op::Equal, true);
            return condizioni ? condizioni(q) : q;
        };
        QPointer<ElencoAlbero> self(this);
        m_sub = queryUsersRecord(opzioni).subscribe(
            [self](const QList<UsersRecord> &persone) {
                if (self)
                    self->mostra(persone);
            },
            [self](const core::StreamError &errore) {
                // The error takes the place of the spinner only in a root list that has had no
                // answer; in the other cases it is just logged and the content stays as it is.
                qWarning() << "albero del personale:" << errore.code << errore.message;
                if (self && self->m_radice && !self->m_arrivato)
                    self->mostraStato(statoQuery(StatoConnessione::conclusa, false, self));
            });
    }

    // Turns true at the first answer, even an empty one, and stays true. riportaInCima() relies on
    // it to know when the tree has stopped waiting for people.
    bool arrivato() const { return m_arrivato; }
    // The places of the open nodes of the long list, also those out of view.
    QStringList aperti() const {
        // The keys are record paths, so their last segment, the record id, is appended to this
        // list's place. In a list at "d1/", a key ending in "/q2" gives "d1/q2", the same string
        // voce() puts on the node.
        QStringList out;
        for (const QString &chiave : m_aperti)
            out << m_percorso + chiave.section(QLatin1Char('/'), -1);
        return out;
    }

private:
    // Replaces the spinner, error or empty notice; a null argument just removes it. deleteLater()
    // waits for the event loop, so the old widget is hidden first to leave the screen at once.
    void mostraStato(QWidget *w) {
        if (m_stato) {
            m_stato->hide();
            m_stato->deleteLater();
        }
        m_stato = w;
        if (w)
            m_layout->addWidget(w, 0, Qt::AlignLeft);
    }

    void mostra(const QList<UsersRecord> &persone) {
        m_arrivato = true;
        mostraStato(m_radice && persone.isEmpty() ? new StaffTreeVuoto(m_azienda, this) : nullptr);
        // Deleting a layout item does not delete its widget. The widgets stay children of this
        // list and are added again below in the order of the new answer.
        while (QLayoutItem *item = m_layout->takeAt(0))
            delete item;
        if (m_stato)
            m_layout->addWidget(m_stato);
        // The limit itself still fits the column: 40 people get plain widgets, 41 get the long
        // list.
        if (persone.size() > kVociInColonna) {
            mostraLunga(persone);
            return;
        }
        // Back from the long form. The view goes before the model it reads, and the column is then
        // built from nothing because mostraLunga() emptied m_voci.
        if (m_lista) {
            delete m_lista;
            m_lista = nullptr;
            delete m_modello;
            m_modello = nullptr;
        }
        // The old widgets move to a local table, from which the loop takes the reusable ones. A
        // moved-from container has no promised content, hence the explicit clear.
        QHash<QString, QList<std::pair<QVariantMap, QWidget *>>> vecchie = std::move(m_voci);
        m_voci.clear();
        for (qsizetype i = 0; i < persone.size(); ++i) {
            const UsersRecord &p = persone[i];
            const QString percorso = p.reference().path();
            QWidget *w = nullptr;
            // A path holds a list of widgets, so a record present twice in an answer gets two of
            // them. A path not seen before yields an empty list here and falls through to voce().
            auto &candidate = vecchie[percorso];
            for (auto it = candidate.begin(); it != candidate.end(); ++it) {
                // The whole record data is compared, so a change in one field is enough for a new
                // widget. A match is erased from the candidates so that it can't be placed twice
                // or deleted below.
                if (it->first == p.snapshotData()) {
                    w = it->second;
                    candidate.erase(it);
                    break;
                }
            }
            if (!w)
                w = m_voce(p, int(i), this);
            m_voci[percorso].append({p.snapshotData(), w});
            m_layout->addWidget(w);
        }
        // What is left in the old table belongs to people who have gone or whose data changed.
        for (const auto &lista : std::as_const(vecchie)) {
            for (const auto &[dati, w] : lista) {
                w->hide();
                w->deleteLater();
            }
        }
    }

    // A node opening or closing lays itself out again: its state is noted.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Layout requests also come for reasons other than opening or closing, so the current
        // state is read from the node; inserting or removing the same key again has no effect.
        if (event->type() == QEvent::LayoutRequest) {
            if (auto *n = qobject_cast<NodoEspandibile *>(watched)) {
                const QString chiave = n->property(kChiaveVoce).toString();
                if (n->aperto())
                    m_aperti.insert(chiave);
                else
                    m_aperti.remove(chiave);
            }
        }
        // The event is only observed: the base filter returns false, so the node still handles it.
        return QWidget::eventFilter(watched, event);
    }

    void mostraLunga(const QList<UsersRecord> &persone) {
        // The long list makes its own rows.
        for (const auto &lista : std::as_const(m_voci)) {
            for (const auto &[dati, w] : lista) {
                w->hide();
                w->deleteLater();
            }
        }
        // The widgets are on their way to deletion, so a later return to the short form must not
        // find them here.
        m_voci.clear();
        // View and model are made once and kept for later answers, which only update the model.
        if (!m_lista) {
            m_modello = new ui::KeyedListModel<UsersRecord>(this);
            m_lista = new ui::LongListView(this);
            m_lista->setObjectName(QStringLiteral("albero_elenco_lungo"));
            m_lista->setSpacing(0);
            m_lista->setEstimatedRowHeight(60);
            m_lista->setFixedHeight(kAltezzaElencoLungo);
            m_lista->setAutoFillBackground(false);
            m_lista->viewport()->setAutoFillBackground(false);
            QPointer<ElencoAlbero> self(this);
            // No updater: a changed record gets a new widget, as in the short form.
            m_lista->setRowFactory([self](const QModelIndex &i, QWidget *parent) -> QWidget * {
                // The factory can outlive the list or run while the model is gone; both are
                // checked before a row is made.
                if (!self || !self->m_modello)
                    return nullptr;
                QWidget *w = self->m_voce(self->m_modello->value(i.row()), i.row(), parent);
                // A node made again opens as the user left it.
                if (auto *n = qobject_cast<NodoEspandibile *>(w)) {
                    const QString chiave = self->m_modello->key(i.row());
                    n->setProperty(kChiaveVoce, chiave);
                    if (self->m_aperti.contains(chiave))
                        n->imposta(true);
                    // Installed after the key is set, because eventFilter() reads that property to
                    // know which node changed.
                    n->installEventFilter(self);
                }
                return w;
            });
            m_lista->setModel(m_modello);
        }
        QStringList chiavi;
        QSet<QString> cambiate;
        chiavi.reserve(persone.size());
        for (const UsersRecord &p : persone) {
            const QString percorso = p.reference().path();
            // The comparison must precede update(), while the model still holds the previous
            // records. A person the model doesn't know has a negative row and isn't marked as
            // changed; the new key alone announces them.
            const int r = m_modello->rowOf(percorso);
            if (r >= 0 && m_modello->value(r).snapshotData() != p.snapshotData())
                cambiate.insert(percorso);
            chiavi << percorso;
        }
        // Keys and people were filled in the same order, so the key at a position names the person
        // at that position.
        m_modello->update(chiavi, persone, cambiate);
        m_layout->addWidget(m_lista);
    }

    Voce m_voce;
    bool m_radice;
    QString m_azienda;
    // Empty for the directors, otherwise ending in "/", so an id can be appended directly.
    QString m_percorso;
    bool m_arrivato = false;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_stato = nullptr;
    // The short form's widgets by record path, each with the data it was built from. Empty while
    // the long list is in use.
    QHash<QString, QList<std::pair<QVariantMap, QWidget *>>> m_voci;
    ui::KeyedListModel<UsersRecord> *m_modello = nullptr;
    ui::LongListView *m_lista = nullptr;
    // The open nodes of the long list, by record path: a row dropped far
    // out of view comes back open.
    QSet<QString> m_aperti;
    // Declared last, so it is destroyed first, before the members its callbacks work on.
    core::Subscription m_sub;
};

// A column of the lists under a node.
QWidget *colonna(QWidget *parent, std::initializer_list<QWidget *> elenchi) {
    auto *w = new QWidget(parent);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QWidget *e : elenchi) {
        // The lists are made without a parent; from here the column owns them.
        e->setParent(w);
        l->addWidget(e);
    }
    return w;
}

} // namespace

HRStaffTreeV2Widget::HRStaffTreeV2Widget(QWidget *parent)
    : QWidget(parent) {
    // One cache per slot, all filled here, since tessera() and the destructor use them without a
    // null check.
    for (auto &cache : m_modelli)
        cache = std::make_unique<TesselFlowDynamicModels<HRnomeGerarchiaModel>>(
            [] { return new HRnomeGerarchiaModel; });
    const auto tema = TesselFlowTheme::of(this);
    QVBoxLayout *colonnaPagina = pannelloPersonale(this, 4);
    QWidget *pannello = colonnaPagina->parentWidget();

    auto *riga = new QHBoxLayout;
    // A holder whose content costruisciBarraAzienda() replaces, so the row around it is left
    // alone. It needs its layout from the start, as that method adds to it.
    m_postoAzienda = new QWidget(pannello);
    new QHBoxLayout(m_postoAzienda);
    m_postoAzienda->layout()->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(m_postoAzienda, 1);
    QPointer<HRStaffTreeV2Widget> self(this);
    auto *personale = new TesselFlowIconButton(
        {.icon = FFIcon{QStringLiteral("group"), 28, tema->tealPrimaryV2()}},
        [self]() -> QCoro::Task<void> {
            if (self)
                AppRouter::of(self)->pushNamed(QStringLiteral("hRDipendentiSearchV2"));
            co_return;
        },
        pannello);
    personale->setObjectName(QStringLiteral("apriPersonale"));
    personale->setToolTip(QStringLiteral("Personale"));
    riga->addWidget(personale);
    colonnaPagina->addLayout(riga);
    colonnaPagina->addWidget(new LegendaGradi(pannello));

    auto *scorri = new QScrollArea(pannello);
    scorri->setObjectName(QStringLiteral("albero_scorrimento"));
    m_scorri = scorri;
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    m_postoAlbero = new QWidget(scorri);
    auto *la = new QVBoxLayout(m_postoAlbero);
    la->setContentsMargins(0, 0, 0, 0);
    la->setAlignment(Qt::AlignTop);
    scorri->setWidget(m_postoAlbero);
    scorri->viewport()->setAutoFillBackground(false);
    m_postoAlbero->setAutoFillBackground(false);
    colonnaPagina->addWidget(scorri, 1);
    // The callback reaches m_barra through the page when it runs, because the member is not yet
    // assigned while the bar is being constructed.
    m_barra = new BarraPersonale(this, [self] { self->m_barra->monta(); });
    layout()->addWidget(m_barra);

    // The opening company depends on the user's record and on the list of companies, which can
    // arrive in either order. Both callbacks therefore call applicaDefaultApertura(), which does
    // nothing until there is a choice to make.
    m_subUtente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (!self)
                return;
            self->m_barra->monta();
            self->applicaDefaultApertura();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("hr_staff_tree_v2_widget: record utente"));
    // After a first list its errors change nothing: the last list stays.
    m_aziendeQuery.segui(streamNomiAziendePerimetro(FFAppState::instance().aziendePredefinite),
                         [self] {
                             if (!self)
                                 return;
                             // The error notice is shown only while no company is chosen;
                             // otherwise the tree already open is worth more than the notice and
                             // stays.
                             if (self->m_aziendeQuery.fallita()) {
                                 qWarning("albero del personale: perimetro: %s",
                                          qPrintable(self->m_aziendeQuery.errore().code));
                                 if (!self->m_aziendaScelta) {
                                     svuotaPostoPagina(self->m_postoAlbero);
                                     self->m_postoAlbero->layout()->addWidget(
                                         new ErroreLettura(self->m_postoAlbero));
                                 }
                                 return;
                             }
                             if (!self->m_aziendeQuery.dati())
                                 return;
                             self->m_aziende = *self->m_aziendeQuery.dati();
                             self->costruisciBarraAzienda();
                             self->applicaDefaultApertura();
                         });
    // Puts the selector on the page without waiting for the companies; it is rebuilt when they
    // arrive.
    costruisciBarraAzienda();
    m_barra->monta();
    m_tempoInCima.setInterval(50);
    connect(&m_tempoInCima, &QTimer::timeout, this, &HRStaffTreeV2Widget::riportaInCima);
    // Queued, so it runs from the event loop once the constructor has returned; the QPointer
    // covers a page destroyed before then.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->applicaDefaultApertura();
            static_cast<void>(self->m_barra->contaPending());
        },
        Qt::QueuedConnection);
}

HRStaffTreeV2Widget::~HRStaffTreeV2Widget() {
    for (auto &cache : m_modelli)
        cache->dispose();
}

// A press that reaches the page takes the focus from a field inside it; a focused widget elsewhere
// is left alone.
void HRStaffTreeV2Widget::mousePressEvent(QMouseEvent *event) {
    if (QWidget *campo = QApplication::focusWidget(); campo && isAncestorOf(campo))
        campo->clearFocus();
    QWidget::mousePressEvent(event);
}

// Can be called repeatedly: the current choice goes into the decision, and a result equal to it is
// stopped by scegliAzienda(). Without a user record the company passed is empty.
void HRStaffTreeV2Widget::applicaDefaultApertura() {
    const std::optional<UsersRecord> utente = currentUserRecord();
    const std::optional<QString> scelta =
        aziendaAutoSelezionata(m_aziendaScelta, utente ? utente->azienda() : QString(), m_aziende);
    if (!scelta)
        return;
    scegliAzienda(*scelta);
}

// Choosing the same company again returns early, so the open nodes are not rebuilt.
void HRStaffTreeV2Widget::scegliAzienda(const QString &azienda) {
    if (m_aziendaScelta == azienda)
        return;
    // The nodes taken back belong to the company they were open in.
    m_apertiDaRiprendere.clear();
    // Stored before the controller is set, so that if the selector reports the value back the
    // early return above stops it, and before costruisciAlbero(), which reads it.
    m_aziendaScelta = azienda;
    m_controller.setValue(azienda);
    costruisciAlbero();
}

void HRStaffTreeV2Widget::costruisciBarraAzienda() {
    svuotaPostoPagina(m_postoAzienda);
    const auto tema = TesselFlowTheme::of(this);
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Seleziona Azienda");
    stile.height = 48;
    stile.textStyle = tema->bodyMedium();
    QPointer<HRStaffTreeV2Widget> self(this);
    // The value lives in m_controller, which belongs to the page, so the choice outlasts the
    // rebuilt selector. The callback queues the change so that the tree is rebuilt after the
    // selector's own handling has returned.
    auto *scelta = TesselFlowDropDown<QString>::single(
        &m_controller, m_aziende, std::nullopt,
        [self](const std::optional<QString> &nome) {
            if (self && nome)
                QMetaObject::invokeMethod(
                    self,
                    [self, a = *nome] {
                        if (self)
                            self->scegliAzienda(a);
                    },
                    Qt::QueuedConnection);
        },
        stile, m_postoAzienda);
    scelta->setObjectName(QStringLiteral("aziendaAlbero"));
    m_postoAzienda->layout()->addWidget(scelta);
}

// The old tree is removed first, so without a company, or with an empty name, the area stays
// blank.
void HRStaffTreeV2Widget::costruisciAlbero() {
    svuotaPostoPagina(m_postoAlbero);
    if (!m_aziendaScelta || m_aziendaScelta->isEmpty())
        return;
    QPointer<HRStaffTreeV2Widget> self(this);
    auto *radici = new ElencoAlbero(
        *m_aziendaScelta,
        [](db::Query q) { return q.where(QStringLiteral("grado"), db::Op::Equal, 4); },
        [self](const UsersRecord &p, int i, QWidget *parent) -> QWidget * {
            // The list adds the result to its layout without a null check, so a vanished page
            // still has to yield a widget.
            return self ? self->voce(PostoAlbero::direttore, p, i, parent, QString())
                        : new QWidget(parent);
        },
        true, QString(), m_postoAlbero);
    m_postoAlbero->layout()->addWidget(radici);
}

// The PostoAlbero value is the index into m_modelli, so a value added to that enum needs a slot
// there as well.
QWidget *HRStaffTreeV2Widget::tessera(PostoAlbero posto, const UsersRecord &p, int indice,
                                      QWidget *parent) {
    // The cache only hands every tile a model; the model holds nothing.
    m_modelli[std::size_t(posto)]->getModel(p.reference().path(), indice);
    return new HRnomeGerarchiaWidget(p.grado(), fullName(p.name(), p.surname()), p.numeroID(),
                                     p.livelloGestione(), parent);
}

// Builds one entry of the tree. For a node, the builders capture copies of what they need and call
// voce() again through elenco(), with the child's kind and this entry's place as prefix.
QWidget *HRStaffTreeV2Widget::voce(PostoAlbero posto, const UsersRecord &p, int indice,
                                   QWidget *parent, const QString &percorso) {
    const QString azienda = m_aziendaScelta.value_or(QString());
    const QString email = p.email();
    const QString id = p.reference().id();
    const QString qui = percorso + id;
    // With percorso "d1/" and id "q2", qui is "d1/q2" and the children start from "d1/q2/". The
    // whole path is needed because one person can appear under several parents, and the id alone
    // would open them all.
    const QString sotto = qui + QLatin1Char('/');
    QPointer<HRStaffTreeV2Widget> self(this);
    // Captures by value, since it is copied into builders that can run after voce() has returned.
    // nodo below captures by reference and is used only within this call.
    const auto elenco = [self, azienda, sotto](PostoAlbero figlio, QueryBuilder condizioni) {
        return new ElencoAlbero(
            azienda, std::move(condizioni),
            [self, figlio, sotto](const UsersRecord &r, int i, QWidget *genitore) -> QWidget * {
                return self ? self->voce(figlio, r, i, genitore, sotto) : new QWidget(genitore);
            },
            false, sotto, nullptr);
    };
    const auto nodo = [&](NodoEspandibile::CostruisciFigli figli, int rientro) {
        auto *n = new NodoEspandibile(tessera(posto, p, indice, nullptr), std::move(figli), rientro,
                                      parent);
        n->setObjectName(QStringLiteral("nodo_") + id);
        n->setProperty(kPercorsoVoce, qui);
        // Open when the page was let go: opened again once, as the user left it.
        if (m_apertiDaRiprendere.remove(qui))
            n->imposta(true);
        return n;
    };
    // The main line goes down one grado per level: director 4, quadro 3, capoReparto 2,
    // sottoCapoReparto 1. The other kinds hold people with saltaGrado set, and those reporting to
    // them.
    switch (posto) {
    case PostoAlbero::direttore:
        return nodo(
            [elenco, email](QWidget *genitore) {
                return colonna(
                    genitore, {elenco(PostoAlbero::quadro,
                                      [](db::Query q) {
                                          // No e-mail condition: each director of the company
                                          // lists the same people of grado 3.
                                          return q.where(QStringLiteral("grado"), db::Op::Equal, 3);
                                      }),
                               elenco(PostoAlbero::saltaSottoDirettore, [email](db::Query q) {
                                   // Here the director's own e-mail is matched against
                                   // quadroEmail, and the higher grado comes first.
                                   return q
                                       .where(QStringLiteral("quadroEmail"), db::Op::Equal, email)
                                       .where(QStringLiteral("saltaGrado"), db::Op::Equal, true)
                                       .orderBy(QStringLiteral("grado"), db::Direction::Descending);
                               })});
            },
            kRientro);
    case PostoAlbero::quadro:
        return nodo(
            [elenco, email](QWidget *genitore) {
                return colonna(
                    genitore,
                    {elenco(PostoAlbero::capoReparto,
                            [email](db::Query q) {
                                return q.where(QStringLiteral("grado"), db::Op::Equal, 2)
                                    .where(QStringLiteral("quadroEmail"), db::Op::Equal, email);
                            }),
                     elenco(PostoAlbero::saltaCapoSottoQuadro, [email](db::Query q) {
                         // People of grado 1 placed directly under the quadro; they become leaves.
                         return q.where(QStringLiteral("quadroEmail"), db::Op::Equal, email)
                             .where(QStringLiteral("saltaGrado"), db::Op::Equal, true)
                             .where(QStringLiteral("grado"), db::Op::Equal, 1);
                     })});
            },
            kRientro);
    case PostoAlbero::capoReparto:
        return nodo(
            [elenco, email](QWidget *genitore) {
                return colonna(
                    genitore, {elenco(PostoAlbero::sottoCapoReparto, [email](db::Query q) {
                        // From this level the link is superioreEmail, no longer quadroEmail.
                        return q.where(QStringLiteral("grado"), db::Op::Equal, 1)
                            .where(QStringLiteral("superioreEmail"), db::Op::Equal, email);
                    })});
            },
            kRientro);
    case PostoAlbero::saltaSottoDirettore:
        return nodo(
            [elenco, email](QWidget *genitore) {
                return colonna(
                    genitore, {elenco(PostoAlbero::rapportoDiSalta, [email](db::Query q) {
                        // No condition on grado: whoever has this person as superior is listed, by
                        // surname. These entries are leaves, so the branch ends here.
                        return q.where(QStringLiteral("superioreEmail"), db::Op::Equal, email)
                            .orderBy(QStringLiteral("surname"));
                    })});
            },
            kRientroSalta);
    // These kinds have no children and leave the switch to become plain tiles. They carry their
    // place too, so a leaf can serve as the scroll target.
    case PostoAlbero::sottoCapoReparto:
    case PostoAlbero::saltaCapoSottoQuadro:
    case PostoAlbero::rapportoDiSalta:
        break;
    }
    QWidget *foglia = tessera(posto, p, indice, parent);
    foglia->setObjectName(QStringLiteral("foglia_") + id);
    foglia->setProperty(kPercorsoVoce, qui);
    return foglia;
}

namespace {

// What the page keeps while it lies under other pages.
struct ScelteAlbero {
    std::optional<QString> azienda;
    QSet<QString> aperti;
    // Place of the tile at the top of the view; empty when there is no position to restore.
    QString inCima;
    // Tile start minus scroll value, so zero or negative: a tile starting at 480 with the view at
    // 500 gives -20.
    int scartoInCima = 0;
};

// The live lists of the tree (they have no meta-object of their own).
QList<const ElencoAlbero *> elenchi(QWidget *albero) {
    // The search is recursive, so lists at any depth are included.
    QList<const ElencoAlbero *> out;
    for (const QWidget *w : albero->findChildren<QWidget *>())
        if (const auto *e = dynamic_cast<const ElencoAlbero *>(w))
            out << e;
    return out;
}

// The nodes and leaves of the tree outside the long levels (whose own view
// keeps its place), with their place in the tree.
QList<QWidget *> vociFuoriElenchiLunghi(QWidget *albero) {
    QList<QWidget *> out;
    for (QWidget *w : albero->findChildren<QWidget *>()) {
        // Visibility is asked relative to the tree, so the answer holds even while the page itself
        // is hidden under another. It leaves out hidden branches and replaced tiles that still
        // wait for deletion.
        if (!w->property(kPercorsoVoce).isValid() || !w->isVisibleTo(albero))
            continue;
        bool inElenco = false;
        for (QWidget *su = w->parentWidget(); su && su != albero && !inElenco;
             su = su->parentWidget())
            inElenco = qobject_cast<ui::LongListView *>(su) != nullptr;
        if (!inElenco)
            out << w;
    }
    return out;
}

} // namespace

std::any HRStaffTreeV2Widget::scelte() const {
    // Starts from the places not yet reopened after an earlier restore: their nodes may not exist
    // yet, and leaving the page now would otherwise lose them. A place found again below is kept
    // once, as this is a set.
    ScelteAlbero s{m_aziendaScelta, m_apertiDaRiprendere, {}, 0};
    for (const NodoEspandibile *n : m_postoAlbero->findChildren<NodoEspandibile *>())
        if (n->aperto())
            s.aperti.insert(n->property(kPercorsoVoce).toString());
    for (const ElencoAlbero *e : elenchi(m_postoAlbero))
        for (const QString &chiave : e->aperti())
            s.aperti.insert(chiave);
    // Still on its way back to a tile (its people not all arrived): that tile.
    if (!m_inCima.isEmpty()) {
        s.inCima = m_inCima;
        s.scartoInCima = m_scartoInCima;
        return s;
    }
    // The tile at the top of the view (the lowest starting at or above it)
    // and how far above the top it starts.
    const int valore = m_scorri->verticalScrollBar()->value();
    // At the very top nothing is saved, and the empty place means that no scrolling is tried on
    // return.
    if (valore > 0) {
        int migliore = -1;
        for (QWidget *w : vociFuoriElenchiLunghi(m_postoAlbero)) {
            // Measured in the coordinates of the scrolled widget, the same scale as the scroll
            // bar. With tiles starting at 0, 60 and 120 and a value of 100, the one at 60 wins and
            // the offset is -40.
            const int y = w->mapTo(m_postoAlbero, QPoint()).y();
            if (y <= valore && y > migliore) {
                migliore = y;
                s.inCima = w->property(kPercorsoVoce).toString();
                s.scartoInCima = y - valore;
            }
        }
    }
    return s;
}

void HRStaffTreeV2Widget::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing.
    const auto *s = std::any_cast<ScelteAlbero>(&scelte);
    if (!s)
        return;
    // Must be filled before the tree is built, because voce() takes places out of it as nodes are
    // made. A branch reopens from the top: "d1" first, then "d1/q2" once the list under it has
    // answered.
    m_apertiDaRiprendere = s->aperti;
    m_inCima = s->inCima;
    m_scartoInCima = s->scartoInCima;
    // Does not go through scegliAzienda(), which would clear the places just stored.
    if (s->azienda && s->azienda != m_aziendaScelta) {
        m_aziendaScelta = s->azienda;
        m_controller.setValue(*s->azienda);
        costruisciAlbero();
    }
    if (!m_inCima.isEmpty()) {
        m_tentativiInCima = 0;
        m_tempoInCima.start();
    }
}

// Run by the timer until the saved tile is back in position. The tile may not exist yet, or the
// tree may still be too short to scroll that far; both cases leave the work to a later tick.
void HRStaffTreeV2Widget::riportaInCima() {
    QScrollBar *barra = m_scorri->verticalScrollBar();
    bool fatto = false;
    for (QWidget *w : vociFuoriElenchiLunghi(m_postoAlbero)) {
        if (w->property(kPercorsoVoce).toString() != m_inCima)
            continue;
        // Undoes the subtraction in scelte(): a tile saved with offset -40 and now starting at 300
        // gives 340, so the same part of it is cut off at the top.
        const int valore = w->mapTo(m_postoAlbero, QPoint()).y() - m_scartoInCima;
        // The scroll bar would clamp a larger value to its maximum and stop at the wrong place, so
        // the move waits for the tree to grow.
        if (valore <= barra->maximum()) {
            barra->setValue(valore);
            fatto = true;
        }
        break;
    }
    // The lists above it may still grow until every open node has its people.
    bool tuttiArrivati = true;
    for (const ElencoAlbero *e : elenchi(m_postoAlbero))
        tuttiArrivati = tuttiArrivati && e->arrivato();
    // Gives up on the 101st unfinished try, about five seconds at 50 ms each, for a tile that is
    // gone or a list that doesn't answer.
    if ((fatto && tuttiArrivati) || ++m_tentativiInCima > 100) {
        m_tempoInCima.stop();
        // An empty target makes scelte() measure the real scroll position again.
        m_inCima.clear();
    }
}

} // namespace orv
