/*
 * Shows the staff as a searchable, filtered, live list. The stream of companies in the perimeter
 * starts two queries, one for the people and one for the users' roles, and each answer is stored
 * and followed by ridisegna. That method derives everything on screen from the stored state, in a
 * fixed order: perimeter, company and sorting, search, role filter, rows. Whether a search is on
 * is a flag in the shared FFAppState, not in the page, so changes to it come back through its
 * changed signal. Callbacks that may outlive the page hold it through a QPointer.
 */
#include "amministrazione/hr_dipendenti_search_v2_widget.h"

#include "amministrazione/inviti_dipendenti/inviti_dipendenti_sheet.h"
#include "amministrazione/pagina_personale.h"
#include "amministrazione/posto_pagina.h"
#include "app_state/app_state.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "backend/query_ogni_errore.h"
#include "componenti_a/componenti/hr/h_rdipendente_v2/h_rdipendente_v2_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/aziende_in_query.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/righe_a_turni.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "components/ricerca_fuzzy/ricerca_fuzzy.h"
#include "platform/ui/messages.h"
#include "platform/ui/plain_text.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/autocomplete_options_list.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {
namespace {

// The roles query reads at most this many companies at once.
constexpr int kMassimoAziendeIncarichi = 15;
// Type-ahead: the list is filtered in place, so a short pause is enough.
constexpr std::chrono::milliseconds kAttesaRicerca{150};
// Stands for all companies in the drop-down and in the filters' key. It is also the
// administrator's whole list when queries are compared, so a change of perimeter does not restart
// a query that has no company condition.
const QString kTutte = QStringLiteral("*");
// The longest turn spent making rows: half the loading stall allowed.
constexpr std::chrono::milliseconds kTurnoRighe{25};

// The functions are matched by position: company, surname, name, number. Surname and name are both
// strings, so swapping them would still compile and give a wrong order.
const AccessoriPersona<InfoUtentiRecord> &accessori() {
    static const AccessoriPersona<InfoUtentiRecord> a{
        [](const InfoUtentiRecord &r) { return r.azienda(); },
        [](const InfoUtentiRecord &r) { return r.surname(); },
        [](const InfoUtentiRecord &r) { return r.name(); },
        [](const InfoUtentiRecord &r) { return r.idUtente(); }};
    return a;
}

// The results of the last search as the people stand now: each one's current
// record (an edited name shows at once), the ones gone dropped, the order kept.
QList<InfoUtentiRecord> risultatiAttuali(const QList<InfoUtentiRecord> &risultati,
                                         const QList<InfoUtentiRecord> &persone) {
    // Maps each document path to its index in the current people, so every old result is found
    // with one lookup instead of a scan. With results A, B, C and people C, A, the outcome is A,
    // C.
    QHash<QString, qsizetype> posto;
    posto.reserve(persone.size());
    for (qsizetype i = 0; i < persone.size(); ++i)
        posto.insert(persone[i].reference().path(), i);
    QList<InfoUtentiRecord> out;
    out.reserve(risultati.size());
    for (const InfoUtentiRecord &r : risultati)
        if (const auto it = posto.constFind(r.reference().path()); it != posto.cend())
            out << persone[*it];
    return out;
}

// Pairs a user's email with the fields that describe the roles. The three lists read from the raw
// snapshot default to an empty list, so a document without the field counts as one with no
// entries.
SpecchioIncarichi specchioDi(const UsersRecord &u) {
    return {u.email(),
            {{QStringLiteral("isRspp"), u.isRspp()},
             {QStringLiteral("figureEsterne"),
              u.snapshotData().value(QStringLiteral("figureEsterne"), QVariantList())},
             {QStringLiteral("aziendeGestiteRspp"),
              u.snapshotData().value(QStringLiteral("aziendeGestiteRspp"), QVariantList())},
             {QStringLiteral("aziendeSeguiteMedico"),
              u.snapshotData().value(QStringLiteral("aziendeSeguiteMedico"), QVariantList())},
             {QStringLiteral("datoreDi"), u.datoreDi()},
             {QStringLiteral("incaricoAl"), u.incaricoAl()}}};
}

// The icon is 24 pixels but the button 44, the same as the search field's minimum height, which
// keeps the row even and the target easy to hit.
QToolButton *bottoneIcona(const QString &nome, const QString &icona, const QString &suggerimento,
                          QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setToolTip(ui::plainToolTip(suggerimento));
    b->setAutoRaise(true);
    b->setIcon(QIcon(iconPixmap(icona, 24, tema->tealPrimaryV2())));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Builds the widgets first and subscribes last, because a stream's answer leads to ridisegna,
// which uses the filter places, the status place, the list, the bar and the suggestions.
HRDipendentiSearchV2Widget::HRDipendentiSearchV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    QVBoxLayout *colonna = pannelloPersonale(this, 10);
    QWidget *pannello = colonna->parentWidget();
    auto *intestazione = new HeaderGenericoWidget(
        QStringLiteral("Personale"),
        iconaWidget(FFIcon{QStringLiteral("group"), 32, QColor(Qt::black)}), std::nullopt,
        std::nullopt, false, nullptr, pannello);
    colonna->addWidget(intestazione);

    auto *rigaCerca = new QHBoxLayout;
    rigaCerca->setSpacing(4);
    m_cerca = new QLineEdit(pannello);
    m_cerca->setObjectName(QStringLiteral("cercaPersonale"));
    m_cerca->setPlaceholderText(QStringLiteral("Cerca per Nome, Azienda o ID..."));
    m_cerca->setMinimumHeight(44);
    m_cerca->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C8C8C8; border-radius: "
                                          "10px; padding: 0 12px; background: white; }"));
    rigaCerca->addWidget(m_cerca, 1);
    auto *pulisci = bottoneIcona(QStringLiteral("pulisciRicerca"), QStringLiteral("close"),
                                 QStringLiteral("Pulisci"), pannello);
    rigaCerca->addWidget(pulisci);
    auto *inviti = bottoneIcona(QStringLiteral("bottoneInviti"), QStringLiteral("person_add"),
                                QStringLiteral("Invita dipendenti"), pannello);
    rigaCerca->addWidget(inviti);
    colonna->addLayout(rigaCerca);

    // Two empty holders, filled by costruisciFiltri; they keep their place in the column while
    // their drop-downs are thrown away and rebuilt.
    m_postoFiltri = new QWidget(pannello);
    new QHBoxLayout(m_postoFiltri);
    m_postoFiltri->layout()->setContentsMargins(0, 0, 0, 0);
    m_postoFiltri->layout()->setSpacing(10);
    colonna->addWidget(m_postoFiltri);
    m_postoFiltroIncarico = new QWidget(pannello);
    new QHBoxLayout(m_postoFiltroIncarico);
    m_postoFiltroIncarico->layout()->setContentsMargins(0, 0, 0, 0);
    colonna->addWidget(m_postoFiltroIncarico);

    // The status and the list both take the spare height; ridisegna hides the list while there are
    // no people to show.
    m_postoStato = new QWidget(pannello);
    new QVBoxLayout(m_postoStato);
    m_postoStato->layout()->setContentsMargins(0, 0, 0, 0);
    colonna->addWidget(m_postoStato, 1);
    m_righe = new ui::KeyedListModel<RigaPersonale>(this);
    auto *scorri = new ui::LongListView(pannello);
    scorri->setObjectName(QStringLiteral("elenco_personale"));
    scorri->setSpacing(8);
    scorri->setListMargins(QMargins(0, 0, 0, 8));
    scorri->setEstimatedRowHeight(110);
    scorri->viewport()->setAutoFillBackground(false);
    {
        QPointer<HRDipendentiSearchV2Widget> io(this);
        auto *righe = m_righe;
        // A screenful of rows is made in short turns.
        scorri->setRowFactory(righeATurni(
            scorri,
            [io, righe](const QModelIndex &i, QWidget *parent) -> QWidget * {
                // The row is copied out of the model, so a click opens the record this widget was
                // made from even if the model has changed since.
                const RigaPersonale riga = righe->value(i.row());
                const InfoUtentiRecord record = riga.record;
                auto *area = new AreaCliccabile(
                    [io, record]() -> QCoro::Task<void> {
                        if (io)
                            io->apriScheda(record);
                        co_return;
                    },
                    parent);
                area->setObjectName(QStringLiteral("dipendente_%1").arg(i.row()));
                auto *l = new QVBoxLayout(area);
                l->setContentsMargins(0, 0, 0, 0);
                l->addWidget(new HRdipendenteV2Widget(riga.record, riga.incarichi, area));
                return area;
            },
            kTurnoRighe));
    }
    scorri->setModel(m_righe);
    m_vista = scorri;
    m_scorri = scorri;
    colonna->addWidget(scorri, 1);

    // Guards the callbacks below: it turns null when the page is destroyed, while a timer or a
    // stream may still hold the lambda.
    QPointer<HRDipendentiSearchV2Widget> self(this);
    m_barra = new BarraPersonale(this, [self] { self->ridisegna(); });
    layout()->addWidget(m_barra);

    AutocompleteOptionsList::Settings impostazioni;
    impostazioni.textStyle = tema->bodyMedium();
    impostazioni.textHighlightStyle = tema->bodyMedium().override({.fontWeight = 700});
    impostazioni.onSelected = [self](const QString &scelta) {
        if (self)
            self->scegliSuggerimento(scelta);
    };
    // A child of the page outside any layout, so it can float over the list; aggiornaSuggerimenti
    // and resizeEvent place it by hand.
    m_suggerimenti = new AutocompleteOptionsList(m_cerca, impostazioni, this);
    m_suggerimenti->hide();

    // textEdited fires for the user's typing only, not for setText or clear, so the page can
    // change the field without starting a search.
    connect(m_cerca, &QLineEdit::textEdited, this, [self] {
        if (self)
            self->testoModificato();
    });
    // Enter takes the first suggestion; with none it does nothing, as the search already runs from
    // the typing timer.
    connect(m_cerca, &QLineEdit::returnPressed, this, [self] {
        if (!self)
            return;
        const QStringList opzioni = self->suggerimenti();
        if (!opzioni.isEmpty())
            self->scegliSuggerimento(opzioni.first());
    });
    connect(pulisci, &QToolButton::clicked, this, [self] {
        if (!self)
            return;
        // The timer goes first: a keystroke less than 150 ms old would otherwise turn the search
        // on again after the clearing. As clear() emits no textEdited, the suggestions are
        // refreshed by hand.
        self->m_timerRicerca.reset();
        self->m_cerca->clear();
        self->aggiornaSuggerimenti();
        FFAppState::instance().ricercaAttiva = false;
        FFAppState::instance().notifyListeners();
    });
    connect(inviti, &QToolButton::clicked, this, [self] {
        if (self)
            static_cast<void>(self->apriInviti());
    });
    // Redraws at any change of the shared state, which is also how eseguiRicerca and the clear
    // button get their result on screen.
    connect(&FFAppState::instance(), &FFAppState::changed, this, [self] {
        if (self)
            self->ridisegna();
    });

    m_subUtente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self)
                self->m_barra->monta();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("hr_dipendenti_search_v2_widget: record utente"));
    // Each new perimeter is stored and drawn before the queries are touched, so people already
    // read are filtered by the new companies without waiting for an answer.
    m_subPerimetro = streamNomiAziendePerimetro(FFAppState::instance().aziendePredefinite)
                         .subscribe(
                             [self](const QStringList &nomi) {
                                 if (!self)
                                     return;
                                 self->m_aziendePerimetro = nomi;
                                 self->ridisegna();
                                 self->ascoltaIncarichi(nomi);
                                 self->ascoltaPersone(nomi);
                             },
                             [self](const core::StreamError &errore) {
                                 // The page keeps the last companies of the perimeter;
                                 // without any, the people cannot be asked for.
                                 qWarning() << "personale: perimetro" << errore.code;
                                 if (!self || self->m_aziendePersone)
                                     return;
                                 self->m_letturaFallita = true;
                                 self->ridisegna();
                             });
    m_barra->monta();
    ridisegna();
    // Runs once control is back in the event loop, which leaves time for riprendiScelte to be
    // called after construction. Without a resumed state, a search flag left on by earlier use of
    // the shared state is switched off here.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // A page built again keeps the search it took back.
            if (!self->m_ripresa)
                FFAppState::instance().ricercaAttiva = false;
            self->ridisegna();
            static_cast<void>(self->m_barra->contaPending());
        },
        Qt::QueuedConnection);
}

