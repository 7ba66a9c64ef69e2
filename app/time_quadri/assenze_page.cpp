/*
 * Shows one company's absences for one month, with a company selector, month arrows and filters by
 * name and type. Rows are fetched for the company in effect, put in a keyed model, passed through
 * a filter model and drawn as cards; a spinner or a message takes the list's place when there is
 * nothing to list. Start-up is queued by the constructor, waits for the user's identity, settles
 * the company and then runs the first load, so saved choices must be restored before it.
 * Coroutines hold a guarded pointer and check it after a wait before touching the page again.
 */
#include "time_quadri/assenze_page.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/pull_to_refresh.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "time_quadri/pillola_assenza.h"
#include "time_quadri/sheet_assenza.h"
#include "time_quadri/sheet_non_giustificata.h"
#include "time_utenti/attesa_identita.h"
#include "time_utenti/malattia/mostra_sheet_malattia.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace orv {

namespace {

// A row's key: the absence's id, else the company, the person and the
// run's first day (numbers repeat across companies).
QString chiaveRigaAssenza(const QString &azienda, const RigaAssenza &r) {
    // The two prefixes keep the kinds of key apart: id 12 gives "a_12", while a run without an id
    // gives "ng_" followed by company, person and start.
    if (r.id)
        return QStringLiteral("a_") + *r.id;
    return QStringLiteral("ng_") + azienda + QLatin1Char('_') + QString::number(r.idUtente) +
           QLatin1Char('_') + r.inizio.toString(Qt::ISODateWithMs);
}

// Decides whether a row that keeps its key is reported to the model as changed. A field drawn by
// rigaWidget has to be compared here, otherwise a kept card could go on showing the old value.
bool stessaRigaAssenza(const RigaAssenza &a, const RigaAssenza &b) {
    return a.idUtente == b.idUtente && a.nome == b.nome && a.tipo == b.tipo &&
           a.inizio == b.inizio && a.fine == b.fine && a.id == b.id &&
           a.protocollo == b.protocollo && a.numeroDocumenti == b.numeroDocumenti;
}

// Values of the type filter. The empty first entry stands for no filter on type, and the
// constructor swaps its label by position, so it must stay first.
const QStringList kTipiFiltro = {QString(),
                                 QStringLiteral("Malattia"),
                                 QStringLiteral("Lutto Familiare"),
                                 QStringLiteral("Donazione sangue"),
                                 QStringLiteral("Infortunio sul lavoro"),
                                 QStringLiteral("Permessi elettorali"),
                                 QStringLiteral("Legge 104/92"),
                                 QStringLiteral("Congedo parentale"),
                                 kNonGiustificata};

// A row card: white, or tinted for an unjustified run; framed while in progress.
class RigaCard : public AreaCliccabile {
public:
    RigaCard(QColor sfondo, std::optional<QColor> bordo, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent)
        , m_sfondo(sfondo)
        , m_bordo(bordo) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_bordo ? QPen(*m_bordo, 1.5) : Qt::NoPen);
        p.setBrush(m_sfondo);
        // The 1.5 pen straddles the outline, 0.75 on each side, so the inset of 1 keeps the frame
        // from being cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

private:
    QColor m_sfondo;
    std::optional<QColor> m_bordo;
};

// Fills the body's place with an icon above a text, held in the middle by a stretch at each end.
// The object name goes to the label, not to the returned container.
QWidget *messaggioCentrato(const QString &icona, const QString &testo, QColor colore,
                           const QString &nome, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->addStretch();
    col->addWidget(iconaWidget(FFIcon{icona, 40, colore}, w), 0, Qt::AlignHCenter);
    QLabel *l = testoConStile(testo, tema->bodyMedium().override({.color = colore}), w);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
    col->addStretch();
    return w;
}

} // namespace

