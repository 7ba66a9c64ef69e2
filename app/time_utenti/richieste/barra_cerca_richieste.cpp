/*
 * Builds a search field above a scrolling row of kind pills and reports changes through two
 * callbacks. The filter's values belong to the caller: pressing a pill only calls suTipo, and its
 * look changes when the caller passes the new values back through imposta. Typing likewise goes
 * out through suTesto. The order of m_pillole ties the two directions together, since imposta
 * finds each pill's kind by its position.
 */
#include "time_utenti/richieste/barra_cerca_richieste.h"

#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// A kind pill: teal with black text when chosen, else white with grey text.
class Pillola : public AreaCliccabile {
public:
    Pillola(const QString &testo, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent)
        , m_testo(testo) {
        // The font must be set before the width is measured, or the size would fit the old font.
        // The 28 pixels leave 14 on each side: a text 40 wide gives a pill of 68 by 30.
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setFixedSize(fontMetrics().horizontalAdvance(testo) + 28, 30);
        setCursor(Qt::PointingHandCursor);
    }
    // Only repaints and does not run the action, so imposta can call it without reporting a choice
    // back.
    void scegli(bool scelta) {
        m_scelta = scelta;
        update();
    }
    bool scelta() const { return m_scelta; }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto tema = TesselFlowTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tema->grayBorderV2(), 1));
        p.setBrush(m_scelta ? tema->tealPrimaryV2() : QColor(Qt::white));
        // Half a pixel inwards, so the one-pixel outline falls on whole pixels and is not cut at
        // the edge. A 68 by 30 pill draws 67 by 29 with radius 14.5, which makes its ends half
        // circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // Replaces the outline's pen, which would otherwise colour the text too.
        p.setPen(m_scelta ? QColor(Qt::black) : tema->grayTextLightV2());
        p.drawText(rect(), Qt::AlignCenter, m_testo);
    }

private:
    QString m_testo;
    bool m_scelta = false;
};

} // namespace

BarraCercaRichieste::BarraCercaRichieste(const QString &query, std::optional<TipoRiga> tipo,
                                         std::function<void(const QString &)> suTesto,
                                         std::function<void(std::optional<TipoRiga>)> suTipo,
                                         QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setObjectName(QStringLiteral("barra_cerca"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    m_campo = new QLineEdit(query, this);
    m_campo->setObjectName(QStringLiteral("cerca_testo"));
    m_campo->setPlaceholderText(QStringLiteral("Cerca fra le tue richieste"));
    m_campo->setFixedHeight(40);
    m_campo->addAction(QIcon(iconPixmap(QStringLiteral("search"), 20, tema->grayTextV2())),
                       QLineEdit::LeadingPosition);
    m_campo->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; "
                                          "border-radius: 12px; padding: 0 8px; }"
                                          "QLineEdit:focus { border: 2px solid %3; }")
                               .arg(tema->whiteBgV2().name(), tema->grayBorderV2().name(),
                                    tema->tealPrimaryV2().name()));
    // Connected after the field has received its opening text, so that text is not reported as a
    // change.
    connect(m_campo, &QLineEdit::textChanged, this,
            [suTesto = std::move(suTesto)](const QString &t) { suTesto(t); });
    col->addWidget(m_campo);

    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scorri->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scorri->setWidgetResizable(true);
    // Fixed, so the row takes one line however many pills there are; those that don't fit are
    // reached by scrolling sideways.
    scorri->setFixedHeight(34);
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *fila = new QWidget(scorri);
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    // Each pill holds its own copy of suTipo and of its kind, since the action runs long after the
    // constructor's parameters are gone.
    auto aggiungi = [&](const QString &testo, const QString &nome, std::optional<TipoRiga> t) {
        auto *p = new Pillola(
            testo,
            [suTipo, t]() -> QCoro::Task<void> {
                suTipo(t);
                // Nothing is awaited; this makes the lambda the coroutine that the action type
                // expects.
                co_return;
            },
            fila);
        p->setObjectName(nome);
        m_pillole.append(p);
        h->addWidget(p);
    };
    // "Tutte" must come first and the kinds must follow in the order of tipiRiga, because imposta
    // relies on these positions.
    aggiungi(QStringLiteral("Tutte"), QStringLiteral("pillola_tutte"), std::nullopt);
    // mid(9) drops the nine characters of "TipoRiga.", so "TipoRiga.ferie" names the pill
    // "pillola_ferie".
    for (TipoRiga t : tipiRiga())
        aggiungi(etichettaTipo(t), QStringLiteral("pillola_") + nomeTipoRiga(t).mid(9), t);
    h->addStretch();
    scorri->setWidget(fila);
    col->addWidget(scorri);

    // Marks the opening pill. The field already holds the query, so its text is not set again.
    imposta(query, tipo);
    // The field takes the focus when the bar opens.
    QTimer::singleShot(0, m_campo, [c = m_campo] { c->setFocus(); });
}

void BarraCercaRichieste::imposta(const QString &query, std::optional<TipoRiga> tipo) {
    // Setting an equal text would still move the cursor to the end while someone edits in the
    // middle. A different text does fire textChanged, and so calls suTesto.
    if (m_campo->text() != query)
        m_campo->setText(query);
    m_tipo = tipo;
    for (int i = 0; i < m_pillole.size(); ++i) {
        // Position 0 is "Tutte", chosen when there is no kind; the others are shifted by one. For
        // permesso, second in tipiRiga, pill 2 matches at(1). An empty optional equals no kind.
        const bool scelta = i == 0 ? !tipo.has_value() : tipo == tipiRiga().at(i - 1);
        // The cast holds because aggiungi alone fills the list, and only with Pillola objects; the
        // header can't name that class, which is local to this source.
        static_cast<Pillola *>(m_pillole[i])->scegli(scelta);
    }
}

} // namespace orv
