/*
 * Shows a boolean parameter through two controls that report the user's choice to a handler
 * without adopting it. A click or press only calls the handler, and a new state appears when the
 * owner calls imposta with it. The switch keeps the last value it was given so that it can undo
 * the toggle Qt has already made. The other control maps its boolean onto two painted pills, one
 * selected and one not, and forwards their presses. An empty handler makes either control
 * read-only.
 */
#include "amministrazione/time_h_rsetting_v2/controlli_parametri.h"

#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace orv {

InterruttoreParametro::InterruttoreParametro(bool valore, std::function<void(bool)> onChanged,
                                             QWidget *parent)
    : InterruttoreOnOff(Aspetto::BiancoSuNero, parent) {
    // Qt toggles a checkable button before it emits clicked, so nuovo is the requested state. With
    // m_valore false, a click brings nuovo true and the switch returns to false before the handler
    // hears of it.
    connect(this, &QAbstractButton::clicked, this, [this](bool nuovo) {
        // The caller owns the value: show the old one until it sets the new one.
        setChecked(m_valore);
        if (m_onChanged)
            m_onChanged(nuovo);
    });
    imposta(valore, std::move(onChanged));
}

void InterruttoreParametro::imposta(bool valore, std::function<void(bool)> onChanged) {
    m_valore = valore;
    m_onChanged = std::move(onChanged);
    setChecked(valore);
    setEnabled(bool(m_onChanged));
}

class SceltaClusterFerie::Pillola : public QWidget {
public:
    Pillola(const QString &testo, const QString &nome, QWidget *parent)
        : QWidget(parent)
        , m_testo(testo) {
        setObjectName(nome);
        setAccessibleName(testo);
        m_font = TesselFlowTheme::of(this)->bodySmall().toFont();
        const QFontMetrics metrica(m_font);
        // Leaves 10 px at the sides and 8 px above and below, plus 1 px of border all round: a
        // text of 60 by 16 gives 82 by 34. The size is the same selected or not, so a choice never
        // shifts the row.
        setFixedSize(metrica.horizontalAdvance(testo) + 20 + 2, metrica.height() + 16 + 2);
        m_animazione.setDuration(200);
        connect(&m_animazione, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void imposta(bool scelta, bool attiva) {
        const auto theme = TesselFlowTheme::of(this);
        const QColor fondo =
            scelta ? (attiva ? theme->tealLightV2() : theme->grayBgV2()) : theme->whiteBgV2();
        m_scelta = scelta;
        m_attiva = attiva;
        setCursor(attiva ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The first call, or one on a hidden pill, takes the colour at once; later changes fade to
        // it.
        if (!m_fondo.isValid() || !isVisible()) {
            m_fondo = fondo;
            m_animazione.stop();
        } else if (fondo != m_fondo) {
            m_animazione.stop();
            // With the animation stopped, currentFondo returns m_fondo, so this must be read
            // before m_fondo takes the new colour.
            m_animazione.setStartValue(currentFondo());
            m_animazione.setEndValue(fondo);
            m_fondo = fondo;
            m_animazione.start();
        }
        update();
    }
    bool scelta() const { return m_scelta; }
    std::function<void()> alTocco;

protected:
    void paintEvent(QPaintEvent *) override {
        const auto theme = TesselFlowTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bordo = m_scelta ? 2 : 1;
        // A pen is centred on its outline, so half its width is taken off each side: a border of 2
        // insets by 1 and isn't clipped.
        const QRectF box = QRectF(rect()).adjusted(bordo / 2, bordo / 2, -bordo / 2, -bordo / 2);
        p.setPen(QPen(theme->grayBorderV2(), bordo));
        p.setBrush(currentFondo());
        p.drawRoundedRect(box, 8, 8);
        p.setPen(!m_scelta && !m_attiva ? theme->secondaryText() : QColor(Qt::black));
        p.setFont(m_font);
        p.drawText(rect(), Qt::AlignCenter, m_testo);
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        if (m_attiva && alTocco)
            alTocco();
    }

private:
    QColor currentFondo() const {
        return m_animazione.state() == QAbstractAnimation::Running
                   ? m_animazione.currentValue().value<QColor>()
                   : m_fondo;
    }

    QString m_testo;
    QFont m_font;
    QColor m_fondo;
    bool m_scelta = false;
    bool m_attiva = false;
    QVariantAnimation m_animazione;
};

SceltaClusterFerie::SceltaClusterFerie(bool aOre, std::function<void(bool)> onChanged,
                                       QWidget *parent)
    : QWidget(parent)
    , m_giornata(new Pillola(QStringLiteral("Giornata intera"),
                             QStringLiteral("clusterFerieGiornataIntera"), this))
    , m_ore(new Pillola(QStringLiteral("A ore"), QStringLiteral("clusterFerieAOre"), this)) {
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(6);
    riga->addWidget(m_giornata);
    riga->addWidget(m_ore);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pills look up m_onChanged when pressed, so imposta can replace the handler without
    // wiring them again.
    m_giornata->alTocco = [this] {
        if (m_onChanged)
            m_onChanged(false);
    };
    m_ore->alTocco = [this] {
        if (m_onChanged)
            m_onChanged(true);
    };
    imposta(aOre, std::move(onChanged));
}

void SceltaClusterFerie::imposta(bool aOre, std::function<void(bool)> onChanged) {
    m_onChanged = std::move(onChanged);
    m_giornata->imposta(!aOre, bool(m_onChanged));
    m_ore->imposta(aOre, bool(m_onChanged));
}

} // namespace orv