// Builds the fixed frame once. Only the selector and the message or spinner are recreated later,
// inside the two layouts reserved for them. The route's company is just stored here, because
// checking it needs the user's record.
AssenzePage::AssenzePage(std::optional<QString> azienda, QWidget *parent)
    : QWidget(parent)
    , m_azienda(std::move(azienda)) {
    setObjectName(QStringLiteral("assenze_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    m_mese = core::romeDate(core::clock().now());
    // m_mese holds the first day of a month, and carica relies on it: the value itself is the
    // start of the period and the last day is derived from it.
    m_mese = QDate(m_mese.year(), m_mese.month(), 1);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(10);
    QLabel *titolo = testoConStile(QStringLiteral("Assenze"),
                                   tema->titleLarge().override({.fontWeight = 700}), this);
    titolo->setObjectName(QStringLiteral("titolo_pagina"));
    col->addWidget(titolo);

    m_postoSelettore = new QVBoxLayout();
    col->addLayout(m_postoSelettore);

    QPointer<AssenzePage> self(this);
    // Capturing by reference is fine for this helper, which is called only inside the constructor.
    // The click action outlives it and therefore copies the guarded pointer and the step.
    const auto freccia = [&](const QString &icona, int passo, const QString &nome,
                             const QString &suggerimento) {
        TesselFlowIconButton::Settings s;
        s.icon = FFIcon{icona, 24, tema->primaryText()};
        s.buttonSize = 40;
        s.borderRadius = 20;
        s.fillColor = tema->whiteBgV2();
        auto *b = new TesselFlowIconButton(
            s,
            [self, passo]() -> QCoro::Task<void> {
                if (self)
                    co_await self->cambiaMese(passo);
            },
            this);
        b->setObjectName(nome);
        b->setToolTip(ui::plainToolTip(suggerimento));
        return b;
    };
    auto *barraMese = new QHBoxLayout();
    m_precedente = freccia(QStringLiteral("chevron_left"), -1, QStringLiteral("mese_precedente"),
                           QStringLiteral("Mese precedente"));
    m_successivo = freccia(QStringLiteral("chevron_right"), 1, QStringLiteral("mese_successivo"),
                           QStringLiteral("Mese successivo"));
    m_etichettaMese = testoConStile(QString(), tema->titleMedium(), this);
    m_etichettaMese->setObjectName(QStringLiteral("etichetta_mese"));
    m_etichettaMese->setAlignment(Qt::AlignCenter);
    barraMese->addWidget(m_precedente);
    barraMese->addWidget(m_etichettaMese, 1);
    barraMese->addWidget(m_successivo);
    col->addLayout(barraMese);

    // Filters: they work on the loaded rows only.
    auto *filtri = new QHBoxLayout();
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("cerca_dipendente"));
    m_cerca->setPlaceholderText(QStringLiteral("Cerca dipendente"));
    m_cerca->setMinimumHeight(44);
    m_cerca->addAction(QIcon(iconPixmap(QStringLiteral("search"), 20, tema->grayTextV2())),
                       QLineEdit::LeadingPosition);
    connect(m_cerca, &QLineEdit::textChanged, this, [this](const QString &testo) {
        m_filtroNome = testo;
        ridisegnaCorpo();
    });
    filtri->addWidget(m_cerca, 3);
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Tutti i tipi");
    stile.height = 44;
    stile.elevation = 0;
    stile.borderWidth = 1;
    stile.borderColor = tema->grayBottoni();
    stile.textStyle = tema->bodyMedium();
    // Labels and values are matched by position, so the list is copied whole and only the label of
    // the empty value is replaced.
    QStringList etichette = kTipiFiltro;
    etichette[0] = QStringLiteral("Tutti i tipi");
    auto *tipo = TesselFlowDropDown<QString>::single(
        &m_sceltaTipo, kTipiFiltro, etichette,
        [self](const std::optional<QString> &scelto) {
            if (!self)
                return;
            // A cleared choice becomes the empty string, the same value as the "Tutti i tipi"
            // entry.
            self->m_filtroTipo = scelto.value_or(QString());
            self->ridisegnaCorpo();
        },
        stile, this);
    tipo->setObjectName(QStringLiteral("filtro_tipo"));
    filtri->addWidget(tipo, 2);
    col->addLayout(filtri);

    m_postoCorpo = new QVBoxLayout();
    col->addLayout(m_postoCorpo, 1);
    // The list lives as long as the page: a reload or a filter keeps the
    // cards of the rows that stay.
    m_modelloRighe = new ui::KeyedListModel<RigaElencoAssenze>(this);
    m_filtroRighe = new ui::RowFilter(this);
    m_filtroRighe->setSourceModel(m_modelloRighe);
    // Each row is passed to filtra as a list of one and stays when something comes back, so the
    // matching rules live in one place. The filter fields are read at call time; after they
    // change, refilter must run, which ridisegnaCorpo does.
    m_filtroRighe->setPredicate([this](int riga) {
        return !filtra({m_modelloRighe->value(riga).riga}, m_filtroNome, m_filtroTipo).isEmpty();
    });
    m_elenco = new ui::LongListView(this);
    m_elenco->setObjectName(QStringLiteral("elenco_assenze"));
    m_elenco->setSpacing(8);
    m_elenco->setListMargins(QMargins(0, 0, 0, 8));
    m_elenco->setEstimatedRowHeight(80);
    m_elenco->setAutoFillBackground(false);
    m_elenco->viewport()->setAutoFillBackground(false);
    m_elenco->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    m_elenco->setRowFactory([self](const QModelIndex &i, QWidget *parent) -> QWidget * {
        if (!self)
            return nullptr;
        // The index belongs to the filtered model and has to be mapped back before reading the
        // value. With the first source row filtered out, shown row 0 is source row 1. The card is
        // named by its shown place.
        const RigaElencoAssenze &r =
            self->m_modelloRighe->value(self->m_filtroRighe->mapToSource(i).row());
        return self->rigaWidget(r.riga, r.inCorso, i.row(), parent);
    });
    m_elenco->setModel(m_filtroRighe);
    ui::installPullToRefresh(m_elenco, [self] {
        if (self)
            self->ricaricaSeFermo();
    });
    // The list and the spinner or message share one layout; ridisegnaCorpo decides which of them
    // is visible.
    m_elenco->hide();
    m_postoCorpo->addWidget(m_elenco);
    col->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));

    ridisegna();
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &AssenzePage::ricaricaSeFermo);
    // Queued so that the start-up runs from the event loop, after the constructor's caller has had
    // time to call riprendiScelte. With the page as context, the call is dropped if the page is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { static_cast<void>(avvio()); }, Qt::QueuedConnection);
}

