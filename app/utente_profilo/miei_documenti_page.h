#pragma once

#include "backend/backend.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>

namespace orv {

// The date a document is dated by: its emission date, else its upload date.
std::optional<QDateTime> dataDocumento(const DocumentiRecord &doc);
// The card colour of a document from its expiry and today's date.
QColor coloreScadenza(const std::optional<QDateTime> &scadenza, const QDate &oggi);

// The page of route "MieiDocumenti": the archive documents whose `userId` is
// the signed-in user, newest first, coloured by deadline; a tap opens the
// file. Elements: "documenti_messaggio" (with "_testo"), "documento_<id>".
class MieiDocumentiPage : public QWidget {
    Q_OBJECT
public:
    explicit MieiDocumentiPage(QWidget *parent = nullptr);

private:
    void mostra(const QList<DocumentiRecord> &documenti);
    void messaggio(const QString &icona, const QString &testo);
    QCoro::Task<void> apri(DocumentiRecord doc);

    QWidget *m_corpo = nullptr;
    QWidget *m_vista = nullptr;
    bool m_arrivato = false;
    core::Subscription m_stream;
};

} // namespace orv
