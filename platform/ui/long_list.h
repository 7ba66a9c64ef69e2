#pragma once

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv::ui {

// The role every long-list model answers with a row's key (a QString).
inline constexpr int kRowKeyRole = Qt::UserRole + 1;

// Rows of a long list, each a key and a value. `update` brings the rows to a
// new list and signals only what changed: removed and inserted ranges, and
// dataChanged for the keys given as changed, so a view keeps every other row.
template <typename T> class KeyedListModel : public QAbstractListModel {
public:
    explicit KeyedListModel(QObject *parent = nullptr)
        : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_keys.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= m_keys.size())
            return {};
        if (role == kRowKeyRole || role == Qt::DisplayRole)
            return m_keys[index.row()];
        return {};
    }
    const T &value(int row) const { return m_values[row]; }
    const QString &key(int row) const { return m_keys[row]; }
    int rowOf(const QString &key) const { return m_rows.value(key, -1); }
    const QList<T> &values() const { return m_values; }

    // `keys` and `values` are the new rows in order (same length, keys unique);
    // rows whose key is in `changed` and stays get their new value signalled.
    void update(const QStringList &keys, const QList<T> &values, const QSet<QString> &changed) {
        // A live change of a few rows leaves the keys as they were: the new
        // list is shared, not copied, and only the changed rows are signalled.
        if (keys == m_keys) {
            m_values = values;
            signalChanged(changed);
            return;
        }
        const QSet<QString> nuove(keys.begin(), keys.end());
        // Removed rows, from the end so earlier rows keep their positions.
        for (int i = int(m_keys.size()) - 1; i >= 0;) {
            if (nuove.contains(m_keys[i])) {
                --i;
                continue;
            }
            int primo = i;
            while (primo > 0 && !nuove.contains(m_keys[primo - 1]))
                --primo;
            beginRemoveRows({}, primo, i);
            m_keys.remove(primo, i - primo + 1);
            m_values.remove(primo, i - primo + 1);
            endRemoveRows();
            i = primo - 1;
        }
        // Nothing left (the first rows, or a list's own text giving way to its
        // rows): the new rows come as a reset, which a filter over the model
        // maps at once instead of one inserted range at a time.
        if (m_keys.isEmpty()) {
            resetTo(keys, values);
            return;
        }
        rebuildRows();
        // What is left must be in the new order, else the rows are laid out anew
        // (a view keeps its row widgets by key, so nothing is rebuilt).
        QStringList restanti;
        restanti.reserve(m_keys.size());
        for (const QString &k : keys)
            if (m_rows.contains(k))
                restanti << k;
        if (restanti != m_keys) {
            Q_EMIT layoutAboutToBeChanged();
            m_keys = keys;
            m_values = values;
            rebuildRows();
            Q_EMIT layoutChanged();
            signalChanged(changed);
            return;
        }
        // Inserted rows, in ranges (the rows left are in the new order).
        for (int i = 0; i < keys.size();) {
            if (i < m_keys.size() && m_keys[i] == keys[i]) {
                ++i;
                continue;
            }
            int fine = i;
            while (fine + 1 < keys.size() && !m_rows.contains(keys[fine + 1]))
                ++fine;
            beginInsertRows({}, i, fine);
            for (int j = i; j <= fine; ++j) {
                m_keys.insert(j, keys[j]);
                m_values.insert(j, values[j]);
            }
            endInsertRows();
            i = fine + 1;
        }
        // The rows kept take their new values with the shared list; only the
        // changed ones differ from what they held.
        m_keys = keys;
        m_values = values;
        rebuildRows();
        signalChanged(changed);
    }

private:
    // All rows anew, as one reset: cheaper than inserting them range by range.
    void resetTo(const QStringList &keys, const QList<T> &values) {
        beginResetModel();
        m_keys = keys;
        m_values = values;
        rebuildRows();
        endResetModel();
    }
    void rebuildRows() {
        m_rows.clear();
        m_rows.reserve(m_keys.size());
        for (int i = 0; i < m_keys.size(); ++i)
            m_rows.insert(m_keys[i], i);
    }
    void signalChanged(const QSet<QString> &changed) {
        for (const QString &k : changed) {
            const int r = m_rows.value(k, -1);
            if (r >= 0)
                Q_EMIT dataChanged(index(r), index(r));
        }
    }

    QStringList m_keys;
    QList<T> m_values;
    QHash<QString, int> m_rows;
};

// A filter over a long-list model by source row; `refilter` after the
// predicate's inputs changed (a search, a switch).
class RowFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RowFilter(QObject *parent = nullptr);
    // An empty predicate accepts every row.
    void setPredicate(std::function<bool(int sourceRow)> predicate);
    void refilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::function<bool(int)> m_predicate;
};

