#include "platform/ui/long_list.h"

#include "platform/ui/form_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orv::ui {

RowFilter::RowFilter(QObject *parent)
    : QSortFilterProxyModel(parent) {}

void RowFilter::setPredicate(std::function<bool(int)> predicate) {
    m_predicate = std::move(predicate);
    refilter();
}

void RowFilter::refilter() {
    invalidateRowsFilter();
}

bool RowFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    return !m_predicate || m_predicate(sourceRow);
}

LongListView::LongListView(QWidget *parent)
    : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(24);
    setFocusPolicy(Qt::StrongFocus);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget *, QWidget *now) { focusMoved(now); });
}

LongListView::~LongListView() {
    // The rows taken down with the list still move the focus.
    disconnect(m_focusConnection);
    if (m_watchedFocus)
        m_watchedFocus->removeEventFilter(this);
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

void LongListView::setModel(QAbstractItemModel *model) {
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        // Structural changes are gathered and applied at the next layout.
        auto sync = [this] {
            m_dirty = true;
            schedule();
        };
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, sync)
                      << connect(model, &QAbstractItemModel::rowsInserted, this, sync)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this, sync)
                      << connect(model, &QAbstractItemModel::rowsMoved, this, sync)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, sync)
                      << connect(
                             model, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &a, const QModelIndex &b) { changed(a, b); });
    }
    resync();
}

void LongListView::setSpacing(int spacing) {
    m_spacing = spacing;
    schedule();
}

void LongListView::setListMargins(const QMargins &margins) {
    m_margins = margins;
    schedule();
}

QList<QWidget *> LongListView::rowWidgets() const {
    QList<QWidget *> out;
    for (const QString &k : m_keys)
        if (QWidget *w = m_widgets.value(k))
            out << w;
    return out;
}

void LongListView::resync() {
    m_dirty = false;
    // Where the keyboard's row stood, and whether it was seen there.
    const bool conTastiera = keyboardInside();
    const int prima = conTastiera ? currentRow() : -1;
    const bool vista = prima >= 0 && rowShown(prima);
    m_keys.clear();
    m_rowOf.clear();
    if (m_model) {
        const int n = m_model->rowCount();
        m_keys.reserve(n);
        m_rowOf.reserve(n);
        for (int r = 0; r < n; ++r) {
            m_keys << m_model->index(r, 0).data(kRowKeyRole).toString();
            m_rowOf.insert(m_keys.last(), r);
        }
    }
    // The keyboard stays with its row wherever the new order puts it; when
    // the row left, it goes to the one now in its place.
    if (prima >= 0 && !m_keys.isEmpty()) {
        if (!m_rowOf.contains(m_currentKey))
            m_currentKey = m_keys[std::min(prima, int(m_keys.size()) - 1)];
        else if (m_rowOf.value(m_currentKey) != prima && vista)
            m_keepRowInView = true;
    }
    // Widgets of rows that left the list (or the filter) go; the others stay.
    const QStringList costruite = m_widgets.keys();
    for (const QString &k : costruite)
        if (!m_rowOf.contains(k))
            drop(k);
}

void LongListView::changed(const QModelIndex &top, const QModelIndex &bottom) {
    if (!m_model || !top.isValid())
        return;
    for (int r = top.row(); r <= bottom.row(); ++r) {
        const QModelIndex i = m_model->index(r, 0);
        const QString k = i.data(kRowKeyRole).toString();
        QWidget *w = m_widgets.value(k);
        if (!w)
            continue;
        if (!m_updater || !m_updater(w, i))
            drop(k);
    }
    schedule();
}

void LongListView::schedule() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_scheduled)
            relayout();
    });
}

void LongListView::layoutNow() {
    relayout();
}

void LongListView::remakeRows() {
    const QStringList costruite = m_widgets.keys();
    for (const QString &k : costruite)
        drop(k);
    schedule();
}

