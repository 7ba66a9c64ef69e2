/*
 * Declares the edit dialog, whose fields hold the form's state between rebuilds.
 */
#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "backend/schema/documenti_record.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/scadenze_documenti.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QLineEdit;

namespace orv {

// Changes a document's title, category, sub-category and dates; closes with
// true after a save.
class PopupModificaDocumento : public CornicePopup {
    Q_OBJECT
public:
    explicit PopupModificaDocumento(DocumentiRecord documento, QWidget *parent = nullptr);

private:
    void ridisegna();
    bool nonScade() const;
    QCoro::Task<void> caricaCategorie();
    QCoro::Task<void> scegliData(bool scadenza);
    QCoro::Task<void> _salva();

    DocumentiRecord m_documento;
    // Empty until the categories are read, and also after a failed read; m_categorieFallite tells
    // the two apart.
    std::optional<QList<DocCategorieRecord>> m_categorie;
    bool m_categorieFallite = false;
    std::optional<DocCategorieRecord> m_categoria;
    std::optional<QString> m_sottocategoria;
    // Outlives each rebuild of the form, since it holds the only copy of the typed title.
    QPointer<QLineEdit> m_titolo;
    DataFacoltativa m_emissione;
    DataFacoltativa m_scadenza;
    // True while a save is running; _salva returns at once when it is set.
    bool m_occupato = false;
    QWidget *m_posto = nullptr;
};

} // namespace orv
