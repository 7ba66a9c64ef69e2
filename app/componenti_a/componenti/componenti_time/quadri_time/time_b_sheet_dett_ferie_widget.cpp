/*
 * Shows the length and the note of one leave request in a bottom sheet of fixed height, and lets a
 * caller wait until it closes. Both texts are worked out in the constructor from the record passed
 * in, and nothing here refreshes them afterwards. apriDettaglioFerie builds the widget and gives
 * it to the overlay; the close button asks for that overlay to close, and the waiting coroutine
 * goes on once it has.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/time_b_sheet_dett_ferie_widget.h"

#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {
// Joins the record's presence flag and its date into one optional, so a missing day reaches the
// duration as nullopt and not as whatever date the getter returns.
std::optional<QDateTime> giorno(bool presente, const QDateTime &valore) {
    return presente ? std::optional<QDateTime>(valore) : std::nullopt;
}
} // namespace

QString testoDurataDettaglio(const FerieRecord &r) {
    const std::optional<QString> durata =
        timeDurataFerie(giorno(r.hasInizio(), r.inizio()), giorno(r.hasFine(), r.fine()));
    // No result and an empty result both fall back to the placeholder, so the value beside
    // "DURATA:" is not left blank.
    return durata && !durata->isEmpty() ? *durata : QStringLiteral("(giorni)");
}

QString testoNotaDettaglio(const FerieRecord &r) {
    return r.note().isEmpty() ? QStringLiteral("(nessuna nota)") : r.note();
}

TimeBSheetDettFerieWidget::TimeBSheetDettFerieWidget(FerieRecord ferieRecord, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(ferieRecord)) {
    setObjectName(QStringLiteral("dettaglio_ferie"));
    m_model = createModel<TimeBSheetDettFerieModel>(this);
    setFixedHeight(300);
    const auto theme = TesselFlowTheme::of(this);
    const TextStyle etichetta = theme->bodyLarge();

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(16, 12, 16, 12);
    colonna->setSpacing(8);

    auto *riga0 = new QHBoxLayout;
    riga0->addStretch(1);
    // The button's action holds a guarded pointer, so it does nothing if the sheet has already
    // been destroyed.
    QPointer<TimeBSheetDettFerieWidget> self(this);
    auto *chiudi =
        new TesselFlowIconButton({.icon = FFIcon{QStringLiteral("close"), 30, QColor(Qt::black)}},
                                 [self]() -> QCoro::Task<void> {
                                     if (self)
                                         ui::closeOverlay(self);
                                     co_return;
                                 });
    chiudi->setObjectName(QStringLiteral("chiudi_dettaglio"));
    riga0->addWidget(chiudi);
    colonna->addLayout(riga0);

    auto *riga1 = new QHBoxLayout;
    riga1->addWidget(testoConStile(QStringLiteral("DURATA:"), etichetta, this));
    riga1->addStretch(1);
    m_durata = testoConStile(testoDurataDettaglio(m_record),
                             etichetta.override({.fontWeight = 800}), this);
    m_durata->setObjectName(QStringLiteral("dettaglio_durata"));
    riga1->addWidget(m_durata);
    colonna->addLayout(riga1);

    colonna->addWidget(testoConStile(QStringLiteral("NOTE:"), etichetta, this));
    m_nota = testoConStile(testoNotaDettaglio(m_record), theme->bodyMedium(), this);
    m_nota->setObjectName(QStringLiteral("dettaglio_nota"));
    m_nota->setWordWrap(true);
    // The label takes all the height left in the panel, and a QLabel centres its text vertically
    // by default; without this a short note would float in the middle.
    m_nota->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The panel has a fixed height: a long note is cut at its bottom.
    colonna->addWidget(m_nota, 1);
}

QString TimeBSheetDettFerieWidget::durataMostrata() const {
    return m_durata->text();
}
QString TimeBSheetDettFerieWidget::notaMostrata() const {
    return m_nota->text();
}

void TimeBSheetDettFerieWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the lower half is squared off. The two shapes
    // overlap, so they are joined by winding; by the even-odd rule the overlap
    // would be left open.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QRectF r = rect();
    path.addRoundedRect(r, 24, 24);
    // Covers the two lower curves: at a height of 300 the rectangle runs from y = 150 to 300 at
    // full width, leaving only the top corners rounded by 24.
    path.addRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2));
    p.fillPath(path.simplified(), Qt::white);
}

// The record is taken by value, so it belongs to the coroutine and does not depend on the caller's
// variable lasting.
QCoro::Task<void> apriDettaglioFerie(QWidget *context, FerieRecord ferieRecord) {
    ui::OverlayOptions opzioni;
    opzioni.placement = ui::OverlayPlacement::bottomSheet;
    // The sheet paints its own white shape, and whatever lies behind has to show through at the
    // two rounded corners.
    opzioni.transparentBackground = true;
    // As wide as the request sheets, centred: not a band across a wide window.
    opzioni.maxWidth = 640;
    co_await ui::showBottomSheet(context, new TimeBSheetDettFerieWidget(std::move(ferieRecord)),
                                 opzioni);
}

} // namespace orv