void LongListView::drop(const QString &key) {
    QPointer<QWidget> w = m_widgets.take(key);
    if (!w)
        return;
    QWidget *fuoco = QApplication::focusWidget();
    if (fuoco && (w == fuoco || w->isAncestorOf(fuoco)) && isVisible()) {
        // Hidden with the keyboard on it, it would hand the keyboard to the
        // next row: the list holds it until the row has a widget again.
        m_followRow = true;
        holdFocus(Qt::OtherFocusReason);
        schedule();
    }
    // Its own event may be running (a press that removed its row).
    w->hide();
    w->removeEventFilter(this);
    w->deleteLater();
}

int LongListView::rowWidth() const {
    return std::max(0, viewport()->width() - m_margins.left() - m_margins.right());
}

int LongListView::measure(QWidget *w) const {
    const int larghezza = rowWidth();
    int h = w->hasHeightForWidth() ? w->heightForWidth(larghezza) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    h = std::max(h, w->minimumSizeHint().height());
    h = std::max(h, w->minimumHeight());
    if (w->maximumHeight() < QWIDGETSIZE_MAX)
        h = std::min(h, w->maximumHeight());
    return std::max(h, 1);
}

int LongListView::heightOf(const QString &key) const {
    return m_heights.value(key, m_estimate);
}

void LongListView::computeOffsets() {
    m_offsets.resize(m_keys.size() + 1);
    int y = m_margins.top();
    for (int i = 0; i < m_keys.size(); ++i) {
        m_offsets[i] = y;
        y += heightOf(m_keys[i]) + (i + 1 < m_keys.size() ? m_spacing : 0);
    }
    m_offsets[m_keys.size()] = y + m_margins.bottom();
}

int LongListView::rowAt(int y) const {
    // The last row starting at or above y.
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, y);
    return std::max(0, int(it - m_offsets.begin()) - 1);
}

void LongListView::relayout() {
    m_scheduled = false;
    if (m_inLayout)
        return;
    m_inLayout = true;
    QScrollBar *barra = verticalScrollBar();
    const int altezza = std::max(1, viewport()->height());
    if (rowWidth() != m_lastWidth) {
        // Heights measured at another width no longer hold.
        m_heights.clear();
        m_lastWidth = rowWidth();
    }
    // The first row in view and how far into it the view starts: it stays put
    // while rows above it are measured, added or removed. A list standing at
    // its top stays there, so a new first row is seen.
    QString ancora;
    int dentro = 0;
    if (barra->value() > 0 && m_offsets.size() == m_keys.size() + 1 && !m_keys.isEmpty()) {
        const int r = rowAt(barra->value());
        ancora = m_keys[r];
        dentro = barra->value() - m_offsets[r];
    }
    if (m_dirty)
        resync();
    if (m_pendingAnchor) {
        if (m_rowOf.contains(m_pendingAnchor->key)) {
            // Held until the user scrolls: a row measured short for a moment
            // near the end would otherwise clamp the view off it for good.
            ancora = m_pendingAnchor->key;
            dentro = m_pendingAnchor->offset;
            m_anchorReached = true;
        } else if (m_anchorReached) {
            // Its row left the list: the view stays where it stands.
            m_pendingAnchor.reset();
        }
    }
    int valore = barra->value();
    for (int giro = 0; giro < 4; ++giro) {
        computeOffsets();
        if (!ancora.isEmpty()) {
            const int r = m_rowOf.value(ancora, -1);
            if (r >= 0)
                valore = m_offsets[r] + dentro;
        }
        const int totale = m_offsets.isEmpty() ? 0 : m_offsets.last();
        valore = std::clamp(valore, 0, std::max(0, totale - altezza));
        if (m_keys.isEmpty())
            break;
        // Rows in view plus half a screen either side get their widget.
        const int primo = rowAt(std::max(0, valore - altezza / 2));
        const int ultimo = rowAt(valore + altezza + altezza / 2);
        bool misureCambiate = false;
        for (int r = primo; r <= ultimo && r < m_keys.size(); ++r) {
            const QString &k = m_keys[r];
            QPointer<QWidget> w = m_widgets.value(k);
            if (!w) {
                if (!m_factory)
                    continue;
                w = m_factory(m_model->index(r, 0), viewport());
                if (!w)
                    continue;
                if (w->parentWidget() != viewport())
                    w->setParent(viewport());
                w->installEventFilter(this);
                w->ensurePolished();
                m_widgets.insert(k, w);
            }
            const int h = measure(w);
            if (m_heights.value(k, -1) != h) {
                m_heights.insert(k, h);
                misureCambiate = true;
            }
        }
        if (!misureCambiate)
            break;
    }
    const int totale = m_offsets.isEmpty() ? 0 : m_offsets.last();
    barra->blockSignals(true);
    barra->setRange(0, std::max(0, totale - altezza));
    barra->setPageStep(altezza);
    barra->setValue(valore);
    barra->blockSignals(false);
    // Widgets far out of view go (not the one holding the focus, nor the one
    // the window gives it back to when it has the keys again).
    const int via = 3 * altezza;
    QWidget *fuoco = QApplication::focusWidget();
    if (!fuoco && window())
        fuoco = window()->focusWidget();
    const QStringList costruite = m_widgets.keys();
    for (const QString &k : costruite) {
        QWidget *w = m_widgets.value(k);
        const int r = m_rowOf.value(k, -1);
        if (!w || r < 0) {
            drop(k);
            continue;
        }
        const int top = m_offsets[r];
        const int bottom = top + heightOf(k);
        const bool lontana = bottom < valore - via || top > valore + altezza + via;
        if (lontana && !(fuoco && (w == fuoco || w->isAncestorOf(fuoco)))) {
            drop(k);
            continue;
        }
        w->setGeometry(m_margins.left(), top - valore, rowWidth(), heightOf(k));
        if (w->isHidden())
            w->show();
    }
    m_inLayout = false;
    if (m_followRow || m_keepRowInView)
        QTimer::singleShot(0, this, [this] { followCurrentRow(); });
    if (m_focusWhenMade && hasFocus() && currentRowWidget())
        QTimer::singleShot(0, this, [this] {
            if (m_focusWhenMade && hasFocus())
                focusCurrentRow();
        });
}