namespace {

// The content of the opaque value handed out by scelte. The type is local to this source, so other
// code can store the value but not look inside.
struct ScelteAssenze {
    std::optional<QString> azienda;
    QDate mese;
    QString nome;
    QString tipo;
};

} // namespace

std::any AssenzePage::scelte() const {
    // Saves the company picked by hand rather than the one in effect, so a company that came from
    // the route or the user's record is not turned into a choice.
    return ScelteAssenze{m_aziendaScelta, m_mese, m_filtroNome, m_filtroTipo};
}

void AssenzePage::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, and such a value is ignored.
    const auto *s = std::any_cast<ScelteAssenze>(&scelte);
    if (!s || m_avviata)
        return;
    // Taken before the start-up's first load, which reads them.
    m_aziendaScelta = s->azienda;
    if (s->mese.isValid())
        m_mese = s->mese;
    // m_filtroNome is not assigned here: when the text differs, setText emits textChanged and the
    // handler connected in the constructor stores it.
    m_cerca->setText(s->nome);
    m_filtroTipo = s->tipo;
    // The reverse of the dropdown handler's conversion: the empty type goes back to being no
    // choice.
    m_sceltaTipo.setValue(s->tipo.isEmpty() ? std::nullopt : std::optional<QString>(s->tipo));
    ridisegna();
}

void AssenzePage::ricaricaSeFermo() {
    // Like the month buttons: nothing while a load runs or before the start-up.
    if (m_avviata && !m_caricamento)
        static_cast<void>(carica());
}

QString AssenzePage::livello() const {
    const std::optional<UsersRecord> r = currentUserRecord();
    return r ? r->livelloGestione() : QString();
}

