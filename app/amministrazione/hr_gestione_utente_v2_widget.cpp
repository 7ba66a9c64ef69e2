/*
 * Builds the page for one employee: a head with the person's data, a row of three tabs, the area
 * of the chosen tab and a bar at the bottom. Record changes and tab changes both end in
 * aggiorna(), which either waits or hands the current record to corpo(). From there the head is
 * built anew, the tabs are built once, and areaScelta() keeps or replaces the panel below them.
 * The roles row in the head does not draw on the employee record alone: it runs its own account
 * query by email and company.
 */
#include "amministrazione/hr_gestione_utente_v2_widget.h"

#include "amministrazione/consulenti/logica_consulenti.h"
#include "amministrazione/posto_pagina.h"
#include "backend/backend.h"
#include "componenti_a/componenti/hr/barra_pending/barra_pending_hr.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "componenti_a/componenti/hr/pannello_credenziali_utente/pannello_credenziali_utente_widget.h"
#include "componenti_a/componenti/hr/pannello_orari_utente/pannello_orari_utente_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_utenti/pannello_abitudini_utente_widget.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Stands in the head for an ID, company or job that has no value.
const QString kTrattino = QStringLiteral("—");

// The last string is the object name of the row, by which it can be found among the children; it
// is not shown to the user.
QWidget *rigaTesta(const QString &etichetta, const QString &valore, const QString &nome,
                   QWidget *parent) {
    auto *r = new RowInfoLabelWidget(etichetta, valore, false, {}, parent);
    r->setObjectName(nome);
    return r;
}

} // namespace

// The row first shows the summary for no account, then replaces it with each answer of the account
// query. An error puts the standard read-error text in its place.
RigaIncarichi::RigaIncarichi(QString email, QString azienda, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("testa_incarichi"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // This has to come after the layout is set and before the query starts: mostra() adds to
    // layout(), and the error callback uses m_riga without testing it for null.
    mostra(std::nullopt);
    // Without an email there is no account to look up, so the row stays on the summary for no
    // account.
    if (email.isEmpty())
        return;
    QueryOptions opzioni;
    // The employee's company in the query: a server refuses other companies' accounts.
    opzioni.queryBuilder = [email, azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("email")), db::Op::Equal, db::Value(email))
            .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    opzioni.singleRecord = true;
    // The callbacks hold a guarded pointer because an answer may arrive after the row is
    // destroyed. The pointer is then null and the answer is dropped.
    QPointer<RigaIncarichi> self(this);
    m_sottoscrizione = queryUsersRecord(opzioni).subscribe(
        [self](const QList<UsersRecord> &lista) {
            if (self)
                self->mostra(lista.isEmpty() ? std::nullopt : std::optional(lista.first()));
        },
        [self](const core::StreamError &) {
            // The query ended without an answer: the row says so instead of "none".
            if (!self)
                return;
            // Hidden at once because deleteLater() acts only when control is back in the event
            // loop; until then the old and new rows would both be visible.
            self->m_riga->hide();
            self->m_riga->deleteLater();
            self->m_riga = new RowInfoLabelWidget(QStringLiteral("Incarichi"),
                                                  ErroreLettura::testoStandard(), false, {}, self);
            self->layout()->addWidget(self->m_riga);
        });
}

// Gives an empty string when m_riga is null or of another type, since qobject_cast returns null in
// both cases.
QString RigaIncarichi::valoreMostrato() const {
    const auto *r = qobject_cast<RowInfoLabelWidget *>(m_riga);
    return r ? r->valoreMostrato() : QString();
}

// Replaces the whole inner row instead of changing its text. A missing account goes through the
// same summary function with empty values, so both cases share one wording source.
void RigaIncarichi::mostra(const std::optional<UsersRecord> &account) {
    const QString testo =
        account
            ? riassuntoIncarichi(account->aziendeGestiteRspp(), account->aziendeSeguiteMedico(),
                                 account->figureEsterne(), account->incaricoAl(), account->isRspp())
            : riassuntoIncarichi({}, {}, {}, QString(), false);
    if (m_riga) {
        m_riga->hide();
        m_riga->deleteLater();
    }
    m_riga = new RowInfoLabelWidget(QStringLiteral("Incarichi"), testo, false, {}, this);
    layout()->addWidget(m_riga);
}