LongListView::Anchor LongListView::anchor() const {
    const int valore = verticalScrollBar()->value();
    if (valore <= 0 || m_keys.isEmpty() || m_offsets.size() != m_keys.size() + 1)
        return {};
    const int r = rowAt(valore);
    return Anchor{m_keys[r], valore - m_offsets[r]};
}

void LongListView::restoreAnchor(const Anchor &anchor) {
    if (anchor.key.isEmpty()) {
        m_pendingAnchor.reset();
        return;
    }
    m_pendingAnchor = anchor;
    m_anchorReached = false;
    schedule();
}

void LongListView::scrollToRow(int row) {
    relayout();
    if (row < 0 || row >= m_keys.size())
        return;
    verticalScrollBar()->setValue(m_offsets[row]);
    relayout();
}

void LongListView::centreOnRow(int row) {
    // Twice: the row may only get its measured height once it is made.
    for (int giro = 0; giro < 2; ++giro) {
        relayout();
        if (row < 0 || row >= m_keys.size())
            return;
        const int centro = m_offsets[row] + heightOf(m_keys[row]) / 2;
        verticalScrollBar()->setValue(centro - viewport()->height() / 2);
    }
    relayout();
}

bool LongListView::event(QEvent *event) {
    // Qt gives the focus back within the activation, before the next turn.
    if (event->type() == QEvent::WindowActivate && !m_activating) {
        m_activating = true;
        QTimer::singleShot(0, this, [this] { m_activating = false; });
    }
    return QAbstractScrollArea::event(event);
}

void LongListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void LongListView::scrollContentsBy(int, int) {
    if (m_inLayout)
        return;
    m_pendingAnchor.reset();
    relayout();
}

bool LongListView::viewportEvent(QEvent *event) {
    // A row widget whose size hint changed asks its parent to lay out again.
    if (event->type() == QEvent::LayoutRequest)
        schedule();
    return QAbstractScrollArea::viewportEvent(event);
}

