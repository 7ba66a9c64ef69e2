/*
 * Shows the options of a text field in a list under keyboard and mouse control. The settings hold
 * the current options, the model knows rows by position keys, and makeRow and styleRow read text
 * and colours from the settings by index. The event filter on the field moves the highlight and
 * reports the choice, while typing clears the highlight and restyles the rows. Changes of options,
 * typed text or highlight also refit the list to the field's width.
 */
#include "tessel_flow/widgets/autocomplete_options_list.h"

#include "platform/ui/highlight.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace orv {

namespace {

// The padding around a row's text.
constexpr int kPadding = 16;

ui::SpanStyle spanStyle(const TextStyle &s) {
    ui::SpanStyle span;
    span.font = s.toFont();
    // A font sized in points reports a pixel size of -1; it falls back to 14 pixels here, so
    // measuring and drawing use the same font.
    if (span.font.pixelSize() <= 0)
        span.font.setPixelSize(14);
    span.color = s.color.value_or(QColor(0, 0, 0));
    return span;
}

QString keyOf(int index) {
    return QString::number(index);
}

} // namespace

AutocompleteOptionsList::AutocompleteOptionsList(QLineEdit *field, Settings settings,
                                                 QWidget *parent)
    : ui::LongListView(parent)
    , m_field(field)
    , m_settings(std::move(settings)) {
    setObjectName(QStringLiteral("autocomplete_options"));
    setSpacing(0);
    // Assumes one line of text per row: a line spacing of 17 gives 17 + 32 = 49. Wrapped rows are
    // taller.
    setEstimatedRowHeight(QFontMetrics(spanStyle(m_settings.textStyle).font).lineSpacing() +
                          2 * kPadding);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(m_settings.elevation * 3);
    shadow->setOffset(0, m_settings.elevation / 2);
    shadow->setColor(QColor(0, 0, 0, 0x50));
    setGraphicsEffect(shadow);
    setRowFactory(
        [this](const QModelIndex &i, QWidget *parent) { return makeRow(i.row(), parent); });
    setRowUpdater([this](QWidget *w, const QModelIndex &i) {
        styleRow(w, i.row());
        return true;
    });
    setModel(&m_model);
    if (m_field) {
        m_field->installEventFilter(this);
        // The matched part of each row depends on the typed text, so the rows are styled again;
        // dropping the highlight keeps Return from choosing a row picked for the earlier text.
        connect(m_field, &QLineEdit::textChanged, this, [this] {
            m_highlighted = -1;
            restyleRows();
        });
    }
    // The list is compared with itself here, so the rows reach the model as keys with none marked
    // as changed.
    setOptions(m_settings.options);
}

void AutocompleteOptionsList::setOptions(const QStringList &options) {
    // Rows are keyed by position: a row that stays takes its new text in place.
    QStringList keys;
    keys.reserve(options.size());
    QSet<QString> changed;
    for (int i = 0; i < options.size(); ++i) {
        keys << keyOf(i);
        // A position is changed when it is new or its text differs: going from [a, b] to [a, c, d]
        // marks "1" and "2".
        if (i >= m_settings.options.size() || m_settings.options[i] != options[i])
            changed.insert(keys.last());
    }
    // Stored before the model update, because the row factory and updater look the texts up here
    // by index.
    m_settings.options = options;
    // Has to be reset together with the list: Return uses it as an index into the options without
    // checking the upper bound.
    m_highlighted = -1;
    m_model.update(keys, options, changed);
    verticalScrollBar()->setValue(0);
    fitToField();
    layoutNow();
}

QWidget *AutocompleteOptionsList::row(int index) const {
    return rowWidget(keyOf(index));
}

QLabel *AutocompleteOptionsList::rowText(int index) const {
    QWidget *box = row(index);
    return box ? box->findChild<QLabel *>() : nullptr;
}

QWidget *AutocompleteOptionsList::makeRow(int index, QWidget *parent) {
    // The padding lives in the row's own layout: a style may reset a label's
    // contents margins.
    auto *box = new QWidget(parent);
    // Its own colour role: a child of the view's viewport would otherwise
    // take the viewport's and fill with it whatever its colour says.
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
    box->setCursor(Qt::PointingHandCursor);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto *label = new QLabel(box);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Lets clicks through to the row box, whose release event eventFilter looks for.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxLayout->addWidget(label);
    styleRow(box, index);
    return box;
}

