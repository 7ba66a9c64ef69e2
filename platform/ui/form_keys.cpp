#include "platform/ui/form_keys.h"

#include "platform/ui/long_list.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace orv::ui {

namespace {

const char *const kMainButtonKey = "orv_main_button";

bool isEnterKey(const QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           mods == Qt::NoModifier;
}

// Remembers the widget each key press was first given to, while Qt passes
// it on to the widget's parents: a form or sheet that the key reaches learns
// where it started.
class KeyOrigin : public QObject {
public:
    static KeyOrigin *instance() {
        static QPointer<KeyOrigin> one;
        if (!one && qApp) {
            one = new KeyOrigin(qApp);
            qApp->installEventFilter(one);
        }
        return one;
    }

    // Where `event`, now at `reached`, started.
    QWidget *originOf(const QEvent *event, QWidget *reached) const {
        return event == m_event && m_origin ? m_origin.data() : reached;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyRelease) {
            m_event = nullptr;
        } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Passed on: the same event, at the parent of the last widget.
            const bool passedOn = event == m_event && m_last && w == m_last->parentWidget();
            if (!passedOn) {
                m_event = event;
                m_origin = w;
            }
            m_last = w;
        }
        return false;
    }

private:
    using QObject::QObject;

    const QEvent *m_event = nullptr;
    QPointer<QWidget> m_origin;
    QPointer<QWidget> m_last;
};

// A field that takes a line of typed text: Enter in it is for the main button.
bool isOneLineField(const QWidget *w) {
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// A control with an action or a choice of its own.
bool isControl(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractSlider *>(w);
}

// Sits on a form and catches the Enter that its fields let through.
class MainButtonKeys : public QObject {
public:
    MainButtonKeys(QWidget *form, QWidget *control, std::function<void()> press)
        : QObject(form)
        , m_control(control)
        , m_press(std::move(press)) {
        setObjectName(QStringLiteral("orv_main_button_keys"));
    }

    QWidget *control() const { return m_control; }

    bool pressIfEnabled() {
        if (!m_control || !m_control->isVisible() || !m_control->isEnabled())
            return false;
        // The press may rebuild the form and delete this filter.
        const auto press = m_press;
        press();
        return true;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnterKey(key))
            return false;
        key->accept();
        if (!enterIsForControl(key, static_cast<QWidget *>(parent())))
            pressIfEnabled();
        return true;
    }

private:
    QPointer<QWidget> m_control;
    std::function<void()> m_press;
};

// Swallows Enter in a field where it must do nothing.
class SilentEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        event->accept();
        return true;
    }
};

bool takesTab(const QWidget *w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
           !w->focusProxy();
}

} // namespace

bool enterIsForControl(const QKeyEvent *event, QWidget *reached) {
    KeyOrigin *origins = KeyOrigin::instance();
    QWidget *origin = origins ? origins->originOf(event, reached) : reached;
    if (!origin || origin == reached || !reached->isAncestorOf(origin) || isOneLineField(origin) ||
        !isControl(origin))
        return false;
    // A button is pressed and a drop-down opens as with Space, which also
    // keeps a sheet with typed text open when the button would close it.
    // Held down, Enter presses once, as Space does: its repeats are dropped.
    if (event->isAutoRepeat())
        return true;
    if (qobject_cast<QAbstractButton *>(origin) || qobject_cast<QComboBox *>(origin)) {
        QPointer<QWidget> target(origin);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        if (target)
            QApplication::sendEvent(target, &release);
    }
    return true;
}

void watchKeyOrigins() {
    KeyOrigin::instance();
}

void setMainAction(QWidget *form, QWidget *control, std::function<void()> press) {
    if (!form || !control || !press)
        return;
    watchKeyOrigins();
    for (MainButtonKeys *old : form->findChildren<MainButtonKeys *>(
             QStringLiteral("orv_main_button_keys"), Qt::FindDirectChildrenOnly))
        delete old;
    control->setProperty(kMainButtonKey, true);
    form->installEventFilter(new MainButtonKeys(form, control, std::move(press)));
}

