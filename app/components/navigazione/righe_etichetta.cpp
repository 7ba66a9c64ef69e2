/*
 * Builds three fixed-height widgets that pair a tinted label with a bordered value and, when
 * editable, a clickable icon. The constructors do nearly all the work: they create the boxes and
 * texts from the arguments, put placeholders where a text is empty, and move the action into the
 * icon. After that the code here changes only geometry. The first row sizes its label from the
 * window width, so its resize, show and window-filter handlers all lead to the same measuring
 * step. The third widget keeps its icon outside the layout and positions it by hand on every
 * resize.
 */
#include "components/navigazione/righe_etichetta.h"

#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

// A plain function pointer carries no default arguments, so each call through this short name must
// pass the text, the style and the parent.
const auto testo = &testoConStile;

// An icon that runs the action on a click (nothing without one).
QWidget *iconaAzione(const QString &nome, AsyncAction azione, QWidget *parent,
                     const QString &chiave) {
    auto *area = new AreaCliccabile(std::move(azione), parent);
    area->setObjectName(chiave);
    area->setFixedSize(24, 24);
    formaAnelloFuoco(area, kAnelloPillola);
    auto *l = new QHBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    auto *ic = iconaWidget(FFIcon{nome, 24, QColor(Qt::black)}, area);
    // The icon fills the whole 24 by 24 square, so mouse events have to pass through it to reach
    // the area that holds the action.
    ic->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(ic);
    return area;
}

} // namespace

// Creates only what is missing, so a repeated call keeps the existing objects and their state.
// Neither object gets a Qt parent: the model is their sole owner until dispose() releases them.
void RowEditLabelModel::initState(QWidget *) {
    if (!focusNode)
        focusNode = std::make_unique<QWidget>();
    if (!textController)
        textController = std::make_unique<QLineEdit>();
}

void RowEditLabelModel::dispose() {
    focusNode.reset();
    textController.reset();
}

RowEditLabelWidget::RowEditLabelWidget(bool modificabile, const QString &valore,
                                       const QString &etichetta, AsyncAction azione, QWidget *info,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("row_edit_label"));
    createModel<RowEditLabelModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    setFixedHeight(30);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *sx = new RiquadroNav(this);
    sx->setObjectName(QStringLiteral("row_edit_etichetta"));
    sx->riempimento = theme->tealLightV2();
    sx->raggi = CornerRadii{24, 0, 24, 0};
    auto *sl = new QHBoxLayout(sx);
    sl->setContentsMargins(12, 0, 6, 0);
    sl->setSpacing(6);
    sl->addWidget(
        testo(etichetta.isEmpty() ? QStringLiteral("txt") : etichetta, theme->bodyLarge(), sx));
    // Reparenting hands the caller's widget over to the label box, which from then on deletes it;
    // the caller must not delete it afterwards through an owner of its own.
    if (info) {
        info->setParent(sx);
        sl->addWidget(info);
    }
    if (modificabile) {
        m_timer = iconaAzione(QStringLiteral("access_time"), std::move(azione), sx,
                              QStringLiteral("row_edit_timer"));
        sl->addWidget(m_timer);
    }
    // The trailing stretch keeps text, info widget and icon packed at the start of the box,
    // however wide misura() makes it.
    sl->addStretch();
    m_sinistra = sx;
    row->addWidget(sx);

    auto *dx = new RiquadroNav(this);
    dx->setObjectName(QStringLiteral("row_edit_valore"));
    dx->riempimento = theme->whiteBgV2();
    dx->bordo = theme->grayBorderV2();
    dx->spessoreBordo = 1;
    auto *dl = new QHBoxLayout(dx);
    dl->setContentsMargins(6, 0, 6, 0);
    auto *v = testo(valore, theme->bodyMedium(), dx);
    v->setObjectName(QStringLiteral("row_edit_valore_testo"));
    v->setAlignment(Qt::AlignCenter);
    dl->addWidget(v);
    m_destra = dx;
    row->addWidget(dx, 1);
    // A first estimate, since the row may not sit in its final window yet; showEvent() measures
    // again once it does.
    misura();
}

void RowEditLabelWidget::misura() {
    // The label box follows the window (as told to the page), not the page
    // around the row.
    const int w = qRound(LarghezzaMassima::larghezzaVista(this) * 0.68);
    // With a view width of 400 the label box gets 272 pixels and the value box takes what is left
    // of the row. The clamp keeps a negative width from reaching Qt.
    m_sinistra->setFixedWidth(std::max(0, w));
}

void RowEditLabelWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    misura();
}

// The window is looked up here because the row can be moved to another one after construction. The
// filter is installed once per window, and the previous window is released first so that its
// resizes no longer trigger a measure. A row that is its own window needs no filter, as
// resizeEvent() already covers it.
void RowEditLabelWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    QWidget *finestra = window();
    if (finestra != this && finestra != m_finestraOsservata) {
        if (m_finestraOsservata)
            m_finestraOsservata->removeEventFilter(this);
        m_finestraOsservata = finestra;
        finestra->installEventFilter(this);
    }
    misura();
}

// The window can change size while the row keeps its own, in which case no resizeEvent() arrives
// here. The event is only observed: the base class result is returned, so the window still handles
// it.
bool RowEditLabelWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_finestraOsservata && event->type() == QEvent::Resize)
        misura();
    return QWidget::eventFilter(watched, event);
}

