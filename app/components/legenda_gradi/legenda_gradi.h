#pragma once

#include <QColor>
#include <QWidget>

namespace orv {

class TesselFlowTheme;

// The colour of a grade: 4, 3 and 2 have their own, every other grade that of 1.
QColor coloreGrado(const TesselFlowTheme &tema, qint64 grado);
// The ring along a shape of that fill: the fill blended 35% towards black.
QColor bordoGrado(const QColor &colore);
// The WCAG 2 contrast ratio of two colours (1 to 21, either order).
double _contrasto(const QColor &a, const QColor &b);
// Near-black text unless white contrasts more with the fill.
QColor testoSuGrado(const QColor &colore);

// A dot in a grade's colour with its ring.
class PallinoGrado : public QWidget {
public:
    PallinoGrado(QColor riempimento, int diametro, QWidget *parent = nullptr);
    QColor riempimento() const { return m_riempimento; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_riempimento;
};

// The legend of the four grades, wrapping when the width runs out.
class LegendaGradi : public QWidget {
    Q_OBJECT
public:
    explicit LegendaGradi(QWidget *parent = nullptr);
};

} // namespace orv