void setMainButton(QWidget *form, QAbstractButton *button) {
    if (!button)
        return;
    QPointer<QAbstractButton> guard(button);
    setMainAction(form, button, [guard] {
        if (guard)
            guard->click();
    });
}

void setEnterPressesNothing(QWidget *field) {
    if (field)
        field->installEventFilter(new SilentEnter(field));
}

namespace {

MainButtonKeys *shownMainKeysWithin(const QWidget *root) {
    if (!root)
        return nullptr;
    const auto registered = root->findChildren<MainButtonKeys *>(
        QStringLiteral("orv_main_button_keys"), Qt::FindChildrenRecursively);
    for (MainButtonKeys *keys : registered) {
        QWidget *c = keys->control();
        if (c && c->isVisible())
            return keys;
    }
    return nullptr;
}

} // namespace

QWidget *mainControlWithin(const QWidget *root) {
    MainButtonKeys *keys = shownMainKeysWithin(root);
    return keys ? keys->control() : nullptr;
}

QAbstractButton *mainButtonWithin(const QWidget *root) {
    return qobject_cast<QAbstractButton *>(mainControlWithin(root));
}

bool pressMainButtonWithin(const QWidget *root) {
    MainButtonKeys *keys = shownMainKeysWithin(root);
    return keys && keys->pressIfEnabled();
}

namespace {

const char *const kTabPanelKey = "orv_tab_panel";
const char *const kStopWithControlsKey = "orv_stop_with_controls";

// Inside a long list, a row other than its current one.
bool inOtherRow(const QWidget *w, const QWidget *root) {
    for (const QWidget *up = w; up && up != root; up = up->parentWidget()) {
        const QWidget *viewport = up->parentWidget();
        if (!viewport || viewport == root)
            return false;
        const auto *list = qobject_cast<const LongListView *>(viewport->parentWidget());
        if (list && list->viewport() == viewport && up != list->currentRowWidget())
            return true;
    }
    return false;
}

// A scrolled view is a panel too: its controls scrolled out of sight would
// otherwise fall among what lies beside or below the view (a page's bar).
bool isPanel(const QWidget *w) {
    return qobject_cast<const QAbstractScrollArea *>(w) || w->property(kTabPanelKey).toBool();
}

// `stops` (all within `root`) in reading order, each panel taken whole.
QList<QWidget *> readingOrder(const QList<QWidget *> &stops, const QWidget *root) {
    QList<QWidget *> units;
    QHash<QWidget *, QList<QWidget *>> members;
    for (QWidget *s : stops) {
        QWidget *panel = nullptr;
        for (QWidget *up = s->parentWidget(); up && up != root; up = up->parentWidget())
            if (isPanel(up))
                panel = up;
        if (!panel) {
            units << s;
            continue;
        }
        if (!members.contains(panel))
            units << panel;
        members[panel] << s;
    }
    struct Place {
        QWidget *w;
        QPoint at;
        int height;
        int line = 0;
    };
    QList<Place> places;
    for (QWidget *w : std::as_const(units))
        places.append({w, w->mapTo(root, QPoint(0, 0)), w->height()});
    std::stable_sort(places.begin(), places.end(),
                     [](const Place &a, const Place &b) { return a.at.y() < b.at.y(); });
    // A widget whose top is within half a line of the line's first one shares its line.
    int line = 0;
    int lineTop = 0;
    int lineHalf = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (i == 0 || places[i].at.y() >= lineTop + lineHalf) {
            line += i == 0 ? 0 : 1;
            lineTop = places[i].at.y();
            lineHalf = std::max(1, places[i].height / 2);
        }
        places[i].line = line;
    }
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        if (a.line != b.line)
            return a.line < b.line;
        return a.at.x() < b.at.x();
    });
    QList<QWidget *> out;
    for (const Place &p : std::as_const(places)) {
        const auto inside = members.constFind(p.w);
        if (inside == members.constEnd())
            out << p.w;
        else
            out << readingOrder(*inside, p.w);
    }
    return out;
}

} // namespace

