/*
 * Lays out one person's name, last access and allergies in a single column, all of it inside the
 * constructor. The record is read once and not kept, so showing newer data takes a new widget.
 * Each part has a fallback text, so the panel is complete even without a record.
 */
#include "cucina_utenti/pannello_abitudini_utente_widget.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

PannelloAbitudiniUtenteWidget::PannelloAbitudiniUtenteWidget(
    std::optional<InfoUtentiRecord> utenteInfo, bool mostraIntestazione, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pannello_abitudini"));
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    if (mostraIntestazione) {
        // The heading borrows the look of a navigation button; its action finishes at once, so
        // pressing it does nothing.
        auto *titolo = new BottoneIconaNavWidget(
            QStringLiteral("Abitudini Alimentari"),
            iconaWidget(FFIcon{QStringLiteral("eating_habits"), 30, Qt::white}),
            []() -> QCoro::Task<void> { co_return; }, std::nullopt, this);
        titolo->setObjectName(QStringLiteral("titolo_abitudini"));
        col->addWidget(titolo);
    }
    // A missing record and an empty name end the same way, with the "nome cognome" placeholder.
    const QString nome =
        utenteInfo ? fullName(utenteInfo->name(), utenteInfo->surname()) : QString();
    auto *rigaNome = testoConStile(nome.isEmpty() ? QStringLiteral("nome cognome") : nome,
                                   tema->titleMedium(), this);
    rigaNome->setObjectName(QStringLiteral("nome_persona"));
    col->addWidget(rigaNome);
    // A made-up time would read as a real access: without one, "n.a.".
    const QString accesso =
        utenteInfo && utenteInfo->hasUltimoAccesso()
            ? dateTimeFormat(QStringLiteral("d/M H:mm"), utenteInfo->ultimoAccesso())
            : QStringLiteral("n.a.");
    // An access on 7 March at 9:05 reads "7/3 9:05". The value is escaped because the label is
    // rich text and would otherwise take markup characters in it as tags.
    auto *rigaAccesso = new QLabel(
        QStringLiteral("<b>Ultimo Accesso Utente: </b>%1").arg(accesso.toHtmlEscaped()), this);
    rigaAccesso->setTextFormat(Qt::RichText);
    rigaAccesso->setObjectName(QStringLiteral("ultimo_accesso"));
    rigaAccesso->setFont(tema->bodyMedium().toFont());
    col->addWidget(rigaAccesso);

    auto *box = new RiquadroNav(this);
    box->riempimento = tema->whiteBgV2();
    box->bordo = tema->grayBorderV2();
    box->spessoreBordo = 1;
    box->raggi = CornerRadii::all(12);
    auto *bl = new QVBoxLayout(box);
    // Zero margins at the sides and top let the coloured strip touch the edges of the box. Its two
    // corners of 12 repeat the radius of the box; the other two are square because the list
    // follows below.
    bl->setContentsMargins(0, 0, 0, 10);
    bl->setSpacing(6);
    auto *striscia = new RiquadroNav(box);
    striscia->riempimento = tema->tealPrimaryV2();
    striscia->raggi = CornerRadii{12, 12, 0, 0};
    auto *sl = new QVBoxLayout(striscia);
    sl->setContentsMargins(12, 6, 12, 6);
    sl->addWidget(testoConStile(QStringLiteral("Lista Allergie"),
                                tema->titleSmall().override({.color = Qt::white}), striscia));
    bl->addWidget(striscia);
    auto *elenco = new QWidget(box);
    elenco->setObjectName(QStringLiteral("lista_allergie"));
    auto *el = new QVBoxLayout(elenco);
    el->setContentsMargins(12, 0, 12, 0);
    // No record and an empty list both give the row "Nessuna Indicata", so that row does not prove
    // that a record was found.
    QStringList allergie = utenteInfo ? utenteInfo->listaAllergie() : QStringList();
    if (allergie.isEmpty())
        allergie << QStringLiteral("Nessuna Indicata");
    for (const QString &a : allergie)
        el->addWidget(testoConStile(a, tema->bodyMedium(), elenco));
    bl->addWidget(elenco);
    col->addWidget(box);
    col->addStretch(1);
}

} // namespace orv
