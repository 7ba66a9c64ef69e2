#include "platform/ui/overlay.h"

#include "platform/ui/form_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orv::ui {

namespace {

// The card behind an overlay's content.
class OverlayCard : public QWidget {
public:
    OverlayCard(const OverlayOptions &options, QWidget *parent)
        : QWidget(parent)
        , m_options(options) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_options.transparentBackground)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = m_options.cornerRadius;
        QPainterPath path;
        if (m_options.placement == OverlayPlacement::bottomSheet) {
            // Rounded at the top only; the bottom runs into the window edge.
            const QRectF rc = QRectF(rect()).adjusted(0, 0, 0, r);
            path.addRoundedRect(rc, r, r);
        } else {
            path.addRoundedRect(QRectF(rect()), r, r);
        }
        p.fillPath(path, m_options.backgroundColor);
    }

    // Presses on the card itself never reach the barrier behind it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    OverlayOptions m_options;
};

// The first field in reading order that takes typed text, or nullptr.
QWidget *firstTextField(const QWidget *root) {
    for (QWidget *w : tabStopsInVisualOrder(root))
        if (isEditableField(w))
            return w;
    return nullptr;
}

// Whether a field inside holds text the user typed (and nothing has stored
// since: storing sets the field's text again, which clears the mark).
bool holdsTypedText(const QWidget *root) {
    if (!root)
        return false;
    for (const QLineEdit *line : root->findChildren<QLineEdit *>())
        if (!line->isReadOnly() && line->isModified())
            return true;
    for (const QTextEdit *text : root->findChildren<QTextEdit *>())
        if (!text->isReadOnly() && text->document()->isModified())
            return true;
    for (const QPlainTextEdit *plain : root->findChildren<QPlainTextEdit *>())
        if (!plain->isReadOnly() && plain->document()->isModified())
            return true;
    return false;
}

// Marks an overlay while a key acts on one of its buttons, for the rest of
// this turn of the event loop (the button reacts to the key within it).
const char *const kKeyActing = "orv_key_acting";

void markKeyActing(ModalOverlay *overlay) {
    if (overlay->property(kKeyActing).toBool())
        return;
    overlay->setProperty(kKeyActing, true);
    QTimer::singleShot(0, overlay, [overlay] { overlay->setProperty(kKeyActing, false); });
}

const char *const kOverlayKeys = "orv_overlay_keys";