// Empty while there is no user record. A route's company is compared only when it is not empty, so
// it cannot match by accident in that state.
QString AssenzePage::aziendaPropria() const {
    const std::optional<UsersRecord> r = currentUserRecord();
    return r ? r->azienda() : QString();
}

// The company picked in the selector wins, then the route's company once avvio has accepted it,
// then the user's own. A blank pick counts as none: with a pick of spaces, route B and own company
// A, the result is B.
QString AssenzePage::aziendaInEffetto() const {
    if (m_aziendaScelta && !m_aziendaScelta->trimmed().isEmpty())
        return m_aziendaScelta->trimmed();
    if (!m_aziendaParametro.isEmpty())
        return m_aziendaParametro;
    return aziendaPropria();
}

QCoro::Task<void> AssenzePage::avvio() {
    QPointer<AssenzePage> self(this);
    // The visibility set depends on the user's record: wait for it (bounded).
    std::optional<UsersRecord> gia = currentUserRecord();
    core::Stream<std::optional<UsersRecord>> utenti = authenticatedUserStream();
    co_await attesaIdentita(std::move(gia), std::move(utenti));
    if (!self)
        co_return;
    // A record may arrive or change after the wait has ended, so each emission tries to load the
    // companies again. Once the list is filled, caricaAziende returns at once.
    m_sottoscrizioneUtente =
        authenticatedUserStream().subscribe([self](const std::optional<UsersRecord> &) {
            if (self)
                static_cast<void>(self->caricaAziende());
        });
    // The route's company is shown only when it is the user's own or one of
    // the group the user may switch to.
    const QString parametro = m_azienda.value_or(QString()).trimmed();
    if (!parametro.isEmpty()) {
        if (parametro != aziendaPropria()) {
            // The list has to be there before the check below, or a company of the group would be
            // refused. If it cannot be loaded it stays empty, the route's company is dropped and
            // the user's own is shown.
            co_await caricaAziende();
            if (!self)
                co_return;
        }
        // The user's own company is read again because the record can change during the wait.
        if (parametro == aziendaPropria() || m_aziende.contains(parametro))
            m_aziendaParametro = parametro;
    }
    // Raised just before the first load: from here riprendiScelte no longer applies choices and
    // ricaricaSeFermo begins to respond.
    m_avviata = true;
    co_await carica();
}

// Fetches the companies the user may switch to until one answer is not empty, then keeps that list
// for the page's life. A failed or empty answer changes nothing, so a later call can retry.
QCoro::Task<void> AssenzePage::caricaAziende() {
    if (!m_aziende.isEmpty())
        co_return;
    QPointer<AssenzePage> self(this);
    const QString azienda = aziendaPropria();
    const QString liv = livello();
    const core::Result<QStringList> risposta = co_await aziendeSelezionabili(azienda, liv);
    // The list is checked again after the wait because avvio and the subscription can have
    // requests under way together. The first useful answer wins and the other does not rebuild the
    // selector.
    if (!self || !risposta.ok() || risposta.value().isEmpty() || !m_aziende.isEmpty())
        co_return;
    m_aziende = risposta.value();
    ridisegnaSelettore();
}

