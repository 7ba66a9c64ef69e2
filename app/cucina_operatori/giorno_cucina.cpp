/*
 * Shows one kitchen's day under a calendar and keeps the rows where the user left them. The page
 * holds the chosen day and passes it to the content, which the gate may build later; the content
 * swaps its widget at each reading. Since a swap destroys the rows, the scroll position is held as
 * an anchor, a row name plus an offset, and applied again once the new rows are laid out. The
 * page's choices carry the day, the week on show and that anchor.
 */
#include "cucina_operatori/giorno_cucina.h"

#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "platform/core/clock.h"
#include "platform/db/query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

ContenutoGiornoCucina::ContenutoGiornoCucina(QString cucina, const QString &nome, QWidget *parent)
    : QWidget(parent)
    , m_cucina(std::move(cucina)) {
    setObjectName(nome);
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(0, 0, 0, 0);
}

// The same day still returns true when its subscription is no longer active, so choosing it again
// can restart a reading that ended. Subscribing is left to the caller.
bool ContenutoGiornoCucina::cambiaGiorno(const DateTimeRange &giorno) {
    if (giorno == m_giorno && m_ascolto.active())
        return false;
    m_giorno = giorno;
    m_letturaFallita = false;
    // Another day's rows start at the top.
    m_ancora.reset();
    return true;
}

void ContenutoGiornoCucina::letturaFallita() {
    m_letturaFallita = true;
    mostra(false, {});
}

// Both ends of the day are included. The builder captures copies, so a later change of m_giorno
// does not alter a query already prepared.
QueryOptions ContenutoGiornoCucina::opzioniGiorno(const QString &poi) const {
    const QString cucina = m_cucina;
    const DateTimeRange giorno = m_giorno;
    QueryOptions opzioni;
    opzioni.queryBuilder = [cucina, giorno, poi](db::Query q) {
        const db::Query delGiorno =
            q.where(QStringLiteral("cucina"), db::Op::Equal, cucina)
                .where(QStringLiteral("dataMenu"), db::Op::GreaterOrEqual, giorno.start)
                .where(QStringLiteral("dataMenu"), db::Op::LessOrEqual, giorno.end)
                .orderBy(QStringLiteral("dataMenu"));
        return poi.isEmpty() ? delGiorno : delGiorno.orderBy(poi);
    };
    return opzioni;
}

// The anchor has to be measured before m_righe is cleared, because ancoraMostrata reads the old
// rows. An anchor already kept is not measured again: the view may not have reached it yet.
void ContenutoGiornoCucina::mostra(bool pronto, const std::function<QWidget *()> &costruisci) {
    // A new reading rebuilds the rows: the view stays on the row it showed.
    if (pronto && !m_ancora)
        m_ancora = ancoraMostrata();
    m_righe = nullptr;
    if (m_contenuto) {
        // Deletion waits for the event loop, so the old content is hidden and taken out of the
        // layout at once, or it would show beside the new one.
        m_contenuto->hide();
        m_corpo->removeWidget(m_contenuto);
        m_contenuto->deleteLater();
    }
    if (!pronto && m_letturaFallita) {
        m_contenuto = new ErroreLettura(this);
    } else if (!pronto) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        auto *attesa = new AttesaStandard(box);
        attesa->setFixedSize(50, 50);
        l->addWidget(attesa, 0, Qt::AlignCenter);
        m_contenuto = box;
    } else {
        // Runs only when ready. It must mark its rows through segnaRighe, as elencoScorrevole
        // does, or the anchor is not applied to them.
        m_contenuto = costruisci();
    }
    m_corpo->addWidget(m_contenuto);
    m_contenuto->show();
    if (m_righe && m_ancora)
        tieniAncora();
}

// The kept anchor wins over the measured one, since during layout the scroll bar may still be
// short of its target.
std::optional<AncoraCucina> ContenutoGiornoCucina::ancora() const {
    return m_ancora ? m_ancora : ancoraMostrata();
}

void ContenutoGiornoCucina::riprendiAncora(const AncoraCucina &ancora) {
    m_ancora = ancora;
    if (m_righe)
        tieniAncora();
}

// Climbs from the rows to the nearest scroll area. Null when no rows are marked, and so after the
// old content is dropped.
QScrollArea *ContenutoGiornoCucina::scorrimento() const {
    for (QWidget *w = m_righe ? m_righe->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area->widget() ? area : nullptr;
    return nullptr;
}

// Finds the first row whose bottom edge lies below the top of the view. With the bar at 250 and a
// row at 200 that is 120 high, 320 > 250, so the anchor is that row with offset 50 and plain value
// 250. Rows are tried in child order, so they must be created from top to bottom.
std::optional<AncoraCucina> ContenutoGiornoCucina::ancoraMostrata() const {
    const QScrollArea *area = scorrimento();
    const int cima = area ? area->verticalScrollBar()->value() : 0;
    if (cima <= 0)
        return std::nullopt;
    for (QObject *o : m_righe->children()) {
        auto *riga = qobject_cast<QWidget *>(o);
        if (!riga || riga->isHidden() || riga->objectName().isEmpty())
            continue;
        const int y = riga->mapTo(area->widget(), QPoint(0, 0)).y();
        if (y + riga->height() > cima)
            return AncoraCucina{riga->objectName(), cima - y, cima};
    }
    // No named row reaches the view: the empty name makes applicaAncora use the plain value.
    return AncoraCucina{{}, 0, cima};
}

void ContenutoGiornoCucina::tieniAncora() {
    QScrollArea *area = scorrimento();
    if (!area)
        return;
    // Dropped content lives on until its deferred deletion and its bar can still signal, so both
    // handlers check that this is still the current area.
    QPointer<QScrollArea> questa(area);
    // The rows get their places when laid out, which changes the range.
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, m_righe, [this, questa] {
        if (questa && questa == scorrimento())
            applicaAncora();
    });
    // A value other than the one applicaAncora last set counts as the user's scrolling and
    // releases the anchor.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, m_righe,
            [this, questa](int valore) {
                if (questa && questa == scorrimento() && valore != m_valorePosto)
                    m_ancora.reset();
            });
    applicaAncora();
}