// Builds a complete new head on each call, including a new RigaIncarichi and so a new account
// query when there is an email. Without a record it still returns all the rows, filled with
// fallbacks.
QWidget *datiInTestaPersona(QWidget *context, const std::optional<InfoUtentiRecord> &record) {
    const auto tema = TesselFlowTheme::of(context);
    auto *testa = new QWidget(context);
    testa->setObjectName(QStringLiteral("testa_persona"));
    auto *col = new QVBoxLayout(testa);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const QString nome = record ? fullName(record->name(), record->surname()) : QString();
    QLabel *titolo = testoConStile(nome.isEmpty() ? QStringLiteral("nome cognome") : nome,
                                   tema->titleMedium(), testa);
    titolo->setObjectName(QStringLiteral("testa_nome"));
    titolo->setAlignment(Qt::AlignCenter);
    titolo->setWordWrap(true);
    // Room for two lines of the wrapped name plus 4 pixels: with a line spacing of 20 the limit is
    // 44. A longer name cannot push the rows below further down.
    titolo->setMaximumHeight(titolo->fontMetrics().lineSpacing() * 2 + 4);
    col->addWidget(titolo);
    // A missing record counts as 0, and 0 or less shows the dash; 42 shows "42".
    const qint64 id = record ? record->idUtente() : 0;
    col->addWidget(rigaTesta(QStringLiteral("ID"), id > 0 ? QString::number(id) : kTrattino,
                             QStringLiteral("testa_id"), testa));
    const QString azienda = record ? record->azienda() : QString();
    col->addWidget(rigaTesta(QStringLiteral("Azienda"), azienda.isEmpty() ? kTrattino : azienda,
                             QStringLiteral("testa_azienda"), testa));
    // Trimmed first, so a value made only of spaces also shows the dash.
    const QString livello = record ? record->livelloGestione().trimmed() : QString();
    col->addWidget(rigaTesta(QStringLiteral("Mansione"),
                             livello.isEmpty() ? kTrattino : etichettaMansione(livello),
                             QStringLiteral("testa_mansione"), testa));
    col->addWidget(new RigaIncarichi(record ? record->email() : QString(),
                                     record ? record->azienda() : QString(), testa));
    // Unlike the ID, grade 0 is shown as a number: without a record the row begins with "0 · "
    // followed by the role text for 0.
    const qint64 grado = record ? record->grado() : 0;
    col->addWidget(
        rigaTesta(QStringLiteral("Grado"),
                  QString::number(grado) + QStringLiteral(" · ") + ruoloLeggibile(grado, QString()),
                  QStringLiteral("testa_grado"), testa));
    // The test of the record comes first in both calls, so a missing record reads as "No" and is
    // never dereferenced.
    const auto siNo = [](bool v) { return v ? QStringLiteral("Sì") : QStringLiteral("No"); };
    col->addWidget(rigaTesta(QStringLiteral("Salta livello"), siNo(record && record->saltaGrado()),
                             QStringLiteral("testa_salta"), testa));
    col->addWidget(rigaTesta(QStringLiteral("Esente da timbrature"),
                             siNo(record && record->noTimb()), QStringLiteral("testa_esente"),
                             testa));
    return testa;
}

HRGestioneUtenteV2Widget::HRGestioneUtenteV2Widget(
    std::optional<InfoUtentiRecord> infoUtentiHRGestDipendente, QWidget *parent)
    : QWidget(parent)
    , m_infoUtentiHRGestDipendente(std::move(infoUtentiHRGestDipendente)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(this)->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 0);
    col->setSpacing(8);
    // Makes an empty slot with its own layout, so that its content can be swapped without
    // disturbing the order of the page. Only the area slot gets a stretch, and so takes the height
    // left over.
    const auto posto = [&](int stretch) {
        auto *w = new QWidget(this);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        col->addWidget(w, stretch);
        return w;
    };
    m_postoTesta = posto(0);
    m_postoSchede = posto(0);
    m_postoArea = posto(1);
    BarraPendingHR::Opzioni opzioni;
    opzioni.tingeBack = true;
    col->addWidget(new BarraPendingHR(opzioni, this));

    m_schede = new ui::TabController(3, 0, this);
    connect(m_schede, &ui::TabController::indexChanged, this, [this] {
        // Forgetting the shown area forces a rebuild even if aggiorna() returns early. If the user
        // goes from tab 0 to 1 and back while the record is awaited, the area is still built again
        // once it arrives.
        m_areaMostrata.reset();
        aggiorna();
    });
    // Created after the slots and the tab controller, because aggiorna() uses them all as soon as
    // a change is signalled.
    m_segui = new SeguiDipendente(m_infoUtentiHRGestDipendente, true, this);
    connect(m_segui, &SeguiDipendente::cambiato, this, &HRGestioneUtenteV2Widget::aggiorna);
    // Draws the state already there, without waiting for the first cambiato signal.
    aggiorna();
}

// The wait indicator appears only when the head slot has nothing yet. In a later wait the head,
// tabs and area already on screen stay as they are.
void HRGestioneUtenteV2Widget::aggiorna() {
    if (m_segui->inAttesa()) {
        if (!m_testa) {
            svuotaPostoPagina(m_postoTesta);
            m_testa = new AttesaStandard(m_postoTesta);
            m_postoTesta->layout()->addWidget(m_testa);
            m_postoTesta->layout()->setAlignment(m_testa, Qt::AlignCenter);
        }
        return;
    }
    corpo(m_segui->record());
}

