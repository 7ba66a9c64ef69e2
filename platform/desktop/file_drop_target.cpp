#include "platform/desktop/file_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

namespace orv::desktop {

FileDropTarget::FileDropTarget(QWidget *target, QStringList extensions)
    : QObject(target)
    , m_target(target)
    , m_extensions(std::move(extensions)) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QList<QUrl> FileDropTarget::acceptable(const QList<QUrl> &urls) const {
    QList<QUrl> out;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile() && hasExtension(info.fileName(), m_extensions))
            out.append(url);
    }
    return out;
}

void FileDropTarget::setHovering(bool hovering) {
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    Q_EMIT hoverChanged(hovering);
}

void FileDropTarget::deliver(const QList<QUrl> &urls) {
    QList<PickedFile> files;
    for (const QUrl &url : acceptable(urls)) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Dropped file not readable:" << file.fileName();
            continue;
        }
        const QFileInfo info(file.fileName());
        files.append(PickedFile{info.fileName(), info.absoluteFilePath(), file.readAll()});
    }
    if (!files.isEmpty())
        Q_EMIT filesDropped(files);
}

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
