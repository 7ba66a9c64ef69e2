#pragma once

#include "platform/core/result.h"
#include "platform/desktop/file_dialogs.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QRect>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace orv {

// A failure of a file step (reading, saving, storing) with the service's code
// and the text to show.
class ErroreDocumento : public std::exception {
public:
    ErroreDocumento(QString codice, QString testo)
        : m_codice(std::move(codice))
        , m_testo(std::move(testo))
        , m_utf8(m_testo.toStdString()) {}
    const QString &codice() const { return m_codice; }
    const QString &testo() const { return m_testo; }
    // The message, or the code when there is none.
    QString motivo() const { return m_testo.isEmpty() ? m_codice : m_testo; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_codice;
    QString m_testo;
    std::string m_utf8;
};

// The text of any failure: ErroreDocumento's reason, else what() of it.
QString testoErrore(const std::exception_ptr &errore);

// The bytes behind an address (one GET); anything but status 200 fails with
// "Lettura del file fallita (HTTP <status>)".
QCoro::Task<QByteArray> leggiByteDaUrl(QString url);

struct NomeEstensione {
    QString nome;
    QString estensione; // lower case; empty when the name has none
};
// Split at the last "."; a dot first or last splits nothing.
NomeEstensione nomeEdEstensione(const QString &fileName);

// The type offered when saving: PDF, JPEG and PNG by their extension, else the
// type looked up for the whole name.
QString tipoSalvataggio(const QString &fileName);

// Hands the bytes to the saver under the name and its extension; completes
// when saved or cancelled, fails with ErroreDocumento.
QCoro::Task<void> salvaFileDocumento(QString fileName, QByteArray byte);

// One file from the picker, of the archive's kinds and within its size; an
// empty list when the user cancels or no picker is installed.
QCoro::Task<core::Result<QList<desktop::PickedFile>>> scegliFileDocumento(QWidget *parent);
// Why a picked file cannot be stored: the size text, or "File non leggibile,
// riprova" for one whose content was not read. An empty file is accepted.
std::optional<QString> rifiutoFileDocumento(const desktop::PickedFile &file);

enum class EsitoCondivisione { condiviso, annullato, linkCopiato };

// Offers the file to the share sheet; any answer but shared or dismissed copies
// the link instead.
QCoro::Task<EsitoCondivisione> condividiDocumento(QByteArray byte, QString fileName, QString titolo,
                                                  QString url,
                                                  std::optional<QRect> origine = std::nullopt);

} // namespace orv