HRDipendentiSearchV2Widget::~HRDipendentiSearchV2Widget() = default;

namespace {

// What the page keeps while it lies under other pages.
struct SceltePersonale {
    // Empty means all companies.
    std::optional<QString> azienda;
    OrdinamentoPersonale ordine = OrdinamentoPersonale::numeroId;
    FiltroIncarico filtro = FiltroIncarico::tutti;
    // What the field holds, while testoCercato is what the last search used. They differ when the
    // page is left before the typing pause ends or after a suggestion is picked.
    QString testo;
    bool ricercaAttiva = false;
    QString testoCercato;
};

} // namespace

// The type inside the std::any is private to this file, so only riprendiScelte can read it back.
std::any HRDipendentiSearchV2Widget::scelte() const {
    return SceltePersonale{m_aziendaSelezionata, m_ordine, m_filtro, m_cerca->text(),
                           // A search taken back but not yet worked out again is still on.
                           FFAppState::instance().ricercaAttiva || m_ricercaDaRifare,
                           m_testoCercato};
}

void HRDipendentiSearchV2Widget::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast gives null for an empty or foreign value instead of throwing;
    // the page then keeps its defaults.
    const auto *s = std::any_cast<SceltePersonale>(&scelte);
    if (!s)
        return;
    m_ripresa = true;
    m_aziendaSelezionata = s->azienda;
    m_ordine = s->ordine;
    m_filtro = s->filtro;
    // setText emits no textEdited, so restoring the text starts no timer.
    m_cerca->setText(s->testo);
    m_testoCercato = s->testoCercato;
    // The results are worked out again from the people as they are now.
    m_ricercaDaRifare = s->ricercaAttiva;
    // Old results are dropped and the flag lowered until the search is repeated. If the people
    // have not arrived, ridisegna returns early and m_ricercaDaRifare stays set for the redraw
    // that follows their arrival.
    m_risultati.clear();
    FFAppState::instance().ricercaAttiva = false;
    ridisegna();
}

