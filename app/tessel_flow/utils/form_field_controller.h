#pragma once

#include <QList>
#include <QObject>

#include <optional>
#include <utility>

namespace orv {

// The listener side of a form field's value holder (templates cannot carry
// signals themselves).
class FormFieldNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void valueChanged();
};

// The value of one form field with its initial value; listeners hear every
// change of the value. A field with no value holds nothing (std::nullopt).
template <typename T> class FormFieldController : public FormFieldNotifier {
public:
    explicit FormFieldController(std::optional<T> initialValue = std::nullopt,
                                 QObject *parent = nullptr)
        : FormFieldNotifier(parent)
        , m_initialValue(initialValue)
        , m_value(std::move(initialValue)) {}

    const std::optional<T> &initialValue() const { return m_initialValue; }
    const std::optional<T> &value() const { return m_value; }

    void setValue(std::optional<T> value) {
        if (m_value == value)
            return;
        m_value = std::move(value);
        Q_EMIT valueChanged();
    }

    // Back to the initial value; listeners hear it when the value changes.
    void reset() { setValue(m_initialValue); }

private:
    std::optional<T> m_initialValue;
    std::optional<T> m_value;
};

// The value holder of a multiple-choice field.
template <typename T> class FormListFieldController : public FormFieldController<QList<T>> {
public:
    using FormFieldController<QList<T>>::FormFieldController;
};

} // namespace orv
