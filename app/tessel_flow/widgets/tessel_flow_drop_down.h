#pragma once

#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/text_style.h"
#include "tessel_flow/utils/form_field_controller.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

struct DropDownStyle {
    QString hintText;
    FFIcon icon{QStringLiteral("keyboard_arrow_down"), 24, std::nullopt};
    std::optional<qreal> width;
    std::optional<qreal> height;
    QColor fillColor = QColor(0xFF, 0xFF, 0xFF);
    TextStyle textStyle;
    qreal elevation = 2;
    qreal borderWidth = 0;
    QColor borderColor = QColor(0, 0, 0, 0);
    qreal borderRadius = 8;
    QMargins margin{12, 4, 12, 4};
    bool disabled = false;
};

// Where the open menu goes in its window: below the box, aligned with it,
// as tall as its entries allow; when the room below cannot show even a few
// entries and there is more room above, it opens upward instead. A menu
// taller than its room scrolls.
struct DropDownMenuPlacement {
    QRect rect;
    bool above = false;
};
inline constexpr int kDropDownEntryHeight = 48;
DropDownMenuPlacement placeDropDownMenu(const QRect &box, const QSize &window, int entryCount,
                                        int menuWidth);

// The drawing and the menu of the drop-down list, independent of the option
// type. The menu is a layer over the window (objectName "dropdown_menu")
// whose entries are "dropdown_option_<i>".
class DropDownBox : public QWidget {
    Q_OBJECT
public:
    DropDownBox(const DropDownStyle &style, bool multiSelect, QWidget *parent);
    ~DropDownBox() override;

    bool isMultiSelect() const { return m_multi; }
    const DropDownStyle &style() const { return m_style; }

    virtual int optionCount() const = 0;
    virtual QString optionLabel(int index) const = 0;
    // Ticked entry (multiple choice).
    virtual bool isTicked(int index) const = 0;
    // The text drawn in the box; empty when the hint is shown.
    virtual QString valueText() const = 0;

    bool isShowingHint() const { return valueText().isEmpty(); }
    QString shownText() const;

    void openMenu();
    void closeMenu();
    bool isMenuOpen() const { return m_menu != nullptr; }
    QWidget *menu() const { return m_menu; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void menuOpened();
    void menuClosed();

protected:
    // A touch on the entry at index: choose (single) or toggle (multiple).
    virtual void activate(int index) = 0;
    void refreshMenu();

    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class DropDownMenu;
    void entryActivated(int index);

    DropDownStyle m_style;
    bool m_multi;
    QPointer<QWidget> m_menu;
};

namespace detail {
template <typename T> QString optionTextForm(const T &value) {
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else
        return QVariant::fromValue(value).toString();
}
} // namespace detail

// The application's drop-down list, in single choice (bound to a
// FormFieldController) or multiple choice (bound to a FormListFieldController).
template <typename T> class TesselFlowDropDown : public DropDownBox {
public:
    using OnChanged = std::function<void(const std::optional<T> &)>;
    using OnMultiSelectChanged = std::function<void(const std::optional<QList<T>> &)>;

    static TesselFlowDropDown *single(FormFieldController<T> *controller, QList<T> options,
                                      std::optional<QStringList> optionLabels, OnChanged onChanged,
                                      const DropDownStyle &style, QWidget *parent = nullptr) {
        auto *d = new TesselFlowDropDown(style, false, std::move(options), std::move(optionLabels),
                                         parent);
        d->m_controller = controller;
        d->m_onChanged = std::move(onChanged);
        d->listenTo(controller);
        return d;
    }

    static TesselFlowDropDown *multi(FormListFieldController<T> *controller, QList<T> options,
                                     std::optional<QStringList> optionLabels,
                                     OnMultiSelectChanged onMultiSelectChanged,
                                     const DropDownStyle &style, QWidget *parent = nullptr) {
        auto *d = new TesselFlowDropDown(style, true, std::move(options), std::move(optionLabels),
                                         parent);
        d->m_multiController = controller;
        d->m_onMultiSelectChanged = std::move(onMultiSelectChanged);
        d->listenTo(controller);
        return d;
    }

    int optionCount() const override { return int(m_options.size()); }

    // The label of an option: the entry at its position in the labels when
    // there is one; for equal options the later label wins.
    QString labelOf(const T &option) const {
        QString label;
        bool found = false;
        for (qsizetype i = 0; i < m_options.size(); ++i) {
            if (m_options[i] == option) {
                label = positionLabel(i);
                found = true;
            }
        }
        return found ? label : QString();
    }

    QString optionLabel(int index) const override {
        return index >= 0 && index < m_options.size() ? labelOf(m_options[index]) : QString();
    }

    bool isTicked(int index) const override {
        if (!m_multiController || index < 0 || index >= m_options.size())
            return false;
        const auto &list = m_multiController->value();
        return list && list->contains(m_options[index]);
    }

    QString valueText() const override {
        if (!isMultiSelect()) {
            if (!m_controller)
                return {};
            const auto &v = m_controller->value();
            if (!v || !m_options.contains(*v))
                return {};
            return labelOf(*v);
        }
        if (!m_multiController)
            return {};
        const auto &list = m_multiController->value();
        if (!list || list->isEmpty() || !m_options.contains(list->first()))
            return {};
        // Joined in the order of the options, not of the choosing.
        QStringList labels;
        QList<T> seen;
        for (const T &option : m_options) {
            if (list->contains(option) && !seen.contains(option)) {
                seen.append(option);
                const QString l = labelOf(option);
                if (!l.isEmpty())
                    labels << l;
            }
        }
        return labels.join(QStringLiteral(", "));
    }

protected:
    void activate(int index) override {
        if (index < 0 || index >= m_options.size())
            return;
        const T option = m_options[index];
        if (!isMultiSelect()) {
            if (m_controller)
                m_controller->setValue(option);
            closeMenu();
            return;
        }
        if (!m_multiController)
            return;
        const bool ticked = isTicked(index);
        QList<T> list = m_multiController->value().value_or(QList<T>());
        if (ticked)
            list.removeOne(option);
        else
            list.append(option);
        m_multiController->setValue(list);
        refreshMenu();
        update();
    }

private:
    TesselFlowDropDown(const DropDownStyle &style, bool multi, QList<T> options,
                       std::optional<QStringList> labels, QWidget *parent)
        : DropDownBox(style, multi, parent)
        , m_options(std::move(options))
        , m_labels(std::move(labels)) {}

    QString positionLabel(qsizetype i) const {
        if (m_labels && m_labels->size() > i)
            return m_labels->at(i);
        return detail::optionTextForm(m_options[i]);
    }

    void listenTo(FormFieldNotifier *notifier) {
        if (!notifier)
            return;
        QObject::connect(notifier, &FormFieldNotifier::valueChanged, this, [this] {
            if (isMultiSelect()) {
                if (m_onMultiSelectChanged && m_multiController)
                    m_onMultiSelectChanged(m_multiController->value());
            } else if (m_onChanged && m_controller) {
                m_onChanged(m_controller->value());
            }
            update();
        });
    }

    QList<T> m_options;
    std::optional<QStringList> m_labels;
    QPointer<FormFieldController<T>> m_controller;
    QPointer<FormListFieldController<T>> m_multiController;
    OnChanged m_onChanged;
    OnMultiSelectChanged m_onMultiSelectChanged;
};

} // namespace orv