// Starts the people query again only when the companies to ask for really change; a repeated
// perimeter leaves the running one alone.
void HRDipendentiSearchV2Widget::ascoltaPersone(const QStringList &aziende) {
    const bool amministratore = isAmministratoreCorrente();
    const QStringList daUsare = amministratore ? QStringList{kTutte} : aziende;
    if (daUsare == m_aziendePersone)
        return;
    // The new key is stored and the old subscription dropped before subscribing, so an answer for
    // the former companies cannot overwrite the new list.
    m_aziendePersone = daUsare;
    m_subPersone = {};
    const QueryBuilder perNumero = [](db::Query q) {
        return q.orderBy(QStringLiteral("idUtente"));
    };
    // Every error reaches the page, also after the first list: the list then
    // waits for the query to deliver again.
    const core::Stream<QList<InfoUtentiRecord>> flusso =
        amministratore
            ? queryOgniErrore<InfoUtentiRecord>({.queryBuilder = perNumero})
            : seguiPerAziende<InfoUtentiRecord>(
                  aziende,
                  [](QueryOptions o) { return queryOgniErrore<InfoUtentiRecord>(std::move(o)); },
                  perNumero);
    QPointer<HRDipendentiSearchV2Widget> self(this);
    m_subPersone = flusso.subscribe(
        [self](const QList<InfoUtentiRecord> &persone) {
            if (!self)
                return;
            self->m_persone = persone;
            self->m_letturaFallita = false;
            self->ridisegna();
        },
        [self](const core::StreamError &errore) {
            qWarning() << "personale:" << errore.code << errore.message;
            if (!self)
                return;
            // Before the first answer the read failure; later the spinner
            // until the query delivers again.
            self->m_letturaFallita = !self->m_persone;
            self->m_persone.reset();
            self->ridisegna();
        });
}