void setStopWithControls(QWidget *control) {
    if (control)
        control->setProperty(kStopWithControlsKey, true);
}

void setTabPanel(QWidget *panel) {
    if (panel)
        panel->setProperty(kTabPanelKey, true);
}

QList<QWidget *> tabStopsInVisualOrder(const QWidget *root) {
    QList<QWidget *> stops;
    if (!root)
        return stops;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    QList<QWidget *> candidates;
    QSet<const QWidget *> holdsStops;
    for (QWidget *w : all) {
        // Rows a long list keeps beside its current one are not stops, even
        // in view: the arrows reach them.
        if (!takesTab(w) || inOtherRow(w, root))
            continue;
        candidates << w;
        for (const QWidget *up = w->parentWidget(); up && up != root; up = up->parentWidget())
            holdsStops.insert(up);
    }
    // A scroll area or box that holds fields is passed through, not stopped
    // at; a control holding controls of its own (a card) is a stop as well.
    for (QWidget *w : std::as_const(candidates))
        if (!holdsStops.contains(w) || w->property(kStopWithControlsKey).toBool())
            stops << w;
    return readingOrder(stops, root);
}

namespace {

// Where `current` stands among `stops`: itself, else the innermost stop
// holding it (a card's button, not the card; a widget giving its focus to
// another counts as that one).
qsizetype stopHolding(const QList<QWidget *> &stops, const QWidget *current) {
    if (!current)
        return -1;
    qsizetype holding = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops[i] == current)
            return i;
        if (stops[i]->isAncestorOf(current) &&
            (holding < 0 || stops[holding]->isAncestorOf(stops[i])))
            holding = i;
    }
    return holding;
}

} // namespace