void AutocompleteOptionsList::styleRow(QWidget *box, int index) const {
    auto *label = box->findChild<QLabel *>();
    if (!label || index < 0 || index >= m_settings.options.size())
        return;
    // The name carries the row's index: eventFilter reads the number back from it on a click, so
    // this prefix and the one there must stay the same.
    box->setObjectName(QStringLiteral("autocomplete_option_%1").arg(index));
    label->setObjectName(QStringLiteral("autocomplete_option_text_%1").arg(index));
    const QString typed = m_field ? m_field->text() : QString();
    label->setText(ui::highlightHtml(m_settings.options[index], typed,
                                     spanStyle(m_settings.textStyle),
                                     spanStyle(m_settings.textHighlightStyle)));
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, index == m_highlighted ? m_settings.highlightedOptionColor
                                                          : m_settings.optionBackgroundColor);
    box->setPalette(pal);
}

void AutocompleteOptionsList::restyleRows() {
    for (int i = 0; i < m_settings.options.size(); ++i) {
        // Options without a widget are skipped; makeRow styles them when their row is built.
        if (QWidget *box = row(i))
            styleRow(box, i);
    }
    fitToField();
}

void AutocompleteOptionsList::fitToField() {
    const int w = m_field ? m_field->width() : width();
    const int limit = int(m_settings.maxHeight);
    // Only as tall as the rows, up to the limit: measured from the texts until
    // the limit is reached, not from a widget per option.
    const QFont font = spanStyle(m_settings.textStyle).font;
    const QFontMetrics metrics(font);
    // At least 1, so a field narrower than the two paddings still gives a valid rectangle: a width
    // of 20 would otherwise give -12.
    const int textW = std::max(1, w - 2 * kPadding);
    int contentH = 0;
    for (const QString &option : std::as_const(m_settings.options)) {
        const QRect r =
            metrics.boundingRect(QRect(0, 0, textW, QWIDGETSIZE_MAX), Qt::TextWordWrap, option);
        // With a limit of 100 and one-line rows of 49 the sum goes 49, 98, 147; the loop stops at
        // the third row and the height is capped at 100.
        contentH += r.height() + 2 * kPadding;
        if (contentH >= limit)
            break;
    }
    setFixedSize(w, std::min(limit, contentH));
}

void AutocompleteOptionsList::setHighlightedIndex(int index) {
    if (m_settings.options.isEmpty())
        return;
    // Out-of-range indexes are pulled to the first or last row, so the highlight is a valid index
    // afterwards.
    m_highlighted = std::clamp(index, 0, int(m_settings.options.size()) - 1);
    // Keep the highlighted row centred in view.
    centreOnRow(m_highlighted);
    restyleRows();
}

bool AutocompleteOptionsList::eventFilter(QObject *watched, QEvent *event) {
    // qobject_cast first: while the field is being destroyed it is no longer a
    // QLineEdit, and comparing it with the QPointer would downcast it.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && field == m_field) {
        const int count = int(m_settings.options.size());
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down && count > 0) {
                // Both arrows wrap round. With 3 options, Down goes from none to 0 and from 2 to
                // 0; Up goes from none or 0 to 2.
                setHighlightedIndex(m_highlighted < 0 ? 0 : (m_highlighted + 1) % count);
                return true;
            }
            if (key->key() == Qt::Key_Up && count > 0) {
                setHighlightedIndex(m_highlighted <= 0 ? count - 1 : m_highlighted - 1);
                return true;
            }
            // Without a highlighted row Return is not consumed here and goes on to the base
            // filter. With one it is consumed even when no onSelected is set.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                m_highlighted >= 0) {
                if (m_settings.onSelected)
                    m_settings.onSelected(m_settings.options[m_highlighted]);
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            fitToField();
        }
        return ui::LongListView::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *box = qobject_cast<QWidget *>(watched);
        const QString prefix = QStringLiteral("autocomplete_option_");
        // The label's name starts with the same prefix, but its parent is the row box rather than
        // the viewport, and "text_0" does not parse as a number.
        if (box && box->parentWidget() == viewport() && box->objectName().startsWith(prefix)) {
            bool ok = false;
            const int i = box->objectName().mid(prefix.size()).toInt(&ok);
            if (ok && i >= 0 && i < m_settings.options.size() && m_settings.onSelected) {
                m_settings.onSelected(m_settings.options[i]);
                return true;
            }
        }
    }
    return ui::LongListView::eventFilter(watched, event);
}

} // namespace orv
