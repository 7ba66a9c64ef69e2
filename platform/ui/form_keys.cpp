#include "platform/ui/form_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace orv::ui {

namespace {

const char *const kMainButtonKey = "orv_main_button";

bool isEnterKey(const QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           mods == Qt::NoModifier;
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

void setMainAction(QWidget *form, QWidget *control, std::function<void()> press) {
    if (!form || !control || !press)
        return;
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

QList<QWidget *> tabStopsInVisualOrder(const QWidget *root) {
    QList<QWidget *> stops;
    if (!root)
        return stops;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    QList<QWidget *> candidates;
    QSet<const QWidget *> holdsStops;
    for (QWidget *w : all) {
        if (!takesTab(w))
            continue;
        candidates << w;
        for (const QWidget *up = w->parentWidget(); up && up != root; up = up->parentWidget())
            holdsStops.insert(up);
    }
    // A scroll area or box that holds fields is passed through, not stopped at.
    for (QWidget *w : std::as_const(candidates))
        if (!holdsStops.contains(w))
            stops << w;
    struct Place {
        QWidget *w;
        QPoint at;
        int height;
        int line = 0;
    };
    QList<Place> places;
    for (QWidget *w : stops)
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
    stops.clear();
    for (const Place &p : places)
        stops << p.w;
    return stops;
}

bool focusNextOnPage(QWidget *page, bool forward) {
    const QList<QWidget *> stops = tabStopsInVisualOrder(page);
    const QWidget *current = QApplication::focusWidget();
    if (!current || !page->isAncestorOf(current))
        return false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops[i] == current || stops[i]->isAncestorOf(current)) {
            at = i;
            break;
        }
    }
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
    QWidget *current = QApplication::focusWidget();
    // A widget that gives its focus to another counts as that one.
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops[i] == current || (current && stops[i]->isAncestorOf(current))) {
            at = i;
            break;
        }
    }
    qsizetype next;
    if (at < 0)
        next = forward ? 0 : stops.size() - 1;
    else
        next = (at + (forward ? 1 : stops.size() - 1)) % stops.size();
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace orv::ui
