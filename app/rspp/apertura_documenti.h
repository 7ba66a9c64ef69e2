#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace orv {

// A signed address of a document's file, from the server.
struct LinkDocumento {
    QString url;
};

// The server refused to give a document's link, or gave none.
class EccezioneApertura : public std::exception {
public:
    EccezioneApertura(QString codice, QString testo)
        : m_codice(std::move(codice))
        , m_testo(std::move(testo))
        , m_utf8(m_testo.toStdString()) {}
    const QString &codice() const { return m_codice; }
    const QString &testo() const { return m_testo; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_codice;
    QString m_testo;
    std::string m_utf8;
};

// Asks the server function "apriDocumento" (30 s, no retry) for the link of a
// document or of a proposal; only the ids given are sent. Throws
// EccezioneApertura for a refusal or a reply without link.
QCoro::Task<LinkDocumento> apriDocumentoRemoto(QString azione, std::optional<QString> documentoId,
                                               std::optional<QString> propostaId = std::nullopt);

// What to tell the user about a failed opening.
QString messaggioApertura(std::exception_ptr errore);

} // namespace orv