// Before layout the range may still be 0 to 0, so a target of 350 is first clamped to 0. The
// anchor stays, and when the range grows to 0 to 900 the next call reaches 350.
void ContenutoGiornoCucina::applicaAncora() {
    const QScrollArea *area = scorrimento();
    if (!m_ancora || !area)
        return;
    int meta = m_ancora->valore;
    if (!m_ancora->riga.isEmpty())
        if (auto *riga = m_righe->findChild<QWidget *>(m_ancora->riga, Qt::FindDirectChildrenOnly);
            riga && !riga->isHidden())
            meta = riga->mapTo(area->widget(), QPoint(0, 0)).y() + m_ancora->scarto;
    QScrollBar *bar = area->verticalScrollBar();
    // Stored before setValue, which signals at once: with the old number here the handler would
    // take this move for the user's and drop the anchor.
    m_valorePosto = std::clamp(meta, bar->minimum(), bar->maximum());
    bar->setValue(m_valorePosto);
}

QScrollArea *ContenutoGiornoCucina::elencoScorrevole(
    int spaziatura, const std::function<void(QWidget *, QVBoxLayout *)> &riempi) {
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    auto *lista = new QWidget(scorri);
    auto *l = new QVBoxLayout(lista);
    l->setContentsMargins(16, 8, 16, 16);
    l->setSpacing(spaziatura);
    riempi(lista, l);
    l->addStretch();
    scorri->setWidget(lista);
    segnaRighe(lista);
    return scorri;
}

PaginaGiornoCucina::PaginaGiornoCucina(const QString &nome, QWidget *parent)
    : QWidget(parent) {
    setObjectName(nome);
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    // Today is the date in Rome, whatever the time zone of the machine.
    const QDateTime oggi = romeDateTime(core::romeDate(core::clock().now()), QTime(0, 0));
    m_giorno = {oggi, endOfDay(oggi)};

    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(0, 0, 0, 0);
    m_colonna->setSpacing(0);
}

QLabel *PaginaGiornoCucina::titolo(const QString &testo, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QLabel *l = testoConStile(testo, tema->titleLarge().override({.fontWeight = 700}), parent);
    l->setObjectName(QStringLiteral("titolo_pagina"));
    return l;
}

TesselFlowCalendar::Settings PaginaGiornoCucina::impostazioniCalendario(bool settimanaDaLunedi) {
    QPointer<PaginaGiornoCucina> self(this);
    TesselFlowCalendar::Settings s = calendarioCucina(this);
    s.weekStartsMonday = settimanaDaLunedi;
    // The day is stored even when no content exists yet, so the gate's factory starts from it.
    s.onChange = [self](const DateTimeRange &r) {
        if (!self || !r.start.isValid())
            return;
        self->m_giorno = r;
        if (self->m_contenuto)
            self->m_contenuto->impostaGiorno(r);
    };
    return s;
}

TesselFlowCalendar *PaginaGiornoCucina::calendario(const TesselFlowCalendar::Settings &impostazioni,
                                                   QWidget *parent) {
    m_calendario = new TesselFlowCalendar(impostazioni, parent);
    m_calendario->setObjectName(QStringLiteral("calendario"));
    return m_calendario;
}

GateCucina *PaginaGiornoCucina::gate(Fabbrica crea, QWidget *parent) {
    QPointer<PaginaGiornoCucina> self(this);
    // Reads m_giorno when the content is made, not when the gate is. The pending anchor is emptied
    // as it is handed over, so content made later does not jump to it.
    return new GateCucina(
        [self, crea](QWidget *context, const QString &cucina) -> QWidget * {
            ContenutoGiornoCucina *c =
                crea(cucina, self ? self->m_giorno : DateTimeRange{}, context);
            if (self) {
                self->m_contenuto = c;
                if (const std::optional<AncoraCucina> ancora = std::exchange(self->m_ancora, {}))
                    c->riprendiAncora(*ancora);
            }
            return c;
        },
        {}, {}, parent);
}

namespace {

struct ScelteGiornoCucina {
    DateTimeRange giorno;
    // A day of the week on show (the arrows move it away from the chosen one).
    QDate settimana;
    std::optional<AncoraCucina> ancora;
};

} // namespace

// Before the content exists, an anchor still waiting for it is returned, so leaving the page early
// does not lose it.
std::any PaginaGiornoCucina::scelte() const {
    return ScelteGiornoCucina{m_giorno, m_calendario ? m_calendario->focusedDay().date() : QDate(),
                              m_contenuto ? m_contenuto->ancora() : m_ancora};
}

// Choices of another type are ignored. The anchor comes last because cambiaGiorno clears it when
// the day changes.
void PaginaGiornoCucina::riprendiScelte(const std::any &scelte) {
    const auto *s = std::any_cast<ScelteGiornoCucina>(&scelte);
    if (!s)
        return;
    // The calendar carries the day to the content, as a tap does.
    if (m_calendario && s->giorno.start.isValid())
        m_calendario->setSelectedDay(s->giorno.start);
    else if (s->giorno.start.isValid())
        m_giorno = s->giorno;
    if (m_calendario && s->settimana.isValid())
        m_calendario->setFocusedDate(s->settimana);
    if (!s->ancora)
        return;
    if (m_contenuto)
        m_contenuto->riprendiAncora(*s->ancora);
    else
        m_ancora = s->ancora;
}

} // namespace orv
