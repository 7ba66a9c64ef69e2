#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orv::desktop {

// A file the user chose or dropped, with its content.
struct PickedFile {
    QString name; // base name with extension
    QString path; // where it was read from
    QByteArray bytes;
    qint64 size = 0; // on disk; a file over the pick's limit comes with no bytes
};

// Whether a file name has one of `extensions` ("pdf", "jpg"; case does not
// matter); every name passes an empty list.
bool hasExtension(const QString &fileName, const QStringList &extensions);

// A suggested file name reduced to a safe base name: no folders, no control
// characters, never "." or ".."; "file" when nothing is left.
QString safeFileName(const QString &suggested);

struct PickOptions {
    QStringList extensions; // without dots; empty: any file
    bool allowMultiple = false;
    QString title;
    QPointer<QWidget> parent; // the window the dialog belongs to
    qint64 maxBytes = 0;      // a larger file is given with its size and no bytes; 0: no limit
};

struct SaveOptions {
    QString suggestedName;
    QByteArray bytes;
    QString title;
    QPointer<QWidget> parent;
    QString mimeType; // offered as the dialog's filter; empty: any file
};

// Lets the user choose files and reads them. An empty list means cancelled.
class FilePicker {
public:
    virtual ~FilePicker();
    virtual QCoro::Task<core::Result<QList<PickedFile>>> pickFiles(PickOptions options) = 0;
};

// Lets the user choose where to save bytes and writes them there. Gives the
// file written, or an empty text when cancelled.
class FileSaver {
public:
    virtual ~FileSaver();
    virtual QCoro::Task<core::Result<QString>> saveFile(SaveOptions options) = 0;
};

// Qt's own file dialogs, shown without blocking and awaited.
class DialogFilePicker : public FilePicker {
public:
    QCoro::Task<core::Result<QList<PickedFile>>> pickFiles(PickOptions options) override;
};

class DialogFileSaver : public FileSaver {
public:
    // `folder`: where the dialog starts (the user's downloads folder when empty).
    explicit DialogFileSaver(QString folder = {});
    QCoro::Task<core::Result<QString>> saveFile(SaveOptions options) override;

private:
    QString m_folder;
};

// Scripted stand-ins: the next answer is given to the next call; with none
// queued a call is cancelled (empty list / empty text). Every call is recorded.
class FakeFilePicker : public FilePicker {
public:
    void queue(core::Result<QList<PickedFile>> answer) { m_answers.append(std::move(answer)); }
    const QList<PickOptions> &calls() const { return m_calls; }
    QCoro::Task<core::Result<QList<PickedFile>>> pickFiles(PickOptions options) override;

private:
    QList<core::Result<QList<PickedFile>>> m_answers;
    QList<PickOptions> m_calls;
};

class FakeFileSaver : public FileSaver {
public:
    struct Saved {
        QString suggestedName; // already reduced to a safe name
        QByteArray bytes;
        QString mimeType;
    };
    // The path the next call answers with (nothing is written).
    void queue(core::Result<QString> answer) { m_answers.append(std::move(answer)); }
    const QList<Saved> &calls() const { return m_calls; }
    QCoro::Task<core::Result<QString>> saveFile(SaveOptions options) override;

private:
    QList<core::Result<QString>> m_answers;
    QList<Saved> m_calls;
};

} // namespace orv::desktop
