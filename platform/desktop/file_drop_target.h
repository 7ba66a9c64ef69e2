#pragma once

#include "platform/desktop/file_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace orv::desktop {

// One dropped local item as announced, before anything is read.
struct DroppedItem {
    QString name;
    QString path;
    qint64 size = 0;
    bool regularFile = false;
};

// Reads one dropped item; a regular file over `maxBytes` (0: no limit) comes
// back with its size and no bytes. "not-found" for anything that is not a
// readable regular file.
core::Result<PickedFile> readDroppedItem(const DroppedItem &item, qint64 maxBytes = 0);

// The same read on a worker thread, so that a large file does not stall the
// window; the result reaches the awaiting (UI) thread.
QCoro::Task<core::Result<PickedFile>> readDroppedItemAsync(DroppedItem item, qint64 maxBytes = 0);

// Makes a widget accept files dropped on it from the desktop. Only local files
// with one of the extensions count; a drag that carries none is refused.
// Lives as long as the widget (it is the widget's child).
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    explicit FileDropTarget(QWidget *target, QStringList extensions = {});

    QWidget *target() const { return m_target; }
    // Announces every local item among `urls`, then, when anyone listens to
    // `filesDropped`, reads the acceptable files and announces them as a drop
    // would; also the entry point for tests.
    void deliver(const QList<QUrl> &urls);

Q_SIGNALS:
    // A drag with acceptable files entered (true) or left / was dropped (false).
    void hoverChanged(bool hovering);
    void filesDropped(const QList<orv::desktop::PickedFile> &files);
    // Every dropped local item, in order, whatever its extension, unread.
    void itemsDropped(const QList<orv::desktop::DroppedItem> &items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QUrl> acceptable(const QList<QUrl> &urls) const;
    void setHovering(bool hovering);

    QPointer<QWidget> m_target;
    QStringList m_extensions;
    bool m_hovering = false;
};

} // namespace orv::desktop