bool LongListView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::LayoutRequest && watched->parent() == viewport())
        schedule();
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool acts = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Space;
        // A text field takes its own Space and Enter: typing never scrolls.
        const bool typing =
            static_cast<QWidget *>(watched)->testAttribute(Qt::WA_InputMethodEnabled);
        if (acts && !typing && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Scrolled away by the wheel: the key only brings the row back.
            auto *control = static_cast<QWidget *>(watched);
            const int r = rowHolding(control);
            if (r >= 0 && !controlInView(control)) {
                ensureControlVisible(r, control);
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

QWidget *LongListView::currentRowWidget() const {
    if (m_rowOf.contains(m_currentKey))
        return m_widgets.value(m_currentKey);
    return m_keys.isEmpty() ? nullptr : m_widgets.value(m_keys.first()).data();
}

int LongListView::rowHolding(const QWidget *w) const {
    const QWidget *row = w;
    while (row && row->parentWidget() != viewport())
        row = row->parentWidget();
    if (!row)
        return -1;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it)
        if (it.value() == row)
            return m_rowOf.value(it.key(), -1);
    return -1;
}

bool LongListView::rowInView(int row) const {
    if (row < 0 || row >= m_keys.size() || m_offsets.size() != m_keys.size() + 1)
        return false;
    const int top = m_offsets[row] - verticalScrollBar()->value();
    const int bottom = top + heightOf(m_keys[row]);
    const int altezza = viewport()->height();
    return (top >= 0 && bottom <= altezza) || (top <= 0 && bottom >= altezza);
}

bool LongListView::rowShown(int row) const {
    if (row < 0 || row >= m_keys.size() || m_offsets.size() != m_keys.size() + 1)
        return false;
    const int top = m_offsets[row] - verticalScrollBar()->value();
    return top < viewport()->height() && top + heightOf(m_keys[row]) > 0;
}

void LongListView::ensureRowVisible(int row) {
    // Twice: the row may only get its measured height once it is made.
    for (int giro = 0; giro < 2; ++giro) {
        relayout();
        if (row < 0 || row >= m_keys.size() || m_offsets.size() != m_keys.size() + 1)
            return;
        const int top = m_offsets[row];
        const int bottom = top + heightOf(m_keys[row]);
        const int altezza = viewport()->height();
        int valore = verticalScrollBar()->value();
        if (top < valore)
            valore = top;
        else if (bottom > valore + altezza)
            valore = std::min(top, bottom - altezza);
        verticalScrollBar()->setValue(valore);
    }
    relayout();
}

void LongListView::setCurrentRow(int row, bool focus, bool backwards) {
    if (row < 0 || row >= m_keys.size())
        return;
    m_currentKey = m_keys[row];
    ensureRowVisible(row);
    if (focus) {
        m_focusBackwards = backwards;
        focusCurrentRow();
    }
}

void LongListView::focusCurrentRow() {
    QWidget *row = currentRowWidget();
    if (!row) {
        // Made at the next turn: the list holds the keyboard meanwhile.
        m_focusWhenMade = true;
        holdFocus(Qt::OtherFocusReason);
        return;
    }
    m_focusWhenMade = false;
    QList<QWidget *> stops = tabStopsInVisualOrder(row);
    if (stops.isEmpty() && (row->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && row->isEnabled())
        stops << row;
    if (stops.isEmpty()) {
        // A row without controls: the list itself stands for it.
        holdFocus(Qt::TabFocusReason);
        return;
    }
    if (m_focusBackwards)
        stops.last()->setFocus(Qt::BacktabFocusReason);
    else
        stops.first()->setFocus(Qt::TabFocusReason);
}

void LongListView::holdFocus(Qt::FocusReason reason) {
    if (hasFocus())
        return;
    // Its focus-in lays nothing out: the row that had the keys would go
    // before Qt tells where they went, as if it had gone with them, and the
    // page would look for a control in its place.
    m_holding = true;
    setFocus(reason);
    m_holding = false;
}

bool LongListView::keyboardInside() const {
    const QWidget *fuoco = QApplication::focusWidget();
    return fuoco && (fuoco == this || viewport()->isAncestorOf(fuoco));
}

void LongListView::followCurrentRow() {
    const bool segui = std::exchange(m_followRow, false);
    const bool mostra = std::exchange(m_keepRowInView, false);
    const int r = currentRow();
    if (r < 0)
        return;
    if (mostra)
        ensureRowVisible(r);
    if (segui && hasFocus()) {
        m_focusBackwards = false;
        focusCurrentRow();
    }
}

void LongListView::focusMoved(QWidget *now) {
    if (m_watchedFocus && m_watchedFocus != now) {
        m_watchedFocus->removeEventFilter(this);
        m_watchedFocus = nullptr;
    }
    const int r = now ? rowHolding(now) : -1;
    if (r < 0)
        return;
    m_currentKey = m_keys[r];
    // A row widget has this filter for its whole life.
    if (now->parentWidget() != viewport() && m_watchedFocus != now) {
        now->installEventFilter(this);
        m_watchedFocus = now;
    }
    // A row the keyboard reached out of view is brought into view; a click
    // leaves the view where it is, so that the press and its release meet
    // the same row.
    // Partly in view (a place restored with the page back on top) it stays as
    // the user left it: Enter brings it in whole first.
    // The focus given back with the window leaves the view where the wheel or
    // the scroll bar left it.
    if (!m_inLayout && !m_pendingAnchor && !m_activating &&
        QApplication::mouseButtons() == Qt::NoButton && (!rowShown(r) || !controlInView(now)))
        ensureControlVisible(r, now);
}

bool LongListView::controlInView(const QWidget *w) const {
    if (w == viewport() || !viewport()->isAncestorOf(w))
        return true;
    const QRect at(w->mapTo(viewport(), QPoint(0, 0)), w->size());
    const QRect view = viewport()->rect();
    return view.contains(at) || (at.top() <= 0 && at.bottom() >= view.bottom());
}

void LongListView::ensureControlVisible(int row, const QWidget *w) {
    if (rowInView(row) && controlInView(w))
        return;
    ensureRowVisible(row);
    // A row taller than the view: the least more that shows the control.
    if (controlInView(w) || !viewport()->isAncestorOf(w))
        return;
    const QRect at(w->mapTo(viewport(), QPoint(0, 0)), w->size());
    const int altezza = viewport()->height();
    int scarto = 0;
    if (at.top() < 0)
        scarto = at.top();
    else if (at.bottom() >= altezza)
        scarto = std::min(at.top(), at.bottom() + 1 - altezza);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + scarto);
    relayout();
}

void LongListView::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    if (m_holding || event->reason() == Qt::MouseFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    relayout();
    if (m_keys.isEmpty())
        return;
    const int r = std::max(0, currentRow());
    m_currentKey = m_keys[r];
    ensureRowVisible(r);
    m_focusBackwards = event->reason() == Qt::BacktabFocusReason;
    focusCurrentRow();
}

void LongListView::keyPressEvent(QKeyEvent *event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    relayout();
    const int n = int(m_keys.size());
    const int r = currentRow();
    if (n == 0 || m_offsets.size() != n + 1) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int pagina = viewport()->height();
    int verso = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        verso = r < 0 ? 0 : std::max(0, r - 1);
        break;
    case Qt::Key_Down:
        verso = r < 0 ? 0 : std::min(n - 1, r + 1);
        break;
    case Qt::Key_Home:
        verso = 0;
        break;
    case Qt::Key_End:
        verso = n - 1;
        break;
    case Qt::Key_PageUp:
        verso = r <= 0 ? 0 : std::min(r - 1, rowAt(std::max(0, m_offsets[r] - pagina)));
        break;
    case Qt::Key_PageDown:
        verso = r < 0 ? 0 : std::clamp(rowAt(m_offsets[r] + pagina), std::min(n - 1, r + 1), n - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    setCurrentRow(verso, true);
}

} // namespace orv::ui
