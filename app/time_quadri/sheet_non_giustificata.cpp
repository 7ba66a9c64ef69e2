/*
 * Builds the sheet for a run of unjustified days once, in the constructor, from the row it is
 * given. From top to bottom it stacks a header with its close button, the employee's name, an
 * explanation and a grid with one pill per day. When the current user has the personnel role and
 * the row names one employee, a button follows that closes this sheet and opens the absence entry
 * over the page. The page can go away while the sheet is open, so it is held through a guarded
 * pointer and tested before use.
 */
#include "time_quadri/sheet_non_giustificata.h"

#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "time_quadri/pillola_assenza.h"
#include "time_utenti/malattia/mostra_sheet_malattia.h"
#include "time_utenti/malattia/sheet_inserisci_assenza_hr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

// Pills per grid row. Day index 9 goes to row 9 / 7 = 1 and column 9 % 7 = 2, both counted from
// zero.
constexpr int kPilloleRiga = 7;

} // namespace

SheetNonGiustificata::SheetNonGiustificata(RigaAssenza riga, QString azienda, QWidget *pagina,
                                           QWidget *parent)
    : RiquadroNav(parent)
    , m_riga(std::move(riga))
    , m_azienda(std::move(azienda))
    , m_pagina(pagina) {
    setObjectName(QStringLiteral("sheet_non_giustificata"));
    const auto tema = TesselFlowTheme::of(this);
    riempimento = tema->grayBgV2();
    raggi = CornerRadii{16, 16, 0, 0};
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 20);
    col->setSpacing(10);
    auto *testa = new QHBoxLayout();
    testa->addWidget(testoConStile(QStringLiteral("Giorni non giustificati"),
                                   tema->titleMedium().override({.fontWeight = 700}), this),
                     1);
    testa->addWidget(bottoneChiudiFoglio(this));
    col->addLayout(testa);
    QLabel *nome = testoConStile(m_riga.nome, tema->bodyLarge(), this);
    nome->setObjectName(QStringLiteral("nome_dipendente"));
    col->addWidget(nome);
    QLabel *spiega = testoConStile(
        QStringLiteral("Il calcolo non ha trovato nessuna traccia in questi giorni: né "
                       "timbrature, né ferie, né permessi, né un'assenza comunicata."),
        tema->bodyMedium().override({.color = tema->secondaryText()}), this);
    spiega->setWordWrap(true);
    col->addWidget(spiega);
    auto *giorni = new QWidget(this);
    giorni->setObjectName(QStringLiteral("giorni_non_giustificati"));
    auto *griglia = new QGridLayout(giorni);
    griglia->setContentsMargins(0, 0, 0, 0);
    griglia->setSpacing(6);
    const QList<QDate> elenco = giorniDellaRiga(m_riga);
    for (qsizetype i = 0; i < elenco.size(); ++i)
        griglia->addWidget(pillolaAssenza(elenco.at(i).toString(QStringLiteral("dd/MM")),
                                          tema->error(), false, {}, giorni),
                           int(i / kPilloleRiga), int(i % kPilloleRiga), Qt::AlignLeft);
    // The stretch goes to the column just past the last pill, so the spare width collects there
    // and the pills stay packed to the left.
    griglia->setColumnStretch(kPilloleRiga, 1);
    col->addWidget(giorni);
    // One absence for employee 0 would stand for several people: no entry then.
    if (haMansionePersonaleCorrente() && m_riga.idUtente != 0) {
        FFButtonOptions o;
        o.width = kInfiniteWidth;
        o.height = 44;
        o.color = tema->tealPrimaryV2();
        o.borderRadius = CornerRadii::all(10);
        o.textStyle = tema->titleSmall().override({.color = Qt::white});
        // Guarded, because the handler may start or resume when the sheet no longer exists.
        QPointer<SheetNonGiustificata> self(this);
        auto *giustifica = new FFButtonWidget(
            QStringLiteral("Giustifica"),
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                // Everything the next sheet needs is copied out before the close. Nothing after
                // chiudiFoglio reads self, so the sheet may be destroyed by then without harm.
                const QPointer<QWidget> pagina = self->m_pagina;
                const RigaAssenza riga = self->m_riga;
                const QString azienda = self->m_azienda;
                chiudiFoglio(self);
                if (!pagina)
                    co_return;
                // Not awaited: the page reloads as soon as this sheet has closed.
                static_cast<void>(mostraSheetMalattia(
                    pagina,
                    new SheetInserisciAssenzaHR(riga.idUtente, riga.nome, azienda, riga.inizio)));
            },
            o, FFIcon{QStringLiteral("add"), 20, Qt::white}, this);
        giustifica->setObjectName(QStringLiteral("giustifica"));
        col->addWidget(giustifica);
    }
}

} // namespace orv
