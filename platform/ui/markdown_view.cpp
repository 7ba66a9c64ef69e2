/*
 * Turns Markdown into a styled, read-only document and reports how much room it takes, so that a
 * layout can show it whole without scroll bars. New text is parsed without HTML, its code
 * fragments get the monospace families, and the layout is told to ask for the size again. The size
 * queries lay the document out at a trial text width and put the old width back before they
 * return.
 */
#include "platform/ui/markdown_view.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace orv::ui {

namespace {

// Answers nothing for every image, style sheet or other resource, so that
// text from outside can make the program fetch or read nothing.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // The base version could ask the parent object or read a local file; an invalid variant ends
    // the lookup here.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

bool isCodeFormat(const QTextCharFormat &format) {
    return format.fontFixedPitch() ||
           format.fontFamilies().toStringList().contains(
               QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

} // namespace

MarkdownView::MarkdownView(const QString &markdown, QWidget *parent)
    : QTextEdit(parent) {
    auto *document = new InertDocument(this);
    document->setDocumentMargin(0);
    // Must come before the undo setting and the first setMarkdown, which both act on the current
    // document.
    setDocument(document);
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    // Selectable, but links are not followed: no LinksAccessible flag.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMarkdown(markdown);
}

QStringList MarkdownView::monospaceFamilies() {
    return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
            QStringLiteral("Noto Mono"), QStringLiteral("monospace")};
}

void MarkdownView::setMarkdown(const QString &markdown) {
    m_source = markdown;
    // GitHub's dialect with every HTML feature left out: tags stay text.
    const QTextDocument::MarkdownFeatures dialetto =
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub) |
        QTextDocument::MarkdownNoHTML;
    document()->setMarkdown(markdown, dialetto);
    applyMonospace();
    updateGeometry();
}

void MarkdownView::setBaseStyle(const QFont &font, const QColor &color) {
    setFont(font);
    document()->setDefaultFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
    updateGeometry();
}

// Runs after each parse, since parsing replaces the content and its formats. Merging sets only the
// families and the pitch, so bold or colour in a fragment stays, and as no text changes, positions
// hold.
void MarkdownView::applyMonospace() {
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !isCodeFormat(fragment.charFormat()))
                continue;
            QTextCharFormat format;
            format.setFontFamilies(monospaceFamilies());
            format.setFontFixedPitch(true);
            cursor.setPosition(fragment.position());
            // KeepAnchor makes the selection: a fragment at 10 of length 4 spans 10 to 14.
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

int MarkdownView::heightForWidth(int width) const {
    QTextDocument *doc = document();
    const qreal before = doc->textWidth();
    const QMargins m = contentsMargins() + viewportMargins();
    // A negative text width would mean no wrapping at all, so a width smaller than the margins is
    // held at 1.
    doc->setTextWidth(std::max(1, width - m.left() - m.right()));
    const int height = static_cast<int>(std::ceil(doc->size().height())) + m.top() + m.bottom();
    doc->setTextWidth(before);
    return height;
}

// Takes the widest unwrapped line as the width, then the height at that width. With no margins, an
// ideal width of 151.3 gives 152 + 2 = 154.
QSize MarkdownView::sizeHint() const {
    QTextDocument *doc = document();
    const qreal before = doc->textWidth();
    doc->setTextWidth(-1);
    const int ideal = static_cast<int>(std::ceil(doc->idealWidth()));
    doc->setTextWidth(before);
    const QMargins m = contentsMargins() + viewportMargins();
    const int width = ideal + m.left() + m.right() + 2;
    return {width, heightForWidth(width)};
}

QSize MarkdownView::minimumSizeHint() const {
    return {20, fontMetrics().height()};
}

void MarkdownView::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    // A change of height alone leaves the line breaks, and so the needed height, as they were.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

} // namespace orv::ui
