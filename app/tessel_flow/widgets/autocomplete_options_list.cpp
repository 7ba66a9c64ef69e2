#include "tessel_flow/widgets/autocomplete_options_list.h"

#include "platform/ui/highlight.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

ui::SpanStyle spanStyle(const TextStyle &s) {
    ui::SpanStyle span;
    span.font = s.toFont();
    if (span.font.pixelSize() <= 0)
        span.font.setPixelSize(14);
    span.color = s.color.value_or(QColor(0, 0, 0));
    return span;
}

} // namespace

AutocompleteOptionsList::AutocompleteOptionsList(QLineEdit *field, Settings settings,
                                                 QWidget *parent)
    : QScrollArea(parent)
    , m_field(field)
    , m_settings(std::move(settings)) {
    setObjectName(QStringLiteral("autocomplete_options"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_body = new QWidget;
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(m_body);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(m_settings.elevation * 3);
    shadow->setOffset(0, m_settings.elevation / 2);
    shadow->setColor(QColor(0, 0, 0, 0x50));
    setGraphicsEffect(shadow);
    if (m_field) {
        m_field->installEventFilter(this);
        connect(m_field, &QLineEdit::textChanged, this, [this] {
            m_highlighted = -1;
            restyleRows();
        });
    }
    rebuild();
}

void AutocompleteOptionsList::setOptions(const QStringList &options) {
    m_settings.options = options;
    m_highlighted = -1;
    rebuild();
}

QWidget *AutocompleteOptionsList::row(int index) const {
    return index >= 0 && index < m_boxes.size() ? m_boxes[index] : nullptr;
}

QLabel *AutocompleteOptionsList::rowText(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows[index] : nullptr;
}

void AutocompleteOptionsList::rebuild() {
    qDeleteAll(m_boxes);
    m_boxes.clear();
    m_rows.clear();
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    for (int i = 0; i < m_settings.options.size(); ++i) {
        // The padding lives in the row's own layout: a style may reset a
        // label's contents margins.
        auto *box = new QWidget(m_body);
        box->setObjectName(QStringLiteral("autocomplete_option_%1").arg(i));
        box->setAutoFillBackground(true);
        box->setCursor(Qt::PointingHandCursor);
        box->installEventFilter(this);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 16, 16, 16);
        auto *label = new QLabel(box);
        label->setObjectName(QStringLiteral("autocomplete_option_text_%1").arg(i));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        boxLayout->addWidget(label);
        layout->addWidget(box);
        m_boxes << box;
        m_rows << label;
    }
    restyleRows();
    fitToField();
}

void AutocompleteOptionsList::restyleRows() {
    const QString typed = m_field ? m_field->text() : QString();
    const ui::SpanStyle base = spanStyle(m_settings.textStyle);
    const ui::SpanStyle hl = spanStyle(m_settings.textHighlightStyle);
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setText(ui::highlightHtml(m_settings.options[i], typed, base, hl));
        QPalette pal = m_boxes[i]->palette();
        pal.setColor(QPalette::Window, i == m_highlighted ? m_settings.highlightedOptionColor
                                                          : m_settings.optionBackgroundColor);
        m_boxes[i]->setPalette(pal);
    }
    fitToField();
}

void AutocompleteOptionsList::fitToField() {
    const int w = m_field ? m_field->width() : width();
    int contentH = 0;
    for (QLabel *l : m_rows) {
        const int textW = std::max(1, w - 32);
        contentH +=
            (l->heightForWidth(textW) > 0 ? l->heightForWidth(textW) : l->sizeHint().height()) + 32;
    }
    setFixedSize(w, std::min(int(m_settings.maxHeight), contentH));
}

void AutocompleteOptionsList::setHighlightedIndex(int index) {
    if (m_rows.isEmpty())
        return;
    m_highlighted = std::clamp(index, 0, int(m_rows.size()) - 1);
    restyleRows();
    // Keep the highlighted row centred in view.
    QWidget *box = m_boxes[m_highlighted];
    m_body->adjustSize();
    const int centre = box->y() + box->height() / 2;
    verticalScrollBar()->setValue(centre - viewport()->height() / 2);
}

bool AutocompleteOptionsList::eventFilter(QObject *watched, QEvent *event) {
    // qobject_cast first: while the field is being destroyed it is no longer a
    // QLineEdit, and comparing it with the QPointer would downcast it.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && field == m_field) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down && !m_rows.isEmpty()) {
                setHighlightedIndex(m_highlighted < 0 ? 0
                                                      : (m_highlighted + 1) % int(m_rows.size()));
                return true;
            }
            if (key->key() == Qt::Key_Up && !m_rows.isEmpty()) {
                setHighlightedIndex(m_highlighted <= 0 ? int(m_rows.size()) - 1
                                                       : m_highlighted - 1);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                m_highlighted >= 0) {
                if (m_settings.onSelected)
                    m_settings.onSelected(m_settings.options[m_highlighted]);
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            fitToField();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const int i = int(m_boxes.indexOf(static_cast<QWidget *>(watched)));
        if (i >= 0 && m_settings.onSelected) {
            m_settings.onSelected(m_settings.options[i]);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace orv