RowInfoLabelWidget::RowInfoLabelWidget(const QString &etichetta,
                                       const std::optional<QString> &valore, bool modificabile,
                                       AsyncAction azione, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("row_info_label"));
    createModel<RowInfoLabelModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    // The 3 pixel margins above and below plus the 42 pixel boxes make up the fixed height of 48.
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(0);

    auto *sx = new RiquadroNav(this);
    sx->setObjectName(QStringLiteral("row_info_etichetta"));
    sx->riempimento = theme->tealLightV2();
    sx->raggi = CornerRadii{24, 0, 24, 0};
    sx->setFixedHeight(42);
    auto *sl = new QHBoxLayout(sx);
    sl->setContentsMargins(12, 0, 6, 0);
    auto *et = testo(etichetta.isEmpty() ? QStringLiteral("label text ") : etichetta,
                     theme->bodyMedium(), sx);
    et->setAlignment(Qt::AlignCenter);
    sl->addWidget(et);
    row->addWidget(sx);

    auto *dx = new RiquadroNav(this);
    dx->setObjectName(QStringLiteral("row_info_valore"));
    dx->riempimento = theme->whiteBgV2();
    dx->bordo = theme->grayBorderV2();
    dx->spessoreBordo = 1;
    dx->setFixedHeight(42);
    auto *dl = new QHBoxLayout(dx);
    dl->setContentsMargins(6, 0, 6, 0);
    dl->setSpacing(0);
    // A missing value and an empty one look the same to the user; a value of blanks alone counts
    // as text and is shown as it is.
    const QString mostrato = valore && !valore->isEmpty() ? *valore : QStringLiteral("n.d.");
    m_valore = testo(mostrato, theme->bodyMedium(), dx);
    m_valore->setObjectName(QStringLiteral("row_info_valore_testo"));
    m_valore->setWordWrap(true);
    // Wrapped text gets at most two lines: a line spacing of 17 gives a cap of 34 pixels, and
    // anything longer is cut off. The cap is computed once, from the font set at this point.
    m_valore->setMaximumHeight(QFontMetrics(m_valore->font()).lineSpacing() * 2);
    // Ignoring the width hint stops a long value from widening the row; the label takes the space
    // left beside the icon.
    m_valore->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (modificabile) {
        m_valore->setAlignment(Qt::AlignCenter);
        dl->addWidget(m_valore, 1);
        dl->addSpacing(12);
        m_icona = iconaAzione(QStringLiteral("edit_square"), std::move(azione), dx,
                              QStringLiteral("row_info_modifica"));
        dl->addWidget(m_icona);
    } else {
        m_valore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dl->addWidget(m_valore, 1);
    }
    row->addWidget(dx, 1);
}

// Returns the text on screen, so a missing value reads back as "n.d." and not as empty.
QString RowInfoLabelWidget::valoreMostrato() const {
    return m_valore->text();
}

BoxRiferimentoWidget::BoxRiferimentoWidget(const QString &ruolo, const QString &persona,
                                           bool modificabile, AsyncAction azione, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("box_riferimento"));
    createModel<BoxRiferimentoModel>(this);
    const auto theme = TesselFlowTheme::of(parent);
    setFixedHeight(60);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *su = new RiquadroNav(this);
    su->setObjectName(QStringLiteral("box_riferimento_ruolo"));
    su->riempimento = theme->tealPrimaryV2();
    su->raggi = CornerRadii{12, 12, 0, 0};
    su->setFixedHeight(30);
    auto *sl = new QHBoxLayout(su);
    sl->setContentsMargins(8, 0, 8, 0);
    m_ruolo = testo(ruolo.isEmpty() ? QStringLiteral("ruolo") : ruolo, theme->titleMedium(), su);
    m_ruolo->setAlignment(Qt::AlignCenter);
    sl->addWidget(m_ruolo);
    col->addWidget(su);

    auto *giu = new RiquadroNav(this);
    giu->setObjectName(QStringLiteral("box_riferimento_persona"));
    giu->riempimento = theme->whiteBgV2();
    giu->bordo = theme->grayBorderV2();
    giu->spessoreBordo = 1;
    giu->raggi = CornerRadii{0, 0, 12, 12};
    giu->setFixedHeight(30);
    auto *gl = new QHBoxLayout(giu);
    gl->setContentsMargins(8, 0, 8, 0);
    m_persona = testo(persona.isEmpty() ? QStringLiteral("nome persona") : persona,
                      theme->bodyMedium().override({.color = theme->grayTextV2()}), giu);
    m_persona->setAlignment(Qt::AlignCenter);
    gl->addWidget(m_persona);
    col->addWidget(giu);

    if (modificabile) {
        // The icon is a child of the whole box and in no layout, so it takes no width from the
        // centred role text. It has to be raised because the two bands cover the box completely.
        m_icona = iconaAzione(QStringLiteral("edit_square"), std::move(azione), this,
                              QStringLiteral("box_riferimento_modifica"));
        m_icona->raise();
    }
}

void BoxRiferimentoWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Sits 6 pixels from the right edge, so in a box 200 wide the 24 pixel icon starts at x 170.
    // Vertically it spans 3 to 27, inside the 30 pixel upper band. A box that is not editable has
    // no icon to move.
    if (m_icona)
        m_icona->move(width() - 6 - m_icona->width(), 3);
}

// Like personaMostrata(), gives back the displayed text, including the placeholder used for an
// empty argument.
QString BoxRiferimentoWidget::ruoloMostrato() const {
    return m_ruolo->text();
}

QString BoxRiferimentoWidget::personaMostrata() const {
    return m_persona->text();
}

} // namespace orv
