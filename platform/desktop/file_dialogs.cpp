/*
 * Shows file dialogs without blocking, then reads the chosen files or writes the given bytes once
 * the dialog is closed. Each real call is a coroutine that sets up a heap dialog, opens it and
 * suspends on DialogFinished, so the event loop keeps running meanwhile. Picked names are checked
 * again by hasExtension, and a suggested save name passes through safeFileName before the dialog
 * shows it. A cancel is a successful but empty result, while a failed read or write is an Error.
 * The fakes answer from a queue in the order it was filled.
 */
#include "platform/desktop/file_dialogs.h"

#include "platform/core/text_direction.h"
#include "platform/desktop/dialog_awaiter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orv::desktop {

namespace {

// Uses the active window when no parent was given or the given widget has since been destroyed.
// With no active window either, the result is null and the dialog has no parent.
QWidget *dialogParent(const QPointer<QWidget> &parent) {
    if (parent)
        return parent->window();
    return QApplication::activeWindow();
}

// Gives each extension in lower and upper case, for matching that minds case: "pdf" and "jpg"
// become "File (*.pdf *.PDF *.jpg *.JPG)".
QString nameFilter(const QStringList &extensions) {
    if (extensions.isEmpty())
        return QStringLiteral("Tutti i file (*)");
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension.toLower()
                 << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral("File (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

bool hasExtension(const QString &fileName, const QStringList &extensions) {
    if (extensions.isEmpty())
        return true;
    // The suffix is what follows the last dot, so "a.tar.gz" matches "gz" but not "tar.gz", and a
    // name without a dot matches no non-empty extension.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const QString &extension : extensions) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString safeFileName(const QString &suggested) {
    QString name = suggested;
    // Backslashes are turned into slashes first so that Windows paths are cut as well:
    // "C:\tmp\a.pdf" becomes "C:/tmp/a.pdf", whose last section is "a.pdf". A path ending in a
    // slash leaves nothing and ends up as "file".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    // Directional controls would show the name reordered ("exe.pdf").
    for (const QChar ch : core::withoutDirectionalControls(name)) {
        if (ch.category() != QChar::Other_Control)
            clean += ch;
    }
    // Trimming must come before the dot tests, otherwise " .. " would get through them and be
    // trimmed to nothing more than a parent folder.
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("file");
    return clean;
}

FilePicker::~FilePicker() = default;
FileSaver::~FileSaver() = default;

QCoro::Task<core::Result<QList<PickedFile>>> DialogFilePicker::pickFiles(PickOptions options) {
    // The dialog deletes itself after closing, so it is held by a QPointer, which turns null
    // instead of dangling.
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(options.parent), options.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's own chooser (through its portal) where the platform
    // theme offers one; Qt's, in the application's look, otherwise.
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(options.allowMultiple ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(options.extensions));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    dialog->open();

    detail::DialogFinished finished(dialog.data());
    const int result = co_await finished;
    // A dialog destroyed while open, for example with its parent, also lands here and counts as a
    // cancel. The selection is read right after resuming, before the closed dialog is deleted.
    if (result != QDialog::Accepted || !dialog)
        co_return QList<PickedFile>();
    const QStringList paths = dialog->selectedFiles();

    QList<PickedFile> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A typed name can get past the dialog's filter.
        if (!info.isFile() || !hasExtension(info.fileName(), options.extensions)) {
            qWarning().noquote() << "File chooser: skipping" << path;
            continue;
        }
        // The limit itself is still allowed: with maxBytes 10, a file of 10 bytes is read and one
        // of 11 is listed with its size only.
        if (options.maxBytes > 0 && info.size() > options.maxBytes) {
            files.append(PickedFile{info.fileName(), info.absoluteFilePath(), {}, info.size()});
            continue;
        }
        QFile file(path);
        // One unreadable file fails the whole pick and drops the files already read, unlike a file
        // of the wrong kind, which is just skipped.
        if (!file.open(QIODevice::ReadOnly))
            co_return core::Error{QStringLiteral("unknown"),
                                  QStringLiteral("Impossibile leggere %1").arg(info.fileName())};
        QByteArray bytes = file.readAll();
        const qint64 size = bytes.size();
        files.append(PickedFile{info.fileName(), info.absoluteFilePath(), std::move(bytes), size});
    }
    co_return files;
}

DialogFileSaver::DialogFileSaver(QString folder)
    : m_folder(std::move(folder)) {}

QCoro::Task<core::Result<QString>> DialogFileSaver::saveFile(SaveOptions options) {
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString name = safeFileName(options.suggestedName);

    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(options.parent), options.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(folder);
    // The second type adds a choice that matches all files beside the given one.
    if (!options.mimeType.isEmpty())
        dialog->setMimeTypeFilters({options.mimeType, QStringLiteral("application/octet-stream")});
    dialog->selectFile(name);
    dialog->open();

    detail::DialogFinished finished(dialog.data());
    const int result = co_await finished;
    if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return QString();
    const QString path = dialog->selectedFiles().first();

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(options.bytes) != options.bytes.size() ||
        !out.commit())
        co_return core::Error{
            QStringLiteral("unknown"),
            QStringLiteral("Salvataggio non riuscito: %1").arg(out.errorString())};
    co_return path;
}

QCoro::Task<core::Result<QList<PickedFile>>> FakeFilePicker::pickFiles(PickOptions options) {
    m_calls.append(options);
    if (m_answers.isEmpty())
        co_return QList<PickedFile>();
    co_return m_answers.takeFirst();
}

QCoro::Task<core::Result<QString>> FakeFileSaver::saveFile(SaveOptions options) {
    // Records the reduced name, the same one the real dialog would offer, so tests can check the
    // cleaning too.
    m_calls.append(Saved{safeFileName(options.suggestedName), options.bytes, options.mimeType});
    if (m_answers.isEmpty())
        co_return QString();
    co_return m_answers.takeFirst();
}

} // namespace orv::desktop