// The keyboard of an open overlay, as a desktop dialog has it: it takes the
// focus when shown and gives it back when closed. While it is the top one of
// its window, Escape that nothing inside took closes it as a click outside
// does (or does nothing when it may not be dismissed), Tab goes round its
// own fields in visual order, Enter on it presses its content's main button
// (Enter on a button inside presses that button), and keys meant for the
// page under it are dropped. While the content holds typed text, a key on
// another of its buttons (Space or Enter on a close button) may not close
// it: only Escape and the main button do.
class OverlayKeys : public QObject {
public:
    explicit OverlayKeys(ModalOverlay *overlay)
        : QObject(overlay)
        , m_overlay(overlay)
        , m_card(overlay->card()) {
        setObjectName(QString::fromLatin1(kOverlayKeys));
        watchKeyOrigins();
        qApp->installEventFilter(this);
        if (QWidget *window = overlay->window())
            window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &OverlayKeys::focusMoved);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_overlay) {
            if (event->type() == QEvent::Show)
                takeFocus();
            else if (event->type() == QEvent::Hide)
                giveFocusBack();
        }
        // The window given back by a dialog or chooser of its own: the focus
        // goes back inside, where Qt may have left it nowhere.
        if (watched == m_overlay->window() && event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, &OverlayKeys::keepFocusInside);
        // The program's file chooser of the window closed while it had the
        // keys: the window may be left inactive, with no key reaching it; it
        // takes the keys again. Nothing else does (a tooltip hiding), and a
        // window the user left for another program stays left.
        if (event->type() == QEvent::Hide && qobject_cast<QFileDialog *>(watched)) {
            const auto *w = static_cast<QWidget *>(watched);
            // Qt may have taken the widget's activation already; the
            // display's own focus still tells.
            const bool hadKeys =
                QApplication::activeWindow() == w ||
                (w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle());
            if (w->parentWidget() && w->parentWidget()->window() == m_overlay->window() && hadKeys)
                QTimer::singleShot(0, this, &OverlayKeys::windowBack);
        }
        // Content built again after a choice: the focus goes back to the
        // control it was on.
        if (watched == m_card && event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, &OverlayKeys::recoverFocus);
        if (event->type() == QEvent::KeyRelease && watched->isWidgetType() &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space &&
            qobject_cast<QAbstractButton *>(watched) &&
            m_overlay->isAncestorOf(static_cast<QWidget *>(watched)) &&
            watched != mainControlWithin(m_overlay->content()))
            markKeyActing(m_overlay);
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // A sheet kept hidden beneath a page pushed over its own takes no
        // key, should one of its fields still hold the focus.
        if (!m_overlay->isVisible() && m_overlay->isAncestorOf(w)) {
            event->accept();
            return true;
        }
        if (w->window() != m_overlay->window() || !m_overlay->isVisible() || !isTop())
            return false;
        const Layer layer = layerOf(w);
        // What the window shows above the overlay (an open drop-down's
        // menu) has its own keys.
        if (layer == Layer::above)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // A key held down since before the overlay opened (the Enter that
        // opened it) repeats into it: its repeats pick nothing here.
        if (key->isAutoRepeat() && !m_freshKeys.contains(key->key())) {
            key->accept();
            return true;
        }
        m_freshKeys.insert(key->key());
        if (layer == Layer::inside && w != m_overlay && !w->isVisible()) {
            // The focus stayed on a control taken away: the key is the overlay's.
            holdLostFocus(w);
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                           key->isAutoRepeat(), key->count());
            QApplication::sendEvent(m_overlay, &copy);
            key->accept();
            return true;
        }
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (w == m_overlay->parentWidget()) {
            QWidget *has = QApplication::focusWidget();
            if (!has || has == w) {
                // Nothing has the focus, so the window got the key: Escape
                // still closes the overlay, Tab goes into it.
                key->accept();
                if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier &&
                    m_overlay->options().dismissible)
                    m_overlay->dismiss();
                else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                    focusNextWithin(m_overlay, key->key() == Qt::Key_Tab);
                return true;
            }
            // Bubbled up from the overlay or from a layer above it: the
            // window under a modal overlay does nothing with it.
            key->accept();
            return true;
        }
        if (layer == Layer::below) {
            // Aimed at the page under the overlay: Escape is the overlay's,
            // the rest are dropped.
            key->accept();
            if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier &&
                m_overlay->options().dismissible)
                m_overlay->dismiss();
            return true;
        }
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (mods & ~Qt::ShiftModifier) == Qt::NoModifier) {
            const bool forward = key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
            if (!focusNextWithin(m_overlay, forward))
                m_overlay->setFocus(Qt::TabFocusReason);
            key->accept();
            return true;
        }
        if (key->key() == Qt::Key_Space && qobject_cast<QAbstractButton *>(w) &&
            w != mainControlWithin(m_overlay->content()))
            markKeyActing(m_overlay);
        // A control drawn without a button, which Tab alone reaches, acts on
        // Space or Enter itself.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
             key->key() == Qt::Key_Enter) &&
            w->focusPolicy() == Qt::TabFocus && !qobject_cast<QAbstractButton *>(w) &&
            w != mainControlWithin(m_overlay->content()))
            markKeyActing(m_overlay);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier && w == m_overlay) {
            // Enter that no field and no form inside took: a control inside
            // keeps it, from anywhere else it is for the main button.
            key->accept();
            if (!enterIsForControl(key, m_overlay))
                pressMainButtonWithin(m_overlay->content());
            return true;
        }
        return false;
    }

