#pragma once

#include <QColor>
#include <QFont>
#include <QTextEdit>

namespace orv::ui {

// Read-only, selectable Markdown (GitHub dialect) for text that comes from
// outside, such as a language model's replies: no HTML is interpreted (tags
// show as text), no image or other resource is ever loaded, local or remote,
// and links are drawn as links but do nothing. Code is set in a monospace
// face. It is as tall as its text at the width it is given.
class MarkdownView : public QTextEdit {
    Q_OBJECT
public:
    explicit MarkdownView(const QString &markdown = {}, QWidget *parent = nullptr);

    void setMarkdown(const QString &markdown);
    QString markdownSource() const { return m_source; }
    // The base face and colour of the text.
    void setBaseStyle(const QFont &font, const QColor &color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The faces tried for code, in order.
    static QStringList monospaceFamilies();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMonospace();

    QString m_source;
};

} // namespace orv::ui