// Follows the users' role data for the same companies. The list is cut before it is compared: with
// 20 companies only the first 15 are asked for, and a change to the 16th does not restart the
// query.
void HRDipendentiSearchV2Widget::ascoltaIncarichi(const QStringList &aziende) {
    const bool amministratore = isAmministratoreCorrente();
    const QStringList daUsare =
        amministratore ? QStringList{kTutte} : aziende.mid(0, kMassimoAziendeIncarichi);
    if (daUsare == m_aziendeIncarichi)
        return;
    m_aziendeIncarichi = daUsare;
    m_subIncarichi = {};
    // With no companies there is nobody to ask about, so the roles are emptied at once; otherwise
    // those of the former companies would stay on the rows.
    if (daUsare.isEmpty()) {
        m_incarichi.clear();
        ridisegna();
        return;
    }
    QueryOptions opzioni;
    // An administrator's query keeps its default options and so has no company condition.
    if (!amministratore) {
        db::Array nomi;
        for (const QString &a : daUsare)
            nomi << db::Value(a);
        opzioni.queryBuilder = [nomi](db::Query q) {
            return q.where(QStringLiteral("azienda"), db::Op::In, db::Value(nomi));
        };
    }
    QPointer<HRDipendentiSearchV2Widget> self(this);
    m_subIncarichi = queryUsersRecord(opzioni).subscribe(
        [self](const QList<UsersRecord> &utenti) {
            if (!self)
                return;
            // The roles are kept by email because the people and the users are separate records;
            // incarichiDi later looks up each person's email in this map.
            QList<SpecchioIncarichi> coppie;
            for (const UsersRecord &u : utenti)
                coppie << specchioDi(u);
            self->m_incarichi = specchioPerEmail(coppie);
            self->ridisegna();
        },
        [](const core::StreamError &errore) {
            // Unlike the people query, a failure here only goes to the log: the last roles stay
            // and the list remains usable.
            qWarning() << "incarichi del personale:" << errore.code << errore.message;
        });
}

