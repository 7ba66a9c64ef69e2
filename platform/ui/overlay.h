#pragma once

#include "platform/ui/awaitable_result.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv::ui {

enum class OverlayPlacement { bottomSheet, centeredDialog };

struct OverlayOptions {
    OverlayPlacement placement = OverlayPlacement::centeredDialog;
    // A click on the barrier or Escape closes the overlay without a result.
    bool dismissible = true;
    QColor barrierColor = QColor(0, 0, 0, 0x8A);
    // No card is painted behind the content (the content draws its own).
    bool transparentBackground = false;
    QColor backgroundColor = QColor(0xFF, 0xFF, 0xFF);
    qreal cornerRadius = 16;
    // Distance between the window's bottom edge and a sheet.
    int liftBy = 0;
    // A dialog keeps this much space from the window's edges.
    int margin = 24;
    // 0: no limit beyond the window.
    int maxWidth = 0;
};

// A modal layer over the whole top-level window of a context widget: it dims
// the window, holds one piece of content in a card and finishes a
// PendingResult when it closes. It is a child widget of the window, so no
// nested event loop is involved. It closes without a result when its context
// widget (the page that opened it) goes away, and finishes its result when
// the window itself is destroyed.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    ModalOverlay(QWidget *context, QWidget *content, const OverlayOptions &options);
    ~ModalOverlay() override;

    // Finishes the result with the value and removes the overlay.
    // `afterChoice`: a choice made inside the content closes it even by key
    // over typed text (that guard is for close buttons).
    void closeWith(QVariant result, bool afterChoice = false);
    void dismiss() { closeWith({}); }

    PendingResult result() const { return m_result; }
    QWidget *content() const { return m_content; }
    QWidget *card() const { return m_card; }
    // The widget the overlay was opened from (nullptr once it is gone).
    QWidget *context() const { return m_context; }
    const OverlayOptions &options() const { return m_options; }

    // The overlay that holds a widget, or nullptr.
    static ModalOverlay *enclosing(const QWidget *w);
    // The open overlays of the window of a widget, oldest first.
    static QList<ModalOverlay *> openOverlays(const QWidget *anyInWindow);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();

    OverlayOptions m_options;
    PendingResult m_result;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_context;
    QWidget *m_card = nullptr;
    bool m_closing = false;
};

// Shows the content in a modal bottom sheet and waits for its result: the
// value given to closeSheet(), or an invalid QVariant when it was dismissed
// or its page went away.
QCoro::Task<QVariant> showBottomSheet(QWidget *context, QWidget *content,
                                      OverlayOptions options = {OverlayPlacement::bottomSheet});

// Shows the content in a centred modal dialog; same result rules.
QCoro::Task<QVariant> showDialog(QWidget *context, QWidget *content, OverlayOptions options = {});

// Closes the sheet or dialog that holds `inside` with a result. Returns false
// when `inside` is not in one.
bool closeOverlay(const QWidget *inside, QVariant result = {});
// Closes it once a choice made inside it has been applied, whether the choice
// came by click or by key.
bool closeOverlayAfterChoice(const QWidget *inside, QVariant result = {});

template <typename T>
QCoro::Task<std::optional<T>>
showBottomSheetFor(QWidget *context, QWidget *content,
                   OverlayOptions options = {OverlayPlacement::bottomSheet}) {
    const QVariant v = co_await showBottomSheet(context, content, options);
    if (!v.isValid() || !v.canConvert<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}

} // namespace orv::ui
