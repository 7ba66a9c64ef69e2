#pragma once

#include "tessel_flow/theme/text_style.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class QLabel;

namespace orv {

// The list of suggestions under a text field while the user types: every
// occurrence of the typed text is highlighted in each suggestion; the arrow
// keys in the field move the highlighted row, Enter or a click picks.
// Rows are "autocomplete_option_<i>".
class AutocompleteOptionsList : public QScrollArea {
    Q_OBJECT
public:
    struct Settings {
        QStringList options;
        std::function<void(const QString &)> onSelected;
        QColor highlightedOptionColor = QColor(0xFF, 0xFF, 0xFF);
        QColor optionBackgroundColor = QColor::fromRgba(0xFFF3F0E8);
        TextStyle textStyle;
        TextStyle textHighlightStyle;
        qreal maxHeight = 200;
        qreal elevation = 4;
    };

    AutocompleteOptionsList(QLineEdit *field, Settings settings, QWidget *parent = nullptr);

    void setOptions(const QStringList &options);
    QStringList options() const { return m_settings.options; }
    int highlightedIndex() const { return m_highlighted; }
    void setHighlightedIndex(int index);
    // The row (its background) and its text.
    QWidget *row(int index) const;
    QLabel *rowText(int index) const;
    int rowCount() const { return int(m_rows.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void restyleRows();
    void fitToField();

    QPointer<QLineEdit> m_field;
    Settings m_settings;
    QWidget *m_body = nullptr;
    QList<QWidget *> m_boxes;
    QList<QLabel *> m_rows;
    int m_highlighted = -1;
};

} // namespace orv