// Recomputes the whole view from the stored state and can be called at any time. The order
// matters: the search reads m_mostrati, the filters need the company choices, and the suggestions
// need the final m_mostrati.
void HRDipendentiSearchV2Widget::ridisegna() {
    // No list yet, or one withdrawn after an error: show the failure or the wait and stop, leaving
    // the filters and the search untouched.
    if (!m_persone) {
        svuotaPostoPagina(m_postoStato);
        m_postoStato->layout()->addWidget(
            statoQuery(m_letturaFallita ? StatoConnessione::conclusa : StatoConnessione::inAttesa,
                       false, m_postoStato));
        m_postoStato->show();
        m_scorri->hide();
        return;
    }
    if (m_postoStato->isVisible()) {
        svuotaPostoPagina(m_postoStato);
        m_postoStato->hide();
        m_scorri->show();
    }
    const QList<InfoUtentiRecord> persone = personaleNelPerimetro<InfoUtentiRecord>(
        m_aziendePerimetro, accessori().azienda, isAmministratoreCorrente(), *m_persone);
    // The choices come from the people before the company filter; taken after it, picking one
    // company would leave that one as the only choice.
    const QStringList scelte = aziendeDelPersonale<InfoUtentiRecord>(accessori().azienda, persone);
    // A selection that left the choices is kept, but has no effect while it is gone.
    const std::optional<QString> effettiva =
        m_aziendaSelezionata && scelte.contains(*m_aziendaSelezionata) ? m_aziendaSelezionata
                                                                       : std::nullopt;
    // Filtered by company and sorted, but not by role. Both cerca and suggerimenti work on this
    // list.
    m_mostrati = personaleFiltratoEOrdinato(persone, m_ordine, accessori(), effettiva);
    // A resumed search can run only now that m_mostrati is filled. The flag is raised without
    // notifying the listeners, since this same pass goes on to use it.
    if (m_ricercaDaRifare) {
        m_ricercaDaRifare = false;
        m_risultati = cerca(m_testoCercato);
        FFAppState::instance().ricercaAttiva = true;
    } else if (FFAppState::instance().ricercaAttiva)
        m_risultati = risultatiAttuali(m_risultati, persone);
    costruisciFiltri(scelte);

    QList<InfoUtentiRecord> elenco;
    // While a search is on its results replace the full list, even when there are none, so a
    // search without matches shows an empty list.
    const QList<InfoUtentiRecord> base =
        FFAppState::instance().ricercaAttiva ? m_risultati : m_mostrati;
    for (const InfoUtentiRecord &r : base) {
        // The results may date from before the current company choice, so the company is checked
        // again here. If a search over all companies found people in Alfa and Beta and Alfa is
        // then picked, only those of Alfa remain.
        if (FFAppState::instance().ricercaAttiva && effettiva &&
            r.azienda().trimmed() != effettiva->trimmed())
            continue;
        if (passaFiltroIncarico(m_filtro, incarichiDi(m_incarichi, r.email())))
            elenco << r;
    }
    costruisciElenco(elenco);
    aggiornaSuggerimenti();
}