void HRGestioneUtenteV2Widget::corpo(const std::optional<InfoUtentiRecord> &record) {
    svuotaPostoPagina(m_postoTesta);
    m_testa = datiInTestaPersona(m_postoTesta, record);
    m_postoTesta->layout()->addWidget(m_testa);
    // The bar is kept across record updates, so its buttons and their connections are made once.
    // It is first built here, so no tabs show during the first wait.
    if (!m_barraSchede) {
        m_barraSchede = selettoreAree(m_postoSchede);
        m_postoSchede->layout()->addWidget(m_barraSchede);
    }
    areaScelta(record);
}

// The position of a button is its tab index, so the labels, the object names and the values of
// AreaScheda must keep the same order.
QWidget *HRGestioneUtenteV2Widget::selettoreAree(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("selettore_aree"));
    barra->setFixedHeight(48);
    auto *l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const QStringList etichette{QStringLiteral("Credenziali"), QStringLiteral("Alimentari"),
                                QStringLiteral("Orari")};
    const QStringList nomi{QStringLiteral("scheda_credenziali"), QStringLiteral("scheda_abitudini"),
                           QStringLiteral("scheda_orari")};
    QList<QPushButton *> bottoni;
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(etichette.at(i), barra);
        b->setObjectName(nomi.at(i));
        b->setFlat(true);
        b->setFixedHeight(48);
        b->setFont(tema->titleSmall().toFont());
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, i] { m_schede->animateTo(i); });
        l->addWidget(b, 1);
        bottoni << b;
    }
    const QString grigio = tema->secondaryText().name();
    const QString teal = tema->tealPrimaryV2().name();
    // Recolours all the buttons for one index: with 1 chosen, the second gets black text and a 3
    // pixel teal line, the others grey text and a line of 0 pixels.
    const auto colora = [bottoni, grigio, teal](int scelto) {
        for (int i = 0; i < bottoni.size(); ++i) {
            const bool si = i == scelto;
            bottoni.at(i)->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; border: none; border-bottom: %2px solid "
                               "%3; background: transparent; }")
                    .arg(si ? QStringLiteral("black") : grigio)
                    .arg(si ? 3 : 0)
                    .arg(teal));
        }
    };
    // The signal reports only later changes, so the starting tab is coloured by hand.
    colora(m_schede->index());
    // With the bar as context the connection ends when the bar is destroyed, and the captured
    // button pointers, its children, are not used after that.
    connect(m_schede, &ui::TabController::indexChanged, barra, colora);
    return barra;
}

// Passes a new record to the panel on screen when it can, otherwise empties the slot and builds
// the panel for the chosen tab.
void HRGestioneUtenteV2Widget::areaScelta(const std::optional<InfoUtentiRecord> &record) {
    const auto scelta = static_cast<AreaScheda>(m_schede->index());
    // The same area on a new version of the record: it follows without
    // starting again (its key stays the same).
    if (m_area && m_areaMostrata == scelta) {
        // Only the credentials and hours panels take a new record in place. The habits area is a
        // scroll area, matches neither cast, and is built again on each update.
        if (auto *c = qobject_cast<PannelloCredenzialiUtenteWidget *>(m_area.data())) {
            c->impostaRecord(record);
            return;
        }
        if (auto *o = qobject_cast<PannelloOrariUtenteWidget *>(m_area.data())) {
            o->impostaRecord(record);
            return;
        }
    }
    svuotaPostoPagina(m_postoArea);
    QWidget *area = nullptr;
    switch (scelta) {
    case AreaScheda::credenziali:
        area = new PannelloCredenzialiUtenteWidget(record, false, m_postoArea);
        area->setObjectName(QStringLiteral("area-credenziali"));
        break;
    case AreaScheda::abitudini: {
        auto *scorrimento = new QScrollArea(m_postoArea);
        scorrimento->setObjectName(QStringLiteral("area-abitudini"));
        scorrimento->setWidgetResizable(true);
        scorrimento->setFrameShape(QFrame::NoFrame);
        scorrimento->viewport()->setAutoFillBackground(false);
        // Created without a parent because setWidget() below makes the scroll area its owner.
        auto *pannello = new PannelloAbitudiniUtenteWidget(record, false);
        pannello->setAutoFillBackground(false);
        scorrimento->setWidget(pannello);
        area = scorrimento;
        break;
    }
    case AreaScheda::orari:
        area = new PannelloOrariUtenteWidget(record, false, m_postoArea);
        area->setObjectName(QStringLiteral("area-orari"));
        break;
    }
    // Panel and tab are stored together, since the next call compares both to decide whether the
    // panel can be kept.
    m_area = area;
    m_areaMostrata = scelta;
    m_postoArea->layout()->addWidget(area);
}

} // namespace orv