// Loads in two steps: the ids the user may see, kept until the company changes, and then the
// month's rows. The loading flag is raised before the first redraw, so the arrows and the selector
// are disabled while the requests run. Each way out with the page still alive lowers the flag and
// redraws.
QCoro::Task<void> AssenzePage::carica() {
    QPointer<AssenzePage> self(this);
    m_caricamento = true;
    m_errore.reset();
    ridisegna();
    const QString azienda = aziendaInEffetto();
    if (!m_idPronti) {
        // For a level accepted here no ids are requested and the optional stays empty, which is
        // not the same as a set without ids.
        if (haMansionePersonale(livello())) {
            m_idVisibili.reset();
        } else {
            const QString email = currentUserEmail();
            const core::Result<QSet<qint64>> ids = co_await idSottoposti(azienda, email);
            if (!self)
                co_return;
            if (!ids.ok()) {
                // m_idPronti stays false on this path, so the next load asks for the ids again
                // instead of going on without them.
                m_errore = ids.error().message;
                m_caricamento = false;
                ridisegna();
                co_return;
            }
            m_idVisibili = ids.value();
        }
        m_idPronti = true;
    }
    const QDateTime primo = mezzanotte(m_mese);
    // One month forward and one day back gives the last day whatever the month's length: from the
    // first of February it goes to the first of March, then to February 28 or 29.
    const QDateTime ultimo = mezzanotte(m_mese.addMonths(1).addDays(-1));
    const QDateTime adesso = core::clock().now();
    const core::Result<QList<RigaAssenza>> righe =
        co_await righeAssenze(azienda, primo, ultimo, m_idVisibili, adesso);
    if (!self)
        co_return;
    // On failure the earlier rows stay in m_righe but are not seen, because ridisegnaCorpo puts
    // the error before the list. The next load clears the error.
    if (righe.ok())
        m_righe = righe.value();
    else
        m_errore = righe.error().message;
    m_caricamento = false;
    ridisegna();
}

QCoro::Task<void> AssenzePage::cambiaMese(int passo) {
    // Starting from a first day, adding months never has to shorten the day, and the year rolls
    // over by itself: December plus 1 is January of the next year.
    m_mese = m_mese.addMonths(passo);
    co_await carica();
}

// Picking the company already in effect does nothing, which avoids a needless reload.
void AssenzePage::cambiaAzienda(const QString &azienda) {
    if (azienda == aziendaInEffetto())
        return;
    m_aziendaScelta = azienda;
    // The visible ids were computed for the previous company and must be requested again. The rows
    // go too, before the redraw inside carica: keys of rows without an id contain the company in
    // effect, so old rows would be keyed under the new one.
    m_idPronti = false;
    m_idVisibili.reset();
    m_righe.clear();
    static_cast<void>(carica());
}

void AssenzePage::ridisegna() {
    m_etichettaMese->setText(etichettaMese(m_mese));
    // With the arrows off during a load, a click cannot start a second one whose answer might
    // arrive out of order.
    m_precedente->setEnabled(!m_caricamento);
    m_successivo->setEnabled(!m_caricamento);
    ridisegnaSelettore();
    ridisegnaCorpo();
}

void AssenzePage::ridisegnaSelettore() {
    if (m_selettore) {
        // This can run inside the dropdown's own callback, through cambiaAzienda and carica, so
        // deleting the row at once would destroy the menu while it is still executing. Hiding it
        // keeps it from showing beside its replacement until the event loop deletes it.
        m_selettore->hide();
        m_selettore->deleteLater();
        m_selettore = nullptr;
    }
    if (m_aziende.isEmpty())
        return;
    const auto tema = TesselFlowTheme::of(this);
    const QString inEffetto = aziendaInEffetto();
    // A company in effect that is not in the list is shown as no selection: with A and B listed
    // and C in effect, the menu displays its hint.
    m_sceltaAzienda.setValue(m_aziende.contains(inEffetto) ? std::optional(inEffetto)
                                                           : std::nullopt);
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Azienda");
    stile.height = 44;
    stile.elevation = 0;
    stile.borderWidth = 1;
    stile.borderColor = tema->grayBottoni();
    stile.textStyle = tema->bodyMedium();
    stile.disabled = m_caricamento;
    QPointer<AssenzePage> self(this);
    auto *riga = new QWidget(this);
    auto *h = new QHBoxLayout(riga);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(testoConStile(QStringLiteral("Azienda"), tema->bodyMedium(), riga));
    auto *menu = TesselFlowDropDown<QString>::single(
        &m_sceltaAzienda, m_aziende, std::nullopt,
        [self](const std::optional<QString> &scelta) {
            // A cleared selection is ignored, so the page keeps the company it has.
            if (self && scelta)
                self->cambiaAzienda(*scelta);
        },
        stile, riga);
    menu->setObjectName(QStringLiteral("selettore_azienda"));
    menu->setEnabled(!m_caricamento);
    h->addWidget(menu, 1);
    m_selettore = riga;
    m_postoSelettore->addWidget(riga);
}

