/*
 * Turns drag and drop events on a widget into signals that carry file descriptions or contents.
 * The event filter judges a drag when it enters, keeps the verdict in m_hovering for the moves
 * that follow, and passes the URLs of a drop to deliver. That method announces the unread items
 * first, then reads the acceptable files on the calling thread if filesDropped has a listener. A
 * listener of itemsDropped can read each item later, directly or on a worker thread.
 */
#include "platform/desktop/file_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMetaMethod>
#include <QMimeData>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace orv::desktop {

FileDropTarget::FileDropTarget(QWidget *target, QStringList extensions)
    : QObject(target)
    , m_target(target)
    , m_extensions(std::move(extensions)) {
    // Qt sends a widget no drag events until it accepts drops. The filter then sees them before
    // the widget's own handlers do.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QList<QUrl> FileDropTarget::acceptable(const QList<QUrl> &urls) const {
    QList<QUrl> out;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // isFile() also turns away folders and paths that no longer exist.
        if (info.isFile() && hasExtension(info.fileName(), m_extensions))
            out.append(url);
    }
    return out;
}

void FileDropTarget::setHovering(bool hovering) {
    // Signals only real changes, so a refused drag that leaves the widget emits nothing.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    Q_EMIT hoverChanged(hovering);
}

// Looks at the disk again instead of relying on the item's size and regularFile, since the file
// may have changed after the drop was announced.
core::Result<PickedFile> readDroppedItem(const DroppedItem &item, qint64 maxBytes) {
    const QFileInfo info(item.path);
    if (!info.isFile())
        return core::Error{QStringLiteral("not-found"),
                           QStringLiteral("Non è un file: ") + item.name};
    if (maxBytes > 0 && info.size() > maxBytes)
        return PickedFile{info.fileName(), info.absoluteFilePath(), {}, info.size()};
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return core::Error{QStringLiteral("not-found"),
                           QStringLiteral("File non leggibile: ") + item.name};
    // One byte more than the limit is asked for, to tell an exact fit from a file that has grown.
    // With maxBytes 100, reading 100 bytes is fine, while 101 means too large and is reported as
    // size 101, whatever the file's full size. Without a limit, the read stops one byte past the
    // size seen above.
    QByteArray bytes = file.read(maxBytes > 0 ? maxBytes + 1 : info.size() + 1);
    if (maxBytes > 0 && bytes.size() > maxBytes) // grew while reading
        return PickedFile{info.fileName(), info.absoluteFilePath(), {}, bytes.size()};
    const qint64 size = bytes.size();
    return PickedFile{info.fileName(), info.absoluteFilePath(), std::move(bytes), size};
}

QCoro::Task<core::Result<PickedFile>> readDroppedItemAsync(DroppedItem item, qint64 maxBytes) {
    // The lambda holds its own copy of the item, so the worker does not depend on the caller's
    // object.
    QFuture<core::Result<PickedFile>> lettura =
        QtConcurrent::run([item, maxBytes] { return readDroppedItem(item, maxBytes); });
    co_return co_await lettura;
}

void FileDropTarget::deliver(const QList<QUrl> &urls) {
    QList<DroppedItem> items;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        items.append(
            DroppedItem{info.fileName(), info.absoluteFilePath(), info.size(), info.isFile()});
    }
    if (!items.isEmpty())
        Q_EMIT itemsDropped(items);
    // Avoids loading whole files into memory when nobody would receive them.
    if (!isSignalConnected(QMetaMethod::fromSignal(&FileDropTarget::filesDropped)))
        return;
    QList<PickedFile> files;
    for (const QUrl &url : acceptable(urls)) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Dropped file not readable:" << file.fileName();
            // An unreadable file is left out and the others are still delivered.
            continue;
        }
        const QFileInfo info(file.fileName());
        QByteArray bytes = file.readAll();
        const qint64 size = bytes.size();
        files.append(PickedFile{info.fileName(), info.absoluteFilePath(), std::move(bytes), size});
    }
    if (!files.isEmpty())
        Q_EMIT filesDropped(files);
}

// Returning true keeps the event from the widget's own handlers; events not handled here pass
// through.
bool FileDropTarget::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (drag->mimeData()->hasUrls() && !acceptable(drag->mimeData()->urls()).isEmpty()) {
            drag->acceptProposedAction();
            setHovering(true);
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Reuses the verdict from DragEnter, so the files are not looked up on disk at every mouse
        // move.
        if (m_hovering)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        setHovering(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop is not followed by a DragLeave, so the hover state is ended here, before
        // listeners get the files.
        setHovering(false);
        if (!drop->mimeData()->hasUrls()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        deliver(drop->mimeData()->urls());
        return true;
    }
    default:
        return false;
    }
}

} // namespace orv::desktop