bool focusNextOnPage(QWidget *page, bool forward) {
    const QList<QWidget *> stops = tabStopsInVisualOrder(page);
    const QWidget *current = QApplication::focusWidget();
    if (!current || !page->isAncestorOf(current))
        return false;
    // The page itself holds the keyboard (its control went away): Tab
    // starts at its first control, Shift+Tab at its last.
    if (current == page && !stops.isEmpty()) {
        QWidget *to = forward ? stops.first() : stops.last();
        to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = stopHolding(stops, current);
    const qsizetype next = at + (forward ? 1 : -1);
    if (at < 0 || next < 0 || next >= stops.size())
        return false;
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool focusNextWithin(QWidget *root, bool forward) {
    const QList<QWidget *> stops = tabStopsInVisualOrder(root);
    if (stops.isEmpty())
        return false;
    const qsizetype at = stopHolding(stops, QApplication::focusWidget());
    qsizetype next;
    if (at < 0)
        next = forward ? 0 : stops.size() - 1;
    else
        next = (at + (forward ? 1 : stops.size() - 1)) % stops.size();
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace orv::ui

namespace orv::ui {

namespace {

const char *const kFocusHomeKey = "orv_focus_home";
const char *const kFocusReturnName = "orv_focus_return";

int givingBack = 0;

// Waits, a turn at a time, for the control the keyboard should go back to;
// while something else has the keys (another program, a sheet, a menu, a
// dialog) it sleeps, with no timer, until an event may have ended that.
class FocusReturn : public QObject {
public:
    FocusReturn(QWidget *home, QString name, int index, QWidget *control = nullptr,
                Qt::FocusReason reason = Qt::TabFocusReason)
        : QObject(home)
        , m_home(home)
        , m_name(std::move(name))
        , m_index(index)
        , m_control(control)
        , m_reason(reason) {
        setObjectName(QString::fromLatin1(kFocusReturnName));
        QWidget *had = QApplication::focusWidget();
        // Where Qt put the focus when the control went (the next control, the
        // side column): not the user's choice.
        if (had != home)
            m_fallen = had;
        m_since.start();
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &FocusReturn::wake);
        if (control)
            connect(control, &QObject::destroyed, this, &FocusReturn::wake);
        m_tick.setInterval(25);
        connect(&m_tick, &QTimer::timeout, this, &FocusReturn::step);
        m_tick.start();
        QTimer::singleShot(0, this, &FocusReturn::step);
    }

    // Gives up, now or from inside its own step (a focus change it caused
    // may start another): deleted later, never found again.
    void finish() {
        m_done = true;
        m_tick.stop();
        setObjectName(QString());
        qApp->removeEventFilter(this);
        disconnect(qApp, &QApplication::focusChanged, this, &FocusReturn::wake);
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            m_userActed = true;
            break;
        // What ends a wait: the window given the keys, `home` shown again, a
        // menu or dialog over it closed.
        case QEvent::WindowActivate:
            if (m_waiting && m_home && watched == m_home->window())
                wake();
            break;
        case QEvent::Show:
            if (m_waiting && watched == m_home)
                wake();
            break;
        case QEvent::Hide:
            if (m_waiting && watched->isWidgetType() &&
                (static_cast<QWidget *>(watched)->isWindow() || watched == m_control))
                wake();
            break;
        // The control waited for is back, or will not be.
        case QEvent::EnabledChange:
            if (m_waiting && watched == m_control)
                wake();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kWaitMs = 3000;

    // Stops ticking until `wake`; `background`: no window of the program has
    // the keys, and the time counts again from when one has them.
    void sleep(bool background) {
        m_tick.stop();
        m_waiting = true;
        m_fromBackground = m_fromBackground || background;
    }

    void wake() {
        if (!m_waiting || m_done || m_wakeQueued)
            return;
        m_wakeQueued = true;
        // A turn later: the menu or dialog closing is then gone.
        QTimer::singleShot(0, this, [this] {
            m_wakeQueued = false;
            if (!m_waiting || m_done)
                return;
            m_waiting = false;
            if (std::exchange(m_fromBackground, false)) {
                m_since.restart();
                m_tick.setInterval(25);
            }
            step();
        });
    }

    void step() {
        if (m_done || m_waiting)
            return;
        if (!m_home) {
            finish();
            return;
        }
        const bool late = m_since.elapsed() >= kWaitMs;
        // Something else has the keys for now (a sheet, a menu, a dialog).
        QWidget *has = QApplication::focusWidget();
        const bool elsewhere = QApplication::activeWindow() != m_home->window() ||
                               (has && has->window() != m_home->window()) ||
                               QApplication::activePopupWidget() ||
                               QApplication::activeModalWidget();
        // Focus outside `home` that Qt did not put there: a sheet, a menu or
        // a drop-down's list over it has the keys for now.
        const bool outside = has && has != m_fallen && !m_home->isAncestorOf(has);
        // A window not yet active (shown at start, before the desktop gives
        // it the keys, or left for another program) is waited for however
        // long it takes.
        if (QApplication::activeWindow() == nullptr && m_home->isVisible()) {
            sleep(true);
            return;
        }
        if (!m_home->isVisible() || elsewhere || outside) {
            if (m_since.elapsed() > 10 * kWaitMs)
                finish();
            else
                sleep(false);
            return;
        }
        // Quick at first, where the control usually comes back; then at a
        // pace that leaves the window its time.
        if (m_tick.interval() < 100 && m_since.elapsed() > 300)
            m_tick.setInterval(100);
        if (!m_tick.isActive())
            m_tick.start();
        const bool onHome = has && has != m_home && m_home->isAncestorOf(has) && has->isVisible();
        const bool firstField = m_name.isEmpty() && m_index < 0;
        // The user chose (a key or a click since), or, for a page shown anew,
        // a field has it already, or the program put it on a control of its
        // own; otherwise Qt's own moves (a window made active focuses its
        // first control) are not a choice.
        if (onHome && (m_userActed ||
                       (firstField ? isEditableField(has) : has != m_fallen && has != m_placed))) {
            finish();
            return;
        }
        const QList<QWidget *> stops = tabStopsInVisualOrder(m_home);
        const QPointer<FocusReturn> self(this);
        QWidget *to = nullptr;
        bool final = false;
        if (m_control && m_home->isAncestorOf(m_control) && m_control->isVisible()) {
            if (m_control->isEnabled() && (m_control->focusPolicy() & Qt::TabFocus)) {
                to = m_control;
                final = true;
            } else {
                // Still in its place while its work runs: `home` keeps the
                // keys meanwhile, with no timer.
                if (has != m_home) {
                    m_home->setFocus(Qt::OtherFocusReason);
                    if (!self || m_done)
                        return;
                }
                sleep(false);
                return;
            }
        }
        if (!to && !m_name.isEmpty()) {
            // Looked for beyond the stops: it may sit on a long list's row
            // other than the current one.
            for (QWidget *w : m_home->findChildren<QWidget *>(m_name))
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    to = w;
                    final = true;
                    break;
                }
        }
        // By place: at once for a control without a name, else when the
        // named one has not come back within a moment.
        if (!to && m_index >= 0 && !stops.isEmpty() &&
            (late || m_since.elapsed() >= (m_name.isEmpty() ? 200 : 500))) {
            to = stops.at(std::min<qsizetype>(m_index, stops.size() - 1));
            final = true;
        }
        if (!to && (m_index < 0 || late) && (m_name.isEmpty() || late)) {
            for (QWidget *w : stops)
                if (isEditableField(w)) {
                    to = w;
                    final = true;
                    break;
                }
            if (!to && !stops.isEmpty()) {
                to = stops.first();
                final = late;
            }
        }
        if (to) {
            if (has != to) {
                ++givingBack;
                to->setFocus(m_reason);
                --givingBack;
            }
            if (!self || m_done)
                return;
            m_placed = to;
        } else if (has != m_home) {
            m_home->setFocus(Qt::OtherFocusReason);
            if (!self || m_done)
                return;
        }
        if (final || late)
            finish();
    }

    QPointer<QWidget> m_home;
    QString m_name;
    int m_index;
    QPointer<QWidget> m_control;
    Qt::FocusReason m_reason;
    QPointer<QWidget> m_fallen;
    QPointer<QWidget> m_placed;
    bool m_userActed = false;
    bool m_done = false;
    bool m_waiting = false;
    bool m_fromBackground = false;
    bool m_wakeQueued = false;
    QElapsedTimer m_since;
    QTimer m_tick{this};
};

} // namespace

bool givingFocusBack() {
    return givingBack > 0;
}

bool isEditableField(const QWidget *w) {
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return false;
}

void setFocusHome(QWidget *home) {
    if (home)
        home->setProperty(kFocusHomeKey, true);
}

QWidget *focusHomeOf(const QWidget *w) {
    for (const QWidget *up = w; up; up = up->parentWidget())
        if (up->property(kFocusHomeKey).toBool())
            return const_cast<QWidget *>(up);
    return w ? w->window() : nullptr;
}

void bringFocusBack(QWidget *home, const QString &name, int index) {
    if (!home)
        return;
    for (FocusReturn *old : home->findChildren<FocusReturn *>(QString::fromLatin1(kFocusReturnName),
                                                              Qt::FindDirectChildrenOnly))
        old->finish();
    new FocusReturn(home, name, index);
}

void keepFocusIn(QWidget *home, QWidget *control, const QString &name, int index) {
    if (!home)
        return;
    for (FocusReturn *old : home->findChildren<FocusReturn *>(QString::fromLatin1(kFocusReturnName),
                                                              Qt::FindDirectChildrenOnly))
        old->finish();
    new FocusReturn(home, name, index, control, Qt::OtherFocusReason);
}

int tabStopIndex(const QWidget *root, const QWidget *w) {
    if (!root || !w)
        return -1;
    return int(stopHolding(tabStopsInVisualOrder(root), w));
}

} // namespace orv::ui