// Turns the loaded rows into keys and values for the model, plus the set of keys whose content
// differs from what the model holds. All loaded rows go in, whatever the filters say; hiding is
// left to the filter model.
void AssenzePage::aggiornaElenco() {
    const QDateTime adesso = core::clock().now();
    const QString azienda = aziendaInEffetto();
    QStringList chiavi;
    QList<RigaElencoAssenze> righe;
    QSet<QString> viste;
    QSet<QString> cambiate;
    chiavi.reserve(m_righe.size());
    righe.reserve(m_righe.size());
    for (const RigaAssenza &r : std::as_const(m_righe)) {
        QString chiave = chiaveRigaAssenza(azienda, r);
        // Two runs that share a key still get a row each.
        for (int n = 2; viste.contains(chiave); ++n)
            chiave = chiaveRigaAssenza(azienda, r) + QLatin1Char('#') + QString::number(n);
        // The final key is recorded, suffix included, so three runs with key k become k, k#2 and
        // k#3. The numbers follow the order of m_righe.
        viste.insert(chiave);
        const RigaElencoAssenze nuova{r, r.inCorsoIl(adesso)};
        // The comparison reads the model's old value, so it has to come before update replaces it.
        // A key not found is a new row and is not listed as changed.
        const int prima = m_modelloRighe->rowOf(chiave);
        if (prima >= 0) {
            const RigaElencoAssenze &vecchia = m_modelloRighe->value(prima);
            // The progress flag is compared separately because it depends on the current time: a
            // row can start or stop being in progress with none of its fields changed.
            if (!stessaRigaAssenza(vecchia.riga, r) || vecchia.inCorso != nuova.inCorso)
                cambiate.insert(chiave);
        }
        chiavi << chiave;
        righe << nuova;
    }
    m_modelloRighe->update(chiavi, righe, cambiate);
}

// A kept card still bears the name of its earlier place. If a filter hides the first row, the card
// named riga_assenza_1 has to become riga_assenza_0.
void AssenzePage::nominaRighe() {
    // Rows are named by their place among those shown.
    for (int i = 0; i < m_filtroRighe->rowCount(); ++i) {
        // The key comes from the filtered model, in shown order, and leads to the card. A row with
        // no card is skipped, since rigaWidget names it when it is created.
        const QString chiave = m_filtroRighe->index(i, 0).data(ui::kRowKeyRole).toString();
        if (QWidget *w = m_elenco->rowWidget(chiave))
            w->setObjectName(QStringLiteral("riga_assenza_") + QString::number(i));
    }
}

// Brings the list up to date and then shows one thing: the spinner while loading, else the error,
// else the empty message, else the list. The rows are updated even when the list will be hidden.
void AssenzePage::ridisegnaCorpo() {
    if (m_corpo) {
        m_corpo->hide();
        m_corpo->deleteLater();
        m_corpo = nullptr;
    }
    const auto tema = TesselFlowTheme::of(this);
    // The model comes first because the filter's predicate reads its values. The explicit refilter
    // is needed too, as a change of search text or type leaves the model's rows as they were.
    aggiornaElenco();
    m_filtroRighe->refilter();
    // Rows that left go now, before a later load can bring back their keys.
    m_elenco->layoutNow();
    if (m_caricamento) {
        auto *w = new QWidget(this);
        auto *l = new QVBoxLayout(w);
        auto *cerchio = new CerchioAvanzamento(36, w);
        cerchio->setObjectName(QStringLiteral("caricamento_assenze"));
        l->addWidget(cerchio, 0, Qt::AlignCenter);
        m_corpo = w;
    } else if (m_errore) {
        m_corpo = messaggioCentrato(QStringLiteral("error_outline"),
                                    QStringLiteral("Non è stato possibile caricare le assenze.\n") +
                                        *m_errore,
                                    tema->error(), QStringLiteral("errore_assenze"), this);
    } else if (m_filtroRighe->rowCount() == 0) {
        m_corpo = messaggioCentrato(QStringLiteral("event_available"),
                                    QStringLiteral("Nessuna assenza nel periodo"),
                                    tema->secondaryText(), QStringLiteral("nessuna_assenza"), this);
    }
    if (m_corpo) {
        // The list is only hidden, not destroyed, so its cards can be used again when the load
        // ends.
        m_elenco->hide();
        m_postoCorpo->addWidget(m_corpo);
        return;
    }
    m_elenco->show();
    // Naming comes after the layout because it can reach only cards that already exist.
    m_elenco->layoutNow();
    nominaRighe();
}

