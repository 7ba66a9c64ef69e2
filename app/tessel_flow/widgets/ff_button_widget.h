#pragma once

#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/text_style.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPainterPath>
#include <QRectF>
#include <QVariantAnimation>

#include <QCoro/QCoroTask>

#include <functional>
#include <limits>
#include <optional>

namespace orv {

// An asynchronous action without arguments, as buttons run on a press.
using AsyncAction = std::function<QCoro::Task<void>()>;

struct BorderSide {
    QColor color = QColor(0, 0, 0);
    qreal width = 1;
};

struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomLeft = 0;
    qreal bottomRight = 0;

    static CornerRadii all(qreal r) { return {r, r, r, r}; }
};

// The outline of a box with these corners; a radius never exceeds half the box.
QPainterPath roundedPath(const QRectF &r, const CornerRadii &c);

inline constexpr qreal kInfiniteWidth = std::numeric_limits<qreal>::infinity();

// The style of an FFButtonWidget.
struct FFButtonOptions {
    TextStyle textStyle; // a font size of 0 means: no label
    qreal elevation = 0;
    qreal height = 40;
    std::optional<qreal> width; // absent: as wide as its content; kInfiniteWidth: all there is
    QMargins padding;
    QColor color = QColor(0xFF, 0xFF, 0xFF);
    QMargins iconPadding;
    CornerRadii borderRadius;
    std::optional<BorderSide> borderSide;
};

// The application's filled text button. A press runs the action; further
// presses are dropped until it ends, and a progress ring takes the label's
// place meanwhile. Without an action the button looks the same but does
// nothing.
class FFButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    FFButtonWidget(const QString &text, AsyncAction onPressed, const FFButtonOptions &options,
                   const FFIcon &icon = {}, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    // Busy for an action that outlives this button: one its owner started
    // from an earlier copy of it, still running.
    void setBusy(bool busy);
    bool hasLabel() const;
    const FFButtonOptions &options() const { return m_options; }
    // The label's font size after shrinking to fit (the style's size when it
    // fits), and the text drawn.
    int labelPixelSize() const;
    QString shownLabel() const;
    // Width of the label laid out on one line in its style.
    qreal measuredLabelWidth() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> runPress();
    QRect contentRect() const;

    AsyncAction m_action;
    FFButtonOptions m_options;
    FFIcon m_icon;
    bool m_busy = false;
    QVariantAnimation m_spin;
};

// The application's square icon button, with the same guard against presses
// while its action runs (it never shows a spinner).
class TesselFlowIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Settings {
        FFIcon icon;
        std::optional<qreal> borderRadius;
        std::optional<qreal> buttonSize;
        std::optional<QColor> fillColor;
        std::optional<QColor> borderColor;
        std::optional<qreal> borderWidth;
    };

    TesselFlowIconButton(const Settings &settings, AsyncAction onPressed,
                         QWidget *parent = nullptr);

    // New settings from the owner; the effective icon is taken again.
    void setSettings(const Settings &settings);
    bool isBusy() const { return m_busy; }
    QColor iconColor() const { return m_iconColor; }
    QString iconName() const { return m_settings.icon.name; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> runPress();

    Settings m_settings;
    AsyncAction m_action;
    QColor m_iconColor;
    bool m_busy = false;
};

} // namespace orv
