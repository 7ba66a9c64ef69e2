#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orv::ui {

// The largest pixel size from `start` down to `minimum` (in steps of `step`)
// at which the text fits `width` on one line; `minimum` when none fits.
int fitPixelSize(const QString &text, const QFont &font, int width, int start, int minimum,
                 int step = 1);

// One line of text that shrinks its font to fit its width, down to a
// minimum size, and then ends with an ellipsis.
class AutoSizeLabel : public QWidget {
    Q_OBJECT
public:
    explicit AutoSizeLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The font at its largest size; its pixel size is where shrinking starts.
    void setTextFont(const QFont &font);
    void setColor(const QColor &color);
    void setMinimumFontSize(int pixels);
    void setAlignment(Qt::Alignment alignment);

    // What is drawn at the current width: the size used and the text shown.
    int fittedPixelSize() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color = QColor(0, 0, 0);
    int m_minimum = 12;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

} // namespace orv::ui
