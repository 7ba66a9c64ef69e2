// Draws the splash image, a compass rose, 150 px wide:
//   g++ -std=c++20 -fPIC rosa_dei_venti.cpp $(pkg-config --cflags --libs Qt6Gui) -o rosa
//   QT_QPA_PLATFORM=offscreen ./rosa ../images/Rosa_dei_venti.pdf.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// One point of the star: a kite from the centre to `length`, split along its
// axis into a dark and a light half so the rose looks lit from one side.
void drawPoint(QPainter &p, qreal angleDeg, qreal length, qreal halfWidth, const QColor &dark,
               const QColor &light) {
    p.save();
    p.rotate(angleDeg);
    QPainterPath left;
    left.moveTo(0, 0);
    left.lineTo(0, -length);
    left.lineTo(-halfWidth, -halfWidth);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(0, 0);
    right.lineTo(0, -length);
    right.lineTo(halfWidth, -halfWidth);
    right.closeSubpath();
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 0.8));
    p.setBrush(dark);
    p.drawPath(left);
    p.setBrush(light);
    p.drawPath(right);
    p.restore();
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Rosa_dei_venti.pdf.png");
    const int side = 150;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2.0, side / 2.0);

    const QColor ink(0x1E, 0x1E, 0x1E);
    const QColor sand(0xD2, 0xB4, 0x8E);
    const QColor cream(0xF3, 0xF0, 0xE8);
    const QColor teal(0x1A, 0x9D, 0xD9);

    // Outer rings with a tick every 10 degrees.
    p.setPen(QPen(ink, 1.6));
    p.setBrush(cream);
    p.drawEllipse(QPointF(0, 0), 60, 60);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 0.8));
    p.drawEllipse(QPointF(0, 0), 54, 54);
    for (int a = 0; a < 360; a += 10) {
        p.save();
        p.rotate(a);
        p.drawLine(QPointF(0, -54), QPointF(0, a % 90 == 0 ? -60 : -57));
        p.restore();
    }

    // Sixteen winds: the minor ones first so the major ones lie on top.
    for (int i = 0; i < 16; ++i) {
        if (i % 2 == 1)
            drawPoint(p, i * 22.5, 34, 5, sand.darker(130), cream);
    }
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 1)
            drawPoint(p, i * 45.0, 42, 7, teal.darker(140), teal.lighter(150));
    }
    for (int i = 0; i < 4; ++i)
        drawPoint(p, i * 90.0, 52, 9, ink, QColor(0xFF, 0xFF, 0xFF));

    p.setPen(QPen(ink, 1));
    p.setBrush(sand);
    p.drawEllipse(QPointF(0, 0), 4, 4);

    // Cardinal letters in Italian: Nord, Est, Sud, Ovest.
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    const struct {
        const char *letter;
        QPointF at;
    } letters[] = {{"N", {0, -67}}, {"E", {67, 0}}, {"S", {0, 67}}, {"O", {-67, 0}}};
    for (const auto &l : letters)
        p.drawText(QRectF(l.at.x() - 8, l.at.y() - 8, 16, 16), Qt::AlignCenter,
                   QString::fromLatin1(l.letter));
    p.end();
    return img.save(out) ? 0 : 1;
}
