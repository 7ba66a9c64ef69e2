#pragma once

#include "backend/schema/documenti_record.h"
#include "rspp/popup_mattoni/popup_mattoni.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>

#include <functional>

class QLineEdit;

namespace orv {

// Deletes the ticked documents, one after another, each record then its file.
class PopupEliminaDocumento : public CornicePopup {
    Q_OBJECT
public:
    explicit PopupEliminaDocumento(QList<DocumentiRecord> documenti, QWidget *parent = nullptr);

    const QSet<QString> &selezionati() const { return m_selezionati; }

private:
    void ridisegnaLista();
    QCoro::Task<void> _elimina();

    QList<DocumentiRecord> m_documenti;
    QSet<QString> m_selezionati;
    QPointer<QLineEdit> m_cerca;
    bool m_occupato = false;
    QWidget *m_lista = nullptr;
};

// The documents menu of the company-documents column: "aggiungi documento"
// and "elimina documento", each showing the dialog its builder makes; the
// menu closes when that dialog has closed.
class MenuDocPopup : public CornicePopup {
    Q_OBJECT
public:
    using Costruttore = std::function<QWidget *()>;
    MenuDocPopup(Costruttore aggiungi, Costruttore elimina, QWidget *parent = nullptr);

private:
    QCoro::Task<void> _apri(Costruttore costruttore);
};

} // namespace orv