// Rebuilds the drop-downs only when something they show has changed, judged by one text key. With
// choices Alfa and Beta and no selection it begins with the two names on separate lines, then |*|,
// followed by order, role filter and whether anyone has a role.
void HRDipendentiSearchV2Widget::costruisciFiltri(const QStringList &sceltaAziende) {
    // A live change of the people that leaves the choices as they were keeps
    // the drop-downs (an open one stays open).
    const QString chiave = sceltaAziende.join(QLatin1Char('\n')) + QLatin1Char('|') +
                           m_aziendaSelezionata.value_or(kTutte) + QLatin1Char('|') +
                           QString::number(int(m_ordine)) + QLatin1Char('|') +
                           QString::number(int(m_filtro)) + QLatin1Char('|') +
                           QString::number(int(qualcunoConIncarichi(m_incarichi)));
    if (chiave == m_chiaveFiltri)
        return;
    m_chiaveFiltri = chiave;
    svuotaPostoPagina(m_postoFiltri);
    svuotaPostoPagina(m_postoFiltroIncarico);
    QPointer<HRDipendentiSearchV2Widget> self(this);
    // A choice rebuilds the drop-downs: let the menu close first.
    const auto poi = [self](std::function<void()> cambia) {
        QMetaObject::invokeMethod(
            self,
            [self, cambia] {
                if (!self)
                    return;
                cambia();
                self->ridisegna();
            },
            Qt::QueuedConnection);
    };
    auto *riga = static_cast<QHBoxLayout *>(m_postoFiltri->layout());
    // With a single company, or none, there is nothing to choose and the sorting drop-down takes
    // the whole row.
    if (sceltaAziende.size() > 1) {
        auto *aziende = new TendinaPopup<QString>(
            QStringLiteral("azienda"), m_aziendaSelezionata.value_or(kTutte),
            QStringList{kTutte} + sceltaAziende,
            [](const QString &a) { return a == kTutte ? QStringLiteral("Tutte le aziende") : a; },
            [self, poi](const QString &a) {
                poi([self, a] {
                    // Turns the marker back into an empty selection, the reverse of the value_or
                    // above.
                    self->m_aziendaSelezionata =
                        a == kTutte ? std::nullopt : std::optional<QString>(a);
                });
            },
            false, m_postoFiltri);
        aziende->setObjectName(QStringLiteral("personale_azienda"));
        riga->addWidget(aziende, 1);
    }
    auto *ordine = new TendinaPopup<OrdinamentoPersonale>(
        QStringLiteral("ordina"), m_ordine,
        {OrdinamentoPersonale::numeroId, OrdinamentoPersonale::cognome},
        [](const OrdinamentoPersonale &o) { return etichettaOrdinamentoPersonale(o); },
        [self, poi](const OrdinamentoPersonale &o) { poi([self, o] { self->m_ordine = o; }); },
        false, m_postoFiltri);
    ordine->setObjectName(QStringLiteral("personale_ordina"));
    riga->addWidget(ordine, 1);
    // The role filter is offered only when at least one person has a role to filter by.
    m_postoFiltroIncarico->setVisible(qualcunoConIncarichi(m_incarichi));
    if (m_postoFiltroIncarico->isVisible()) {
        auto *filtro = new TendinaPopup<FiltroIncarico>(
            QStringLiteral("incarico"), m_filtro,
            {FiltroIncarico::tutti, FiltroIncarico::conIncarico, FiltroIncarico::datori},
            [](const FiltroIncarico &f) { return etichettaFiltroIncarico(f); },
            [self, poi](const FiltroIncarico &f) { poi([self, f] { self->m_filtro = f; }); }, false,
            m_postoFiltroIncarico);
        filtro->setObjectName(QStringLiteral("personale_incarico"));
        m_postoFiltroIncarico->layout()->addWidget(filtro);
    }
}