// Builds the card for one row. It is called by the list's row factory, and the given parent owns
// the card with everything in it.
QWidget *AssenzePage::rigaWidget(const RigaAssenza &riga, bool inCorso, int indice,
                                 QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QColor sfondo = Qt::white;
    if (riga.nonGiustificata()) {
        sfondo = tema->error();
        // An opacity of 0.08 leaves a faint tint of the error colour, so the text on the card
        // stays readable.
        sfondo.setAlphaF(0.08f);
    }
    QPointer<AssenzePage> self(this);
    auto *card = new RigaCard(
        sfondo, inCorso ? std::optional(tema->primary()) : std::nullopt,
        [self, riga]() -> QCoro::Task<void> {
            if (self)
                co_await self->apriRiga(riga);
        },
        parent);
    card->setObjectName(QStringLiteral("riga_assenza_") + QString::number(indice));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(14, 10, 14, 10);
    auto *col = new QVBoxLayout();
    col->setSpacing(6);
    QLabel *nome = testoConStile(
        riga.nome.isEmpty() ? QStringLiteral("(senza nome)") : riga.nome,
        tema->titleSmall().override({.color = tema->primaryText(), .fontWeight = 600}), card);
    nome->setObjectName(QStringLiteral("nome_riga"));
    col->addWidget(nome);
    auto *pillole = new QHBoxLayout();
    pillole->setSpacing(6);
    const QColor secondario = tema->secondaryText();
    pillole->addWidget(pillolaAssenza(riga.tipo, tema->error(), riga.nonGiustificata(), {}, card));
    pillole->addWidget(
        pillolaAssenza(periodoBreve(riga.inizio, riga.fine), secondario, false, {}, card));
    // This pill and the next two appear only when they have something to say: a protocol number,
    // at least one document, or an absence in progress.
    if (!riga.protocollo.isEmpty())
        pillole->addWidget(pillolaAssenza(QStringLiteral("Prot. ") + riga.protocollo, secondario,
                                          false, {}, card));
    if (riga.numeroDocumenti > 0)
        pillole->addWidget(
            pillolaAssenza(QString::number(riga.numeroDocumenti) + QStringLiteral(" doc"),
                           secondario, false, FFIcon{QStringLiteral("attach_file")}, card));
    if (inCorso)
        pillole->addWidget(
            pillolaAssenza(QStringLiteral("in corso"), tema->primary(), false, {}, card));
    pillole->addStretch();
    col->addLayout(pillole);
    h->addLayout(col, 1);
    h->addWidget(iconaWidget(
        FFIcon{riga.nonGiustificata() ? QStringLiteral("add") : QStringLiteral("chevron_right"), 24,
               tema->grayTextV2()},
        card));
    return card;
}

// Opens the sheet that fits the row, depending on whether it has an id, and waits for it to
// finish. The row is taken by value because the coroutine is suspended while the sheet is open.
QCoro::Task<void> AssenzePage::apriRiga(RigaAssenza riga) {
    QPointer<AssenzePage> self(this);
    // Read before the wait, so the sheet works on the company the row was listed under.
    const QString azienda = aziendaInEffetto();
    if (!riga.id) {
        QWidget *foglio = new SheetNonGiustificata(riga, azienda, this);
        co_await mostraSheetMalattia(this, foglio);
    } else {
        co_await mostraSheetAssenza(this, azienda, riga);
    }
    // The sheets hand back no result here, so the month is reloaded whether or not something was
    // saved. The page may have been destroyed in the meantime, hence the check.
    if (self)
        co_await carica();
}

} // namespace orv
