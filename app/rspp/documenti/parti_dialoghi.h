#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "rspp/scadenze_documenti.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;

class QLabel;
class QWidget;

namespace orv {

// The date picker of the document dialogs: 1 January 2000 to 1 January 2100,
// opening on the date or today; the picked day at midnight in Rome, none when
// cancelled.
QCoro::Task<DataFacoltativa> scegliGiornoDocumento(QWidget *context, DataFacoltativa attuale,
                                                   QString aiuto = {});

// A date row: the label, the date as dd/MM/yyyy or "—", and a calendar icon;
// the whole row runs `scegli`. With `azzera`, a set date ends in a close icon
// ("<chiave>_azzera") that runs it instead.
QWidget *rigaDataDocumento(const QString &etichetta, const QString &chiave,
                           const DataFacoltativa &data, std::function<void()> scegli,
                           std::function<void()> azzera, QWidget *parent);

// The categories part of a document dialog: "…" ("<prefisso>_attesa_categorie")
// while they load, the read error when they failed, else the category
// drop-down ("<prefisso>_categoria") and, when the chosen category has
// sub-categories, the sub-category one ("<prefisso>_sottocategoria"). A choice
// is written into `categoria` (clearing `sottocategoria`) or `sottocategoria`,
// then `ridisegna` runs. Both pointers outlive the drop-downs (dialog members).
void sezioneCategoria(QBoxLayout *l, QWidget *parent, const QString &prefisso,
                      const std::optional<QList<DocCategorieRecord>> &categorie, bool fallite,
                      std::optional<DocCategorieRecord> *categoria,
                      std::optional<QString> *sottocategoria, std::function<void()> ridisegna);

// A text in the popups' font.
QLabel *testoPopup(const QString &testo, qreal size, bool grassetto, QWidget *parent);
QWidget *iconaPopup(const QString &nome, qreal size, QWidget *parent);

// A scrolling block for `righe` in a popup whose content is `larghezza`
// wide: it asks for the rows' whole height at that width and gives way,
// down to a few lines, when the frame reaches its maximum height.
QWidget *scorrimentoRighe(QWidget *righe, int larghezza, QWidget *parent);

// Empties a holder's layout (its widgets hidden and deleted later).
void svuotaPosto(QWidget *posto);
QWidget *nuovoPostoPopup(const QString &nome);

} // namespace orv