// Hands the list to the model as keys, rows and the set of changed keys. The key is the document
// path, which stays the same when a person's data or place changes.
void HRDipendentiSearchV2Widget::costruisciElenco(const QList<InfoUtentiRecord> &elenco) {
    m_mostratiOra = elenco;
    // Only the rows whose person or roles changed are made anew.
    QStringList chiavi;
    QSet<QString> viste;
    QList<RigaPersonale> righe;
    QSet<QString> cambiate;
    chiavi.reserve(elenco.size());
    righe.reserve(elenco.size());
    for (const InfoUtentiRecord &r : elenco) {
        const QString chiave = r.reference().path();
        // A key may appear once in the model: if a person comes twice, the first occurrence wins.
        if (viste.contains(chiave))
            continue;
        viste.insert(chiave);
        RigaPersonale riga{r, incarichiDi(m_incarichi, r.email())};
        const int prima = m_righe->rowOf(chiave);
        if (prima >= 0) {
            const RigaPersonale &vecchia = m_righe->value(prima);
            // Roles are compared apart from the record, since they come from another query and can
            // change while the person's document does not.
            if (vecchia.record.snapshotData() != r.snapshotData() ||
                vecchia.incarichi != riga.incarichi)
                cambiate.insert(chiave);
        }
        chiavi << chiave;
        righe << riga;
    }
    // Must be read before update, which fills the model.
    const bool primaVolta = m_righe->rowCount() == 0;
    // A kept row widget carries the name of its former place. If someone is inserted at the top,
    // the old dipendente_0 must become dipendente_1, hence the renaming below.
    m_righe->update(chiavi, righe, cambiate);
    // The first rows are made at the next turn, not in the one that read the people.
    if (!primaVolta)
        m_vista->layoutNow();
    // Rows are named by their place in the list.
    for (int i = 0; i < chiavi.size(); ++i)
        if (QWidget *w = m_vista->rowWidget(chiavi[i]))
            w->setObjectName(QStringLiteral("dipendente_%1").arg(i));
}

QList<QWidget *> HRDipendentiSearchV2Widget::righe() const {
    return m_vista->rowWidgets();
}

// Passes the person twice under the same key: as text for the route and as an object for the page.
// If the record cannot be serialized, the text is left out and the page still opens with the
// object.
void HRDipendentiSearchV2Widget::apriScheda(const InfoUtentiRecord &record) {
    const QVariant valore = QVariant::fromValue(record);
    const QString chiave = QStringLiteral("infoUtentiHRGestDipendente");
    QMap<QString, QString> parametri;
    if (const std::optional<QString> testo = serializeParam(valore, ParamType::Document))
        parametri.insert(chiave, *testo);
    AppRouter::of(this)->pushNamed(QStringLiteral("HRGestioneUtenteV2"), parametri,
                                   {{chiave, valore}});
}

// Suggestions follow each keystroke at once, while the search waits for a pause. With keys at 0,
// 100 and 200 ms, one search runs at about 350 ms.
void HRDipendentiSearchV2Widget::testoModificato() {
    aggiornaSuggerimenti();
    // Only the last keystroke's timer may run the search.
    QPointer<HRDipendentiSearchV2Widget> self(this);
    m_timerRicerca = core::clock().schedule(kAttesaRicerca, [self] {
        if (self)
            self->eseguiRicerca();
    });
}

// The fuzzy match covers company, name and surname. The number is not among its terms: it is given
// separately to risultatiCercaPersonale, together with the typed text and the matches.
QList<InfoUtentiRecord> HRDipendentiSearchV2Widget::cerca(const QString &testo) const {
    const std::function<QStringList(const InfoUtentiRecord &)> termini =
        [](const InfoUtentiRecord &r) {
            return QStringList{r.azienda(), r.name(), r.surname()};
        };
    const QList<InfoUtentiRecord> trovati = cercaFuzzy(m_mostrati, termini, testo);
    return risultatiCercaPersonale<InfoUtentiRecord>(m_mostrati, testo, trovati,
                                                     accessori().numero);
}

// Reads the field when the timer fires, not when the key was pressed. The results and the flag are
// set before the notification, because the redraw it leads to uses both.
void HRDipendentiSearchV2Widget::eseguiRicerca() {
    m_testoCercato = m_cerca->text();
    m_risultati = cerca(m_testoCercato);
    FFAppState::instance().ricercaAttiva = true;
    FFAppState::instance().notifyListeners();
}

// Gives the surnames containing the typed text, ignoring case and in list order: "ros" finds both
// Rossi and De Rosa. People sharing a surname each add an entry, and an empty field gives none.
QStringList HRDipendentiSearchV2Widget::suggerimenti() const {
    const QString testo = m_cerca->text();
    QStringList out;
    if (testo.isEmpty())
        return out;
    for (const InfoUtentiRecord &r : m_mostrati) {
        if (r.surname().contains(testo, Qt::CaseInsensitive))
            out << r.surname();
    }
    return out;
}

