/*
 * Draws one chat message as a row, with a column holding the bubble and a small line under it for
 * the time and the copy button. The constructor builds everything once for either the user or the
 * assistant, and the text does not change afterwards. Widths are left to resizeEvent, which limits
 * the column at each change of the row's size and, for the user, also widens it to fit the text.
 */
#include "custom_code/widgets/bolla_sibe.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/action_services.h"
#include "platform/desktop/clipboard.h"
#include "platform/ui/markdown_view.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// Share of the row's width that the column may take: a row of 500 pixels allows 390.
constexpr qreal kQuotaRiga = 0.78;

} // namespace

// The corner radius of 16 is half the fixed side of 32, which turns the square into a circle; the
// two have to change together. Being static, it also serves rows that are not messages, such as
// the typing row of the chat list.
QWidget *BollaSibe::avatar(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *cerchio = new RiquadroNav(parent);
    cerchio->setObjectName(QStringLiteral("sibe_avatar"));
    cerchio->riempimento = tema->tealPrimaryV2();
    cerchio->raggi = CornerRadii::all(16);
    cerchio->setFixedSize(32, 32);
    auto *layout = new QHBoxLayout(cerchio);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconaWidget(FFIcon{QStringLiteral("star"), 16, QColor(Qt::white)}, cerchio),
                      0, Qt::AlignCenter);
    return cerchio;
}

BollaSibe::BollaSibe(const QString &testo, const QString &ora, bool utente, QWidget *parent)
    : QWidget(parent)
    , m_testo(testo)
    , m_utente(utente) {
    setObjectName(QStringLiteral("bolla_riga"));
    const auto tema = TesselFlowTheme::of(this);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(8);

    // Bubble and time line share this column, and the width limits are set on it, so the line
    // below always keeps to the bubble's width.
    m_colonna = new QWidget(this);
    auto *colonna = new QVBoxLayout(m_colonna);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(2);

    m_corpo = new RiquadroNav(m_colonna);
    m_corpo->setObjectName(QStringLiteral("bolla_corpo"));
    // The corner under the speaker is the sharp one.
    m_corpo->raggi = utente ? CornerRadii{16, 16, 16, 4} : CornerRadii{16, 16, 4, 16};
    if (utente) {
        m_corpo->riempimento = tema->yellowActionV2();
    } else {
        m_corpo->riempimento = QColor(Qt::white);
        m_corpo->bordo = tema->grayBorderV2();
        m_corpo->spessoreBordo = 0.5;
    }
    auto *interno = new QVBoxLayout(m_corpo);
    interno->setContentsMargins(12, 8, 12, 8);
    const TextStyle base = tema->bodyMedium().override(
        {.color = utente ? tema->grayTextV2() : QColor(Qt::black), .fontSize = 14});
    if (utente) {
        QLabel *label = testoConStile(testo, base, m_corpo);
        // A QLabel left to detect the format could take typed tags for rich text; plain text shows
        // them as they were written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_vista = label;
    } else {
        auto *markdown = new ui::MarkdownView(testo, m_corpo);
        markdown->setBaseStyle(base.toFont(), base.colorOr(Qt::black));
        m_vista = markdown;
    }
    m_vista->setObjectName(QStringLiteral("bolla_testo"));
    interno->addWidget(m_vista);
    colonna->addWidget(m_corpo);

    auto *sotto = new QHBoxLayout();
    sotto->setContentsMargins(4, 0, 4, 0);
    sotto->setSpacing(6);
    // The position of the stretch sets the side: placed first it pushes the user's time to the
    // right, placed last it keeps the assistant's time and button on the left.
    if (utente)
        sotto->addStretch();
    // Without a time there is no label at all, as for a message still on its way, which the chat
    // list passes with an empty time.
    if (!ora.isEmpty()) {
        QLabel *orario = testoConStile(
            ora, tema->bodySmall().override({.color = tema->grayTextLightV2(), .fontSize = 11}),
            m_colonna);
        orario->setObjectName(QStringLiteral("bolla_ora"));
        sotto->addWidget(orario);
    }
    if (!utente) {
        TesselFlowIconButton::Settings copia;
        copia.icon = FFIcon{QStringLiteral("content_copy"), 14, tema->grayTextLightV2()};
        copia.buttonSize = 22;
        auto *bottone = new TesselFlowIconButton(
            copia,
            [self = QPointer<BollaSibe>(this)]() -> QCoro::Task<void> {
                // The handler holds a guarded pointer because the chat list replaces its bubbles
                // at each redraw; if this one is gone, the click does nothing.
                if (self)
                    self->copia();
                co_return;
            },
            m_colonna);
        bottone->setObjectName(QStringLiteral("copia_risposta"));
        bottone->setToolTip(QStringLiteral("Copia"));
        sotto->addWidget(bottone);
        sotto->addStretch();
    }
    colonna->addLayout(sotto);

    if (utente) {
        riga->addStretch(1);
        riga->addWidget(m_colonna, 0, Qt::AlignRight);
    } else {
        riga->addWidget(avatar(this), 0, Qt::AlignTop);
        riga->addWidget(m_colonna, 0, Qt::AlignLeft);
        riga->addStretch(1);
    }
}

void BollaSibe::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The floor of 40 keeps the limit usable while the row is still very narrow, and leaves 14
    // pixels for text after the margins taken off below.
    const int massimo = std::max(40, static_cast<int>(event->size().width() * kQuotaRiga));
    // Setting a size limit makes the layout run again, so it is set only when it differs.
    if (m_colonna->maximumWidth() != massimo)
        m_colonna->setMaximumWidth(massimo);
    // A word-wrapped label asks for a narrow width of its own: the user's
    // bubble takes the width its text needs, up to the maximum.
    if (m_utente) {
        const QFontMetrics misure(m_vista->font());
        // The 24 stands for the left and right margins of 12 inside the bubble, with 2 pixels to
        // spare. If those margins change, this figure must follow.
        const int margini = 24 + 2;
        // Measures the text wrapped at the widest space allowed, in a rectangle tall enough not to
        // matter. In a row of 500, a text 100 wide gives a column of 126, and one that fills all
        // 364 pixels gives 390.
        const int testo = misure
                              .boundingRect(QRect(0, 0, std::max(1, massimo - margini), 100000),
                                            Qt::TextWordWrap, m_testo)
                              .width();
        // Capping at the maximum keeps the minimum width from exceeding it.
        const int voluta = std::min(massimo, testo + margini);
        if (m_colonna->minimumWidth() != voluta)
            m_colonna->setMinimumWidth(voluta);
    }
}

// Copies the text as received, so an answer reaches the clipboard with its Markdown signs and not
// as rendered. The confirmation stays for one second.
void BollaSibe::copia() {
    if (const auto appunti = clipboard())
        appunti->setText(m_testo);
    ui::MessageStyle stile;
    stile.duration = std::chrono::milliseconds(1000);
    ui::showMessage(this, QStringLiteral("Risposta copiata"), stile);
}

} // namespace orv