private:
    enum class Layer { below, inside, above };

    // Where a widget of the overlay's window lies: under the overlay, in it
    // or in something the window stacks over it.
    Layer layerOf(const QWidget *w) const {
        const QWidget *host = m_overlay->parentWidget();
        const QWidget *top = w;
        while (top && top->parentWidget() != host)
            top = top->parentWidget();
        if (!top)
            return Layer::below;
        if (top == m_overlay)
            return Layer::inside;
        const QObjectList &stack = host->children();
        return stack.indexOf(top) > stack.indexOf(m_overlay) ? Layer::above : Layer::below;
    }

    // The top one of those shown (a hidden one waits beneath a page).
    bool isTop() const {
        const QList<ModalOverlay *> open = ModalOverlay::openOverlays(m_overlay);
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            if ((*it)->isVisible())
                return *it == m_overlay;
        return false;
    }

    void takeFocus() {
        QWidget *had = QApplication::focusWidget();
        if (had && had != m_overlay && !m_overlay->isAncestorOf(had)) {
            m_previousFocus = had;
            m_previousName = had->objectName();
            m_previousIndex = tabStopIndex(focusHomeOf(had), had);
            m_previousHome = focusHomeOf(had);
        }
        QWidget *content = m_overlay->content();
        // The first field takes the keyboard, with the mark of a field
        // reached by Tab, so what is typed lands there and shows it.
        if (QWidget *field = firstTextField(content))
            field->setFocus(Qt::TabFocusReason);
        else if (content && content->focusProxy())
            content->setFocus(Qt::OtherFocusReason);
        else
            m_overlay->setFocus(Qt::OtherFocusReason);
    }

    void giveFocusBack() {
        m_lostFocus.clear();
        if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled()) {
            m_previousFocus->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The control was built again meanwhile (or went): the one in its
        // place, else the first control of the page or sheet it was on.
        if (m_previousHome && m_previousHome->isVisible())
            bringFocusBack(m_previousHome, m_previousName, m_previousIndex);
    }

    // The display takes the keys from the closed dialog a little later (with
    // no window manager, to nobody): asked again over half a second.
    // The keys then go back to the control that opened the dialog, or the
    // one built in its place, not wherever Qt puts them on activation.
    void windowBack() {
        m_backName = m_insideName;
        m_backIndex = m_insideIndex;
        m_backPending = true;
        for (const int ms : {0, 60, 200, 500})
            QTimer::singleShot(ms, this, &OverlayKeys::takeWindowBack);
    }

    void takeWindowBack() {
        if (!m_overlay->isVisible() || !isTop() || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            return;
        if (QApplication::activeWindow() != m_overlay->window()) {
            if (!QApplication::activeWindow())
                m_overlay->window()->activateWindow();
            return;
        }
        // The keys already on that control stay (a field being typed in is
        // not emptied of them for a moment).
        QWidget *has = QApplication::focusWidget();
        const bool there = has && has->isVisible() && m_overlay->isAncestorOf(has) &&
                           has->objectName() == m_backName &&
                           (!m_backName.isEmpty() || tabStopIndex(m_overlay, has) == m_backIndex);
        if (std::exchange(m_backPending, false) && !there)
            bringFocusBack(m_overlay, m_backName, m_backIndex);
    }

    // Where the focus went when it left the overlay's controls: nowhere, or
    // under the overlay (a dialog or menu of its own closed, a control went
    // with it), it comes back to the control it was on or the one built in
    // its place, and the overlay holds it meanwhile.
    void keepFocusInside() {
        if (!m_overlay->isVisible() || !isTop() ||
            QApplication::activeWindow() != m_overlay->window() ||
            QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return;
        QWidget *has = QApplication::focusWidget();
        if (has && has->isVisible() &&
            (m_overlay->isAncestorOf(has) || layerOf(has) == Layer::above))
            return;
        bringFocusBack(m_overlay, m_insideName, m_insideIndex);
    }

    // A control inside that had the focus was hidden (its part of the content
    // is built again): Qt hands the focus to the next widget of the window,
    // which may lie under the overlay. The overlay keeps it instead, until
    // the control built in its place (same name) is shown.
    void focusMoved(QWidget *old, QWidget *now) {
        if (now && now != m_overlay && m_overlay->isAncestorOf(now)) {
            m_insideName = now->objectName();
            // Counted a turn later: the change may come from a tree being
            // torn down, where nothing is walked.
            QTimer::singleShot(0, this, [this, now = QPointer<QWidget>(now)] {
                if (now && now->isVisible() && now->objectName() == m_insideName)
                    m_insideIndex = tabStopIndex(m_overlay, now);
            });
        }
        if ((!now || layerOf(now) == Layer::below) && m_overlay->isVisible() && isTop())
            QTimer::singleShot(0, this, &OverlayKeys::keepFocusInside);
        // A control inside that went (disabled while its work runs, hidden
        // with its part), the overlay given the keys in its place: it holds
        // them until the control is back, or one is built in its place, as a
        // page does.
        if (old && now == m_overlay && m_overlay->isAncestorOf(old) &&
            (!old->isVisible() || !old->isEnabled()) && m_overlay->isVisible() && isTop()) {
            keepFocusIn(m_overlay, old, m_insideName, m_insideIndex);
            return;
        }
        if (!old || old == m_overlay || !m_overlay->isAncestorOf(old) || old->isVisible() ||
            !m_overlay->isVisible() || !isTop())
            return;
        if (now && (m_overlay->isAncestorOf(now) || layerOf(now) == Layer::above))
            return;
        holdLostFocus(old);
        QTimer::singleShot(0, this, &OverlayKeys::findLostFocus);
    }

    void holdLostFocus(const QWidget *lost) {
        m_lostFocus = lost->objectName().isEmpty() ? QStringLiteral(" ") : lost->objectName();
        m_overlay->setFocus(Qt::OtherFocusReason);
    }

    // Qt may leave the focus on the hidden control when it finds no other.
    void recoverFocus() {
        QWidget *has = QApplication::focusWidget();
        if (has && has != m_overlay && m_overlay->isAncestorOf(has) && !has->isVisible() &&
            m_overlay->isVisible() && isTop())
            holdLostFocus(has);
        findLostFocus();
    }

    void findLostFocus() {
        if (m_lostFocus.isNull())
            return;
        // The user moved on meanwhile.
        if (QApplication::focusWidget() != m_overlay) {
            m_lostFocus.clear();
            return;
        }
        for (QWidget *w : tabStopsInVisualOrder(m_overlay)) {
            if (w->objectName() == m_lostFocus) {
                m_lostFocus.clear();
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    ModalOverlay *m_overlay;
    const QObject *m_card;
    QPointer<QWidget> m_previousFocus;
    QString m_previousName;
    int m_previousIndex = -1;
    QPointer<QWidget> m_previousHome;
    // The control inside that last had the focus.
    QString m_insideName;
    int m_insideIndex = -1;
    // The name of the control whose focus the overlay holds meanwhile.
    QString m_lostFocus;
    // Where the keys go back to once the window is given back by a dialog.
    QString m_backName;
    int m_backIndex = -1;
    bool m_backPending = false;
    // Keys pressed anew since the overlay opened.
    QSet<int> m_freshKeys;
};

} // namespace

ModalOverlay::ModalOverlay(QWidget *context, QWidget *content, const OverlayOptions &options)
    : QWidget(context ? context->window() : nullptr)
    , m_options(options)
    , m_content(content)
    , m_context(context) {
    setObjectName(options.placement == OverlayPlacement::bottomSheet
                      ? QStringLiteral("orv_sheet")
                      : QStringLiteral("orv_dialog"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // A control inside that goes takes the focus back to its sheet, not the page.
    setFocusHome(this);
    m_card = new OverlayCard(options, this);
    m_card->setObjectName(objectName() + QStringLiteral("_card"));
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        content->setParent(m_card);
        layout->addWidget(content);
        content->show();
    }
    if (QWidget *host = parentWidget())
        host->installEventFilter(this);
    // Content that grows or shrinks asks for a new layout: the card follows it.
    m_card->installEventFilter(this);
    if (context && context != parentWidget())
        connect(context, &QObject::destroyed, this, [this] {
            setProperty(kKeyActing, false);
            dismiss();
        });
    new OverlayKeys(this);
    relayout();
}

bool ModalOverlay::focusNextPrevChild(bool next) {
    // Not a Tab press (the overlay's keys take Tab) but Qt moving the keys off
    // a control inside that went (hidden with its part, or disabled while it
    // works): the overlay holds them, never what lies under it, and its keys
    // give them back.
    QWidget *has = QApplication::focusWidget();
    if (has && has != this && isAncestorOf(has) && isVisible() &&
        (!has->isVisible() || !has->isEnabled()) && focusHomeOf(has) == this) {
        setFocus(Qt::OtherFocusReason);
        has->clearFocus();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

ModalOverlay::~ModalOverlay() {
    // The keys go first: the widgets taken down next still send events.
    delete findChild<QObject *>(QString::fromLatin1(kOverlayKeys), Qt::FindDirectChildrenOnly);
    m_result.finish();
}

void ModalOverlay::closeWith(QVariant result, bool afterChoice) {
    if (m_closing)
        return;
    // While the content holds typed text, a key on a button other than the
    // main one (Space on a close button) does not close it; Escape does.
    if (!afterChoice && property(kKeyActing).toBool() && holdsTypedText(m_content)) {
        qInfo("ui: a key does not close a sheet holding typed text; Escape does");
        return;
    }
    m_closing = true;
    m_result.finish(std::move(result));
    hide();
    deleteLater();
}

ModalOverlay *ModalOverlay::enclosing(const QWidget *w) {
    for (QObject *o = const_cast<QWidget *>(w); o; o = o->parent()) {
        if (auto *ov = qobject_cast<ModalOverlay *>(o))
            return ov;
    }
    return nullptr;
}

QList<ModalOverlay *> ModalOverlay::openOverlays(const QWidget *anyInWindow) {
    QList<ModalOverlay *> list;
    if (!anyInWindow)
        return list;
    for (ModalOverlay *ov :
         anyInWindow->window()->findChildren<ModalOverlay *>(Qt::FindDirectChildrenOnly)) {
        if (!ov->m_closing)
            list << ov;
    }
    return list;
}

void ModalOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), m_options.barrierColor);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event) {
    // Presses that reach the overlay itself fell outside the card.
    event->accept();
    if (m_options.dismissible)
        dismiss();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event) {
    // Escape closes only what is shown.
    if (event->key() == Qt::Key_Escape && m_options.dismissible && isVisible()) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize))
        relayout();
    if (watched == m_card && event->type() == QEvent::LayoutRequest && !m_closing)
        QMetaObject::invokeMethod(this, &ModalOverlay::relayout, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::relayout() {
    QWidget *host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    const QSize area = host->size();
    QSize hint = m_card->sizeHint().expandedTo(m_card->minimumSizeHint());
    if (m_options.placement == OverlayPlacement::bottomSheet) {
        int w = area.width();
        if (m_options.maxWidth > 0)
            w = std::min(w, m_options.maxWidth);
        if (m_content && m_content->maximumWidth() < w)
            w = m_content->maximumWidth();
        int h = m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : hint.height();
        h = std::clamp(h, 0, std::max(0, area.height() - m_options.liftBy));
        m_card->setGeometry((area.width() - w) / 2, area.height() - m_options.liftBy - h, w, h);
    } else {
        const int maxW = std::max(0, area.width() - 2 * m_options.margin);
        int w = std::min(hint.width(), maxW);
        if (m_options.maxWidth > 0)
            w = std::min(w, m_options.maxWidth);
        int h = m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : hint.height();
        h = std::min(h, std::max(0, area.height() - 2 * m_options.margin));
        m_card->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
    }
    // Over the page, but under what was already shown over it (an open
    // drop-down's menu, a sheet opened from this one).
    QList<QPointer<QWidget>> above;
    if (QWidget *host = parentWidget()) {
        const QObjectList &stack = host->children();
        for (qsizetype i = stack.indexOf(this) + 1; i > 0 && i < stack.size(); ++i)
            if (stack[i]->isWidgetType() && static_cast<QWidget *>(stack[i])->isVisible())
                above << static_cast<QWidget *>(stack[i]);
    }
    raise();
    for (const QPointer<QWidget> &w : std::as_const(above))
        if (w)
            w->raise();
}

namespace {

// Opens the overlay and waits for its result; without a widget to open from
// the content is dropped with `missingContext` on the console.
QCoro::Task<QVariant> openOverlay(QWidget *context, QWidget *content, OverlayOptions options,
                                  const char *missingContext) {
    if (!context) {
        qWarning("%s", missingContext);
        delete content;
        co_return QVariant();
    }
    auto *overlay = new ModalOverlay(context, content, options);
    const PendingResult result = overlay->result();
    // Showing it gives it the keyboard.
    overlay->show();
    co_return co_await result;
}

} // namespace

QCoro::Task<QVariant> showBottomSheet(QWidget *context, QWidget *content, OverlayOptions options) {
    options.placement = OverlayPlacement::bottomSheet;
    return openOverlay(context, content, options, "ui: a bottom sheet needs a widget to open from");
}

QCoro::Task<QVariant> showDialog(QWidget *context, QWidget *content, OverlayOptions options) {
    options.placement = OverlayPlacement::centeredDialog;
    return openOverlay(context, content, options, "ui: a dialog needs a widget to open from");
}

namespace {
bool closeEnclosing(const QWidget *inside, QVariant result, bool afterChoice) {
    ModalOverlay *ov = ModalOverlay::enclosing(inside);
    if (!ov)
        return false;
    ov->closeWith(std::move(result), afterChoice);
    return true;
}
} // namespace

bool closeOverlay(const QWidget *inside, QVariant result) {
    return closeEnclosing(inside, std::move(result), false);
}

bool closeOverlayAfterChoice(const QWidget *inside, QVariant result) {
    return closeEnclosing(inside, std::move(result), true);
}

} // namespace orv::ui