void HRDipendentiSearchV2Widget::aggiornaSuggerimenti() {
    // Without focus the list counts as empty, so a redraw caused by new data does not open
    // suggestions over the page.
    const QStringList opzioni = m_cerca->hasFocus() ? suggerimenti() : QStringList();
    if (opzioni != m_suggerimenti->options())
        m_suggerimenti->setOptions(opzioni);
    m_suggerimenti->setVisible(!opzioni.isEmpty());
    if (!opzioni.isEmpty()) {
        // The list belongs to the page and not to the field, so the position is converted to page
        // coordinates, 2 pixels below the field; raise() puts it above its siblings.
        m_suggerimenti->move(m_cerca->mapTo(this, QPoint(0, m_cerca->height() + 2)));
        m_suggerimenti->raise();
    }
}

void HRDipendentiSearchV2Widget::scegliSuggerimento(const QString &testo) {
    m_cerca->setText(testo);
    // Focus must go before ridisegna, which ends in aggiornaSuggerimenti: with the field still
    // focused the chosen surname would match itself and reopen the list.
    m_cerca->clearFocus();
    m_suggerimenti->setOptions({});
    m_suggerimenti->hide();
    ridisegna();
}

// A click that reaches the page itself takes the focus from any field inside it, which also closes
// the suggestions.
void HRDipendentiSearchV2Widget::mousePressEvent(QMouseEvent *event) {
    if (QWidget *campo = QApplication::focusWidget(); campo && isAncestorOf(campo)) {
        campo->clearFocus();
        aggiornaSuggerimenti();
    }
    QWidget::mousePressEvent(event);
}

void HRDipendentiSearchV2Widget::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // A resize moves the field but not the floating list, so an open one is placed again.
    if (m_suggerimenti->isVisible())
        m_suggerimenti->move(m_cerca->mapTo(this, QPoint(0, m_cerca->height() + 2)));
}

// Collects the companies one may invite for, then opens the sheet. An administrator gets all the
// named ones in order, others their own company and its group. The reads suspend the coroutine, so
// what is needed afterwards lives in locals and the page is checked before it is used again.
QCoro::Task<void> HRDipendentiSearchV2Widget::apriInviti() {
    QPointer<HRDipendentiSearchV2Widget> self(this);
    QStringList aziende;
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString propria = utente ? utente->azienda() : QString();
    if (isAmministratoreCorrente()) {
        QCoro::Task<core::Result<QList<AziendePubblicheRecord>>> lettura =
            queryAziendePubblicheRecordOnce(QueryOptions{});
        const core::Result<QList<AziendePubblicheRecord>> lette = co_await std::move(lettura);
        if (lette) {
            for (const AziendePubblicheRecord &r : *lette) {
                const QString nome = r.azienda().trimmed();
                // Blank names and the entry TUTTE are left out, as neither is a single company to
                // invite for.
                if (!nome.isEmpty() && nome != QLatin1String("TUTTE"))
                    aziende << nome;
            }
            std::sort(aziende.begin(), aziende.end());
        }
    } else if (!propria.isEmpty()) {
        QueryOptions opzioni;
        opzioni.queryBuilder = [propria](db::Query q) {
            return q.where(QStringLiteral("azienda"), db::Op::Equal, propria);
        };
        opzioni.singleRecord = true;
        const core::Result<QList<ListeRecord>> lette = co_await queryListeRecordOnce(opzioni);
        // A failed read and a missing document both give an empty group, so the user's own company
        // is still passed on.
        const QStringList gruppo =
            lette && !lette->isEmpty() ? lette->first().aziendeGrup() : QStringList();
        aziende = nomiAziendeDelGruppo(propria, gruppo);
    }
    // The page may have been closed during the reads; there is then no window for a message or a
    // sheet.
    if (!self)
        co_return;
    // Starts true so that an empty list counts as blank too. An administrator's failed read or a
    // user without a company ends here with the message, while one real name among blanks is
    // enough to go on.
    bool tutteVuote = true;
    for (const QString &a : std::as_const(aziende))
        tutteVuote = tutteVuote && a.trimmed().isEmpty();
    if (tutteVuote) {
        ui::showMessage(self->window(), QStringLiteral("Profilo non ancora caricato, riprova"));
        co_return;
    }
    co_await apriInvitiDipendenti(self, aziende);
}

} // namespace orv
