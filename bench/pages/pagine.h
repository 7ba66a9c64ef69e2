#pragma once

#include "bench/pages/dati_azienda.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <functional>

namespace orv::bench {

// One page of the benchmark: who opens it, where, what its rows are and
// which shown document is changed.
struct PaginaBanco {
    QString chiave; // on the command line
    QString titolo; // in the table
    QString email;  // the signed-in user
    QString rotta;
    QString classe; // the page's class, once shown
    // A row is a widget of this class or whose objectName matches.
    QString classeRiga;
    QRegularExpression nomeRiga;
    // Visible rows that count as a screenful even if they leave room below.
    int righeSchermo = 10;
    // The collection whose answer is the page's data.
    QString raccolta;
    // The rows the page lists with this data.
    std::function<int(const ScalaDati &)> righe;
    // The document changed while shown (from the first visible row when given
    // one, else a fixed one) and the text field set.
    std::function<QString(QWidget *primaRiga, const ScalaDati &)> documento;
    QString campo;
    // When given, a keystroke is measured instead of the change: `digitato`
    // typed into the line edit of this objectName once the page is shown.
    QString campoDigitato;
    QString digitato;
    // When given, a sheet is measured instead: this objectName is clicked once
    // the page is shown, the sheet's rows match `rigaFoglio`, and the keys go
    // into its `campoDigitato`.
    QString apreFoglio;
    QRegularExpression rigaFoglio;
    // When given, the keys' way round the page is measured instead: this
    // objectName is clicked once the page is shown (its edit mode), then Tab
    // and Shift+Tab go round every stop, each key timed to the frame that
    // shows where the focus went.
    QString giroTab;
};

QList<PaginaBanco> pagineBanco();

} // namespace orv::bench