// A scrolling list of row widgets over a model whose rows answer
// kRowKeyRole. Only the rows in view plus a margin have a widget, made as the
// user scrolls; rows far out of view lose theirs. Widgets are kept by key:
// a change of the model touches only the rows it names, so the other widgets,
// the scroll position and the keyboard focus stay.
//
// For the keyboard the list is one stop: Tab enters it at its current row
// (the first when none) and goes through that row's own controls only; the
// arrows, Page Up/Down, Home and End move the current row through every row,
// scrolling it into view. A focused row is always brought into view, and
// Enter or Space on a row out of view only brings it back.
class LongListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the widget of a row (its parent is given).
    using RowFactory = std::function<QWidget *(const QModelIndex &index, QWidget *parent)>;
    // Shows a row's new data in its widget; false: the widget is made anew.
    using RowUpdater = std::function<bool(QWidget *widget, const QModelIndex &index)>;

    explicit LongListView(QWidget *parent = nullptr);
    ~LongListView() override;

    void setRowFactory(RowFactory factory) { m_factory = std::move(factory); }
    void setRowUpdater(RowUpdater updater) { m_updater = std::move(updater); }
    // The model is not owned.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    void setSpacing(int spacing);
    void setListMargins(const QMargins &margins);
    // The height a row is given before its widget was measured.
    void setEstimatedRowHeight(int height) { m_estimate = height; }

    // The row widgets that exist, in list order.
    QList<QWidget *> rowWidgets() const;
    // The widget of a row when it exists.
    QWidget *rowWidget(const QString &key) const { return m_widgets.value(key); }
    // Scrolls so that the row's top is at the top of the view.
    void scrollToRow(int row);
    // Scrolls so that the row's middle is in the middle of the view.
    void centreOnRow(int row);
    // Lays out at once what a change scheduled.
    void layoutNow();
    // Makes every row's widget anew, for what the rows show beside the model's
    // data has changed.
    void remakeRows();

    // Where the view stands: the key of the first row in view and how far into
    // that row it starts. No key when the list stands at its top.
    struct Anchor {
        QString key;
        int offset = 0;
    };
    Anchor anchor() const;

    // The row the keyboard is on (-1: none yet) and its widget, if made; with
    // no current row, the first row's.
    int currentRow() const { return m_rowOf.value(m_currentKey, -1); }
    QWidget *currentRowWidget() const;
    // Makes `row` current and scrolls it into view; `focus`: the keyboard
    // goes to its first control (its last one with `backwards`).
    void setCurrentRow(int row, bool focus, bool backwards = false);
    // Scrolls the least that brings the row into view.
    void ensureRowVisible(int row);
    // Whether the row is in view: whole, or filling the view.
    bool rowInView(int row) const;
    // Brings the view back to `anchor` as soon as its row is in the list (at
    // once, or when the rows arrive) and keeps it there while rows are
    // measured, until the user scrolls or the row leaves the list.
    void restoreAnchor(const Anchor &anchor);
    // The place `restoreAnchor` holds the view to, if any.
    std::optional<Anchor> pendingAnchor() const { return m_pendingAnchor; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void focusMoved(QWidget *now);
    void focusCurrentRow();
    // The list itself takes the keyboard for its current row.
    void holdFocus(Qt::FocusReason reason);
    void followCurrentRow();
    bool keyboardInside() const;
    int rowHolding(const QWidget *w) const;
    // Some of the row is in view.
    bool rowShown(int row) const;
    // A control of a row is whole in view (or fills it).
    bool controlInView(const QWidget *w) const;
    // Brings the row into view, and within it the control.
    void ensureControlVisible(int row, const QWidget *w);
    void resync();
    void changed(const QModelIndex &top, const QModelIndex &bottom);
    void schedule();
    void relayout();
    int measure(QWidget *w) const;
    int heightOf(const QString &key) const;
    void computeOffsets();
    int rowAt(int y) const;
    void drop(const QString &key);
    int rowWidth() const;

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    RowFactory m_factory;
    RowUpdater m_updater;
    QStringList m_keys;
    // The row of each key in m_keys.
    QHash<QString, int> m_rowOf;
    QHash<QString, QPointer<QWidget>> m_widgets;
    QHash<QString, int> m_heights;
    QList<int> m_offsets;
    int m_spacing = 6;
    QMargins m_margins;
    int m_estimate = 120;
    int m_lastWidth = -1;
    bool m_scheduled = false;
    // The model's rows changed since the last layout.
    bool m_dirty = false;
    bool m_inLayout = false;
    std::optional<Anchor> m_pendingAnchor;
    // The view has stood on `m_pendingAnchor`'s row.
    bool m_anchorReached = false;
    QString m_currentKey;
    // The keyboard waits for the current row's widget (made a turn later).
    bool m_focusWhenMade = false;
    // The keyboard's row lost its widget (made anew on a change, or its row
    // left): the list holds the keys until that row, or the one in its place,
    // has a widget again.
    bool m_followRow = false;
    // The keyboard's row moved while in view: it is brought into view again.
    bool m_keepRowInView = false;
    bool m_focusBackwards = false;
    // The focused control inside a row, whose Enter and Space are checked.
    QPointer<QWidget> m_watchedFocus;
    QMetaObject::Connection m_focusConnection;
    // The window is being given the keys: the focus Qt gives back meanwhile
    // scrolls nothing.
    bool m_activating = false;
    bool m_holding = false;
};

} // namespace orv::ui
